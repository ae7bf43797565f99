/*
 * Checks how script errors are worded, stored, logged and shown, from a compile error's line and
 * column to the dialog that can end the game. The fixture holds recorders for the log, the dialog
 * and the platform hooks: a test sets global settings and context, raises an error, then reads
 * what arrived. ReportError wraps a message in a framed report, ShowError takes its text as given,
 * and ShowErrorDialog covers just the layout and the answer.
 */
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Debug/Debug_State.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include "FakeDialogs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Rule(char c)
{
    return std::string(92, c) + "\n";
}

// Text expected before each message in the dialog or the debugger; the log and the stored last
// text carry the message without it.
std::string DialogHeader()
{
    return "\r\n" + std::string(43, '_') + "\r\n";
}

const char* EventName(int32_t type, int32_t number)
{
    return type == 3 && number == 0 ? "Step Event" : "Other Event";
}

const char* ObjectName(int32_t index)
{
    return index == 12 ? "obj_player" : "<undefined>";
}

const char* TimeLineName(int32_t index)
{
    return index == 2 ? "tl_waves" : "<undefined>";
}

class ErrorReport : public testing::Test
{
protected:
    void SetUp() override
    {
        savedSettings = RunSettings;
        savedLookups = ErrorLookups;
        RunSettings.HeadlessNoEcho = true;
    }

    void TearDown() override
    {
        RunSettings = savedSettings;
        ErrorLookups = savedLookups;
        // Error state must not carry over: once a fatal error has been seen, later errors are
        // neither logged nor shown, which would break the next test.
        ScriptError_Reset();
    }

    void InstallNames()
    {
        ErrorLookups.eventDescription = EventName;
        ErrorLookups.objectName = ObjectName;
        ErrorLookups.timeLineName = TimeLineName;
    }

    std::string LastShown() const
    {
        // A null pointer cannot be turned into a std::string, and the marker keeps it apart from
        // an empty text.
        return ScriptError.ErrorLastText != nullptr ? ScriptError.ErrorLastText : "<null>";
    }

    RunSettingsRecord savedSettings;
    ErrorReportLookups savedLookups;
    test::RunErrorCapture errors;
    test::FakeDialogHost dialogs;
    test::HookRecorder hooks;
};

// ---------------------------------------------------------------------------
// Compile errors
// ---------------------------------------------------------------------------

struct CompileCase
{
    const char* name;
    const char* text;
    // True for statements, where the message quotes just the failing line; false for an
    // expression, which is quoted whole.
    bool statements;
    // Zero-based offset into the text, while the message counts lines and columns from 1.
    int32_t position;
    const char* expected;
};

TEST_F(ErrorReport, CompileErrorsNameTheLineAndTheColumn)
{
    const CompileCase cases[] = {
        {"fourth character of the second line", "x = 1;\ny = 2 +;\nz = 3;", true, 10,
         "Error in code at line 2:\n   y = 2 +;\n\nat position 4: unexpected symbol"},
        {"carriage returns are not counted", "x = 1;\r\ny =\r2 +;\r\n", true, 13,
         "Error in code at line 2:\n   y =\r2 +;\r\n\nat position 5: unexpected symbol"},
        {"last line without a line feed", "a;\nb c", true, 5,
         "Error in code at line 2:\n   b c\n\nat position 3: unexpected symbol"},
        {"negative position clamps to the start", "a b\nc", true, -7,
         "Error in code at line 1:\n   a b\n\nat position 1: unexpected symbol"},
        {"position past the end clamps to the end", "ab\ncd", true, 99,
         "Error in code at line 2:\n   cd\n\nat position 3: unexpected symbol"},
        {"expression shows the whole text", "3 +\n* 4", false, 4,
         "Error in expression: 3 +\n* 4\n position 1: unexpected symbol"},
        {"null text", nullptr, true, 3, "Error in code at line 1:\n   \n\nat position 1: unexpected symbol"},
    };
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An error still pending from the previous case would keep this one from being stored.
        ScriptError.ErrorPending = false;
        SetCompileError(c.text, c.statements, c.position, "unexpected symbol");
        ASSERT_NE(ScriptError.LastErrorText, nullptr);
        EXPECT_EQ(std::string(ScriptError.LastErrorText), c.expected);
        EXPECT_TRUE(ScriptError.ErrorPending);
    }
}

TEST_F(ErrorReport, ASecondCompileErrorKeepsTheFirst)
{
    ScriptError.ErrorPending = false;
    SetCompileError("a = ;", true, 4, "first");
    // Dropped because the first error is still pending, so the stored text must not change.
    SetCompileError("b = ;", true, 4, "second");
    EXPECT_EQ(std::string(ScriptError.LastErrorText), "Error in code at line 1:\n   a = ;\n\nat position 5: first");
    // Full screen is left for every error, kept or not.
    EXPECT_EQ(hooks.fullscreenLeaves, 2);

    ScriptError.ErrorPending = false;
    SetCompileError("c", false, 0, "third");
    EXPECT_EQ(std::string(ScriptError.LastErrorText), "Error in expression: c\n position 1: third");
}

// ---------------------------------------------------------------------------
// Run-time reports
// ---------------------------------------------------------------------------

struct ReportCase
{
    const char* name;
    // Event type 100000 marks a time line, with the time step in eventNumber and the time line in
    // objectIndex; type -1 marks a shader. The action index counts from 0 and is printed plus one.
    ErrorEventContext context;
    bool fatal;
    const char* expectedContext;
};

TEST_F(ErrorReport, ReportsWordTheEventContext)
{
    InstallNames();
    const ReportCase cases[] = {
        {"event of an object",
         {.eventType = 3, .eventNumber = 0, .objectIndex = 12, .actionIndex = 0},
         false,
         "ERROR in\naction number 1\nof Step Event\nfor object obj_player:\n\n\nthe message"},
        {"fatal event of an unknown object",
         {.eventType = 7, .eventNumber = 4, .objectIndex = 99, .actionIndex = 2},
         true,
         "FATAL ERROR in\naction number 3\nof Other Event\nfor object <undefined>:\n\n\nthe message"},
        {"timeline moment",
         {.eventType = 100000, .eventNumber = 30, .objectIndex = 2, .actionIndex = 0},
         true,
         "FATAL ERROR in\naction number 1\nat time step30\nof time line tl_waves:\n\n\nthe message"},
        {"fragment shader",
         {.eventType = -1,
          .eventNumber = 0,
          .objectIndex = 0,
          .actionIndex = 0,
          .shaderName = "sh_glow",
          .shaderFragment = true},
         true,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nthe message\n"},
        {"vertex shader, heading whatever the flag",
         {.eventType = -1, .eventNumber = 0, .objectIndex = 0, .actionIndex = 0, .shaderName = "sh_wave"},
         false,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_wave\n\n\nthe message\n"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        errors.Clear();
        dialogs.codeErrors.clear();
        ScriptError.ErrorContext = c.context;
        ReportError("the message", c.fatal);

        std::string report = Rule('#') + c.expectedContext + "\n" + Rule('#');
        EXPECT_EQ(LastShown(), report);
        EXPECT_EQ(errors.Reported(), "ERROR!!! :: " + report + "\n");
        ASSERT_EQ(dialogs.codeErrors.size(), 1u);
        // The vertex shader case is headed as fatal but passed as non-fatal: the Ignore choice
        // follows the flag, not the heading.
        EXPECT_EQ(dialogs.codeErrors[0].ignoreAllowed, !c.fatal);
    }
}

TEST_F(ErrorReport, WithoutNameLookupsUnknownNamesReadUndefined)
{
    ScriptError.ErrorContext = {.eventType = 0, .eventNumber = 0, .objectIndex = 4, .actionIndex = 0};
    ReportError("oops", false);
    EXPECT_EQ(LastShown(),
              Rule('#') + "ERROR in\naction number 1\nof <undefined>\nfor object <undefined>:\n\n\noops\n" + Rule('#'));

    errors.Clear();
    ScriptError.ErrorContext = {.eventType = 100000, .eventNumber = 5, .objectIndex = 1, .actionIndex = 0};
    ReportError("oops", false);
    EXPECT_NE(LastShown().find("at time step5\nof time line <undefined>:"), std::string::npos);
}

int32_t TwoGlobals()
{
    return 2;
}

int32_t NoGlobals()
{
    return 0;
}

// Output treats its first argument as a format, so the doubled percent sign comes out as one.
void PrintGlobals(tagIConsole* console)
{
    console->Output("score(100000) = 5\n");
    console->Output("name(100001) = \"100%%\"\n");
}

// The log holds the report, a line feed, a rule of dashes, the heading, then whatever the printer
// writes. The dump depends on a non-zero count and on ShowErrors; the later steps take away one at
// a time.
TEST_F(ErrorReport, GlobalVariablesAreDumpedAfterTheReport)
{
    InstallNames();
    ScriptError.ErrorContext = {.eventType = 3, .eventNumber = 0, .objectIndex = 12, .actionIndex = 0};
    ErrorLookups.globalVariableCount = TwoGlobals;
    ErrorLookups.printGlobalVariables = PrintGlobals;
    ReportError("bad", false);

    std::string report =
        Rule('#') + "ERROR in\naction number 1\nof Step Event\nfor object obj_player:\n\n\nbad\n" + Rule('#');
    EXPECT_EQ(errors.Reported(), "ERROR!!! :: " + report + "\n" + Rule('-') +
                                     "Global Variables : \nscore(100000) = 5\nname(100001) = \"100%\"\n");

    // No globals: no dump.
    errors.Clear();
    ErrorLookups.globalVariableCount = NoGlobals;
    ReportError("bad", false);
    EXPECT_EQ(errors.Reported(), "ERROR!!! :: " + report + "\n");

    // "-noerrors": no dialog and no dump, the error still logged.
    errors.Clear();
    dialogs.codeErrors.clear();
    ErrorLookups.globalVariableCount = TwoGlobals;
    RunSettings.ShowErrors = false;
    ReportError("bad", false);
    EXPECT_EQ(errors.Reported(), "ERROR!!! :: " + report + "\n");
    EXPECT_TRUE(dialogs.codeErrors.empty());
}

TEST_F(ErrorReport, AfterAFatalErrorReportsShowAndDumpNothing)
{
    ErrorLookups.globalVariableCount = TwoGlobals;
    ErrorLookups.printGlobalVariables = PrintGlobals;
    ReportError("first", true);
    std::string first = errors.Reported();
    ReportError("second", true);
    ReportError("third", false);
    // The log is not cleared between the calls, so equality shows that the second and third added
    // nothing, not even the error line.
    EXPECT_EQ(errors.Reported(), first);
    EXPECT_EQ(dialogs.codeErrors.size(), 1u);
    EXPECT_NE(LastShown().find("first"), std::string::npos);
}

TEST_F(ErrorReport, TheOutputFileHoldsExactlyTheLoggedLines)
{
    test::TempDir dir;
    RunSettings.OutputToFile = true;
    RunSettings.OutputFileName = dir.File("output.txt");
    TConsole fileConsole(false);
    // The current console is kept to be put back: fileConsole is a local, and the global must not
    // point at it once the test returns.
    tagIConsole* recording = OutputConsole;
    OutputConsole = &fileConsole;

    InstallNames();
    ScriptError.ErrorContext = {.eventType = 3, .eventNumber = 0, .objectIndex = 12, .actionIndex = 0};
    ErrorLookups.globalVariableCount = TwoGlobals;
    ErrorLookups.printGlobalVariables = PrintGlobals;
    // Percent sequences in a message must be written as they stand. Used as a format, %s and %n
    // would read arguments that were never passed.
    ReportError("100% of %s %n done", false);
    OutputConsole = recording;

    std::string report = Rule('#') +
                         "ERROR in\naction number 1\nof Step Event\nfor object obj_player:\n\n\n100% of %s %n done\n" +
                         Rule('#');
    EXPECT_EQ(test::ReadFile(dir.File("output.txt")), "ERROR!!! :: " + report + "\n" + Rule('-') +
                                                          "Global Variables : \nscore(100000) = 5\n"
                                                          "name(100001) = \"100%\"\n");
}

TEST_F(ErrorReport, VeryLongMessagesAreCutAtTheContextLimit)
{
    std::string message(40000, 'm');
    ReportError(message.c_str(), false);
    std::string shown = LastShown();
    // Skips the opening rule, 92 characters and a line feed, and drops the last 94: a line feed
    // and the closing rule. The limit applies to heading and message together, not to the rules,
    // so a cut report keeps its frame and is 93 + 32767 + 94 = 32954 characters long.
    std::string context = shown.substr(93, shown.size() - 93 - 93 - 1);
    EXPECT_EQ(context.size(), 32767u);
    EXPECT_EQ(shown.substr(shown.size() - 94), "\n" + Rule('#'));
}

// ---------------------------------------------------------------------------
// Showing errors
// ---------------------------------------------------------------------------

TEST_F(ErrorReport, AnIgnoredErrorLetsTheGameGoOn)
{
    dialogs.answer = CODE_ERROR_IGNORE;
    ShowError("careful", false);
    ASSERT_EQ(dialogs.codeErrors.size(), 1u);
    EXPECT_TRUE(dialogs.codeErrors[0].ignoreAllowed);
    EXPECT_EQ(dialogs.codeErrors[0].text, DialogHeader() + "careful");
    EXPECT_FALSE(ScriptError.FatalErrorSeen);
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_NONE);
    EXPECT_FALSE(QuitPosted);
    EXPECT_EQ(hooks.inputClears, 1);
    EXPECT_GE(hooks.fullscreenLeaves, 1);
    EXPECT_TRUE(ScriptError.ErrorOccurred);
    EXPECT_EQ(LastShown(), "careful");
    EXPECT_EQ(errors.Reported(), "ERROR!!! :: careful\n");

    // A later, shorter text reuses the block.
    char* block = ScriptError.ErrorLastText;
    ShowError("short", false);
    EXPECT_EQ(ScriptError.ErrorLastText, block);
    EXPECT_EQ(LastShown(), "short");
}

// The user's abort makes a non-fatal error end the game: the fatal flag is set, the abort room
// requested and a quit posted. From then on ShowError neither logs, stores nor shows a text, even
// a fatal one.
TEST_F(ErrorReport, ChoosingAbortEndsTheGameAndSilencesLaterErrors)
{
    dialogs.answer = CODE_ERROR_ABORT;
    ShowError("broken", false);
    EXPECT_TRUE(ScriptError.FatalErrorSeen);
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT);
    EXPECT_TRUE(QuitPosted);

    // The pump took the quit; the later errors post none again.
    QuitPosted = false;
    ShowError("after", false);
    ShowError("after", true);
    EXPECT_EQ(dialogs.codeErrors.size(), 1u);
    EXPECT_EQ(errors.Reported(), "ERROR!!! :: broken\n");
    EXPECT_EQ(LastShown(), "broken");
    EXPECT_FALSE(QuitPosted);
}

TEST_F(ErrorReport, WithAllErrorsFatalTheDialogOffersNoIgnore)
{
    hooks.allErrorsFatal = true;
    dialogs.answer = CODE_ERROR_IGNORE; // whatever the answer, the game ends
    ShowError("minor", false);
    ASSERT_EQ(dialogs.codeErrors.size(), 1u);
    EXPECT_FALSE(dialogs.codeErrors[0].ignoreAllowed);
    EXPECT_TRUE(ScriptError.FatalErrorSeen);
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT);
    EXPECT_TRUE(QuitPosted);
}

TEST_F(ErrorReport, HeadlessRunsLogErrorsWithoutADialog)
{
    RunSettings.HeadlessNoDialogs = true;
    // Had the dialog been asked, this answer would end the game, so the unset fatal flag below
    // confirms that it was not.
    dialogs.answer = CODE_ERROR_ABORT;
    ShowError("quiet", false);
    EXPECT_TRUE(dialogs.codeErrors.empty());
    EXPECT_EQ(hooks.fullscreenLeaves, 0);
    EXPECT_EQ(errors.Reported(), "ERROR!!! :: quiet\n");
    EXPECT_FALSE(ScriptError.FatalErrorSeen);

    // A fatal one still ends the game.
    ShowError("fatal", true);
    EXPECT_TRUE(dialogs.codeErrors.empty());
    EXPECT_TRUE(ScriptError.FatalErrorSeen);
    EXPECT_TRUE(QuitPosted);
}

TEST_F(ErrorReport, NoErrorsLeavesFullScreenButShowsNoDialog)
{
    RunSettings.ShowErrors = false;
    ShowError("logged only", false);
    EXPECT_TRUE(dialogs.codeErrors.empty());
    // Unlike the headless run, where this count stays 0, turning errors off suppresses the dialog
    // but still leaves full screen.
    EXPECT_EQ(hooks.fullscreenLeaves, 1);
    EXPECT_EQ(errors.Reported(), "ERROR!!! :: logged only\n");
}

TEST_F(ErrorReport, DuringAWatchEvaluationNothingIsLogged)
{
    // The flag holds back the log line, while the error is still stored and marked as having
    // occurred.
    ScriptError.ErrorWatchEvaluating = true;
    ShowError("watch", false);
    ScriptError.ErrorWatchEvaluating = false;
    EXPECT_EQ(errors.Reported(), "");
    EXPECT_TRUE(ScriptError.ErrorOccurred);
    EXPECT_EQ(LastShown(), "watch");
}

// A null text still counts as an error: it is logged with an empty message, and the stored pointer
// becomes null instead of keeping the earlier text.
TEST_F(ErrorReport, ANullTextClearsErrorLast)
{
    ShowError("something", false);
    ShowError(nullptr, false);
    EXPECT_EQ(ScriptError.ErrorLastText, nullptr);
    EXPECT_EQ(errors.Reported(), "ERROR!!! :: something\nERROR!!! :: \n");
}

struct DialogCase
{
    const char* name;
    const char* text;
    std::string expected;
};

TEST_F(ErrorReport, TheDialogTextBreaksLinesAndExpandsTabs)
{
    // CR LF and LF CR each count as one break, and a lone CR or LF is widened to CR LF. Three line
    // feeds give two breaks, not three, which leaves a single empty line.
    const DialogCase cases[] = {
        {"tab", "a\tb", "a       b"},
        {"CR LF is one break", "one\r\ntwo", "one\r\ntwo"},
        {"lone LF and CR", "one\ntwo\rthree", "one\r\ntwo\r\nthree"},
        {"LF CR is one break", "one\n\rtwo", "one\r\ntwo"},
        {"a third break starts an empty line", "one\n\n\ntwo", "one\r\n\r\ntwo"},
        {"trailing break", "end\n", "end\r\n"},
        {"empty", "", ""},
        {"null", nullptr, ""},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.codeErrors.clear();
        ShowErrorDialog(c.text, true);
        ASSERT_EQ(dialogs.codeErrors.size(), 1u);
        EXPECT_EQ(dialogs.codeErrors[0].text, DialogHeader() + c.expected);
    }
}

TEST_F(ErrorReport, AMessageOfTabsFitsTheDialogText)
{
    // Every tab grows sevenfold: a text of tabs only is far more than twice
    // its length once laid out.
    std::string tabs(5000, '\t');
    // The 5000 tabs become 35000 spaces, where twice the length would be 10000; the exact match
    // below also rules out a silent cut.
    ShowErrorDialog(tabs.c_str(), true);
    ASSERT_EQ(dialogs.codeErrors.size(), 1u);
    EXPECT_EQ(dialogs.codeErrors[0].text, DialogHeader() + std::string(35000, ' '));
}

TEST_F(ErrorReport, TheDialogAnswersAbortOnlyForAbort)
{
    dialogs.answer = CODE_ERROR_ABORT;
    EXPECT_TRUE(ShowErrorDialog("x", true));
    dialogs.answer = CODE_ERROR_IGNORE;
    EXPECT_FALSE(ShowErrorDialog("x", true));
    // An answer of 0 is not an abort either, even when Ignore was not offered.
    dialogs.answer = 0;
    EXPECT_FALSE(ShowErrorDialog("x", false));
}

TEST_F(ErrorReport, AConnectedDebuggerTakesTheErrorInsteadOfTheDialog)
{
    hooks.debuggerConnected = true;
    dialogs.answer = CODE_ERROR_ABORT;
    // The prepared abort answer is not used: the debugger receives the text and the call returns
    // false, so a non-fatal error lets the game go on.
    EXPECT_FALSE(ShowErrorDialog("in\tthe debugger", true));
    EXPECT_TRUE(dialogs.codeErrors.empty());
    ASSERT_EQ(hooks.debuggerErrors.size(), 1u);
    // The debugger gets the same layout as the dialog. Seven spaces after the two letters of "in"
    // show a fixed tab width; stops every eight columns would give six.
    EXPECT_EQ(hooks.debuggerErrors[0], DialogHeader() + "in       the debugger");

    ShowError("go on", false);
    EXPECT_FALSE(ScriptError.FatalErrorSeen);
}

} // namespace
