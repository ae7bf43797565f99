// Id tables, the comparison of stored values and nested destruction.
#include "Files/Code/Code_Error.h"
#include "Files/Support/Support_DsNested.h"
#include "Platform/RunState.h"

#include "DsTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using dstest::DsTest;
using dstest::MISSING;
using dstest::Temp;

// Create three, destroy the first, create twice: the lowest free id comes
// back first, then the table grows.
template <typename T> void CheckReuse(DsIdTable<T>& table, int32_t (*create)())
{
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(create(), 2);
    table.Detach(0);
    EXPECT_EQ(table.Get(0), nullptr);
    // Detach(0) left ids 1 and 2 live, so slot 0 is the lowest free one and is handed out again.
    // With 0, 1 and 2 taken, the next create has to open slot 3.
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(create(), 3);
    EXPECT_GE(table.Count(), 4);
}

TEST_F(DsTest, IdsAreReusedLowestFirstInEveryTable)
{
    // Table and creator must be of the same kind. With a mismatched pair the creates would fill
    // one table while Detach(0) acted on another, and the fourth create would return 3 instead of
    // 0.
    CheckReuse(DsListTable(), DS_List_New);
    CheckReuse(DsMapTable(), DS_Map_New);
    CheckReuse(DsStackTable(), DS_Stack_New);
    CheckReuse(DsQueueTable(), DS_Queue_New);
    CheckReuse(DsPriorityTable(), DS_Priority_New);
}

TEST_F(DsTest, TablesGrowSixteenSlotsAtATimeAndNeverShrinkTheirCount)
{
    DsIdTable<CDS_List> table;
    EXPECT_EQ(table.Capacity(), 0);
    for (int i = 0; i < 16; i++)
        table.Add(std::make_unique<CDS_List>());
    EXPECT_EQ(table.Capacity(), 16);
    table.Add(std::make_unique<CDS_List>());
    EXPECT_EQ(table.Capacity(), 32);
    EXPECT_EQ(table.Count(), 17);

    for (int32_t id = 0; id < 17; id++)
        table.Detach(id);
    // The count marks how far slots have been used, not how many are live: with all seventeen
    // detached it is still 17. InRange goes by that count, so the freed id 16 is in range while 17
    // is not. An id in range may therefore still name nothing.
    EXPECT_EQ(table.Count(), 17);
    EXPECT_FALSE(table.InRange(17));
    EXPECT_TRUE(table.InRange(16));
    EXPECT_EQ(table.Add(std::make_unique<CDS_List>()), 0);
    EXPECT_EQ(table.Add(std::make_unique<CDS_List>()), 1);
    for (int32_t id = 0; id < table.Count(); id++)
        table.Detach(id);
}

TEST(DsIds, RealArgumentsRoundHalvesToEvenOrTruncate)
{
    // Ties go to the even neighbour when rounding: 2.5 gives 2 and 3.5 gives 4. Truncation drops
    // the fraction, so -0.6 rounds to -1 but truncates to 0. The largest int32, 2147483647, passes
    // unchanged; one more than that, one less than the smallest, or NaN gives -1, which names no
    // container.
    struct Case
    {
        double x;
        int32_t rounded;
        int32_t truncated;
    };
    const Case cases[] = {
        {2.5, 2, 2},
        {3.5, 4, 3},
        {-0.4, 0, 0},
        {-0.6, -1, 0},
        {0.5, 0, 0},
        {1.5, 2, 1},
        {7.0, 7, 7},
        {2147483647.0, 2147483647, 2147483647},
        {2147483648.0, -1, -1},
        {1e10, -1, -1},
        {-2147483649.0, -1, -1},
        {NAN, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DS_IdRound(c.x), c.rounded) << c.x;
        EXPECT_EQ(DS_IdTruncate(c.x), c.truncated) << c.x;
    }
}

TEST_F(DsTest, AnIdThatNamesNothingIsReportedOnlyByTheCheckedLookup)
{
    int32_t id = DS_List_New();
    DS_List_New();
    DsListTable().Detach(id);

    EXPECT_EQ(DsListTable().Get(id), nullptr);
    EXPECT_EQ(DsListTable().Get(2), nullptr); // equal to count
    EXPECT_EQ(DsListTable().Get(-1), nullptr);
    EXPECT_EQ(Reports(MISSING), 0);

    EXPECT_EQ(DsListTable().GetChecked(id), nullptr);
    EXPECT_EQ(DsListTable().GetChecked(2), nullptr);
    EXPECT_NE(DsListTable().GetChecked(1), nullptr);
    EXPECT_EQ(Reports(MISSING), 2);
    // Not fatal: the game goes on.
    EXPECT_FALSE(ScriptError.FatalErrorSeen);
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_NONE);
}

TEST_F(DsTest, DestroyReportsFreeSlotsExceptForListsAndMaps)
{
    struct Case
    {
        const char* kind;
        int32_t (*create)();
        void (*destroy)(int32_t);
        int freeSlotReports;
    };
    const Case cases[] = {
        {"list", DS_List_New, DS_List_Destroy, 0},
        {"map", DS_Map_New, DS_Map_DestroyId, 0},
        {"stack", DS_Stack_New, DS_Stack_Destroy, 1},
        {"queue", DS_Queue_New, DS_Queue_Destroy, 1},
        {"priority", DS_Priority_New, DS_Priority_Destroy, 1},
    };
    for (const Case& c : cases) {
        errors.Clear();
        int32_t id = c.create();
        c.destroy(id);
        EXPECT_EQ(Reports(MISSING), 0) << c.kind;
        c.destroy(id); // a free slot inside the table
        EXPECT_EQ(Reports(MISSING), c.freeSlotReports) << c.kind;
        c.destroy(1000000); // outside the table
        c.destroy(-1);
        // Both ids outside the table are reported for all five kinds, so a list ends at 0 + 2 = 2
        // reports and a stack at 1 + 2 = 3.
        EXPECT_EQ(Reports(MISSING), c.freeSlotReports + 2) << c.kind;
    }
}

// ---------------------------------------------------------------------------
// DS_CompareValues
// ---------------------------------------------------------------------------

ScriptValue Marked(double real, uint32_t mark)
{
    // The mark is combined with VALUE_REAL in the kind, and the real keeps the container's id. A
    // test for kind == VALUE_REAL therefore no longer matches a marked value.
    ScriptValue value = MakeReal(real);
    value.kind |= mark;
    return value;
}

TEST_F(DsTest, CompareValuesTable)
{
    struct Case
    {
        const char* what;
        ScriptValue a;
        ScriptValue b;
        // -1 means smaller and 0 equal, but 1 means either greater or simply not equal. NaN on
        // either side gives 1, as do two identical Int32 values, so swapping the arguments need
        // not flip the sign.
        int32_t order;
    };
    // Some rows turn on representation. 16777217 is 2^24 + 1, which a float cannot hold, so it
    // becomes 16777216 and the two are equal. 1e300 and -1e300 overflow a float to opposite
    // infinities, yet must stay ordered. The byte 0xC3 is 195 unsigned and sorts after 'z' (122);
    // as a signed char it would be -61 and sort before it.
    const Case cases[] = {
        {"smaller real", MakeReal(1), MakeReal(2), -1},
        {"greater real", MakeReal(2), MakeReal(1), 1},
        {"equal reals", MakeReal(0.25), MakeReal(0.25), 0},
        {"same in single precision", MakeReal(16777216), MakeReal(16777217), 0},
        {"within the precision", MakeReal(0.1), MakeReal(0.10000001), 0},
        {"NaN left", MakeReal(NAN), MakeReal(1), 1},
        {"NaN right", MakeReal(1), MakeReal(NAN), 1},
        {"beyond float range", MakeReal(1e300), MakeReal(-1e300), 1},
        {"real before string", MakeReal(5), MakeString("a"), -1},
        {"string after real", MakeString("a"), MakeReal(5), 1},
        {"strings", MakeString("a"), MakeString("b"), -1},
        {"strings reversed", MakeString("b"), MakeString("a"), 1},
        {"equal strings", MakeString("same"), MakeString("same"), 0},
        {"prefix is smaller", MakeString("ab"), MakeString("abc"), -1},
        {"bytes are unsigned", MakeString("\xC3\xA9"), MakeString("z"), 1},
        {"null text", MakeString(nullptr), MakeString(""), 1},
        {"equal pointers", MakePointer(HANDLE_BASE + 1), MakePointer(HANDLE_BASE + 1), 0},
        {"other pointers", MakePointer(HANDLE_BASE + 1), MakePointer(HANDLE_BASE + 2), 1},
        {"marked real never equal", Marked(3, NestedListMark), MakeReal(3), 1},
        {"real before marked real", MakeReal(3), Marked(3, NestedMapMark), -1},
        {"int32 never equal", MakeInt32(5), MakeInt32(5), 1},
        {"int64 never equal", MakeInt64(5), MakeInt64(5), 1},
        {"undefined never equal", MakeUndefined(), MakeUndefined(), 1},
        {"real before undefined", MakeReal(0), MakeUndefined(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DS_CompareValues(c.a, c.b), c.order) << c.what;
    // ReleaseValue needs a value it may change and the table is const, so each row is copied
    // first. The rows must not be compared again after this.
    for (Case c : cases) {
        ReleaseValue(&c.a);
        ReleaseValue(&c.b);
    }
}

TEST_F(DsTest, PrecisionIsStoredAsItsMagnitude)
{
    DS_SetPrecision(-0.5);
    EXPECT_EQ(DsPrecision, 0.5);
    // The limit itself is excluded: 1 and 1.4 differ by 0.4, less than 0.5, and count as equal,
    // while 1 and 1.5 differ by exactly 0.5 and do not. Kept as -0.5, the precision could not make
    // any two reals equal.
    EXPECT_EQ(DS_CompareValues(MakeReal(1), MakeReal(1.4)), 0);
    EXPECT_EQ(DS_CompareValues(MakeReal(1), MakeReal(1.5)), -1);

    // With precision 0 no two reals are equal, not even a number and itself.
    DS_SetPrecision(0);
    EXPECT_EQ(DS_CompareValues(MakeReal(3), MakeReal(3)), 1);
    CDS_List list;
    list.Add(MakeReal(3));
    EXPECT_EQ(list.FindIndex(MakeReal(3)), -1);
}

// ---------------------------------------------------------------------------
// Nested containers
// ---------------------------------------------------------------------------

TEST_F(DsTest, DestroyingAHolderDestroysWhatItOwnsToAnyDepth)
{
    // map -> list -> two maps, one of which owns another list.
    int32_t outer = DS_Map_New();
    // Maps and lists number their ids separately, so an inner map and a list here can share a
    // number. The mark on a stored id tells which table it belongs to.
    int32_t list = DS_List_New();
    int32_t innerA = DS_Map_New();
    int32_t innerB = DS_Map_New();
    int32_t deepList = DS_List_New();
    ASSERT_TRUE(DS_Map_AddList(outer, "list", list));
    DS_List_AddMap(list, innerA);
    DS_List_AddMap(list, innerB);
    ASSERT_TRUE(DS_Map_AddList(innerB, "deep", deepList));
    DS_Map_AddString(innerA, "text", "kept until the end");
    int32_t bystander = DS_List_New();

    DS_Map_DestroyId(outer);
    for (int32_t id : {outer, innerA, innerB})
        EXPECT_EQ(DS_Map_Get(id), nullptr) << "map " << id;
    for (int32_t id : {list, deepList})
        EXPECT_EQ(DsListTable().Get(id), nullptr) << "list " << id;
    EXPECT_NE(DsListTable().Get(bystander), nullptr);
    EXPECT_EQ(Reports(MISSING), 0);
}

TEST_F(DsTest, MarksHoldIdsSoAReusedIdIsDestroyedWithTheHolder)
{
    int32_t holder = DS_Map_New();
    int32_t first = DS_List_New();
    ASSERT_TRUE(DS_Map_AddList(holder, "owned", first));
    DS_List_Destroy(first);
    int32_t second = DS_List_New();
    // The rest of the test depends on the new list getting the freed id: the holder's mark still
    // carries that number and now names a list that was not added to it.
    ASSERT_EQ(second, first);

    DS_Map_ClearId(holder);
    EXPECT_EQ(DsListTable().Get(second), nullptr);
    // An id that names nothing at that moment is skipped silently.
    ASSERT_TRUE(DS_Map_AddList(holder, "again", DS_List_New()));
    // The list just added took id 0, the lowest free one, so this leaves the holder with a mark
    // that names a free slot.
    DS_List_Destroy(0);
    DS_Map_DestroyId(holder);
    EXPECT_EQ(Reports(MISSING), 0);
}

TEST_F(DsTest, MarksThatFormACycleOrNameTheHolderEndTheDestruction)
{
    // A list holding its own id, marked.
    int32_t self = DS_List_New();
    // The plain Real becomes an owned id once it is marked, so the list owns itself. A destruction
    // that followed the mark as if the list were still untouched would not end.
    CDS_List* list = DsListTable().Get(self);
    list->Add(MakeReal(self));
    list->MarkAs(0, NestedListMark);
    DS_List_Destroy(self);
    EXPECT_EQ(DsListTable().Get(self), nullptr);

    // A map and a list owning each other: clearing the list destroys the
    // map, whose mark names the list, so the list goes too.
    int32_t map = DS_Map_New();
    int32_t other = DS_List_New();
    DS_List_AddMap(other, map);
    ASSERT_TRUE(DS_Map_AddList(map, "back", other));
    DS_List_ClearId(other);
    EXPECT_EQ(DS_Map_Get(map), nullptr);
    EXPECT_EQ(DsListTable().Get(other), nullptr);

    // Clearing a map that names itself destroys it (its id held a map when
    // the mark was examined).
    int32_t loop = DS_Map_New();
    ScriptValue key = MakeString("me");
    ScriptValue value = Marked(loop, NestedMapMark);
    DS_Map_Get(loop)->Add(key, value);
    ReleaseValue(&key);
    DS_Map_ClearId(loop);
    EXPECT_EQ(DS_Map_Get(loop), nullptr);
}

TEST_F(DsTest, DeepNestingIsDestroyedWithoutRecursion)
{
    // Each list owns the next; a recursive destruction of this chain would
    // run out of stack.
    constexpr int32_t DEPTH = 100000;
    int32_t head = DS_List_New();
    int32_t previous = head;
    for (int32_t i = 1; i < DEPTH; i++) {
        int32_t id = DS_List_New();
        // Entry 0 of the previous list receives the new id as a marked Real, so list 0 owns list
        // 1, list 1 owns list 2, and so on up to 99999.
        CDS_List* holder = DsListTable().Get(previous);
        holder->Add(MakeReal(id));
        holder->MarkAs(0, NestedListMark);
        previous = id;
    }
    DS_List_Destroy(head);
    EXPECT_EQ(DsListTable().Get(head), nullptr);
    EXPECT_EQ(DsListTable().Get(previous), nullptr);
    EXPECT_EQ(DS_List_New(), 0);
}

TEST_F(DsTest, NestedValueCheckNamesTheKindItExpected)
{
    int32_t list = DS_List_New();
    int32_t map = DS_Map_New();
    // The id is truncated, not rounded: 0.9 still names list 0, where rounding would give 1, a
    // list that does not exist.
    EXPECT_TRUE(DS_CheckNestedValue(MakeReal(list + 0.9), NestedListMark));
    EXPECT_TRUE(DS_CheckNestedValue(MakeReal(map), NestedMapMark));
    EXPECT_EQ(errors.Reported(), "");

    EXPECT_FALSE(DS_CheckNestedValue(MakeReal(7), NestedListMark));
    EXPECT_TRUE(errors.Saw("Invalid list index for value"));
    EXPECT_FALSE(DS_CheckNestedValue(MakeReal(-1), NestedMapMark));
    // Map 0 exists, yet the text "0" is refused: a string is not converted to an id.
    Temp text("0");
    EXPECT_FALSE(DS_CheckNestedValue(text, NestedMapMark));
    EXPECT_EQ(Reports("Invalid map index for value"), 2);
}

} // namespace
