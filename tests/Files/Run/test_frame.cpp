// The frame loop over a small game: waits, late frames, alarms, restarts
// and the end-the-game codes asked for while the first room starts.
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Platform/FrameClock.h"
#include "Platform/RunState.h"

#include "RoomTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a one-room, one-object game through the frame loop and checks pacing, alarms, the
// pending-room codes and hook order. Test bodies call StartGame, which runs the Create and Game
// Start events, then set RunFlag and call RunFrame or EnterMainLoop. They observe the loop through
// the game's onCall hook, its call log and the global MainLoop state. Those globals outlive a
// test, so TearDown puts back MainLoop and StepServices.
class Frames : public testing::Test
{
protected:
    void SetUp() override
    {
        Timer_Init();
        game.objects.resize(1);
        game.objects[0].name = "obj_clock";
        // The third number is the routine that onCall and the log report: 0 Create, 1 Alarm 0, 2
        // Game Start, 3 Game End, 4 Step. The tests below compare against these numbers.
        game.objects[0].events = {{0, 0, 0, ""}, {2, 0, 1, ""}, {7, 2, 2, ""}, {7, 3, 3, ""}, {3, 0, 4, ""}};
        game.rooms.resize(1);
        game.rooms[0].speed = 30;
        game.rooms[0].instances = {{.object = 0, .id = 100001}};
        ASSERT_TRUE(game.Load());
    }

    void TearDown() override
    {
        MainLoop_Reset();
        StepServices = StepServicesRecord{};
    }

    std::vector<int> Routines() const
    {
        std::vector<int> routines;
        for (const test::LoggedCall& call : test::RoomTestGame::log)
            routines.push_back(call.routine);
        return routines;
    }

    test::TestClock clock{5000000, 10};
    test::RoomTestGame game;
};

TEST_F(Frames, TheWaitHoldsTheRoomSpeedAndLateFramesAreNotMadeUp)
{
    StartGame();
    MainLoop.RunFlag = true;
    // Starts the interval here, so even the first RunFrame has nearly a full wait. EnterMainLoop's
    // first frame, tested below, has a wait of 0.
    Run_ResetFrameClock();
    RunFrame();
    // At speed 30 a frame lasts 1,000,000 / 30 = 33,333 microseconds. The lower bound leaves room
    // for the time already spent since the reference point.
    EXPECT_GT(MainLoop.NextWait, 33000);
    EXPECT_LE(MainLoop.NextWait, 33333);
    int64_t after = TimerMicroseconds();
    EXPECT_GE(after, MainLoop.FrameReference - 100) << "the clock waited out the interval";

    // A step that takes 50 ms: the next wait is 0 and the following
    // interval starts from that frame's own start.
    StepServices.quorTick = [] { test::TestClock::Advance(50000); };
    RunFrame();
    // Only one frame is slow. Its 50,000 microseconds exceed the 33,333 interval, so the frame
    // after it has nothing left to wait.
    StepServices.quorTick = NullStep_Nothing;
    int64_t lateStart = TimerMicroseconds();
    RunFrame();
    EXPECT_EQ(MainLoop.NextWait, 0) << "a late frame is not made up";
    RunFrame();
    EXPECT_GT(MainLoop.NextWait, 33000 - (TimerMicroseconds() - lateStart)) << "back to the normal interval";
}

TEST_F(Frames, TheMainLoopsFirstFrameWaitsForNothingAndTheNextForTheInterval)
{
    StartGame();
    int steps = 0;
    std::vector<int64_t> waits;
    game.onCall = [&](int routine, CInstance*) {
        if (routine != 4)
            return;
        waits.push_back(MainLoop.NextWait);
        // The second step asks for the end of the game, which lets EnterMainLoop return with
        // exactly two waits recorded.
        if (++steps == 2)
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
    };
    MainLoop.RunFlag = true;
    EnterMainLoop();
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0], 0) << "nothing came before the first frame to keep pace with";
    EXPECT_GT(waits[1], 33000) << "the room's speed paces the frames after it";
    EXPECT_LE(waits[1], 33333);
}

TEST_F(Frames, AlarmsCountStepsAndZeroNeverFires)
{
    StartGame();
    CInstance* clock = Instance_Find(100001);
    clock->alarms[0] = 30;
    int fired = 0;
    // Declared outside the loops because the callback reads it by reference to learn which step is
    // running.
    int step = 0;
    game.onCall = [&](int routine, CInstance*) {
        if (routine == 1)
            fired = step;
    };
    // Running on to 40 shows the alarm fires once: a second firing in steps 31 to 40 would
    // overwrite the 30.
    for (step = 1; step <= 40; step++)
        HandleAlarm();
    EXPECT_EQ(fired, 30);

    fired = 0;
    clock->alarms[0] = 0;
    for (step = 1; step <= 5; step++)
        HandleAlarm();
    EXPECT_EQ(fired, 0) << "an alarm set to 0 goes to -1 without firing";
    EXPECT_EQ(clock->alarms[0], -1);
}

TEST_F(Frames, RestartRunsGameEndThenTheGameAgain)
{
    StartGame();
    MainLoop.RunFlag = true;
    // Drops the Create and Game Start calls logged by StartGame, so the list below holds only what
    // the restarting frame ran.
    test::RoomTestGame::log.clear();
    game.onCall = [](int routine, CInstance*) {
        if (routine == 4 && MainLoop.PendingRoom == PENDING_ROOM_NONE)
            MainLoop.PendingRoom = PENDING_ROOM_RESTART;
    };
    RunFrame();
    EXPECT_EQ(Routines(), (std::vector<int>{4, 3, 0, 2})) << "Step, Game End, Create, Game Start";
    EXPECT_TRUE(MainLoop.RunFlag);
}

TEST_F(Frames, GameEndDuringTheFirstRoomsStartNeverIndexesARoom)
{
    // Set before StartGame because Create runs inside it. The code must still be pending when
    // StartGame returns, for the next frame to act on.
    game.onCall = [](int routine, CInstance*) {
        if (routine == 0)
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
    };
    StartGame();
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_END_GAME);
    MainLoop.RunFlag = true;
    RunFrame();
    EXPECT_FALSE(MainLoop.RunFlag) << "the frame ends the run";
}

TEST_F(Frames, UnknownRoomCodesAbortTheRun)
{
    StartGame();
    MainLoop.RunFlag = true;
    game.onCall = [](int routine, CInstance*) {
        if (routine == 4)
            MainLoop.PendingRoom = -7;
    };
    RunFrame();
    EXPECT_FALSE(MainLoop.RunFlag);
}

std::vector<std::string> g_frameOrder;

TEST_F(Frames, TheVirtualKeysAreDrawnAfterTheStepBeforeTheFrameEnds)
{
    // TearDown does not restore FrameServices, so this test keeps a copy and puts it back itself.
    const FrameServicesRecord saved = FrameServices;
    g_frameOrder.clear();
    FrameServices.startFrame = [] {
        g_frameOrder.push_back("start");
        return true;
    };
    FrameServices.endFrame = [](bool) {
        g_frameOrder.push_back("end");
        return true;
    };
    FrameServices.drawVirtualKeys = [] { g_frameOrder.push_back("virtual keys"); };
    StepServices.quorTick = [] { g_frameOrder.push_back("step"); };
    StartGame();
    MainLoop.RunFlag = true;
    Run_ResetFrameClock();
    RunFrame();
    FrameServices = saved;
    const std::vector<std::string> expected = {"start", "step", "virtual keys", "end"};
    EXPECT_EQ(g_frameOrder, expected);
}

int g_waitPumps = 0;

// The wait is the frame loop's: window messages are pumped while it waits,
// so a quit that arrives meanwhile ends the run.
TEST(FrameLoopWait, PumpsMessagesWhileItWaits)
{
    g_waitPumps = 0;
    // Returning false reports a quit, which makes WaitMicroseconds clear RunFlag. This test has no
    // fixture, so it resets the pump itself at the end.
    MessagePumpServices.pump = [] {
        g_waitPumps++;
        return false;
    };
    MainLoop.RunFlag = true;
    WaitMicroseconds(3000);
    EXPECT_GE(g_waitPumps, 1);
    EXPECT_FALSE(MainLoop.RunFlag) << "the quit seen while waiting";
    MessagePumpServices = MessagePumpServicesRecord{};
}

} // namespace
