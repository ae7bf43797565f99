/*
 * Checks a growable byte stream with one read and write position, from plain reads and writes
 * through seeking, hex text, copies, views and file loading to zlib inflation and unscrambling.
 * Most tests write known bytes, move the position back and compare what comes out, because a write
 * leaves the position behind its last byte. Size and position are checked apart: the size is that
 * of the block and can exceed what was written. Compressed input is made by zlib itself from a
 * repeatable text, and texts returned by the stream are freed through one helper.
 */
#include "Files/Support/Support_ByteStream.h"
#include "Platform/MemoryManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Takes the bytes from the start of the block, wherever the position stands. The explicit count
// keeps zero bytes in the comparison and leaves out unused room behind the written data, so it
// must not exceed the stream's size.
std::string Bytes(const CByteStream& stream, int64_t count)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(count));
}

// Takes over a text the stream allocated: it is copied before the block is freed, so the caller
// must not use the pointer afterwards. A null becomes a visible marker, which keeps a missing text
// apart from an empty one.
std::string Take(char* block)
{
    std::string text = block != nullptr ? block : "<null>";
    FreeMemory(block);
    return text;
}

// zlib's own compressor, so the inflation is checked against real data.
std::vector<uint8_t> Compress(const std::string& plain)
{
    // The bound is the worst case for this input. compress() then replaces size with the length
    // really used, and the vector is cut to it so no padding follows the packed data.
    uLongf size = compressBound(plain.size());
    std::vector<uint8_t> packed(size);
    EXPECT_EQ(compress(packed.data(), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size()), Z_OK);
    packed.resize(size);
    return packed;
}

// Letters from a fixed pseudo-random sequence: compressible, but not so
// much that the compressed form fits one piece of the inflater.
std::string SampleText(size_t size)
{
    std::string text(size, ' ');
    uint32_t state = 12345;
    for (char& c : text) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run. The
        // letter comes from the upper half of the state because the low bits of such a generator
        // repeat after short periods.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Positions, reads and writes
// ---------------------------------------------------------------------------

TEST(ByteStream, WritesGrowTheBlockByDoubling)
{
    CByteStream stream;
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetData(), nullptr);
    // Doubling an empty block gives nothing, so the first write takes the 4 bytes it needs. The
    // second doubles 4 to 8, and the third needs 12 and gets 16, which is why size and position
    // differ below.
    stream.WriteInteger(1);
    EXPECT_EQ(stream.GetSize(), 4);
    stream.WriteInteger(2);
    EXPECT_EQ(stream.GetSize(), 8);
    stream.WriteInteger(3);
    EXPECT_EQ(stream.GetSize(), 16);
    EXPECT_EQ(stream.GetPosition(), 12);
    // A write bigger than the doubling takes exactly what it needs.
    std::string big(100, 'b');
    // The write ends at 12 + 100 = 112, more than twice 16, so the block becomes 112 bytes.
    EXPECT_EQ(stream.WriteBytes(big.data(), 100), 100);
    EXPECT_EQ(stream.GetSize(), 112);

    // Reading the first numbers back shows that each growth carried the old bytes over.
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadInteger(), 1);
    EXPECT_EQ(stream.ReadInteger(), 2);
    EXPECT_EQ(stream.ReadInteger(), 3);
}

TEST(ByteStream, NumbersAreLittleEndian)
{
    CByteStream stream;
    stream.WriteInteger(0x11223344);
    // The first argument is the half stored first: 0x55667788 gives 88 77 66 55, and the second
    // follows as cc bb aa 99.
    stream.WriteInt64(0x55667788u, 0x99aabbccu);
    stream.WriteInteger(-2);
    EXPECT_EQ(Bytes(stream, 16), std::string("\x44\x33\x22\x11\x88\x77\x66\x55\xcc\xbb\xaa\x99\xfe\xff\xff\xff", 16));

    CByteStream reals;
    double value = -1234.5625;
    uint8_t bytes[8];
    // The bytes are taken from a double in memory, so this checks ReadReal without relying on a
    // matching writer. The value is a multiple of 1/16 and exactly representable, which allows an
    // exact comparison.
    std::memcpy(bytes, &value, 8);
    reals.WriteBytes(bytes, 8);
    reals.SetPosition(0);
    EXPECT_EQ(reals.ReadReal(), -1234.5625);
}

TEST(ByteStream, InitialBlocksAreZeroFilled)
{
    CByteStream stream(10);
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(Bytes(stream, 10), std::string(10, '\0'));
    // A negative size counts as zero instead of reaching the allocation.
    CByteStream none(-5);
    EXPECT_EQ(none.GetSize(), 0);
}

// One seek from a given start. The expected value is both the result of Seek and the position
// afterwards, so for a refused seek it equals the start.
struct SeekCase
{
    int64_t start;
    int64_t offset;
    int32_t origin;
    int64_t expected;
};

TEST(ByteStream, SeekMovesWithinZeroAndTheLargestBlock)
{
    const SeekCase cases[] = {
        {0, -4, 2, 6},  // from the end
        {3, 4, 1, 7},   // from the position
        {3, 2, 0, 2},   // from the start
        {3, 25, 0, 25}, // past the end is allowed (reads give nothing)
        {3, -1, 0, 3},  // before the start: refused
        {3, -4, 1, 3},
        {3, -11, 2, 3},
        {3, 5, 9, 3},                // unknown origin
        {3, int64_t{1} << 40, 0, 3}, // beyond any block: refused
        {3, INT64_MIN, 1, 3},
    };
    // Each case gets a fresh stream of 10 bytes. An offset of -4 from the end lands on 10 - 4 = 6,
    // while -11 from the end would be -1 and leaves the position at 3.
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.offset << " " << c.origin);
        CByteStream stream(10);
        stream.SetPosition(c.start);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected);
        EXPECT_EQ(stream.GetPosition(), c.expected);
    }

    CByteStream stream(10);
    stream.SetPosition(4);
    // A negative position is ignored, not clamped to zero: the 4 set before stays.
    stream.SetPosition(-1);
    EXPECT_EQ(stream.GetPosition(), 4);
}

TEST(ByteStream, ReadsStopAtTheEndOfTheData)
{
    CByteStream stream;
    stream.WriteBytes("abcdef", 6);
    stream.SetPosition(4);
    char out[16] = {};
    // Two of the six bytes lie behind position 4, so a request for ten returns 2. The zeroed
    // buffer supplies the terminator that the string comparison needs.
    EXPECT_EQ(stream.ReadBytes(out, 10), 2);
    EXPECT_STREQ(out, "ef");
    EXPECT_EQ(stream.GetPosition(), 6);
    EXPECT_EQ(stream.ReadBytes(out, 10), 0);
    EXPECT_EQ(stream.ReadBytes(nullptr, 3), 0);
    EXPECT_EQ(stream.ReadChars(out, -3), 0);

    // Reads behind the end return zero and leave the position where it is; they do not pull it
    // back to the size.
    stream.SetPosition(40);
    EXPECT_EQ(stream.ReadBytes(out, 4), 0);
    EXPECT_EQ(stream.ReadInteger(), 0);
    EXPECT_EQ(stream.ReadReal(), 0.0);
    EXPECT_EQ(stream.GetPosition(), 40);
}

TEST(ByteStream, ShortNumbersAtTheEndReadWhatIsThere)
{
    CByteStream stream;
    stream.WriteBytes("\x01\x02", 2);
    stream.SetPosition(0);
    // The two bytes present fill the low end and the missing ones count as zero: 1 + 2 x 256 =
    // 0x0201. The position moves by the two bytes read, not by four.
    EXPECT_EQ(stream.ReadInteger(), 0x0201);
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(stream.ReadInteger(), 0);
    EXPECT_EQ(stream.GetPosition(), 2);
}

TEST(ByteStream, WritesPastTheEndFillTheGapWithZeros)
{
    CByteStream stream;
    // Setting the position past the end takes no memory by itself. The write then needs 5 + 2 = 7
    // bytes, and the five skipped ones must be cleared so that no stale memory shows up in the
    // data.
    stream.SetPosition(5);
    stream.WriteBytes("xy", 2);
    EXPECT_EQ(stream.GetSize(), 7);
    EXPECT_EQ(Bytes(stream, 7), std::string("\0\0\0\0\0xy", 7));
    EXPECT_EQ(stream.WriteBytes(nullptr, 3), 0);
    EXPECT_EQ(stream.WriteBytes("z", 0), 0);
    EXPECT_EQ(stream.WriteBytes("z", -1), 0);
}

TEST(ByteStream, StringsCarryTheirLength)
{
    CByteStream stream;
    // The text takes 4 length bytes and 7 characters without a terminator. Null and empty texts
    // each write only a zero length, so the total is 11 + 4 + 4 = 19.
    stream.WriteString("level 3");
    stream.WriteString(nullptr);
    stream.WriteString("");
    EXPECT_EQ(Bytes(stream, 19), std::string("\x07\0\0\0level 3\0\0\0\0\0\0\0\0", 19));

    stream.SetPosition(0);
    EXPECT_EQ(Take(stream.ReadString()), "level 3");
    // A zero length reads back as null, so the stream does not keep null and empty texts apart.
    EXPECT_EQ(stream.ReadString(), nullptr);
    EXPECT_EQ(stream.ReadString(), nullptr);
    EXPECT_EQ(stream.GetPosition(), 19);
}

TEST(ByteStream, AStringLengthFromTheDataIsNotTrusted)
{
    // A length far beyond the data: the text is what is there, and no more
    // memory is taken than that.
    CByteStream stream(7);
    // The 4 length bytes and 3 characters fill the 7-byte block exactly. A block grown by doubling
    // would have 8 bytes, and its spare zero would count as data that the oversized length could
    // reach.
    stream.WriteInteger(0x7fffffff);
    stream.WriteBytes("abc", 3);
    stream.SetPosition(0);
    char* text = stream.ReadString();
    ASSERT_NE(text, nullptr);
    // Three characters and a terminator: the allocation follows the bytes available, not the
    // claimed length.
    EXPECT_EQ(MemoryManager::GetSize(text), 4u);
    EXPECT_EQ(Take(text), "abc");
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());

    // A negative length gives no text.
    CByteStream negative;
    negative.WriteInteger(-5);
    negative.WriteBytes("abcdefgh", 8);
    negative.SetPosition(0);
    EXPECT_EQ(negative.ReadString(), nullptr);
    // Only the length itself was consumed; the bytes after it can still be read.
    EXPECT_EQ(negative.GetPosition(), 4);

    // A length alone at the end gives an empty text.
    CByteStream bare;
    bare.WriteInteger(3);
    bare.SetPosition(0);
    // The length is not zero, so the result is an allocated empty text and not the null that a
    // stored zero length gives.
    EXPECT_EQ(Take(bare.ReadString()), "");
}

// ---------------------------------------------------------------------------
// Hex text
// ---------------------------------------------------------------------------

TEST(ByteStream, HexTextOfTheBytesBeforeThePosition)
{
    CByteStream stream;
    stream.WriteBytes("\x0a\xff\x10", 3);
    stream.SetPosition(2);
    char* text = nullptr;
    // The result counts bytes, not hex digits: two bytes give four characters. The third byte lies
    // at the position and is left out.
    EXPECT_EQ(stream.ToHex(&text), 2);
    EXPECT_EQ(Take(text), "0AFF");

    stream.SetPosition(0);
    // The pointer still holds the address freed by Take, so the null below shows that ToHex resets
    // its output even when there is nothing to convert.
    EXPECT_EQ(stream.ToHex(&text), 0);
    EXPECT_EQ(text, nullptr);

    // A position past the end converts only what is there.
    stream.SetPosition(50);
    EXPECT_EQ(stream.ToHex(&text), 3);
    EXPECT_EQ(Take(text), "0AFF10");
}

TEST(ByteStream, FromHexDecodesPairs)
{
    CByteStream stream;
    // Decoding replaces the content and sets the position to 0, whatever was there before.
    // Lower-case digits are accepted although ToHex writes upper-case ones.
    stream.FromHex("0aff");
    EXPECT_EQ(stream.GetSize(), 2);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(Bytes(stream, 2), "\x0a\xff");

    // An odd character at the end is no pair.
    stream.FromHex("C3a");
    EXPECT_EQ(stream.GetSize(), 1);
    EXPECT_EQ(Bytes(stream, 1), "\xc3");

    // Only pairs of hex digits count, but the leading pairs are decoded.
    stream.FromHex("41zz42");
    // 41 and 42 are the valid pairs, which makes the size 2, but decoding ends at zz. The second
    // byte therefore stays zero instead of becoming 0x42.
    EXPECT_EQ(stream.GetSize(), 2);
    EXPECT_EQ(Bytes(stream, 2), std::string("\x41\x00", 2));

    // Empty and null texts change nothing, unlike any other text here: both the old size and the
    // position of 1 survive.
    stream.SetPosition(1);
    stream.FromHex("");
    stream.FromHex(nullptr);
    EXPECT_EQ(stream.GetSize(), 2);
    EXPECT_EQ(stream.GetPosition(), 1);
}

// ---------------------------------------------------------------------------
// Copies and views
// ---------------------------------------------------------------------------

TEST(ByteStream, CopyFromTakesBytesAtTheSourcePosition)
{
    CByteStream source;
    source.WriteBytes("0123456789", 10);
    source.SetPosition(2);

    CByteStream copy;
    // The copy starts at the source's position 2 and moves both streams on by 3. The next call
    // thus continues with the byte 5 and appends it behind 234.
    EXPECT_EQ(copy.CopyFrom(source, 3, false), 3);
    EXPECT_EQ(source.GetPosition(), 5);
    EXPECT_FALSE(copy.IsView());
    EXPECT_EQ(Bytes(copy, 3), "234");

    // More than is left: what is left.
    EXPECT_EQ(copy.CopyFrom(source, 100, false), 5);
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(Bytes(copy, 8), "23456789");

    // Zero: the whole source from its start.
    CByteStream whole;
    source.SetPosition(7);
    // With a length of zero the source's position of 7 is ignored, and so is the request for a
    // view: the result has its own bytes. The source ends at 10.
    EXPECT_EQ(whole.CopyFrom(source, 0, true), 10);
    EXPECT_FALSE(whole.IsView());
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(Bytes(whole, 10), "0123456789");
}

TEST(ByteStream, AViewSharesTheSourceBytesUntilItGrows)
{
    CByteStream source;
    source.WriteBytes("0123456789", 10);
    source.SetPosition(4);

    CByteStream view(16);
    // The view drops its own 16 bytes and points into the source's block, so it depends on that
    // block staying in place. Its position ends behind the three bytes.
    EXPECT_EQ(view.CopyFrom(source, 3, true), 3);
    EXPECT_TRUE(view.IsView());
    EXPECT_EQ(view.GetData(), source.GetData() + 4);
    EXPECT_EQ(view.GetSize(), 3);
    EXPECT_EQ(view.GetPosition(), 3);
    EXPECT_EQ(source.GetPosition(), 7);

    // A length beyond the source is cut to what it has.
    CByteStream tail;
    // The source stands at 7 of 10, which leaves three bytes.
    EXPECT_EQ(tail.CopyFrom(source, 1000, true), 3);
    EXPECT_EQ(tail.GetSize(), 3);

    // Growing a view makes it a copy of its own; the source is untouched.
    view.WriteBytes("abc", 3);
    // The view is full at position 3, so this write needs 6 bytes and forces the growth. Writing
    // on in place would have replaced the source's 789.
    EXPECT_FALSE(view.IsView());
    EXPECT_EQ(Bytes(view, 6), "456abc");
    EXPECT_EQ(Bytes(source, 10), "0123456789");
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

TEST(ByteStream, LoadsAFileFromAnOffset)
{
    test::TempDir dir;
    // The explicit length keeps the zero inside the text. The temporary file stream closes at the
    // end of this statement, so the data is on disk before it is loaded.
    std::ofstream(dir.File("data.bin"), std::ios::binary) << std::string("HEADbody\0bytes", 14);

    CByteStream stream(32);
    stream.SetPosition(3);
    // Skipping 4 of 14 bytes leaves 10, and they replace the old 32-byte block. The position is
    // not reset by loading.
    ASSERT_TRUE(stream.LoadFromPath(dir.File("data.bin").c_str(), 4));
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetPosition(), 3);
    EXPECT_EQ(Bytes(stream, 10), std::string("body\0bytes", 10));

    // An offset past the end still succeeds and gives an empty stream; only a file that cannot be
    // opened is a failure. A negative offset loads from the start.
    ASSERT_TRUE(stream.LoadFromPath(dir.File("data.bin").c_str(), 99));
    EXPECT_EQ(stream.GetSize(), 0);
    ASSERT_TRUE(stream.LoadFromPath(dir.File("data.bin").c_str(), -3));
    EXPECT_EQ(stream.GetSize(), 14);
}

TEST(ByteStream, AMissingFileLeavesTheStreamEmpty)
{
    test::TempDir dir;
    CByteStream stream(8);
    // The failed load also drops the 8 bytes held before, so a caller cannot mistake old content
    // for the file's.
    EXPECT_FALSE(stream.LoadFromPath(dir.File("missing.bin").c_str(), 0));
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_FALSE(stream.LoadFromPath(nullptr, 0));
}

// ---------------------------------------------------------------------------
// Inflation
// ---------------------------------------------------------------------------

TEST(ByteStream, InflatesWhatZlibCompressed)
{
    // Big enough for several input and output pieces.
    std::string plain = SampleText(200000);
    std::vector<uint8_t> packed = Compress(plain);
    // Stops here if the sample ever packs too small to need more than one piece of input.
    ASSERT_GT(packed.size(), 16384u);

    CByteStream source;
    source.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
    source.SetPosition(0);
    CByteStream destination;
    EXPECT_EQ(CByteStream::Inflate(source, destination), Z_OK);
    // The position tells how much was inflated; the size may be larger because the block grows
    // ahead of the data.
    EXPECT_EQ(destination.GetPosition(), static_cast<int64_t>(plain.size()));
    EXPECT_EQ(Bytes(destination, static_cast<int64_t>(plain.size())), plain);
}

TEST(ByteStream, DamagedDataFailsToInflate)
{
    std::string plain = SampleText(50000);
    std::vector<uint8_t> packed = Compress(plain);

    // Cut short: the part that inflated stays in the destination.
    CByteStream cut;
    cut.WriteBytes(packed.data(), static_cast<int64_t>(packed.size() / 2));
    cut.SetPosition(0);
    CByteStream partial;
    // Input that ends too early is reported as damaged data, not as success with a short result.
    // The destination's position then marks how many of its bytes are valid.
    EXPECT_EQ(CByteStream::Inflate(cut, partial), Z_DATA_ERROR);
    EXPECT_GT(partial.GetPosition(), 0);
    EXPECT_EQ(Bytes(partial, partial.GetPosition()), plain.substr(0, static_cast<size_t>(partial.GetPosition())));

    // Not a zlib stream at all.
    CByteStream garbage;
    garbage.WriteBytes("this is not compressed", 22);
    garbage.SetPosition(0);
    CByteStream out;
    // A zlib header read as a big-endian number must be a multiple of 31. The first two letters
    // give 0x7468 = 29800, which leaves 9, so inflation fails at once.
    EXPECT_EQ(CByteStream::Inflate(garbage, out), Z_DATA_ERROR);

    // Nothing at all.
    CByteStream empty;
    EXPECT_EQ(CByteStream::Inflate(empty, out), Z_DATA_ERROR);
}

TEST(ByteStream, ZDecompressStreamInflatesALengthPrefixedBlock)
{
    test::ConsoleCapture consoles;
    std::string plain = SampleText(30000);
    std::vector<uint8_t> packed = Compress(plain);

    CByteStream source;
    source.WriteBytes("skip", 4);
    source.WriteInteger(static_cast<int32_t>(packed.size()));
    source.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
    source.WriteBytes("next", 4);
    // The position must stand on the length field: 4 bytes of other data come first, then the
    // length, the packed block and a trailing mark.
    source.SetPosition(4);

    std::unique_ptr<CByteStream> result = ZDecompressStream(source);
    ASSERT_NE(result, nullptr);
    // Unlike the destination of Inflate, the result is rewound and ready to be read.
    EXPECT_EQ(result->GetPosition(), 0);
    EXPECT_FALSE(result->IsView());
    EXPECT_EQ(Bytes(*result, static_cast<int64_t>(plain.size())), plain);
    // The 4 skipped bytes and 4 length bytes plus the block: the source ends exactly behind the
    // packed data, so the next item can be read from it.
    EXPECT_EQ(source.GetPosition(), 8 + static_cast<int64_t>(packed.size()));
    char next[5] = {};
    source.ReadBytes(next, 4);
    EXPECT_STREQ(next, "next");
    EXPECT_EQ(consoles.debug.text, "ZDecompressStream " + std::to_string(packed.size()) + "\nDone ZDecompressStream\n");
}

TEST(ByteStream, ZDecompressStreamTakesOnlyTheBytesThatAreThere)
{
    test::ConsoleCapture consoles;
    std::vector<uint8_t> packed = Compress(SampleText(5000));

    // The block claims far more than the data holds.
    CByteStream source;
    source.WriteInteger(0x7ffffff0);
    // The last ten bytes are withheld, among them the checksum that ends a zlib stream. The call
    // returns null instead of the partly inflated data, yet has used up the source.
    source.WriteBytes(packed.data(), static_cast<int64_t>(packed.size() - 10));
    source.SetPosition(0);
    EXPECT_EQ(ZDecompressStream(source), nullptr);
    EXPECT_EQ(source.GetPosition(), source.GetSize());

    // A length with no block behind it.
    CByteStream bare;
    bare.WriteInteger(0);
    bare.SetPosition(0);
    EXPECT_EQ(ZDecompressStream(bare), nullptr);
    CByteStream empty;
    EXPECT_EQ(ZDecompressStream(empty), nullptr);
}

TEST(ByteStream, UnscrambleRunsTheKeyOverTheRangeOnly)
{
    // From seed 3 the keys run 3, 3 x 4 = 12, 12 x 13 = 156, 156 x 157 =
    // 172 and 172 x 173 = 60 (all modulo 256); each is subtracted from its
    // byte.
    const uint8_t scrambled[] = {0x10, 3 + 'a', 12 + 'b', 156 + 'c', static_cast<uint8_t>(172 + 'd'), 0x20};
    const std::string untouched(reinterpret_cast<const char*>(scrambled), 6);
    // The last byte is 0x20 - 60 = -28, which wraps to 228. The literal is split because a hex
    // escape would otherwise take the letters a to d as further digits.
    const std::string toTheEnd = std::string("\x10"
                                             "abcd") +
                                 static_cast<char>(0x20 - 60 + 256);
    struct Case
    {
        int64_t start, length;
        std::string expected;
    };
    const Case cases[] = {
        {1, 4,
         std::string("\x10"
                     "abcd"
                     "\x20")},
        {1, 0, toTheEnd},  // 0: up to the end
        {1, 99, toTheEnd}, // a length past the end stops there
        {6, 4, untouched}, // a start at the end
        {-1, 4, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        CByteStream stream;
        stream.WriteBytes(scrambled, 6);
        // 0x103 has the low byte 3, the seed the key sequence above starts from. The sequence
        // begins at the start of the range, so the byte before it uses up no key.
        stream.Unscramble(0x103, c.start, c.length); // only the low byte seeds
        EXPECT_EQ(Bytes(stream, 6), c.expected);
    }

    // A view becomes a copy first: the viewed bytes stay as they were.
    CByteStream source;
    source.WriteBytes(scrambled, 6);
    source.SetPosition(0);
    CByteStream view;
    // The view shares all six bytes, so unscrambling in place would change the source too.
    view.CopyFrom(source, 6, true);
    view.Unscramble(3, 1, 4);
    EXPECT_FALSE(view.IsView());
    EXPECT_EQ(Bytes(view, 6), std::string("\x10"
                                          "abcd"
                                          "\x20"));
    EXPECT_EQ(Bytes(source, 6), untouched);
}

} // namespace
