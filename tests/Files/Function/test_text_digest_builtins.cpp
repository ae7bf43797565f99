// The base64 and digest built-ins of strings and files.
#include "Files/Function/Function_Digest.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

// One row of the digest table. The routine and name must belong together, since the name is passed
// along with the call and labels a failure. The expected text is optional so that it compares
// directly with the result's text.
struct TextCase
{
    BuiltinRoutine routine;
    const char* name;
    const char* argument;
    std::optional<std::string> expected;
};

// The empty text has the same SHA-1 in both forms because zero characters are zero bytes in either
// encoding. The accented texts tell the forms apart from a plain byte-by-byte widening of UTF-8.
TEST(TextDigests, PublishedVectorsAndTheSixteenBitForm)
{
    // The 16-bit forms were computed from the texts' UTF-16LE bytes with
    // another tool.
    const TextCase cases[] = {
        {F_Md5StringUtf8, "md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {F_Md5StringUtf8, "md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {F_Sha1StringUtf8, "sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {F_Sha1StringUtf8, "sha1_string_utf8", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {F_Md5StringUtf8, "md5_string_utf8", "h\xC3\xA9llo w\xC3\xB6rld", "ed0c22cc110ede12327851863c078138"},
        {F_Md5StringUnicode, "md5_string_unicode", "abc", "ce1473cf80c6b3fda8e3dfc006adc315"},
        {F_Md5StringUnicode, "md5_string_unicode", "h\xC3\xA9llo w\xC3\xB6rld", "135771659ff1e1a7b1df7d1efcf2cf91"},
        {F_Sha1StringUnicode, "sha1_string_unicode", "abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        {F_Sha1StringUnicode, "sha1_string_unicode", "h\xC3\xA9llo w\xC3\xB6rld",
         "e6e7f4e4bae9f4379038f1530078ae8268dc98d4"},
        {F_Sha1StringUnicode, "sha1_string_unicode", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        // RFC 4648 vectors.
        {F_Base64Encode, "base64_encode", "", ""},
        {F_Base64Encode, "base64_encode", "f", "Zg=="},
        {F_Base64Encode, "base64_encode", "fo", "Zm8="},
        {F_Base64Encode, "base64_encode", "foobar", "Zm9vYmFy"},
        {F_Base64Encode, "base64_encode", "h\xC3\xA9llo", "aMOpbGxv"},
        {F_Base64Decode, "base64_decode", "Zm9vYmE=", "fooba"},
        {F_Base64Decode, "base64_decode", "aMOpbGxv", "h\xC3\xA9llo"},
        {F_Base64Decode, "base64_decode", "YQBi", "a"}, // "a", 0, "b": cut at the 0 byte
        {F_Base64Decode, "base64_decode", "", ""},
    };
    for (const TextCase& c : cases) {
        // All rows share one expectation, so this trace is what identifies the failing row.
        SCOPED_TRACE(testing::Message() << c.name << "(\"" << c.argument << "\")");
        EXPECT_EQ(CallRoutine(c.routine, {S(c.argument)}, c.name).Text(), c.expected);
    }
}

TEST(TextDigests, AnyOtherCallAnswersAStringWithoutText)
{
    for (BuiltinRoutine routine : {F_Base64Encode, F_Base64Decode, F_Md5StringUtf8, F_Md5StringUnicode, F_Md5File,
                                   F_Sha1StringUtf8, F_Sha1StringUnicode, F_Sha1File}) {
        // The lists are rebuilt for every routine, so no argument values are shared between
        // routines. They cover a wrong kind, too few and too many arguments, and a string without
        // text.
        for (std::vector<ScriptValue> args :
             std::vector<std::vector<ScriptValue>>{{R(5)}, {}, {S("a"), S("b")}, {S(nullptr)}, {MakeInt64(3)}}) {
            test::Result result = CallRoutine(routine, args);
            EXPECT_EQ(result.Kind(), VALUE_STRING);
            // A null pointer, not "", is required: encoding an empty string legitimately yields
            // "", and the two must stay distinguishable.
            EXPECT_EQ(result.Value().str, nullptr);
        }
    }
}

TEST(TextDigests, FilesAreReadFromTheSaveAreaFirst)
{
    test::FileRoots roots;
    test::ConsoleCapture consoles;
    // The two copies differ, so the digest reveals which one was read. Each temporary stream
    // closes at the end of its statement, so the contents are on disk before the built-ins open
    // the files.
    std::ofstream(roots.game + "both.txt", std::ios::binary) << "game copy";
    std::ofstream(roots.save + "both.txt", std::ios::binary) << "abc";
    // Exists only in the game folder, which exercises the fallback. Being empty, it must still
    // give the digest of zero bytes, while a missing file gives no text.
    std::ofstream(roots.game + "game.txt", std::ios::binary) << "";
    std::string big(5000, 'q'); // more than one piece of the file reader
    std::ofstream(roots.save + "big.txt", std::ios::binary) << big;

    EXPECT_EQ(CallRoutine(F_Md5File, {S("both.txt")}).Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CallRoutine(F_Sha1File, {S("both.txt")}).Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(CallRoutine(F_Md5File, {S("game.txt")}).Text(), "d41d8cd98f00b204e9800998ecf8427e");
    // Hashing the same 5000 bytes as a string supplies the expected value, so a byte lost or
    // repeated between pieces would show.
    EXPECT_EQ(CallRoutine(F_Md5File, {S("big.txt")}).Text(), CallRoutine(F_Md5StringUtf8, {S(big.c_str())}).Text());
    EXPECT_EQ(CallRoutine(F_Md5File, {S("missing.txt")}).Text(), std::nullopt);
    EXPECT_EQ(CallRoutine(F_Sha1File, {S("/etc/hostname")}).Text(), std::nullopt) << "outside the game's places";
}

} // namespace
