// Quoting outside text in messages: terminal controls and broken UTF-8
// become visible escapes, everything else passes unchanged.
#include "Platform/TextEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each input is escaped in both modes. An invalid sequence is escaped byte by byte, so the
// surrogate ED A0 80 becomes three visible escapes.
TEST(TextEscape, ControlsAndBrokenUtf8BecomeVisibleWhileTextStays)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string oneLine;
        std::string multiLine;
    };
    // Octal escapes end after three digits, while a hex escape would swallow a following c or 2 as
    // another digit. The NUL case passes its length, because a plain literal would end at the NUL.
    const Case cases[] = {
        {"plain text", "spr_player 1.png", "spr_player 1.png", "spr_player 1.png"},
        {"clear screen", "\x1B[2J", "\\x1B[2J", "\\x1B[2J"},
        {"terminal reset", "name\033c", "name\\x1Bc", "name\\x1Bc"},
        {"bell, delete and another C0 byte", "\a\x7F\x01", "\\x07\\x7F\\x01", "\\x07\\x7F\\x01"},
        {"line breaks and tabs", "a\nb\tc\rd", "a\\nb\\tc\\rd", "a\nb\tc\\rd"},
        {"UTF-8 letters", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xAE", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xAE",
         "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
        {"C1 control sequence introducer", "\302\2332J", "\\xC2\\x9B2J", "\\xC2\\x9B2J"},
        {"lone 8-bit control byte", "\2332J", "\\x9B2J", "\\x9B2J"},
        {"cut sequence at the end", "ab\xE2\x82", "ab\\xE2\\x82", "ab\\xE2\\x82"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},
        {"a NUL inside the text", std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
    };
    for (const Case& c : cases) {
        // The default mode is the one-line one. Multi-line mode differs only in keeping line feeds
        // and tabs; a carriage return is escaped in both.
        EXPECT_EQ(Text_Escape(c.text), c.oneLine) << c.name;
        EXPECT_EQ(Text_Escape(c.text, TEXT_MULTI_LINE), c.multiLine) << c.name;
    }
}

} // namespace
