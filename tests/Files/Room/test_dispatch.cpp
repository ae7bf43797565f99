#include "Files/Code/Code_Error.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Run/Run_Room.h"
#include "Platform/RunState.h"

#include "RoomTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::LoggedCall;

constexpr int32_t PARENT = 0, CHILD = 1, OWN_STEP = 2, COLLIDER = 3, RECURSIVE = 4;

class Dispatch : public testing::Test
{
protected:
    void SetUp() override
    {
        game.objects.resize(5);
        game.objects[PARENT].name = "parent";
        game.objects[PARENT].events = {{3, 0, 0, ""}, {4, COLLIDER, 1, ""}};
        game.objects[CHILD].name = "child";
        game.objects[CHILD].parent = PARENT;
        game.objects[OWN_STEP].name = "own_step";
        game.objects[OWN_STEP].parent = PARENT;
        game.objects[OWN_STEP].events = {{3, 0, 2, ""}, {0, 0, 3, ""}};
        game.objects[COLLIDER].name = "collider";
        game.objects[COLLIDER].events = {{4, PARENT, 4, ""}};
        game.objects[RECURSIVE].name = "recursive";
        game.objects[RECURSIVE].events = {{7, 10, 5, ""}};
        game.rooms.resize(1);
        game.rooms[0].instances = {
            {.object = CHILD, .id = 100001}, {.object = OWN_STEP, .id = 100002}, {.object = RECURSIVE, .id = 100003}};
        ASSERT_TRUE(game.Load());
        StartRoom(0, true);
        test::RoomTestGame::log.clear();
    }

    test::RoomTestGame game;
};

TEST_F(Dispatch, AChildRunsItsParentsEventAsTheParent)
{
    CInstance* child = Instance_Find(100001);
    PerformEvent(child, child, child->object, 3, 0);
    ASSERT_EQ(test::RoomTestGame::log.size(), 1u);
    EXPECT_EQ(test::RoomTestGame::log[0], (LoggedCall{0, 100001, PARENT, 3, 0}));
    EXPECT_EQ(EventDispatch.CurrentEvent.object, -1) << "the current event comes back";

    PerformEventAll(3, 0);
    EXPECT_EQ(test::RoomTestGame::log.size(), 3u);
    EXPECT_EQ(test::RoomTestGame::log[2].routine, 2) << "own_step runs its own step";
}

TEST_F(Dispatch, CollisionEventsServeDescendantsOfTheOtherObject)
{
    CObject* collider = Object_Get(COLLIDER);
    PerformEvent(nullptr, nullptr, collider, 4, CHILD);
    ASSERT_EQ(test::RoomTestGame::log.size(), 1u);
    EXPECT_EQ(test::RoomTestGame::log[0].routine, 4) << "collider's event with parent serves child";
}

TEST_F(Dispatch, NestingStopsAtThirtyTwo)
{
    test::RunErrorCapture errors;
    int calls = 0;
    game.onCall = [&](int routine, CInstance* self) {
        if (routine == 5) {
            calls++;
            PerformEvent(self, self, self->object, 7, 10);
        }
    };
    CInstance* recursive = Instance_Find(100003);
    PerformEvent(recursive, recursive, recursive->object, 7, 10);
    EXPECT_EQ(calls, EVENT_NESTING_LIMIT);
    EXPECT_TRUE(
        errors.Saw("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"));
    EXPECT_EQ(Event_NestingDepth(), 0);
}

TEST_F(Dispatch, WhileARoomChangeIsPendingOnlyPersistentCreatesRun)
{
    CInstance* ownStep = Instance_Find(100002);
    MainLoop.PendingRoom = 0;
    PerformEventAs(ownStep, ownStep, ownStep->object, 0, 0);
    PerformEventAll(3, 0);
    EXPECT_TRUE(test::RoomTestGame::log.empty());
    ownStep->persistent = true;
    PerformEventInstance(ownStep, ownStep, 0, 0);
    PerformEventInstance(ownStep, ownStep, 3, 0);
    ASSERT_EQ(test::RoomTestGame::log.size(), 1u);
    EXPECT_EQ(test::RoomTestGame::log[0].routine, 3);
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
}

TEST_F(Dispatch, PerformEventAllSkipsUnusableInstances)
{
    Instance_Find(100001)->markedForDeletion = true;
    Instance_Find(100002)->deactivated = true;
    PerformEventAll(3, 0);
    EXPECT_TRUE(test::RoomTestGame::log.empty());
}

TEST_F(Dispatch, PerEventListsHoldEveryObjectThatAnswers)
{
    const EventObjectList& step = EventDispatch.ObjectEventLists[3][0];
    EXPECT_EQ(std::vector<int32_t>(step.objects, step.objects + step.count),
              (std::vector<int32_t>{PARENT, CHILD, OWN_STEP}));
    const EventObjectList& create = EventDispatch.ObjectEventLists[0][0];
    EXPECT_EQ(std::vector<int32_t>(create.objects, create.objects + create.count), std::vector<int32_t>{OWN_STEP});
    EXPECT_EQ(EventDispatch.ObjectEventLists[7][10].count, 1);
    EXPECT_EQ(EventDispatch.ObjectEventLists[4][COLLIDER].count, 0) << "collisions use the pair list";

    // parent-collider and collider-parent are one pair; child and own_step
    // inherit parent's event with collider, and collider's event with
    // parent serves them: one pair each.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t p = 0; p < EventDispatch.CollisionPairCount; p++)
        pairs.emplace_back(EventDispatch.CollisionPairs[p].a, EventDispatch.CollisionPairs[p].b);
    EXPECT_EQ(pairs,
              (std::vector<std::pair<int32_t, int32_t>>{{PARENT, COLLIDER}, {CHILD, COLLIDER}, {OWN_STEP, COLLIDER}}));
}

} // namespace
