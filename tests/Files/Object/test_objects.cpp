/*
 * Writes object records into an in-memory container, loads them back through Object_Load and
 * checks the objects that result: fields, parent links, event lists, compiled routines, instance
 * lists and the handling of damaged data. The fixture's Load does this round trip, and the tests
 * then look objects up by their position in the record list. Objects, Descriptor and EventDispatch
 * are global, so the fixture frees the objects and resets the descriptor after each test.
 */
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Object/Objects_State.h"
#include "Files/Runner/Writer/Writer_Object.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using writer::ObjectEventRecord;
using writer::ObjectRecord;

// Loads objects written by the writer, as the OBJT reader sees them.
class ObjectFixture : public testing::Test
{
protected:
    /// The code objects the loaded events make are made and freed through it.
    test::WorldWiring wiring;

    // Runs before the fixture's members are destroyed, so the objects and their code are freed
    // while wiring is still in place.
    void TearDown() override
    {
        Object_Free();
        Descriptor_Reset();
    }

    // Returns false if the chunk is missing or Object_Load refuses it. The same version goes to
    // the writer and to the reader, so both agree on the layout.
    bool Load(const std::vector<ObjectRecord>& objects, int32_t version = 14)
    {
        writer::Container container;
        writer::WriteObjects(container, objects, version);
        file = container.Finish();
        uint32_t offset = 0, length = 0;
        if (!test::FindChunk(file, "OBJT", &offset, &length))
            return false;
        // Objects of an earlier Load go first, so a test can load several times and find its
        // records from index 0 again.
        Object_Free();
        return Object_Load(GameDataView(file.data(), file.size()), offset, length, version);
    }

    // The bytes of the last Load stay here afterwards; the malformed-chunk test takes them as its
    // good copy.
    std::vector<uint8_t> file;
};

TEST_F(ObjectFixture, FieldsAndEmptySlotsRoundTrip)
{
    ObjectRecord wall;
    wall.name = "obj_wall";
    wall.sprite = 4;
    wall.solid = true;
    wall.visible = false;
    wall.depth = 10;
    wall.mask = 7;
    wall.usesPhysics = true;
    wall.shapePoints = {{1, 2}, {3, 4}};
    wall.friction = 0.75f;
    ObjectRecord missing;
    // An absent record still takes up an index: this one is 1, so child is 2 and its parent 0 is
    // wall.
    missing.present = false;
    ObjectRecord child;
    child.name = "obj_child";
    child.parent = 0;
    child.persistent = true;
    ASSERT_TRUE(Load({wall, missing, child}));

    EXPECT_EQ(Objects.ObjectCount, 3);
    CObject* loaded = Object_Get(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "obj_wall");
    EXPECT_EQ(loaded->sprite, 4);
    // visible was turned off, which leaves solid as the only flag. The child keeps the record's
    // default for visible and so ends up with visible and persistent.
    EXPECT_EQ(loaded->flags, OBJECT_FLAG_SOLID);
    EXPECT_EQ(loaded->depth, 10);
    EXPECT_EQ(loaded->mask, 7);
    EXPECT_TRUE(loaded->usesPhysics);
    ASSERT_EQ(loaded->shapePointCount, 2);
    EXPECT_EQ(loaded->shapePoints[1].y, 4.0f);
    EXPECT_EQ(loaded->friction, 0.75f);
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_EQ(Object_Get(2)->flags, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_PERSISTENT);
    EXPECT_EQ(Object_Get(2)->parent, loaded) << "parents are linked after loading";
    EXPECT_EQ(Object_Find("obj_child"), 2);
    EXPECT_EQ(Object_Find("OBJ_CHILD"), -1);
}

TEST_F(ObjectFixture, OlderFormatsReadTheirPhysicsLayout)
{
    ObjectRecord object;
    object.name = "old";
    object.usesPhysics = true;
    // Unlike the 0.2 expected from version 8, so that check shows the record's own friction is not
    // what the object gets.
    object.friction = 0.9f;
    object.shapePoints = {{5, 6}};
    object.events = {{0, 0, 0, "x = 1"}};
    ASSERT_TRUE(Load({object}, 8));
    EXPECT_EQ(Object_Get(0)->friction, 0.2f) << "versions 6 to 8 take friction 0.2";
    EXPECT_TRUE(Object_Get(0)->awake);
    EXPECT_EQ(Object_Get(0)->shapePoints[0].x, 5.0f);
    EXPECT_NE(Object_Get(0)->GetEvent(0, 0), nullptr);

    ASSERT_TRUE(Load({object}, 5));
    EXPECT_FALSE(Object_Get(0)->usesPhysics) << "no physics block before version 6";
    EXPECT_NE(Object_Get(0)->GetEvent(0, 0), nullptr);
}

TEST_F(ObjectFixture, SpriteMarkerBit)
{
    // A sprite field as stored, the sprite the object should end up with, and whether loading
    // should set ObjectSpriteMarker.
    struct Case
    {
        uint32_t field;
        int32_t sprite;
        bool marks;
    };
    // 0x80000005 has the top bit set and the bits just below it clear: the top bit is taken off,
    // which leaves 5, and the marker is set. 0xF0000005 and 0xFFFFFFFF have the top bit too, but
    // are kept whole as negative numbers, so -1 survives as -1.
    const Case cases[] = {
        {0x80000005u, 5, true},
        {0xF0000005u, static_cast<int32_t>(0xF0000005u), false},
        {0xFFFFFFFFu, -1, false},
        {5u, 5, false},
    };
    for (const Case& k : cases) {
        // The marker is global, so it is cleared before each load; a mark set by the first case
        // must not be seen by the later ones.
        Objects.ObjectSpriteMarker = 0;
        ObjectRecord object;
        object.sprite = static_cast<int32_t>(k.field);
        ASSERT_TRUE(Load({object}));
        EXPECT_EQ(Object_Get(0)->sprite, k.sprite) << std::hex << k.field;
        EXPECT_EQ(Objects.ObjectSpriteMarker != 0, k.marks) << std::hex << k.field;
    }
}

TEST_F(ObjectFixture, EventListsGrowToTheHighestNumber)
{
    ObjectRecord object;
    // Numbers 2 and 0 of event type 2, with the higher one first. The list must be 3 long with
    // slot 1 left null, and the lower number that follows must neither shorten it nor displace
    // slot 2.
    object.events = {{2, 2, 0, "a"}, {2, 0, 0, "b"}};
    ASSERT_TRUE(Load({object}));
    const ObjectEventList& alarms = Object_Get(0)->eventLists[2];
    ASSERT_EQ(alarms.count, 3);
    EXPECT_NE(alarms.events[0], nullptr);
    EXPECT_EQ(alarms.events[1], nullptr);
    EXPECT_NE(alarms.events[2], nullptr);
    EXPECT_STREQ(alarms.events[2]->text, "a");
}

int g_ran = 0;
// Serves both table entries, so g_ran shows that a routine ran but not which one; the test tells
// them apart by the name of the code.
ScriptValue* Routine(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    g_ran++;
    return result;
}
// The position in this array is the code index: 0 is the Create entry, 1 the Step entry.
CompiledScriptEntry g_routines[] = {{"kvl_Object_obj_a_Create_0", Routine}, {"kvl_Object_obj_a_Step_0", Routine}};

TEST_F(ObjectFixture, CompiledEventsBindTheirRoutineByCodeIndex)
{
    // The mode and the table have to be in place before the events are bound, since a compiled
    // event finds its routine through them.
    CompiledCodeMode = true;
    Descriptor.compiledRoutines = g_routines;
    Descriptor.compiledEntryCount = 2;
    ObjectRecord object;
    object.name = "obj_a";
    // In compiled mode the third value is the code index and the text is empty. {3, 0, 1, ""} is
    // event type 3, number 0, with code 1, so it must bind to g_routines[1], the Step entry.
    object.events = {{0, 0, 0, ""}, {3, 0, 1, ""}};
    ASSERT_TRUE(Load({object}));
    ASSERT_TRUE(Object_Prepare());
    CEvent* step = Object_Get(0)->GetEvent(3, 0);
    ASSERT_NE(step, nullptr);
    EXPECT_STREQ(step->text, "");
    ASSERT_NE(step->code, nullptr);
    EXPECT_STREQ(step->code->name, "kvl_Object_obj_a_Step_0");
    g_ran = 0;
    EXPECT_TRUE(step->Execute(nullptr, nullptr));
    EXPECT_EQ(g_ran, 1);
}

TEST_F(ObjectFixture, EventsRunWithActionRelativeCleared)
{
    CompiledCodeMode = true;
    Descriptor.compiledRoutines = g_routines;
    Descriptor.compiledEntryCount = 2;
    ObjectRecord object;
    object.events = {{0, 0, 0, ""}};
    ASSERT_TRUE(Load({object}));
    // Static because the lambda below must convert to a plain function pointer and so can't
    // capture a local variable.
    static bool seen;
    CompiledScriptEntry probe[] = {{"probe", [](CInstance*, CInstance*, ScriptValue* r, int, ScriptValue**) {
                                        seen = EventDispatch.ActionRelative;
                                        return r;
                                    }}};
    // Replaces the table after the load, so code index 0 now means the probe and no longer the
    // Create entry.
    Descriptor.compiledRoutines = probe;
    Descriptor.compiledEntryCount = 1;
    CEvent event;
    event.code = new CCode(0, false);
    event.text = "";
    // Both flags start out true. seen can become false only if the probe ran and found
    // ActionRelative cleared, so a probe that did not run fails the test as well. Afterwards
    // ActionRelative must be true again, which shows that Execute restores it.
    EventDispatch.ActionRelative = true;
    seen = true;
    event.Execute(nullptr, nullptr);
    EXPECT_FALSE(seen);
    EXPECT_TRUE(EventDispatch.ActionRelative);
    EventDispatch.ActionRelative = false;
}

TEST_F(ObjectFixture, InheritanceOverAParentChain)
{
    // C -> B -> A; P answers collisions with A; B has a step event.
    std::vector<ObjectRecord> objects(5);
    objects[0].name = "A";
    objects[1].name = "B";
    objects[1].parent = 0;
    objects[1].events = {{3, 0, 0, "step"}};
    objects[2].name = "C";
    objects[2].parent = 1;
    objects[3].name = "P";
    // For event type 4 the number is the index of the other object, so {4, 0} is a collision with
    // A.
    objects[3].events = {{4, 0, 0, "hit A"}};
    objects[4].name = "Q";
    objects[4].parent = 3;
    ASSERT_TRUE(Load(objects));

    CObject* c = Object_Get(2);
    EXPECT_TRUE(c->IsChildOf(1));
    EXPECT_TRUE(c->IsChildOf(0));
    // An object does not count as its own child, so a caller that wants to include the object
    // itself has to compare the index too.
    EXPECT_FALSE(c->IsChildOf(2));
    EXPECT_FALSE(Object_Get(0)->IsChildOf(2));

    CObject* foundIn = nullptr;
    EXPECT_TRUE(c->HasEvent(3, 0));
    // The search climbs from C to its parent B and reports through foundIn which object holds the
    // event.
    EXPECT_NE(c->FindEventInherited(3, 0, &foundIn), nullptr);
    EXPECT_EQ(foundIn, Object_Get(1)) << "found in the parent";
    EXPECT_FALSE(Object_Get(0)->HasEvent(3, 0));

    // P's collision with A serves collisions with C (a descendant of A);
    // Q inherits it from P.
    EXPECT_NE(Object_Get(3)->FindEventInherited(4, 2, &foundIn), nullptr);
    EXPECT_EQ(foundIn, Object_Get(3));
    // Two chains are climbed here: Q (4) up to P (3) to find the handler, and B (1) up to A (0) to
    // find the object it was written for.
    EXPECT_NE(Object_Get(4)->FindEventInherited(4, 1, &foundIn), nullptr);
    EXPECT_EQ(Object_Get(3)->FindEventInherited(4, 3), nullptr) << "P is not a descendant of A";
}

TEST_F(ObjectFixture, InvalidEventArgumentsAreFatalReports)
{
    test::RunErrorCapture errors;
    ASSERT_TRUE(Load({ObjectRecord{}}));
    // A type that is too high and, below, a negative number: each must give null and a report
    // instead of indexing outside the event lists.
    EXPECT_EQ(Object_Get(0)->GetEvent(12, 0), nullptr);
    EXPECT_TRUE(errors.Saw("Invalid event argument"));
    EXPECT_TRUE(ScriptError.FatalErrorSeen);
    // Without this the second check could pass on the first message.
    errors.Clear();
    EXPECT_EQ(Object_Get(0)->GetEvent(0, -1), nullptr);
    EXPECT_TRUE(errors.Saw("Invalid event argument"));
}

TEST_F(ObjectFixture, ParentLoopsInTheDataAreCutWithAReport)
{
    test::RunErrorCapture errors;
    std::vector<ObjectRecord> objects(3);
    objects[0].name = "ring_a";
    // Objects 0 and 1 name each other, and object 2 names itself. The ring is cut at object 0,
    // which loses its parent, while the link from 1 to 0 stays; a walk from 1 therefore ends at 0.
    objects[0].parent = 1;
    objects[1].name = "ring_b";
    objects[1].parent = 0;
    objects[2].name = "self_parent";
    objects[2].parent = 2;
    objects[2].events = {{3, 0, 0, "x"}};
    ASSERT_TRUE(Load(objects));
    EXPECT_TRUE(errors.Saw("Object ring_a cannot have ring_b as its parent")) << errors.Reported();
    EXPECT_TRUE(errors.Saw("Object self_parent cannot have self_parent as its parent"));
    EXPECT_EQ(Object_Get(0)->parentIndex, -1);
    EXPECT_EQ(Object_Get(1)->parent, Object_Get(0)) << "the rest of the chain stays";
    // Every walk ends.
    EXPECT_FALSE(Object_Get(1)->HasEvent(3, 0));
    EXPECT_TRUE(Object_Get(2)->HasEvent(3, 0));
    EXPECT_FALSE(Object_Get(2)->IsChildOf(2));
}

TEST_F(ObjectFixture, RunTimeParentChangesRefuseLoopsAndMoveInstanceLists)
{
    test::RunErrorCapture errors;
    std::vector<ObjectRecord> objects(3);
    objects[0].name = "top";
    objects[1].name = "middle";
    objects[1].parent = 0;
    objects[2].name = "other";
    ASSERT_TRUE(Load(objects));
    // An instance of object 1. It is listed recursively under each ancestor too, hence the count
    // of 1 in object 0.
    CInstance instance(0, 0, 100001, 1, true);
    EXPECT_EQ(Object_Get(0)->instancesRecursive.count, 1);

    EXPECT_FALSE(Object_SetParent(0, 1)) << "top under its own child";
    EXPECT_TRUE(errors.Saw("Object top cannot have middle as its parent"));
    EXPECT_FALSE(Object_SetParent(1, 99)) << "no such object";

    // The instance moves along with its object: it leaves the recursive list of top and enters
    // that of other. With parent -1 it remains in middle's own list only.
    EXPECT_TRUE(Object_SetParent(1, 2));
    EXPECT_EQ(Object_Get(0)->instancesRecursive.count, 0);
    EXPECT_EQ(Object_Get(2)->instancesRecursive.count, 1);
    EXPECT_TRUE(Object_Get(1)->IsChildOf(2));
    EXPECT_TRUE(Object_SetParent(1, -1));
    EXPECT_EQ(Object_Get(2)->instancesRecursive.count, 0);
    EXPECT_EQ(Object_Get(1)->instancesRecursive.count, 1);
}

TEST_F(ObjectFixture, AddedObjectsTakeTheNextIndexEvenAfterADelete)
{
    // 109 records take the indices 0 to 108, so the first added object gets 109. Deleting it does
    // not give the index back: the next one is 110, and an index kept from the deleted object does
    // not come to mean another.
    ASSERT_TRUE(Load(std::vector<ObjectRecord>(109)));
    EXPECT_EQ(Object_Add(), 109);
    EXPECT_STREQ(Object_GetName(109), "__newobject109");
    EXPECT_TRUE(Object_Delete(109));
    EXPECT_FALSE(Object_Exists(109));
    EXPECT_EQ(Object_Add(), 110);
}

TEST_F(ObjectFixture, DeletingAnObjectWithLiveInstancesLeavesNothingDangling)
{
    std::vector<ObjectRecord> objects(2);
    objects[0].name = "base";
    objects[1].name = "doomed";
    objects[1].parent = 0;
    objects[1].events = {{3, 0, 0, "x"}};
    ASSERT_TRUE(Load(objects));
    // Held by pointer so that the test decides when the instance dies, which has to be after its
    // object was deleted.
    auto instance = std::make_unique<CInstance>(0.0f, 0.0f, 100001, 1, true);
    EXPECT_TRUE(Object_Delete(1));
    // The instance's record stays readable (no events) until shutdown, and
    // destroying the instance leaves the lists cleanly.
    EXPECT_EQ(instance->object->GetEvent(3, 0), nullptr);
    // Deleting object 1 does not take its instance out of the parent's list; only the end of the
    // instance does.
    EXPECT_EQ(Object_Get(0)->instancesRecursive.count, 1);
    instance.reset();
    EXPECT_EQ(Object_Get(0)->instancesRecursive.count, 0);
}

TEST_F(ObjectFixture, MalformedChunksFailWithoutReadingOutside)
{
    ObjectRecord object;
    object.name = "victim";
    object.events = {{3, 0, 0, "x"}, {7, 10, 0, "y"}};
    ASSERT_TRUE(Load({object}));
    std::vector<uint8_t> good = file;
    uint32_t offset = 0, length = 0;
    ASSERT_TRUE(test::FindChunk(good, "OBJT", &offset, &length));

    // Every word of the chunk replaced by a hostile value in turn.
    for (uint32_t at = offset; at + 4 <= offset + length; at += 4) {
        // 0xFFFFFFFF is -1 when read as signed. 0x7FFFFFF0 is positive but overflows a signed
        // 32-bit number once 16 is added. The file size is the first offset past the end.
        for (uint32_t hostile : {0xFFFFFFFFu, 0x7FFFFFF0u, static_cast<uint32_t>(good.size())}) {
            std::vector<uint8_t> bad = good;
            std::memcpy(bad.data() + at, &hostile, 4);
            Object_Free();
            test::RunErrorCapture errors;
            // The result is not checked: some replaced words are plain values, such as a depth,
            // and the chunk can still load. What counts is that the load returns without touching
            // memory outside the buffer.
            Object_Load(GameDataView(bad.data(), bad.size()), offset, length, 14);
        }
    }
    Object_Free();
}

} // namespace
