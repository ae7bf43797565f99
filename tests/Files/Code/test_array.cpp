/*
 * Exercises script arrays directly on local values, without running any byte code. An array counts
 * its holders and remembers one of them, by address, as its owner; the first tests follow both
 * through sharing, copying on write and release. Later ones cover failed reads and writes, nested
 * arrays and strings, and the growth of a row into its spare room and beyond. Values are released
 * by hand at the end of a test, since the arrays are counted and not tied to scope.
 */
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Value.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks neither bounds nor kind, so a test has to establish the row's length before it relies on
// this.
double RealAt(const ScriptValue& value, int32_t row, int32_t column)
{
    return value.arr->rows[row].elements[column].real;
}

TEST(ScriptArray, OneDimensionalWriteGrowsOneRow)
{
    ScriptValue a;
    ScriptValue seven = MakeReal(7);
    // Writing column 3 of an empty value makes a row of length 4, with columns 0 to 2 filled with
    // Real 0.
    ArraySet(&a, &seven, 3);
    ASSERT_EQ(a.kind, VALUE_ARRAY);
    EXPECT_EQ(a.arr->rowCount, 1);
    ASSERT_EQ(a.arr->rows[0].length, 4);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(a.arr->rows[0].elements[c].kind, VALUE_REAL);
        EXPECT_EQ(RealAt(a, 0, c), 0.0);
    }
    EXPECT_EQ(RealAt(a, 0, 3), 7.0);
    // The owner is the address of the variable itself, not of its contents, which is how a later
    // write tells a from another holder.
    EXPECT_EQ(a.arr->owner, &a);
    EXPECT_EQ(a.arr->count, 1);
    ReleaseValue(&a);
}

TEST(ScriptArray, TwoDimensionalWriteLeavesEarlierRowsEmpty)
{
    ScriptValue a;
    ScriptValue one = MakeReal(1);
    ArraySet(&a, &one, ArrayIndex(2, 5));
    ASSERT_EQ(a.arr->rowCount, 3);
    // Rows skipped by the write exist but have no block: length 0 and a null element pointer, so
    // code that walks the rows must go by the length.
    EXPECT_EQ(a.arr->rows[0].length, 0);
    EXPECT_EQ(a.arr->rows[0].elements, nullptr);
    EXPECT_EQ(a.arr->rows[1].length, 0);
    EXPECT_EQ(a.arr->rows[2].length, 6);
    EXPECT_EQ(RealAt(a, 2, 5), 1.0);
    ReleaseValue(&a);
}

TEST(ScriptArray, IndexThirtyTwoThousandIsTheNextRow)
{
    ScriptValue a;
    ScriptValue one = MakeReal(1);
    // A flat index carries both dimensions: 32000 is row 1, column 0, so the write leaves two rows
    // and the second has one element.
    ArraySet(&a, &one, 32000);
    EXPECT_EQ(a.arr->rowCount, 2);
    EXPECT_EQ(a.arr->rows[1].length, 1);
    ReleaseValue(&a);
}

TEST(ScriptArray, WriteThroughASharedCopyCopiesFirst)
{
    ScriptValue a;
    ScriptValue five = MakeReal(5), one = MakeReal(1);
    ArraySet(&a, &five, 0);
    ScriptArray* original = a.arr;

    ScriptValue b;
    // With ARRAY_NO_INDEX the whole value is assigned: b takes a share of the array, the count
    // goes from 1 to 2, and a stays the owner.
    ArraySet(&b, &a, ARRAY_NO_INDEX);
    EXPECT_EQ(b.arr, original);
    EXPECT_EQ(original->count, 2);

    ArraySet(&b, &one, 0);
    ASSERT_NE(b.arr, original) << "b is not the owner and the array is shared";
    EXPECT_EQ(b.arr->owner, &b);
    EXPECT_EQ(RealAt(b, 0, 0), 1.0);
    EXPECT_EQ(RealAt(a, 0, 0), 5.0) << "a is unchanged";
    EXPECT_EQ(original->count, 1) << "b let go of the shared array when it took its copy";
    EXPECT_EQ(original->owner, &a);

    // Releasing both frees both arrays (the leak checker sees any left).
    ReleaseValue(&b);
    ReleaseValue(&a);
}

TEST(ScriptArray, ACopyTakenFromAThreeWaySharedArrayLeavesTheOtherTwoSharing)
{
    ScriptValue a, b, c;
    ScriptValue five = MakeReal(5), one = MakeReal(1);
    ArraySet(&a, &five, 0);
    ScriptArray* original = a.arr;
    ArraySet(&b, &a, ARRAY_NO_INDEX);
    ArraySet(&c, &a, ARRAY_NO_INDEX);
    ASSERT_EQ(original->count, 3);

    // b is not the owner and three values hold the array, so b gets a copy and the count drops
    // from 3 to 2.
    ArraySet(&b, &one, 0);
    EXPECT_EQ(original->count, 2);
    EXPECT_EQ(c.arr, original);

    // With a gone, c holds the original alone and writes in place.
    ReleaseValue(&a);
    ArraySet(&c, &one, 1);
    EXPECT_EQ(c.arr, original);
    EXPECT_EQ(RealAt(c, 0, 0), 5.0);
    ReleaseValue(&b);
    ReleaseValue(&c);
}

TEST(ScriptArray, SoleHolderWritesInPlace)
{
    ScriptValue a;
    ScriptValue five = MakeReal(5), one = MakeReal(1);
    ArraySet(&a, &five, 0);
    ScriptArray* array = a.arr;

    // Shared into b, then a is released: b holds it alone, without owner.
    ScriptValue b;
    // The count goes to 2 here and back to 1 on the release, which also clears the owner because a
    // was it.
    ArraySet(&b, &a, ARRAY_NO_INDEX);
    ReleaseValue(&a);
    ASSERT_EQ(array->count, 1);
    ASSERT_EQ(array->owner, nullptr);

    ArraySet(&b, &one, 1);
    EXPECT_EQ(b.arr, array);
    EXPECT_EQ(array->owner, &b) << "ArraySet makes the writer the owner";
    ReleaseValue(&b);
}

TEST(ScriptArray, ElementRefWritesInPlaceWithoutTakingOwnership)
{
    ScriptValue a;
    ScriptValue five = MakeReal(5);
    ArraySet(&a, &five, 0);
    ScriptArray* array = a.arr;
    ScriptValue b;
    ArraySet(&b, &a, ARRAY_NO_INDEX);
    ReleaseValue(&a);

    // Unlike ArraySet, this hands out a pointer into the row for the caller to write through. The
    // row has grown to hold column 2, yet the owner stays null.
    ScriptValue* element = ArrayElementRef(&b, 2);
    ASSERT_NE(element, nullptr);
    *element = MakeReal(9);
    EXPECT_EQ(b.arr, array);
    EXPECT_EQ(array->owner, nullptr);
    EXPECT_EQ(RealAt(b, 0, 2), 9.0);
    // A negative index yields null, so the pointer has to be tested before it is used.
    EXPECT_EQ(ArrayElementRef(&b, -1), nullptr);
    ReleaseValue(&b);
}

TEST(ScriptArray, ElementRefTurnsAnyValueIntoAnArray)
{
    ScriptValue text = MakeString("was a string");
    // The string is replaced by a new array owned by the variable; row 1, column 1 needs two rows.
    ScriptValue* element = ArrayElementRef(&text, ArrayIndex(1, 1));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(text.kind, VALUE_ARRAY);
    EXPECT_EQ(text.arr->owner, &text);
    EXPECT_EQ(text.arr->rowCount, 2);
    ReleaseValue(&text);
}

TEST(ScriptArray, ReadsOutOfRangeFillTheErrorRecord)
{
    ScriptValue a;
    ScriptValue one = MakeReal(1);
    for (int i = 0; i < 3; i++)
        ArraySet(&a, &one, i);

    struct Case
    {
        int32_t index;
        int32_t row, column, rowCount, rowLength;
    };
    // The array is one row of three. Index 5 fails on the column and reports 0,5 against length 3;
    // row 4 does not exist, so its length is reported as -1.
    const Case cases[] = {
        {5, 0, 5, 1, 3},
        {-1, 0, -1, 1, 3},
        {ArrayIndex(4, 0), 4, 0, 1, -1},
    };
    for (const Case& c : cases) {
        // Resets the record for each case, so that a failure left from the case before cannot pass
        // for this one.
        ScriptError_Reset();
        // Starts as a string to show that a failed read overwrites the result with Real 0 rather
        // than leaving the old value.
        ScriptValue result = MakeString("old");
        EXPECT_FALSE(ArrayGet(&result, &a, c.index));
        EXPECT_EQ(result.kind, VALUE_REAL);
        EXPECT_EQ(result.real, 0.0);
        EXPECT_TRUE(ScriptError.ArrayIndexError.failed);
        EXPECT_EQ(ScriptError.ArrayIndexError.row, c.row);
        EXPECT_EQ(ScriptError.ArrayIndexError.column, c.column);
        EXPECT_EQ(ScriptError.ArrayIndexError.rowCount, c.rowCount);
        EXPECT_EQ(ScriptError.ArrayIndexError.rowLength, c.rowLength);
    }

    ScriptValue result;
    // Index 2 is the last valid one, the boundary opposite the failing cases.
    EXPECT_TRUE(ArrayGet(&result, &a, 2));
    EXPECT_EQ(result.real, 1.0);
    ReleaseValue(&a);
}

TEST(ScriptArray, GetSharesNestedArraysAndWholeValues)
{
    ScriptValue inner;
    ScriptValue one = MakeReal(1);
    ArraySet(&inner, &one, 0);
    ScriptValue outer;
    ArraySet(&outer, &inner, 0);
    // Storing an array as an element shares it: one count for inner and one for the slot in outer.
    // The read below adds a third.
    EXPECT_EQ(inner.arr->count, 2);

    ScriptValue read;
    EXPECT_TRUE(ArrayGet(&read, &outer, 0));
    EXPECT_EQ(read.arr, inner.arr);
    EXPECT_EQ(inner.arr->count, 3);

    ScriptValue whole;
    EXPECT_TRUE(ArrayGet(&whole, &outer, ARRAY_NO_INDEX));
    EXPECT_EQ(whole.arr, outer.arr);
    // Reading the whole value raises the count of outer only to 2, for the variables outer and
    // whole.
    EXPECT_EQ(outer.arr->count, 2);

    for (ScriptValue* v : {&read, &whole, &outer, &inner})
        ReleaseValue(v);
}

TEST(ScriptArray, IndexingANonArrayIsReportedWhenAnIndexIsGiven)
{
    test::RunErrorCapture errors;
    ScriptValue number = MakeReal(4);
    ScriptValue result;
    // Without an index a plain number is simply returned; only a given index, even 0, brings the
    // report below.
    EXPECT_TRUE(ArrayGet(&result, &number, ARRAY_NO_INDEX));
    EXPECT_EQ(result.real, 4.0);
    EXPECT_FALSE(errors.Saw("ERROR"));

    // The read still answers true here, so the return value alone does not reveal this error.
    EXPECT_TRUE(ArrayGet(&result, &number, 0));
    EXPECT_TRUE(errors.Saw("trying to index a variable which is not an array"));
}

TEST(ScriptArray, NegativeWritesStoreNothing)
{
    ScriptValue a;
    ScriptValue one = MakeReal(1);
    ArraySet(&a, &one, 0);
    // Cleared so that the failed flag checked below can only come from the negative write.
    ScriptError.ArrayIndexError = {};
    ArraySet(&a, &one, -5);
    EXPECT_TRUE(ScriptError.ArrayIndexError.failed);
    EXPECT_EQ(ScriptError.ArrayIndexError.column, -5);
    EXPECT_EQ(a.arr->rows[0].length, 1);
    ReleaseValue(&a);
}

TEST(ScriptArray, StringElementsAreCopiedAndFreed)
{
    ScriptValue a;
    ScriptValue text = MakeString("element");
    ArraySet(&a, &text, 0);
    // The element has its own text, so releasing the source value below leaves it readable.
    EXPECT_NE(a.arr->rows[0].elements[0].str, text.str);
    ArraySet(&a, &text, 0); // the old text is released, not leaked
    ReleaseValue(&text);
    EXPECT_STREQ(a.arr->rows[0].elements[0].str, "element");

    ScriptValue copy;
    // CopyValue copies in depth, down to the strings, where an ArraySet without an index would
    // only share the array.
    CopyValue(&copy, a);
    EXPECT_NE(copy.arr->rows[0].elements[0].str, a.arr->rows[0].elements[0].str);
    ReleaseValue(&a);
    ReleaseValue(&copy);
}

TEST(ScriptArray, CompiledElementReadReportsBounds)
{
    test::RunErrorCapture errors;
    ScriptValue a;
    ScriptValue one = MakeReal(1);
    ArraySet(&a, &one, 2);

    // The index operator gives a pointer to the element, or null after reporting a bad row or
    // column.
    ScriptValue* element = a[2];
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->real, 1.0);

    EXPECT_EQ(a[ArrayIndex(1, 0)], nullptr);
    EXPECT_TRUE(errors.Saw("first index out of bounds request 1 maximum size is 1"));

    errors.Clear();
    EXPECT_EQ(a[3], nullptr);
    EXPECT_TRUE(errors.Saw("second index out of bounds request 0,3 maximum size is 3"));

    errors.Clear();
    ScriptValue number = MakeReal(2);
    // For a value that is not an array the operator reports the error but returns the value
    // itself, not null.
    EXPECT_EQ(number[0], &number);
    EXPECT_TRUE(errors.Saw("trying to index variable that is not an array"));
    ReleaseValue(&a);
}

// Writes a[0 .. count - 1] = first, first + 1, ... one element at a time.
void Fill(ScriptValue* a, int count, double first)
{
    for (int i = 0; i < count; i++) {
        ScriptValue v = MakeReal(first + i);
        ArraySet(a, &v, i);
    }
}

// Fills the slots of row 0 past its length with a marker, as memory that
// the row's block took over from an earlier use would hold: the growth
// leaves that room unwritten.
void SoilSpareRoom(ScriptValue* a)
{
    ArrayRow& row = a->arr->rows[0];
    // A capacity below the length would turn the size below into a huge unsigned number.
    ASSERT_GE(row.capacity, row.length);
    // Slots that growth failed to initialise would keep these bytes and not read as 0.0.
    std::memset(static_cast<void*>(row.elements + row.length), 0xA5,
                sizeof(ScriptValue) * static_cast<size_t>(row.capacity - row.length));
}

TEST(ScriptArray, WritesPastTheLengthMakeTheSlotsTheyTakeInRealZero)
{
    // a[0..11] first, the spare room soiled; then one write past the end:
    // inside the spare room, at its last slot, or past it.
    enum class From
    {
        Length,
        Capacity,
    };
    struct Case
    {
        const char* name;
        From from;
        int32_t offset;
    };
    // With length 12 and a capacity of, say, 16, the columns written are 12, 14, 15, 16 and 516;
    // the last two need a larger block.
    const Case cases[] = {
        {"the next slot", From::Length, 0},           {"a gap inside the room", From::Length, 2},
        {"the room's last slot", From::Capacity, -1}, {"just past the room", From::Capacity, 0},
        {"far past the room", From::Capacity, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptValue a;
        Fill(&a, 12, 1);
        SoilSpareRoom(&a);
        // Both are read before the write, because growing changes them and the checks below need
        // the old length.
        const int32_t length = a.arr->rows[0].length;
        const int32_t capacity = a.arr->rows[0].capacity;
        // The gap case writes at length + 2, which lies inside the room only if at least three
        // slots are spare.
        ASSERT_GE(capacity - length, 3) << "room for a gap inside";
        int32_t column = (c.from == From::Length ? length : capacity) + c.offset;
        ScriptValue seven = MakeReal(7);
        ArraySet(&a, &seven, column);

        const ArrayRow& row = a.arr->rows[0];
        ASSERT_EQ(row.length, column + 1);
        ASSERT_GE(row.capacity, row.length);
        for (int i = 0; i < length; i++)
            ASSERT_EQ(RealAt(a, 0, i), i + 1) << "element " << i;
        // Only the skipped slots are checked: for column 14 these are 12 and 13.
        for (int i = length; i < column; i++) {
            ASSERT_EQ(row.elements[i].kind, VALUE_REAL) << "element " << i;
            ASSERT_EQ(RealAt(a, 0, i), 0.0) << "element " << i;
        }
        EXPECT_EQ(RealAt(a, 0, column), 7.0);
        ReleaseValue(&a);
    }
}

TEST(ScriptArray, ElementRefPastTheLengthGivesARealZeroSlot)
{
    ScriptValue a;
    Fill(&a, 10, 0);
    SoilSpareRoom(&a);
    // Column 11 of a row of 10 skips one slot, so both 10 and 11 must come out as Real 0, the
    // second before anything is written to it.
    ScriptValue* element = ArrayElementRef(&a, 11);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->kind, VALUE_REAL);
    EXPECT_EQ(element->real, 0.0);
    EXPECT_EQ(a.arr->rows[0].elements[10].kind, VALUE_REAL);
    EXPECT_EQ(RealAt(a, 0, 10), 0.0);
    ReleaseValue(&a);
}

TEST(ScriptArray, ACopyGrowsOnItsOwnPastTheRowsItCopied)
{
    // The copy's rows hold exactly the copied elements: appending to the
    // copy grows its own block and leaves the original's room alone.
    ScriptValue a;
    Fill(&a, 10, 0);
    // Without spare room in the original, an append that wrongly used its block could go
    // unnoticed.
    ASSERT_GT(a.arr->rows[0].capacity, 10) << "the original has spare room";
    ScriptValue b;
    ArraySet(&b, &a, ARRAY_NO_INDEX);
    ScriptValue one = MakeReal(1);
    ArraySet(&b, &one, 0); // b takes its copy
    ASSERT_NE(b.arr, a.arr);
    ScriptValue nine = MakeReal(99);
    // Column 10 is the first past the ten copied elements, so the copy's row has to grow; the next
    // write adds a second row to b alone.
    ArraySet(&b, &nine, 10);
    ArraySet(&b, &nine, ArrayIndex(1, 2));

    EXPECT_EQ(b.arr->rows[0].length, 11);
    EXPECT_EQ(RealAt(b, 0, 10), 99.0);
    EXPECT_EQ(RealAt(b, 1, 2), 99.0);
    EXPECT_EQ(a.arr->rows[0].length, 10) << "the original is unchanged";
    EXPECT_EQ(a.arr->rowCount, 1);
    EXPECT_EQ(RealAt(a, 0, 0), 0.0);
    ReleaseValue(&b);
    ReleaseValue(&a);
}

TEST(ScriptArray, FillingOneByOneKeepsEveryElement)
{
    ScriptValue a;
    // 5000 stays below 32000, so everything lands in row 0, which has to grow many times without
    // losing or shifting an element.
    for (int i = 0; i < 5000; i++) {
        ScriptValue v = MakeReal(i);
        ArraySet(&a, &v, i);
    }
    ASSERT_EQ(a.arr->rows[0].length, 5000);
    for (int i = 0; i < 5000; i++)
        ASSERT_EQ(RealAt(a, 0, i), i);
    ReleaseValue(&a);
}

} // namespace
