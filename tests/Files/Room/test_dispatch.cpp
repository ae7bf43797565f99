/*
 * Checks which routine an event runs, for which instance and under which object, using five small
 * objects related by parent and by collision. Events are raised for one instance, for all
 * instances or through the per-event object lists, and RoomTestGame logs the routines that run;
 * onCall lets a test act from inside one. The dispatcher keeps its current event, error context
 * and nesting depth in globals, so several tests check that these return to their earlier values.
 * The handler lists and collision pairs built at load are checked directly at the end.
 */
#include "Files/Code/Code_Error.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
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

// Indices into game.objects, also used as the event number of a collision (type 4), where they
// name the other object. The order matters: lists and passes are expected in ascending index.
constexpr int32_t PARENT = 0, CHILD = 1, OWN_STEP = 2, COLLIDER = 3, RECURSIVE = 4;

class Dispatch : public testing::Test
{
protected:
    void SetUp() override
    {
        game.objects.resize(5);
        game.objects[PARENT].name = "parent";
        // Each record reads type, number, routine: the parent's step runs routine 0 and its
        // collision with the collider runs routine 1. The routine numbers differ between all
        // events of the fixture, so a logged number identifies its event.
        game.objects[PARENT].events = {{3, 0, 0, ""}, {4, COLLIDER, 1, ""}};
        game.objects[CHILD].name = "child";
        // The child has no events of its own, so whatever it runs is inherited.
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
        // Starting the room already ran own_step's Create, routine 3. The log is emptied so that
        // the tests count only what they raise.
        test::RoomTestGame::log.clear();
    }

    test::RoomTestGame game;
};

TEST_F(Dispatch, AChildRunsItsParentsEventAsTheParent)
{
    CInstance* child = Instance_Find(100001);
    PerformEvent(child, child, child->object, 3, 0);
    ASSERT_EQ(test::RoomTestGame::log.size(), 1u);
    // The instance is the child's, but the object recorded is the one that owns the handler,
    // PARENT.
    EXPECT_EQ(test::RoomTestGame::log[0], (LoggedCall{0, 100001, PARENT, 3, 0}));
    EXPECT_EQ(EventDispatch.CurrentEvent.object, -1) << "the current event comes back";

    PerformEventAll(3, 0);
    // One entry from the call above plus two from this pass: the child through its parent and
    // own_step by itself. The recursive object has no step and adds nothing.
    EXPECT_EQ(test::RoomTestGame::log.size(), 3u);
    EXPECT_EQ(test::RoomTestGame::log[2].routine, 2) << "own_step runs its own step";
}

TEST_F(Dispatch, CollisionEventsServeDescendantsOfTheOtherObject)
{
    CObject* collider = Object_Get(COLLIDER);
    // The collider has no event with CHILD. The search climbs from CHILD to its parent, finds the
    // event with PARENT and runs routine 4. No instances are needed for that, so both are null.
    PerformEvent(nullptr, nullptr, collider, 4, CHILD);
    ASSERT_EQ(test::RoomTestGame::log.size(), 1u);
    EXPECT_EQ(test::RoomTestGame::log[0].routine, 4) << "collider's event with parent serves child";
}

TEST_F(Dispatch, NestingStopsAtThirtyTwo)
{
    test::RunErrorCapture errors;
    int calls = 0;
    // The routine raises its own event again without any end condition, so only the nesting limit
    // brings it to a stop.
    game.onCall = [&](int routine, CInstance* self) {
        if (routine == 5) {
            calls++;
            PerformEvent(self, self, self->object, 7, 10);
        }
    };
    CInstance* recursive = Instance_Find(100003);
    PerformEvent(recursive, recursive, recursive->object, 7, 10);
    // Counts the routines that really ran: the call that goes past the limit reports the error and
    // runs none.
    EXPECT_EQ(calls, EVENT_NESTING_LIMIT);
    EXPECT_TRUE(
        errors.Saw("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"));
    // The depth must unwind completely, or later events would reach the limit too early.
    EXPECT_EQ(Event_NestingDepth(), 0);
}

TEST_F(Dispatch, WhileARoomChangeIsPendingOnlyPersistentCreatesRun)
{
    CInstance* ownStep = Instance_Find(100002);
    // Room 0 is a real target, so a pending value of 0 already holds events back;
    // PENDING_ROOM_NONE stands for no change.
    MainLoop.PendingRoom = 0;
    PerformEventAs(ownStep, ownStep, ownStep->object, 0, 0);
    PerformEventAll(3, 0);
    EXPECT_TRUE(test::RoomTestGame::log.empty());
    // Persistence lets the Create through, routine 3, but not the step raised after it, so the log
    // ends with a single entry.
    ownStep->persistent = true;
    PerformEventInstance(ownStep, ownStep, 0, 0);
    PerformEventInstance(ownStep, ownStep, 3, 0);
    ASSERT_EQ(test::RoomTestGame::log.size(), 1u);
    EXPECT_EQ(test::RoomTestGame::log[0].routine, 3);
    // The pending room is global and would silence the events of the tests that follow.
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
}

TEST_F(Dispatch, PerformEventAllSkipsUnusableInstances)
{
    // Setting the flags directly leaves both instances in the room's lists, so the pass itself has
    // to test the flags. They are the only instances with a step, which makes the empty log
    // conclusive.
    Instance_Find(100001)->markedForDeletion = true;
    Instance_Find(100002)->deactivated = true;
    PerformEventAll(3, 0);
    EXPECT_TRUE(test::RoomTestGame::log.empty());
}

// A pass keeps the context in force before it once for all its instances:
// each event still sees its own, whatever the one before did to it, and
// the outer one comes back when the pass ends.
TEST_F(Dispatch, AStepPassSetsEachEventsContextAndPutsTheOuterOneBack)
{
    // Made after own_step's instance, yet its step is expected before it, since the pass goes
    // object by object. The child has no Create event, so nothing is logged here.
    CInstance* second = Command_Create(CHILD, 0.0f, 0.0f);
    // The numbers differ from each other and from the values the pass sets, so a field that is not
    // put back shows up in the checks at the end.
    EventDispatch.CurrentEvent = {7, 8, 9};
    ScriptError.ErrorContext = {11, 12, 13, 14, "outer", true};
    std::vector<ErrorEventContext> seen;
    game.onCall = [&](int routine, CInstance* self) {
        // Taken on entry, before the routine can change anything, so it shows what the dispatcher
        // prepared.
        seen.push_back(ScriptError.ErrorContext);
        if (routine == 0 && self->id == 100001) {
            // A nested event, then writes that nothing puts back.
            PerformEvent(self, self, Object_Get(OWN_STEP), 0, 0);
            // These writes last beyond the first child's step. The second child must nevertheless
            // see action 0 and the name "outer", which holds only if the context is set anew for
            // each event.
            ScriptError.ErrorContext.actionIndex = 5;
            ScriptError.ErrorContext.shaderName = "inner";
            EventDispatch.CurrentEvent.number = 42;
        }
    };
    events::RaiseListed(3, 0);

    ASSERT_EQ(test::RoomTestGame::log.size(), 4u);
    EXPECT_EQ(test::RoomTestGame::log[0], (LoggedCall{0, 100001, PARENT, 3, 0}));
    EXPECT_EQ(test::RoomTestGame::log[1], (LoggedCall{3, 100001, OWN_STEP, 0, 0}));
    EXPECT_EQ(test::RoomTestGame::log[2], (LoggedCall{0, second->id, PARENT, 3, 0}));
    EXPECT_EQ(test::RoomTestGame::log[3], (LoggedCall{2, 100002, OWN_STEP, 3, 0}));
    // Call 1 is left out because it is the nested Create, whose event type is 0. The shader name
    // comes from the outer context, while type, number and action belong to the event.
    for (size_t call : {0u, 2u, 3u}) {
        EXPECT_EQ(seen[call].eventType, 3) << call;
        EXPECT_EQ(seen[call].eventNumber, 0) << call;
        EXPECT_EQ(seen[call].actionIndex, 0) << call;
        EXPECT_STREQ(seen[call].shaderName, "outer") << call;
    }
    // As in the log, the index is that of the object owning the handler, so the second child
    // reports PARENT.
    EXPECT_EQ(seen[2].objectIndex, PARENT);
    EXPECT_EQ(seen[3].objectIndex, OWN_STEP);
    EXPECT_EQ(EventDispatch.CurrentEvent.object, 7);
    EXPECT_EQ(EventDispatch.CurrentEvent.type, 8);
    EXPECT_EQ(EventDispatch.CurrentEvent.number, 9);
    EXPECT_EQ(ScriptError.ErrorContext.eventType, 11);
    EXPECT_EQ(ScriptError.ErrorContext.actionIndex, 14);
    EXPECT_STREQ(ScriptError.ErrorContext.shaderName, "outer");
    EXPECT_EQ(Event_NestingDepth(), 0);
    // The made-up outer context would otherwise stay in force for later tests.
    EventDispatch.CurrentEvent = CurrentEventState{};
    ScriptError.ErrorContext = ErrorEventContext{};
}

// The handler a pass found for an object lapses when the objects' events
// change under it: here the parent whose step the children run is deleted
// by the first child's step.
TEST_F(Dispatch, AStepPassLooksForTheHandlerAgainAfterTheEventsChange)
{
    CInstance* second = Command_Create(CHILD, 0.0f, 0.0f);
    // Only the first child deletes the parent, in the middle of the pass, when the handler for
    // CHILD has already been found and is in use.
    game.onCall = [&](int routine, CInstance* self) {
        if (routine == 0 && self->id == 100001)
            Object_Delete(PARENT);
    };
    events::RaiseListed(3, 0);
    std::vector<int32_t> ran;
    for (const LoggedCall& call : test::RoomTestGame::log)
        ran.push_back(call.selfId);
    EXPECT_EQ(ran, (std::vector<int32_t>{100001, 100002}))
        << "the second child (" << second->id << ") has no step left; own_step keeps its own";
}

TEST_F(Dispatch, PerEventListsHoldEveryObjectThatAnswers)
{
    // Lists are indexed by type, then number. CHILD is included although it only inherits its
    // step.
    const EventObjectList& step = EventDispatch.ObjectEventLists[3][0];
    EXPECT_EQ(std::vector<int32_t>(step.objects, step.objects + step.count),
              (std::vector<int32_t>{PARENT, CHILD, OWN_STEP}));
    const EventObjectList& create = EventDispatch.ObjectEventLists[0][0];
    // Only own_step has a Create; neither its parent nor the child gains one from it.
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
