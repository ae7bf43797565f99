/*
 * Checks the order of events and creation code when rooms are entered and left, and what survives
 * a change. The fixture loads two rooms, the second persistent, with one persistent object among
 * three; its events and code entries carry distinct routine numbers, so a plain list of numbers in
 * the log shows exactly what ran and when. Tests enter a room with StartRoom, move on with
 * GotoRoom or leave with EndRoom, clearing the log in between to see one change at a time. The
 * persistent instance carries a variable from room to room, which shows whether its state came
 * along.
 */
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Platform/RunState.h"

#include "RoomTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::LoggedCall;
using writer::ObjectEventRecord;

constexpr int32_t OBJ_A = 0, OBJ_B = 1, OBJ_KEEPER = 2;

class RoomEntry : public testing::Test
{
protected:
    void SetUp() override
    {
        game.objects.resize(3);
        game.objects[OBJ_A].name = "obj_a";
        game.objects[OBJ_A].events = {{0, 0, 0, ""}};
        game.objects[OBJ_B].name = "obj_b";
        // Only obj_b answers the events at the ends of a run and of a room: 2 is Game Start, 3
        // Room Start, 11 Game End and 12 Room End.
        game.objects[OBJ_B].events = {{0, 0, 1, ""}, {7, 2, 2, ""}, {7, 4, 3, ""}, {7, 3, 11, ""}, {7, 5, 12, ""}};
        game.objects[OBJ_KEEPER].name = "obj_keeper";
        game.objects[OBJ_KEEPER].persistent = true;
        // The keeper answers Room Start but not Room End, so a 5 in the log marks a room it was
        // present in when the room started.
        game.objects[OBJ_KEEPER].events = {{0, 0, 4, ""}, {7, 4, 5, ""}};

        game.rooms.resize(2);
        game.rooms[0].name = "room_first";
        game.rooms[0].creationCodeIndex = 7;
        // Entry 6 is this instance's own creation code, which runs straight after its Create and
        // before the next instance's Create.
        game.rooms[0].instances = {{.x = 1, .object = OBJ_A, .id = 100001, .codeIndex = 6},
                                   {.x = 2, .object = OBJ_B, .id = 100002},
                                   {.x = -5, .object = -1, .id = 100009},
                                   {.x = 3, .object = OBJ_KEEPER, .id = 100003}};
        game.rooms[1].name = "room_kept";
        game.rooms[1].persistent = true;
        game.rooms[1].creationCodeIndex = 8;
        game.rooms[1].instances = {{.object = OBJ_A, .id = 100004}};
        ASSERT_TRUE(game.Load());
    }

    std::vector<int> Routines() const
    {
        std::vector<int> routines;
        for (const LoggedCall& call : test::RoomTestGame::log)
            routines.push_back(call.routine);
        return routines;
    }

    test::RoomTestGame game;
};

TEST_F(RoomEntry, FirstRoomRunsCreatesGameStartCreationCodeThenRoomStart)
{
    StartRoom(0, true);
    using Log = std::vector<LoggedCall>;
    // Creation code is not an event, so its entries have -1 for object, type and number; the
    // room's code also has no instance and logs id 0.
    EXPECT_EQ(test::RoomTestGame::log, (Log{
                                           {0, 100001, OBJ_A, 0, 0},      // a's Create
                                           {6, 100001, -1, -1, -1},       // a's creation code
                                           {1, 100002, OBJ_B, 0, 0},      // b's Create
                                           {4, 100003, OBJ_KEEPER, 0, 0}, // keeper's Create
                                           {2, 100002, OBJ_B, 7, 2},      // Game Start
                                           {7, 0, -1, -1, -1},            // room creation code
                                           {3, 100002, OBJ_B, 7, 4},      // Room Start
                                           {5, 100003, OBJ_KEEPER, 7, 4},
                                       }));
    EXPECT_EQ(CurrentRoomIndex, 0);
    EXPECT_EQ(CurrentRoom->active.count, 3) << "a record with object -1 makes no instance";
    EXPECT_TRUE(Instance_Find(100001)->createDone);
}

TEST_F(RoomEntry, PersistentInstancesAndRoomsAcrossChanges)
{
    StartRoom(0, true);
    CInstance* keeper = Instance_Find(100003);
    // Marks the instance with a value no event sets, so that finding 42 later proves its state was
    // carried over.
    keeper->variables->FindOrAdd(100000)->value = MakeReal(42);
    test::RoomTestGame::log.clear();

    GotoRoom(1);
    EXPECT_EQ(Routines(), (std::vector<int>{12, 0, 8, 5})) << "Room End, a's Create, creation code, Room Start";
    // Looked up again after the change rather than using the earlier pointer.
    keeper = Instance_Find(100003);
    ASSERT_NE(keeper, nullptr) << "the persistent instance came along";
    EXPECT_EQ(keeper->variables->Find(100000)->value.real, 42.0);
    EXPECT_EQ(Instance_Find(100002), nullptr) << "room 0 was not persistent";
    EXPECT_EQ(Run_WorkingCopy(0), nullptr);

    // Back to room 0: a new copy whose record of id 100003 takes over the
    // carried keeper's state, without a second Create.
    test::RoomTestGame::log.clear();
    GotoRoom(0);
    // No 12, because room 1 has no obj_b to hear the Room End; no 4, because the keeper is not
    // created again; and no 2, because Game Start ran on the first entry only.
    EXPECT_EQ(Routines(), (std::vector<int>{0, 6, 1, 7, 3, 5}));
    EXPECT_EQ(Instance_Find(100003)->variables->Find(100000)->value.real, 42.0);
    EXPECT_EQ(Instance_Find(100004), nullptr) << "room 1 keeps its instance out of the hash";
    ASSERT_NE(Run_WorkingCopy(1), nullptr);

    // Room 1 again: no creates, no creation code, Room Start again.
    test::RoomTestGame::log.clear();
    GotoRoom(1);
    // 12 comes from room 0's obj_b and 5 from the keeper. The kept obj_a adds nothing, since its
    // only event is Create.
    EXPECT_EQ(Routines(), (std::vector<int>{12, 5}));
    ASSERT_NE(Instance_Find(100004), nullptr);
    // The room's own obj_a and the carried keeper.
    EXPECT_EQ(CurrentRoom->active.count, 2);
}

TEST_F(RoomEntry, GameEndRunsAfterRoomEnd)
{
    StartRoom(0, true);
    test::RoomTestGame::log.clear();
    EndRoom(true);
    EXPECT_EQ(Routines(), (std::vector<int>{12, 11}));
    EXPECT_EQ(CurrentRoom, nullptr);
    // The persistent keeper still waits to be carried although the game is ending and there is no
    // current room.
    EXPECT_EQ(Run_CarriedCount(), 1);
}

TEST_F(RoomEntry, InstancesDestroyedDuringCreationGetNoFurtherEvents)
{
    // The next instance can already be found while the first Create runs, so the instances exist
    // before their events begin. Marking it is enough to suppress its Create, Game Start and Room
    // Start: 1, 2 and 3 are missing.
    game.onCall = [](int routine, CInstance* self) {
        if (routine == 0)
            Instance_Find(self->id + 1)->markedForDeletion = true; // a destroys b before its Create
    };
    StartRoom(0, true);
    EXPECT_EQ(Routines(), (std::vector<int>{0, 6, 4, 7, 5}));
    EXPECT_EQ(Instance_Find(100002), nullptr) << "removed by the removal pass";
}

TEST_F(RoomEntry, ARoomChangeAskedDuringStartIsLeftPending)
{
    // The pending change does not stop creation code: entry 6 and the room's entry 7 still run.
    // Missing are obj_b's Create, Game Start and both Room Starts.
    game.onCall = [](int routine, CInstance*) {
        if (routine == 0)
            MainLoop.PendingRoom = 1;
    };
    StartRoom(0, true);
    EXPECT_EQ(MainLoop.PendingRoom, 1);
    // With a change pending only persistent instances' creates run.
    EXPECT_EQ(Routines(), (std::vector<int>{0, 6, 4, 7}));
}

} // namespace
