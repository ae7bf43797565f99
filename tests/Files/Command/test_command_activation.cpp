// Deactivating and activating instances: flags at once, chains and object
// lists at the next list update.
#include "Files/Command/Command_Instance.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Step.h"

#include "CommandTestGame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::Call;
using test::CommandGame;

using test::SELF, test::OTHER, test::ALL;

// Checks both halves of a deactivation: the flag on the instance, which changes within the call,
// and the room's chains and object lists, which change in UpdateActiveLists.
class Activation : public testing::Test
{
protected:
    // Which of the instances are deactivated.
    static std::vector<bool> Flags(const std::vector<CInstance*>& instances)
    {
        std::vector<bool> flags;
        for (CInstance* instance : instances)
            flags.push_back(instance->deactivated);
        return flags;
    }

    CommandGame world;
};

TEST_F(Activation, DeactivateAllCanLeaveSelfActive)
{
    CInstance* self = world.Make(CommandGame::MOVER, 0, 0);
    CInstance* a = world.Make(CommandGame::BLOCK, 50, 0);
    CInstance* b = world.Make(CommandGame::MARKER, 90, 0);
    // The argument 1 spares the caller, so only the block and the marker are flagged.
    Call(F_InstanceDeactivateAll, self, nullptr, {1});
    EXPECT_EQ(Flags({self, a, b}), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(Command_InstanceExists(self, nullptr, CommandGame::BLOCK)) << "queries skip it at once";
    // The room's chain still holds three instances here, so the count of 1 comes from skipping
    // flagged ones.
    EXPECT_EQ(Command_InstanceNumber(self, nullptr, ALL), 1);
    EXPECT_EQ(CurrentRoom->active.count, 3) << "the chains change at the list update";

    UpdateActiveLists();
    EXPECT_EQ(CurrentRoom->active.count, 1);
    EXPECT_EQ(CurrentRoom->deactivated.count, 2);
    EXPECT_EQ(Object_Get(CommandGame::BLOCK)->instances.count, 0) << "out of its object's lists";
    // The id lookup does not depend on the active chain, which is how an id can still reach a
    // deactivated instance.
    EXPECT_EQ(Instance_Find(a->id), a) << "still found by id";

    // 0.4 is below one half and reads as false, so this time the caller is deactivated as well.
    Call(F_InstanceDeactivateAll, self, nullptr, {0.4});
    EXPECT_TRUE(self->deactivated);
}

TEST_F(Activation, ActivatedInstancesExistAtOnceAndCountAfterTheUpdate)
{
    CInstance* self = world.Make(CommandGame::MOVER, 0, 0);
    CInstance* block = world.Make(CommandGame::BLOCK, 50, 0);
    Command_DeactivateObject(self, nullptr, CommandGame::BLOCK);
    // This moves the block out of the object's lists first, so that the later activation has to be
    // seen through the pending list and not through a link that was still in place.
    UpdateActiveLists();
    ASSERT_TRUE(block->deactivated);
    EXPECT_FALSE(Command_InstanceExists(self, nullptr, CommandGame::BLOCK));

    Call(F_InstanceActivateObject, self, nullptr, {CommandGame::BLOCK});
    EXPECT_FALSE(block->deactivated);
    EXPECT_TRUE(Command_InstanceExists(self, nullptr, CommandGame::BLOCK)) << "through the activation list";
    // The count does not consult the activation list, so for the rest of the step it says 0 while
    // the existence test already says true.
    EXPECT_EQ(Command_InstanceNumber(self, nullptr, CommandGame::BLOCK), 0);
    UpdateActiveLists();
    EXPECT_EQ(Command_InstanceNumber(self, nullptr, CommandGame::BLOCK), 1);
    EXPECT_EQ(CurrentRoom->active.count, 2);
    EXPECT_EQ(CurrentRoom->deactivated.count, 0);
}

TEST_F(Activation, ObjectTargetsReachDescendantsAndSingleInstances)
{
    CInstance* mover = world.Make(CommandGame::MOVER, 0, 0);
    CInstance* child = world.Make(CommandGame::CHILD, 0, 0);
    CInstance* marker = world.Make(CommandGame::MARKER, 0, 0);
    CInstance* block = world.Make(CommandGame::BLOCK, 0, 0);
    const std::vector<CInstance*> all = {mover, child, marker, block};

    // The marker is self and the block is other in these calls. MOVER takes the child along
    // because CHILD descends from it.
    Call(F_InstanceDeactivateObject, marker, block, {CommandGame::MOVER});
    EXPECT_EQ(Flags(all), (std::vector<bool>{true, true, false, false}));
    Call(F_InstanceDeactivateObject, marker, block, {OTHER});
    Call(F_InstanceDeactivateObject, marker, block, {88}); // no such object
    EXPECT_EQ(Flags(all), (std::vector<bool>{true, true, false, true}));
    // An id reaches that one instance: the child wakes while its parent object's instance stays
    // deactivated.
    Call(F_InstanceActivateObject, marker, block, {double(child->id)});
    EXPECT_EQ(Flags(all), (std::vector<bool>{true, false, false, true}));
    Call(F_InstanceDeactivateObject, marker, block, {SELF});
    EXPECT_EQ(Flags(all), (std::vector<bool>{true, false, true, true}));
    Call(F_InstanceActivateObject, marker, block, {CommandGame::CHILD});
    Call(F_InstanceActivateAll, nullptr, nullptr, {});
    EXPECT_EQ(Flags(all), (std::vector<bool>{false, false, false, false}));
    Call(F_InstanceDeactivateObject, marker, block, {ALL});
    EXPECT_EQ(Flags(all), (std::vector<bool>{true, true, true, true}));
    // The flags have flipped twelve times since the last update, yet the list holds four entries,
    // one for each instance and not one for each flip.
    EXPECT_EQ(InstanceRegistry.ActivationChangeList.Size(), 4u);
    UpdateActiveLists();
    EXPECT_EQ(CurrentRoom->deactivated.count, 4);
}

TEST_F(Activation, RegionsCountTouchingAsInside)
{
    // The region spans 100..150 x 100..150, edges included.
    CInstance* touching = world.Make(CommandGame::MOVER, 84, 100); // box 84..99: one short
    CInstance* edge = world.Make(CommandGame::MOVER, 150, 150);    // box 150..165: on the corner
    CInstance* inside = world.Make(CommandGame::MOVER, 120, 120);
    CInstance* pointIn = world.Make(CommandGame::MARKER, 150, 100); // no sprite: its position
    CInstance* pointOut = world.Make(CommandGame::MARKER, 150.5f, 100);
    CInstance* self = world.Make(CommandGame::MOVER, 110, 110);
    const std::vector<CInstance*> all = {touching, edge, inside, pointIn, pointOut, self};

    // The arguments are left, top, width, height, inside and whether to spare the caller. Self
    // stands at 110, inside the region, and stays active only because of the last 1.
    Call(F_InstanceDeactivateRegion, self, nullptr, {100, 100, 50, 50, 1, 1});
    EXPECT_EQ(Flags(all), (std::vector<bool>{false, true, true, true, false, false}));
    // The region is 140..160 both ways. The box 150..165 overlaps it, the box 120..135 does not,
    // and the marker at y = 100 lies above it.
    Call(F_InstanceActivateRegion, nullptr, nullptr, {140, 140, 20, 20, 1});
    EXPECT_EQ(Flags(all), (std::vector<bool>{false, false, true, true, false, false}));
    Call(F_InstanceActivateAll, nullptr, nullptr, {});

    // With inside at 0 the choice is reversed: the box that ends at 99 and the marker at 150.5 are
    // hit. Self is not spared now but is inside, so it stays active.
    Call(F_InstanceDeactivateRegion, self, nullptr, {100, 100, 50, 50, 0, 0});
    EXPECT_EQ(Flags(all), (std::vector<bool>{true, false, false, false, true, false}));
    Call(F_InstanceActivateRegion, nullptr, nullptr, {100, 100, 50, 50, 0});
    EXPECT_EQ(Flags(all), (std::vector<bool>{false, false, false, false, false, false}));
}

} // namespace
