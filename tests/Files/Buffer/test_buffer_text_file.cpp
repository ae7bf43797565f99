/*
 * Checks how a buffer's contents leave it and come back: saving to and loading from files, Base64
 * text, and MD5 and SHA-1 digests of a range. The file tests set up test::FileRoots first and
 * build their paths from its save, game and work folders, so they show which folder is written and
 * which is read first. Ranges follow the clamping and wrapping of the buffer's other operations,
 * and loaded bytes obey the type of the buffer that receives them.
 */
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Value.h"

#include "BufferTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::Bytes;
using test::BytesOf;
using test::WriteFile;

// The bytes go in at the buffer's current position, so callers pass a new buffer. Seeking back
// leaves the position at 0, and the explicit length keeps zero bytes inside the text.
Buffer_Standard* Holding(Buffer_Standard* buffer, const std::string& text)
{
    buffer->WriteRaw(text.data(), 1, static_cast<int32_t>(text.size()));
    buffer->Seek(BUFFER_SEEK_START, 0);
    return buffer;
}

TEST(BufferFile, SaveWritesTheClampedRangeIntoTheSaveFolder)
{
    test::FileRoots roots;
    Buffer_Standard buffer;
    Holding(&buffer, std::string("ab\0cdef", 7));

    ASSERT_TRUE(buffer.Save("all.bin", 0, -1));
    EXPECT_EQ(test::ReadFile(roots.save + "all.bin"), std::string("ab\0cdef", 7));
    // Offset -4 counts as 0 and the size stays 2. Below, offset 100 falls back to the last byte,
    // so one byte is saved although 5 were asked for.
    ASSERT_TRUE(buffer.Save("part.bin", -4, 2));
    EXPECT_EQ(test::ReadFile(roots.save + "part.bin"), "ab");
    ASSERT_TRUE(buffer.Save("tail.bin", 100, 5));
    EXPECT_EQ(test::ReadFile(roots.save + "tail.bin"), "f");

    Buffer_Standard empty;
    // Nothing to write is still a success and leaves an empty file behind.
    ASSERT_TRUE(empty.Save("empty.bin", 0, -1));
    EXPECT_TRUE(std::filesystem::exists(roots.save + "empty.bin"));
    EXPECT_EQ(test::ReadFile(roots.save + "empty.bin"), "");

    ASSERT_TRUE(buffer.Save("new/folder/data.bin", 0, 2)) << "missing folders are made";
    EXPECT_EQ(test::ReadFile(roots.save + "new/folder/data.bin"), "ab");
    EXPECT_FALSE(std::filesystem::exists(roots.work + "all.bin")) << "nothing lands in the current folder";

    test::ConsoleCapture consoles;
    EXPECT_FALSE(buffer.Save("/proc/brimbolt.bin", 0, -1)) << "outside every permitted place";
    EXPECT_FALSE(buffer.Save(nullptr, 0, -1));
}

TEST(BufferFile, LoadPutsTheFileInThroughWriteFrom)
{
    test::FileRoots roots;
    WriteFile(roots.game + "data.bin", "0123456789");

    Buffer_Standard empty;
    ASSERT_TRUE(empty.Load("data.bin", 0, -1, 0));
    EXPECT_EQ(BytesOf(empty), Bytes("0123456789")) << "an empty buffer takes the size it needs";

    Buffer_Standard fixed(6, BUFFER_FIXED, 1);
    // The arguments are the file offset, the number of bytes and the offset in the buffer: "3456"
    // lands at 1 to 4, and both ends stay zero.
    ASSERT_TRUE(fixed.Load("data.bin", 3, 4, 1));
    // The escape is written with three octal digits, because a shorter one would swallow the
    // digits that follow it.
    EXPECT_EQ(BytesOf(fixed), Bytes(std::string("\0003456\0", 6)));
    ASSERT_TRUE(fixed.Load("data.bin", 0, -1, 4));
    EXPECT_EQ(BytesOf(fixed), Bytes(std::string("\00034501", 6))) << "a fixed buffer keeps what fits";

    Buffer_Standard grow(2, BUFFER_GROW, 1);
    // Size -1 takes the rest of the file, "89", and the buffer grows to 3 + 2 = 5 bytes.
    ASSERT_TRUE(grow.Load("data.bin", 8, -1, 3));
    EXPECT_EQ(BytesOf(grow), Bytes(std::string("\0\0\00089", 5)));

    // The same name now exists in both folders, with different contents to tell them apart.
    WriteFile(roots.save + "data.bin", "saved");
    Buffer_Standard saved;
    ASSERT_TRUE(saved.Load("data.bin", 0, -1, 0));
    EXPECT_EQ(BytesOf(saved), Bytes("saved")) << "the save area comes before the game's folder";
}

TEST(BufferFile, LoadFailures)
{
    test::FileRoots roots;
    test::ConsoleCapture consoles;
    Buffer_Standard buffer(4, BUFFER_FIXED, 1);
    std::filesystem::create_directories(roots.save + "folder");
    EXPECT_FALSE(buffer.Load("missing.bin", 0, -1, 0));
    EXPECT_FALSE(buffer.Load("folder", 0, -1, 0)) << "a folder is no file";
    EXPECT_FALSE(buffer.Load("http://127.0.0.1/data.bin", 0, -1, 0));
    EXPECT_FALSE(buffer.Load("https://127.0.0.1/data.bin", 0, -1, 0));
    EXPECT_FALSE(buffer.Load(nullptr, 0, -1, 0));
    // None of the failed loads may have touched the bytes.
    EXPECT_EQ(BytesOf(buffer), std::vector<uint8_t>(4, 0));

    WriteFile(roots.save + "empty.bin", "");
    // Success with nothing copied, unlike the failures above, which also leave the bytes alone but
    // return false.
    EXPECT_TRUE(buffer.Load("empty.bin", 0, -1, 0)) << "an empty file is read";
    EXPECT_EQ(BytesOf(buffer), std::vector<uint8_t>(4, 0));
}

// Base64 goes through the runtime's codec, which is not wired in yet (see
// Buffer_Text.cpp); these tests come alive when it is.
TEST(BufferBase64, DecodeWithoutTextFails)
{
    Buffer_Standard buffer;
    EXPECT_FALSE(buffer.Base64Decode(nullptr, 0, -1));
    EXPECT_EQ(buffer.GetSize(), 0);
}

TEST(BufferBase64, DecodeIntoAnEmptyBufferKeepsTheZeroTail)
{
    Buffer_Standard buffer;
    ASSERT_TRUE(buffer.Base64Decode("Zm9v", 0, -1));
    // Three decoded letters and four zero bytes: the expected size is larger than the decoded
    // data.
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{'f', 'o', 'o', 0, 0, 0, 0}));

    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    // The text decodes to "foobar"; offset 1 and size 2 keep only its first two bytes, placed at 1
    // and 2.
    ASSERT_TRUE(fixed.Base64Decode("Zm9vYmFy", 1, 2));
    EXPECT_EQ(BytesOf(fixed), (std::vector<uint8_t>{0, 'f', 'o', 0}));
}

TEST(BufferBase64, EncodeMatchesThePublishedVectors)
{
    // RFC 4648, section 10.
    const std::pair<std::string, std::string> vectors[] = {{"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},       {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        Buffer_Standard buffer;
        // The two dashes lie before the encoded range, so they would change the result if offset 2
        // were ignored.
        Holding(&buffer, "--" + plain);
        ScriptValue result;
        buffer.Base64Encode(&result, 2, -1);
        // The kind must be a string before str is read, so a mismatch ends the test here.
        ASSERT_EQ(result.kind, VALUE_STRING);
        EXPECT_STREQ(result.str, encoded.c_str());
        ReleaseValue(&result);
    }
}

} // namespace

namespace {

// A result of another kind, or a null string, becomes "" and fails the comparison; building a
// std::string from null would be undefined.
std::string TextResult(const ScriptValue& value)
{
    return value.Kind() == VALUE_STRING && value.str != nullptr ? value.str : "";
}

TEST(BufferDigests, RangesHashToThePublishedVectors)
{
    Buffer_Standard buffer(8, BUFFER_FIXED, 1);
    buffer.WriteRaw("xxabcyyy", 1, 8);
    ScriptValue md5, sha1;
    // Offset 2 and length 3 pick "abc" out of its padding. The range has its own offset, so the
    // position left by WriteRaw does not matter.
    buffer.MD5(&md5, 2, 3);
    buffer.SHA1(&sha1, 2, 3);
    EXPECT_EQ(TextResult(md5), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(TextResult(sha1), "a9993e364706816aba3e25717850c26c9cd0d89d");
    ReleaseValue(&md5);
    ReleaseValue(&sha1);
}

TEST(BufferDigests, AWrapRangeGoesRoundTheEnd)
{
    // "bc" at the end, "a" at the start: the range from offset 6 of length
    // 3 in a wrap buffer of 8 reads "bc" then "a".
    Buffer_Standard buffer(8, BUFFER_WRAP, 1);
    buffer.WriteRaw("axxxxxbc", 1, 8);
    ScriptValue md5;
    buffer.MD5(&md5, 6, 3);
    EXPECT_EQ(TextResult(md5), "b64eab8ce39e013604e243089c687e4f") << "md5 of \"bca\"";
    ReleaseValue(&md5);
}

} // namespace
