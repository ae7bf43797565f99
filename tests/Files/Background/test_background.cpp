// The background table on a headless device: the BGND chunk written by the
// game-data writer and read back, indexes and names of backgrounds added at
// run time, images from files made by the image libraries (and files that
// cannot be decoded leaving the background as it was), colours, gradients,
// the size clamp, duplicates read back from the page, assignment, and the
// drawing entry points.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Value.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Runner/Writer/Writer_Background.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Host/Graphics/Gfx_Types.h"

#include "ChunkFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Pixels are stored row by row without gaps, as 0xAARRGGBB. Nothing checks the position, so x and
// y must lie inside the bitmap.
uint32_t PixelAt(const CBitmap32& bitmap, int x, int y)
{
    return bitmap.GetPixels()[y * bitmap.GetWidth() + x];
}

// The page's pixel (x, y) as the texture holds it (a 4 x 2 page).
uint32_t PagePixel(int x, int y)
{
    // Red alone tells the pixels apart: it runs from 0x10 at (0, 0) to 0x80 at (3, 1), so a copy
    // shifted by a single pixel shows up as a wrong colour.
    return 0xFF002030u | static_cast<uint32_t>(0x10 * (y * 4 + x + 1)) << 16;
}

// Runs the background table against a headless device with a temporary game folder. Load writes
// real chunks and reads them back, GameFile supplies image files, and the table is emptied before
// and after each test because it is shared by the whole process.
class Backgrounds : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        // The base class resets the run's settings, so it goes first; the file roots come later
        // because they change one of those settings.
        HeadlessRun::SetUp();
        StartGraphics(64, 64);
        Graphics_InstallServices();
        Texture_SetPageLoader(GR_Texture_LoadPage);
        roots.emplace();
        Background_Clear();
    }
    void TearDown() override
    {
        roots.reset();
        // A capture writes into a vector local to the test, which is gone by now, so it must be
        // switched off before anything else can draw.
        GR_Batch_Capture(nullptr);
        // Backgrounds go before the texture pages they refer to, and both before the base class
        // takes the run down.
        Background_Clear();
        Texture_Unload();
        Texture_SetPageLoader(nullptr);
        HeadlessRun::TearDown();
    }

    // Writes the backgrounds with one texture page of 4 x 2 pixels and two
    // entries (0: its middle 2 x 2; 1: its right column, cropped into a 3 x
    // 3 frame at (1, 1)), and reads the chunks as the loader does.
    bool Load(const std::vector<std::optional<writer::BackgroundRecord>>& backgrounds)
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t pixel = PagePixel(x, y);
                // The writer wants bytes in the order red, green, blue, alpha, so the packed
                // colour is taken apart from the red end; 0xFF102030 becomes 10 20 30 FF.
                rgba.insert(rgba.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                         static_cast<uint8_t>(pixel), 0xFF});
            }
        writer::Container container;
        // The entries are written first because the background records refer to them through the
        // returned value.
        auto entries = writer::WriteTexturePageEntries(container, {{.sourceX = 1,
                                                                    .sourceWidth = 2,
                                                                    .sourceHeight = 2,
                                                                    .targetWidth = 2,
                                                                    .targetHeight = 2,
                                                                    .boundWidth = 2,
                                                                    .boundHeight = 2,
                                                                    .page = 0},
                                                                   {.sourceX = 3,
                                                                    .sourceWidth = 1,
                                                                    .sourceHeight = 2,
                                                                    .targetX = 1,
                                                                    .targetY = 1,
                                                                    .targetWidth = 1,
                                                                    .targetHeight = 2,
                                                                    .boundWidth = 3,
                                                                    .boundHeight = 3,
                                                                    .page = 0}});
        writer::WriteBackgrounds(container, backgrounds, entries);
        writer::WriteTexturePages(container, {{.image = writer::RawImage(4, 2, rgba)}});
        // Kept in the fixture and not in a local, since loaded backgrounds read their page entries
        // in place and these bytes must outlive them.
        data = container.Finish();
        const GameDataView view(data.data(), data.size());
        uint32_t offset = 0, length = 0;
        // Page entries and pages are read before the backgrounds that use them. Each step fails
        // the whole load, so tests need to check just the one result.
        if (!test::FindChunk(data, "TPAG", &offset, &length) || !Texture_ReadPageEntries(view, offset, length))
            return false;
        if (!test::FindChunk(data, "TXTR", &offset, &length) || !LoadTexturePages(view, offset, length))
            return false;
        if (!test::FindChunk(data, "BGND", &offset, &length) || !Background_Load(view, offset, length))
            return false;
        Background_InitTextures();
        return true;
    }

    // The three backgrounds of a small game: one on the page, an empty slot,
    // one without an entry.
    bool LoadThree()
    {
        // The empty optional makes index 1 a slot without a background, which still takes up an
        // index.
        return Load({writer::BackgroundRecord{.name = "bg_sky", .transparent = true, .preload = true, .pageEntry = 0},
                     std::nullopt, writer::BackgroundRecord{.name = "bg_plain", .smooth = true}});
    }

    // Writes a file into the game's folder; its name.
    std::string GameFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Written under the game folder but returned as a bare name, which is how the tests hand
        // it to Background_Add.
        test::WriteBytes(roots->game + name, bytes);
        return name;
    }

    // The chunks of the last Load; page entries point into it, so it must not change while those
    // backgrounds are in use.
    std::vector<uint8_t> data;
    // Made once the run's settings are reset, which the game's folder is
    // one of.
    std::optional<test::FileRoots> roots;
};

TEST_F(Backgrounds, TheChunkFillsTheTableWithPageBackgrounds)
{
    ASSERT_TRUE(LoadThree());
    // The count includes the empty slot, so a loop up to it has to ask for each index whether a
    // background exists.
    ASSERT_EQ(Background_Count(), 3);
    const CBackground* sky = Background_Get(0);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(Background_GetName(0), std::string("bg_sky"));
    EXPECT_TRUE(sky->GetTransparent());
    EXPECT_FALSE(sky->GetSmooth());
    EXPECT_TRUE(sky->GetPreload());
    ASSERT_NE(sky->pageEntry, nullptr);
    EXPECT_EQ(sky->pageEntry->Get(TPE::X), 1) << "the entry is read in place";
    EXPECT_EQ(Background_GetWidth(0), 2) << "the entry's bounding size";
    EXPECT_EQ(Background_GetHeight(0), 2);
    EXPECT_EQ(sky->bitmap, nullptr);
    EXPECT_EQ(sky->texture, -1) << "the page's texture serves";
    // For a page background the texture number is a handle that stands for the page entry, not a
    // number in the texture table; TPE_FromHandle turns it back into the entry.
    EXPECT_EQ(TPE_FromHandle(sky->GetTexture()), sky->pageEntry);

    EXPECT_FALSE(Background_Exists(1));
    EXPECT_EQ(Background_Get(1), nullptr);
    // Asking for the name or size of an empty slot is allowed and gives a placeholder or 0.
    EXPECT_EQ(Background_GetName(1), std::string("<undefined>"));
    EXPECT_EQ(Background_GetWidth(1), 0);

    const CBackground* plain = Background_Get(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->GetSmooth());
    EXPECT_EQ(plain->pageEntry, nullptr);
    EXPECT_EQ(plain->GetWidth(), 0);
    // A background with neither page entry nor bitmap reports -1, so callers must expect having no
    // texture.
    EXPECT_EQ(plain->GetTexture(), -1);

    EXPECT_EQ(Background_Find("bg_plain"), 2);
    EXPECT_EQ(Background_Find("BG_PLAIN"), -1) << "case counts";
    EXPECT_EQ(Background_Find(nullptr), -1);
    // The names are constants of the scripts.
    ScriptValue value = MakeReal(-1);
    // Starts from -1, so the 2 checked next can only come from the lookup: a background's name
    // stands for its index.
    ASSERT_TRUE(Code_Constant_Resolve("bg_plain", &value));
    EXPECT_EQ(value.real, 2.0);
    EXPECT_FALSE(Background_Exists(-1));
    EXPECT_FALSE(Background_Exists(3));
}

TEST_F(Backgrounds, RecordsOutsideTheDataAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(test::ChunkFile&)> damage;
    };
    // Each entry damages one number of a good chunk. The chunk starts with the count, and the
    // first record's offset follows 4 bytes later. "entry at the end" starts inside the file but
    // runs past it, so checking the start alone is not enough. The count of 0x40000000 four-byte
    // offsets makes 2^32 bytes, which wraps to 0 in 32 bits.
    const std::vector<Case> cases = {
        {"record offset", [](test::ChunkFile& f) { f.Patch(f.offset + 4, 0x7FFFFFF0); }},
        {"name", [](test::ChunkFile& f) { f.Patch(f.Entry(0) + BACKGROUND_RECORD_NAME, 0x7FFFFFF0); }},
        {"page entry", [](test::ChunkFile& f) { f.Patch(f.Entry(0) + BACKGROUND_RECORD_PAGE_ENTRY, 0x7FFFFFF0); }},
        {"entry at the end",
         [](test::ChunkFile& f) {
             f.Patch(f.Entry(0) + BACKGROUND_RECORD_PAGE_ENTRY, static_cast<uint32_t>(f.file.size() - 4));
         }},
        {"count", [](test::ChunkFile& f) { f.Patch(f.offset, 0x40000000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chunk for each case, so that damage from one does not carry into the next.
        test::ChunkFile chunk;
        chunk.Write("BGND", [](writer::Container& container) {
            auto entries = writer::WriteTexturePageEntries(container, {{.boundWidth = 1, .boundHeight = 1}});
            writer::WriteBackgrounds(container, {writer::BackgroundRecord{.name = "bg_a", .pageEntry = 0}}, entries);
        });
        // The same chunk must load first; a later refusal is then due to the patch and not to a
        // badly built file.
        ASSERT_TRUE(Background_Load(chunk.View(), chunk.offset, chunk.length)) << "undamaged";
        c.damage(chunk);
        EXPECT_FALSE(Background_Load(chunk.View(), chunk.offset, chunk.length));
        // The good load had put one background in the table, so a refused load must also leave
        // none of the previous ones behind.
        EXPECT_EQ(Background_Count(), 0);
    }
}

TEST_F(Backgrounds, AdditionsAreAppendedAndDeletedIndexesStayEmpty)
{
    ASSERT_TRUE(LoadThree());
    const std::string image = GameFile("sky.png", imagemaker::PngRgba(3, 2, std::vector<uint32_t>(6, 0xFF102030)));
    ASSERT_EQ(Background_Add(image.c_str(), false, false, false), 3);
    // The made-up name ends in the index the background was given.
    EXPECT_EQ(Background_GetName(3), std::string("__newbackground3"));
    EXPECT_EQ(Background_Find("__newbackground3"), 3);
    ASSERT_TRUE(Background_Delete(3));
    // Deleting an index that is already empty reports false and changes nothing.
    EXPECT_FALSE(Background_Delete(3));
    EXPECT_EQ(Background_Find("__newbackground3"), -1) << "an empty slot is skipped";
    // Index 3 is free but not used again, so an index a script still holds never comes to mean
    // another background.
    EXPECT_EQ(Background_Add(image.c_str(), false, false, false), 4);
    EXPECT_FALSE(Background_Exists(3));
    // Indexes 0 to 4 count, although 1 and 3 are empty.
    EXPECT_EQ(Background_Count(), 5);
    EXPECT_EQ(Background_AddEmpty(), 5);
    EXPECT_EQ(Background_GetWidth(5), 0);
}

TEST_F(Backgrounds, AnImageFileBecomesTheBitmapAndTexture)
{
    // The bottom-left pixel's colour comes twice.
    const std::vector<uint32_t> pixels = {0x80112233, 0xFF445566, 0xFF445566, 0xFF778899};
    // Rows run from the top: the first two pixels are the top row, and the third, 0xFF445566, is
    // the bottom left one that transparency is keyed on.
    const std::string name = GameFile("keyed.png", imagemaker::PngRgba(2, 2, pixels));

    // Of the three flags the first is transparent and the last preload.
    const int32_t kept = Background_Add(name.c_str(), false, false, true);
    ASSERT_GE(kept, 0);
    const CBackground* alpha = Background_Get(kept);
    EXPECT_EQ(alpha->GetWidth(), 2);
    EXPECT_EQ(alpha->GetHeight(), 2);
    EXPECT_TRUE(alpha->GetPreload());
    ASSERT_NE(alpha->bitmap, nullptr);
    EXPECT_EQ(PixelAt(*alpha->bitmap, 0, 0), 0x80112233u) << "not transparent: the image's alpha is kept";
    EXPECT_TRUE(GR_Texture_Exists(alpha->texture));
    // A run-time image has a texture of its own, so GetTexture gives its plain number and not a
    // page entry handle.
    EXPECT_EQ(alpha->GetTexture(), alpha->texture);

    const int32_t keyed = Background_Add(name.c_str(), true, false, false);
    ASSERT_GE(keyed, 0);
    const CBitmap32& opaque = *Background_Get(keyed)->bitmap;
    // This pixel had alpha 0x80. Keying starts from a fully opaque image, so the file's own alpha
    // does not survive it.
    EXPECT_EQ(PixelAt(opaque, 0, 0) >> 24, 0xFFu) << "transparent: the alpha is dropped";
    EXPECT_EQ(PixelAt(opaque, 1, 0) >> 24, 0u) << "and the bottom-left colour goes";
    EXPECT_EQ(PixelAt(opaque, 0, 1) >> 24, 0u);
    // A colour that differs from the key stays as it was.
    EXPECT_EQ(PixelAt(opaque, 1, 1), 0xFF778899u);
}

TEST_F(Backgrounds, TheFirstBytesPickTheDecoder)
{
    imagemaker::GifSpec gif;
    gif.screenWidth = gif.width = 2;
    // Colour 0 is blue and colour 1 black; both pixels use colour 0, so the image comes out as
    // 0xFF0000FF.
    gif.globalMap = {0, 0, 255, 0, 0, 0};
    gif.indexes = {0, 0};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t width;
        uint32_t first;
    };
    // Each file carries the extension of another format, so going by the name would pick the wrong
    // decoder. The widths 4, 2 and 3 differ, so that no image can pass for another.
    const std::vector<Case> cases = {
        {"a.png", imagemaker::Jpeg(4, 4, 1, std::vector<uint8_t>(16, 0)), 4, 0xFF000000},
        {"b.jpg", imagemaker::Gif(gif), 2, 0xFF0000FF},
        {"c.gif", imagemaker::PngRgba(3, 1, std::vector<uint32_t>(3, 0xFF00FF00)), 3, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t index = Background_Add(GameFile(c.name, c.bytes).c_str(), false, false, false);
        ASSERT_GE(index, 0);
        EXPECT_EQ(Background_GetWidth(index), c.width);
        EXPECT_EQ(PixelAt(*Background_Get(index)->bitmap, 0, 0), c.first);
    }
}

TEST_F(Backgrounds, ABadFileLeavesTheTableAndTheBackgroundAsTheyWere)
{
    ASSERT_TRUE(LoadThree());
    const std::string good = GameFile("good.png", imagemaker::PngRgba(2, 1, {0xFF0000FF, 0xFF00FF00}));
    const int32_t loaded = Background_Add(good.c_str(), false, false, false);
    ASSERT_EQ(loaded, 3);
    // Remembered so that the checks after each failed replace can show that the texture was
    // neither made anew nor freed.
    const int32_t texture = Background_Get(loaded)->texture;
    ASSERT_TRUE(GR_Texture_Exists(texture));

    // The first and third files begin like a real PNG and JPEG and break off into nonsense, so
    // they fail inside a decoder; the second begins like no image at all.
    GameFile("bad.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    GameFile("text.png", {'h', 'e', 'l', 'l', 'o'});
    GameFile("bad.jpg", {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x02, 0x13, 0x37, 0xFF, 0xDA, 0x00, 0x00});
    for (const char* name : {"bad.png", "text.png", "bad.jpg", "missing.png"}) {
        SCOPED_TRACE(name);
        // Emptied for each file, or a message from an earlier one would satisfy the search below.
        consoles.debug.text.clear();
        EXPECT_EQ(Background_Add(name, false, false, false), -1);
        EXPECT_EQ(Background_Count(), 4) << "the new slot is taken off again";
        const bool present = std::string(name) != "missing.png";
        // The decode message belongs to files that were read but not understood. For a file that
        // is not there it must not appear.
        EXPECT_EQ(consoles.debug.text.find("Failed to decode background data in ") != std::string::npos, present)
            << consoles.debug.text;

        // A replace that fails keeps the image, the size and the texture.
        EXPECT_FALSE(Background_Replace(loaded, name, true, true, true));
        const CBackground* kept = Background_Get(loaded);
        EXPECT_EQ(kept->GetWidth(), 2);
        EXPECT_FALSE(kept->GetTransparent());
        ASSERT_NE(kept->bitmap, nullptr);
        EXPECT_EQ(PixelAt(*kept->bitmap, 1, 0), 0xFF00FF00u);
        EXPECT_EQ(kept->texture, texture);
        EXPECT_TRUE(GR_Texture_Exists(texture));

        // A game-data background keeps drawing from its page.
        EXPECT_FALSE(Background_Replace(0, name, false, false, false));
        // The page entry may be given up only after the new image has been decoded.
        EXPECT_NE(Background_Get(0)->pageEntry, nullptr);
        // An empty slot stays empty.
        EXPECT_FALSE(Background_Replace(1, name, false, false, false));
        // A failed replace must not leave behind a background it made for the empty slot.
        EXPECT_FALSE(Background_Exists(1));
    }
    EXPECT_EQ(Background_Add(nullptr, false, false, false), -1);
    // Replace fills slots that exist, empty or not, but does not make the table longer.
    EXPECT_FALSE(Background_Replace(7, good.c_str(), false, false, false)) << "outside the table";
    EXPECT_FALSE(Background_Replace(loaded, nullptr, false, false, false));
}

TEST_F(Backgrounds, AReplaceLoadsIntoTheSlot)
{
    ASSERT_TRUE(LoadThree());
    const std::string name = GameFile("new.png", imagemaker::PngRgba(5, 3, std::vector<uint32_t>(15, 0xFF336699)));
    // The slot changes from page to bitmap: the entry is dropped, size and texture come from the
    // file, and the name stays, so scripts still find it.
    ASSERT_TRUE(Background_Replace(0, name.c_str(), false, false, false));
    const CBackground* replaced = Background_Get(0);
    EXPECT_EQ(replaced->pageEntry, nullptr) << "the page is left for the image";
    EXPECT_EQ(replaced->GetWidth(), 5);
    EXPECT_TRUE(GR_Texture_Exists(replaced->texture));
    EXPECT_EQ(Background_GetName(0), std::string("bg_sky"));
    // An empty slot gets a background of its own.
    ASSERT_TRUE(Background_Replace(1, name.c_str(), false, false, false));
    EXPECT_EQ(Background_GetHeight(1), 3);
}

TEST_F(Backgrounds, ColoursAndGradientsMakeOpaqueImages)
{
    CBackground red;
    // Colours are given with red in the low byte, while bitmaps hold 0xAARRGGBB, so 255 comes out
    // as 0xFFFF0000.
    red.CreateColour(16, 16, 255, true);
    EXPECT_EQ(red.GetWidth(), 16);
    EXPECT_TRUE(red.GetPreload());
    EXPECT_FALSE(red.GetTransparent());
    ASSERT_NE(red.bitmap, nullptr);
    EXPECT_EQ(PixelAt(*red.bitmap, 15, 15), 0xFFFF0000u);
    EXPECT_TRUE(GR_Texture_Exists(red.texture));

    // No size: the record keeps it, the bitmap is 1 x 1.
    CBackground none;
    // Width and height are kept as asked, even 0 and negative ones, so code that allocates or
    // loops must use the bitmap's size instead.
    none.CreateColour(0, -3, 0x00FF00, false);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_EQ(none.GetHeight(), -3);
    EXPECT_EQ(none.bitmap->GetWidth(), 1);

    // A size no texture can have: the bitmap stays within the device's.
    CBackground huge;
    huge.CreateColour(1000000, 1, 0, false);
    EXPECT_EQ(huge.GetWidth(), 1000000);
    // The two sizes part here as well: the record says 1000000 while the bitmap stops at the
    // device's limit.
    EXPECT_EQ(huge.bitmap->GetWidth(), GR_D3D_MaxTextureSize());

    CBackground gradient;
    // Runs from red on the left to blue on the right, again with red in the low byte of each
    // colour.
    gradient.CreateGradient(4, 1, 0x0000FF, 0xFF0000, 0, false);
    EXPECT_EQ(PixelAt(*gradient.bitmap, 0, 0), 0xFFFF0000u);
    // The lowest byte of a bitmap pixel is blue, so it has to grow from column 1 to column 3.
    EXPECT_GT(PixelAt(*gradient.bitmap, 3, 0) & 0xFF, PixelAt(*gradient.bitmap, 1, 0) & 0xFF) << "towards blue";
    EXPECT_TRUE(GR_Texture_Exists(gradient.texture));
}

TEST_F(Backgrounds, AnImageLargerThanTheDeviceTakesBecomesBlue)
{
    const int32_t largest = GR_D3D_MaxTextureSize();
    // The expected message and the last pixel at 8191 are written for this limit, so a device with
    // another one should stop the test here.
    ASSERT_EQ(largest, 8192);
    // Green on purpose: the blue found later cannot have come from the source.
    std::vector<uint32_t> pixels(10000, 0xFF00FF00);
    CBackground wide;
    // An image that is too large is not a failure. The call reports the problem, fills a bitmap of
    // the clamped size and returns true.
    ASSERT_TRUE(wide.CreateFromPixels(pixels.data(), 10000, 1, false, false, false, true));
    EXPECT_NE(consoles.debug.text.find("Error creating background: image width or height exceeds maximum texture "
                                       "size of 8192\n"),
              std::string::npos);
    // Unlike CreateColour, which keeps the size it was asked for, the background itself takes the
    // clamped width here.
    EXPECT_EQ(wide.GetWidth(), 8192);
    EXPECT_EQ(wide.GetHeight(), 1);
    ASSERT_EQ(wide.bitmap->GetWidth(), 8192);
    EXPECT_EQ(PixelAt(*wide.bitmap, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(*wide.bitmap, 8191, 0), 0xFF0000FFu);
    EXPECT_TRUE(GR_Texture_Exists(wide.texture));
}

TEST_F(Backgrounds, ADuplicateOfAPageBackgroundReadsItsImageBack)
{
    ASSERT_TRUE(Load({writer::BackgroundRecord{.name = "bg_sky", .pageEntry = 0},
                      writer::BackgroundRecord{.name = "bg_cropped", .pageEntry = 1}}));
    const int32_t copy = Background_Duplicate(0);
    // Appended after the two loaded backgrounds.
    ASSERT_EQ(copy, 2);
    const CBackground* duplicate = Background_Get(copy);
    // The copy leaves the page and gets a bitmap and texture of its own, so its pixels can be
    // changed without touching the source.
    EXPECT_EQ(duplicate->pageEntry, nullptr);
    ASSERT_NE(duplicate->bitmap, nullptr);
    EXPECT_TRUE(GR_Texture_Exists(duplicate->texture));
    EXPECT_EQ(duplicate->GetWidth(), 2);
    // Entry 0 begins at column 1 of the page, so pixel (0, 0) of the copy is page pixel (1, 0),
    // with red 0x20.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(PixelAt(*duplicate->bitmap, x, y), PagePixel(x + 1, y)) << x << "," << y;
    EXPECT_NE(Background_Get(0)->pageEntry, nullptr) << "the source stays on the page";

    // A cropped entry: the region lands at its offset in the full frame.
    const CBackground* cropped = Background_Get(Background_Duplicate(1));
    ASSERT_NE(cropped->bitmap, nullptr);
    ASSERT_EQ(cropped->bitmap->GetWidth(), 3);
    // The part of the 3 x 3 frame that the entry does not cover is filled with 0, fully
    // transparent.
    EXPECT_EQ(PixelAt(*cropped->bitmap, 0, 0), 0u);
    // The entry is 1 wide and 2 high and sits at (1, 1), so the page's right column fills (1, 1)
    // and (1, 2).
    EXPECT_EQ(PixelAt(*cropped->bitmap, 1, 1), PagePixel(3, 0));
    EXPECT_EQ(PixelAt(*cropped->bitmap, 1, 2), PagePixel(3, 1));

    // A duplicate of a run-time background copies its bitmap.
    const CBackground* again = Background_Get(Background_Duplicate(copy));
    ASSERT_NE(again->bitmap, nullptr);
    // A separate bitmap, not a shared one. The test still reads duplicate after two more
    // additions, so growing the table must not move the backgrounds in it.
    EXPECT_NE(again->bitmap.get(), duplicate->bitmap.get());
    EXPECT_EQ(PixelAt(*again->bitmap, 1, 1), PagePixel(2, 1));
    EXPECT_NE(again->texture, duplicate->texture);
    // With no background at the index there is nothing to copy, and the result is -1.
    EXPECT_EQ(Background_Duplicate(9), -1);
}

TEST_F(Backgrounds, AssignmentSharesAPageAndCopiesABitmap)
{
    ASSERT_TRUE(LoadThree());
    // The destination comes first and the source second.
    ASSERT_TRUE(Background_Assign(2, 0));
    // Both backgrounds point to the very same entry: page data is read and not changed, so it
    // needs no copy.
    EXPECT_EQ(Background_Get(2)->pageEntry, Background_Get(0)->pageEntry);
    EXPECT_EQ(Background_GetWidth(2), 2);
    EXPECT_TRUE(Background_Get(2)->GetTransparent());
    // Assignment takes over image and flags, but the destination keeps its name.
    EXPECT_EQ(Background_GetName(2), std::string("bg_plain"));

    // Into an empty slot; from a run-time image.
    CBackground* source = Background_Get(Background_AddEmpty());
    // The new background got index 3, after the three loaded ones; it is the source of the next
    // assignment.
    source->CreateColour(3, 3, 0x0000FF, false);
    ASSERT_TRUE(Background_Assign(1, 3));
    ASSERT_NE(Background_Get(1)->bitmap, nullptr);
    EXPECT_EQ(PixelAt(*Background_Get(1)->bitmap, 2, 2), 0xFFFF0000u);
    // The texture is made anew along with the bitmap, so freeing one background leaves the other
    // able to draw.
    EXPECT_NE(Background_Get(1)->texture, source->texture);

    // Onto itself: nothing is lost.
    ASSERT_TRUE(Background_Assign(3, 3));
    ASSERT_NE(source->bitmap, nullptr);
    EXPECT_TRUE(GR_Texture_Exists(source->texture));

    EXPECT_FALSE(Background_Assign(0, 9)) << "no source";
    EXPECT_FALSE(Background_Assign(9, 0)) << "a destination outside the table";
}

TEST_F(Backgrounds, AlphaComesOnlyFromAnotherBitmap)
{
    ASSERT_TRUE(LoadThree());
    CBackground image, mask;
    image.CreateColour(2, 1, 0x0000FF, false);
    // Both mask pixels have alpha 0xFF, so the 0x40 expected below can only come from the
    // brightness of the second one.
    std::vector<uint32_t> grey = {0xFFFFFFFF, 0xFF404040};
    ASSERT_TRUE(mask.CreateFromPixels(grey.data(), 2, 1, false, false, false, true));
    image.SetAlphaFrom(mask);
    EXPECT_EQ(PixelAt(*image.bitmap, 0, 0) >> 24, 0xFFu);
    EXPECT_EQ(PixelAt(*image.bitmap, 1, 0) >> 24, 0x40u);

    // Background 0 lives on a page and has no bitmap to read, so the call reports that and leaves
    // the image alone.
    image.SetAlphaFrom(*Background_Get(0));
    EXPECT_NE(consoles.debug.text.find("Both bitmaps need to be duplicated first\n"), std::string::npos);
    EXPECT_EQ(PixelAt(*image.bitmap, 1, 0) >> 24, 0x40u) << "unchanged";
}

TEST_F(Backgrounds, DrawsGoThroughThePageOrTheTexture)
{
    ASSERT_TRUE(LoadThree());
    CBackground own;
    own.CreateColour(4, 2, 0xFFFFFF, false);
    std::vector<BatchReservation> captured;
    // From here on each draw is recorded in the vector with its texture, vertex count and vertex
    // bytes.
    GR_Batch_Capture(&captured);

    Background_Get(0)->Draw(0, 0);
    own.Draw(0, 0);
    ASSERT_EQ(captured.size(), 2u);
    // The entry names its page's texture, so a page background draws with that one, while a
    // run-time image draws with its own.
    EXPECT_EQ(captured[0].texture, GR_Texture_GetRecord(Background_Get(0)->pageEntry->Get(TPE::TEXTURE)));
    EXPECT_EQ(captured[1].texture, GR_Texture_GetRecord(own.texture));

    // Stretched to 8 x 8: scales 2 and 4, no turn.
    captured.clear();
    own.DrawStretched(10, 20, 8, 8, 0xFFFFFF, 1.0f);
    ASSERT_EQ(captured.size(), 1u);
    // One rectangle is two triangles of three vertices each.
    ASSERT_EQ(captured[0].count, 6);
    // The raw bytes are read as the vertex type the draw uses; if that layout changes, this cast
    // has to change with it.
    const auto* vertices = reinterpret_cast<const VertexPosColourUV*>(captured[0].bytes.data());
    // Starts from an inside-out box, so the first vertex sets all four sides whatever the order of
    // the vertices.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int i = 0; i < 6; ++i) {
        left = std::min(left, vertices[i].x);
        right = std::max(right, vertices[i].x);
        top = std::min(top, vertices[i].y);
        bottom = std::max(bottom, vertices[i].y);
    }
    EXPECT_FLOAT_EQ(left, 10.0f);
    // The image is 4 x 2, so the scales are 8 / 4 = 2 and 8 / 2 = 4, and the rectangle runs from
    // (10, 20) to (18, 28).
    EXPECT_FLOAT_EQ(right, 18.0f);
    EXPECT_FLOAT_EQ(top, 20.0f);
    EXPECT_FLOAT_EQ(bottom, 28.0f);

    // Nothing for sizes of 0 or less, asked or own.
    captured.clear();
    own.DrawStretched(0, 0, 0, 8, 0, 1.0f);
    own.DrawStretched(0, 0, 8, -1, 0, 1.0f);
    // Background 2 has no image and a width of 0. The scale divides by the image's own size, so
    // such a background must be turned away before that.
    Background_Get(2)->DrawStretched(0, 0, 8, 8, 0, 1.0f);
    EXPECT_TRUE(captured.empty());
}

// Needs no device or table, so it does without the fixture.
TEST(BackgroundTextureFormats, BytesPerPixel)
{
    // The position in this list is the format number, so a new format belongs at the place of its
    // number, and the loop's limit of 14 must grow with it.
    const int32_t expected[] = {1, 1, 1, 1, 1, 1, 4, 4, 4, 2, 4, 2, 1, 1};
    for (int32_t format = 0; format < 14; ++format)
        EXPECT_EQ(TextureFormat_BytesPerPixel(format), expected[format]) << format;
    // A format number outside the list counts as 1 byte, so callers never get 0 to multiply or
    // divide by.
    EXPECT_EQ(TextureFormat_BytesPerPixel(-1), 1);
    // The cast picks the overload that takes a texture; a null texture also counts as 1 byte.
    EXPECT_EQ(TextureFormat_BytesPerPixel(static_cast<const CTexture*>(nullptr)), 1);
}

} // namespace
