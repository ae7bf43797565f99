// The type tests (whole kind words, marks included) and the array built-ins
// (sizes and element access through the script operators' routines).
#include "Files/Code/Code_Array.h"
#include "Files/Function/Function_Array.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::CallLent;
using test::CallRoutine;
using test::R;
using test::S;

// An array value the test owns, with Reals written at packed indexes.
class TestArray
{
public:
    // The array is made for the address of m_value, the member that keeps it until the destructor
    // releases it. Copying is deleted because a second TestArray would hold the same array and
    // release it again.
    TestArray()
    {
        m_value.kind = VALUE_ARRAY;
        m_value.arr = ScriptArray_New(&m_value);
    }
    ~TestArray() { ReleaseValue(&m_value); }
    TestArray(const TestArray&) = delete;
    TestArray& operator=(const TestArray&) = delete;

    void Set(int32_t index, double value) { ArraySetElement(&m_value, MakeReal(value), index); }
    /// A 16-byte copy to lend to a call.
    ScriptValue Lend() const { return m_value; }
    const ScriptArray& Array() const { return *m_value.arr; }
    /// The Real stored at a packed index.
    double At(int32_t index) const
    {
        // Splits a packed index into row and element: 32002 is element 2 of row 1, the stride
        // being 32000. Nothing is bounds-checked, so ask for indexes that have been stored.
        const ArrayRow& row = Array().rows[index / ARRAY_ROW_STRIDE];
        return row.elements[index % ARRAY_ROW_STRIDE].real;
    }

private:
    ScriptValue m_value;
};

TEST(TypeTests, CompareTheWholeKindWord)
{
    struct Case
    {
        BuiltinRoutine routine;
        ScriptValue value;
        double expected;
    };
    // A Real with one mark bit set in its kind word. F_IsReal must answer 0 for it, since the word
    // as a whole no longer equals the plain Real kind.
    ScriptValue marked = MakeReal(3);
    marked.kind |= VALUE_MARK_LIST;
    // Just the kind word is assigned, as the type tests look at nothing else. The same value
    // serves as the vec3 hit and the matrix miss.
    ScriptValue vec3;
    vec3.kind = 7;
    const Case cases[] = {
        {F_IsReal, MakeReal(1), 1},   {F_IsReal, MakeInt32(1), 0},
        {F_IsReal, marked, 0},        {F_IsString, S("a"), 1},
        {F_IsString, R(1), 0},        {F_IsInt32, MakeInt32(1), 1},
        {F_IsInt64, MakeInt64(1), 1}, {F_IsUndefined, MakeUndefined(), 1},
        {F_IsUndefined, R(0), 0},     {F_IsPtr, MakePointer(HANDLE_NULL), 1},
        {F_IsVec3, vec3, 1},          {F_IsMatrix, vec3, 0},
        {F_IsVec4, R(1), 0},
    };
    for (const Case& c : cases) {
        // CallLent leaves its arguments with the caller, so the loop releases the String rows
        // itself once the call is over.
        ScriptValue value = c.value;
        EXPECT_EQ(CallLent(c.routine, {value}).Real(), c.expected) << "kind word " << c.value.kind;
        if (value.Kind() == VALUE_STRING)
            ReleaseValue(&value);
    }
    // With no argument there is no kind word to look at, and the answer is 0.
    EXPECT_EQ(CallRoutine(F_IsReal, {}).Real(), 0);

    TestArray array;
    EXPECT_EQ(CallLent(F_IsArray, {array.Lend()}).Real(), 1);
}

TEST(ArrayBuiltins, Sizes)
{
    TestArray array;
    EXPECT_EQ(CallLent(F_ArrayLength1D, {array.Lend()}).Real(), 0); // no rows yet
    // A length is the highest stored index plus one, so a single write at 5 gives 6.
    array.Set(5, 1);
    EXPECT_EQ(CallLent(F_ArrayLength1D, {array.Lend()}).Real(), 6);
    EXPECT_EQ(CallRoutine(F_ArrayLength1D, {R(3)}).Real(), 0);

    // Row 2 now exists with two elements, and row 1 before it stays empty. The height is therefore
    // 3, and the table below expects 0 for row 1.
    array.Set(ArrayIndex(2, 1), 1);
    EXPECT_EQ(CallLent(F_ArrayHeight2D, {array.Lend()}).Real(), 3);
    EXPECT_EQ(CallRoutine(F_ArrayHeight2D, {R(3)}).Real(), 0);

    struct Case
    {
        double n;
        double expected;
    };
    // The row number is truncated toward zero: -0.5 still means row 0 and 2.9 means row 2. Row 3
    // lies past the last row, and it and the negative rows count as empty.
    const Case cases[] = {{0, 6}, {-0.5, 6}, {1, 0}, {2, 2}, {2.9, 2}, {3, 0}, {-1, 0}, {-7, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CallLent(F_ArrayLength2D, {array.Lend(), R(c.n)}).Real(), c.expected) << c.n;
    // Row 0 holds six elements, yet an Int32 row number gives 0: the argument has to be a Real.
    EXPECT_EQ(CallLent(F_ArrayLength2D, {array.Lend(), MakeInt32(0)}).Real(), 0);
    EXPECT_EQ(CallLent(F_ArrayLength2D, {array.Lend()}).Real(), 0);
}

TEST(ArrayBuiltins, SetAndGetInOneAndTwoDimensions)
{
    TestArray array;
    array.Set(2, 7);

    // The Post form hands back the element as it was before the write, the Pre form the value just
    // written, and the plain form Undefined.
    test::Result old = CallLent(F_ArraySetPost, {array.Lend(), R(2), R(9)});
    EXPECT_EQ(old.Real(), 7);
    EXPECT_EQ(array.At(2), 9);
    EXPECT_EQ(CallLent(F_ArraySetPre, {array.Lend(), R(2), R(11)}).Real(), 11);
    EXPECT_EQ(CallLent(F_ArraySet, {array.Lend(), R(3), R(1)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallLent(F_ArrayGet, {array.Lend(), R(3)}).Real(), 1);

    EXPECT_EQ(CallLent(F_ArraySet2D, {array.Lend(), R(1), R(2), R(5)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(array.At(32002), 5);
    EXPECT_EQ(CallLent(F_ArrayGet2D, {array.Lend(), R(1), R(2)}).Real(), 5);
    EXPECT_EQ(CallLent(F_ArraySet2DPost, {array.Lend(), R(1), R(2), R(6)}).Real(), 5);
    EXPECT_EQ(CallLent(F_ArraySet2DPre, {array.Lend(), R(1), R(2), R(8)}).Real(), 8);
    EXPECT_EQ(array.At(32002), 8);

    // A String stored is a copy, and so is one handed back.
    ScriptValue text = MakeString("kept");
    // The source text is released before either result is read, so "kept" cannot come from the
    // caller's String.
    test::Result written = CallLent(F_ArraySetPre, {array.Lend(), R(0), text});
    ReleaseValue(&text);
    EXPECT_EQ(written.Text(), "kept");
    EXPECT_EQ(CallLent(F_ArrayGet, {array.Lend(), R(0)}).Text(), "kept");
}

TEST(ArrayBuiltins, OutOfRangeReadsGiveZeroAndFillTheIndexError)
{
    TestArray array;
    array.Set(0, 4);
    // ScriptError is shared state, so the flag is cleared first; otherwise an earlier failure
    // could satisfy the check after the read.
    ScriptError.ArrayIndexError.failed = false;
    EXPECT_EQ(CallLent(F_ArrayGet, {array.Lend(), R(10)}).Real(), 0);
    EXPECT_TRUE(ScriptError.ArrayIndexError.failed);

    // Indexes that do not fit 32 bits reach no element, nor the whole value.
    EXPECT_EQ(CallLent(F_ArrayGet2D, {array.Lend(), R(100000), R(0)}).Real(), 0);
    // -3e9 is below the 32-bit minimum of -2147483648. Row 100000 above would pack to 100000 *
    // 32000 = 3.2e9, beyond the maximum of 2147483647.
    EXPECT_EQ(CallLent(F_ArrayGet, {array.Lend(), R(-3e9)}).Real(), 0);

    // A negative index stores nothing.
    CallLent(F_ArraySet, {array.Lend(), R(-1), R(9)});
    EXPECT_EQ(array.Array().rows[0].length, 1);
    EXPECT_EQ(array.At(0), 4);
}

TEST(ArrayBuiltins, WrongCallsDoNothing)
{
    TestArray array;
    array.Set(0, 4);
    // One argument too many, a first argument that is no Array, and a set without its value each
    // give Undefined, and element 0 keeps its 4.
    EXPECT_EQ(CallLent(F_ArrayGet, {array.Lend(), R(0), R(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallRoutine(F_ArrayGet, {R(1), R(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallLent(F_ArraySetPost, {array.Lend(), R(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(array.At(0), 4);

    ScriptValue empty;
    empty.kind = VALUE_ARRAY; // an Array value without an array
    empty.arr = nullptr;
    EXPECT_EQ(CallLent(F_ArraySet, {empty, R(0), R(1)}).Kind(), VALUE_UNDEFINED);
}

TEST(ArrayBuiltins, ReadingDoesNotLeaveTheLentCopyAsOwner)
{
    TestArray array;
    array.Set(0, 1);
    // The lent copy is a temporary. If a read recorded it as owner, the array would go on pointing
    // at a value that is gone once the call returns.
    const_cast<ScriptArray&>(array.Array()).owner = nullptr; // an array nobody owns yet
    CallLent(F_ArrayGet, {array.Lend(), R(0)});
    EXPECT_EQ(array.Array().owner, nullptr);
}

} // namespace
