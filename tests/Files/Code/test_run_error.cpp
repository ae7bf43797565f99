/*
 * Checks what RunError does in its different situations: ending the process after the save hooks,
 * asking the main loop to end the game, or only marking an error as pending. Except in the death
 * test, a capture collects the report and RunError returns, so the tests can inspect the error
 * state, the last report text and the faked dialogs afterwards.
 */
#include "Files/Code/Code_Error.h"
#include "Files/Debug/Debug_State.h"
#include "Platform/RunState.h"

#include "FakeDialogs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The hooks write to standard error because that is the stream an exit test matches its pattern
// against.
void SaveHighScores()
{
    std::fputs("high scores saved\n", stderr);
}

void SaveSettings()
{
    std::fputs("settings saved\n", stderr);
}

TEST(RunErrorDeathTest, EndsTheProcessWithCodeOneAfterTheSaveHooks)
{
    // The block runs in a child process, so its settings and hooks do not reach the other tests.
    // The pattern also requires the hooks to run in the order they were added.
    EXPECT_EXIT(
        {
            test::FakeDialogHost dialogs;
            RunSettings.HeadlessNoEcho = true;
            AddFatalExitHook(SaveHighScores);
            AddFatalExitHook(SaveSettings);
            RunError("unable to add a number to string");
        },
        testing::ExitedWithCode(FATAL_ERROR_EXIT_CODE), "high scores saved\nsettings saved\n");
}

TEST(RunError, InAGameStartedByAnotherGameEndsTheGameInstead)
{
    test::RunErrorCapture errors;
    test::FakeDialogHost dialogs;
    RunError("index %d out of range", 7);
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_END_GAME);
    EXPECT_TRUE(errors.Saw("ERROR!!! :: "));
    EXPECT_TRUE(errors.Saw("FATAL ERROR in\naction number 1\n"));
    EXPECT_TRUE(errors.Saw(":\n\n\nindex 7 out of range\n"));
    // Must stop the test here, since building a std::string from null is undefined.
    ASSERT_NE(ScriptError.ErrorLastText, nullptr);
    EXPECT_NE(std::string(ScriptError.ErrorLastText).find("\n\n\nindex 7 out of range\n"), std::string::npos);
    // The fatal report offers no choice but to acknowledge.
    ASSERT_EQ(dialogs.codeErrors.size(), 1u);
    EXPECT_FALSE(dialogs.codeErrors[0].ignoreAllowed);
    EXPECT_TRUE(ScriptError.ErrorOccurred);
    EXPECT_TRUE(ScriptError.FatalErrorSeen);
}

TEST(RunError, DuringADebuggerWatchOnlyMarksTheErrorPending)
{
    test::RunErrorCapture errors;
    test::FakeDialogHost dialogs;
    ScriptError.ErrorWatchEvaluating = true;
    RunError("silent");
    // Cleared before the checks because the flag is global and would silence errors in later
    // tests.
    ScriptError.ErrorWatchEvaluating = false;
    EXPECT_TRUE(ScriptError.ErrorPending);
    EXPECT_EQ(errors.Reported(), "");
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_NONE);
}

TEST(RunError, LongMessagesAreCut)
{
    test::RunErrorCapture errors;
    test::FakeDialogHost dialogs;
    std::string longText(3000, 'y');
    RunError("%s", longText.c_str());
    ASSERT_NE(ScriptError.ErrorLastText, nullptr);
    std::string report = ScriptError.ErrorLastText;
    // Of the 3000 characters 1023 remain. The line breaks before and the "\n#" after them pin both
    // ends, so a longer or shorter cut would fail.
    EXPECT_NE(report.find("\n\n\n" + std::string(1023, 'y') + "\n#"), std::string::npos);
}

TEST(RunError, AfterAFatalErrorLaterErrorsShowNothing)
{
    test::RunErrorCapture errors;
    test::FakeDialogHost dialogs;
    RunError("first");
    RunError("second");
    EXPECT_TRUE(errors.Saw("first"));
    EXPECT_FALSE(errors.Saw("second"));
}

TEST(RunError, ScriptTextIsNeverUsedAsAFormat)
{
    test::RunErrorCapture errors;
    test::FakeDialogHost dialogs;
    // The text goes in as an argument, so its %s and %n must come out unchanged; read as a format,
    // they would consume arguments that were never passed.
    RunError("%s", "100%s %n");
    ASSERT_NE(ScriptError.ErrorLastText, nullptr);
    EXPECT_NE(std::string(ScriptError.ErrorLastText).find("\n\n\n100%s %n\n"), std::string::npos);
}

} // namespace
