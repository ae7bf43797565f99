// Room changes, the end and restart of the game, save and load requests,
// the transition stubs and sleep.
#include "Files/Command/Command_Instance.h"
#include "Files/Function/Function_Game.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/Variable_Request.h"
#include "Platform/RunState.h"

#include "CommandTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::Call;
using test::CommandGame;

// The built-ins tested here mostly leave a request in MainLoop.PendingRoom and do not change the
// room themselves, so the tests read that field and the captured reports. The world's rooms are
// numbered 0 to 2.
class Rooms : public testing::Test
{
protected:
    CommandGame world;
    test::RunErrorCapture errors;
};

TEST_F(Rooms, GotoRequestsTheRoomAndAMissingRoomAbortsWithAFatalReport)
{
    Call(F_RoomGoto, nullptr, nullptr, {1.5});
    EXPECT_EQ(MainLoop.PendingRoom, 2) << "rounded, halves to even";
    EXPECT_TRUE(errors.Reported().empty());
    Call(F_RoomGoto, nullptr, nullptr, {1});
    EXPECT_EQ(MainLoop.PendingRoom, 1) << "a later request replaces an earlier one";

    // Calls the function behind the built-in directly. The abort value replaces the valid request
    // for room 1, so a bad room number does not fall back to the earlier request.
    Command_RoomGoto(7);
    EXPECT_TRUE(errors.Saw("FATAL"));
    EXPECT_TRUE(errors.Saw("Unexisting room number: 7"));
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT);
}

TEST_F(Rooms, TheRoomOrderEndsAreFatalForTheGotoFormsOnly)
{
    struct Case
    {
        int32_t current;
        BuiltinRoutine routine;
        int32_t pending;
        const char* report; // null: none
    };
    // Each row gives the current room, the call, the request expected from it and the report, if
    // any. Neighbouring rows expect different requests, so a call that stored nothing would be
    // caught although the field is not reset in between.
    const Case cases[] = {
        {0, F_RoomGotoNext, 1, nullptr},
        {0, F_RoomGotoPrevious, PENDING_ROOM_ABORT, "Moving to previous room before the first room."},
        {1, F_RoomGotoPrevious, 0, nullptr},
        {2, F_RoomGotoNext, PENDING_ROOM_ABORT, "Moving to next room after the last room."},
        {2, F_RoomRestart, 2, nullptr},
    };
    for (const Case& c : cases) {
        errors.Clear();
        // Set directly, because a room request would only be noted and not carried out here.
        CurrentRoomIndex = c.current;
        EXPECT_TRUE(test::CallLeavesUndefined(c.routine, nullptr, {}));
        EXPECT_EQ(MainLoop.PendingRoom, c.pending) << c.current;
        if (c.report != nullptr) {
            EXPECT_TRUE(errors.Saw("FATAL")) << c.report;
            EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
        } else {
            EXPECT_TRUE(errors.Reported().empty()) << errors.Reported();
        }
    }
}

TEST_F(Rooms, NeighboursAnswerMinusOneAtTheEndsWithoutAReport)
{
    struct Case
    {
        double room;
        double previous, next;
    };
    // 2.5 rounds to room 2. Rooms 5 and -1 are not in the order and have no neighbours, so both
    // answers are -1, the same as past either end.
    const Case cases[] = {{0, -1, 1}, {1, 0, 2}, {2, 1, -1}, {2.5, 1, -1}, {5, -1, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call(F_RoomPrevious, nullptr, nullptr, {c.room}), c.previous) << c.room;
        EXPECT_EQ(Call(F_RoomNext, nullptr, nullptr, {c.room}), c.next) << c.room;
    }
    EXPECT_TRUE(errors.Reported().empty());
}

TEST_F(Rooms, GameEndAndRestartAreRequests)
{
    Call(F_GameEnd, nullptr, nullptr, {});
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_END_GAME);
    Call(F_GameRestart, nullptr, nullptr, {});
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_RESTART);
    // The engine's own call must store the same request as the script built-in. The restart
    // request just before it makes the change visible.
    GameEnd();
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_END_GAME);
}

// What the save hooks were handed.
std::vector<std::string> g_saves;

TEST_F(Rooms, SaveAndLoadTakeOnlyTheirOneArgumentKindAndAlwaysAnswerMinusOne)
{
    g_saves.clear();
    GameSaveServices.saveFile = [](const char* name) {
        g_saves.push_back(std::string("save ") + name);
        return true;
    };
    GameSaveServices.loadFile = [](const char* name) {
        g_saves.push_back(std::string("load ") + name);
        return true;
    };
    GameSaveServices.saveBuffer = [](int32_t buffer) {
        g_saves.push_back("save buffer " + std::to_string(buffer));
        return true;
    };
    GameSaveServices.loadBuffer = [](int32_t buffer) {
        g_saves.push_back("load buffer " + std::to_string(buffer));
        // Reports failure while the other hooks report success, and the script still gets -1 in
        // both cases.
        return false;
    };
    EXPECT_EQ(test::CallValues(F_GameSave, nullptr, nullptr, {MakeString("slot.dat")}), -1.0);
    // A real where a file name belongs is dropped before any hook runs, and so are two arguments
    // instead of one and a string as a buffer number.
    EXPECT_EQ(test::CallValues(F_GameSave, nullptr, nullptr, {MakeReal(3)}), -1.0);
    EXPECT_EQ(test::CallValues(F_GameLoad, nullptr, nullptr, {MakeString("a"), MakeString("b")}), -1.0);
    EXPECT_EQ(test::CallValues(F_GameLoad, nullptr, nullptr, {MakeString("slot.dat")}), -1.0);
    EXPECT_EQ(test::CallValues(F_GameSaveBuffer, nullptr, nullptr, {MakeReal(2.5)}), -1.0);
    EXPECT_EQ(test::CallValues(F_GameSaveBuffer, nullptr, nullptr, {MakeString("2")}), -1.0);
    EXPECT_EQ(test::CallValues(F_GameLoadBuffer, nullptr, nullptr, {MakeReal(3.5)}), -1.0);
    // Removes the hooks, which are global and would stay for later tests. The call that follows
    // shows that saving without a hook is harmless and gives the usual -1.
    GameSaveServices = GameSaveServicesRecord{};
    EXPECT_EQ(test::CallValues(F_GameSave, nullptr, nullptr, {MakeString("x")}), -1.0) << "nothing installed";
    // Of the seven calls made with hooks installed only four arrive, in call order. The buffer
    // numbers are rounded with halves to even: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(g_saves, (std::vector<std::string>{"save slot.dat", "load slot.dat", "save buffer 2", "load buffer 4"}));
}

// Defining a transition has no effect that the second call could see: both answer -1 whatever the
// arguments here.
TEST_F(Rooms, TransitionsAreStubs)
{
    EXPECT_EQ(Call(F_TransitionDefine, nullptr, nullptr, {1, 2}), -1.0);
    EXPECT_EQ(Call(F_TransitionExists, nullptr, nullptr, {1}), -1.0);
}

TEST_F(Rooms, SleepWaitsMillisecondsAsMicroseconds)
{
    // Time passes only by being read, so the test does not really wait. The clock must be in place
    // before Timer_Init, which then starts from it.
    test::TestClock clock(0, 1); // every reading moves on one microsecond
    Timer_Init();
    for (double ms : {0.5, 12.0}) {
        int64_t start = TimerMicroseconds();
        Call(F_Sleep, nullptr, nullptr, {ms});
        int64_t waited = TimerMicroseconds() - start;
        EXPECT_GE(waited, static_cast<int64_t>(ms * 1000)) << ms;
        // The two readings around the call and those inside it each cost a microsecond, hence the
        // margin of 20. Half a millisecond must therefore take from 500 to 519 microseconds, which
        // shows that the fraction is not rounded away.
        EXPECT_LT(waited, static_cast<int64_t>(ms * 1000) + 20) << ms;
    }
    int64_t start = TimerMicroseconds();
    // A negative time returns after a few readings at most, instead of waiting or wrapping round
    // to a huge duration.
    Call(F_Sleep, nullptr, nullptr, {-4});
    EXPECT_LT(TimerMicroseconds() - start, 5);
}

} // namespace
