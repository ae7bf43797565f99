/*
 * Resolves a target number to instances and checks which ones are read or written. A target may be
 * an object index, an instance id or a special value such as TARGET_ALL; reads stop at the first
 * usable instance, while writes go to all usable ones. Instances marked for deletion or
 * deactivated are passed over. The fixture builds a small world with a parent object, its child
 * and an object without instances, and the tests then change instance flags and list membership to
 * steer the lookup.
 */
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"

#include "TestSupport.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t PARENT = 0;
constexpr int32_t CHILD = 1;
constexpr int32_t LONELY = 2;
constexpr int32_t SLOTS = 4;

class Targets : public testing::Test
{
protected:
    void SetUp() override
    {
        world.AddObject(PARENT);
        world.AddObject(CHILD, PARENT);
        world.AddObject(LONELY);
        a = world.AddInstance(100001, PARENT, SLOTS);
        b = world.AddInstance(100002, CHILD, SLOTS);
        c = world.AddInstance(100003, CHILD, SLOTS);
        // Slot 1 holds a number that identifies its instance: 100002 stores 2, so a value read
        // back tells which instance was chosen.
        for (CInstance* instance : {a, b, c})
            instance->slots[1] = MakeReal(instance->id - 100000);
        id = Code_Variable_Add("target_variable");
    }

    double ReadSlot(int32_t target)
    {
        ScriptValue out;
        EXPECT_TRUE(GetSlotOnTarget(target, 1, ARRAY_NO_INDEX, &out));
        return out.real;
    }

    test::TestWorld world;
    CInstance *a = nullptr, *b = nullptr, *c = nullptr;
    int32_t id = 0;
};

TEST_F(Targets, ReadsTakeTheFirstUsableInstance)
{
    EXPECT_EQ(ReadSlot(TARGET_ALL), 1.0);
    EXPECT_EQ(ReadSlot(PARENT), 1.0) << "the parent's list includes its own instances first";
    EXPECT_EQ(ReadSlot(CHILD), 2.0);
    EXPECT_EQ(ReadSlot(100003), 3.0);

    // The changes add up: with b marked, CHILD falls through to c, and once a is deactivated too,
    // TARGET_ALL also ends at c and reads 3.
    b->markedForDeletion = true;
    EXPECT_EQ(ReadSlot(CHILD), 3.0) << "instances marked for deletion are skipped";
    a->deactivated = true;
    EXPECT_EQ(ReadSlot(TARGET_ALL), 3.0) << "deactivated instances are skipped";
}

TEST_F(Targets, ReadsThatFindNothingSetTheNoInstanceFlag)
{
    struct Case
    {
        int32_t target;
        const char* what;
    };
    // Both CHILD instances stay in the object's list, so the lookup has to reject them by their
    // flags and not by finding the list empty.
    b->markedForDeletion = true;
    c->deactivated = true;
    const Case cases[] = {
        {CHILD, "an object whose instances are all unusable"},
        {LONELY, "an object without instances"},
        {99, "an unknown object"},
        {100002, "an instance marked for deletion"},
        {100099, "an unknown instance id"},
        {TARGET_NOONE, "noone"},
        {-7, "another negative target"},
    };
    for (const Case& k : cases) {
        ScriptValue out;
        // The flag is global, so it is cleared for each case; otherwise a value left by the
        // previous one could satisfy the check.
        VariableNoInstance = false;
        EXPECT_FALSE(GetVariableOnTarget(k.target, id, ARRAY_NO_INDEX, &out)) << k.what;
        EXPECT_TRUE(VariableNoInstance) << k.what;
    }
}

TEST_F(Targets, AnObjectWhoseOnlyInstanceIsDeactivatedHasNothingToRead)
{
    CInstance* only = world.AddInstance(100004, LONELY, SLOTS);
    // Unlike the cases above, the instance is also taken out of the object's lists, leaving
    // nothing there to iterate over.
    world.LeaveObjectLists(only);
    only->deactivated = true;
    ScriptValue out;
    VariableNoInstance = false;
    EXPECT_FALSE(GetVariableOnTarget(LONELY, id, ARRAY_NO_INDEX, &out));
    EXPECT_TRUE(VariableNoInstance);
}

TEST_F(Targets, InstancesChangedThisStepAreFoundThroughThePendingLists)
{
    constexpr int32_t NEW_OBJECT = 11;
    world.AddObject(NEW_OBJECT);
    CInstance* changed = world.AddInstance(100004, LONELY, SLOTS);
    changed->slots[1] = MakeReal(4);
    world.LeaveObjectLists(changed);
    changed->objectIndex = NEW_OBJECT; // its new object, not yet relinked

    ScriptValue out;
    // Setting objectIndex alone does not make the instance reachable, because it is in neither the
    // new object's list nor a pending list.
    EXPECT_FALSE(GetSlotOnTarget(NEW_OBJECT, 1, ARRAY_NO_INDEX, &out));
    InstanceRegistry.ObjectChangeList.Add(changed);
    EXPECT_EQ(ReadSlot(NEW_OBJECT), 4.0);
    ScriptValue six = MakeReal(6);
    EXPECT_TRUE(SetSlotOnTarget(NEW_OBJECT, 1, ARRAY_NO_INDEX, &six));
    EXPECT_EQ(changed->slots[1].real, 6.0);

    // Emptying the object change list ensures that the next read can only succeed through the
    // activation list. It expects 6, the value written just before.
    InstanceRegistry.ObjectChangeList.Clear();
    InstanceRegistry.ActivationChangeList.Add(changed);
    EXPECT_EQ(ReadSlot(NEW_OBJECT), 6.0) << "reactivated this step: read through the activation list";
}

TEST_F(Targets, WritesReachEveryUsableInstance)
{
    ScriptValue nine = MakeReal(9);
    b->deactivated = true;
    // Writing to PARENT also covers instances of CHILD: a and c become 9, while the deactivated b
    // keeps its 2.
    EXPECT_TRUE(SetSlotOnTarget(PARENT, 1, ARRAY_NO_INDEX, &nine));
    EXPECT_EQ(a->slots[1].real, 9.0);
    EXPECT_EQ(b->slots[1].real, 2.0) << "deactivated: not written";
    EXPECT_EQ(c->slots[1].real, 9.0);

    ScriptValue text = MakeString("only c");
    EXPECT_TRUE(SetSlotOnTarget(100003, 1, ARRAY_NO_INDEX, &text));
    // The slot must still hold its text after the caller releases its own value, as the next check
    // shows.
    ReleaseValue(&text);
    EXPECT_STREQ(c->slots[1].str, "only c");
}

TEST_F(Targets, WritesThatFindNothing)
{
    test::RunErrorCapture errors;
    ScriptValue value = MakeReal(1);
    EXPECT_FALSE(SetSlotOnTarget(LONELY, 1, ARRAY_NO_INDEX, &value));
    EXPECT_FALSE(errors.Saw("ERROR")) << "slots report nothing";

    // LONELY is object index 2, which is the number quoted in the message. Variable writes report
    // the missing instance, whereas the slot write above stays silent.
    SetVariableOnTarget(LONELY, id, ARRAY_NO_INDEX, &value);
    EXPECT_TRUE(errors.Saw("Unable to find any instance for object index '2'")) << errors.Reported();
    // Drops the report just captured, so the check for noone sees only its own errors.
    errors.Clear();
    EXPECT_FALSE(SetVariableOnTarget(TARGET_NOONE, id, ARRAY_NO_INDEX, &value));
    EXPECT_FALSE(errors.Saw("ERROR")) << "noone: nothing, no report";
}

TEST_F(Targets, VariablesOfInstancesWithoutSlots)
{
    // Added without a slot count, this instance keeps the variable in its own list. It is written
    // by instance id and read back by object index, so both kinds of target must lead to the same
    // storage.
    CInstance* listed = world.AddInstance(100005, LONELY);
    ScriptValue value = MakeString("listed");
    EXPECT_TRUE(SetVariableOnTarget(100005, id, ARRAY_NO_INDEX, &value));
    ReleaseValue(&value);
    ScriptValue out;
    EXPECT_TRUE(GetVariableOnTarget(LONELY, id, ARRAY_NO_INDEX, &out));
    EXPECT_STREQ(out.str, "listed");
    ReleaseValue(&out);
    EXPECT_TRUE(listed->variables->Exists(id));
}

} // namespace
