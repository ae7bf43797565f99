// Text layout: split tables (line breaks and word wrap with a font whose
// glyphs are one pixel wide), measuring, alignment seen in the captured
// quads, the fallback to the debug font, the reset, and a line of the
// debug font drawn on a headless device and read back.
#include "GraphicsTestSupport.h"

#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Maker/Font_DebugData.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Runner/Writer/Writer_Font.h"
#include "Files/Runner/Writer/Writer_Texture.h"

#include "ChunkBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the low byte of each unit up to the terminating zero, which is enough for the ASCII texts
// used here.
std::string Narrow(const uint16_t* line)
{
    std::string text;
    for (; *line != 0; ++line)
        text += static_cast<char>(*line);
    return text;
}

// Writes a small font into a container in memory and loads it back through the chunk readers, so
// that layout can be checked in whole pixels. Tests then either split and measure text, or capture
// the batch reservations and read the quads' corners from their bytes.
class Text : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 32);
        Render.Render3DSettings.depth = 0.0f;
        GR_Draw_Init();
        Font_Init();
        // Font 0: every printable character one pixel wide and 6 high,
        // except 'W' (5 wide) and 'T' (8 high), on a white 8 x 8 page.
        Graphics_InstallServices();
        // Set before the texture pages are loaded below, and taken away again in TearDown.
        Texture_SetPageLoader(GR_Texture_LoadPage);
        writer::FontRecord font{.name = "fnt_unit", .face = "Unit", .pageEntry = 0, .glyphs = {}};
        for (uint16_t c = 32; c < 127; ++c)
            font.glyphs.push_back({.character = c,
                                   .width = 1,
                                   .height = static_cast<int16_t>(c == 'T' ? 8 : 6),
                                   .shift = static_cast<int16_t>(c == 'W' ? 5 : 1)});
        writer::Container container;
        // The page entries are written first because the font's record refers to entry 0 of what
        // this returns.
        auto entries = writer::WriteTexturePageEntries(container, {{.sourceWidth = 8,
                                                                    .sourceHeight = 8,
                                                                    .targetWidth = 8,
                                                                    .targetHeight = 8,
                                                                    .boundWidth = 8,
                                                                    .boundHeight = 8,
                                                                    .page = 0}});
        writer::WriteFonts(container, {font}, entries);
        writer::WriteTexturePages(container,
                                  {{.image = writer::RawImage(8, 8, std::vector<uint8_t>(8 * 8 * 4, 0xFF))}});
        data = container.Finish();
        const GameDataView view(data.data(), data.size());
        uint32_t offset = 0, length = 0;
        // Page entries, pages and font are read in turn. An ASSERT that fails in SetUp makes the
        // test body be skipped, so no test runs with half a font; TearDown still runs.
        ASSERT_TRUE(test::FindChunk(data, "TPAG", &offset, &length) && Texture_ReadPageEntries(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "TXTR", &offset, &length) && LoadTexturePages(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "FONT", &offset, &length) && Font_Load(view, offset, length));
        unit = Font_Get(0);
    }
    void TearDown() override
    {
        // The capture points at a member of this fixture, so it has to end before the fixture is
        // destroyed.
        GR_Batch_Capture(nullptr);
        GR_Text_Shutdown();
        Font_Shutdown();
        Texture_Unload();
        Texture_SetPageLoader(nullptr);
        Render_Reset();
        GR_Draw_Init();
        HeadlessRun::TearDown();
    }

    // Splits with the unit font, whatever font is current. A width of -1 means no wrapping.
    std::vector<std::string> Split(const char* text, int32_t width)
    {
        TStringList list;
        Text_Split(text, width, unit, list);
        std::vector<std::string> lines;
        for (int32_t i = 0; i < list.Count(); ++i)
            lines.push_back(Narrow(list.Line(i)));
        return lines;
    }

    // The x of the top-left corner of each captured quad (plus the margin).
    std::vector<float> QuadLefts() const
    {
        // The first vertex of a reservation begins with its x as a float, and the captured
        // positions lie half a pixel up and to the left of the asked ones; adding 0.5 gives the
        // round number back. Each drawn glyph makes one reservation, so the index counts glyphs
        // and not lines.
        std::vector<float> lefts;
        for (const BatchReservation& r : captured) {
            float x = 0.0f;
            std::memcpy(&x, r.bytes.data(), 4);
            lefts.push_back(x + 0.5f);
        }
        return lefts;
    }
    std::vector<float> QuadTops() const
    {
        std::vector<float> tops;
        for (const BatchReservation& r : captured) {
            float y = 0.0f;
            // The y follows the x, 4 bytes into the first vertex.
            std::memcpy(&y, r.bytes.data() + 4, 4);
            tops.push_back(y + 0.5f);
        }
        return tops;
    }

    // The container's bytes, kept in the fixture so that they outlive the view SetUp makes over
    // them.
    std::vector<uint8_t> data;
    CFontKV* unit = nullptr;
    std::vector<BatchReservation> captured;
};

struct SplitCase
{
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
};

// A carriage return and a line feed next to each other, in either order, count as one break, while
// the same character twice makes an empty line between. In "a\n\r\nb" the first two pair up and
// the third breaks again, giving "a", "" and "b". A break at the very end adds no further line,
// and an escaped hash is kept as text.
TEST_F(Text, LinesBreakAtHashesAndLineBreaks)
{
    const std::vector<SplitCase> cases = {
        {"a#b", -1, {"a", "b"}},
        {"a\\#b", -1, {"a#b"}},
        {"ab\r\ncd", -1, {"ab", "cd"}},
        {"ab\n\rcd", -1, {"ab", "cd"}},
        {"a\r\rb", -1, {"a", "", "b"}},
        {"a\n\nb", -1, {"a", "", "b"}},
        {"a\n\r\nb", -1, {"a", "", "b"}},
        {"ab\n", -1, {"ab"}},
        {"\n", -1, {""}},
        {"", -1, {}},
        {"a#", -1, {"a"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Split(c.text, c.width), c.lines) << '"' << c.text << '"';
}

// The space at which a line breaks is dropped, but only that one: "ab  cd" at 3 leaves " cd". A
// word wider than the limit is cut into pieces. A line feed does not break a line here, unlike a
// carriage return or a hash. When a single glyph is too wide, as 'W' with 5 against 3, the layout
// stops and keeps the lines made so far; text of spaces alone gives no line.
TEST_F(Text, WrappingBreaksAtSpacesAndCutsLongWords)
{
    const std::vector<SplitCase> cases = {
        {"hello world", 7, {"hello", "world"}},
        {"hello world", 11, {"hello world"}},
        {"hello world", 3, {"hel", "lo", "wor", "ld"}},
        {"ab  cd", 3, {"ab", " cd"}},
        {"a b c", 100, {"a b c"}},
        {"a\nb", 10, {"a\nb"}},
        {"a\rb", 10, {"a", "b"}},
        {"a#b", 10, {"a", "b"}},
        {"hello", 0, {}},
        {"Wa", 3, {}},
        {"ab Wa", 3, {"ab"}},
        {"   ", 5, {}},
        {"  ab", 5, {"  ab"}},
        {"", 5, {}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Split(c.text, c.width), c.lines) << '"' << c.text << "\" at " << c.width;
}

TEST_F(Text, WrappingCutsEveryWordOfALongText)
{
    // Each cut word grows the text by one character.
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "abcdefgh ";
    const std::vector<std::string> lines = Split(text.c_str(), 3);
    // Each of the 200 words is 8 wide and falls into pieces of 3, 3 and 2, so there are 200 x 3
    // lines and the last one is index 599.
    ASSERT_EQ(lines.size(), 600u);
    EXPECT_EQ(lines[0], "abc");
    EXPECT_EQ(lines[1], "def");
    EXPECT_EQ(lines[2], "gh");
    EXPECT_EQ(lines[599], "gh");
}

TEST_F(Text, TheScriptsTextIsLeftAsItWas)
{
    // A writable array, so a layout that edited its input in place would show up in the final
    // comparison.
    char text[] = "a#b\\#c";
    GR_Text_SetFont(0);
    GR_Batch_Capture(&captured);
    GR_Text_Draw(0.0f, 0.0f, text, -1, -1);
    // The text has the lines "a" and "b#c"; the wider one is 3 because the escape's backslash
    // takes no room.
    EXPECT_EQ(GR_Text_Width(text, -1, -1), 3);
    EXPECT_STREQ(text, "a#b\\#c");
}

TEST_F(Text, MeasuringCountsLinesAndTheWidestLine)
{
    GR_Text_SetFont(0);
    const int32_t lineHeight = 8; // the tallest glyph: 'T'
    EXPECT_EQ(GR_Text_Height("a#b#c", -1, -1), lineHeight * 3);
    // The separation counts between lines and not after the last: 8 + 2 x 10 = 28. With -1 the
    // line height takes its place.
    EXPECT_EQ(GR_Text_Height("a#b#c", 10, -1), lineHeight + 20);
    EXPECT_EQ(GR_Text_Height("abc", 10, -1), lineHeight);
    EXPECT_EQ(GR_Text_Height("", -1, -1), 0) << "no lines";
    EXPECT_EQ(GR_Text_Height(nullptr, -1, -1), 0);
    // The second line is widest, 1 + 1 + 5 + 1 = 8, and the separation of 99 has no say in a
    // width.
    EXPECT_EQ(GR_Text_Width("ab#cdWe#f", 99, -1), 8);
    EXPECT_EQ(GR_Text_Width("hello world", -1, 7), 5);
    EXPECT_EQ(GR_Text_Width(nullptr, -1, -1), 0);
}

// Half of an odd size is rounded down: 7 / 2 gives 3, so the centred line starts at 20 - 3 = 17.
// Captures add up from draw to draw, which is why the vector is cleared before each new one.
TEST_F(Text, LinesAreAlignedOneByOne)
{
    GR_Text_SetFont(0);
    GR_Batch_Capture(&captured);
    GR_Text_SetHAlign(1);
    GR_Text_Draw(20.0f, 0.0f, "abcdefg", -1, -1); // 7 wide: -3
    EXPECT_FLOAT_EQ(QuadLefts().front(), 17.0f);
    captured.clear();
    GR_Text_SetHAlign(2);
    GR_Text_Draw(20.0f, 0.0f, "ab#abcd", -1, -1);
    const std::vector<float> right = QuadLefts();
    ASSERT_EQ(right.size(), 6u);
    EXPECT_FLOAT_EQ(right[0], 18.0f);
    // Index 2 is the first glyph of the second line, 4 wide and so starting at 20 - 4 = 16,
    // independently of the first line's 18.
    EXPECT_FLOAT_EQ(right[2], 16.0f);
    captured.clear();
    GR_Text_SetHAlign(7); // anything else: left
    GR_Text_SetVAlign(1);
    GR_Text_Draw(20.0f, 30.0f, "a##b", 5, -1); // three lines, the middle one empty
    const std::vector<float> tops = QuadTops();
    // The empty line draws no quad but still takes up its step: the last line lies 2 x 5 below the
    // first, at 33.
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_FLOAT_EQ(QuadLefts()[0], 20.0f);
    EXPECT_FLOAT_EQ(tops[0], 23.0f) << "up by (5 x 3) / 2 = 7";
    EXPECT_FLOAT_EQ(tops[1], 33.0f);
    captured.clear();
    GR_Text_SetVAlign(2);
    GR_Text_Draw(20.0f, 30.0f, "a#b", -1, -1);
    EXPECT_FLOAT_EQ(QuadTops()[0], 14.0f) << "up by 8 x 2";
    // The alignment of 7 set above reads back as 0.
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
    EXPECT_EQ(GR_Text_GetVAlign(), 2);
}

// The separation of 4 is multiplied by the vertical scale of 2, and the step turns with the text:
// what would be 8 down becomes 8 to the right. Comparing two corners cancels the half pixel both
// carry, and the tolerance allows for the rounding of the sine and cosine.
TEST_F(Text, TurnedLinesStepAcrossTheAngle)
{
    GR_Text_SetFont(0);
    GR_Batch_Capture(&captured);
    GR_Text_DrawTransformed(10.0f, 10.0f, "a#b", 4, -1, 1.0f, 2.0f, 90.0f);
    ASSERT_EQ(captured.size(), 2u);
    // At 90 degrees the next line lies 4 x 2 to the right.
    float first[2], second[2];
    std::memcpy(first, captured[0].bytes.data(), 8);
    std::memcpy(second, captured[1].bytes.data(), 8);
    EXPECT_NEAR(second[0] - first[0], 8.0f, 1e-4);
    EXPECT_NEAR(second[1] - first[1], 0.0f, 1e-4);
}

TEST_F(Text, AnUnknownOrDeletedFontFallsBackToTheDebugFont)
{
    GR_Text_SetFont(5);
    // A font that does not exist is stored as -1, not as the number asked for.
    EXPECT_EQ(GR_Text_GetFont(), -1);
    CFontKV* debug = GR_Text_DefaultFont();
    // In the debug font '!' is 7 wide and '#' is 12; the backslash only escapes the hash and adds
    // nothing.
    EXPECT_EQ(GR_Text_Width("!\\#", -1, -1), 7 + 12);

    GR_Text_SetFont(0);
    EXPECT_EQ(GR_Text_GetFont(), 0);
    EXPECT_EQ(GR_Text_Width("!\\#", -1, -1), 2);
    // Font 0 is still the selected one when it goes, so measuring has to notice that it no longer
    // exists: the width changes from the unit font's 2 to 19.
    ASSERT_TRUE(Font_Delete(0));
    EXPECT_EQ(GR_Text_Width("!\\#", -1, -1), 19) << "the deleted current font";
    EXPECT_EQ(GR_Text_DefaultFont(), debug) << "made once";
}

TEST_F(Text, TheDebugFontKeepsItsFixedRows)
{
    const CFontKV& debug = *GR_Text_DefaultFont();
    EXPECT_STREQ(debug.GetName(), "debug");
    EXPECT_EQ(debug.GetFirst(), 32);
    EXPECT_EQ(debug.GetLast(), 136);
    // Characters 32 to 136 without a gap: 136 - 32 + 1 = 105. That is why a glyph can be found at
    // its character less 32 below.
    EXPECT_EQ(debug.GetGlyphCount(), 105);
    EXPECT_EQ(debug.GetLineHeight(), 15);
    // Each row holds the character, x, y, width and height. The shift is expected to equal the
    // width, so the fourth number is compared twice.
    const std::vector<std::vector<int>> rows = {
        {' ', 255, 2, 7, 13}, {'!', 7, 2, 7, 13}, {'#', 24, 2, 12, 13}, {136, 134, 103, 13, 13}};
    for (const std::vector<int>& row : rows) {
        const FontGlyph& g = debug.GetGlyphs()[row[0] - 32];
        EXPECT_EQ(g.character, row[0]);
        EXPECT_EQ(std::vector<int>({g.x, g.y, g.width, g.height, g.shift}),
                  std::vector<int>({row[1], row[2], row[3], row[4], row[3]}))
            << "character " << row[0];
    }
    for (int32_t i = 0; i < debug.GetGlyphCount(); ++i) {
        const FontGlyph& g = debug.GetGlyphs()[i];
        EXPECT_TRUE(g.height >= 13 && g.height <= 15) << "character " << g.character;
        // The space is left out of the check against the image's right edge.
        if (g.character != ' ') {
            EXPECT_LE(g.x + g.width, DEBUG_FONT_IMAGE_WIDTH) << "character " << g.character;
        }
    }
}

TEST_F(Text, ALineOfTheDebugFontIsDrawnAndReadBack)
{
    ASSERT_TRUE(Start_Frame());
    GR_Draw_Clear(0xFF000000);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Text_SetFont(-1);
    // The hash at the end only closes the line, so a single H is drawn.
    GR_Text_Draw(4.0f, 4.0f, "H#", -1, -1);
    GraphicsFlush();
    const FontGlyph& h = *GR_Text_DefaultFont()->FindGlyph('H');
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            // White on black makes one channel enough to tell: a pixel counts as lit when its low
            // byte is above half. Lit pixels are then sorted by whether they fall into the glyph's
            // box at 4, 4, and none may lie outside.
            const bool lit = (gfxtest::BackBufferPixel(x, y) & 0xFF) > 0x80;
            const bool inBox = x >= 4 && x < 4 + h.width && y >= 4 && y < 4 + h.height;
            (inBox ? inside : outside) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 12) << "the H's strokes";
    EXPECT_EQ(outside, 0);
}

// Each setting is first moved off the value expected after the reset, so one that the reset missed
// would fail. The colour goes back to opaque black and the alpha to 255.
TEST_F(Text, TheResetForgetsFontAlignmentAndColour)
{
    GR_Text_SetFont(0);
    GR_Text_SetHAlign(2);
    GR_Text_SetVAlign(1);
    GR_Draw_SetColour(0x123456);
    GR_Draw_SetAlpha(0.5f);
    GR_Text_Reset();
    EXPECT_EQ(GR_Text_GetFont(), -1);
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
    EXPECT_EQ(GR_Text_GetVAlign(), 0);
    EXPECT_EQ(Render.DrawState.colour, 0xFF000000u);
    EXPECT_EQ(Render.DrawState.alphaByte, 255u);
}

} // namespace
