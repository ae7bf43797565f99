// The SDL2 dialogs on a real display: a private Xvfb server, the dialog
// shown from a second thread, and the user's key presses and clicks sent to
// its window through Xlib.
#include "Host/Dialogs/Dialogs.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr auto WAIT_LIMIT = std::chrono::seconds(30);

// A private X server on a free display number, for the life of the object.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),   "-nolisten", "tcp",
                              "-screen", "0",          "800x600x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);

        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }

    ~VirtualDisplay() { Stop(); }

    /// Ends the server without waiting (from the user process).
    void Kill()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

int IgnoreErrors(Display*, XErrorEvent*)
{
    // Events sent to a box that has just closed find no window.
    return 0;
}

// Shows a dialog on the test's thread while a child process plays the user
// against its window. The user is a process, not a thread, so that this
// one stays single-threaded: the display library forks to show its box.
class DialogOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(m_display.Name().empty()) << "Xvfb did not start";
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        m_savedWayland = wayland != nullptr ? wayland : "";
        unsetenv("WAYLAND_DISPLAY");
        const char* display = std::getenv("DISPLAY");
        m_savedDisplay = display != nullptr ? display : "";
        setenv("DISPLAY", m_display.Name().c_str(), 1);
    }

    void TearDown() override
    {
        if (!m_savedDisplay.empty())
            setenv("DISPLAY", m_savedDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (!m_savedWayland.empty())
            setenv("WAYLAND_DISPLAY", m_savedWayland.c_str(), 1);
    }

    using Play = int (DialogOnScreen::*)(Window box);

    /// Shows `dialog`; the user finds the window titled `title` and does
    /// `play` to it. Answers what the dialog answered.
    int Run(const char* title, const std::function<int()>& dialog, Play play)
    {
        pid_t user = fork();
        if (user == 0)
            std::_Exit(PlayUser(title, play));
        int answer = dialog();
        int status = 0;
        waitpid(user, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), USER_DONE) << "the user's part failed (see the codes)";
        return answer;
    }

    // The codes the user process ends with.
    enum : int
    {
        USER_DONE = 0,
        USER_NO_CONNECTION = 2,
        USER_NO_WINDOW = 3,
        USER_BOX_STAYED = 4,
        USER_BOX_DID_NOT_WAIT = 5,
    };

    int PlayUser(const char* title, Play play)
    {
        m_x = XOpenDisplay(m_display.Name().c_str());
        if (m_x == nullptr)
            return USER_NO_CONNECTION;
        XSetErrorHandler(IgnoreErrors);
        Window box = WaitForWindow(title);
        int result = box == None ? USER_NO_WINDOW : (this->*play)(box);
        if (result == USER_DONE && !WaitForClose(box))
            result = USER_BOX_STAYED;
        // A box still open goes with its display: its connection breaks and
        // the dialog returns, so the test cannot hang.
        if (result != USER_DONE)
            m_display.Kill();
        return result;
    }

    bool Shown(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_x, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    bool WaitForClose(Window box)
    {
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < WAIT_LIMIT) {
            if (!Shown(box))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The shown top-level window titled `title`, or None after the limit.
    Window WaitForWindow(const char* title)
    {
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < WAIT_LIMIT) {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            Window found = None;
            if (XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count) != 0) {
                for (unsigned int i = 0; i < count && found == None; i++) {
                    // SDL names its boxes in UTF-8, which XFetchName does not return.
                    XTextProperty name{};
                    XWindowAttributes attributes;
                    if (XGetWMName(m_x, children[i], &name) != 0 && name.value != nullptr) {
                        std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
                        if (text == title && XGetWindowAttributes(m_x, children[i], &attributes) != 0 &&
                            attributes.map_state == IsViewable)
                            found = children[i];
                        XFree(name.value);
                    }
                }
                if (children != nullptr)
                    XFree(children);
            }
            if (found != None) {
                // Let the box draw itself and lay its buttons out.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return found;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return None;
    }

public:
    // What the user does (named as members, so the tests can hand them on).

    int PressEscape(Window box) { return Key(box, XK_Escape); }
    int PressReturn(Window box) { return Key(box, XK_Return); }

    int PressReturnAfterAWhile(Window box)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!Shown(box))
            return USER_BOX_DID_NOT_WAIT;
        return Key(box, XK_Return);
    }

    int Key(Window window, KeySym key)
    {
        XKeyEvent event{};
        event.display = m_x;
        event.window = window;
        event.root = DefaultRootWindow(m_x);
        event.subwindow = None;
        event.time = CurrentTime;
        event.x = event.y = 1;
        event.same_screen = True;
        event.keycode = XKeysymToKeycode(m_x, key);
        for (int type : {KeyPress, KeyRelease}) {
            event.type = type;
            XSendEvent(m_x, window, False, 0, reinterpret_cast<XEvent*>(&event));
        }
        XFlush(m_x);
        return USER_DONE;
    }

    void Click(Window window, int x, int y)
    {
        XButtonEvent event{};
        event.display = m_x;
        event.window = window;
        event.root = DefaultRootWindow(m_x);
        event.time = CurrentTime;
        event.x = x;
        event.y = y;
        event.button = Button1;
        event.same_screen = True;
        for (int type : {ButtonPress, ButtonRelease}) {
            event.type = type;
            XSendEvent(m_x, window, False, 0, reinterpret_cast<XEvent*>(&event));
        }
    }

    // Clicks across the window column by column from the left, so the
    // first button hit is the leftmost one.
    int ClickLeftmostButton(Window window)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_x, window, &attributes) == 0)
            return USER_NO_WINDOW;
        for (int x = 2; x < attributes.width && Shown(window); x += 4) {
            for (int y = attributes.height - 2; y > 0; y -= 3)
                Click(window, x, y);
            XSync(m_x, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return USER_DONE;
    }

protected:
    VirtualDisplay m_display;
    Display* m_x = nullptr; // the user's connection
    std::string m_savedDisplay, m_savedWayland;
};

TEST_F(DialogOnScreen, ClickingAbortAnswersAbort)
{
    int answer = Run(
        "Code Error",
        [] {
            return Dialogs_Host()->ShowCodeErrorDialog(
                {.text = "\r\nERROR in\r\naction number 1", .ignoreAllowed = true});
        },
        &DialogOnScreen::ClickLeftmostButton);
    EXPECT_EQ(answer, CODE_ERROR_ABORT);
}

TEST_F(DialogOnScreen, EscapeIgnoresWhenIgnoreIsOffered)
{
    int answer = Run(
        "Code Error",
        [] { return Dialogs_Host()->ShowCodeErrorDialog({.text = "recoverable", .ignoreAllowed = true}); },
        &DialogOnScreen::PressEscape);
    EXPECT_EQ(answer, CODE_ERROR_IGNORE);
}

TEST_F(DialogOnScreen, AFatalErrorCanOnlyBeAcknowledged)
{
    int answer = Run(
        "Code Error", [] { return Dialogs_Host()->ShowCodeErrorDialog({.text = "fatal", .ignoreAllowed = false}); },
        &DialogOnScreen::PressReturn);
    EXPECT_EQ(answer, CODE_ERROR_ABORT);
}

TEST_F(DialogOnScreen, TheMessageBoxWaitsForTheUser)
{
    Run(
        "Brimbolt",
        [] {
            Dialogs_Host()->ShowMessageBox("Brimbolt", "Unable to find game!!: data.win");
            return 0;
        },
        &DialogOnScreen::PressReturnAfterAWhile);
}

} // namespace
