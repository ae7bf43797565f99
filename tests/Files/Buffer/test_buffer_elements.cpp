/*
 * Drives the buffer classes through their public calls and checks the bytes left in memory, the
 * position, the sizes and the result codes. Each test builds its own buffers, so no state passes
 * from test to test. Within a test the calls depend on one another: writes and reads move the
 * position, and Seek brings it back before data is read again, while Peek and Poke take an offset
 * and leave the position alone. Much of the checking happens at the end of the buffer, where a
 * fixed one refuses, a grow one enlarges itself and a wrap one goes round.
 */
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Value.h"

#include "BufferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using test::BytesOf;
using test::PeekReal;
using test::ReadReal;
using test::ReadText;

// One element written from a Real: the bytes it leaves and what reads back.
struct ElementCase
{
    int32_t type;
    double written;
    // Low byte first. The length of this list is also the position expected after the write, so a
    // row must hold exactly the bytes of its element.
    std::vector<uint8_t> bytes;
    // Expected from Read and from Peek alike. It differs from the written value where the type
    // narrows it: 300 as U8 leaves 300 - 256 = 44.
    double readBack;
};

TEST(BufferElements, EncodeAndDecodeEveryNumberType)
{
    // 0.1 has no exact float form, so the F32 row must expect the float widened back to double;
    // comparing with 0.1 itself would fail.
    const float tenth = 0.1f;
    // Integer rows drop the fraction first and keep the low bytes after that: 70000 is 0x11170, so
    // U16 stores 0x1170, which is 4464. The NAN row gives 0 because a comparison with NaN is
    // false.
    const ElementCase cases[] = {
        {BUFFER_U8, 300, {0x2c}, 44},
        {BUFFER_U8, -1, {0xff}, 255},
        {BUFFER_U8, 1e10, {0x00}, 0}, // outside 32 bits: -2147483648, low byte 0
        {BUFFER_U8, 7.9, {0x07}, 7},  // truncated toward zero
        {BUFFER_S8, 200, {0xc8}, -56},
        {BUFFER_U16, 70000, {0x70, 0x11}, 4464},
        {BUFFER_S16, -2.9, {0xfe, 0xff}, -2},
        {BUFFER_U32, 4294967295.0, {0xff, 0xff, 0xff, 0xff}, 4294967295.0}, // through 64 bits
        {BUFFER_U32, -1, {0xff, 0xff, 0xff, 0xff}, 4294967295.0},
        {BUFFER_S32, 3e9, {0x00, 0x00, 0x00, 0x80}, -2147483648.0},
        {BUFFER_S32, -123456, {0xc0, 0x1d, 0xfe, 0xff}, -123456},
        {BUFFER_F32, 0.1, {0xcd, 0xcc, 0xcc, 0x3d}, static_cast<double>(tenth)},
        {BUFFER_F32, 1e39, {0x00, 0x00, 0x80, 0x7f}, INFINITY},
        {BUFFER_F32, -1e39, {0x00, 0x00, 0x80, 0xff}, -INFINITY},
        {BUFFER_F64, -2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xc0}, -2.5},
        {BUFFER_BOOL, 0.6, {0x01}, 1},
        {BUFFER_BOOL, 0.5, {0x00}, 0},
        {BUFFER_BOOL, NAN, {0x00}, 0},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.written);
        // Eight bytes hold the widest element of the table, and alignment 1 adds no gap, so the
        // position after the write equals the element's length.
        Buffer_Standard buffer(8, BUFFER_FIXED, 1);
        ASSERT_EQ(buffer.Write(c.type, MakeReal(c.written)), BUFFER_OK);
        EXPECT_EQ(buffer.GetPosition(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(BytesOf(buffer, 0, static_cast<int32_t>(c.bytes.size())), c.bytes);
        // The write left the position behind the element, and Read starts at the position. The
        // Peek below needs no second rewind, since it is given its offset.
        buffer.Seek(BUFFER_SEEK_START, 0);
        EXPECT_EQ(ReadReal(&buffer, c.type), c.readBack);
        EXPECT_EQ(PeekReal(&buffer, 0, c.type), c.readBack);
    }
}

TEST(BufferElements, TypeSizes)
{
    // Indexed by type number. A 0 marks a number without a fixed size, and callers can use that to
    // tell it from the sized types.
    const int32_t expected[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
    for (int32_t type = 0; type < 15; type++)
        EXPECT_EQ(Buffer_TypeSize(type), expected[type]) << "type " << type;
    EXPECT_EQ(Buffer_TypeSize(-1), 0);
}

TEST(BufferElements, UnsignedSixtyFourKeepsTheExactBitsOfAReal)
{
    Buffer_Standard buffer(8, BUFFER_FIXED, 1);
    // The sum is not exactly 0.3, so its lowest bits are set and any detour through a rounded
    // value would show in the comparison.
    const double value = 0.1 + 0.2;
    ASSERT_EQ(buffer.Write(BUFFER_U64, MakeReal(value)), BUFFER_OK);
    buffer.Seek(BUFFER_SEEK_START, 0);
    // Read into a plain ScriptValue here, because the kind has to be checked as well: a U64 comes
    // back as a Real.
    ScriptValue read;
    ASSERT_EQ(buffer.Read(BUFFER_U64, &read), BUFFER_OK);
    EXPECT_EQ(read.kind, VALUE_REAL);
    EXPECT_EQ(std::memcmp(&read.real, &value, 8), 0);

    // Any 8 payload bytes go through unchanged, not only a double's.
    buffer.Seek(BUFFER_SEEK_START, 0);
    // -2 is 0xfffffffffffffffe, which would be a NaN if taken as a double. The bytes must
    // therefore be copied and never converted.
    ASSERT_EQ(buffer.Write(BUFFER_U64, MakeInt64(-2)), BUFFER_OK);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
}

TEST(BufferElements, HalfFloatIsRefusedButItsReadConsumesTwoBytes)
{
    Buffer_Standard buffer(4, BUFFER_FIXED, 1);
    // Neither refused write may move the position, which is checked two lines further on.
    EXPECT_EQ(buffer.Write(BUFFER_F16, MakeReal(1)), BUFFER_BAD_TYPE);
    EXPECT_EQ(buffer.Write(99, MakeReal(1)), BUFFER_BAD_TYPE);
    EXPECT_EQ(buffer.GetPosition(), 0);

    int32_t code = 0;
    // The type is refused only after its two bytes have been passed over, so the position goes
    // from 0 to 2. The unknown type 99 gives the same code but moves nothing.
    EXPECT_EQ(ReadReal(&buffer, BUFFER_F16, &code), 0);
    EXPECT_EQ(code, BUFFER_BAD_TYPE);
    EXPECT_EQ(buffer.GetPosition(), 2);
    EXPECT_EQ(ReadReal(&buffer, 99, &code), 0);
    EXPECT_EQ(code, BUFFER_BAD_TYPE);
    EXPECT_EQ(buffer.GetPosition(), 2);
}

TEST(BufferElements, FixedBufferRefusesWhatDoesNotFit)
{
    Buffer_Standard buffer(4, BUFFER_FIXED, 1);
    EXPECT_EQ(buffer.Write(BUFFER_U32, MakeReal(1)), BUFFER_OK);
    EXPECT_EQ(buffer.Write(BUFFER_U32, MakeReal(2)), BUFFER_NO_ROOM);
    buffer.Seek(BUFFER_SEEK_START, 4);
    // A read beyond the end hands BUFFER_PAST_END back as the value that was read, so it can be
    // mistaken for data by a caller who does not expect it.
    EXPECT_EQ(ReadReal(&buffer, BUFFER_U32), BUFFER_PAST_END);

    // An element that starts inside but ends outside is refused whole.
    Buffer_Standard six(6, BUFFER_FIXED, 1);
    six.Seek(BUFFER_SEEK_START, 4);
    // The element would cover bytes 4 to 7 of a 6-byte buffer. Position and bytes must both stay
    // as they were, with no partial write of the two bytes that fit.
    EXPECT_EQ(six.Write(BUFFER_U32, MakeReal(1)), BUFFER_NO_ROOM);
    EXPECT_EQ(ReadReal(&six, BUFFER_U32), BUFFER_PAST_END);
    EXPECT_EQ(six.GetPosition(), 4);
    EXPECT_EQ(BytesOf(six), std::vector<uint8_t>(6, 0));
}

TEST(BufferElements, VertexBufferBehavesAsFixed)
{
    // The U16 fills both bytes, so the next byte would need a third; the size must stay 2 instead
    // of growing.
    Buffer_Standard buffer(2, BUFFER_VBUFFER, 1);
    EXPECT_EQ(buffer.Write(BUFFER_U16, MakeReal(1)), BUFFER_OK);
    EXPECT_EQ(buffer.Write(BUFFER_U8, MakeReal(1)), BUFFER_NO_ROOM);
    EXPECT_EQ(buffer.GetSize(), 2);
}

TEST(BufferElements, GrowBufferDoublesUntilTheElementFits)
{
    Buffer_Standard buffer(1, BUFFER_GROW, 1);
    // Four bytes are needed from a size of 1, so the size goes 1, 2, 4.
    EXPECT_EQ(buffer.Write(BUFFER_U32, MakeReal(0x01020304)), BUFFER_OK);
    EXPECT_EQ(buffer.GetSize(), 4);
    // A position beyond the end is allowed. The byte then ends at 10, so the size goes 4, 8, 16,
    // and the gap from 4 to 8 reads as zeros.
    buffer.Seek(BUFFER_SEEK_START, 9);
    EXPECT_EQ(buffer.Write(BUFFER_U8, MakeReal(7)), BUFFER_OK);
    EXPECT_EQ(buffer.GetSize(), 16);
    EXPECT_EQ(buffer.GetUsedSize(), 10);
    EXPECT_EQ(BytesOf(buffer, 0, 10), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0, 0, 7}));

    // The empty buffer counts its size of 0 as 1.
    Buffer_Standard empty;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.GetType(), BUFFER_GROW);
    EXPECT_EQ(empty.GetUsedSize(), 0);
    // Doubling 0 would get nowhere; counted as 1 the size goes 1, 2, 4, 8 and the eight bytes fit.
    EXPECT_EQ(empty.Write(BUFFER_F64, MakeReal(1)), BUFFER_OK);
    EXPECT_EQ(empty.GetSize(), 8);
}

TEST(BufferElements, AlignmentRequests)
{
    const struct
    {
        // Requests from 1 to 511 go up to the next power of two, so 129 gives 256, while 0 and the
        // listed requests from 512 upward give 1. The row for -1 pins down a negative request.
        int32_t request, alignment;
    } cases[] = {{0, 1},     {1, 1},     {2, 2},   {3, 4},    {128, 128}, {129, 256}, {256, 256},
                 {257, 512}, {511, 512}, {512, 1}, {1024, 1}, {1025, 1},  {-1, 512}};
    for (const auto& c : cases) {
        EXPECT_EQ(Buffer_AlignmentFor(c.request), c.alignment) << "request " << c.request;
        // Three bytes are no multiple of the larger alignments, so the address check below cannot
        // pass merely because of a rounded size.
        Buffer_Standard buffer(3, BUFFER_FIXED, c.request);
        EXPECT_EQ(buffer.GetAlignment(), c.alignment);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % c.alignment, 0u) << "data is aligned";
    }
}

TEST(BufferElements, WritesAndReadsStartAtTheNextAlignedOffset)
{
    // The byte leaves the position at 1, which rounds up to 4 for the U16. Bytes 1 to 3 are
    // skipped and keep their zeros.
    Buffer_Standard buffer(8, BUFFER_FIXED, 4);
    EXPECT_EQ(buffer.Write(BUFFER_U8, MakeReal(1)), BUFFER_OK);
    EXPECT_EQ(buffer.Write(BUFFER_U16, MakeReal(0x0302)), BUFFER_OK);
    EXPECT_EQ(BytesOf(buffer, 0, 6), (std::vector<uint8_t>{1, 0, 0, 0, 2, 3}));
    EXPECT_EQ(buffer.GetPosition(), 6);

    // Position 1 rounds up to 4 on reading too, so a reader must use the same alignment as the
    // writer to find the element.
    buffer.Seek(BUFFER_SEEK_START, 1);
    EXPECT_EQ(ReadReal(&buffer, BUFFER_U16), 0x0302);

    // A failed write leaves the aligned position stored.
    EXPECT_EQ(buffer.Write(BUFFER_U32, MakeReal(1)), BUFFER_NO_ROOM);
    // The read before it ended at 6, which rounds up to 8. That is the size of the buffer, so
    // nothing fits there.
    EXPECT_EQ(buffer.GetPosition(), 8);
}

TEST(BufferElements, WrapBufferKeepsAlignmentAcrossItsEnd)
{
    // A size of 6 is no multiple of the alignment 4, so offsets that are aligned on one pass are
    // not aligned on the next. The phase carries that shift.
    Buffer_Standard buffer(6, BUFFER_WRAP, 4);
    EXPECT_EQ(buffer.Write(BUFFER_U32, MakeReal(0x11111111)), BUFFER_OK);
    EXPECT_EQ(buffer.Write(BUFFER_U32, MakeReal(0x44332211)), BUFFER_OK);
    // The second element lies on bytes 4, 5, 0, 1.
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0x33, 0x44, 0x11, 0x11, 0x11, 0x22}));
    // One pass over the end adds 6 mod 4 = 2. An offset now counts as aligned when phase plus
    // offset is a multiple of 4, as with 2 + 2.
    EXPECT_EQ(buffer.GetWrapPhase(), 2);
    EXPECT_EQ(buffer.GetPosition(), 2);
    // Ten bytes have gone through: the next multiple of 4 is offset 2.
    EXPECT_EQ(buffer.Write(BUFFER_U16, MakeReal(0xbbaa)), BUFFER_OK);
    EXPECT_EQ(BytesOf(buffer, 2, 2), (std::vector<uint8_t>{0xaa, 0xbb}));

    // Reading goes round the same way.
    buffer.Seek(BUFFER_SEEK_START, 4);
    // Seeking from the start has put the phase back to 0; with the old phase of 2, offset 4 would
    // not be aligned and the read would begin elsewhere.
    EXPECT_EQ(ReadReal(&buffer, BUFFER_U32), 0x44332211);
    EXPECT_EQ(buffer.GetWrapPhase(), 2);
    EXPECT_EQ(buffer.GetPosition(), 2);
}

TEST(BufferElements, WrapBufferElementLongerThanTheBufferGoesRound)
{
    Buffer_Standard buffer(3, BUFFER_WRAP, 1);
    EXPECT_EQ(buffer.Write(BUFFER_F64, MakeReal(1.5)), BUFFER_OK);
    EXPECT_EQ(buffer.GetPosition(), 2); // 8 bytes: round twice, then 2
    // The used size stops at the size of the buffer, although 8 bytes were written.
    EXPECT_EQ(buffer.GetUsedSize(), 3);
}

TEST(BufferElements, SeekBases)
{
    Buffer_Standard buffer(10, BUFFER_FIXED, 1);
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_START, -5), 0);
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_START, 25), 25) << "no upper bound";
    // 25 - 30 is below zero and is clamped to 0, so the next relative seek counts from 0.
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, -30), 0);
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, 4), 4);
    // From the end the offset counts backwards, 10 - 3 = 7, and is clamped to the range 0 to 10:
    // -3 acts as 0 and 50 as 10.
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_END, 3), 7);
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_END, -3), 10);
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_END, 50), 0);
    EXPECT_EQ(buffer.Seek(7, 3), 0) << "an unknown base changes nothing";
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_START, INT32_MAX), INT32_MAX);
    // The sum is about twice INT32_MAX, so it has to be formed in a wider type before it is
    // clamped.
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, INT32_MAX), INT32_MAX) << "clamped, not overflowed";
}

TEST(BufferElements, WrapSeekMovesThePhaseAsPassesOverTheEndWould)
{
    Buffer_Standard buffer(6, BUFFER_WRAP, 4);
    // 0 + 7 passes the end once and stops at 1, which adds 6 mod 4 = 2 to the phase. Going back by
    // 3 crosses the same edge and takes the 2 away again.
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, 7), 1);
    EXPECT_EQ(buffer.GetWrapPhase(), 2);
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, -3), 4);
    EXPECT_EQ(buffer.GetWrapPhase(), 0);
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, -13), 3); // 4 - 13 = -9, plus two sizes
    EXPECT_EQ(buffer.GetWrapPhase(), 0);                  // (0 + 2 + 2) mod 4
    // 3 + 2000000003 makes 333333334 passes of 6 bytes with 2 left over. The passes cover
    // 2000000004 bytes, a multiple of 4, so the phase is 0.
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, 2000000003), 2000000006 % 6);
    EXPECT_EQ(buffer.GetWrapPhase(), static_cast<int32_t>((2000000006LL / 6 * 6) % 4));
    buffer.Seek(BUFFER_SEEK_END, 0);
    EXPECT_EQ(buffer.GetWrapPhase(), 0);
    // The end is kept as offset 6 and not turned into 0, even in a wrap buffer.
    EXPECT_EQ(buffer.GetPosition(), 6);
}

TEST(BufferElements, ResizeKeepsBytesAndResetsAPositionPastTheEnd)
{
    Buffer_Standard buffer(4, BUFFER_FIXED, 1);
    // Leaves the position at 4. That is inside a size of 6 and so survives the first resize, but
    // not inside a size of 2, so the second puts it back to 0.
    buffer.WriteRaw("\x01\x02\x03\x04", 1, 4);
    ASSERT_TRUE(buffer.Resize(6));
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(buffer.GetPosition(), 4);
    ASSERT_TRUE(buffer.Resize(2));
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(buffer.GetPosition(), 0);
    EXPECT_EQ(buffer.GetUsedSize(), 2);
}

TEST(BufferElements, NegativeAndOversizedResizesAreRefused)
{
    Buffer_Standard buffer(4, BUFFER_GROW, 1);
    // Kept to show that a refused resize leaves the storage where it was, so pointers to it stay
    // valid.
    uint8_t* data = buffer.GetData();
    EXPECT_FALSE(buffer.Resize(-1));
    EXPECT_FALSE(buffer.Resize(BUFFER_MAX_SIZE + 1));
    EXPECT_EQ(buffer.GetSize(), 4);
    EXPECT_EQ(buffer.GetData(), data);

    // A negative size is taken as 0 and not as a huge unsigned one.
    Buffer_Standard negative(-8, BUFFER_FIXED, 1);
    EXPECT_EQ(negative.GetSize(), 0);
    EXPECT_EQ(negative.Write(BUFFER_U8, MakeReal(1)), BUFFER_NO_ROOM);
}

// A wrap buffer brought to size 0 has no end to go round: nothing may loop
// on it, and nothing may divide by its size.
TEST(BufferElements, WrapBufferOfSizeZeroNeverLoops)
{
    // Built with six bytes and then shrunk, so that the buffer keeps its wrap type and alignment
    // while its size becomes 0.
    Buffer_Standard buffer(6, BUFFER_WRAP, 4);
    buffer.Seek(BUFFER_SEEK_START, 3);
    ASSERT_TRUE(buffer.Resize(0));
    EXPECT_EQ(buffer.Write(BUFFER_U32, MakeReal(1)), BUFFER_NO_ROOM);
    EXPECT_EQ(buffer.WriteString("x"), BUFFER_NO_ROOM);
    EXPECT_EQ(ReadReal(&buffer, BUFFER_U32), BUFFER_PAST_END);
    EXPECT_EQ(ReadText(&buffer), "<null>");
    // Without a size there is nothing to go round, so the seek acts as on a fixed buffer: 5 stays
    // 5, and below zero becomes 0.
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, 5), 5);
    EXPECT_EQ(buffer.Seek(BUFFER_SEEK_RELATIVE, -50), 0);
    EXPECT_EQ(PeekReal(&buffer, 3, BUFFER_U8), 0);
    buffer.Poke(3, BUFFER_U8, MakeReal(1));
    uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(buffer.WriteRaw(bytes, 1, 4), 0);
    EXPECT_EQ(buffer.ReadRaw(bytes, 1, 4), 0);
    buffer.Fill(0, 100, BUFFER_U8, MakeReal(1));
    EXPECT_EQ(CopyToBuffer(&buffer, bytes, 4, 0, 4, 0, false, true, false), -1);
    Buffer_Standard other(4, BUFFER_WRAP, 1);
    buffer.Copy(0, 10, &other, 0);
    EXPECT_EQ(BytesOf(other), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(buffer.GetSize(), 0);
}

TEST(BufferElements, StringsAndTexts)
{
    Buffer_Standard buffer(32, BUFFER_FIXED, 1);
    // The accented letter takes two bytes in UTF-8, which makes six bytes of text and a NUL, hence
    // position 7.
    EXPECT_EQ(buffer.WriteString("héllo"), BUFFER_OK);
    EXPECT_EQ(buffer.GetPosition(), 7);
    // A null string is stored as a byte 4 and a NUL, which keeps it apart from an empty string, a
    // NUL alone. Reading gives null again.
    EXPECT_EQ(buffer.WriteString(nullptr), BUFFER_OK);
    EXPECT_EQ(BytesOf(buffer, 7, 2), (std::vector<uint8_t>{4, 0}));
    EXPECT_EQ(buffer.WriteString(""), BUFFER_OK);
    ScriptValue text = MakeString("ab");
    EXPECT_EQ(buffer.Write(BUFFER_TEXT, text), BUFFER_OK);
    ReleaseValue(&text);
    // 7 bytes, then 2 for the null, 1 for the empty string and 2 for the text, which is stored
    // without a NUL.
    EXPECT_EQ(buffer.GetPosition(), 12);

    // A string value holding a null pointer is refused by Write, whereas WriteString accepts a
    // null pointer directly.
    ScriptValue nullText;
    nullText.kind = VALUE_STRING;
    nullText.str = nullptr;
    EXPECT_EQ(buffer.Write(BUFFER_STRING, nullText), BUFFER_BAD_TYPE);
    EXPECT_EQ(buffer.Write(BUFFER_TEXT, nullText), BUFFER_BAD_TYPE);

    buffer.Seek(BUFFER_SEEK_START, 0);
    EXPECT_EQ(ReadText(&buffer), "héllo");
    EXPECT_EQ(ReadText(&buffer), "<null>");
    EXPECT_EQ(ReadText(&buffer), "");
    EXPECT_EQ(ReadText(&buffer), "ab") << "a text reads up to the next NUL";
    EXPECT_EQ(buffer.GetPosition(), 13);

    buffer.Seek(BUFFER_SEEK_END, 0);
    EXPECT_EQ(ReadText(&buffer), "<null>") << "at the end";
}

TEST(BufferElements, StringReadsLookNoFurtherThanTheUsedSize)
{
    Buffer_Standard buffer;
    ScriptValue text = MakeString("abcd");
    ASSERT_EQ(buffer.Write(BUFFER_TEXT, text), BUFFER_OK);
    ReleaseValue(&text);
    // Resizing enlarges the storage but not the used size, which still ends after the four text
    // bytes.
    ASSERT_TRUE(buffer.Resize(8));
    EXPECT_EQ(buffer.GetUsedSize(), 4);
    std::memcpy(buffer.GetData() + 4, "efgh", 4); // past the used size
    buffer.Seek(BUFFER_SEEK_START, 0);
    EXPECT_EQ(ReadText(&buffer), "abcd");
    // Four characters and one more for a terminator, which is counted although no NUL stands
    // there.
    EXPECT_EQ(buffer.GetPosition(), 5);
    EXPECT_EQ(ReadText(&buffer), "") << "past the used size the string is empty";
    EXPECT_EQ(buffer.GetPosition(), 6);
}

TEST(BufferElements, StringsGoRoundAWrapBufferWhenWritten)
{
    Buffer_Standard buffer(4, BUFFER_WRAP, 1);
    buffer.Seek(BUFFER_SEEK_START, 2);
    EXPECT_EQ(buffer.WriteString("abc"), BUFFER_OK);
    // Starting at 2, a and b fill the last two bytes; c and the NUL go to offsets 0 and 1.
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{'c', 0, 'a', 'b'}));
    EXPECT_EQ(buffer.GetPosition(), 2);
}

TEST(BufferElements, PeekAndPokeLeaveThePositionAlone)
{
    // Alignment 4 is chosen so that an offset of 1 would move to 4 if Poke rounded it as Write
    // does.
    Buffer_Standard buffer(6, BUFFER_FIXED, 4);
    buffer.Poke(1, BUFFER_U16, MakeReal(0x0201)); // no alignment
    EXPECT_EQ(BytesOf(buffer, 0, 3), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(PeekReal(&buffer, 1, BUFFER_U16), 0x0201);
    buffer.Poke(4, BUFFER_U32, MakeReal(-1)); // does not fit: nothing
    buffer.Poke(-1, BUFFER_U8, MakeReal(9));
    buffer.Poke(0, BUFFER_U64, MakeReal(1));
    buffer.Poke(0, BUFFER_F16, MakeReal(1));
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0, 1, 2, 0, 0, 0}));
    EXPECT_EQ(buffer.GetPosition(), 0);

    ScriptValue text = MakeString("xy");
    // Two letters and a NUL end exactly at 3 + 3 = 6, the last place where this string still fits.
    buffer.Poke(3, BUFFER_STRING, text);
    ReleaseValue(&text);
    EXPECT_EQ(BytesOf(buffer, 3, 3), (std::vector<uint8_t>{'x', 'y', 0}));

    EXPECT_EQ(PeekReal(&buffer, 4, BUFFER_U32), 0) << "does not fit";
    EXPECT_EQ(PeekReal(&buffer, -1, BUFFER_U8), 0);
    EXPECT_EQ(PeekReal(&buffer, 3, BUFFER_STRING), 0) << "strings are not peeked";
    EXPECT_EQ(PeekReal(&buffer, 0, BUFFER_U64), 0);
    EXPECT_EQ(buffer.GetPosition(), 0);
}

TEST(BufferElements, PokeRaisesTheUsedSize)
{
    Buffer_Standard buffer;
    ASSERT_TRUE(buffer.Resize(8));
    EXPECT_EQ(buffer.GetUsedSize(), 0);
    // The element covers bytes 5 and 6, so the used size rises from 0 to 7, with the unwritten
    // bytes before it included.
    buffer.Poke(5, BUFFER_U16, MakeReal(1));
    EXPECT_EQ(buffer.GetUsedSize(), 7);
}

TEST(BufferElements, PeekAndPokeWrapRoundAWrapBuffer)
{
    Buffer_Standard buffer(6, BUFFER_WRAP, 4);
    // Offset 10 is taken modulo the size of 6. The later peek at 16 lands on 4 as well.
    buffer.Poke(10, BUFFER_U32, MakeReal(0x44332211)); // offset 4, over the end
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0x33, 0x44, 0, 0, 0x11, 0x22}));
    EXPECT_EQ(PeekReal(&buffer, 4, BUFFER_U32), 0x44332211);
    EXPECT_EQ(PeekReal(&buffer, 16, BUFFER_U32), 0x44332211);
    EXPECT_EQ(buffer.GetWrapPhase(), 0) << "peek and poke do not move the phase";
}

TEST(BufferElements, FastBufferTakesBytesOnly)
{
    // The alignment of 4 has no effect here: two byte writes in a row land on offsets 0 and 1.
    Buffer_Fast buffer(2, BUFFER_FAST, 4);
    EXPECT_EQ(buffer.Write(BUFFER_U16, MakeReal(1)), BUFFER_FAST_BAD_TYPE);
    EXPECT_EQ(buffer.Write(BUFFER_U8, MakeReal(258)), BUFFER_OK);
    EXPECT_EQ(buffer.Write(BUFFER_U8, MakeReal(7)), BUFFER_OK); // no alignment
    EXPECT_EQ(buffer.Write(BUFFER_U8, MakeReal(1)), BUFFER_NO_ROOM);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{2, 7}));
    EXPECT_EQ(buffer.GetUsedSize(), 2);

    int32_t code = 0;
    buffer.Seek(BUFFER_SEEK_START, 0);
    EXPECT_EQ(ReadReal(&buffer, BUFFER_S8, &code), 0);
    EXPECT_EQ(code, BUFFER_FAST_BAD_TYPE);
    EXPECT_EQ(ReadReal(&buffer, BUFFER_U8), 2);
    EXPECT_EQ(ReadReal(&buffer, BUFFER_U8), 7);
    EXPECT_EQ(ReadReal(&buffer, BUFFER_U8, &code), 0);
    // At its end a fast buffer reports a code and gives 0, unlike the standard buffer, which
    // returns the past-end value.
    EXPECT_EQ(code, BUFFER_NO_ROOM);

    // Only this poke lands. The next is outside the two bytes and the third has a type other than
    // U8.
    buffer.Poke(1, BUFFER_U8, MakeReal(9));
    buffer.Poke(2, BUFFER_U8, MakeReal(9));
    buffer.Poke(0, BUFFER_S8, MakeReal(9));
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{2, 9}));
    EXPECT_EQ(PeekReal(&buffer, 1, BUFFER_U8), 9);
    EXPECT_EQ(PeekReal(&buffer, 2, BUFFER_U8), 0);
    EXPECT_EQ(PeekReal(&buffer, 0, BUFFER_S8), 0);

    // Strings go through Write, so a fast buffer refuses them too.
    EXPECT_EQ(buffer.WriteString("a"), BUFFER_FAST_BAD_TYPE);
}

TEST(BufferElements, ReadReleasesWhatTheResultHeld)
{
    Buffer_Standard buffer(4, BUFFER_FIXED, 1);
    // Read overwrites the result, so it must free the string first or the text would be lost.
    ScriptValue result = MakeString("an old text that must be freed");
    buffer.Read(BUFFER_U8, &result);
    EXPECT_EQ(result.kind, VALUE_REAL);
    // The leak check of the sanitizer build catches the text otherwise.
}

TEST(BufferElements, CallerMemoryIsUsedAsGiven)
{
    // A local array must not be freed by the buffer. The inner block ends the buffer's life first,
    // so the last check also runs after its destructor.
    uint8_t memory[4] = {1, 2, 3, 4};
    {
        Buffer_Standard buffer(memory, 4, BUFFER_FIXED, 1, false);
        EXPECT_EQ(buffer.GetData(), memory);
        EXPECT_EQ(buffer.GetUsedSize(), 4);
        EXPECT_EQ(ReadReal(&buffer, BUFFER_U32), 0x04030201);
        ASSERT_TRUE(buffer.Resize(8)); // the buffer owns its new storage
        EXPECT_NE(buffer.GetData(), memory);
        EXPECT_EQ(BytesOf(buffer, 0, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    }
    EXPECT_EQ(memory[0], 1);
}

TEST(BufferElements, UsersAreCounted)
{
    Buffer_Standard buffer(1, BUFFER_FIXED, 1);
    buffer.AddUser();
    buffer.AddUser();
    buffer.RemoveUser();
    EXPECT_EQ(buffer.GetUserCount(), 1);
}

} // namespace
