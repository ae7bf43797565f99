/*
 * Checks what the dialog hosts answer and what they write to standard error when nobody is there
 * to press a button. NoDisplay makes the standard host, reached through Dialogs_Host(), take its
 * text path. The button loop of the code error dialog runs without a display, driven by a scripted
 * user and a fake clipboard passed in as callbacks. The installed host, the environment and
 * g_clipboard are shared by the whole process, so a test that changes one must put it back or
 * clear it.
 */
#include "Host/Dialogs/Dialogs.h"
#include "Host/Dialogs/Dialogs_Zenity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The shared test support makes the headless host the default of every test
// program it is linked into, so no test elsewhere can open a real dialog.
// This program tests the standard host itself: it puts it back before the
// first test, once every static initialiser has run.
class StandardDialogHost : public testing::Environment
{
public:
    void SetUp() override { Dialogs_SetHost(nullptr); }
};
testing::Environment* const g_standardDialogHost = testing::AddGlobalTestEnvironment(new StandardDialogHost);

// Takes the display away for the life of the object.
class NoDisplay
{
public:
    // Both values are copied before either variable is removed, because the pointer getenv returns
    // need not stay valid after unsetenv.
    NoDisplay() : m_display(Get("DISPLAY")), m_wayland(Get("WAYLAND_DISPLAY"))
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    ~NoDisplay()
    {
        Restore("DISPLAY", m_display);
        Restore("WAYLAND_DISPLAY", m_wayland);
    }

private:
    static std::string Get(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }
    static void Restore(const char* name, const std::string& value)
    {
        if (!value.empty())
            setenv(name, value.c_str(), 1);
    }
    std::string m_display, m_wayland;
};

// Answers Abort and prints nothing. Calls it does not override, such as ShowQuestion, fall to the
// base class.
class Recording final : public IDialogHost
{
public:
    int ShowCodeErrorDialog(const CodeErrorDialogRecord&) override { return CODE_ERROR_ABORT; }
    void ShowMessageBox(const char*, const char*) override {}
};

TEST(Dialogs, WithoutADisplayTheCodeErrorIsLoggedAndIgnored)
{
    NoDisplay noDisplay;
    const CodeErrorDialogRecord record{.text = "\r\n____\r\nERROR in\r\naction number 1", .ignoreAllowed = true};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dialogs_Host()->ShowCodeErrorDialog(record), CODE_ERROR_IGNORE);
    // Each CR LF is logged as one line feed. The empty line after the heading is the text's own
    // leading line break.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error:\n\n____\nERROR in\naction number 1\n");

    // With Abort as the only button, that is the answer.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dialogs_Host()->ShowCodeErrorDialog({.text = "fatal", .ignoreAllowed = false}), CODE_ERROR_ABORT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error:\nfatal\n");
}

TEST(Dialogs, WithoutADisplayMessageBoxesGoToStandardError)
{
    NoDisplay noDisplay;
    testing::internal::CaptureStderr();
    Dialogs_Host()->ShowMessageBox("Brimbolt", "Unable to find game!!: data.win");
    Dialogs_Host()->ShowMessageBox("", "one\rtwo");
    Dialogs_Host()->ShowMessageBox(nullptr, nullptr);
    // The three calls give one piece each: caption, colon and text; the text alone for an empty
    // caption, with its lone CR turned into a line feed; and a bare line feed when both pointers
    // are null.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Brimbolt: Unable to find game!!: data.win\none\ntwo\n\n");
}

TEST(Dialogs, TheHeadlessHostNeverWaits)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dialogs_HeadlessHost()->ShowCodeErrorDialog({.text = "x", .ignoreAllowed = true}), CODE_ERROR_IGNORE);
    Dialogs_HeadlessHost()->ShowMessageBox("Caption", "text");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Code Error:\nx\nCaption: text\n");
}

TEST(Dialogs, AnInstalledHostTakesOverUntilRemoved)
{
    IDialogHost* standard = Dialogs_Host();
    // Installed by address and living on the stack, so it must be removed before the test ends.
    // EXPECT, unlike ASSERT, lets the removal below run after a failed check.
    Recording recording;
    EXPECT_EQ(Dialogs_SetHost(&recording), standard);
    EXPECT_EQ(Dialogs_Host(), &recording);
    EXPECT_EQ(Dialogs_Host()->ShowCodeErrorDialog({}), CODE_ERROR_ABORT);
    EXPECT_EQ(Dialogs_SetHost(nullptr), &recording);
    EXPECT_EQ(Dialogs_Host(), standard);
}

// The user of the "Code Error" dialog: presses the listed buttons in turn
// and keeps what each showing of the box held.
struct ErrorDialogUser
{
    std::vector<int> presses;
    size_t next = 0;
    std::vector<std::string> texts;
    std::vector<bool> ignoreOffered;

    static int Show(const char* text, bool ignoreAllowed, void* context)
    {
        auto* user = static_cast<ErrorDialogUser*>(context);
        user->texts.emplace_back(text);
        user->ignoreOffered.push_back(ignoreAllowed);
        // Once the list is used up, -2 reports a box that could not be shown. That ends the run,
        // so a case with too few presses fails instead of looping.
        return user->next < user->presses.size() ? user->presses[user->next++] : -2;
    }
};

// Global because the copy callback has no context parameter.
std::vector<std::string> g_clipboard;

bool CopyToClipboard(const char* utf8)
{
    g_clipboard.emplace_back(utf8);
    return true;
}

TEST(CodeErrorDialog, CopyAndClearKeepItOpenAndEscapeDoesNotCloseIt)
{
    struct Case
    {
        const char* name;
        bool ignoreAllowed;
        std::vector<int> presses;
        int answer;
        std::vector<std::string> copied;
        std::vector<std::string> shown;
    };
    const std::string text = "\r\n___\r\nERROR in caf\xc3\xa9";
    // A press of -1 is Escape. In the second row Clear replaces the text with one space, Copy
    // shows that space again but copies nothing, and Abort ends the run: three showings and an
    // empty clipboard.
    const Case cases[] = {
        {"copy then ignore", true, {CODE_ERROR_COPY, CODE_ERROR_IGNORE}, CODE_ERROR_IGNORE, {text}, {text, text}},
        {"clear then copy copies nothing",
         false,
         {CODE_ERROR_CLEAR, CODE_ERROR_COPY, CODE_ERROR_ABORT},
         CODE_ERROR_ABORT,
         {},
         {text, " ", " "}},
        {"escape shows it again", true, {-1, -1, CODE_ERROR_ABORT}, CODE_ERROR_ABORT, {}, {text, text, text}},
        {"ignore is no answer when it is not offered",
         false,
         {CODE_ERROR_IGNORE, CODE_ERROR_ABORT},
         CODE_ERROR_ABORT,
         {},
         {text, text}},
        {"a box that cannot be shown answers as without a display", true, {}, CODE_ERROR_IGNORE, {}, {text}},
    };
    for (const Case& c : cases) {
        g_clipboard.clear();
        ErrorDialogUser user;
        user.presses = c.presses;
        const int answer = Dialogs_RunCodeError({.text = text.c_str(), .ignoreAllowed = c.ignoreAllowed},
                                                ErrorDialogUser::Show, &user, CopyToClipboard);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(g_clipboard, c.copied) << c.name;
        EXPECT_EQ(user.texts, c.shown) << c.name;
        for (bool offered : user.ignoreOffered)
            EXPECT_EQ(offered, c.ignoreAllowed) << c.name;
    }
}

TEST(Dialogs, WithoutADisplayScriptDialogsAnswerCancelNoAndOk)
{
    NoDisplay noDisplay;
    testing::internal::CaptureStderr();
    IDialogHost* host = Dialogs_Host();
    EXPECT_FALSE(host->ShowQuestion("Brimbolt", "Quit?"));
    // The default text must not come back as if the user had accepted it.
    EXPECT_EQ(host->ShowInput("Brimbolt", "Name?", "Ann"), std::nullopt);
    EXPECT_EQ(host->ChooseFile({.save = true, .filter = "", .defaultName = "a.txt", .folder = "", .title = "Save"}),
              std::nullopt);
    const std::pair<DialogKind, bool> kinds[] = {
        {DIALOG_INPUT, false}, {DIALOG_QUESTION, false}, {DIALOG_MESSAGE, true}, {DIALOG_LOGIN, false}};
    for (const auto& [kind, accepted] : kinds) {
        std::unique_ptr<IModelessDialog> dialog =
            host->OpenModeless({.kind = kind, .caption = "C", .text = "shown", .defaultText = "", .password = "pw!"});
        DialogAnswer answer;
        // The first Poll must already report an answer, since there is nobody to wait for.
        ASSERT_TRUE(dialog->Poll(&answer)) << kind;
        EXPECT_EQ(answer.accepted, accepted) << kind;
    }
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("Quit?"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Name?"), std::string::npos) << logged;
    // Each of the four modeless dialogs was given this password, and none may log it.
    EXPECT_EQ(logged.find("pw!"), std::string::npos) << logged;
}

TEST(Zenity, ArgumentsAreOneVectorEntryEach)
{
    // Each value is joined to its option with an equals sign, so spaces and shell characters stay
    // in one entry and --help remains plain text.
    EXPECT_EQ(Zenity_InputArguments("Cap; rm -rf /", "$(x)", "--help"),
              (std::vector<std::string>{"--entry", "--title=Cap; rm -rf /", "--text=$(x)", "--entry-text=--help"}));
    // The filter alternates names and patterns, split by bars. Semicolons between patterns become
    // spaces, and folder and default name join into one path.
    EXPECT_EQ(Zenity_FileArguments(true, "Images|*.png;*.jpg|All|*.*", "a.png", "/tmp", "Pick"),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=Pick",
                                        "--filename=/tmp/a.png", "--file-filter=Images | *.png *.jpg",
                                        "--file-filter=All | *.*"}));
    // An empty string adds no option at all.
    EXPECT_EQ(Zenity_FileArguments(false, "", "", "", ""), (std::vector<std::string>{"--file-selection"}));
}

} // namespace
