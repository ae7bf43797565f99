/*
 * Checks the binary form in which SerialiseValue puts a ScriptValue into a buffer and
 * DeSerialiseValue takes it back. The first tests write a value, rewind, read it and compare;
 * where the layout matters they also pin the exact bytes: a four-byte kind word, then a payload
 * for kinds 0 to 2 only. The later tests hand the reader cut, hand-made or random bytes, and it
 * must still give a value that ReleaseValue can free. Strings and arrays hold memory, so the tests
 * release both the values they build and the ones they read.
 */
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_ValueForm.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The position doubles as the count of bytes written, so this copy has to be taken before seeking
// back.
std::vector<uint8_t> WrittenBytes(const IBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetPosition());
}

// A fixed buffer holding `bytes`, positioned at its start.
Buffer_Standard* Holding(Buffer_Standard* buffer, const std::vector<uint8_t>& bytes)
{
    // memcpy must not be given a null pointer, even for zero bytes, and an empty vector's data()
    // may be null.
    if (!bytes.empty())
        std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    return buffer;
}

// The value a round trip through a grow buffer gives back.
ScriptValue RoundTrip(const ScriptValue& value, std::vector<uint8_t>* bytes = nullptr)
{
    Buffer_Standard buffer;
    SerialiseValue(value, &buffer);
    if (bytes != nullptr)
        *bytes = WrittenBytes(buffer);
    // Kept because the seek below resets the position. Reading must end at the same place, or a
    // value that follows would be read from the wrong offset.
    int32_t written = buffer.GetPosition();
    buffer.Seek(BUFFER_SEEK_START, 0);
    ScriptValue read;
    DeSerialiseValue(&read, &buffer);
    EXPECT_EQ(buffer.GetPosition(), written) << "the reader takes exactly what the writer wrote";
    return read;
}

TEST(ValueForm, RealWritesItsKindWordAndDouble)
{
    std::vector<uint8_t> bytes;
    ScriptValue read = RoundTrip(MakeReal(-2.5), &bytes);
    // Kind word 0, then the double with its low byte first: -2.5 is 0xC004000000000000, so six
    // zero bytes come before 04 and c0.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0xc0}));
    EXPECT_EQ(read.kind, VALUE_REAL);
    EXPECT_EQ(read.real, -2.5);
}

TEST(ValueForm, Strings)
{
    std::vector<uint8_t> bytes;
    ScriptValue text = MakeString("héllo");
    ScriptValue read = RoundTrip(text, &bytes);
    // The kind word, then six bytes of UTF-8 (é takes two) and the closing zero.
    EXPECT_EQ(bytes.size(), 4u + 7u);
    ASSERT_EQ(read.kind, VALUE_STRING);
    EXPECT_STREQ(read.str, "héllo");
    EXPECT_NE(read.str, text.str) << "a new copy";
    ReleaseValue(&read);
    ReleaseValue(&text);

    ScriptValue empty = MakeString("");
    read = RoundTrip(empty);
    ASSERT_EQ(read.kind, VALUE_STRING);
    ASSERT_NE(read.str, nullptr) << "an empty text stays a text";
    EXPECT_STREQ(read.str, "");
    ReleaseValue(&read);
    ReleaseValue(&empty);
}

TEST(ValueForm, NullStringIsWrittenAsByteFour)
{
    std::vector<uint8_t> bytes;
    ScriptValue read = RoundTrip(MakeString(nullptr), &bytes);
    // Kind word 1, the marker byte 4 and a closing zero. The marker lets the reader give back null
    // here, while an empty text comes back as an allocated one.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 4, 0}));
    EXPECT_EQ(read.kind, VALUE_STRING);
    EXPECT_EQ(read.str, nullptr);
}

// Every word but 0, 1 and 2 (the marks included) writes the word alone.
TEST(ValueForm, OtherKindWordsWriteOnlyTheWord)
{
    // Both marked values are reals under their mark, yet 12 and 3 must not be written: the writer
    // has to go by the whole kind word, not by the kind with its marks removed.
    ScriptValue markedMap = MakeReal(12);
    markedMap.kind |= VALUE_MARK_MAP;
    ScriptValue markedList = MakeReal(3);
    markedList.kind |= VALUE_MARK_LIST;
    const ScriptValue values[] = {
        MakeInt32(7), MakeInt64(1LL << 40), MakeUndefined(), MakePointer(HANDLE_BASE + 7), markedMap, markedList};
    for (const ScriptValue& value : values) {
        SCOPED_TRACE(testing::Message() << "kind word " << std::hex << value.kind);
        std::vector<uint8_t> bytes;
        ScriptValue read = RoundTrip(value, &bytes);
        // The kind sits in the lowest byte and the marks in the top one, so the two middle bytes
        // are zero.
        EXPECT_EQ(bytes, (std::vector<uint8_t>{static_cast<uint8_t>(value.kind), 0, 0,
                                               static_cast<uint8_t>(value.kind >> 24)}));
        EXPECT_EQ(read.kind, value.kind);
        EXPECT_EQ(read.i64, 0) << "no payload travels";
    }
}

// Builds { { 1.5, "a", null text, { 7 (Int32), {} } }, { }, { Undefined } }
// in `value`, which must stay where it is (the array records its owner).
void BuildNested(ScriptValue* value)
{
    ScriptValue inner;
    ScriptValue seven = MakeInt32(7);
    ArraySet(&inner, &seven, 0);
    ScriptValue innermost;
    // The placeholder is there to make ArraySet create an array with a row. Setting the length to
    // 0 below empties that row but leaves rowCount at 1, which is not the same as an array without
    // rows.
    ScriptValue unused = MakeReal(0);
    ArraySet(&innermost, &unused, 0);
    ReleaseValue(&innermost.arr->rows[0].elements[0]);
    innermost.arr->rows[0].length = 0; // an array with one empty row
    ArraySet(&inner, &innermost, 1);
    // The stored element keeps its own hold on the array, so the local one can go.
    ReleaseValue(&innermost);

    ScriptValue real = MakeReal(1.5);
    ScriptValue a = MakeString("a");
    ScriptValue none = MakeString(nullptr);
    ScriptValue undefined;
    ArraySet(value, &real, ArrayIndex(0, 0));
    ArraySet(value, &a, ArrayIndex(0, 1));
    ArraySet(value, &none, ArrayIndex(0, 2));
    ArraySet(value, &inner, ArrayIndex(0, 3));
    // Storing in row 2 also brings row 1 into being, without elements, so the outer array has
    // three rows of lengths 4, 0 and 1.
    ArraySet(value, &undefined, ArrayIndex(2, 0));
    ReleaseValue(&inner);
    ReleaseValue(&a);
}

TEST(ValueForm, NestedArraysRoundTrip)
{
    ScriptValue original;
    BuildNested(&original);
    Buffer_Standard buffer(8, BUFFER_GROW, 8); // alignment pads, and reading pads alike
    SerialiseValue(original, &buffer);
    int32_t written = buffer.GetPosition();
    buffer.Seek(BUFFER_SEEK_START, 0);
    // Read in place rather than through RoundTrip: the array records the address of the value it
    // was read into, and returning that value could move it to another address.
    ScriptValue read;
    DeSerialiseValue(&read, &buffer);
    EXPECT_EQ(buffer.GetPosition(), written);

    // ASSERT guards the checks that later lines rely on when they follow a pointer or index a row;
    // EXPECT serves for the rest.
    ASSERT_EQ(read.kind, VALUE_ARRAY);
    ScriptArray* array = read.arr;
    ASSERT_NE(array, original.arr);
    EXPECT_EQ(array->count, 1);
    EXPECT_EQ(array->owner, &read);
    ASSERT_EQ(array->rowCount, 3);
    ASSERT_EQ(array->rows[0].length, 4);
    EXPECT_EQ(array->rows[1].length, 0);
    EXPECT_EQ(array->rows[1].elements, nullptr);
    ASSERT_EQ(array->rows[2].length, 1);
    EXPECT_EQ(array->rows[2].elements[0].kind, VALUE_UNDEFINED);

    const ScriptValue* row = array->rows[0].elements;
    EXPECT_EQ(row[0].kind, VALUE_REAL);
    EXPECT_EQ(row[0].real, 1.5);
    ASSERT_EQ(row[1].kind, VALUE_STRING);
    EXPECT_STREQ(row[1].str, "a");
    EXPECT_EQ(row[2].kind, VALUE_STRING);
    EXPECT_EQ(row[2].str, nullptr);
    ASSERT_EQ(row[3].kind, VALUE_ARRAY);
    ScriptArray* inner = row[3].arr;
    // A nested array's owner is the element that holds it, not the outermost value.
    EXPECT_EQ(inner->owner, &row[3]);
    ASSERT_EQ(inner->rowCount, 1);
    ASSERT_EQ(inner->rows[0].length, 2);
    EXPECT_EQ(inner->rows[0].elements[0].kind, VALUE_INT32);
    ASSERT_EQ(inner->rows[0].elements[1].kind, VALUE_ARRAY);
    ScriptArray* innermost = inner->rows[0].elements[1].arr;
    ASSERT_EQ(innermost->rowCount, 1);
    EXPECT_EQ(innermost->rows[0].length, 0);

    ReleaseValue(&read);
    ReleaseValue(&original);
}

TEST(ValueForm, ArrayValueWithoutAnArrayReadsAsAnEmptyArray)
{
    ScriptValue none;
    none.kind = VALUE_ARRAY;
    none.arr = nullptr;
    std::vector<uint8_t> bytes;
    ScriptValue read = RoundTrip(none, &bytes);
    // Kind word 2 and a row count of 0. Nothing in these bytes records the null pointer, so the
    // reader gives back an allocated array.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(read.kind, VALUE_ARRAY);
    ASSERT_NE(read.arr, nullptr);
    EXPECT_EQ(read.arr->rowCount, 0);
    ReleaseValue(&read);
}

TEST(ValueForm, ValuesFollowOneAnother)
{
    Buffer_Standard buffer(4, BUFFER_WRAP, 1);
    // The three values take 12 + 7 + 4 = 23 bytes. With only the first 4 bytes, the buffer would
    // wrap and later values would overwrite earlier ones.
    ASSERT_TRUE(buffer.Resize(64));
    ScriptValue text = MakeString("xy");
    SerialiseValue(MakeReal(3), &buffer);
    SerialiseValue(text, &buffer);
    SerialiseValue(MakeInt32(1), &buffer);
    ReleaseValue(&text);

    buffer.Seek(BUFFER_SEEK_START, 0);
    ScriptValue a, b, c;
    DeSerialiseValue(&a, &buffer);
    DeSerialiseValue(&b, &buffer);
    DeSerialiseValue(&c, &buffer);
    EXPECT_EQ(a.real, 3);
    EXPECT_STREQ(b.str, "xy");
    EXPECT_EQ(c.kind, VALUE_INT32);
    ReleaseValue(&b);
}

// An element can share the array that holds it; the form cannot say so, so
// the array is written without rows where it meets itself, and writing ends.
TEST(ValueForm, AnArrayHoldingItselfIsWrittenOnce)
{
    ScriptValue looped;
    ScriptValue zero = MakeReal(0);
    // Setting column 1 gives the row two elements, 0 and 1; the loop then makes both share the
    // array they lie in.
    ArraySet(&looped, &zero, 1);
    for (int32_t c = 0; c < 2; c++)
        ShareValue(&looped.arr->rows[0].elements[c], looped);

    std::vector<uint8_t> bytes;
    ScriptValue read = RoundTrip(looped, &bytes);
    // The outer kind, row count and row length take 12 bytes. Each element adds kind 2 and row
    // count 0, 8 bytes more, which makes 28.
    EXPECT_EQ(bytes.size(), 4u * 3 + 2 * 8) << "outer array, then two elements of kind 2 without rows";
    ASSERT_EQ(read.arr->rowCount, 1);
    ASSERT_EQ(read.arr->rows[0].length, 2);
    EXPECT_EQ(read.arr->rows[0].elements[1].arr->rowCount, 0);
    ReleaseValue(&read);

    // The elements' shares go first: while they hold the array that contains them, releasing
    // `looped` would not be the last release.
    for (int32_t c = 0; c < 2; c++)
        ReleaseValue(&looped.arr->rows[0].elements[c]);
    ReleaseValue(&looped);
}

// ---------------------------------------------------------------------------
// Damaged forms: nothing may crash, read outside the buffer, loop or take
// memory the buffer could not describe. The sanitizer build checks the
// reads and the leaks.
// ---------------------------------------------------------------------------

std::vector<uint8_t> WordBytes(std::initializer_list<int32_t> words)
{
    // Low byte first, as in the form. The shift works on the unsigned value, so -5 becomes fb ff
    // ff ff.
    std::vector<uint8_t> bytes;
    for (int32_t word : words)
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> (8 * i)));
    return bytes;
}

// The buffer is fixed and exactly as long as the bytes, so reading past the form is also reading
// past the buffer. The position may end at most one beyond the size. The caller releases the
// result.
ScriptValue ReadFrom(const std::vector<uint8_t>& bytes)
{
    Buffer_Standard buffer(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
    Holding(&buffer, bytes);
    ScriptValue read;
    DeSerialiseValue(&read, &buffer);
    EXPECT_LE(buffer.GetPosition(), buffer.GetSize() + 1);
    return read;
}

TEST(ValueFormDamaged, EveryTruncationOfAFormReadsSafely)
{
    ScriptValue original;
    BuildNested(&original);
    Buffer_Standard buffer;
    SerialiseValue(original, &buffer);
    std::vector<uint8_t> whole(buffer.GetData(), buffer.GetData() + buffer.GetPosition());
    ReleaseValue(&original);

    // Stops short of the full length, so the cuts fall at each offset inside kind words, counts,
    // doubles and texts.
    for (size_t length = 0; length < whole.size(); length++) {
        SCOPED_TRACE(testing::Message() << "first " << length << " bytes");
        ScriptValue read = ReadFrom(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        EXPECT_LE(read.Kind(), VALUE_PTR);
        ReleaseValue(&read);
    }
    ScriptValue read = ReadFrom({});
    EXPECT_EQ(read.kind, VALUE_UNDEFINED) << "no kind word at all";
}

TEST(ValueFormDamaged, WordsThatNameNoKindGiveUndefined)
{
    // The three extra words show that the result comes from the kind word, not from running out of
    // bytes.
    for (int32_t word : {7, 100, 0x00ffffff, -1, 0x40000009}) {
        ScriptValue read = ReadFrom(WordBytes({word, 1, 2, 3}));
        EXPECT_EQ(read.kind, VALUE_UNDEFINED) << word;
    }
}

// An impossible count is taken as 0, not cut down to what would fit. A huge and a negative number
// are tried both as row count and as row length; in the row-length cases the row itself is kept.
TEST(ValueFormDamaged, CountsBeyondTheBufferAreNotBelieved)
{
    // A row count of 2^31 - 1 in a 16-byte buffer: no table of that size.
    ScriptValue read = ReadFrom(WordBytes({2, 0x7fffffff, 1, 0}));
    ASSERT_EQ(read.kind, VALUE_ARRAY);
    EXPECT_EQ(read.arr->rowCount, 0);
    ReleaseValue(&read);

    read = ReadFrom(WordBytes({2, 1, 0x7fffffff, 0, 0}));
    ASSERT_EQ(read.arr->rowCount, 1);
    EXPECT_EQ(read.arr->rows[0].length, 0);
    ReleaseValue(&read);

    read = ReadFrom(WordBytes({2, -5}));
    EXPECT_EQ(read.arr->rowCount, 0);
    ReleaseValue(&read);

    read = ReadFrom(WordBytes({2, 1, -1}));
    EXPECT_EQ(read.arr->rows[0].length, 0);
    ReleaseValue(&read);
}

// Each level claims as many rows and elements as the whole buffer could
// hold, and its first element is the next level. Were every claim believed
// before the level below is read, 200 levels of 2,000 would take tens of
// megabytes from a 10 KB form.
TEST(ValueFormDamaged, NestedClaimsTogetherStayWithinWhatTheBytesDescribe)
{
    std::vector<uint8_t> bytes;
    for (int level = 0; level < 200; level++) {
        std::vector<uint8_t> words = WordBytes({2, 2000, 2000});
        bytes.insert(bytes.end(), words.begin(), words.end());
    }
    // 2,000 words of four bytes need 8,000 bytes, so even the innermost claim finds enough left.
    // The form comes to 200 * 12 + 8,000 = 10,400 bytes, and the limit below to 32 times that,
    // 332,800.
    bytes.resize(bytes.size() + 8000, 0); // room that makes each claim look possible
    int64_t before = MemoryManager::BytesInUse();
    ScriptValue read = ReadFrom(bytes);
    // Measured before the release, so the difference includes what the value still holds.
    int64_t taken = MemoryManager::BytesInUse() - before;
    EXPECT_LT(taken, 32 * static_cast<int64_t>(bytes.size()));
    ASSERT_EQ(read.kind, VALUE_ARRAY);
    EXPECT_EQ(read.arr->rowCount, 2000) << "the first claim fits the bytes and is kept";
    ReleaseValue(&read);
}

TEST(ValueFormDamaged, DeepNestingStopsAtTheDepthBound)
{
    // 200,000 arrays each holding the next: one row of one element.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 200000; i++) {
        std::vector<uint8_t> level = WordBytes({2, 1, 1});
        bytes.insert(bytes.end(), level.begin(), level.end());
    }
    ScriptValue read = ReadFrom(bytes);
    int depth = 0;
    // Follows the first element down until a value is no array or has no rows. Of the 200,000
    // levels 1,000 keep their row; the rest are dropped.
    for (ScriptValue* at = &read; at->kind == VALUE_ARRAY && at->arr->rowCount > 0; depth++)
        at = &at->arr->rows[0].elements[0];
    EXPECT_EQ(depth, 1000);
    ReleaseValue(&read);
}

TEST(ValueFormDamaged, RandomBytesReadSafely)
{
    // The fixed seed repeats the same bytes on each run with the same standard library.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; round++) {
        std::vector<uint8_t> bytes(std::uniform_int_distribution<size_t>(0, 96)(random));
        for (uint8_t& byte : bytes) {
            // Mostly small words, so kinds 0 to 2 and short counts are common.
            int pick = std::uniform_int_distribution<int>(0, 9)(random);
            // Picks 0 to 6 give 0, 1, 2, 0, 1, 2, 0, so seven bytes in ten are below 3 on average;
            // the others take a value from the full range.
            byte = static_cast<uint8_t>(pick < 7 ? pick % 3 : std::uniform_int_distribution<int>(0, 255)(random));
        }
        // No particular value is expected; the checks are the position bound in ReadFrom and a
        // release that works.
        ScriptValue read = ReadFrom(bytes);
        ReleaseValue(&read);
    }
}

TEST(ValueFormDamaged, AWrapBufferIsReadRoundAtMostOnce)
{
    // Row counts that would only fit by reading round the buffer many times.
    std::vector<uint8_t> bytes = WordBytes({2, 3, 3, 2});
    // ReadFrom uses a fixed buffer, so this one is built here. After the kind and row count 8
    // bytes are left, while three row lengths need 12: only going round to the start could supply
    // them.
    Buffer_Standard buffer(static_cast<int32_t>(bytes.size()), BUFFER_WRAP, 1);
    Holding(&buffer, bytes);
    ScriptValue read;
    DeSerialiseValue(&read, &buffer);
    ASSERT_EQ(read.kind, VALUE_ARRAY);
    ReleaseValue(&read);
}

} // namespace
