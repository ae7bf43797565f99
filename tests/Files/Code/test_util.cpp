/*
 * Checks the small helpers for Base64, text joining and conversion, and message boxes against
 * fixed inputs and outputs. Encode, Decode and Take wrap the raw-buffer calls and return
 * std::string, so the tests can compare whole texts. The wrappers fill their buffers with nonzero
 * bytes first, which makes a missing terminator or a write past the limit visible. The message box
 * tests swap in a recording dialog host and change the global run settings, which their fixture
 * puts back after each test.
 */
#include "Files/Code/Code_Util.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include "FakeDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Base64
// ---------------------------------------------------------------------------

struct Base64Vector
{
    // The plain side is a C string, so these tables cannot hold data with zero bytes in it.
    const char* plain;
    const char* encoded;
};

// RFC 4648, section 10.
const Base64Vector RFC_VECTORS[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

// The buffer has four characters for every started group of three bytes, plus the terminator: 4
// bytes give (4 + 2) / 3 * 4 + 1 = 9.
std::string Encode(const std::string& bytes)
{
    // Not zero-filled on purpose: the text must end itself.
    std::vector<char> out((bytes.size() + 2) / 3 * 4 + 1, '\x7f');
    Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), out.data());
    return std::string(out.data());
}

// The last argument asks for a closing zero, and the 0xaa fill means that zero has to come from
// the decoder. The result is read up to the first zero, so this helper suits plain texts only. The
// 4 extra bytes leave room for the terminator.
std::string Decode(const char* text)
{
    std::vector<uint8_t> out(std::strlen(text) * 3 / 4 + 4, 0xaa);
    Base64Decode(text, static_cast<int32_t>(out.size()), out.data(), true);
    return std::string(reinterpret_cast<const char*>(out.data()));
}

TEST(Base64, MatchesTheRfcVectors)
{
    for (const Base64Vector& v : RFC_VECTORS) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(Encode(v.plain), v.encoded);
        EXPECT_EQ(Decode(v.encoded), v.plain);
    }
}

TEST(Base64, CarriesEveryByteValue)
{
    // The 24 bits of these bytes split into 62, 63, 62, 63, the two values whose characters are
    // neither letters nor digits.
    EXPECT_EQ(Encode("\xfb\xff\xbf"), "+/+/");

    std::string all;
    for (int b = 0; b < 256; b++)
        all += static_cast<char>(b);
    std::string text = Encode(all);
    // 256 bytes are 85 full groups and one byte over, so 86 groups of four characters.
    EXPECT_EQ(text.size(), 344u);
    std::vector<uint8_t> out(text.size() * 3 / 4 + 4, 0xaa);
    // Decoded without a terminator and compared by length, because the data starts with a zero
    // byte and Decode would return an empty text.
    Base64Decode(text.c_str(), static_cast<int32_t>(out.size()), out.data(), false);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 256), all);
}

// Decoding ends quietly and keeps the whole bytes it has so far. A lone last character carries 6
// bits, too few for a byte, while three characters carry 18 and give two bytes even without
// padding.
TEST(Base64, DecodingStopsAtPaddingAndAtTheFirstForeignCharacter)
{
    const Base64Vector cases[] = {
        {"foo", "Zm9v\nYmFy"},    // a line break ends the text
        {"foo", "Zm9v YmFy"},     // so does a space
        {"foob", "Zm9vYg==Zm9v"}, // and the padding
        {"foo", "Zm9vY"},         // one character alone makes no byte
        {"fo", "Zm8"},            // three make two
        {"", "*Zm9v"},
    };
    for (const Base64Vector& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(Decode(c.encoded), c.plain);
    }
}

TEST(Base64, DecodingWritesAtMostCapacityLessOne)
{
    uint8_t out[8];
    std::memset(out, 0xaa, sizeof out);
    // A capacity of 4 leaves three data bytes and the zero; the byte after them must keep its
    // fill.
    Base64Decode("Zm9vYmFy", 4, out, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "foo");
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], 0xaa);

    std::memset(out, 0xaa, sizeof out);
    // Without the terminator the limit is still three bytes, so the fourth one is not touched at
    // all.
    Base64Decode("Zm9vYmFy", 4, out, false);
    EXPECT_EQ(out[3], 0xaa);

    std::memset(out, 0xaa, sizeof out);
    // With room for one byte, only the terminator fits.
    Base64Decode("Zm9v", 1, out, true);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0xaa);

    Base64Decode("Zm9v", 0, out, true);
    EXPECT_EQ(out[1], 0xaa);
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

std::string Take(char* block)
{
    // Takes over the block: the text is copied before the block is freed. A null result reads as
    // "<null>", so it cannot be confused with an empty text.
    std::string text = block != nullptr ? block : "<null>";
    FreeMemory(block);
    return text;
}

// Null and empty parts are skipped wherever they stand and do not end the list. With a null
// destination the result is a block that the caller frees.
TEST(JoinStrings, JoinsTheNonEmptyTextsInOrder)
{
    EXPECT_EQ(Take(JoinStrings(nullptr, "__newsprite", "12")), "__newsprite12");
    EXPECT_EQ(Take(JoinStrings(nullptr, "1", "2", "3", "4", "5", "6", "7", "8", "9", "10")), "12345678910");
    EXPECT_EQ(Take(JoinStrings(nullptr, nullptr, "a", "", "b", nullptr, "c")), "abc");
}

// When no part has text the call returns null and does not free the destination, so the caller
// still owns it and must not overwrite its pointer with the result.
TEST(JoinStrings, NothingToJoinLeavesTheDestinationAlone)
{
    char* destination = DuplicateString("keep");
    EXPECT_EQ(JoinStrings(destination, nullptr, "", nullptr), nullptr);
    EXPECT_EQ(JoinStrings(nullptr, "", ""), nullptr);
    EXPECT_EQ(Take(destination), "keep");
}

// The old text must stay readable until the parts are copied, even when a part points into the
// middle of it, as inside + 6 does at "world". A destination that is not listed as a part loses
// its old text. After the call only the returned pointer is used and freed.
TEST(JoinStrings, TheDestinationMayBeOneOfTheTexts)
{
    EXPECT_EQ(Take(JoinStrings(DuplicateString("abc"), nullptr, "def")), "def");

    char* first = DuplicateString("abc");
    EXPECT_EQ(Take(JoinStrings(first, first, "def")), "abcdef");

    char* second = DuplicateString("xy");
    EXPECT_EQ(Take(JoinStrings(second, "abc", second)), "abcxy");

    char* twice = DuplicateString("xy");
    EXPECT_EQ(Take(JoinStrings(twice, twice, "-", twice)), "xy-xy");

    char* inside = DuplicateString("hello world");
    EXPECT_EQ(Take(JoinStrings(inside, "say ", inside + 6)), "say world");
}

// "ab" and its zero need 3 of the 64 bytes, so the same pointer comes back and is freed once.
TEST(JoinStrings, ABigEnoughDestinationIsReused)
{
    auto* destination = static_cast<char*>(MEM_ALLOC(64));
    char* joined = JoinStrings(destination, "a", "b");
    EXPECT_EQ(joined, destination);
    EXPECT_EQ(Take(joined), "ab");
}

// U+4E2D keeps only 0x2D, a hyphen, so characters above 0xFF are not preserved. A null input gives
// null, an empty one an empty block.
TEST(WideToNarrow, KeepsTheLowByteOfEveryUnit)
{
    EXPECT_EQ(Take(WideToNarrow(u"Hello, world")), "Hello, world");
    EXPECT_EQ(Take(WideToNarrow(u"\u00e9\u4e2d!")), "\xe9\x2d!");
    EXPECT_EQ(Take(WideToNarrow(u"")), "");
    EXPECT_EQ(WideToNarrow(nullptr), nullptr);
}

struct HashCase
{
    const char* input;
    const char* output;
    // The returned count is in characters of the converted text, not in bytes.
    int32_t characters;
};

// A backslash just before a hash is dropped and the hash kept; any other backslash stays. In "\\#"
// with two backslashes the first stays and the second escapes the hash, leaving two characters. A
// cut or broken multi-byte sequence counts as one character and must not swallow the hash after
// it.
TEST(ConvertHashNewlines, TurnsHashesIntoLineBreaks)
{
    const HashCase cases[] = {
        {"a#b\\#c", "a\rb#c", 5},
        {"", "", 0},
        {"##", "\r\r", 2},
        {"\\\\#", "\\#", 2},
        {"\\##", "#\r", 2},
        {"end\\", "end\\", 4},
        {"\xc3\xa9#\xc3\xbc", "\xc3\xa9\r\xc3\xbc", 3}, // two-byte characters count once
        {"\xe2\x82\xac\\#", "\xe2\x82\xac#", 2},
        {"ab\xe2", "ab\xe2", 3},  // cut sequence at the end
        {"\xe2#x", "\xe2\rx", 3}, // broken sequence
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.input);
        // An exact-size copy, so a read past the terminator would be caught.
        size_t size = std::strlen(c.input) + 1;
        std::unique_ptr<char[]> text(new char[size]);
        std::memcpy(text.get(), c.input, size);
        EXPECT_EQ(ConvertHashNewlines(text.get()), c.characters);
        EXPECT_STREQ(text.get(), c.output);
    }
    EXPECT_EQ(ConvertHashNewlines(nullptr), 0);
}

TEST(BoundedStrLen, StopsAtTheFirstZeroOrTheBound)
{
    EXPECT_EQ(BoundedStrLen("abc\0def", 8), 3u);
    EXPECT_EQ(BoundedStrLen("abcdef", 3), 3u);
    EXPECT_EQ(BoundedStrLen("abc", 0), 0u);
    EXPECT_EQ(BoundedStrLen(nullptr, 5), 0u);
    // Four characters with no zero after them: the bound alone has to stop the scan.
    std::unique_ptr<char[]> unterminated(new char[4]{'a', 'b', 'c', 'd'});
    EXPECT_EQ(BoundedStrLen(unterminated.get(), 4), 4u);
}

TEST(PlatformQueries, VertexDataNeedsNoConversion)
{
    EXPECT_FALSE(NeedsVertexConversion());
}

// ---------------------------------------------------------------------------
// Message box
// ---------------------------------------------------------------------------

class MessageBox : public testing::Test
{
protected:
    // RunSettings is global, so the copy is restored in TearDown, which also runs when an ASSERT
    // ends a test early.
    void SetUp() override { saved = RunSettings; }
    void TearDown() override { RunSettings = saved; }
    RunSettingsRecord saved;
};

TEST_F(MessageBox, ShowsTheTextUnderTheWindowCaption)
{
    // The fake host records each box as caption, a bar and the text, instead of showing it.
    test::FakeDialogHost dialogs;
    test::HookRecorder hooks;
    ShowMessageBox("Unable to find game!!: data.win");
    ASSERT_EQ(dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes[0], "Brimbolt|Unable to find game!!: data.win");
    EXPECT_EQ(hooks.fullscreenLeaves, 1);
}

TEST_F(MessageBox, HeadlessTheTextGoesToStandardError)
{
    test::FakeDialogHost dialogs;
    RunSettings.HeadlessNoDialogs = true;
    {
        // The block ends the recorder's life before the second half, and with it the caption that
        // prefixes the first message.
        test::HookRecorder hooks;
        testing::internal::CaptureStderr();
        ShowMessageBox("INTERNAL ERROR: Adding too many variables");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Brimbolt: INTERNAL ERROR: Adding too many variables\n");
    }
    // Without a window there is no caption.
    testing::internal::CaptureStderr();
    // Each "\r\n" comes out as a single newline, and one more newline closes the message.
    ShowMessageBox("line one\r\nline two");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line one\nline two\n");
    EXPECT_TRUE(dialogs.messageBoxes.empty());
}

} // namespace
