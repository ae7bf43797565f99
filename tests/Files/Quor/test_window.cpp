/*
 * Exercises the built-ins for the clipboard, the application surface, window handles, launch
 * arguments and the switch to another game. The clipboard fixture needs a virtual X display and
 * skips its tests where none is installed, while the headless test changes the host display and
 * then changes it back. Much of the state is global to the process (Frame, RunSettings, RunChain,
 * MainLoop), so tests that write it save and restore it or reset it at the end. The player-run
 * fixture drives one whole frame, from a script's request in a step to the argument list that
 * starts the next run.
 */
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Quor/Quor_Window.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Host/Window/Window_Desktop.h"
#include "Host/Window/Window_Host.h"
#include "Linux/Linux_Runner.h"
#include "Platform/HandleTable.h"
#include "Platform/Maths.h"
#include "Platform/RunState.h"

#include "RoomTestGame.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"
#include "tests/Files/Function/BuiltinTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The session-bus library that SDL's video start-up loads keeps a buffer
// for the life of the process; it is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its exact C name, hence the extern "C". A line of the
    // form leak:pattern drops reports whose stack passes through a matching module or function.
    return "leak:libdbus-1.so\n";
}

namespace {

using test::CallRoutine;
using test::R;
using test::S;

class Clipboard : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests
        // below may rely on a display being there.
        if (!test::OnPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(test::SharedXServer::Start()) << "Xvfb did not start";
        // Chosen again for each test because the headless test selects another display in the same
        // process.
        HostDisplay_UseSystem();
    }
};

TEST_F(Clipboard, TextGoesOnAndComesBackUnchanged)
{
    // The text mixes characters of two bytes in UTF-8, such as ü, with some of three, such as the
    // dash and the euro sign, so a detour through a single-byte character set would damage it.
    const char* text = "Grüße, Ærø – ½ €";
    CallRoutine(F_ClipboardSetText, {S(text)});
    EXPECT_EQ(CallRoutine(F_ClipboardHasText, {}).Real(), 1.0);
    EXPECT_EQ(CallRoutine(F_ClipboardGetText, {}).Text(), std::string(text));
}

TEST_F(Clipboard, TheEmptyTextEmptiesIt)
{
    // Text goes on first, so that the emptiness found below is the work of the second call and not
    // the state the clipboard started in.
    CallRoutine(F_ClipboardSetText, {S("something")});
    CallRoutine(F_ClipboardSetText, {S("")});
    EXPECT_EQ(CallRoutine(F_ClipboardHasText, {}).Real(), 0.0);
    EXPECT_EQ(CallRoutine(F_ClipboardGetText, {}).Text(), std::nullopt) << "a String without text";
}

TEST_F(Clipboard, OnlyStringsAreTaken)
{
    CallRoutine(F_ClipboardSetText, {S("kept")});
    // A number is neither turned into text nor treated as a request to clear: the text set before
    // survives.
    EXPECT_EQ(CallRoutine(F_ClipboardSetText, {R(5)}).Real(), 0.0);
    EXPECT_EQ(CallRoutine(F_ClipboardGetText, {}).Text(), std::string("kept"));
}

TEST(ClipboardHeadless, ThereIsNoClipboardWithoutADisplay)
{
    // In this mode setting text is quietly dropped, and reading gives a String without text, the
    // same as an emptied clipboard.
    HostDisplay_UseHeadless({1920, 1080, 32, 60});
    CallRoutine(F_ClipboardSetText, {S("lost")});
    EXPECT_EQ(CallRoutine(F_ClipboardHasText, {}).Real(), 0.0);
    EXPECT_EQ(CallRoutine(F_ClipboardGetText, {}).Text(), std::nullopt);
    float x = 0, y = 0;
    HostDisplay_GetDpi(&x, &y);
    EXPECT_EQ(x, 96.0f);
    EXPECT_EQ(y, 96.0f);
    // The display choice outlives the test, so the system one is selected again for whatever runs
    // next.
    HostDisplay_UseSystem();
}

TEST(ProgramPriority, ValuesRoundToTheirLevel)
{
    // Priorities run opposite to niceness: 3 gives -20 and -3 gives 19. 2.5 rounds to the even 2
    // and so gives -10, not the -20 of 3. Values outside -3 to 3, here 7 and -4, are not clamped
    // to the nearest level but give 0.
    const std::pair<double, int32_t> cases[] = {{-3, 19}, {-2, 10}, {-1, 5},    {0, 0}, {1, -5},
                                                {2, -10}, {3, -20}, {2.5, -10}, {7, 0}, {-4, 0}};
    for (const auto& [value, niceness] : cases)
        EXPECT_EQ(ProgramPriority_Niceness(RoundToInt32(value)), niceness) << value;
}

TEST(ApplicationSurface, SwitchesAndTheirChecks)
{
    Frame_Reset();
    EXPECT_EQ(CallRoutine(F_ApplicationSurfaceIsEnabled, {}).Real(), 1.0);
    // A size is written by hand because no frame is drawn here. Switching the surface off must
    // copy it to the reEnable fields, so 320 by 200 is what a later switch-on can return to.
    Frame.ApplicationSurface.width = 320;
    Frame.ApplicationSurface.height = 200;
    CallRoutine(F_ApplicationSurfaceEnable, {R(0)});
    EXPECT_EQ(CallRoutine(F_ApplicationSurfaceIsEnabled, {}).Real(), 0.0);
    EXPECT_EQ(Frame.ApplicationSurface.reEnableWidth, 320) << "the size to come back to is kept";
    EXPECT_EQ(Frame.ApplicationSurface.reEnableHeight, 200);
    CallRoutine(F_ApplicationSurfaceEnable, {R(1)});
    EXPECT_TRUE(Frame.ApplicationSurface.enabled);

    test::RunErrorCapture errors;
    CallRoutine(F_ApplicationSurfaceDrawEnable, {R(0)});
    EXPECT_FALSE(Frame.ApplicationSurface.drawAutomatically);
    // Called while the flag is false, so the check below shows that a missing argument is not read
    // as a value that turns drawing on.
    CallRoutine(F_ApplicationSurfaceDrawEnable, {});
    EXPECT_TRUE(errors.Saw("Too few arguments to application_surface_draw_enable()"));
    EXPECT_FALSE(Frame.ApplicationSurface.drawAutomatically) << "without an argument nothing changes";
    Frame_Reset();
}

TEST(WindowHandles, NoAddressReachesAScript)
{
    EXPECT_EQ(CallRoutine(F_WindowDevice, {}).Value().handle, HANDLE_NULL);
    // The null answer is asserted only while no window exists; with one open, this test makes no
    // claim about the handle.
    if (MainWindow.window == nullptr) {
        EXPECT_EQ(CallRoutine(F_WindowHandle, {}).Value().handle, HANDLE_NULL);
    }
}

TEST(LaunchArgs, TheTokensTextOrAStringWithoutText)
{
    const std::string saved = RunSettings.LaunchToken;
    RunSettings.LaunchToken = "level=3";
    EXPECT_EQ(CallRoutine(F_QrgPlayerLaunchArgs, {}).Text(), std::string("level=3"));
    RunSettings.LaunchToken.clear();
    // An empty token gives a String without text, which is not the same as a String holding "".
    EXPECT_EQ(CallRoutine(F_QrgPlayerLaunchArgs, {}).Text(), std::nullopt);
    RunSettings.LaunchToken = saved;
}

TEST(Restarted, ZeroInTheFirstRunOnly)
{
    const bool saved = RunChain.FirstRunFlag;
    // The answer is the opposite of the flag: true gives 0, false gives 1.
    RunChain.FirstRunFlag = true;
    EXPECT_EQ(CallRoutine(F_QrgPlayerRestarted, {}).Real(), 0.0);
    RunChain.FirstRunFlag = false;
    EXPECT_EQ(CallRoutine(F_QrgPlayerRestarted, {}).Real(), 1.0);
    RunChain.FirstRunFlag = saved;
}

// qrg_player_run over a small game: the step that asks goes on to its end,
// then the frame ends the run, and the next run plays the other game.
class PlayerRun : public testing::Test
{
protected:
    void SetUp() override
    {
        Timer_Init();
        RunChain_Reset();
        game.objects.resize(1);
        game.objects[0].name = "obj_switch";
        // A record holds the event type, the event number and the routine to run. Both events are
        // of type 3: number 0 runs routine 0, which makes the request, and number 2 runs routine 1
        // later in the same frame.
        game.objects[0].events = {{3, 0, 0, ""}, {3, 2, 1, ""}};
        game.rooms.resize(1);
        game.rooms[0].instances = {{.object = 0, .id = 100001}};
        ASSERT_TRUE(game.Load());
    }
    void TearDown() override
    {
        // RunFrame leaves the run flag off and an abort pending, and the request stays in
        // RunChain. Both are reset so that other tests do not start from an ended run.
        MainLoop_Reset();
        RunChain_Reset();
    }

    // Declared first, so the clock is built before the roots and the game and destroyed after
    // them.
    test::TestClock clock{5000000, 10};
    test::FileRoots roots;
    test::RoomTestGame game;
};

TEST_F(PlayerRun, TheFrameEndsTheRunAndTheNextRunPlaysTheOtherGame)
{
    // Four bytes are enough here: the tests need the file to exist, and nothing in them plays it.
    std::ofstream(roots.save + "other.win") << "FORM";
    test::RunErrorCapture errors;
    // Makes the request from inside the first step event, as a script would, so that the rest of
    // the frame is still to come when it is stored.
    game.onCall = [](int routine, CInstance*) {
        if (routine == 0)
            CallRoutine(F_QrgPlayerRun, {S("other.win"), S("other_saves"), R(0), R(0)});
    };
    StartGame();
    // Set by hand because no main loop is running; otherwise the false checked after the frame
    // would prove nothing.
    MainLoop.RunFlag = true;
    Run_ResetFrameClock();
    RunFrame();
    EXPECT_FALSE(MainLoop.RunFlag) << "the run ends at the end of the frame";
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT);
    ASSERT_EQ(test::RoomTestGame::log.size(), 2u) << "the step ran to its end";
    EXPECT_EQ(test::RoomTestGame::log[1].routine, 1);
    EXPECT_EQ(errors.Reported(), "");

    EXPECT_EQ(RunChain.RequestedRestart.gamePath, roots.save + "other.win");
    // The folder name is placed under the save root and gains a closing slash.
    EXPECT_EQ(RunChain.RequestedRestart.saveFolder, roots.save + "other_saves/");
    std::vector<std::string> next;
    ASSERT_TRUE(PrepareRestart(&next));
    // Five elements: the first, which is not compared, then "-game" with the path to play and
    // "-exit" with the game to return to.
    ASSERT_EQ(next.size(), 5u);
    EXPECT_EQ(next[1], "-game");
    EXPECT_EQ(next[2], roots.save + "other.win");
    EXPECT_EQ(next[3], "-exit");
    EXPECT_FALSE(next[4].empty()) << "the game to come back to";
}

TEST_F(PlayerRun, AGameInTheGamesFolderIsTakenFromThere)
{
    std::ofstream(roots.game + "bundled.win") << "FORM";
    test::RunErrorCapture errors;
    // Three arguments where the test above passes four. The misuse is reported but does not stop
    // the request from being stored.
    CallRoutine(F_QrgPlayerRun, {S("bundled.win"), S(""), R(0)});
    EXPECT_TRUE(errors.Saw("Incorrect arguments to player_run()"));
    EXPECT_EQ(RunChain.RequestedRestart.gamePath, roots.game + "bundled.win") << "the call goes on";
}

} // namespace
