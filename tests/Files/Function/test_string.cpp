// The string built-ins: character indexing of mixed one-, two- and
// three-byte text, the strict built-ins' defaults, the two reported
// errors, editing, case mapping and number formatting.
#include "Files/Function/Function_String.h"
#include "Platform/MemoryManager.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

using test::MIXED;
// Written as byte escapes, so the expected bytes don't depend on the source file's encoding. The
// two-byte form c3 a9 carries (0x03 << 6) | 0x29 = 0xe9, the code the index tests expect.
const char* const E_ACUTE = "\xc3\xa9";
const char* const EURO = "\xe2\x82\xac";

// Compares equal only to a result without text, so a row expecting this fails on an empty string,
// and a row expecting "" fails on a missing one.
const std::optional<std::string> NO_TEXT = std::nullopt;

TEST(StringBuiltins, LengthsCountCharactersOrBytes)
{
    // The mixed text is "a", e acute and the euro sign: 1 + 2 + 3 = 6 bytes but 3 characters, so
    // the two built-ins can't be confused.
    EXPECT_EQ(CallRoutine(F_StringLength, {S(MIXED)}).Real(), 3);
    EXPECT_EQ(CallRoutine(F_StringByteLength, {S(MIXED)}).Real(), 6);
    // A string value without text, a number and an empty argument list all measure 0 instead of
    // failing.
    EXPECT_EQ(CallRoutine(F_StringLength, {MakeString(nullptr)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_StringLength, {R(12345)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_StringByteLength, {}).Real(), 0);
}

TEST(StringBuiltins, CharacterAtIndexesFromOneAndClampsBelow)
{
    // One row drives both built-ins, so the character and its code must agree on which index they
    // chose. Past the end, that is no text on one side and -1 on the other.
    struct Case
    {
        double index;
        std::optional<std::string> character;
        double code;
    };
    // With three characters, 2.5 rounds to 2 and finds the e acute, while 3.5 rounds to 4 and
    // falls off the end. The values of 1e10 and -1e10 don't fit in 32 bits, yet must still land on
    // the side their sign says.
    const Case cases[] = {
        {1, "a", 'a'},      {2, E_ACUTE, 0xe9},  {3, EURO, 0x20ac},    {0, "a", 'a'},
        {-5, "a", 'a'},     {4, NO_TEXT, -1},    {2.5, E_ACUTE, 0xe9}, // halves to even
        {3.5, NO_TEXT, -1}, {1e10, NO_TEXT, -1}, {-1e10, "a", 'a'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallRoutine(F_StringCharAt, {S(MIXED), R(c.index)}).Text(), c.character) << c.index;
        EXPECT_EQ(CallRoutine(F_StringOrdAt, {S(MIXED), R(c.index)}).Real(), c.code) << c.index;
    }
}

TEST(StringBuiltins, ByteAtClampsToTheTextAndIsSigned)
{
    EXPECT_EQ(CallRoutine(F_StringByteAt, {S(MIXED), R(1)}).Real(), 'a');
    EXPECT_EQ(CallRoutine(F_StringByteAt, {S(MIXED), R(-3)}).Real(), 'a');
    // Bytes come back signed: 0xc3 is 195, read as 195 - 256 = -61. The cast on the expected side
    // does the same conversion.
    EXPECT_EQ(CallRoutine(F_StringByteAt, {S(MIXED), R(2)}).Real(), static_cast<int8_t>(0xc3));
    EXPECT_EQ(CallRoutine(F_StringByteAt, {S(MIXED), R(99)}).Real(), static_cast<int8_t>(0xac)); // the last byte
    // Empty text has no byte to clamp to, so the answer is 0.
    EXPECT_EQ(CallRoutine(F_StringByteAt, {S(""), R(1)}).Real(), 0);
}

TEST(StringBuiltins, StrictBuiltinsAnswerTheirDefaultQuietly)
{
    // One capture spans all the calls below, so the single check at the end proves that none of
    // them reported an error.
    test::RunErrorCapture errors;
    EXPECT_EQ(CallRoutine(F_StringCopy, {S("abc"), R(1)}).Text(), NO_TEXT);
    // The value 1 would be a valid index, but an Int32 is not a Real and these built-ins don't
    // convert. The string "1" passed as an index further down is refused for the same reason.
    EXPECT_EQ(CallRoutine(F_StringCopy, {S("abc"), MakeInt32(1), R(1)}).Text(), NO_TEXT);
    EXPECT_EQ(CallRoutine(F_StringCopy, {MakeString(nullptr), R(1), R(1)}).Text(), NO_TEXT);
    EXPECT_EQ(CallRoutine(F_StringCharAt, {R(5), R(1)}).Text(), NO_TEXT);
    EXPECT_EQ(CallRoutine(F_StringOrdAt, {S("abc"), S("1")}).Real(), -1);
    EXPECT_EQ(CallRoutine(F_StringByteAt, {S("abc")}).Real(), 0);
    EXPECT_FALSE(errors.Saw("ERROR")) << errors.Reported();
}

TEST(StringBuiltins, CopyTakesCharactersAndReportsAStartPastTheEnd)
{
    struct Case
    {
        const char* text;
        double index, count;
        std::string expected;
        const char* report; // null: none
    };
    // An index of 0 acts as 1, a negative count copies nothing, and a count past the end is cut to
    // what remains. For "abc", start 4 is just behind the last character and stays silent; start 5
    // is reported even when the count is 0.
    const Case cases[] = {
        {"hello", 2, 3, "ell", nullptr},
        {"hello", 0, 2, "he", nullptr},
        {"hello", 2.5, 2, "el", nullptr},
        {"hello", 4, 99, "lo", nullptr},
        {"hello", 2, -1, "", nullptr},
        {"hello", 2, 1e10, "ello", nullptr},
        {MIXED, 2, 2, std::string(E_ACUTE) + EURO, nullptr},
        {"abc", 4, 1, "", nullptr}, // at the end: empty, no report
        {"abc", 5, 1, "", "string_copy(abc, 5, 1): Index is out of bounds"},
        {"abc", 5, 0, "", "string_copy(abc, 5, 0): Index is out of bounds"},
    };
    for (const Case& c : cases) {
        // Created anew for every row, so a report from an earlier row can neither satisfy nor fail
        // a later one.
        test::RunErrorCapture errors;
        EXPECT_EQ(CallRoutine(F_StringCopy, {S(c.text), R(c.index), R(c.count)}).Text(), c.expected)
            << c.text << " " << c.index << " " << c.count;
        if (c.report != nullptr) {
            EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
            // The report must be an ordinary error: the call still returns its empty text.
            EXPECT_FALSE(errors.Saw("FATAL"));
        } else {
            EXPECT_FALSE(errors.Saw("ERROR")) << errors.Reported();
        }
    }
}

TEST(StringBuiltins, PositionAndCount)
{
    // Positions count characters from one: the euro sign begins at the fourth byte but is the
    // third character.
    EXPECT_EQ(CallRoutine(F_StringPos, {S(EURO), S(MIXED)}).Real(), 3);
    EXPECT_EQ(CallRoutine(F_StringPos, {S("lo"), S("hello")}).Real(), 4);
    // 0 stands for "not found", and an empty or non-string needle gets the same answer.
    EXPECT_EQ(CallRoutine(F_StringPos, {S("z"), S("hello")}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_StringPos, {S(""), S("hello")}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_StringPos, {R(1), S("hello")}).Real(), 0);

    EXPECT_EQ(CallRoutine(F_StringCount, {S("aa"), S("aaaa")}).Real(), 3); // overlapping matches count
    EXPECT_EQ(CallRoutine(F_StringCount, {S("b"), S("abcb")}).Real(), 2);
    EXPECT_EQ(CallRoutine(F_StringCount, {S(""), S("abc")}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_StringCount, {S("a"), MakeString(nullptr)}).Real(), 0);
}

TEST(StringBuiltins, CharactersFromCodes)
{
    EXPECT_EQ(CallRoutine(F_Chr, {R(65)}).Text(), "A");
    EXPECT_EQ(CallRoutine(F_Chr, {R(65.9)}).Text(), "A"); // truncated
    EXPECT_EQ(CallRoutine(F_Chr, {R(0x20ac)}).Text(), EURO);
    EXPECT_EQ(CallRoutine(F_Chr, {R(0)}).Text(), "");
    // All bits of -1 are set, and codes up to 0x7f are written as one byte of their low 7 bits,
    // which leaves 0x7f.
    EXPECT_EQ(CallRoutine(F_Chr, {R(-1)}).Text(), "\x7f");
    EXPECT_EQ(CallRoutine(F_AnsiChar, {R(233)}).Text(), "\xe9"); // one byte, not encoded
    EXPECT_EQ(CallRoutine(F_AnsiChar, {R(65.5)}).Text(), "B");   // rounded, halves to even
    // 256 is one more than a byte can hold; the result is empty text, not a missing one.
    EXPECT_EQ(CallRoutine(F_AnsiChar, {R(256)}).Text(), "");

    EXPECT_EQ(CallRoutine(F_Ord, {S(EURO)}).Real(), 0x20ac);
    EXPECT_EQ(CallRoutine(F_Ord, {S("")}).Real(), 0);
    // Called directly rather than through a script call, so a null pointer has to be accepted here
    // too. Only the first character counts.
    EXPECT_EQ(OrdOfString(nullptr), 0);
    EXPECT_EQ(OrdOfString("Zed"), 'Z');
}

TEST(StringBuiltins, SetByteAtChangesACopyOrReports)
{
    test::RunErrorCapture errors;
    // 0x141 & 0xff = 0x41, the letter A.
    EXPECT_EQ(CallRoutine(F_StringSetByteAt, {S("abc"), R(2), R(0x141)}).Text(), "aAc"); // low 8 bits
    EXPECT_FALSE(errors.Saw("ERROR"));
    // Indexes start at one, so 0 and 4 are the nearest positions outside the three bytes. Both
    // hand the text back unchanged along with a non-fatal report.
    for (double index : {0.0, 4.0}) {
        errors.Clear();
        EXPECT_EQ(CallRoutine(F_StringSetByteAt, {S("abc"), R(index), R(65)}).Text(), "abc");
        EXPECT_TRUE(errors.Saw("string_set_byte_at : index beyond end of string")) << index;
        EXPECT_FALSE(errors.Saw("FATAL"));
    }
    errors.Clear();
    // An index of the wrong kind also returns the text unchanged, but without the report an
    // out-of-range index causes.
    EXPECT_EQ(CallRoutine(F_StringSetByteAt, {S("abc"), S("2"), R(65)}).Text(), "abc");
    EXPECT_FALSE(errors.Saw("ERROR"));
}

TEST(StringBuiltins, DeleteAndInsertByCharacter)
{
    EXPECT_EQ(CallRoutine(F_StringDelete, {S("hello"), R(2), R(2)}).Text(), "hlo");
    EXPECT_EQ(CallRoutine(F_StringDelete, {S("hello"), R(2), R(0)}).Text(), "hello");
    EXPECT_EQ(CallRoutine(F_StringDelete, {S("hello"), R(4), R(99)}).Text(), "hel");
    EXPECT_EQ(CallRoutine(F_StringDelete, {S("hello"), R(6), R(1)}).Text(), "hello");
    // The count must be limited before it is narrowed: the low 32 bits of 1e12, read as signed,
    // are negative and would delete nothing.
    EXPECT_EQ(CallRoutine(F_StringDelete, {S("hello"), R(2), R(1e12)}).Text(), "h");
    EXPECT_EQ(CallRoutine(F_StringDelete, {S(MIXED), R(2), R(1)}).Text(), std::string("a") + EURO);
    EXPECT_EQ(CallRoutine(F_StringDelete, {MakeString(nullptr), R(1), R(1)}).Text(), NO_TEXT);

    // The new text goes in front of the character at the index, so 2 lands between a and b.
    // Indexes below one insert at the front, those beyond the end append.
    EXPECT_EQ(CallRoutine(F_StringInsert, {S("XY"), S("abc"), R(2)}).Text(), "aXYbc");
    EXPECT_EQ(CallRoutine(F_StringInsert, {S("XY"), S("abc"), R(0)}).Text(), "XYabc");
    EXPECT_EQ(CallRoutine(F_StringInsert, {S("XY"), S("abc"), R(99)}).Text(), "abcXY");
    EXPECT_EQ(CallRoutine(F_StringInsert, {S("-"), S(MIXED), R(3)}).Text(), std::string("a") + E_ACUTE + "-" + EURO);
    EXPECT_EQ(CallRoutine(F_StringInsert, {S(""), S("abc"), R(2)}).Text(), "abc");
    // Inserting a string without text loses the whole result, unlike inserting the empty string
    // above.
    EXPECT_EQ(CallRoutine(F_StringInsert, {MakeString(nullptr), S("abc"), R(2)}).Text(), NO_TEXT);
    EXPECT_EQ(CallRoutine(F_StringInsert, {S("x"), R(3), R(2)}).Text(), NO_TEXT);
}

TEST(StringBuiltins, ReplaceFirstOrEveryMatch)
{
    EXPECT_EQ(CallRoutine(F_StringReplace, {S("a-b-c"), S("-"), S("+")}).Text(), "a+b-c");
    EXPECT_EQ(CallRoutine(F_StringReplaceAll, {S("a-b-c"), S("-"), S("+")}).Text(), "a+b+c");
    // An empty needle matches nothing, so the text comes back as it was.
    EXPECT_EQ(CallRoutine(F_StringReplaceAll, {S("abc"), S(""), S("+")}).Text(), "abc");
    // A replacement that isn't a string counts as empty, which turns the call into a deletion.
    EXPECT_EQ(CallRoutine(F_StringReplaceAll, {S("a-b"), S("-"), R(0)}).Text(), "ab");
    EXPECT_EQ(CallRoutine(F_StringReplaceAll, {MakeString(nullptr), S("-"), S("+")}).Text(), NO_TEXT);
}

TEST(StringBuiltins, RepeatAndCharacterClasses)
{
    EXPECT_EQ(CallRoutine(F_StringRepeat, {S("ab"), R(3)}).Text(), "ababab");
    // Zero repeats and an empty source both give a string without text rather than "".
    EXPECT_EQ(CallRoutine(F_StringRepeat, {S("ab"), R(0)}).Text(), NO_TEXT);
    EXPECT_EQ(CallRoutine(F_StringRepeat, {S(""), R(3)}).Text(), NO_TEXT);

    // The e acute shows that only ASCII letters count: both its bytes are dropped by all three
    // filters.
    const std::string sample = std::string("a1-B2") + E_ACUTE + "z9";
    EXPECT_EQ(CallRoutine(F_StringLetters, {S(sample.c_str())}).Text(), "aBz");
    EXPECT_EQ(CallRoutine(F_StringDigits, {S(sample.c_str())}).Text(), "129");
    EXPECT_EQ(CallRoutine(F_StringLettersDigits, {S(sample.c_str())}).Text(), "a1B2z9");
    // Valid text with nothing to keep gives "", whereas a wrong kind, empty input or an extra
    // argument gives no text at all.
    EXPECT_EQ(CallRoutine(F_StringLetters, {S("123")}).Text(), "");
    EXPECT_EQ(CallRoutine(F_StringLetters, {R(5)}).Text(), NO_TEXT);
    EXPECT_EQ(CallRoutine(F_StringLetters, {S("")}).Text(), NO_TEXT);
    EXPECT_EQ(CallRoutine(F_StringDigits, {S("a1"), S("b2")}).Text(), NO_TEXT);
}

// The literals are split before the B because it is also a hex digit and would otherwise be read
// as part of the preceding escape.
TEST(StringBuiltins, CaseMappingCoversCharactersBeyondAscii)
{
    // A-grave, B, e acute, the euro sign (which has no case).
    EXPECT_EQ(CallRoutine(F_StringLower, {S("\xc3\x80"
                                            "B\xc3\x89\xe2\x82\xac")})
                  .Text(),
              "\xc3\xa0"
              "b\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(CallRoutine(F_StringUpper, {S("straSSe \xc3\xa9")}).Text(), "STRASSE \xc3\x89");
    EXPECT_EQ(CallRoutine(F_StringUpper, {R(1)}).Text(), NO_TEXT);
    EXPECT_EQ(CallRoutine(F_StringLower, {MakeString(nullptr)}).Text(), NO_TEXT);
}

TEST(StringBuiltins, FormatPrintsAFieldOfTotalPlusDecimals)
{
    // The field width is total plus decimals: 5 + 2 = 7, so the four characters of 3.14 get three
    // spaces in front.
    EXPECT_EQ(CallRoutine(F_StringFormat, {R(3.14159), R(5), R(2)}).Text(), "   3.14");
    // Halves go to even, so -2.5 without decimals prints as -2.
    EXPECT_EQ(CallRoutine(F_StringFormat, {R(-2.5), R(0), R(0)}).Text(), "-2");
    // The width is a minimum: 1 + 3 = 4, yet all six characters are kept.
    EXPECT_EQ(CallRoutine(F_StringFormat, {R(42), R(1), R(3)}).Text(), "42.000");
    EXPECT_EQ(CallRoutine(F_StringFormat, {MakeInt32(7), R(3), R(0)}).Text(), "  7");
    // Longer than the 255 characters of a fixed area: kept whole.
    EXPECT_EQ(CallRoutine(F_StringFormat, {R(1.5), R(300), R(1)}).Text()->size(), 301u);

    // A string argument passes through untouched, and both widths are ignored.
    test::Result same = CallRoutine(F_StringFormat, {S("text"), R(9), R(9)});
    EXPECT_EQ(same.Text(), "text");
    EXPECT_EQ(CallRoutine(F_StringFormat, {MakeString(nullptr), R(1), R(1)}).Text(), NO_TEXT);
}

} // namespace
