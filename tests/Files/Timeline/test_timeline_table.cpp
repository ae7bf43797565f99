/*
 * Writes timeline chunks into a byte buffer, loads them into the timeline table and checks what
 * the table then answers. A test calls Write, then Load, then TimeLine_Prepare where the code must
 * compile; loading alone is enough for names, steps and code text. The table and the event
 * dispatch state are global, so the fixture sets up and clears them around each test.
 */
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Runner/Writer/Writer_Timeline.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"

#include "ChunkFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using writer::TimelineRecord;

class TimeLineTable : public testing::Test, protected test::ChunkFile
{
protected:
    /// The code objects the loaded events make are made and freed through it.
    test::WorldWiring wiring;

    void SetUp() override { TimeLine_Init(); }
    // The fixture's members are destroyed only after TearDown, so the wiring still exists while
    // TimeLine_Free releases the code objects.
    void TearDown() override
    {
        TimeLine_Free();
        Descriptor_Reset();
        EventDispatch_Reset();
    }

    void Write(const std::vector<TimelineRecord>& timelines)
    {
        ChunkFile::Write("TMLN", [&](writer::Container& container) { writer::WriteTimelines(container, timelines); });
    }

    // Takes file, offset and length as they stand now, so a test can alter them after Write and
    // load again.
    bool Load() { return TimeLine_Load(View(), offset, length); }
};

TimelineRecord Record(const char* name, std::vector<writer::TimelineMomentRecord> moments)
{
    TimelineRecord record;
    record.name = name;
    record.moments = std::move(moments);
    return record;
}

int g_ran = 0;
ScriptValue* Routine(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    g_ran++;
    return result;
}
// A routine is named after its timeline and step: step 30 of tl_a gives kvl_Timeline_tl_a_30. Both
// entries share one function, so g_ran shows only that a routine ran, and the test checks the name
// separately. Step 12 needs no entry because its moment has no action list.
CompiledScriptEntry g_routines[] = {{"kvl_Timeline_tl_a_0", Routine}, {"kvl_Timeline_tl_a_30", Routine}};

TEST_F(TimeLineTable, CompiledMomentsRoundTripAndRun)
{
    CompiledCodeMode = true;
    Descriptor.compiledRoutines = g_routines;
    Descriptor.compiledEntryCount = 2;
    // An absent timeline still takes a slot: the count is 2 although index 1 does not exist.
    TimelineRecord missing;
    missing.present = false;
    Write({Record("tl_a", {{0, 0, ""}, {12, 0, "", false}, {30, 1, ""}}), missing});
    ASSERT_TRUE(Load());
    ASSERT_TRUE(TimeLine_Prepare());

    EXPECT_EQ(TimeLine_Count(), 2);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_STREQ(TimeLine_GetName(0), "tl_a");
    CTimeLine* timeline = TimeLine_Get(0);
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->GetCount(), 3);
    EXPECT_EQ(timeline->GetTime(2), 30);
    EXPECT_EQ(timeline->GetEvent(1).kind, TimeLineCode::NONE) << "a moment without an action list";

    TimeLineCode last = timeline->GetEvent(2);
    ASSERT_EQ(last.kind, TimeLineCode::EVENT);
    ASSERT_NE(last.event->code, nullptr);
    EXPECT_STREQ(last.event->code->name, "kvl_Timeline_tl_a_30");
    g_ran = 0;
    EXPECT_TRUE(last.event->Execute(nullptr, nullptr));
    EXPECT_EQ(g_ran, 1);
}

TEST_F(TimeLineTable, MomentsKeepTheirCodeText)
{
    // TimeLine_Prepare is not called here, so the text must be in place after the load alone.
    Write({Record("tl_text", {{4, 0, "x = 1"}, {8, 0, "y = 2"}})});
    ASSERT_TRUE(Load());
    CTimeLine* timeline = TimeLine_Get(0);
    ASSERT_NE(timeline, nullptr);
    EXPECT_STREQ(timeline->GetEvent(0).event->text, "x = 1");
    EXPECT_STREQ(timeline->GetEvent(1).event->code->GetText(), "y = 2");
}

TEST_F(TimeLineTable, PrepareStopsAtTheFirstMomentThatFailsToCompile)
{
    // The moment at step 4 compiles; the one at step 8 does not and is
    // reported with its timeline and step.
    Write({Record("tl_empty", {{1, 0, "", false}}), Record("tl_text", {{4, 0, "x = 1"}, {8, 0, "y = #"}})});
    ASSERT_TRUE(Load());
    test::RunErrorCapture errors;
    EXPECT_FALSE(TimeLine_Prepare());
    EXPECT_TRUE(errors.Saw("COMPILATION ERROR in code action")) << errors.Reported();
    // The dispatch state still names the failing moment: timeline index 1 as the object and step 8
    // as the number.
    EXPECT_EQ(EventDispatch.CurrentEvent.object, 1);
    EXPECT_EQ(EventDispatch.CurrentEvent.type, EVENT_TIMELINE);
    EXPECT_EQ(EventDispatch.CurrentEvent.number, 8);
}

TEST_F(TimeLineTable, MalformedChunksFail)
{
    Write({Record("a", {{0, 0, "x"}, {10, 0, "y"}}), Record("b", {{5, 0, "z"}})});
    // The entry holds the name at +0 and the moment count at +4, then a step and an action list
    // position for each moment. So 50 at +8 puts step 50 before step 10, and 0 at +16 repeats step
    // 0.
    uint32_t entryA = Entry(0);
    std::vector<uint8_t> good = file;
    struct Damage
    {
        const char* what;
        size_t at;
        uint32_t value;
    } damages[] = {
        {"slot count beyond the chunk", offset, 500},
        {"slot count near 2^32", offset, 0xFFFFFFFF},
        {"entry far outside", offset + 4, 0xFFFFFFF0},
        {"moment count beyond the data", entryA + 4, 0x20000000},
        {"moment count near 2^32", entryA + 4, 0xFFFFFFFF},
        {"action list outside the data", entryA + 12, 0xFFFFFFF0},
        {"action record outside the data", Word(entryA + 12) + 4, static_cast<uint32_t>(file.size()) - 4},
        {"steps out of order", entryA + 8, 50},
        {"a step twice", entryA + 16, 0},
        {"name outside the data", entryA, 0xFFFFFF00},
    };
    for (const Damage& damage : damages) {
        // Starting again from the good bytes means each load has just one patched word to fail on.
        file = good;
        Patch(damage.at, damage.value);
        EXPECT_FALSE(Load()) << damage.what;
        EXPECT_EQ(TimeLine_Count(), 0) << damage.what;
    }
    file = good;
    // Two bytes cannot hold the four-byte slot count.
    length = 2;
    EXPECT_FALSE(Load());
}

TEST_F(TimeLineTable, DeletingATimelineMovesNoOtherIndex)
{
    Write({Record("tl_a", {{1, 0, "a"}}), Record("tl_b", {{2, 0, "b"}}), Record("tl_c", {{3, 0, "c"}})});
    ASSERT_TRUE(Load());
    CTimeLine* third = TimeLine_Get(2);

    // Deleting empties the slot but keeps it, so the count stays 3 and tl_c keeps both its index
    // and its object.
    EXPECT_TRUE(TimeLine_Delete(1));
    EXPECT_FALSE(TimeLine_Delete(1));
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_Get(2), third);
    EXPECT_STREQ(TimeLine_GetName(2), "tl_c");
    EXPECT_EQ(TimeLine_Find("tl_c"), 2);
    EXPECT_EQ(TimeLine_Find("tl_b"), -1);
    EXPECT_EQ(third->GetTime(0), 3);

    // A new timeline goes at the end, not into the empty slot 1, and its default name carries its
    // index.
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_EQ(TimeLine_Get(3)->GetCount(), 0);
}

TEST_F(TimeLineTable, NamesAndLookups)
{
    Write({Record("Tl", {}), Record("tl", {}), Record("tl", {})});
    ASSERT_TRUE(Load());
    // The comparison is case-sensitive, so Tl at index 0 is passed over; of the two equal names
    // the lower index wins.
    EXPECT_EQ(TimeLine_Find("tl"), 1);
    EXPECT_EQ(TimeLine_Find("TL"), -1);
    EXPECT_EQ(TimeLine_Find(nullptr), -1);
    EXPECT_STREQ(TimeLine_GetName(-1), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(3), "<undefined>");
    EXPECT_EQ(TimeLine_Get(-1), nullptr);
    EXPECT_TRUE(TimeLine_Prepare()) << "timelines without moments compile";
}

} // namespace
