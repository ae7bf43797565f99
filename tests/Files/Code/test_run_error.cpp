#include "Files/Code/Code_Error.h"
#include "Files/Debug/Debug_State.h"
#include "Files/Run/Run_State.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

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
    EXPECT_EXIT(
        {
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
    RunError("index %d out of range", 7);
    EXPECT_EQ(PendingRoom, PENDING_ROOM_END_GAME);
    EXPECT_TRUE(errors.Saw("ERROR!!! :: FATAL index 7 out of range\n"));
    EXPECT_STREQ(ErrorLastText, "FATAL index 7 out of range");
    EXPECT_TRUE(ErrorOccurred);
    EXPECT_TRUE(FatalErrorSeen);
}

TEST(RunError, DuringADebuggerWatchOnlyMarksTheErrorPending)
{
    test::RunErrorCapture errors;
    Debug_WatchEvaluating = true;
    RunError("silent");
    Debug_WatchEvaluating = false;
    EXPECT_TRUE(ErrorPending);
    EXPECT_EQ(errors.Reported(), "");
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
}

TEST(RunError, LongMessagesAreCut)
{
    test::RunErrorCapture errors;
    std::string longText(3000, 'y');
    RunError("%s", longText.c_str());
    EXPECT_EQ(std::string(ErrorLastText), "FATAL " + std::string(1023, 'y'));
}

TEST(RunError, AfterAFatalErrorLaterErrorsShowNothing)
{
    test::RunErrorCapture errors;
    RunError("first");
    RunError("second");
    EXPECT_TRUE(errors.Saw("first"));
    EXPECT_FALSE(errors.Saw("second"));
}

TEST(RunError, ScriptTextIsNeverUsedAsAFormat)
{
    test::RunErrorCapture errors;
    RunError("%s", "100%s %n");
    EXPECT_STREQ(ErrorLastText, "FATAL 100%s %n");
}

} // namespace
