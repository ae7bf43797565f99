// Fonts from the game data on a headless device: the FONT chunk written by
// the game-data writer and read back (names, fields, the character map,
// malformed entries), measuring, the quads of the drawing forms captured
// from the batch, and sprite fonts.
#include "GraphicsTestSupport.h"

#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Runner/Writer/Writer_Font.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Host/Graphics/Gfx_Types.h"

#include "ChunkBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Script colours keep red in the low byte while vertex colours are ARGB, so at alpha 1 this red is
// expected in a vertex as 0xFFFF0000 and the blue below as 0xFF0000FF.
constexpr uint32_t RED = 0x0000FF;  // script colours
constexpr uint32_t BLUE = 0xFF0000; //

// The page is 16 x 8; the font's entry starts at (4, 0) on it.
constexpr float PAGE = 16.0f;
// Must equal the sourceX that Load gives the page entry, because the expected texture coordinates
// are worked out from it.
constexpr float ENTRY_X = 4.0f;

// Mirrors one VERTEX_POS_COLOUR_UV vertex byte for byte. Vertices copies raw batch bytes over it,
// so the order and size of the fields have to stay in step with that format.
struct Vertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// 3 x 4 + 4 + 2 x 4 bytes. Padding would shift every vertex after the first in the memcpy.
static_assert(sizeof(Vertex) == 24);

// Turns each char into one 16-bit unit without decoding, so it suits ASCII text only, and adds the
// terminating 0. A temporary result lives until the end of the full expression, which is why
// Wide(...).data() can be passed straight into a call.
std::vector<uint16_t> Wide(const char* text)
{
    std::vector<uint16_t> wide(text, text + std::strlen(text));
    wide.push_back(0);
    return wide;
}

// Glyphs of the test font: 'A' 3 x 5 moving 4, 'B' 2 x 7 drawn one pixel
// on and moving 3, and a space moving 2.
writer::FontRecord TestFont(const char* name, float scale)
{
    // Glyph x counts from the left of the page entry, not of the page: 'B' at x 3 lies at page x 4
    // + 3 = 7. With 7 rows 'B' is also the tallest glyph and so sets the line height the tests
    // expect.
    return {.name = name,
            .face = "Arial",
            .size = 20,
            .first = 32,
            .charset = 1,
            .antialias = 2,
            .last = 127,
            .pageEntry = 0,
            .scaleX = scale,
            .scaleY = scale,
            .glyphs = {{.character = ' ', .x = 5, .width = 2, .height = 1, .shift = 2},
                       {.character = 'A', .width = 3, .height = 5, .shift = 4},
                       {.character = 'B', .x = 3, .width = 2, .height = 7, .shift = 3, .offset = 1}}};
}

// Tests that draw call Load, pass `captured` to GR_Batch_Capture and read the recorded quads back
// through Vertices. Fonts and sprites live in tables outside the fixture, so SetUp and TearDown
// both reset them to keep tests independent.
class Fonts : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 32);
        Graphics_InstallServices();
        Texture_SetPageLoader(GR_Texture_LoadPage);
        Render.Render3DSettings.depth = 0.0f;
        Font_Init();
        Sprite_Clear();
    }
    void TearDown() override
    {
        // The batch holds a pointer to `captured`, so capturing has to stop before the fixture and
        // its vector are destroyed.
        GR_Batch_Capture(nullptr);
        Font_Shutdown();
        Sprite_Clear();
        Texture_Unload();
        Texture_SetPageLoader(nullptr);
        HeadlessRun::TearDown();
    }

    // Writes the fonts with one 16 x 8 page and one entry on it, and reads
    // the chunks as the loader does. `damage` may change the file first.
    bool Load(const std::vector<std::optional<writer::FontRecord>>& fonts,
              const std::function<void(std::vector<uint8_t>&, uint32_t)>& damage = nullptr)
    {
        writer::Container container;
        // Page entries are written first because WriteFonts takes the returned list to resolve
        // each record's pageEntry index. Starting the entry at x 4 rather than 0 makes a reader
        // that forgets the entry's position give wrong texture coordinates.
        auto entries = writer::WriteTexturePageEntries(container, {{.sourceX = 4,
                                                                    .sourceWidth = 8,
                                                                    .sourceHeight = 8,
                                                                    .targetWidth = 8,
                                                                    .targetHeight = 8,
                                                                    .boundWidth = 8,
                                                                    .boundHeight = 8,
                                                                    .page = 0}});
        writer::WriteFonts(container, fonts, entries);
        writer::WriteTexturePages(container,
                                  {{.image = writer::RawImage(16, 8, std::vector<uint8_t>(16 * 8 * 4, 0xFF))}});
        data = container.Finish();
        uint32_t offset = 0, length = 0;
        // The damage function gets the whole file and the offset of the FONT chunk's body, and
        // runs before anything is read.
        if (damage != nullptr && test::FindChunk(data, "FONT", &offset, &length))
            damage(data, offset);
        // Built after the damage step, since a change to the vector's size could move the bytes
        // the view points at.
        const GameDataView view(data.data(), data.size());
        // Page entries, then texture pages, then fonts: the font entries refer to page entries, so
        // those have to be known by the time Font_Load runs. A missing chunk and a refused one
        // both end in false.
        if (!test::FindChunk(data, "TPAG", &offset, &length) || !Texture_ReadPageEntries(view, offset, length))
            return false;
        if (!test::FindChunk(data, "TXTR", &offset, &length) || !LoadTexturePages(view, offset, length))
            return false;
        return test::FindChunk(data, "FONT", &offset, &length) && Font_Load(view, offset, length);
    }

    // Copies one recorded reservation out as vertices. An index that was never recorded makes at()
    // throw, which fails the test instead of reading past the end.
    std::vector<Vertex> Vertices(size_t reservation) const
    {
        const BatchReservation& r = captured.at(reservation);
        EXPECT_EQ(r.format, VERTEX_POS_COLOUR_UV);
        std::vector<Vertex> vertices(static_cast<size_t>(r.count));
        std::memcpy(vertices.data(), r.bytes.data(), vertices.size() * sizeof(Vertex));
        return vertices;
    }

    std::vector<uint8_t> data;
    std::vector<BatchReservation> captured;
};

TEST_F(Fonts, ChunkGivesNamesFieldsAndTheCharacterMap)
{
    // The nullopt leaves slot 1 empty without closing the gap, so "fnt_big" keeps index 2 and the
    // count is 3, not 2.
    ASSERT_TRUE(Load({TestFont("fnt_menu_txt", 1.0f), std::nullopt, TestFont("fnt_big", 2.0f)}));
    EXPECT_EQ(Font_Count(), 3);
    EXPECT_FALSE(Font_Exists(1)) << "an empty slot";
    EXPECT_FALSE(Font_Exists(3));
    EXPECT_EQ(Font_Get(-1), nullptr);
    EXPECT_STREQ(Font_GetName(0), "fnt_menu_txt");
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_EQ(Font_Find("fnt_menu_txt"), 0);
    EXPECT_EQ(Font_Find("fnt_big"), 2);
    EXPECT_EQ(Font_Find("FNT_MENU_TXT"), -1) << "names are case-sensitive";

    const CFontKV& font = *Font_Get(0);
    // The font's own GetName gives the face, while Font_GetName above gives the name the font is
    // looked up by.
    EXPECT_STREQ(font.GetName(), "Arial");
    EXPECT_EQ(font.GetSize(), 20);
    EXPECT_EQ(font.GetFirst(), 32);
    EXPECT_EQ(font.GetLast(), 127);
    EXPECT_EQ(font.GetCharset(), 1);
    EXPECT_EQ(font.GetAntialias(), 2);
    EXPECT_EQ(font.GetLineHeight(), 7) << "the tallest glyph, not the size";
    EXPECT_EQ(font.GetGlyphCount(), 3);
    EXPECT_FLOAT_EQ(Font_Get(2)->GetScaleX(), 2.0f);

    // The map has 256 entries, so 255 is the last valid index. Code 200 is inside it but is mapped
    // to the question mark, whereas -1 and 256 fall back to the same answer without a lookup in
    // the map.
    EXPECT_EQ(Font_MapCharacter(65), 65);
    EXPECT_EQ(Font_MapCharacter(200), '?');
    EXPECT_EQ(Font_MapCharacter(-1), '?') << "outside the map";
    EXPECT_EQ(Font_MapCharacter(256), '?');
}

TEST_F(Fonts, WithoutAFontChunkEveryMapIndexIsAQuestionMark)
{
    // No Load has run here, so this is the state Font_Init leaves behind.
    EXPECT_EQ(Font_MapCharacter(65), '?');
}

TEST_F(Fonts, AGlyphOffsetOfZeroIsLeftOut)
{
    // The first glyph offset of entry 0 (the space) names no record.
    ASSERT_TRUE(Load({TestFont("f", 1.0f)}, [](std::vector<uint8_t>& file, uint32_t body) {
        // The offset of entry 0 sits 4 bytes into the chunk body and counts from the start of the
        // file. In the entry, the list at FONT_ENTRY_GLYPHS likewise has its first glyph offset 4
        // bytes in, and that is the one zeroed.
        uint32_t entry = 0;
        std::memcpy(&entry, file.data() + body + 4, 4);
        std::memset(file.data() + entry + FONT_ENTRY_GLYPHS + 4, 0, 4);
    }));
    CFontKV& font = *Font_Get(0);
    EXPECT_EQ(font.GetGlyphCount(), 2);
    EXPECT_EQ(font.FindGlyph(' '), nullptr);
    ASSERT_NE(font.FindGlyph('B'), nullptr);
    // 'B' still has its own shift, so skipping the space does not displace the glyphs after it.
    EXPECT_EQ(font.FindGlyph('B')->shift, 3);
}

TEST_F(Fonts, EntriesOutsideTheDataFailTheLoad)
{
    // Each case names the field to overwrite, relative to the entry. FONT_ENTRY_GLYPHS + 4 is the
    // first glyph's offset, so 4 more reaches the second, that of 'A'.
    const std::vector<std::pair<const char*, uint32_t>> cases = {
        {"entry offset", FONT_ENTRY_NAME},          // patched below as the entry itself
        {"page entry", FONT_ENTRY_PAGE_ENTRY},      //
        {"glyph offset", FONT_ENTRY_GLYPHS + 4 + 4} //
    };
    for (const auto& [what, field] : cases) {
        const bool loaded = Load({TestFont("f", 1.0f)}, [field = field](std::vector<uint8_t>& file, uint32_t body) {
            // Still inside the file, but with only 2 bytes left after it. A check of the start
            // position alone would accept it; the length of what is read there has to count too.
            const uint32_t outside = static_cast<uint32_t>(file.size()) - 2;
            uint32_t entry = 0;
            std::memcpy(&entry, file.data() + body + 4, 4);
            if (field == FONT_ENTRY_NAME)
                std::memcpy(file.data() + body + 4, &outside, 4);
            else
                std::memcpy(file.data() + entry + field, &outside, 4);
        });
        EXPECT_FALSE(loaded) << what;
        // A failed load leaves no fonts behind, not even a slot for the entry that was refused.
        EXPECT_EQ(Font_Count(), 0) << what;
    }
}

TEST_F(Fonts, WidthsSumTheShiftsOfTheCharactersThatHaveGlyphs)
{
    ASSERT_TRUE(Load({TestFont("f", 2.0f)}));
    CFontKV& font = *Font_Get(0);
    // Worked from the shifts 4, 3 and 2: "AB A" is 4 + 3 + 2 + 4 = 13 and "AxB" is 4 + 0 + 3 = 7,
    // as x has no glyph and adds nothing. The font's scale of 2 would have made them 26 and 14.
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"", 0}, {"A", 4}, {"AB A", 13}, {"xyz", 0}, {"AxB", 7},
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(font.TextWidth(Wide(text).data()), width) << '"' << text << "\" (scale does not count)";
    EXPECT_EQ(font.TextWidth(nullptr), 0);
    EXPECT_EQ(font.CharWidth('B'), 3);
    EXPECT_EQ(font.CharWidth('Z'), 0);
    // 'M' has no glyph, yet the line is 7 high: the height comes from the font's line height and
    // not from the characters in the text.
    EXPECT_EQ(font.TextHeight(Wide("M").data()), 7);
}

TEST_F(Fonts, PlainDrawingQueuesAQuadPerGlyphWithTheMargin)
{
    ASSERT_TRUE(Load({TestFont("f", 1.0f)}));
    GR_Batch_Capture(&captured);
    Font_Get(0)->DrawText(10.0f, 20.0f, Wide("AzB").data(), RED, 0.5f);
    ASSERT_EQ(captured.size(), 2u) << "z has no glyph";
    EXPECT_EQ(captured[0].type, GFX_PT_TRIANGLELIST);
    // Two triangles of three vertices; the corners on the diagonal appear twice.
    EXPECT_EQ(captured[0].count, 6);

    const std::vector<Vertex> a = Vertices(0);
    // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
    EXPECT_FLOAT_EQ(a[0].x, 9.5f);
    EXPECT_FLOAT_EQ(a[0].y, 19.5f);
    // The quad is grown by half a pixel on each side: 10 + 3 + 0.5 across and 20 + 5 + 0.5 down.
    EXPECT_FLOAT_EQ(a[2].x, 13.5f);
    EXPECT_FLOAT_EQ(a[2].y, 25.5f);
    EXPECT_FLOAT_EQ(a[0].u, (ENTRY_X - 0.5f) / PAGE);
    // The texture rectangle grows by the same half pixel, so texels and pixels stay one to one: 3
    // + 2 x 0.5 = 4 units wide in both.
    EXPECT_FLOAT_EQ(a[2].u, (ENTRY_X + 3.5f) / PAGE);
    EXPECT_FLOAT_EQ(a[2].v, 5.5f / 8.0f);
    EXPECT_EQ(a[0].colour, GR_ToARGB(RED, 0.5f));
    // 0.5 x 255 = 127.5, and the fraction is dropped.
    EXPECT_EQ(a[0].colour >> 24, 127u);
    EXPECT_FLOAT_EQ(a[5].x, a[0].x);
    EXPECT_FLOAT_EQ(a[3].y, a[2].y);

    const std::vector<Vertex> b = Vertices(1);
    // 10 + 4 for 'A', nothing for z, then the offset 1 less the margin: 14 + 1 - 0.5 = 14.5.
    EXPECT_FLOAT_EQ(b[0].x, 14.5f) << "pen 14, offset 1";
    EXPECT_FLOAT_EQ(b[0].u, (ENTRY_X + 3 - 0.5f) / PAGE);
    EXPECT_FLOAT_EQ(b[2].y, 27.5f);
}

TEST_F(Fonts, TheFontScaleDoublesPlainDrawingButNotTransformedDrawing)
{
    ASSERT_TRUE(Load({TestFont("f", 2.0f)}));
    CFontKV& font = *Font_Get(0);
    GR_Batch_Capture(&captured);
    font.DrawText(0.0f, 0.0f, Wide("AB").data(), RED, 1.0f);
    font.DrawTextTransformed(0.0f, 0.0f, Wide("AB").data(), 1.0f, 1.0f, 0.0f, RED, 1.0f);
    font.DrawTextTransformed(0.0f, 0.0f, Wide("AB").data(), 1.0f, 1.0f, 0.0005f, RED, 1.0f);
    // Three calls of two glyphs each: quads 0 and 1 are the plain call, 2 and 3 the unrotated one,
    // 4 and 5 the one at 0.0005 degrees.
    ASSERT_EQ(captured.size(), 6u);
    // The margin is not scaled: 3 x 2 + 0.5 = 6.5, not 7.
    EXPECT_FLOAT_EQ(Vertices(0)[2].x, 6.5f) << "A is 3 wide, doubled";
    EXPECT_FLOAT_EQ(Vertices(0)[2].y, 10.5f);
    EXPECT_FLOAT_EQ(Vertices(1)[0].x, 9.5f) << "pen 8, offset 1 doubled";
    EXPECT_FLOAT_EQ(Vertices(2)[2].x, 3.5f) << "the caller's scale 1";
    EXPECT_FLOAT_EQ(Vertices(3)[0].x, 4.5f);
    for (size_t i = 0; i < 6; ++i) {
        // Turning by 0.0005 degrees would move a corner 5.5 pixels away by about 0.00005, far more
        // than EXPECT_FLOAT_EQ tolerates, so equality here means that no rotation was applied.
        EXPECT_FLOAT_EQ(Vertices(4)[i].x, Vertices(2)[i].x) << "0.0005 degrees is drawn unrotated";
        EXPECT_FLOAT_EQ(Vertices(4)[i].y, Vertices(2)[i].y);
    }
}

TEST_F(Fonts, RotatedDrawingTurnsGlyphsAndThePen)
{
    ASSERT_TRUE(Load({TestFont("f", 1.0f)}));
    GR_Batch_Capture(&captured);
    Font_Get(0)->DrawTextTransformed(10.0f, 20.0f, Wide("AB").data(), 1.0f, 1.0f, 90.0f, RED, 1.0f);
    ASSERT_EQ(captured.size(), 2u);
    const std::vector<Vertex> a = Vertices(0);
    // Turned a quarter counter-clockwise: the glyph's width runs up the
    // screen and its height to the right.
    EXPECT_NEAR(a[1].x, 9.5f, 1e-4);
    EXPECT_NEAR(a[1].y, 16.5f, 1e-4) << "top-right: 3 up";
    EXPECT_NEAR(a[2].x, 15.5f, 1e-4) << "bottom-right: 5 across";
    EXPECT_NEAR(a[2].y, 17.5f, 1e-4);
    const std::vector<Vertex> b = Vertices(1);
    EXPECT_NEAR(b[0].x, 9.5f, 1e-4) << "pen moved 4 up, then the offset 1 up";
    // 20 - 4 for the pen, - 1 for the offset, - 0.5 for the margin = 14.5.
    EXPECT_NEAR(b[0].y, 14.5f, 1e-4);
}

TEST_F(Fonts, CornerColoursRunAcrossTheWholeLine)
{
    ASSERT_TRUE(Load({TestFont("f", 1.0f)}));
    CFontKV& font = *Font_Get(0);
    GR_Batch_Capture(&captured);
    // The colours go clockwise from the top left: top-left, top-right, bottom-right, bottom-left.
    // Red on both left corners and blue on both right ones gives a horizontal run.
    font.DrawTextColour(0.0f, 0.0f, Wide("AB").data(), RED, BLUE, BLUE, RED, 1.0f);
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(Vertices(0)[0].colour, 0xFFFF0000u) << "the first glyph's left edge is pure red";
    EXPECT_EQ(Vertices(0)[4].colour, 0xFFFF0000u);
    EXPECT_EQ(Vertices(1)[1].colour, 0xFF0000FFu) << "the last glyph's right edge is pure blue";
    EXPECT_EQ(Vertices(1)[2].colour, 0xFF0000FFu);
    const uint32_t between = Vertices(0)[1].colour; // 4 of 7 along
    // Neighbouring glyphs share the colour at the pen position between them, so no step shows. The
    // position is measured in shifts, 4 of 4 + 3, and not at the edges of the quads.
    EXPECT_EQ(between, Vertices(1)[0].colour);
    EXPECT_EQ(between, GR_ToARGBByte(Colour_Merge(RED, BLUE, 4.0 / 7.0), 255));

    // Capturing is still on and appends to this vector, so it is emptied to make the next quads
    // start at index 0 again.
    captured.clear();
    font.DrawTextColour(0.0f, 0.0f, Wide("AB").data(), RED, RED, BLUE, BLUE, 1.0f);
    for (size_t glyph = 0; glyph < 2; ++glyph) {
        const std::vector<Vertex> v = Vertices(glyph);
        EXPECT_EQ(v[0].colour, 0xFFFF0000u) << "top red, glyph " << glyph;
        EXPECT_EQ(v[1].colour, 0xFFFF0000u);
        EXPECT_EQ(v[2].colour, 0xFF0000FFu) << "bottom blue, glyph " << glyph;
        EXPECT_EQ(v[4].colour, 0xFF0000FFu);
    }
}

TEST_F(Fonts, ASpriteFontGainsASpaceAsWideAsItsWidestGlyph)
{
    const int32_t index = Sprite_AddEmpty();
    CSprite& sprite = *Sprite_Get(index);
    sprite.frameCount = 3;
    sprite.width = 8;
    sprite.height = 10;
    // The drawn regions of the three frames: x 1..5, 0..6 and 2..5.
    const int32_t regions[3][2] = {{1, 4}, {0, 6}, {2, 3}};
    // Sized before the loop because pageEntries stores pointers to these elements; growing the
    // vector later would leave them dangling.
    sprite.localEntries.resize(3);
    for (int i = 0; i < 3; ++i) {
        TPE& entry = sprite.localEntries[static_cast<size_t>(i)];
        std::memset(entry.bytes, 0, sizeof entry.bytes);
        entry.Set(TPE::X_OFFSET, regions[i][0]);
        entry.Set(TPE::CROP_WIDTH, regions[i][1]);
        sprite.pageEntries.push_back(&entry);
    }
    sprite.localPageEntries = true;

    CFontKV proportional;
    // The characters take the frames in string order, so 'C' is frame 0, 'B' frame 1 and 'A' frame
    // 2. Each moves by its drawn width plus the separation of 1, and the fourth glyph is the added
    // space.
    proportional.CreateFromSprite(index, "CBA", true, 1);
    ASSERT_EQ(proportional.GetGlyphCount(), 4);
    EXPECT_EQ(proportional.GetFirst(), ' ');
    EXPECT_EQ(proportional.GetLast(), ' ' + 4) << "the lowest character + the glyph count";
    EXPECT_EQ(proportional.GetLineHeight(), 10);
    EXPECT_EQ(proportional.CharWidth('C'), 5) << "frame 0: 4 wide + 1";
    EXPECT_EQ(proportional.CharWidth('B'), 7);
    EXPECT_EQ(proportional.CharWidth('A'), 4);
    EXPECT_EQ(proportional.CharWidth(' '), 7) << "the widest of A, B and C";
    // The drawn region of frame 0 begins at x 1, and the negative offset pulls it back so that the
    // ink starts at the pen.
    EXPECT_EQ(proportional.FindGlyph('C')->offset, -1);
    EXPECT_EQ(proportional.FindGlyph('A')->width, 2) << "the frame index";

    CFontKV withSpace;
    // With a space in the string none is added, so there are three glyphs. Not being proportional,
    // each moves by the sprite's full width of 8 plus a separation of 0.
    withSpace.CreateFromSprite(index, "A B", false, 0);
    ASSERT_EQ(withSpace.GetGlyphCount(), 3);
    EXPECT_EQ(withSpace.FindGlyph(' ')->width, 1) << "the given space keeps its frame";
    EXPECT_EQ(withSpace.CharWidth(' '), 8) << "the sprite's width";

    CFontKV none;
    none.CreateFromSprite(index + 1, "AB", false, 0);
    EXPECT_EQ(none.GetGlyphCount(), 0) << "no such sprite";
    EXPECT_EQ(none.TextWidth(Wide("AB").data()), 0);
}

TEST_F(Fonts, AddingFromASpriteMapsFramesThroughTheCharacterMap)
{
    std::array<uint16_t, 256> map = writer::DefaultFontCharMap();
    map[10] = 'x';
    map[11] = 0x263A; // beyond one byte of UTF-8
    writer::Container container;
    // No fonts and no page entries, only the character map, so Font_Load can run without the other
    // chunks that Load writes.
    writer::WriteFonts(container, {}, {}, map);
    data = container.Finish();
    uint32_t offset = 0, length = 0;
    ASSERT_TRUE(test::FindChunk(data, "FONT", &offset, &length));
    ASSERT_TRUE(Font_Load(GameDataView(data.data(), data.size()), offset, length));

    const int32_t sprite = Sprite_AddEmpty();
    Sprite_Get(sprite)->frameCount = 3;
    // Three frames starting at 10 use map entries 10, 11 and 12, which give 'x', 0x263A and 12.
    const int32_t id = Font_AddSprite(sprite, 10, false, 0);
    EXPECT_EQ(id, 0);
    EXPECT_STREQ(Font_GetName(id), "__newfont0");
    CFontKV& font = *Font_Get(id);
    EXPECT_NE(font.FindGlyph('x'), nullptr);
    EXPECT_NE(font.FindGlyph(0x263A), nullptr);
    EXPECT_NE(font.FindGlyph(12), nullptr) << "entry 12 is its own index";

    // The frames ask for 254, 255 and 256, the last one just past the map.
    const int32_t high = Font_AddSprite(sprite, 254, false, 0);
    EXPECT_NE(Font_Get(high)->FindGlyph('?'), nullptr) << "index 256 lies outside the map";
    EXPECT_TRUE(Font_ReplaceSprite(high, sprite, 'a', false, 0));
    // Starting at 'a', the third frame is 'c'.
    EXPECT_NE(Font_Get(high)->FindGlyph('c'), nullptr) << "replacing uses the characters themselves";
    EXPECT_STREQ(Font_GetName(high), "__newfont1");
}

} // namespace
