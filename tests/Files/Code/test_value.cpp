/*
 * Checks the script value type: how it turns into text and console output, how it compares, how it
 * is copied, shared and released, and how it converts to numbers. Values own their text, while
 * arrays are counted and record one owner, so the tests follow pointers and counts as well as
 * contents. FillRow builds the arrays, and TextOf and DumpOf turn the two printing paths into
 * strings that can be compared. Values that hold a text or an array have to be released by the
 * test that made them.
 */
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Function.h"
#include "Platform/MemoryManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Makes `array` a one-row array holding `count` reals 1, 2, 3, ... Filled
// in place: the array records its owner's address, so an owner must not be
// returned by value.
void FillRow(ScriptValue* array, int count)
{
    // A fresh value starts undefined, and the first ArraySet turns it into an array. The plain
    // index i addresses row 0, and element i holds i + 1.
    for (int i = 0; i < count; i++) {
        ScriptValue element = MakeReal(i + 1);
        ArraySet(array, &element, i);
    }
}

// A buffer that nothing was written to may have a null start, which reads as an empty text. The
// text is copied out before the buffer is freed.
std::string TextOf(const ScriptValue& value)
{
    TextBuffer buffer;
    ValueToText(&buffer, value);
    std::string text = buffer.start != nullptr ? buffer.start : "";
    TextBuffer_Free(&buffer);
    return text;
}

// Uses the console form, which differs from the one TextOf gives: 2.5 is "2.500000" here and
// "2.50" there.
std::string DumpOf(const ScriptValue& value)
{
    test::RecordingConsole console;
    PrintScriptValue(&console, value);
    return console.text;
}

TEST(ScriptValue, IsSixteenBytesAndStartsUndefined)
{
    ScriptValue value;
    EXPECT_EQ(sizeof value, 16u);
    EXPECT_EQ(value.kind, VALUE_UNDEFINED);
    EXPECT_EQ(value.i64, 0);
}

// Whole reals print without decimals, others with two. 0.125 is exact in binary, so it is a true
// tie and goes to the even digit, 0.12; -0.126 is past the tie and gives -0.13. The table holds no
// texts or arrays, so nothing in it needs releasing.
TEST(ScriptValue, TextForms)
{
    struct Case
    {
        ScriptValue value;
        const char* text;
    };
    const Case cases[] = {
        {MakeReal(3.0), "3"},           {MakeReal(2.5), "2.50"},
        {MakeReal(-0.126), "-0.13"},    {MakeReal(0.125), "0.12"},
        {MakeReal(-7.0), "-7"},         {MakeReal(1e15), "1000000000000000"},
        {MakeReal(NAN), "NaN"},         {MakeReal(INFINITY), "inf"},
        {MakeInt32(-12), "-12"},        {MakeInt64(1LL << 40), "1099511627776"},
        {MakeUndefined(), "undefined"}, {MakePointer(HANDLE_NULL), "(nil)"},
        {MakePointer(0xff), "0xff"},    {MakePointer(HANDLE_INVALID), "0xffffffff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(c.value), c.text) << "expected " << c.text;

    ScriptValue text = MakeString("hello");
    EXPECT_EQ(TextOf(text), "hello");
    ReleaseValue(&text);
    ScriptValue nullText = MakeString(nullptr);
    EXPECT_EQ(TextOf(nullText), "");
}

// The text is "{ ", then each row as "{ ... }, ", then " }". That is why two spaces stand before
// the last brace, and why an array without rows gives "{  }".
TEST(ScriptValue, ArrayTextListsRowsInPieces)
{
    ScriptValue array;
    FillRow(&array, 2);
    EXPECT_EQ(TextOf(array), "{ { 1,2 },  }");

    // An array value with a null array pointer must print as one without rows.
    ScriptValue empty;
    empty.kind = VALUE_ARRAY;
    empty.arr = nullptr;
    EXPECT_EQ(TextOf(empty), "{  }");

    ScriptValue element = MakeString("x");
    // ArrayIndex packs row and column into the single index ArraySet takes. The array keeps its
    // own copy of the text, so the element can be released right away and "x" still prints.
    ArraySet(&array, &element, ArrayIndex(1, 0));
    ReleaseValue(&element);
    EXPECT_EQ(TextOf(array), "{ { 1,2 }, { x },  }");
    ReleaseValue(&array);
}

// 200 appends make 600 characters. The used count leaves out the closing zero, so the capacity
// must stay strictly larger.
TEST(ScriptValue, AppendToBufferGrowsAndKeepsText)
{
    TextBuffer buffer;
    std::string expected;
    for (int i = 0; i < 200; i++) {
        AppendToBuffer(&buffer, "abc");
        expected += "abc";
    }
    EXPECT_EQ(std::string(buffer.start), expected);
    EXPECT_EQ(buffer.used, expected.size());
    EXPECT_GT(buffer.capacity, buffer.used);
    TextBuffer_Free(&buffer);
}

TEST(ScriptValue, DumpForms)
{
    EXPECT_EQ(DumpOf(MakeReal(2.5)), "2.500000");
    EXPECT_EQ(DumpOf(MakeReal(3.0)), "3");
    EXPECT_EQ(DumpOf(MakeReal(-4.0)), "-4");
    // 1e12 is whole but still prints with decimals, so the short integer form has a size limit.
    EXPECT_EQ(DumpOf(MakeReal(1e12)), "1000000000000.000000");
    EXPECT_EQ(DumpOf(MakeInt64(-5000000000LL)), "-5000000000");
    EXPECT_EQ(DumpOf(MakeUndefined()), "undefined");

    ScriptValue text = MakeString("hi");
    EXPECT_EQ(DumpOf(text), "\"hi\"");
    ReleaseValue(&text);

    ScriptValue marked = MakeReal(4.0);
    // The mark is a bit inside kind. Printing does not mask it, while ValueEquals does, so a
    // marked 4 equals a plain 4 but prints as nothing.
    marked.kind |= VALUE_MARK_MAP;
    EXPECT_EQ(DumpOf(marked), "") << "a marked value prints nothing";

    ScriptValue small;
    FillRow(&small, 2);
    EXPECT_EQ(DumpOf(small), "{ { 1 ,2},   }");
    ReleaseValue(&small);
}

// The row has 40 elements, but 30 are printed and " ... " stands for the others. The separator "
// ," goes before each element except the first.
TEST(ScriptValue, DumpOfLongRowStopsAtThirty)
{
    ScriptValue row;
    FillRow(&row, 40);
    std::string expected = "{ { ";
    for (int i = 1; i <= 30; i++)
        expected += (i > 1 ? " ," : "") + std::to_string(i);
    expected += " ... },   }";
    EXPECT_EQ(DumpOf(row), expected);
    ReleaseValue(&row);
}

// 31 rows are one more than the limit, so the last row is replaced by " ... ".
TEST(ScriptValue, DumpOfManyRowsStopsAtThirty)
{
    ScriptValue grid;
    ScriptValue one = MakeReal(1);
    for (int r = 0; r < 31; r++)
        ArraySet(&grid, &one, ArrayIndex(r, 0));
    std::string expected = "{ ";
    for (int r = 0; r < 30; r++)
        expected += "{ 1},  ";
    expected += " ...  }";
    EXPECT_EQ(DumpOf(grid), expected);
    ReleaseValue(&grid);
}

// Reals are equal within MathEpsilon: 0.1 + 0.2 misses 0.3 by about 5.6e-17 and passes, while a
// difference of 1e-9 does not. The kinds must match first, so an int32 5 is not equal to a real 5.
// Two null texts are equal, but a null text differs from "abc".
TEST(ScriptValue, Equality)
{
    ScriptValue a = MakeString("abc"), b = MakeString("abc"), c = MakeString("abd");
    ScriptValue nullA = MakeString(nullptr), nullB = MakeString(nullptr);
    ScriptValue array;
    FillRow(&array, 1);
    ScriptValue shared;
    ShareValue(&shared, array);

    EXPECT_TRUE(ValueEquals(MakeReal(0.1 + 0.2), MakeReal(0.3)));
    EXPECT_FALSE(ValueEquals(MakeReal(1.0), MakeReal(1.0 + 1e-9)));
    EXPECT_FALSE(ValueEquals(MakeInt32(5), MakeReal(5)));
    EXPECT_TRUE(ValueEquals(MakeInt32(5), MakeInt32(5)));
    EXPECT_TRUE(ValueEquals(MakeInt64(1LL << 40), MakeInt64(1LL << 40)));
    EXPECT_TRUE(ValueEquals(MakeUndefined(), MakeUndefined()));
    EXPECT_TRUE(ValueEquals(a, b));
    EXPECT_FALSE(ValueEquals(a, c));
    EXPECT_TRUE(ValueEquals(nullA, nullB));
    EXPECT_FALSE(ValueEquals(a, nullA));
    EXPECT_FALSE(ValueEquals(array, shared)) << "arrays are never equal";
    EXPECT_FALSE(ValueEquals(array, array));

    ScriptValue marked = MakeReal(3);
    marked.kind |= VALUE_MARK_LIST;
    EXPECT_TRUE(ValueEquals(marked, MakeReal(3))) << "kind tests mask the marks";

    // MathEpsilon is global, so the old value is put back for later tests. With 0.5 the difference
    // of 0.4 counts as equal.
    double oldEpsilon = MathEpsilon;
    MathEpsilon = 0.5;
    EXPECT_TRUE(ValueEquals(MakeReal(1.0), MakeReal(1.4)));
    MathEpsilon = oldEpsilon;

    for (ScriptValue* v : {&a, &b, &c, &array, &shared})
        ReleaseValue(v);
}

// Sharing a string duplicates its text, unlike sharing an array, which raises a count. Releasing
// one holder resets it to undefined with a null pointer and leaves the other's text alone.
TEST(ScriptValue, StringsAreOwnedCopies)
{
    ScriptValue a = MakeString("text");
    ScriptValue b;
    ShareValue(&b, a);
    EXPECT_NE(a.str, b.str);
    EXPECT_STREQ(b.str, "text");
    ReleaseValue(&a);
    EXPECT_EQ(a.kind, VALUE_UNDEFINED);
    EXPECT_EQ(a.str, nullptr);
    EXPECT_STREQ(b.str, "text");
    ReleaseValue(&b);
}

// The target's old block is kept when the new text fits. Otherwise the target needs a block of at
// least 6 bytes, for "short" and its zero. Copying a null text leaves a string value with a null
// pointer, so `shorter` has nothing to release at the end.
TEST(ScriptValue, CopyValueReusesALongEnoughTextBlock)
{
    ScriptValue source = MakeString("short");

    ScriptValue longer = MakeString("a much longer text than the source");
    char* block = longer.str;
    CopyValue(&longer, source);
    EXPECT_EQ(longer.str, block) << "the target's block is reused";
    EXPECT_STREQ(longer.str, "short");

    ScriptValue shorter = MakeString("ab");
    CopyValue(&shorter, source);
    EXPECT_STREQ(shorter.str, "short");
    EXPECT_GE(MemoryManager::GetSize(shorter.str), 6u);

    ScriptValue nullSource = MakeString(nullptr);
    CopyValue(&shorter, nullSource);
    EXPECT_EQ(shorter.kind, VALUE_STRING);
    EXPECT_EQ(shorter.str, nullptr);

    ScriptValue number = MakeString("gone");
    CopyValue(&number, MakeReal(2.0));
    EXPECT_EQ(number.kind, VALUE_REAL);
    EXPECT_EQ(number.real, 2.0);

    ReleaseValue(&source);
    ReleaseValue(&longer);
}

// The copy gets an array of its own, with itself as owner and a count of 1, and the source's count
// does not rise. Both values must therefore be released. Mark bits and the reserved field travel
// with the value.
TEST(ScriptValue, CopyValueDeepCopiesArraysAndKeepsMarks)
{
    ScriptValue array;
    FillRow(&array, 3);
    ScriptValue copy;
    CopyValue(&copy, array);
    ASSERT_NE(copy.arr, array.arr);
    EXPECT_EQ(copy.arr->owner, &copy);
    EXPECT_EQ(copy.arr->count, 1);
    EXPECT_EQ(array.arr->count, 1);
    EXPECT_EQ(copy.arr->rows[0].elements[2].real, 3.0);

    ScriptValue marked = MakeReal(9);
    marked.kind |= VALUE_MARK_MAP;
    marked.reserved = 77;
    ScriptValue target;
    CopyValue(&target, marked);
    EXPECT_EQ(target.kind, VALUE_REAL | VALUE_MARK_MAP);
    EXPECT_EQ(target.reserved, 77u);

    ReleaseValue(&array);
    ReleaseValue(&copy);
}

TEST(ScriptValue, ReleasingOneOfTwoHoldersKeepsTheArray)
{
    ScriptValue owner;
    FillRow(&owner, 2);
    // The raw pointer is kept because releasing `owner` clears its own pointer, and the count and
    // owner still have to be read afterwards.
    ScriptArray* array = owner.arr;
    ScriptValue other;
    ShareValue(&other, owner);
    EXPECT_EQ(array->count, 2);
    EXPECT_EQ(array->owner, &owner);

    ReleaseValue(&owner);
    EXPECT_EQ(array->count, 1);
    EXPECT_EQ(array->owner, nullptr) << "the released owner gives up ownership";
    EXPECT_EQ(other.arr->rows[0].elements[1].real, 2.0);
    ReleaseValue(&other);
}

// A null part counts as empty, but the result is still a new block to free. Only two nulls give
// null.
TEST(ScriptValue, ConcatStrings)
{
    char* both = ConcatStrings("ab", "cd");
    EXPECT_STREQ(both, "abcd");
    char* left = ConcatStrings("ab", nullptr);
    EXPECT_STREQ(left, "ab");
    char* right = ConcatStrings(nullptr, "cd");
    EXPECT_STREQ(right, "cd");
    EXPECT_EQ(ConcatStrings(nullptr, nullptr), nullptr);
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
    for (char* text : {both, left, right})
        FreeMemory(text);
}

// A text is read as far as it is a number, so "42.5abc" gives 42.5, and pointers are read as
// hexadecimal: "ff" is 255. Reals are cut toward zero. NaN and values beyond 64 bits give
// INT64_MIN. None of these cases may report an error.
TEST(ScriptValue, Conversions)
{
    test::RunErrorCapture errors;
    ScriptValue number = MakeString("42.5abc");
    EXPECT_EQ(ValueToReal(number), 42.5);
    EXPECT_EQ(ValueToInt64(number), 42);
    ReleaseValue(&number);

    ScriptValue hex = MakeString("ff");
    EXPECT_EQ(ValueToPointer(hex), 0xff);
    ReleaseValue(&hex);

    ScriptValue nullText = MakeString(nullptr);
    EXPECT_EQ(ValueToReal(nullText), 0.0);
    EXPECT_EQ(ValueToInt64(nullText), 0);

    EXPECT_EQ(ValueToInt64(MakeReal(-2.9)), -2);
    EXPECT_EQ(ValueToInt64(MakeReal(NAN)), INT64_MIN) << "no undefined conversion of NaN";
    EXPECT_EQ(ValueToInt64(MakeReal(1e300)), INT64_MIN);
    EXPECT_EQ(ValueToInt64(MakeInt32(-3)), -3);
    EXPECT_EQ(ValueToReal(MakeInt32(-3)), -3.0);
    EXPECT_EQ(ValueToPointer(MakeReal(4096.7)), 4096);
    EXPECT_FALSE(errors.Saw("ERROR"));
}

TEST(ScriptValue, ConversionErrorsNameTheBuiltin)
{
    test::RunErrorCapture errors;
    // The error text starts with this name, so the test sets it as a running built-in would and
    // clears it at the end.
    ScriptError.CurrentBuiltinName = "real";

    // 2^53 + 1 is the first whole number a double cannot hold; it becomes 2^53 and is reported.
    // INT64_MAX rounds up to 2^63, which no longer fits in 64 bits, and must be reported too. 2^53
    // itself is exact and stays silent.
    EXPECT_EQ(ValueToReal(MakeInt64((1LL << 53) + 1)), 9007199254740992.0);
    EXPECT_TRUE(errors.Saw("real conversion results in loss of data"));

    errors.Clear();
    EXPECT_EQ(ValueToReal(MakeInt64(INT64_MAX)), 9223372036854775808.0);
    EXPECT_TRUE(errors.Saw("real conversion results in loss of data"));

    errors.Clear();
    EXPECT_EQ(ValueToReal(MakeInt64(1LL << 53)), 9007199254740992.0);
    EXPECT_FALSE(errors.Saw("loss of data"));

    errors.Clear();
    // An undefined value is reported, yet the call still returns, with 0.
    EXPECT_EQ(ValueToReal(MakeUndefined()), 0.0);
    EXPECT_TRUE(errors.Saw("real argument incorrect type"));

    errors.Clear();
    ScriptError.CurrentBuiltinName = "int64";
    EXPECT_EQ(ValueToInt64(MakeUndefined()), 0);
    EXPECT_TRUE(errors.Saw("int64 argument incorrect type"));
    ScriptError.CurrentBuiltinName = "";
}

} // namespace
