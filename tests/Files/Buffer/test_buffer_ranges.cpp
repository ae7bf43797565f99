/*
 * Checks what happens to byte ranges that start before, run past or go round the end of a
 * Buffer_Standard, for copies, fills, raw reads and writes, digest ranges and surface rows. The
 * outcome depends on the buffer's type: fixed buffers clip, grow buffers get larger and wrap
 * buffers continue at offset 0. Most tests put known bytes in, run one operation and compare the
 * whole contents through BytesOf, so a stray write or a wrong size shows up too. Long wrap fills
 * are compared with ReferenceFill instead of written-out bytes.
 */
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Internal.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include "BufferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

using test::Bytes;
using test::BytesOf;
using test::ReferenceFill;

// A buffer holding `text`.
void FillWith(IBuffer* buffer, const std::string& text)
{
    // The sizes must match before the memcpy, or it would run past the storage. The bytes go in
    // behind the buffer's back, so its position stays where it was.
    ASSERT_EQ(static_cast<int32_t>(text.size()), buffer->GetSize());
    std::memcpy(buffer->GetData(), text.data(), text.size());
}

// Eight letters and a terminating zero. The tests pass a length of at most 8, so the zero is never
// copied.
constexpr char SOURCE[] = "ABCDEFGH";

// One CopyToBuffer call with the destination's bytes before and after it. The source is SOURCE
// with length 8 in every row.
struct CopyCase
{
    const char* name;
    int32_t destinationType;
    std::string destination; // initial bytes
    int32_t sourceOffset, size, destinationOffset;
    bool growAllowed, destinationWraps, sourceWraps;
    // The offset just past the last byte copied, or -1 when nothing was. A wrapping destination
    // gives it modulo its size: offset 6, 5 bytes, size 4 gives 2 + 5 = 7, so 3.
    int32_t result;
    std::string after;
};

TEST(BufferCopy, CopyToBufferCases)
{
    // In "destination wraps", offset 6 in 4 bytes is 2, so A to E land at 2, 3, 0, 1, 2 and E
    // replaces A: "CDEB". In "both wrap", ten bytes from source offset 5 read FGHABCDEFG, and the
    // last three to land in the 3-byte destination leave "GEF". A clamped source offset stops at
    // the last byte, so offset 20 copies only H although 3 bytes were asked for.
    const CopyCase cases[] = {
        {"plain", BUFFER_FIXED, "........", 2, 3, 1, false, false, false, 4, ".CDE...."},
        {"negative size copies the whole source", BUFFER_FIXED, "..........", 0, -1, 0, false, false, false, 8,
         "ABCDEFGH.."},
        {"clipped at the destination's end", BUFFER_FIXED, "....", 0, 8, 2, false, false, false, 4, "..AB"},
        {"destination offset at the end", BUFFER_FIXED, "....", 0, 2, 4, false, false, false, -1, "...."},
        {"negative destination offset counts as 0", BUFFER_FIXED, "....", 0, 2, -3, false, false, false, 2, "AB.."},
        {"negative source offset counts as 0", BUFFER_FIXED, "....", -5, 2, 0, false, false, false, 2, "AB.."},
        {"source offset past the end is clamped", BUFFER_FIXED, "....", 20, 3, 0, false, false, false, 1, "H..."},
        {"grows to exactly what it needs", BUFFER_GROW, "..", 0, 3, 4, true, false, false, 7,
         std::string("..\0\0ABC", 7)},
        {"growing with a negative offset", BUFFER_GROW, "..", 1, 3, -1, true, false, false, 3, "BCD"},
        {"destination wraps", BUFFER_WRAP, "....", 0, 5, 6, false, true, false, 3, "CDEB"},
        {"destination wraps more than once", BUFFER_WRAP, "...", 0, 8, 0, false, true, false, 2, "GHF"},
        {"source wraps", BUFFER_FIXED, "....", 6, 4, 0, false, false, true, 4, "GHAB"},
        {"source wraps from a negative offset", BUFFER_FIXED, "....", -1, 2, 0, false, false, true, 2, "HA.."},
        {"wrapping source that fits", BUFFER_FIXED, "....", 10, 3, 0, false, false, true, 3, "CDE."},
        {"both wrap, longer than both", BUFFER_WRAP, "...", 5, 10, 0, false, true, true, 1, "GEF"},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard destination(static_cast<int32_t>(c.destination.size()), c.destinationType, 1);
        FillWith(&destination, c.destination);
        int32_t result = CopyToBuffer(&destination, SOURCE, 8, c.sourceOffset, c.size, c.destinationOffset,
                                      c.growAllowed, c.destinationWraps, c.sourceWraps);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(BytesOf(destination), Bytes(c.after));
    }
}

TEST(BufferCopy, NothingToCopy)
{
    Buffer_Standard destination(4, BUFFER_FIXED, 1);
    EXPECT_EQ(CopyToBuffer(nullptr, SOURCE, 8, 0, 4, 0, false, false, false), -1);
    EXPECT_EQ(CopyToBuffer(&destination, nullptr, 8, 0, 4, 0, false, false, false), -1);
    EXPECT_EQ(CopyToBuffer(&destination, SOURCE, 0, 0, 4, 0, false, false, false), -1);
    EXPECT_EQ(CopyToBuffer(&destination, SOURCE, -8, 0, 4, 0, true, false, false), -1);
    Buffer_Standard empty(0, BUFFER_FIXED, 1);
    // CopyToBuffer goes by the growAllowed argument alone, so an empty destination takes nothing
    // here. IBuffer's Copy does let an empty buffer grow, as CopyFollowsTheDestinationsType shows.
    EXPECT_EQ(CopyToBuffer(&empty, SOURCE, 8, 0, 4, 0, false, false, false), -1);
}

TEST(BufferCopy, CopiesRaiseTheUsedSize)
{
    Buffer_Standard destination;
    ASSERT_TRUE(destination.Resize(10));
    CopyToBuffer(&destination, SOURCE, 8, 0, 3, 2, false, false, false);
    // The used size is the end of the furthest byte written, 2 + 3, and the gap before it counts.
    // Resize alone did not raise it to 10.
    EXPECT_EQ(destination.GetUsedSize(), 5);

    Buffer_Standard wrap(6, BUFFER_WRAP, 1);
    // Going down to 0 and back up clears the used size, which a later resize does not restore.
    ASSERT_TRUE(wrap.Resize(0));
    ASSERT_TRUE(wrap.Resize(6));
    EXPECT_EQ(wrap.GetUsedSize(), 0);
    CopyToBuffer(&wrap, SOURCE, 8, 0, 3, 5, false, true, false);
    EXPECT_EQ(wrap.GetUsedSize(), 6) << "the copy went round the end";
}

TEST(BufferCopy, CopyWrappedBetweenPlainMemory)
{
    // The size passed is 4, so the fifth byte keeps its zero and the array can be read back as a
    // string.
    char destination[5] = "....";
    // H, A and B go to offsets 3, 0 and 1, and the answer is (3 + 3) % 4 = 2.
    EXPECT_EQ(CopyWrapped(destination, 4, SOURCE, 8, 7, 3, 3, true, true), 2);
    EXPECT_EQ(std::string(destination), "AB.H");
    EXPECT_EQ(CopyWrapped(destination, 4, SOURCE, 8, 0, 3, 4, false, false), -1);
    EXPECT_EQ(CopyWrapped(destination, 0, SOURCE, 8, 0, 3, 0, true, false), -1);
}

TEST(BufferCopy, CopyFollowsTheDestinationsType)
{
    Buffer_Standard source(4, BUFFER_FIXED, 1);
    FillWith(&source, "wxyz");

    Buffer_Standard grow(1, BUFFER_GROW, 1);
    // Size -1 from offset 1 is cut to the three bytes left, and the buffer grows to 2 + 3 = 5 with
    // zeros before them.
    source.Copy(1, -1, &grow, 2);
    EXPECT_EQ(BytesOf(grow), Bytes(std::string("\0\0xyz", 5)));

    Buffer_Standard empty(0, BUFFER_FIXED, 1); // an empty buffer grows whatever its type
    source.Copy(0, 2, &empty, 0);
    EXPECT_EQ(BytesOf(empty), Bytes("wx"));

    Buffer_Standard wrap(3, BUFFER_WRAP, 1);
    source.Copy(0, 4, &wrap, 2);
    EXPECT_EQ(BytesOf(wrap), Bytes("xyz")) << "w went to offset 2 first, z last";

    Buffer_Standard fixed(3, BUFFER_FIXED, 1);
    source.Copy(0, 4, &fixed, 1);
    EXPECT_EQ(BytesOf(fixed), Bytes(std::string("\0wx", 3)));

    // Whether the source goes round follows the source's own type: three bytes from offset 3 are
    // d, a, b, and the fixed target keeps its last zero.
    Buffer_Standard wrapSource(4, BUFFER_WRAP, 1);
    FillWith(&wrapSource, "abcd");
    Buffer_Standard target(4, BUFFER_FIXED, 1);
    wrapSource.Copy(3, 3, &target, 0);
    EXPECT_EQ(BytesOf(target), Bytes(std::string("dab\0", 4)));
}

// A copy into the same buffer reads the bytes as they were before it.
TEST(BufferCopy, CopyIntoItself)
{
    Buffer_Standard fixed(6, BUFFER_FIXED, 1);
    FillWith(&fixed, "ABCDEF");
    // The ranges overlap. Copying forward one byte at a time would read bytes already overwritten
    // and give "ABABAB".
    fixed.Copy(0, 4, &fixed, 2);
    EXPECT_EQ(BytesOf(fixed), Bytes("ABABCD"));

    Buffer_Standard grow(4, BUFFER_GROW, 1);
    FillWith(&grow, "ABCD");
    grow.Copy(0, 4, &grow, 2); // grows under its own source
    EXPECT_EQ(BytesOf(grow), Bytes("ABABCD"));

    Buffer_Standard wrap(6, BUFFER_WRAP, 1);
    FillWith(&wrap, "ABCDEF");
    // The source range goes round the end, E F A B, and also overlaps the destination. Read in
    // place, it would give "EFEFEF".
    wrap.Copy(4, 4, &wrap, 0);
    EXPECT_EQ(BytesOf(wrap), Bytes("EFABEF"));
}

TEST(BufferCopy, CopyOutClampsItsRange)
{
    // CopyOut clamps even for a wrap buffer: offset 3 with size 50 gives "de" and does not go on
    // to "abc".
    Buffer_Standard buffer(5, BUFFER_WRAP, 1);
    FillWith(&buffer, "abcde");
    const struct
    {
        int32_t offset, size;
        std::string bytes;
    } cases[] = {{1, 2, "bc"}, {-3, 2, "ab"}, {100, 5, "e"}, {2, -1, "cde"}, {3, 50, "de"}, {0, 0, ""}};
    for (const auto& c : cases) {
        int32_t length = -1;
        // The caller owns the returned block and frees it with FreeMemory. Its length comes only
        // through the last argument.
        uint8_t* copy = buffer.CopyOut(c.offset, c.size, &length);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), static_cast<size_t>(length)), c.bytes)
            << c.offset << " " << c.size;
        FreeMemory(copy);
    }
    Buffer_Standard empty;
    int32_t length = -1;
    EXPECT_EQ(empty.CopyOut(0, -1, &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(BufferCopy, WriteFromUsesTheBuffersOwnRules)
{
    Buffer_Standard empty;
    EXPECT_EQ(empty.WriteFrom(SOURCE, 8, 2, 3, 0), 3);
    EXPECT_EQ(BytesOf(empty), Bytes("CDE"));

    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    // All eight bytes are asked for, but three fit after offset 1, so the answer is the end offset
    // 4, not a count.
    EXPECT_EQ(fixed.WriteFrom(SOURCE, 8, 0, -1, 1), 4);
    EXPECT_EQ(BytesOf(fixed), Bytes(std::string("\0ABC", 4)));

    Buffer_Standard wrap(3, BUFFER_WRAP, 1);
    // A to D land at 2, 0, 1, 2, and the end offset 6 is 0 modulo 3.
    EXPECT_EQ(wrap.WriteFrom(SOURCE, 8, 0, 4, 2), 0);
    EXPECT_EQ(BytesOf(wrap), Bytes("BCD"));
}

// ---------------------------------------------------------------------------
// Fill
// ---------------------------------------------------------------------------

struct FillCase
{
    const char* name;
    int32_t type, size, alignment, offset, fillSize, elementType;
    double value;
    std::vector<uint8_t> after; // from a buffer of 0xee bytes
};

TEST(BufferFill, Cases)
{
    // Marks a byte the fill must leave alone; the same value is painted over the whole buffer
    // before each fill.
    constexpr uint8_t E = 0xee;
    // Elements start at multiples of the alignment, and the skipped bytes inside the region become
    // zero. With alignment 4, offset 1 and 11 bytes of u16, bytes 1 to 3 are zeroed, elements go
    // to 4 and 8, and 6, 7, 10 and 11 are zeroed. An element that does not fit whole in the region
    // is not written, so seven bytes of u16 give three elements. Size -1 stands for the buffer
    // size and is then clipped like any other.
    const FillCase cases[] = {
        {"ten bytes of u16", BUFFER_FIXED, 10, 1, 0, 10, BUFFER_U16, 0x0201, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
        {"seven bytes of u16 keep the last",
         BUFFER_FIXED,
         10,
         1,
         0,
         7,
         BUFFER_U16,
         0x0201,
         {1, 2, 1, 2, 1, 2, E, E, E, E}},
        {"gaps before and between elements are zeroed",
         BUFFER_FIXED,
         12,
         4,
         1,
         11,
         BUFFER_U16,
         0x0201,
         {E, 0, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0}},
        {"a tail shorter than an element keeps its bytes",
         BUFFER_FIXED,
         8,
         4,
         0,
         7,
         BUFFER_U32,
         0x04030201,
         {1, 2, 3, 4, E, E, E, E}},
        {"a gap past the region stops at its end", BUFFER_FIXED, 8, 4, 0, 6, BUFFER_U8, 9, {9, 0, 0, 0, 9, 0, E, E}},
        {"negative size means the buffer size", BUFFER_FIXED, 4, 1, 1, -1, BUFFER_U8, 5, {E, 5, 5, 5}},
        {"clipped at the end", BUFFER_FIXED, 4, 1, 2, 100, BUFFER_U8, 5, {E, E, 5, 5}},
        {"offset past the end fills nothing", BUFFER_FIXED, 4, 1, 4, 2, BUFFER_U8, 5, {E, E, E, E}},
        {"negative offset fills nothing", BUFFER_FIXED, 4, 1, -1, 2, BUFFER_U8, 5, {E, E, E, E}},
        {"a wrap buffer goes round", BUFFER_WRAP, 6, 1, 4, 8, BUFFER_U16, 0x0201, {1, 2, 1, 2, 1, 2}},
        {"a wrap buffer takes the offset modulo its size", BUFFER_WRAP, 4, 1, 9, 2, BUFFER_U8, 5, {E, 5, 5, E}},
        {"half floats fill nothing", BUFFER_FIXED, 2, 1, 0, 2, BUFFER_F16, 1, {E, E}},
        {"64-bit integers fill nothing", BUFFER_FIXED, 8, 1, 0, 8, BUFFER_U64, 1, {E, E, E, E, E, E, E, E}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard buffer(c.size, c.type, c.alignment);
        std::memset(buffer.GetData(), 0xee, static_cast<size_t>(c.size));
        buffer.Fill(c.offset, c.fillSize, c.elementType, MakeReal(c.value));
        EXPECT_EQ(BytesOf(buffer), c.after);
        // Fill works from its own offset and does not move the position.
        EXPECT_EQ(buffer.GetPosition(), 0);
    }
}

TEST(BufferFill, StringsAndTexts)
{
    Buffer_Standard buffer(8, BUFFER_FIXED, 1);
    std::memset(buffer.GetData(), '.', 8);
    ScriptValue text = MakeString("ab");
    buffer.Fill(0, -1, BUFFER_STRING, text);
    // A string element carries its terminator, so "ab" takes 3 bytes. Two fit in 8, and the last
    // two bytes stay as they were. As BUFFER_TEXT it takes 2 bytes and fits four times.
    EXPECT_EQ(BytesOf(buffer), Bytes(std::string("ab\0ab\0..", 8)));
    buffer.Fill(0, -1, BUFFER_TEXT, text);
    EXPECT_EQ(BytesOf(buffer), Bytes("abababab"));
    ReleaseValue(&text);

    // An empty text has nothing to place and must not spin.
    ScriptValue empty = MakeString("");
    buffer.Fill(0, -1, BUFFER_TEXT, empty);
    ReleaseValue(&empty);
    EXPECT_EQ(BytesOf(buffer), Bytes("abababab"));
}

TEST(BufferFill, RaisesTheUsedSize)
{
    Buffer_Standard buffer;
    ASSERT_TRUE(buffer.Resize(10));
    buffer.Fill(2, 3, BUFFER_U8, MakeReal(1));
    EXPECT_EQ(buffer.GetUsedSize(), 5);
}

// Wrap fills skip whole periods of a long walk; the bytes must be those of
// the walk taken one element at a time.
TEST(BufferFill, LongWrapFillsAgreeWithTheReference)
{
    const std::vector<std::string> texts = {"q", "xyz", "hello"};
    const std::vector<std::string> noText = {""};
    // The sizes are mixed against the alignments on purpose: 5 and 7 share no factor with them, 12
    // shares some, and 1 goes round on every byte.
    for (int32_t size : {1, 5, 7, 12}) {
        for (int32_t alignment : {1, 2, 4, 8}) {
            for (int32_t type : {BUFFER_U8, BUFFER_U16, BUFFER_F64, BUFFER_STRING}) {
                for (const std::string& text : type == BUFFER_STRING ? texts : noText) {
                    for (int64_t region : {0, 3, 17, 100, 1001}) {
                        SCOPED_TRACE(testing::Message() << "size " << size << " alignment " << alignment << " type "
                                                        << type << " text " << text << " region " << region);
                        Buffer_Standard buffer(size, BUFFER_WRAP, alignment);
                        // Each offset starts with its own value, so a byte that should have been
                        // left alone is recognised.
                        for (int32_t i = 0; i < size; i++)
                            buffer.GetData()[i] = static_cast<uint8_t>(0xa0 + i);
                        std::vector<uint8_t> before = BytesOf(buffer);

                        ScriptValue value = type == BUFFER_STRING ? MakeString(text.c_str()) : MakeReal(0x0403);
                        BufferElementBytes element;
                        // The reference gets its element from the same encoder the buffer uses, so
                        // a difference points to the walk and not to the encoding.
                        ASSERT_TRUE(Buffer_EncodeElement(type, value, &element));
                        std::vector<uint8_t> elementBytes(element.data, element.data + element.length);
                        buffer.Fill(3, static_cast<int32_t>(region), type, value);
                        ReleaseValue(&value);

                        EXPECT_EQ(BytesOf(buffer),
                                  ReferenceFill(before, true, buffer.GetAlignment(), 3, region, elementBytes));
                    }
                }
            }
        }
    }
}

TEST(BufferFill, HugeWrapFillEndsAsAShortOneWithTheSamePhase)
{
    Buffer_Standard buffer(5, BUFFER_WRAP, 4);
    ScriptValue text = MakeString("ab"); // 3 bytes, stride 4, period 20
    buffer.Fill(0, INT32_MAX, BUFFER_STRING, text);
    ReleaseValue(&text);

    // After 20 bytes the walk is back at the same buffer offset and the same alignment, so
    // everything repeats from there.
    const int64_t period = std::lcm(4, 5);
    // INT32_MAX % 20 is 7, so the short region is 47 bytes. It ends at the same point of the
    // period as the huge one, and two full periods before that have already touched every byte.
    int64_t shortRegion = INT32_MAX % period + 2 * period;
    std::vector<uint8_t> expected = ReferenceFill(std::vector<uint8_t>(5, 0), true, 4, 0, shortRegion, {'a', 'b', 0});
    EXPECT_EQ(BytesOf(buffer), expected);
}

// ---------------------------------------------------------------------------
// Raw bytes
// ---------------------------------------------------------------------------

TEST(BufferRaw, WriteRawGrowsExactlyAndClipsOtherwise)
{
    Buffer_Standard grow;
    EXPECT_EQ(grow.WriteRaw("abcde", 1, 5), 5);
    // The next write adds 3 bytes at position 5, so the buffer must end at 8 bytes and not at some
    // larger reserve.
    EXPECT_EQ(grow.GetSize(), 5) << "exactly what it needs, no doubling";
    EXPECT_EQ(grow.GetPosition(), 5);
    EXPECT_EQ(grow.GetUsedSize(), 5);
    EXPECT_EQ(grow.WriteRaw("xyz", 3, 1), 3);
    EXPECT_EQ(BytesOf(grow), Bytes("abcdexyz"));

    Buffer_Standard fixed(4, BUFFER_FIXED, 4);
    fixed.Seek(BUFFER_SEEK_START, 1); // no alignment
    // Size 2 times count 2 asks for 4 bytes, and 3 fit from position 1. The answer counts bytes,
    // so half an element is written and counted.
    EXPECT_EQ(fixed.WriteRaw("abcd", 2, 2), 3);
    EXPECT_EQ(BytesOf(fixed), Bytes(std::string("\0abc", 4)));
    EXPECT_EQ(fixed.WriteRaw("abcd", 1, 1), 0) << "at the end";
    EXPECT_EQ(fixed.GetPosition(), 4);

    EXPECT_EQ(fixed.WriteRaw("ab", 0, 2), 0);
    EXPECT_EQ(fixed.WriteRaw("ab", 2, -1), 0);
    EXPECT_EQ(fixed.WriteRaw(nullptr, 1, 1), 0);
}

TEST(BufferRaw, WrapBufferGoesRound)
{
    Buffer_Standard buffer(4, BUFFER_WRAP, 1);
    buffer.Seek(BUFFER_SEEK_START, 7); // taken modulo the size: 3
    // From offset 3 the letters land at 3, 0, 1, 2, 3, 0, so f replaces b and e replaces a. The
    // position ends at (3 + 6) % 4 = 1.
    EXPECT_EQ(buffer.WriteRaw("abcdef", 1, 6), 6);
    EXPECT_EQ(BytesOf(buffer), Bytes("fcde"));
    EXPECT_EQ(buffer.GetPosition(), 1);

    buffer.Seek(BUFFER_SEEK_START, 2);
    EXPECT_EQ(buffer.WriteRaw("xy", 1, 2), 2);
    EXPECT_EQ(buffer.GetPosition(), 0) << "the end offset modulo the size";

    // One byte longer than the read and zeroed, so the result ends as a string.
    char read[7] = {};
    buffer.Seek(BUFFER_SEEK_START, 3);
    EXPECT_EQ(buffer.ReadRaw(read, 1, 6), 6);
    EXPECT_EQ(std::string(read), "yfcxyf");
    EXPECT_EQ(buffer.GetPosition(), 1);
}

TEST(BufferRaw, ReadRawClipsAtTheEnd)
{
    Buffer_Standard buffer(4, BUFFER_GROW, 1);
    FillWith(&buffer, "abcd");
    char read[8] = {};
    buffer.Seek(BUFFER_SEEK_START, 1);
    EXPECT_EQ(buffer.ReadRaw(read, 1, 6), 3);
    EXPECT_EQ(std::string(read), "bcd");
    EXPECT_EQ(buffer.GetPosition(), 4);
    // The position is already at the end, and even a grow buffer has nothing to give there.
    EXPECT_EQ(buffer.ReadRaw(read, 1, 1), 0);
    EXPECT_EQ(buffer.GetSize(), 4) << "reading never grows";
}

// ---------------------------------------------------------------------------
// Digest ranges and surfaces
// ---------------------------------------------------------------------------

std::string DigestedBytes(const IBuffer& buffer, int32_t offset, int32_t size)
{
    // Joins the pieces in the order they are handed out, so a test can compare what a digest would
    // take in without computing one. The callback captures nothing; the string reaches it through
    // the context pointer.
    std::string bytes;
    Buffer_ForEachDigestPiece(
        buffer, offset, size,
        [](void* context, const uint8_t* data, int32_t length) {
            static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data),
                                                       static_cast<size_t>(length));
        },
        &bytes);
    return bytes;
}

TEST(BufferDigestRange, AWrapRangeLargerThanTheBufferGoesRound)
{
    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    FillWith(&wrap, "ABCD");
    // Offset 6 is 2 modulo 4, so the ten bytes are CD followed by two whole rounds.
    EXPECT_EQ(DigestedBytes(wrap, 6, 10), "CDABCDABCD");
    EXPECT_EQ(DigestedBytes(wrap, 1, -1), "BCDA");

    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    FillWith(&fixed, "ABCD");
    // The same range on a fixed buffer is clamped: the offset falls back to the last byte, and
    // only that byte is left.
    EXPECT_EQ(DigestedBytes(fixed, 6, 10), "D");
    EXPECT_EQ(DigestedBytes(fixed, -2, 2), "AB");
    EXPECT_EQ(DigestedBytes(fixed, 1, -1), "BCD");

    Buffer_Standard empty;
    EXPECT_EQ(DigestedBytes(empty, 0, 10), "");
}

TEST(BufferSurface, RowsAreCheckedAgainstTheBuffer)
{
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8}; // a 1 x 2 surface
    Buffer_Standard buffer(11, BUFFER_FIXED, 1);
    // A row is 4 bytes and the last argument is the gap after it, so the rows go to 1 and 1 + 4 +
    // 2 = 7. The second ends at 11, exactly the buffer's size.
    ASSERT_TRUE(buffer.PutSurfaceRows(pixels, 1, 2, 1, 2));
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0, 1, 2, 3, 4, 0, 0, 5, 6, 7, 8}));
    EXPECT_FALSE(buffer.PutSurfaceRows(pixels, 1, 2, 2, 2)) << "the last row would pass the end";
    EXPECT_FALSE(buffer.PutSurfaceRows(pixels, 1, 2, -1, 2));
    // A gap of -3 would start the second row inside the first.
    EXPECT_FALSE(buffer.PutSurfaceRows(pixels, 1, 2, 0, -3));

    // The surface needs 1 * 2 * 4 = 8 bytes, so 3 is the last offset that fits in 11.
    EXPECT_EQ(buffer.SurfaceBytes(1, 2, 3), buffer.GetData() + 3);
    EXPECT_EQ(buffer.SurfaceBytes(1, 2, 4), nullptr);
    EXPECT_EQ(buffer.SurfaceBytes(1, 2, -1), nullptr);
}

} // namespace
