// The containers' text forms: golden texts, round trips, the legacy form
// and malformed texts.
#include "Files/Code/Code_Array.h"
#include "Files/Support/Support_DsText.h"

#include "DsTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using dstest::DsTest;
using dstest::Hex;
using dstest::Show;
using dstest::Temp;

// The text a write left in its result.
template <typename T> std::string Written(const T& container)
{
    // The characters are copied into the returned std::string before this value goes out of scope
    // and releases its text.
    Temp result(MakeUndefined());
    container.WriteText(&result);
    const ScriptValue& value = result;
    EXPECT_EQ(value.kind, VALUE_STRING);
    return value.kind == VALUE_STRING && value.str != nullptr ? value.str : "<none>";
}

std::string Written(CDS_Map& map)
{
    Temp result(MakeUndefined());
    map.WriteText(&result);
    const ScriptValue& value = result;
    return value.kind == VALUE_STRING && value.str != nullptr ? value.str : "<none>";
}

// An array value of one row holding `elements`, which it takes over. The
// array has no owner until a value shares it.
ScriptValue ArrayOf(std::vector<ScriptValue> elements)
{
    ScriptValue value;
    value.kind = VALUE_ARRAY;
    value.arr = ScriptArray_New(nullptr);
    int32_t column = 0;
    for (ScriptValue& element : elements) {
        // Elements go into row 0 from column 0 on. Each is released right after it is stored, so
        // the array has to have its own hold on it by then.
        ArraySetElement(&value, element, column++);
        ReleaseValue(&element);
    }
    return value;
}

TEST_F(DsTest, TextFormsMatchTheirGoldenTexts)
{
    CDS_Stack stack;
    stack.Push(Temp(1.0));
    // Numbers are written low byte first: 65000000 is the tag 101, 01000000 the count, 00000000
    // the kind of a Real, and the last sixteen digits are 1.0.
    EXPECT_EQ(Written(stack), "650000000100000000000000000000000000F03F");

    CDS_List list;
    // 2D01 is 0x12D, the tag 301, followed by a count of 0.
    EXPECT_EQ(Written(list), "2D01000000000000");

    CDS_Map map;
    map.Add(Temp("a"), Temp(1.0));
    // A map record has three fields. The first digit adds 1 for a text key and 2 for a text value,
    // then come key and value in hex: 61 is "a" and 3FF0 is 1.0 with its high byte first and its
    // zero tail dropped.
    EXPECT_EQ(Written(map), "1:61:3FF0");
    CDS_Map other;
    other.Add(Temp(2.0), Temp("b"));
    EXPECT_EQ(Written(other), "2:40:62");
    CDS_Map empty;
    EXPECT_EQ(Written(empty), "");

    // Three enqueues and a dequeue: tail 3, head 1, capacity 16, 16 slots.
    CDS_Queue queue;
    queue.Enqueue(Temp(1.0));
    queue.Enqueue(Temp(2.0));
    queue.Enqueue(Temp(3.0));
    queue.Dequeue();
    Hex expected;
    // The dequeued 1.0 is still in slot 0 and is written with the rest, because every slot of the
    // block goes out and the head tells which ones count. The unused slots are written as Real 0.
    expected.Int(201).Int(3).Int(1).Int(16);
    for (double v : {1.0, 2.0, 3.0})
        expected.Int(0).Real(v);
    for (int i = 3; i < 16; i++)
        expected.Int(0).Real(0.0);
    EXPECT_EQ(Written(queue), expected.Text());
    CDS_Queue read;
    ASSERT_TRUE(read.ReadText(expected.Text().c_str(), false));
    // Tail 3 less head 1 leaves two entries, so the written 1.0 comes back as a slot but not as an
    // entry.
    EXPECT_EQ(read.Size(), 2);
    EXPECT_EQ(Show(*read.Head()), "2.000000");

    // A grid writes column by column.
    CDS_Grid grid(2, 3);
    for (int x = 0; x < 2; x++)
        for (int y = 0; y < 3; y++)
            grid.SetCell(x, y, Temp(10.0 * x + y));
    Hex cells;
    cells.Int(601).Int(2).Int(3);
    for (double v : {0.0, 1.0, 2.0, 10.0, 11.0, 12.0})
        cells.Int(0).Real(v);
    EXPECT_EQ(Written(grid), cells.Text());

    // A priority queue: every priority, then every value.
    CDS_Priority priority;
    priority.Add(Temp("x"), Temp(5.0));
    // After the tag 501 and the count come the priority, kind 0 with 5.0, and then the value, kind
    // 1 with its text.
    EXPECT_EQ(Written(priority), Hex().Int(501).Int(1).Int(0).Real(5).Int(1).Str("x").Text());
}

TEST_F(DsTest, MapTextFieldsAndRecords)
{
    struct Case
    {
        double real;
        const char* field;
    };
    // Zero bytes at the end are dropped whole: 2.0 is 4000000000000000 and shrinks to 40, and 0.0
    // shrinks to nothing. Negative zero keeps its sign byte 80, and 0.1 needs all eight bytes.
    const Case cases[] = {{1.0, "3FF0"}, {0.5, "3FE0"}, {2.0, "40"},
                          {-0.0, "80"},  {0.0, ""},     {0.1, "3FB999999999999A"}};
    for (const Case& c : cases) {
        CDS_Map map;
        map.Add(Temp("k"), Temp(c.real));
        EXPECT_EQ(Written(map), std::string("1:6B:") + c.field) << c.real;
    }

    // Other kinds go as their payload bytes; addresses never.
    CDS_Map kinds;
    kinds.Add(Temp("i"), MakeInt64(0x0102));
    kinds.Add(Temp("u"), MakeUndefined());
    ScriptValue array = ArrayOf({MakeReal(1)});
    kinds.Add(Temp("a"), array);
    ReleaseValue(&array);
    ScriptValue marked = MakeString("t");
    // The mark makes the kind differ from a plain String, so the record below has neither the text
    // bit in its first digit nor any payload.
    marked.kind |= NestedListMark;
    kinds.Add(Temp("m"), marked);
    ReleaseValue(&marked);
    kinds.Add(Temp("\xC3\xA9"), Temp(""));
    kinds.Add(Temp("p"), MakePointer(0x1234)); // a handle, not an address
    std::string text = Written(kinds);
    // Each record is searched for on its own, so this check does not depend on the order in which
    // the map writes them.
    for (const char* record : {"1:69:0000000000000102", "1:75:", "1:61:", "1:6D:", "3:C3A9:", "1:70:0000000000001234"})
        EXPECT_NE(text.find(record), std::string::npos) << record << " in " << text;
    // Six records are joined by five commas, with none at the end.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 5);

    // Read back: Reals and Strings as they were; the others as Reals.
    CDS_Map copy;
    EXPECT_TRUE(copy.ReadText(text.c_str()));
    EXPECT_EQ(copy.Size(), 6);
    EXPECT_EQ(Show(copy.Find(Temp("i"))->value), "0.000000"); // the bit pattern 0x102 as a double
    // The first digit of the record says the value is no text, so the kind Int64 is lost. The
    // eight bytes survive as the bits of the Real, which is why i64 still reads 0x0102.
    EXPECT_EQ(copy.Find(Temp("i"))->value.i64, 0x0102);
    EXPECT_EQ(Show(copy.Find(Temp("a"))->value), "0.000000");
    EXPECT_EQ(Show(copy.Find(Temp("\xC3\xA9"))->value), "\"\"");
    // Kinds were lost in reading but bytes were not, so writing the copy gives the same text
    // again.
    EXPECT_EQ(Written(copy), text);
}

TEST_F(DsTest, MapTextIsReadWithoutValidation)
{
    struct Case
    {
        const char* text;
        int32_t size;
        const char* key; // a text key, or null for the Real 1
        const char* value;
    };
    // A missing or odd digit is made up rather than refused. 3FF becomes the bytes 3F F0, which is
    // 1.0, and 4 becomes 40, which is 2.0; in a text the lone digit of 686 is dropped, leaving
    // "h". Fields after the third start another record, so 0:3FF0:40:99:99 makes two entries, and
    // "1" alone makes one entry whose other fields are empty.
    const Case cases[] = {
        {"0:3FF0:40", 1, nullptr, "2.000000"},
        {"0:3FF:40", 1, nullptr, "2.000000"},                      // a lone digit is a high half
        {"0:3FF000000000000000000099:40", 1, nullptr, "2.000000"}, // digits past 16 ignored
        {"0:3ff0:40", 1, nullptr, "2.000000"},                     // either case
        {"1:6B:4", 1, "k", "2.000000"},
        {"3:6B:6869", 1, "k", "\"hi\""},
        {"3:6B:686", 1, "k", "\"h\""},                     // an odd digit left over
        {"0:3FF0:3FF0,0:3FF0:40", 2, nullptr, "1.000000"}, // stored twice, the first wins
        {"0:3FF0:40,", 1, nullptr, "2.000000"},
        {"0:3FF0:40:99:99", 2, nullptr, "2.000000"},
        {"1", 1, nullptr, nullptr},
        {"1:", 1, nullptr, nullptr},
        {"2:3FF0", 1, nullptr, "\"\""},
        {"", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CDS_Map map;
        // The old entry shows that reading empties the map first, even when the text is empty.
        map.Add(Temp("old"), Temp(1.0));
        EXPECT_TRUE(map.ReadText(c.text)) << c.text;
        EXPECT_EQ(map.Size(), c.size) << c.text;
        EXPECT_EQ(map.Find(Temp("old")), nullptr) << c.text;
        // Without an expected value the case checks the size and the loss of the old entry,
        // nothing more.
        if (c.value == nullptr)
            continue;
        // Cases with a null key store under 3FF0, the Real 1.
        DsMapEntry* entry = c.key != nullptr ? map.Find(Temp(c.key)) : map.Find(Temp(1.0));
        ASSERT_NE(entry, nullptr) << c.text;
        EXPECT_EQ(Show(entry->value), c.value) << c.text;
    }
    CDS_Map map;
    // A null text reads like an empty one: it succeeds and leaves no entries.
    EXPECT_TRUE(map.ReadText(nullptr));
    EXPECT_EQ(map.Size(), 0);
}

TEST_F(DsTest, MapTextDropsMarksAndLeavesNestedMapsAlone)
{
    int32_t holder = DS_Map_New();
    int32_t inner = DS_Map_New();
    DS_Map_AddList(holder, "l", DS_List_New());
    ScriptValue markedMap = MakeReal(inner);
    markedMap.kind |= NestedMapMark;
    // The map entry is marked by hand, so before the text is read the holder owns both the list
    // and the inner map.
    DS_Map_Get(holder)->Add(Temp("m"), markedMap);

    // A record tells only text from no text, so the marks are lost as soon as the map is written.
    std::string text = Written(*DS_Map_Get(holder));
    ASSERT_TRUE(DS_Map_Get(holder)->ReadText(text.c_str()));
    // Reading removed the old entries without destroying what they named.
    EXPECT_NE(DS_Map_Get(inner), nullptr);
    // Id 0 is the nested list, the first list made in this test.
    EXPECT_NE(DsListTable().Get(0), nullptr);
    EXPECT_EQ(DS_Map_Get(holder)->Find(Temp("m"))->value.kind, VALUE_REAL);
    // The id is still there as a number, but without its mark it no longer makes the holder the
    // owner.
    EXPECT_EQ(DS_Map_Get(holder)->Find(Temp("m"))->value.real, inner);
    DS_Map_DestroyId(holder);
    EXPECT_NE(DS_Map_Get(inner), nullptr); // no longer owned
}

TEST_F(DsTest, ByteStreamFormsRoundTripEveryKind)
{
    // Values of every kind, nested arrays and marks included.
    std::vector<ScriptValue> values;
    values.push_back(MakeReal(-2.5));
    values.push_back(MakeString("text"));
    values.push_back(MakeString(""));
    values.push_back(MakeString(nullptr));
    values.push_back(MakeInt64(77));
    values.push_back(MakeInt32(5));
    values.push_back(MakeUndefined());
    ScriptValue marked = MakeReal(3);
    marked.kind |= NestedMapMark;
    values.push_back(marked);
    ScriptValue inner = ArrayOf({MakeReal(1), MakeString("in")});
    // ArrayOf takes over inner and releases it, so inner must not be released again here.
    values.push_back(ArrayOf({inner, MakeReal(2)}));
    ScriptValue rows = ArrayOf({});
    // The index names row 2, column 1, so storing there has to create two empty rows before it.
    ArraySetElement(&rows, MakeReal(9), ArrayIndex(2, 1)); // rows 0 and 1 empty
    values.push_back(rows);

    CDS_List list;
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_Priority priority;
    CDS_Grid grid(2, 5);
    for (size_t i = 0; i < values.size(); i++) {
        list.Add(values[i]);
        stack.Push(values[i]);
        queue.Enqueue(values[i]);
        // The priority is taken from the other end of the ten values, 9 for 0 and 8 for 1, so each
        // kind is written once as a priority too.
        priority.Add(values[i], values[values.size() - 1 - i]);
        // Ten values fill the 2 by 5 grid exactly: value 7 goes to column 1, row 3.
        grid.SetCell(static_cast<int64_t>(i % 2), static_cast<int64_t>(i / 2), values[i]);
    }
    // The sources are released before anything is written, so the containers have to hold values
    // of their own.
    for (ScriptValue& value : values)
        ReleaseValue(&value);

    CDS_List listCopy;
    CDS_Stack stackCopy;
    CDS_Queue queueCopy;
    CDS_Priority priorityCopy;
    CDS_Grid gridCopy(0, 0);
    ASSERT_TRUE(listCopy.ReadText(Written(list).c_str(), false));
    ASSERT_TRUE(stackCopy.ReadText(Written(stack).c_str(), false));
    ASSERT_TRUE(queueCopy.ReadText(Written(queue).c_str(), false));
    ASSERT_TRUE(priorityCopy.ReadText(Written(priority).c_str(), false));
    ASSERT_TRUE(gridCopy.ReadText(Written(grid).c_str(), false));
    // Comparing a second writing covers all five containers without walking them. It cannot show
    // what the first writing already dropped, which the checks below do for the list.
    EXPECT_EQ(Written(listCopy), Written(list));
    EXPECT_EQ(Written(stackCopy), Written(stack));
    EXPECT_EQ(Written(queueCopy), Written(queue));
    EXPECT_EQ(Written(priorityCopy), Written(priority));
    EXPECT_EQ(Written(gridCopy), Written(grid));

    // What came back: Int64 and the other payload-less kinds as 0, texts as
    // texts (a missing one as an empty one), marks kept, arrays rebuilt.
    EXPECT_EQ(listCopy.GetItem(4)->kind, VALUE_INT64);
    EXPECT_EQ(listCopy.GetItem(4)->i64, 0);
    EXPECT_EQ(Show(*listCopy.GetItem(2)), "\"\"");
    EXPECT_EQ(Show(*listCopy.GetItem(3)), "\"\"");
    EXPECT_EQ(listCopy.GetItem(7)->kind, VALUE_REAL | NestedMapMark);
    EXPECT_EQ(listCopy.GetItem(7)->real, 3);
    const ScriptValue& nested = *listCopy.GetItem(8);
    ASSERT_EQ(nested.kind, VALUE_ARRAY);
    // A rebuilt array belongs to the list's own slot and has that one holder, so its count is 1.
    EXPECT_EQ(nested.arr->owner, &nested);
    EXPECT_EQ(nested.arr->count, 1);
    EXPECT_EQ(Show(nested.arr->rows[0].elements[0].arr->rows[0].elements[1]), "\"in\"");
    // Empty rows are written as well, so the 9 stays in row 2 instead of moving up to row 0.
    EXPECT_EQ(listCopy.GetItem(9)->arr->rowCount, 3);
    EXPECT_EQ(listCopy.GetItem(9)->arr->rows[2].elements[1].real, 9);
    EXPECT_EQ(gridCopy.Width(), 2);
    EXPECT_EQ(gridCopy.Height(), 5);
}

TEST_F(DsTest, AnArrayInsideItselfIsWrittenWithoutRows)
{
    ScriptValue array = ArrayOf({MakeReal(1)});
    // With the owner set, the next line stores into this very array. A store into a private copy
    // would leave no loop to test.
    array.arr->owner = &array;
    ArraySetElement(&array, array, 1); // the array now holds itself
    CDS_Stack stack;
    stack.Push(array);
    std::string text = Written(stack);
    // The outer array's row holds 1, then the array again with no rows.
    EXPECT_EQ(text, Hex().Int(101).Int(1).Int(2).Int(1).Int(2).Int(0).Real(1).Int(2).Int(0).Text());
    CDS_Stack copy;
    ASSERT_TRUE(copy.ReadText(text.c_str(), false));
    // The loop does not come back: the reader builds a separate inner array without rows.
    EXPECT_EQ(copy.Top()->arr->rows[0].elements[1].arr->rowCount, 0);

    // Break the loop so that the array is freed.
    ArraySetElement(&array, MakeReal(0), 1);
    // Had the element still pointed at its own array, the array would hold itself and this release
    // could not bring its count to zero.
    ReleaseValue(&array);
}

TEST_F(DsTest, LegacyRecordsCarryARealAndATextEach)
{
    Hex text;
    // Each legacy record has kind, real and text whatever its kind. Read in the normal form, kind
    // 1 takes the low half of 7.0, which is 0, as the length of an empty text, and the high half
    // 0x401C0000 as the next kind, which names nothing.
    text.Int(301).Int(3);
    text.Int(1).Real(7).Str("hi");  // a String takes the text
    text.Int(0).Real(2.5).Str("x"); // a Real its real
    text.Int(3).Real(4).Str("");    // other kinds nothing
    CDS_List list;
    ASSERT_TRUE(list.ReadText(text.Text().c_str(), true));
    EXPECT_EQ(Show(*list.GetItem(0)), "\"hi\"");
    EXPECT_EQ(Show(*list.GetItem(1)), "2.500000");
    // Kind 3 is an Int64. The 4 in its record is not used, so it reads as 0, as in the normal
    // form.
    EXPECT_EQ(Show(*list.GetItem(2)), "int64 0");
    // The same text in the normal form is malformed.
    EXPECT_FALSE(list.ReadText(text.Text().c_str(), false));
    // The three entries come from the first reading; the refused one left them in place.
    EXPECT_EQ(list.Size(), 3);
}

TEST_F(DsTest, AGridWithoutCellsWritesAndReadsItsSizeOnly)
{
    // The huge width costs nothing because the number of cells is 0. A reader that held the width
    // alone against the length of the text would refuse this grid.
    CDS_Grid wide(2000000000, 0);
    std::string text = Written(wide);
    EXPECT_EQ(text, Hex().Int(601).Int(2000000000).Int(0).Text());
    CDS_Grid copy(1, 1);
    ASSERT_TRUE(copy.ReadText(text.c_str(), false));
    EXPECT_EQ(copy.Width(), 2000000000);
    EXPECT_EQ(copy.Height(), 0);
}

TEST_F(DsTest, ReadingTakesOnlyItsOwnTag)
{
    CDS_List list;
    list.Add(Temp(1.0));
    std::string listText = Written(list);
    CDS_Stack stack;
    stack.Push(Temp("kept"));
    // The list's tag is 301 and a stack takes 101. The refusal has to come before the old entries
    // are cleared, as the next two checks show.
    EXPECT_FALSE(stack.ReadText(listText.c_str(), false));
    EXPECT_EQ(stack.Size(), 1);
    EXPECT_EQ(Show(*stack.Top()), "\"kept\"");
    CDS_Queue queue;
    CDS_Priority priority;
    CDS_Grid grid(1, 1);
    EXPECT_FALSE(queue.ReadText(listText.c_str(), false));
    EXPECT_FALSE(priority.ReadText(listText.c_str(), false));
    EXPECT_FALSE(grid.ReadText(listText.c_str(), false));
    EXPECT_FALSE(list.ReadText(Written(stack).c_str(), false));
    EXPECT_EQ(list.Size(), 1);
}

TEST_F(DsTest, MalformedTextsAreRefusedAndChangeNothing)
{
    // Wraps the Real 1 in the given number of arrays, each with one row of one element, to test
    // the depth limit from both sides.
    auto deep = [](int depth) {
        Hex text;
        text.Int(301).Int(1);
        for (int i = 0; i < depth; i++)
            text.Int(2).Int(1).Int(1); // an array of one row of one element
        text.Int(0).Real(1);
        return text.Text();
    };
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Each text breaks one length, count or kind. Counts have to be held against what is left of
    // the text before room is made for them, or a count of 0x7FFFFFFF would ask for a huge block
    // on the strength of a few bytes.
    const Case lists[] = {
        {"count past the text", Hex().Int(301).Int(2).Int(0).Real(1).Text()},
        {"huge count", Hex().Int(301).Int(0x7FFFFFFF).Int(0).Real(1).Text()},
        {"negative count", Hex().Int(301).Int(-1).Text()},
        {"no count", Hex().Int(301).Text()},
        {"real cut short", Hex().Int(301).Int(1).Int(0).Byte(0).Byte(0).Text()},
        {"text length past the end", Hex().Int(301).Int(1).Int(1).Int(50).Byte('a').Text()},
        {"negative text length", Hex().Int(301).Int(1).Int(1).Int(-4).Text()},
        {"no kind", Hex().Int(301).Int(1).Text()},
        {"kind that names nothing", Hex().Int(301).Int(1).Int(7).Text()},
        {"marked kind that names nothing", Hex().Int(301).Int(1).Int(0x40010000).Real(1).Text()},
        {"huge row count", Hex().Int(301).Int(1).Int(2).Int(0x7FFFFFFF).Int(0).Text()},
        {"negative row count", Hex().Int(301).Int(1).Int(2).Int(-1).Text()},
        {"huge element count", Hex().Int(301).Int(1).Int(2).Int(1).Int(0x40000000).Int(0).Text()},
        {"negative element count", Hex().Int(301).Int(1).Int(2).Int(1).Int(-3).Text()},
        {"element cut short", Hex().Int(301).Int(1).Int(2).Int(1).Int(1).Int(1).Int(9).Text()},
        {"arrays nested too deep", deep(DS_TEXT_MAX_DEPTH + 1)},
    };
    for (const Case& c : lists) {
        CDS_List list;
        // An entry put in beforehand shows that a text is checked to its end before the list is
        // touched, even when the fault is in its last record.
        list.Add(Temp("kept"));
        EXPECT_FALSE(list.ReadText(c.text.c_str(), false)) << c.what;
        // The size is asserted, not just expected, because the next line reads entry 0.
        ASSERT_EQ(list.Size(), 1) << c.what;
        EXPECT_EQ(Show(*list.GetItem(0)), "\"kept\"") << c.what;
    }
    // The deepest nesting a write makes is read.
    CDS_List list;
    EXPECT_TRUE(list.ReadText(deep(DS_TEXT_MAX_DEPTH).c_str(), false));

    // The numbers after the tag are tail, head and capacity. Kind 5 has no payload, so each Int(5)
    // is one whole slot.
    const Case queues[] = {
        {"head past tail", Hex().Int(201).Int(1).Int(2).Int(2).Int(5).Int(5).Text()},
        {"tail past capacity", Hex().Int(201).Int(3).Int(0).Int(2).Int(5).Int(5).Text()},
        {"negative head", Hex().Int(201).Int(1).Int(-1).Int(2).Int(5).Int(5).Text()},
        {"capacity past the text", Hex().Int(201).Int(0).Int(0).Int(3).Int(5).Int(5).Text()},
    };
    for (const Case& c : queues) {
        CDS_Queue queue;
        queue.Enqueue(Temp(8.0));
        EXPECT_FALSE(queue.ReadText(c.text.c_str(), false)) << c.what;
        EXPECT_EQ(queue.Size(), 1) << c.what;
    }

    // In 32 bits 0x10000 times 0x10000 wraps to 0, and both -1 times -1 and 0x7FFFFFFF squared
    // come to 1, which the single cell in the text would satisfy. Each side has to be checked, and
    // the product taken in a wider type.
    const Case grids[] = {
        {"negative width", Hex().Int(601).Int(-1).Int(-1).Int(5).Text()},
        {"cells past the text", Hex().Int(601).Int(2).Int(1).Int(5).Text()},
        {"size that wraps round", Hex().Int(601).Int(0x10000).Int(0x10000).Int(5).Text()},
        {"huge size", Hex().Int(601).Int(0x7FFFFFFF).Int(0x7FFFFFFF).Int(5).Text()},
    };
    for (const Case& c : grids) {
        CDS_Grid grid(1, 2);
        EXPECT_FALSE(grid.ReadText(c.text.c_str(), false)) << c.what;
        // None of the refused texts has a height of 2, so this shows that the old size is kept.
        EXPECT_EQ(grid.Height(), 2) << c.what;
    }

    // Room for the priorities but not for the values.
    CDS_Priority priority;
    // A count of 2 needs four records, two priorities and two values; three are one value short.
    EXPECT_FALSE(priority.ReadText(Hex().Int(501).Int(2).Int(5).Int(5).Int(5).Text().c_str(), false));
    EXPECT_TRUE(priority.ReadText(Hex().Int(501).Int(2).Int(5).Int(5).Int(5).Int(5).Text().c_str(), false));
    EXPECT_EQ(priority.Size(), 2);
    // Legacy records need their real and text too.
    CDS_Stack stack;
    // The second record is a bare kind. That would do in the normal form, but a legacy record also
    // needs its eight bytes of real and its text.
    EXPECT_FALSE(stack.ReadText(Hex().Int(101).Int(2).Int(0).Real(1).Str("").Int(5).Text().c_str(), true));
    EXPECT_TRUE(stack.ReadText(Hex().Int(101).Int(1).Int(0).Real(1).Str("").Text().c_str(), true));
    EXPECT_EQ(stack.Size(), 1);
}

TEST_F(DsTest, HexTextsAreReadAsTheByteStreamDecodesThem)
{
    // Either case; a trailing odd digit is dropped; bytes after the record
    // are ignored; an empty or missing text is not a container's.
    CDS_Stack stack;
    // This is the golden stack text with its last letter in lower case and a stray 7 behind it.
    EXPECT_TRUE(stack.ReadText("650000000100000000000000000000000000f03f7", false));
    EXPECT_EQ(Show(*stack.Top()), "1.000000");
    // The count is 0 and FFFF lies past the end of the record. Reading succeeds and clears the 1.0
    // read before.
    EXPECT_TRUE(stack.ReadText("6500000000000000FFFF", false));
    EXPECT_TRUE(stack.Empty());
    EXPECT_FALSE(stack.ReadText("", false));
    EXPECT_FALSE(stack.ReadText(nullptr, false));
    // Without hex digits there is no tag to read.
    EXPECT_FALSE(stack.ReadText("zz", false));
}

TEST_F(DsTest, ListReadClearsTheOldEntriesAsAClearDoes)
{
    int32_t id = DS_List_New();
    int32_t nested = DS_Map_New();
    // The entry gets the map mark, so clearing the list also destroys the map it names.
    DS_List_AddMap(id, nested);
    CDS_List* list = DsListTable().Get(id);

    // The new entries keep their marks; the old entry's map is destroyed.
    CDS_List source;
    source.Add(Temp(5.0));
    // The mark goes into the text with the kind, unlike in a map's text, so it comes back when the
    // list is read.
    source.MarkAs(0, NestedListMark);
    ASSERT_TRUE(list->ReadText(Written(source).c_str(), false));
    EXPECT_EQ(DS_Map_Get(nested), nullptr);
    EXPECT_EQ(list->GetItem(0)->kind, VALUE_REAL | NestedListMark);

    // A list that names itself is destroyed by the clear, and the read ends
    // there: the containers its new text names are left alone.
    int32_t keep = DS_List_New();
    CDS_List named;
    named.Add(MakeReal(keep));
    named.MarkAs(0, NestedListMark);
    // The list now holds its own id. With the list mark on it, clearing the list destroys the list
    // in the middle of its own reading.
    list->Set(0, MakeReal(id), nullptr);
    list->MarkAs(0, NestedListMark);
    EXPECT_TRUE(list->ReadText(Written(named).c_str(), false));
    // The list is looked up by id because the pointer is dead after the read, which still reports
    // success. The list named by the new text survives since its entry was never taken in.
    EXPECT_EQ(DsListTable().Get(id), nullptr);
    EXPECT_NE(DsListTable().Get(keep), nullptr);
}

} // namespace
