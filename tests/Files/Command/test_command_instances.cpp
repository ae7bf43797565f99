// Creating, copying, destroying, changing, finding and counting instances.
#include "Files/Code/Code_Array.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Store/Variable_List.h"

#include "CommandTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::Call;
using test::CommandGame;
using test::LoggedCall;

using test::SELF, test::OTHER, test::ALL, test::NOONE;

// Gives each test a fresh game and captures run errors, so that a test can match the text of an
// error as well as the state left behind.
class Instances : public testing::Test
{
protected:
    CommandGame world;
    test::RunErrorCapture errors;
};

TEST_F(Instances, CreateLinksTheInstanceAndRunsItsCreateEventBeforeAnswering)
{
    int32_t lastId = InstanceRegistry.LastInstanceId;
    // MOVER + 0.9 is 1.9 and must become object 1; rounding would make a CHILD, which is object 2.
    double id = Call(F_InstanceCreate, nullptr, nullptr, {10.5, 20.25, CommandGame::MOVER + 0.9});
    ASSERT_EQ(id, lastId + 1) << "the object index is truncated and the next id is taken";
    CInstance* instance = Instance_Find(lastId + 1);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->x, 10.5f);
    EXPECT_EQ(instance->y, 20.25f);
    EXPECT_TRUE(instance->createDone);
    // The log entry holds the routine, the instance id and the object index, so this also proves
    // that the Create event ran on the new instance.
    EXPECT_EQ(test::RoomTestGame::log, (std::vector<LoggedCall>{{0, lastId + 1, CommandGame::MOVER, 0, 0}}));
    EXPECT_EQ(CurrentRoom->active.last, instance);
    EXPECT_EQ(Object_Get(CommandGame::MOVER)->instances.head->instance, instance);
}

TEST_F(Instances, CreateOfAMissingObjectOrWithATextMakesNothing)
{
    int32_t lastId = InstanceRegistry.LastInstanceId;
    EXPECT_EQ(Call(F_InstanceCreate, nullptr, nullptr, {0, 0, 99}), -1.0);
    EXPECT_TRUE(errors.Saw("Creating instance for non-existing object: 99"));
    errors.Clear();
    // The text "8" is refused as a coordinate and not converted to a number, and the routine
    // answers -1 instead of leaving its result Undefined.
    EXPECT_EQ(test::CallValues(F_InstanceCreate, nullptr, nullptr, {MakeReal(0), MakeString("8"), MakeReal(1)}), -1.0);
    EXPECT_TRUE(errors.Saw("instance_create( ) error: Illegal type"));
    EXPECT_FALSE(errors.Saw("FATAL"));
    EXPECT_EQ(InstanceCreate(0, 0, -5), -1);
    // A failed create must not use up an id, or later instances would get different ids than the
    // game expects.
    EXPECT_EQ(InstanceRegistry.LastInstanceId, lastId) << "the id counter does not move";
    EXPECT_EQ(CurrentRoom->active.count, 0);
    EXPECT_TRUE(world.Routines().empty());
}

TEST_F(Instances, AnInstanceMadeInACreateEventIsCountedBeforeThatEventEnds)
{
    int32_t seenInside = -1;
    world.game.onCall = [&](int routine, CInstance*) {
        // Only the mover's Create makes a marker. The marker's own Create is routine 4 and comes
        // through this same callback, so without the test it would create without end.
        if (routine == 0) {
            CInstance* marker = Command_Create(CommandGame::MARKER, 1, 2);
            seenInside = Command_InstanceNumber(nullptr, nullptr, CommandGame::MARKER);
            EXPECT_TRUE(Command_InstanceExists(nullptr, nullptr, marker->id));
        }
    };
    world.Make(CommandGame::MOVER, 0, 0);
    EXPECT_EQ(seenInside, 1);
    // The outer routine is logged before the nested one, as it was entered first.
    EXPECT_EQ(world.Routines(), (std::vector<int>{0, 4}));
}

TEST_F(Instances, DestroyRunsTheDestroyEventOnceAndQueriesSkipTheInstanceAtOnce)
{
    CInstance* mover = world.Make(CommandGame::MOVER, 0, 0);
    world.ClearLog();
    // A destroy from inside its own Destroy event is ignored.
    world.game.onCall = [&](int routine, CInstance* self) {
        // Routine 1 is the mover's Destroy, so this destroys the instance while its Destroy event
        // is still running; without a guard in the command it would recurse.
        if (routine == 1)
            Command_Destroy(self);
    };
    EXPECT_TRUE(test::CallLeavesUndefined(F_InstanceDestroy, mover, {}));
    // A second destroy after the event has ended must be ignored too, which the single 1 in the
    // log confirms.
    InstanceDestroy(mover);
    EXPECT_EQ(world.Routines(), (std::vector<int>{1}));
    EXPECT_TRUE(mover->markedForDeletion);
    EXPECT_FALSE(InstanceExists(nullptr, nullptr, CommandGame::MOVER));
    // The instance is still linked in the room and in its object's list, so the queries have to
    // skip it by its mark.
    EXPECT_EQ(InstanceNumber(nullptr, nullptr, CommandGame::MOVER), 0);
    EXPECT_EQ(Call(F_InstanceExists, mover, nullptr, {SELF}), 0.0);
    EXPECT_EQ(CurrentRoom->active.count, 1) << "the step removes it later";
}

TEST_F(Instances, ChangeRunsTheEventsOfBothObjectsAndCountsAtOnce)
{
    CInstance* mover = world.Make(CommandGame::MOVER, 0, 0);
    world.ClearLog();
    // The flag asks for events, but a change to the object it already has ends before any of them
    // run.
    Call(F_InstanceChange, mover, nullptr, {CommandGame::MOVER, 1});
    EXPECT_TRUE(world.Routines().empty()) << "its own object changes nothing";

    Call(F_InstanceChange, mover, nullptr, {CommandGame::DEEP, 1});
    EXPECT_EQ(world.Routines(), (std::vector<int>{1, 5})) << "mover's Destroy, then deep's Create";
    EXPECT_EQ(mover->objectIndex, CommandGame::DEEP);
    // The depth comes from the new object's record, which sets it to 10.
    EXPECT_EQ(mover->depth, 10.0f);
    // Until the lists are re-linked the two queries differ: the count adds instances waiting in
    // the object-change list, the existence test looks at the object's lists alone.
    EXPECT_EQ(InstanceNumber(nullptr, nullptr, CommandGame::DEEP), 1) << "through the object-change list";
    EXPECT_FALSE(InstanceExists(nullptr, nullptr, CommandGame::DEEP)) << "the lists are re-linked later";
    UpdateActiveLists();
    EXPECT_TRUE(InstanceExists(nullptr, nullptr, CommandGame::DEEP));
    EXPECT_EQ(InstanceNumber(nullptr, nullptr, CommandGame::DEEP), 1);
    EXPECT_EQ(InstanceNumber(nullptr, nullptr, CommandGame::MOVER), 0);

    world.ClearLog();
    Call(F_InstanceChange, mover, nullptr, {CommandGame::PLATE, 0});
    EXPECT_TRUE(world.Routines().empty()) << "no events without the flag";
    // The missing object is reported and the instance keeps the object it had, PLATE.
    Call(F_InstanceChange, mover, nullptr, {77, 1});
    EXPECT_TRUE(errors.Saw("Asking to change into non-existing object: 77"));
    EXPECT_EQ(mover->objectIndex, CommandGame::PLATE);
}

// After the change back, the mover is still linked under MOVER and may also wait in the
// object-change list. Adding both up would give 2, so the count must recognise it as the same
// instance.
TEST_F(Instances, AChangeAwayAndBackInOneStepIsCountedOnce)
{
    CInstance* mover = world.Make(CommandGame::MOVER, 0, 0);
    Command_Change(mover, CommandGame::PLATE, false);
    Command_Change(mover, CommandGame::MOVER, false);
    EXPECT_EQ(InstanceNumber(nullptr, nullptr, CommandGame::MOVER), 1);
    UpdateActiveLists();
    EXPECT_EQ(InstanceNumber(nullptr, nullptr, CommandGame::MOVER), 1);
    EXPECT_EQ(InstanceNumber(nullptr, nullptr, CommandGame::PLATE), 0);
}

TEST_F(Instances, CopyKeepsEverythingButTheIdAndRunsCreateOnlyWhenAsked)
{
    CInstance* deep = world.Make(CommandGame::DEEP, 40, 50);
    deep->SetHSpeed(3);
    ScriptValue value = MakeReal(12.5);
    // A variable set on the instance itself, and not by its object, shows that the copy takes over
    // the variable list too.
    deep->variables->SetValue(100001, ARRAY_NO_INDEX, &value);
    world.ClearLog();

    // The flag is cut at one half: 0.4 makes the copy without a Create event and 0.5, further
    // down, runs it.
    double copyId = Call(F_InstanceCopy, deep, nullptr, {0.4});
    CInstance* copy = Instance_Find(static_cast<int32_t>(copyId));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, deep);
    EXPECT_EQ(copy->id, static_cast<int32_t>(copyId));
    EXPECT_EQ(copy->x, 40.0f);
    EXPECT_EQ(copy->hSpeed, 3.0f);
    EXPECT_EQ(copy->depth, 10.0f);
    ASSERT_NE(copy->variables->Find(100001), nullptr);
    EXPECT_EQ(copy->variables->Find(100001)->value.real, 12.5);
    EXPECT_TRUE(world.Routines().empty()) << "no Create below 0.5";
    // The copy must not take over this mark from the original, whose own Create event has already
    // run.
    EXPECT_FALSE(copy->createDone);

    Call(F_InstanceCopy, deep, nullptr, {0.5});
    EXPECT_EQ(world.Routines(), (std::vector<int>{5}));
    // The original and its two copies, counted before any list update.
    EXPECT_EQ(InstanceNumber(nullptr, nullptr, CommandGame::DEEP), 3);
    EXPECT_EQ(InstanceRegistry.DepthChangeList.Size(), 2u);
}

TEST_F(Instances, SpriteMustExist)
{
    CInstance* marker = world.Make(CommandGame::MARKER, 0, 0);
    Call(F_InstanceSprite, marker, nullptr, {CommandGame::SPR_8});
    EXPECT_EQ(marker->spriteIndex, CommandGame::SPR_8);
    // A missing sprite is reported and leaves the earlier one in place, so the instance does not
    // end up without a usable mask.
    Call(F_InstanceSprite, marker, nullptr, {42});
    EXPECT_TRUE(errors.Saw("Setting instance to non-existing sprite: 42"));
    EXPECT_EQ(marker->spriteIndex, CommandGame::SPR_8);
}

TEST_F(Instances, ExistenceAndCountByTarget)
{
    CInstance* mover = world.Make(CommandGame::MOVER, 0, 0);
    CInstance* child = world.Make(CommandGame::CHILD, 0, 0);
    CInstance* marker = world.Make(CommandGame::MARKER, 0, 0);
    struct Case
    {
        double target;
        double exists, number;
    };
    // The mover is self and the marker is other. Targets may be special ids, object indices or
    // instance ids: MOVER counts 2 because of the child, and MARKER + 0.4 is 3.4, which truncates
    // to 3. Numbers that match nothing answer 0 without an error.
    const Case cases[] = {
        {SELF, 1, 1},
        {OTHER, 1, 1},
        {ALL, 1, 3},
        {NOONE, 0, 0},
        {-5, 0, 0},
        {CommandGame::MOVER, 1, 2}, // with its child
        {CommandGame::CHILD, 1, 1},
        {CommandGame::BLOCK, 0, 0},
        {double(child->id), 1, 1},
        {12345, 0, 0},
        {999999, 0, 0},
        {CommandGame::MARKER + 0.4, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(F_InstanceExists, mover, marker, {c.target}), c.exists) << c.target;
        EXPECT_EQ(Call(F_InstanceNumber, mover, marker, {c.target}), c.number) << c.target;
    }
    // The mark is set by hand, so no Destroy event runs; the mark alone must be enough to hide the
    // instance.
    marker->markedForDeletion = true;
    EXPECT_EQ(Call(F_InstanceExists, mover, marker, {OTHER}), 0.0);
    // SELF without a caller counts as no instance.
    EXPECT_EQ(Call(F_InstanceNumber, nullptr, nullptr, {SELF}), 0.0);
}

TEST_F(Instances, FindWalksTheListInOrderSkippingUnusableInstances)
{
    CInstance* deep = world.Make(CommandGame::DEEP, 0, 0); // depth 10: last in the chain
    CInstance* first = world.Make(CommandGame::MOVER, 0, 0);
    CInstance* gone = world.Make(CommandGame::CHILD, 0, 0);
    CInstance* child = world.Make(CommandGame::CHILD, 0, 0);
    // Leaves a gap in the middle of the list: the index must step over this instance, not answer
    // NOONE for it or count it.
    gone->markedForDeletion = true;
    struct Case
    {
        double target, n;
        int32_t id;
    };
    // In chain order the usable instances are first, child and deep, so index 1 of ALL is the
    // child. An index of 1.9 truncates to 1. An instance id has index 0 only, and SELF and OTHER
    // find nothing although both are given.
    const Case cases[] = {
        {ALL, 0, first->id},
        {ALL, 1, child->id},
        {ALL, 2, deep->id},
        {ALL, 3, NOONE},
        {CommandGame::MOVER, 1, child->id},
        {CommandGame::MOVER, 1.9, child->id},
        {double(deep->id), 0, deep->id},
        {double(deep->id), 1, NOONE},
        {SELF, 0, NOONE},
        {OTHER, 0, NOONE},
        {CommandGame::BLOCK, 0, NOONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(F_InstanceFind, first, first, {c.target, c.n}), c.id) << c.target << " " << c.n;
}

// Distances run from the point to an instance's position, not to its box: b's box spans -10..5 and
// holds x = 0, yet a and b tie at 10 and the earlier one, a, is answered.
TEST_F(Instances, NearestAndFurthestKeepTheFirstOfATie)
{
    CInstance* a = world.Make(CommandGame::MOVER, 10, 0);
    CInstance* b = world.Make(CommandGame::MOVER, -10, 0);
    CInstance* c = world.Make(CommandGame::CHILD, 0, 30);
    CInstance* far = world.Make(CommandGame::MARKER, 100, 100);
    // At a distance of about 141 this would be the furthest of all, so it shows that deactivated
    // instances are skipped.
    far->deactivated = true;
    EXPECT_EQ(Call(F_InstanceNearest, nullptr, nullptr, {0, 0, ALL}), a->id);
    EXPECT_EQ(Call(F_InstanceFurthest, nullptr, nullptr, {0, 0, ALL}), c->id);
    // From (0, 30) both movers are about 31.6 away and the child is at 0, so this is a tie for the
    // furthest.
    EXPECT_EQ(Call(F_InstanceFurthest, nullptr, nullptr, {0, 30, CommandGame::MOVER}), a->id);
    EXPECT_EQ(Call(F_InstanceNearest, nullptr, nullptr, {-9, 0, CommandGame::MOVER}), b->id);
    // Object indices and ALL are searched here, while an instance id or SELF answers NOONE even
    // when that instance exists.
    EXPECT_EQ(Call(F_InstanceNearest, nullptr, nullptr, {0, 0, double(a->id)}), NOONE);
    EXPECT_EQ(Call(F_InstanceNearest, a, a, {0, 0, SELF}), NOONE);
    EXPECT_EQ(Call(F_InstanceNearest, nullptr, nullptr, {0, 0, CommandGame::MARKER}), NOONE);
}

TEST_F(Instances, PositionAndPlaceQueries)
{
    CInstance* block = world.Make(CommandGame::BLOCK, 32, 32); // covers 32..47
    CInstance* plate = world.Make(CommandGame::PLATE, 40, 32); // covers 40..55
    CInstance* mover = world.Make(CommandGame::MOVER, 0, 0);
    // x = 45 lies in both boxes, 32..47 and 40..55; the block is answered because it comes first.
    EXPECT_EQ(Call(F_InstancePosition, nullptr, nullptr, {45, 40, ALL}), block->id);
    EXPECT_EQ(Call(F_InstancePosition, nullptr, nullptr, {45, 40, CommandGame::PLATE}), plate->id);
    // The block's last column is 47, so 48 is one pixel past it.
    EXPECT_EQ(Call(F_InstancePosition, nullptr, nullptr, {48, 40, CommandGame::BLOCK}), NOONE);
    EXPECT_EQ(Call(F_InstancePosition, nullptr, nullptr, {45, 40, double(plate->id)}), plate->id);
    EXPECT_EQ(Call(F_InstancePosition, block, block, {45, 40, SELF}), NOONE);

    // At (17, 17) the mover covers 17..32 and shares the single pixel (32, 32) with the block. At
    // (16, 16) it ends at 31 and shares none.
    EXPECT_EQ(Call(F_InstancePlace, mover, nullptr, {17, 17, ALL}), block->id);
    EXPECT_EQ(Call(F_InstancePlace, mover, nullptr, {16, 16, ALL}), NOONE) << "boxes that only touch";
    EXPECT_EQ(Call(F_InstancePlace, mover, nullptr, {50, 20, CommandGame::PLATE}), plate->id);
    // The query tries the mover at the given place, so it must restore the position before it
    // answers.
    EXPECT_EQ(mover->x, 0.0f) << "self is put back";
    EXPECT_EQ(mover->y, 0.0f);
    EXPECT_EQ(Call(F_InstancePlace, mover, nullptr, {0, 0, ALL}), NOONE) << "never self";
}

TEST_F(Instances, PositionDestroyAndChangeServeEveryInstanceAtThePoint)
{
    CInstance* a = world.Make(CommandGame::MOVER, 0, 0);
    CInstance* b = world.Make(CommandGame::CHILD, 8, 8);
    CInstance* c = world.Make(CommandGame::MOVER, 100, 100);
    world.ClearLog();
    // The point lies in the boxes 0..15 and 8..23, so both instances change. The flag 0 keeps
    // their Destroy events out of the log that is checked below.
    Call(F_PositionChange, nullptr, nullptr, {10, 10, CommandGame::PLATE, 0});
    EXPECT_EQ(a->objectIndex, CommandGame::PLATE);
    EXPECT_EQ(b->objectIndex, CommandGame::PLATE);
    EXPECT_EQ(c->objectIndex, CommandGame::MOVER);
    Call(F_PositionChange, nullptr, nullptr, {10, 10, 50, 0});
    EXPECT_TRUE(errors.Saw("Asking to change into non-existing object: 50"));

    // PLATE has no Destroy event, so the instance is turned back into a MOVER to have its
    // destruction logged.
    Command_Change(a, CommandGame::MOVER, false);
    Call(F_PositionDestroy, nullptr, nullptr, {105, 105});
    // At (2, 2) only a is hit, since b starts at 8. The log then holds two entries of routine 1,
    // one for c and one for a.
    Call(F_PositionDestroy, nullptr, nullptr, {2, 2});
    EXPECT_EQ(world.Routines(), (std::vector<int>{1, 1}));
    EXPECT_TRUE(a->markedForDeletion);
    EXPECT_FALSE(b->markedForDeletion);
    EXPECT_TRUE(c->markedForDeletion);
}

} // namespace
