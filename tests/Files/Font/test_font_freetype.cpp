// FreeType fonts from DejaVu Sans on a headless device: the font table's
// ids and names, the face set-up and its failures, glyphs rendered into the
// cache page on first use, eviction with its flush, and a line drawn and
// read back.
#include "GraphicsTestSupport.h"

#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector and no error, and would only show up later as a font without glyphs.
std::vector<uint8_t> FontFile()
{
    std::ifstream in(DEJAVU_SANS, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Finds a glyph by scanning the table instead of calling FindGlyph, which renders the glyph into
// the cache. Tests use it to see whether a character is cached without changing the answer.
const FontGlyph* Glyph(const CFontKV& font, uint16_t character)
{
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        if (font.GetGlyphs()[i].character == character)
            return &font.GetGlyphs()[i];
    return nullptr;
}

// Lets u"" literals be passed where the font functions take uint16_t units. The pointer stays
// valid because literals have static storage.
const uint16_t* Utf16Units(const char16_t* text)
{
    return reinterpret_cast<const uint16_t*>(text);
}

// Alpha of a pixel of the cache page's CPU copy.
uint8_t PageAlpha(const GlyphCache& cache, int32_t x, int32_t y)
{
    // Four bytes to a pixel, rows stored one after another, alpha in the fourth byte.
    return cache.record->pixels[(static_cast<size_t>(y) * cache.record->Width() + x) * 4 + 3];
}

// Puts a copy of the font file in a game folder made for each test, so that Font_Add can find it
// by its bare name.
class FreeTypeFonts : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 32);
        Render.Render3DSettings.depth = 0.0f;
        // Has to exist before the next line, which writes into its game folder.
        roots.emplace();
        test::WriteBytes(roots->game + "dejavu.ttf", FontFile());
        Font_Init();
    }
    void TearDown() override
    {
        // Fonts go first, while the folder their file came from and the rest of the run are still
        // there.
        Font_Shutdown();
        roots.reset();
        HeadlessRun::TearDown();
    }

    std::optional<test::FileRoots> roots;
};

TEST_F(FreeTypeFonts, IdsFollowTheTableAndAreNeverReused)
{
    const int32_t first = Font_Add("dejavu.ttf", 12, false, false, -5, 300);
    const int32_t second = Font_Add("dejavu.ttf", 12, true, true, 32, 127);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_STREQ(Font_GetName(first), "__newfont0");
    EXPECT_STREQ(Font_GetName(second), "__newfont1");
    EXPECT_EQ(Font_Find("__newfont1"), 1);
    const CFontKV& font = *Font_Get(first);
    EXPECT_EQ(font.GetFirst(), 0) << "a negative first becomes 0";
    EXPECT_EQ(font.GetLast(), 255) << "a last above 255 becomes 255";
    EXPECT_STREQ(font.GetName(), "dejavu.ttf");
    EXPECT_EQ(font.GetAntialias(), 3);
    // Unlike the fonts read from game data, whose quads grow by half a pixel, these have no
    // margin.
    EXPECT_FLOAT_EQ(font.GetMargin(), 0.0f);

    EXPECT_TRUE(Font_Delete(first));
    EXPECT_FALSE(Font_Delete(first)) << "already empty";
    EXPECT_FALSE(Font_Exists(first));
    EXPECT_STREQ(Font_GetName(first), "<undefined>");
    // Slot 0 is free, yet the new font takes 2. An id kept from a deleted font therefore never
    // comes to mean another font.
    EXPECT_EQ(Font_Add("dejavu.ttf", 10, false, false, 32, 127), 2) << "the empty slot is not reused";

    EXPECT_TRUE(Font_Replace(second, "dejavu.ttf", 20, false, false, 32, 127));
    EXPECT_STREQ(Font_GetName(second), "__newfont1") << "replacing keeps the name";
    EXPECT_EQ(Font_Get(second)->GetSize(), 20);
    // The table has slots 0 to 2 by now, so 3 is the first id outside it.
    EXPECT_FALSE(Font_Replace(3, "dejavu.ttf", 20, false, false, 32, 127)) << "outside the table";
}

TEST_F(FreeTypeFonts, TheFaceMapsEveryCharacterAndRendersOnFirstUse)
{
    CFontKV& font = *Font_Get(Font_Add("dejavu.ttf", 12, false, false, 32, 127));
    // The range 32 to 127 given above would be only 96 characters.
    EXPECT_GT(font.GetGlyphCount(), 3000) << "every character the face maps, not first..last";
    EXPECT_EQ(font.GetLineHeight(), 14);
    const GlyphCache* cache = font.GetGlyphCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->pageWidth, 512);
    EXPECT_EQ(cache->pageHeight, 512);
    EXPECT_GE(cache->cellCount, 20);

    const FontGlyph* space = Glyph(font, ' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->x, 0) << "the space is never rendered";
    EXPECT_EQ(space->width, 0);
    EXPECT_GT(space->shift, 0);

    const FontGlyph* a = Glyph(font, 'A');
    ASSERT_NE(a, nullptr);
    // An x of -1 marks a glyph that has no cell. Its width and shift are known already, so text
    // can be measured before anything is rendered.
    EXPECT_EQ(a->x, -1) << "not yet in the cache";
    EXPECT_GT(a->width, 0);
    EXPECT_GT(a->shift, 0);

    // The same record is returned and filled in place, so `a` shows the new position without
    // another lookup.
    EXPECT_EQ(font.FindGlyph('A'), a);
    ASSERT_NE(a->x, -1);
    int32_t inked = 0;
    for (int32_t y = a->y; y < a->y + cache->cellHeight; ++y)
        for (int32_t x = a->x; x < a->x + cache->cellWidth; ++x)
            inked += PageAlpha(*cache, x, y) > 128 ? 1 : 0;
    EXPECT_GT(inked, 10) << "the glyph's pixels are in its cell";
    EXPECT_EQ(PageAlpha(*cache, a->x - 1, a->y), 0) << "the gap stays clear";
    EXPECT_EQ(font.TextWidth(Utf16Units(u"AA")), 2 * a->shift);
}

TEST_F(FreeTypeFonts, AFullPageEvictsItsOldestCellsAndFlushesWhenTheyWereUsedThisFrame)
{
    CFontKV& font = *Font_Get(Font_Add("dejavu.ttf", 100, false, false, 32, 127));
    const GlyphCache& cache = *font.GetGlyphCache();
    EXPECT_EQ(cache.pageWidth, 1024) << "512 holds fewer than 20 cells of this size";
    const int32_t cells = cache.cellCount;
    ASSERT_GT(cells, 0);

    // One more distinct character than the page holds, plus two.
    std::vector<uint16_t> text;
    std::set<uint16_t> seen;
    // Collects cells + 3 characters, so drawing them all in one frame overflows the page by
    // exactly three.
    for (int32_t i = 0; i < font.GetGlyphCount() && static_cast<int32_t>(text.size()) < cells + 3; ++i) {
        const uint16_t c = font.GetGlyphs()[i].character;
        // The space is never rendered and a repeated character would reuse its cell, so either
        // would make the count of evictions wrong.
        if (c > ' ' && seen.insert(c).second)
            text.push_back(c);
    }
    text.push_back(0);

    // Anything still queued is drawn now, so that the difference below counts only the flushes
    // DrawText causes.
    GraphicsFlush();
    const int32_t before = PrimitiveBatch.drawCalls;
    font.DrawText(0.0f, 0.0f, text.data(), 0xFFFFFF, 1.0f);
    // Quads already queued still point at the cell about to be overwritten, so they have to be
    // drawn first. That happens once for each of the three characters too many.
    EXPECT_EQ(PrimitiveBatch.drawCalls - before, 3) << "one flush per eviction of a cell used this frame";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Glyph(font, text[i])->x, -1) << "character " << i << " was evicted";
    // The first three characters were the oldest and made room; the fourth is now the oldest left.
    EXPECT_NE(Glyph(font, text[3])->x, -1);

    // In a later frame the same evictions need no flush.
    GraphicsFlush();
    // From here on, cells used by the drawing above no longer count as used this frame.
    GR_Batch_NewFrame();
    const int32_t later = PrimitiveBatch.drawCalls;
    // Starts at the last three characters, which are still cached, so drawing them evicts nothing.
    // The FindGlyph after it has to bring back the evicted text[0], and takes a cell last used in
    // the earlier frame.
    font.DrawText(0.0f, 0.0f, text.data() + cells, 0xFFFFFF, 1.0f);
    font.FindGlyph(text[0]);
    EXPECT_EQ(PrimitiveBatch.drawCalls, later);
}

TEST_F(FreeTypeFonts, TheGlyphCachePageOutlivesGraphicsStartAndIsNotUsedOnceFreed)
{
    CFontKV& font = *Font_Get(Font_Add("dejavu.ttf", 12, false, false, 32, 127));
    TPE* entry = nullptr;
    const int32_t page = font.GetTexture(&entry);
    // The cache page is used as a whole texture, so there is no page entry to go with it.
    EXPECT_EQ(entry, nullptr);
    ASSERT_TRUE(GR_Texture_Exists(page));
    Font_InitTextures();
    EXPECT_EQ(font.GetTexture(&entry), page) << "the page is the font's texture";
    EXPECT_TRUE(GR_Texture_Exists(page));
    ASSERT_NE(font.FindGlyph('A'), nullptr);
    EXPECT_NE(font.FindGlyph('A')->x, -1);

    Font_FreeTextures();
    EXPECT_FALSE(GR_Texture_Exists(page));
    // 'B' was never looked up before the page was freed, so its shift cannot depend on having been
    // rendered.
    ASSERT_NE(font.FindGlyph('B'), nullptr) << "measuring still works";
    EXPECT_EQ(font.CharWidth('B'), Glyph(font, 'B')->shift);
    std::vector<BatchReservation> captured;
    GR_Batch_Capture(&captured);
    font.DrawText(0.0f, 0.0f, Utf16Units(u"AB"), 0xFFFFFF, 1.0f);
    // The vector is local to the test, so capturing must end before it goes out of scope.
    GR_Batch_Capture(nullptr);
    EXPECT_TRUE(captured.empty()) << "no page to draw from";
}

TEST_F(FreeTypeFonts, AMissingFileIsLoggedAndTheFontDrawsNothing)
{
    const int32_t id = Font_Add("nowhere.ttf", 12, false, false, 32, 127);
    EXPECT_TRUE(Font_Exists(id)) << "the id is still handed out";
    EXPECT_NE(consoles.debug.text.find("FreeType :: unable to find font file nowhere.ttf\n"), std::string::npos);
    CFontKV& font = *Font_Get(id);
    EXPECT_EQ(font.GetGlyphCount(), 0);
    EXPECT_EQ(font.TextWidth(Utf16Units(u"Hello")), 0);
    std::vector<BatchReservation> captured;
    GR_Batch_Capture(&captured);
    font.DrawText(0.0f, 0.0f, Utf16Units(u"Hello"), 0xFFFFFF, 1.0f);
    GR_Batch_Capture(nullptr);
    EXPECT_TRUE(captured.empty());

    // This file exists but its ten bytes are no font, which fails at a later step than a missing
    // file and is logged with a different message.
    test::WriteBytes(roots->game + "broken.ttf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    Font_Add("broken.ttf", 12, false, false, 32, 127);
    EXPECT_NE(consoles.debug.text.find(":: Unable to open font file broken.ttf\n"), std::string::npos);
}

TEST_F(FreeTypeFonts, ALineIsDrawnWhereItsGlyphsSay)
{
    CFontKV& font = *Font_Get(Font_Add("dejavu.ttf", 24, false, false, 32, 127));
    ASSERT_TRUE(Start_Frame());
    // Clearing to black makes a pixel the text did not touch read as exactly 0.
    GR_Draw_Clear(0xFF000000);
    font.DrawText(4.0f, 2.0f, Utf16Units(u"l"), 0xFFFFFF, 1.0f);
    // The quad is only queued until now; without the flush the back buffer would still be black
    // when it is read.
    GraphicsFlush();
    // DejaVu's l is a plain stem: lit in its middle, dark beside it.
    const FontGlyph& l = *font.FindGlyph('l');
    // The pen x of 4, the glyph's offset, then half its width lands in the middle of the stem.
    const int32_t x = 4 + l.offset + l.width / 2;
    // Four rows above the glyph's bottom edge at 2 + height. The last check reads four rows below
    // the same edge.
    const int32_t y = 2 + l.height - 4;
    EXPECT_EQ(gfxtest::BackBufferPixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(gfxtest::BackBufferPixel(x + 4, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(gfxtest::BackBufferPixel(x, l.height + 6) & 0xFFFFFF, 0u) << "below the baseline";
}

} // namespace
