/*
 * Checks that a console gathers formatted output into one text, keeps that text intact while it
 * grows, and cuts a single oversized piece.
 */
#include "Files/Code/Code_Console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ErrStreamConsole, CollectsWhatIsFormatted)
{
    TErrStreamConsole console;
    EXPECT_STREQ(console.Text(), "");
    console.Output("stack frame is\n%s (line %d)\n", "script_fire", 12);
    // The argument's own percent signs must come through untouched, and the null call after it
    // must add nothing.
    console.Output("%s", "100% %d\n");
    console.Output(nullptr);
    EXPECT_STREQ(console.Text(), "stack frame is\nscript_fire (line 12)\n100% %d\n");
    EXPECT_EQ(console.Length(), static_cast<int32_t>(std::strlen(console.Text())));
}

TEST(ErrStreamConsole, GrowsPastItsFirstBlockKeepingTheText)
{
    TErrStreamConsole console;
    std::string expected;
    std::string piece(9999, 'a');
    for (int i = 0; i < 15; i++) {
        // Fifteen pieces of 10000 characters start with different letters, A to O, so a lost or
        // reordered piece shows.
        piece[0] = static_cast<char>('A' + i);
        console.Output("%s\n", piece.c_str());
        expected += piece + "\n";
    }
    ASSERT_GT(expected.size(), static_cast<size_t>(ERR_STREAM_INITIAL_CAPACITY));
    EXPECT_EQ(std::string(console.Text()), expected);
}

TEST(ErrStreamConsole, OnePieceIsCutAtItsLimit)
{
    TErrStreamConsole console;
    std::string longText(20000, 'z');
    console.Output("%s", longText.c_str());
    EXPECT_EQ(std::string(console.Text()), std::string(ERR_STREAM_PIECE_MAX, 'z'));
}

} // namespace
