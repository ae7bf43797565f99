// The UTF-8 routines: decoding by the lead byte, encoding of up to 16 bits,
// character counting and searching, and a seeded run over random bytes
// that must never read or write outside the text (checked under ASan).
#include "Files/Code/Code_Utf8.h"
#include "Files/Function/Function_String.h"
#include "Platform/MemoryManager.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

using test::MIXED;

std::string Take(char* text)
{
    std::string copy = text != nullptr ? text : "<null>";
    FreeMemory(text);
    return copy;
}

TEST(Utf8, DecodeLooksAtTheLeadByteOnly)
{
    struct Case
    {
        const char* bytes;
        uint32_t code;
        ptrdiff_t advance;
    };
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xc3\xa9", 0xe9, 2},
        {"\xe2\x82\xac", 0x20ac, 3},
        {"\xf0\x9f\x98\x80", 0x7d8, 3}, // a four-byte lead reads as a three-byte one, 16 bits kept
        {"\x80\x80", 0x0, 2},           // a stray continuation byte leads a two-byte sequence
        {"\xe2\x82", 0x2080, 2},        // cut short: stops on the terminator
        {"\xe2", 0x2000, 1},
        {"", 0, 0}, // the terminator is never passed
    };
    for (const Case& c : cases) {
        const char* cursor = c.bytes;
        EXPECT_EQ(Utf8_Decode(&cursor), c.code) << c.bytes;
        EXPECT_EQ(cursor - c.bytes, c.advance) << c.bytes;
    }
}

TEST(Utf8, EncodeWritesOneToThreeBytes)
{
    struct Case
    {
        int32_t code;
        const char* bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {-1, "\x7f"}, // anything up to 0x7f is one byte of its low 7 bits
        {0xe9, "\xc3\xa9"},
        {0x7ff, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0x20ac, "\xe2\x82\xac"},
        {0x1f600, "\xef\x98\x80"}, // only the low 16 bits
    };
    for (const Case& c : cases) {
        char bytes[4] = {};
        char* cursor = bytes;
        Utf8_Encode(&cursor, c.code);
        EXPECT_STREQ(bytes, c.bytes) << c.code;
        EXPECT_EQ(static_cast<size_t>(cursor - bytes), std::strlen(c.bytes)) << c.code;
    }
}

TEST(Utf8, CountsComparesAndFindsByCharacter)
{
    EXPECT_EQ(Utf8_Length(MIXED), 3);
    EXPECT_EQ(Utf8_Length(nullptr), 0);
    EXPECT_EQ(Utf8_Length("\xe2"), 1);

    EXPECT_EQ(Utf8_CompareN("abc", "abd", 2), 0);
    EXPECT_EQ(Utf8_CompareN("abc", "abd", 3), 'c' - 'd');
    EXPECT_EQ(Utf8_CompareN("ab", "abc", 3), -'c'); // an ended text counts as 0
    EXPECT_EQ(Utf8_CompareN("ab", "ab", 10), 0);

    EXPECT_EQ(Utf8_Find("\xe2\x82\xac", MIXED), 2);
    EXPECT_EQ(Utf8_Find("\xc3\xa9\xe2\x82\xac", MIXED), 1);
    EXPECT_EQ(Utf8_Find("b", MIXED), -1);
    EXPECT_EQ(Utf8_Find("", MIXED), -1);
    EXPECT_EQ(Utf8_Find("a", ""), -1);
    EXPECT_EQ(Utf8_Find(nullptr, MIXED), -1);
    EXPECT_EQ(Utf8_Find("aa", "a"), -1);
}

TEST(Utf8, SubstringDeleteAndReplace)
{
    EXPECT_EQ(Take(Utf8_Substring(MIXED, 1, 1)), "\xc3\xa9");
    EXPECT_EQ(Take(Utf8_Substring(MIXED, 1, 99)), "\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(Take(Utf8_Substring(MIXED, 3, 1)), "");
    EXPECT_EQ(Take(Utf8_Substring(nullptr, 0, 1)), "<null>");

    struct DeleteCase
    {
        int64_t index, count;
        const char* expected;
    };
    const DeleteCase deletes[] = {
        {2, 1, "a\xe2\x82\xac"}, {1, 99, ""}, {3, 1, "a\xc3\xa9"}, {4, 1, MIXED}, {0, 1, MIXED}, {2, 0, MIXED},
    };
    for (const DeleteCase& c : deletes) {
        char text[16];
        std::strcpy(text, MIXED);
        Utf8_DeleteAt(text, c.index, c.count);
        EXPECT_STREQ(text, c.expected) << c.index << "," << c.count;
    }

    struct ReplaceCase
    {
        const char* text;
        const char* needle;
        const char* replacement;
        bool all;
        const char* expected;
    };
    const ReplaceCase replaces[] = {
        {"a-b-c", "-", "+", false, "a+b-c"},
        {"a-b-c", "-", "+", true, "a+b+c"},
        {"a-b-c", "-", nullptr, true, "abc"},
        {"aaa", "a", "", true, ""},
        {"aaaa", "aa", "b", true, "bb"},
        {"abc", "", "x", true, "abc"},
        {"abc", nullptr, "x", true, "abc"},
        {"", "a", "x", true, ""},
        {MIXED, "\xc3\xa9", "[e]", true, "a[e]\xe2\x82\xac"},
        {"x", "x", "xx", true, "xx"}, // the replacement is not searched again
    };
    for (const ReplaceCase& c : replaces)
        EXPECT_EQ(Take(Utf8_Replace(c.text, c.needle, c.replacement, c.all)), c.expected) << c.text;
    EXPECT_EQ(Utf8_Replace(nullptr, "a", "b", true), nullptr);
}

// Random bytes (1..255, so every text ends at its own terminator) through
// every routine that walks text. Each text sits in a block of exactly its
// size, so a read past the terminator is caught by ASan.
TEST(Utf8, RandomBytesNeverLeadOutsideTheText)
{
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 12);
    // Mostly lead and continuation bytes, so sequences are often cut short.
    auto makeText = [&] {
        int n = length(random);
        auto text = std::make_unique<char[]>(static_cast<size_t>(n) + 1);
        for (int i = 0; i < n; i++) {
            int b = byte(random);
            text[i] = static_cast<char>(b % 3 == 0 ? b : 0x80 | (b & 0x7f));
        }
        text[n] = '\0';
        return text;
    };

    test::RunErrorCapture errors; // string_copy reports starts past the end
    for (int round = 0; round < 3000; round++) {
        auto text = makeText();
        auto needle = makeText();
        int32_t length = Utf8_Length(text.get());
        EXPECT_LE(static_cast<size_t>(length), std::strlen(text.get()));

        EXPECT_EQ(*Utf8_Skip(text.get(), length), '\0');
        Utf8_CompareN(text.get(), needle.get(), length + 2);
        int32_t found = Utf8_Find(needle.get(), text.get());
        EXPECT_TRUE(found == -1 || found < length) << found;
        FreeMemory(Utf8_Substring(text.get(), round % 5, round % 7));
        FreeMemory(Utf8_Replace(text.get(), needle.get(), "r", round % 2 == 0));
        FreeMemory(String_ChangeCase(text.get(), round % 2 == 0));

        size_t bytes = std::strlen(text.get());
        auto editable = std::make_unique<char[]>(bytes + 1);
        std::memcpy(editable.get(), text.get(), bytes + 1);
        Utf8_DeleteAt(editable.get(), round % 6, round % 4);
        EXPECT_LE(std::strlen(editable.get()), bytes);

        // The built-ins that index characters and bytes, with every kind of
        // index the text may be given.
        double index = (round % 9) - 2;
        using test::CallRoutine;
        using test::R;
        using test::S;
        CallRoutine(F_StringCopy, {S(text.get()), R(index), R(round % 5)});
        CallRoutine(F_StringCharAt, {S(text.get()), R(index)});
        CallRoutine(F_StringOrdAt, {S(text.get()), R(index)});
        CallRoutine(F_StringByteAt, {S(text.get()), R(index)});
        CallRoutine(F_StringInsert, {S(needle.get()), S(text.get()), R(index)});
        CallRoutine(F_StringPos, {S(needle.get()), S(text.get())});
        CallRoutine(F_StringCount, {S(needle.get()), S(text.get())});
    }
}

} // namespace
