// The SDL2 dialogs on a real display: a private Xvfb server, the dialog
// shown by the test, and the user's key presses and clicks sent to its
// window through Xlib by a child process. SDL2 2.26 shows a box in one of
// two ways on X11: its own box, drawn in the server's bitmap fonts, or
// zenity's when its own cannot be drawn. Each test runs both ways, the own
// box in the C locale and in a UTF-8 one (which asks for other fonts).
#include "Host/Dialogs/Dialogs.h"
#include "Host/Dialogs/Dialogs_Zenity.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto WAIT_LIMIT = std::chrono::seconds(30);
constexpr int WAIT_MS = 30000;

// Sets an environment variable (or takes it away) for the life of the object.
// (Not the test support's: linking that in installs the headless dialogs.)
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentOverride()
    {
        if (m_saved)
            setenv(m_name.c_str(), m_saved->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

// How the box is made.
struct BoxKind
{
    const char* name;
    bool zenity;          // the box expected: zenity's, or SDL's own
    const char* fontPath; // the X server's font path; null: its default
    const char* locale;   // LC_ALL while the box shows; null leaves it
};

// SDL's own box draws with a "medium-r-normal" bitmap font of the server
// (xfonts-base); it is tried first, and works without zenity, which is
// hidden from the search path then. A server with only its built-in fonts
// (which match no such name) makes the own box fail, and SDL falls back to
// zenity.
const BoxKind BOX_KINDS[] = {
    {"OwnBoxCLocale", false, nullptr, "C"},
    {"OwnBoxUtf8Locale", false, nullptr, "C.UTF-8"},
    {"ZenityWhereTheOwnBoxHasNoFont", true, "built-ins", nullptr},
};

void PrintTo(const BoxKind& kind, std::ostream* out)
{
    *out << kind.name;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    // Events sent to a box that has just closed find no window.
    return 0;
}

// Shows a dialog on the test's thread while a child process plays the user
// against its window. The user is a process, not a thread, so that this
// one stays single-threaded: the display library forks to show its box.
class DialogOnScreen : public testing::TestWithParam<BoxKind>
{
protected:
    void SetUp() override
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(m_display.Name().empty()) << "Xvfb did not start";
        if (GetParam().zenity) {
            ASSERT_TRUE(test::OnPath("zenity")) << "zenity is not installed (tools/setup installs it)";
        }
        m_wayland.emplace("WAYLAND_DISPLAY", nullptr);
        m_x11.emplace("DISPLAY", m_display.Name().c_str());
        if (!GetParam().zenity)
            m_path.emplace("PATH", "/nonexistent");
        if (GetParam().locale != nullptr)
            m_locale.emplace("LC_ALL", GetParam().locale);
    }

    void TearDown() override
    {
        m_locale.reset();
        m_path.reset();
        m_x11.reset();
        m_wayland.reset();
    }

    using Play = int (DialogOnScreen::*)(Window box);

    /// Shows `dialog`; the user finds the window titled `title` and does
    /// `play` to it. Answers what the dialog answered.
    int Run(const char* title, const std::function<int()>& dialog, Play play)
    {
        // The test closes its end of the pipe when the dialog has returned.
        int returned[2];
        if (pipe2(returned, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return -1;
        }
        pid_t user = fork();
        if (user == 0) {
            close(returned[1]);
            std::_Exit(PlayUser(title, play, returned[0]));
        }
        close(returned[0]);
        int answer = dialog();
        close(returned[1]);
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
        USER_OTHER_KIND_OF_BOX = 6,
        USER_DIALOG_DID_NOT_RETURN = 7,
    };

    int PlayUser(const char* title, Play play, int returned)
    {
        int result = USER_DONE;
        Window box = None;
        if (!Connect())
            result = USER_NO_CONNECTION;
        else if (box = WaitForWindow(title); box == None)
            result = USER_NO_WINDOW;
        else if (IsZenity(box) != GetParam().zenity)
            result = USER_OTHER_KIND_OF_BOX;
        else
            result = (this->*play)(box);
        if (result == USER_DONE && !WaitForClose(box))
            result = USER_BOX_STAYED;
        pollfd wait = {returned, POLLIN, 0};
        if (result == USER_DONE && poll(&wait, 1, WAIT_MS) <= 0)
            result = USER_DIALOG_DID_NOT_RETURN;
        // A box still open goes with its display and its programs, so the
        // dialog returns and the test cannot hang.
        if (result != USER_DONE) {
            m_display.Kill();
            KillOtherDescendants(getppid());
        }
        return result;
    }

    // Ends every process started under `ancestor` (the box's programs, at
    // any depth) but this one.
    static void KillOtherDescendants(pid_t ancestor)
    {
        std::vector<std::pair<pid_t, pid_t>> parents; // (process, its parent)
        if (DIR* proc = opendir("/proc")) {
            while (dirent* entry = readdir(proc)) {
                pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
                std::string stat = "/proc/" + std::string(entry->d_name) + "/stat";
                FILE* file = pid > 0 ? std::fopen(stat.c_str(), "r") : nullptr;
                if (file == nullptr)
                    continue;
                int parent = 0;
                // pid (name) state ppid: the name may hold spaces, so read past its last ')'.
                char line[512] = {};
                if (std::fgets(line, sizeof(line), file) != nullptr) {
                    if (const char* end = std::strrchr(line, ')'))
                        std::sscanf(end + 1, " %*c %d", &parent);
                }
                std::fclose(file);
                parents.emplace_back(pid, static_cast<pid_t>(parent));
            }
            closedir(proc);
        }
        std::vector<pid_t> found = {ancestor};
        for (size_t i = 0; i < found.size(); i++) {
            for (const auto& [pid, parent] : parents) {
                if (parent == found[i] && pid != getpid())
                    found.push_back(pid);
            }
        }
        for (size_t i = 1; i < found.size(); i++)
            kill(found[i], SIGKILL);
    }

    bool Connect()
    {
        m_x = XOpenDisplay(m_display.Name().c_str());
        if (m_x == nullptr)
            return false;
        XSetErrorHandler(IgnoreErrors);
        return true;
    }

    bool IsZenity(Window window)
    {
        XClassHint hint{};
        if (XGetClassHint(m_x, window, &hint) == 0)
            return false;
        bool zenity = hint.res_name != nullptr && std::string(hint.res_name) == "zenity";
        if (hint.res_name != nullptr)
            XFree(hint.res_name);
        if (hint.res_class != nullptr)
            XFree(hint.res_class);
        return zenity;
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

    // Escape must leave a box on the screen (the same one, or the same
    // dialog shown again); Return then answers it.
    int PressEscapeThenReturn(Window box)
    {
        Key(box, XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (Shown(box))
            return Key(box, XK_Return);
        Window again = WaitForWindow("Code Error");
        if (again == None)
            return USER_NO_WINDOW;
        Key(again, XK_Return);
        return WaitForClose(again) ? USER_DONE : USER_BOX_STAYED;
    }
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
    test::VirtualDisplay m_display{"800x600x24", GetParam().fontPath};
    Display* m_x = nullptr; // the user's connection
    std::optional<EnvironmentOverride> m_wayland, m_x11, m_path, m_locale;
};

TEST_P(DialogOnScreen, ClickingAbortAnswersAbort)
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

TEST_P(DialogOnScreen, EscapeLeavesTheCodeErrorDialogOpen)
{
    int answer = Run(
        "Code Error",
        [] { return Dialogs_Host()->ShowCodeErrorDialog({.text = "recoverable", .ignoreAllowed = true}); },
        &DialogOnScreen::PressEscapeThenReturn);
    EXPECT_TRUE(answer == CODE_ERROR_IGNORE || answer == CODE_ERROR_ABORT) << answer;
    if (!GetParam().zenity) {
        EXPECT_EQ(answer, CODE_ERROR_IGNORE) << "Return takes Ignore";
    }
}

TEST_P(DialogOnScreen, ZenityAnswersAnAsynchronousInput)
{
    if (!GetParam().zenity)
        GTEST_SKIP() << "the input dialogs are zenity's";
    int answer = Run(
        "Smoke",
        [] {
            std::unique_ptr<IModelessDialog> dialog = Zenity_OpenModeless(
                {.kind = DIALOG_INPUT, .caption = "Smoke", .text = "Name?", .defaultText = "Ann", .password = ""});
            if (dialog == nullptr)
                return -1;
            DialogAnswer reply;
            const auto start = std::chrono::steady_clock::now();
            while (!dialog->Poll(&reply)) {
                if (std::chrono::steady_clock::now() - start > WAIT_LIMIT)
                    return -2;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return reply.accepted && reply.text == "Ann" ? 1 : 0;
        },
        &DialogOnScreen::PressReturn);
    EXPECT_EQ(answer, 1);
}

TEST_P(DialogOnScreen, AFatalErrorCanOnlyBeAcknowledged)
{
    int answer = Run(
        "Code Error", [] { return Dialogs_Host()->ShowCodeErrorDialog({.text = "fatal", .ignoreAllowed = false}); },
        &DialogOnScreen::PressReturn);
    EXPECT_EQ(answer, CODE_ERROR_ABORT);
}

TEST_P(DialogOnScreen, TheMessageBoxWaitsForTheUser)
{
    Run(
        "Brimbolt",
        [] {
            Dialogs_Host()->ShowMessageBox("Brimbolt", "Unable to find game!!: data.win");
            return 0;
        },
        &DialogOnScreen::PressReturnAfterAWhile);
}

INSTANTIATE_TEST_SUITE_P(BoxKinds, DialogOnScreen, testing::ValuesIn(BOX_KINDS),
                         [](const testing::TestParamInfo<BoxKind>& info) { return std::string(info.param.name); });

} // namespace
