// Sprites from image files made by the image libraries themselves: strips
// cut into frames, the transparent and keep-alpha forms, the decoder the
// content picks, files that cannot be read or decoded; replacing, adding
// frames, merging and taking alpha on a headless device.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Sprite/Sprite_Main.h"

#include "SpriteTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using spritetest::Drawing;
using spritetest::SpriteOf;

// A pixel of the strip images: every one of its own colour, opaque.
uint32_t StripPixel(int x, int y)
{
    // The column goes into red and the row into green, so x and y must stay below 256 for colours
    // to be unique. StripPixel(33, 19), for example, is 0xFF211340.
    return 0xFF000040u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8;
}

std::vector<uint32_t> StripPixels(int width, int height)
{
    std::vector<uint32_t> pixels;
    // Rows run from the top and columns run inside them, so pixel (x, y) lands at y * width + x,
    // the index PixelAt reads.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(StripPixel(x, y));
    return pixels;
}

// Checks no bounds and assumes rows follow one another without padding. Tests therefore assert a
// frame's size before they read pixels whose place depends on it.
uint32_t PixelAt(const CBitmap32& bitmap, int x, int y)
{
    return bitmap.GetPixels()[y * bitmap.GetWidth() + x];
}

// A 32-bit bitmap of the pixels (alpha kept).
std::unique_ptr<TBitmap> BitmapOf(const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    // Both the loader and a temporary pixel vector are gone while the tests still use the bitmap,
    // so they rely on it pointing into neither.
    BitmapLoader loader(pixels.data(), width, height);
    return loader.GetBitmap(0);
}

// Fixture giving each test a headless device, fresh game and save folders and an empty sprite
// table. The table and the textures are global state, so they are cleared on both sides of a test
// and indices can be compared with fixed numbers.
class SpriteLoading : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        // Loading a sprite also makes its textures, so graphics must be running before a test adds
        // one.
        StartGraphics(64, 64);
        roots.emplace();
        // An empty table makes the first Sprite_Add return 0, which several tests assert.
        Sprite_Clear();
    }
    void TearDown() override
    {
        // The folders go before the base class tears down, the reverse of the order in which SetUp
        // made them.
        roots.reset();
        // Sprites hold texture ids, so the table is emptied before the textures themselves are
        // unloaded.
        Sprite_Clear();
        Texture_Unload();
        Texture_SetPageLoader(nullptr);
        HeadlessRun::TearDown();
    }

    // Writes a file into the game's folder; its name.
    std::string GameFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The name is appended to the folder as it stands, and an existing file of that name is
        // meant to be replaced. The bare name is returned because Sprite_Add searches the folders
        // itself.
        test::WriteBytes(roots->game + name, bytes);
        return name;
    }

    // Made once the run's settings are reset, which the game's folder is
    // one of.
    std::optional<test::FileRoots> roots;
};

// 100 / 3 gives frames 33 pixels wide, which use columns 0 to 98; column 99 belongs to no frame.
TEST_F(SpriteLoading, AStripIsCutIntoEqualFramesAndTheRestDropped)
{
    const std::string name = GameFile("walk.png", imagemaker::PngRgba(100, 20, StripPixels(100, 20)));
    // After the frame count come precise and transparent, then two further flags, and last the
    // origin.
    const int32_t index = Sprite_Add(name.c_str(), 3, false, false, false, false, 5, 6);
    ASSERT_EQ(index, 0);
    const CSprite* sprite = Sprite_Get(index);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "__newsprite0");
    EXPECT_EQ(Sprite_GetName(0), std::string("__newsprite0"));
    EXPECT_EQ(sprite->index, 0);
    EXPECT_EQ(sprite->frameCount, 3);
    EXPECT_EQ(sprite->width, 33);
    EXPECT_EQ(sprite->height, 20);
    EXPECT_EQ(sprite->originX, 5);
    EXPECT_EQ(sprite->originY, 6);
    EXPECT_TRUE(sprite->preload) << "images always preload";
    EXPECT_FALSE(sprite->precise);
    ASSERT_EQ(sprite->frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CBitmap32& frame = sprite->frames[static_cast<size_t>(i)];
        ASSERT_EQ(frame.GetWidth(), 33);
        ASSERT_EQ(frame.GetHeight(), 20);
        // The four corners are enough to show a shifted or wrongly sized cut, since no two strip
        // pixels share a colour. The right edge of frame 2 is column 33 * 2 + 32 = 98.
        for (int y : {0, 19})
            for (int x : {0, 32})
                EXPECT_EQ(PixelAt(frame, x, y), StripPixel(33 * i + x, y)) << x << "," << y;
    }
    // The finishing steps: a texture and a local page entry per frame, the
    // whole frame as the box (nothing is transparent).
    ASSERT_EQ(sprite->textures.size(), 3u);
    for (int32_t id : sprite->textures)
        EXPECT_TRUE(GR_Texture_Exists(id));
    EXPECT_TRUE(sprite->localPageEntries);
    ASSERT_EQ(sprite->pageEntries.size(), 3u);
    // A page entry must name the texture of its own frame; the last frame is checked because a
    // mix-up of indices would show there.
    EXPECT_EQ(sprite->pageEntries[2]->Get(TPE::TEXTURE), sprite->textures[2]);
    // The box's edges are inclusive, so a frame of 33 x 20 ends at 32 and 19.
    EXPECT_EQ(sprite->bbox.right, 32);
    EXPECT_EQ(sprite->bbox.bottom, 19);
}

// The count is held between 1 and the image's width, because a frame needs at least one column.
// Asking for 1000 frames of a 10-pixel image gives 10 frames, each 1 wide.
TEST_F(SpriteLoading, FrameCountsOutsideTheImageAreBounded)
{
    const std::string name = GameFile("ten.png", imagemaker::PngRgba(10, 2, StripPixels(10, 2)));
    struct Case
    {
        int32_t asked, frames, width;
    };
    // The largest int32_t is among the cases so that arithmetic on the requested count cannot
    // overflow unnoticed.
    for (Case c : {Case{0, 1, 10}, Case{-4, 1, 10}, Case{10, 10, 1}, Case{1000, 10, 1}, Case{2147483647, 10, 1}}) {
        SCOPED_TRACE(c.asked);
        const int32_t index = Sprite_Add(name.c_str(), c.asked, false, false, false, false, 0, 0);
        // Sprites from earlier cases stay in the table, so the index grows from case to case and
        // only failure is ruled out here.
        ASSERT_GE(index, 0);
        EXPECT_EQ(Sprite_Get(index)->frameCount, c.frames);
        EXPECT_EQ(Sprite_Get(index)->width, c.width);
        EXPECT_EQ(Sprite_Get(index)->frames.size(), static_cast<size_t>(c.frames));
    }
}

TEST_F(SpriteLoading, TransparentDropsTheImagesAlphaAndTheBottomLeftColour)
{
    // Bottom-left is the key colour; the top-right pixel has it too.
    const uint32_t key = 0xFF445566;
    // Top row first. The second value works out as 0x40445566: the key's colour with a different
    // alpha, so it is keyed out only if the comparison leaves alpha aside.
    const std::vector<uint32_t> pixels = {0x80112233, 0xFF445566 & 0x40FFFFFF, key, 0xFF778899};
    const std::string name = GameFile("keyed.png", imagemaker::PngRgba(2, 2, pixels));

    const int32_t keyed = Sprite_Add(name.c_str(), 1, true, true, false, false, 0, 0);
    ASSERT_GE(keyed, 0);
    const CBitmap32& opaque = Sprite_Get(keyed)->frames.at(0);
    EXPECT_EQ(PixelAt(opaque, 0, 0) >> 24, 0xFFu) << "the image's own alpha is ignored";
    EXPECT_EQ(PixelAt(opaque, 1, 0) >> 24, 0u) << "the key colour, whatever its alpha";
    EXPECT_EQ(PixelAt(opaque, 0, 1) >> 24, 0u);
    EXPECT_EQ(PixelAt(opaque, 1, 1), 0xFF778899u);
    // Precise and transparent: masks from the pixels left.
    const CSprite* sprite = Sprite_Get(keyed);
    ASSERT_TRUE(sprite->masksPresent);
    // Mask values run row by row: (0, 0) and (1, 1) survive as 1, while the two keyed pixels (1,
    // 0) and (0, 1) are 0.
    EXPECT_EQ(sprite->masks[0], (SpriteMask{1, 0, 0, 1}));

    const int32_t kept = Sprite_Add(name.c_str(), 1, true, false, false, false, 0, 0);
    ASSERT_GE(kept, 0);
    const CBitmap32& alpha = Sprite_Get(kept)->frames.at(0);
    EXPECT_EQ(PixelAt(alpha, 0, 0), 0x80112233u) << "the image's alpha is kept";
    EXPECT_EQ(PixelAt(alpha, 0, 1), key) << "nothing is keyed out";
    // Precise was passed as true here as well, so that flag alone does not bring masks.
    EXPECT_FALSE(Sprite_Get(kept)->masksPresent) << "a sprite that is not transparent has no masks";
}

TEST_F(SpriteLoading, TheContentPicksTheDecoderWhateverTheName)
{
    imagemaker::GifSpec gif;
    gif.screenWidth = gif.width = 3;
    gif.screenHeight = gif.height = 2;
    // Three bytes to a colour: index 0 is red and index 1 is blue. The first pixel has index 0,
    // hence the expected 0xFFFF0000.
    gif.globalMap = {255, 0, 0, 0, 0, 255};
    gif.indexes = {0, 1, 0, 1, 0, 1};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t width, height;
        uint32_t topLeft;
    };
    // The JPEG is flat white because JPEG is lossy, and only a uniform image can be expected to
    // give back an exact pixel value.
    const std::vector<Case> cases = {
        {"jpeg_named.png", imagemaker::Jpeg(8, 4, 1, std::vector<uint8_t>(32, 0xFF)), 8, 4, 0xFFFFFFFF},
        {"gif_named.jpg", imagemaker::Gif(gif), 3, 2, 0xFFFF0000},
        {"png_named.gif", imagemaker::PngRgba(5, 1, std::vector<uint32_t>(5, 0xFF00FF00)), 5, 1, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary string from GameFile lives until the end of this statement, so its c_str()
        // is valid throughout the call.
        const int32_t index = Sprite_Add(GameFile(c.name, c.bytes).c_str(), 1, false, false, false, false, 0, 0);
        ASSERT_GE(index, 0);
        const CSprite* sprite = Sprite_Get(index);
        EXPECT_EQ(sprite->width, c.width);
        EXPECT_EQ(sprite->height, c.height);
        EXPECT_EQ(PixelAt(sprite->frames.at(0), 0, 0), c.topLeft);
    }
}

TEST_F(SpriteLoading, AFileFromTheSaveAreaComesFirst)
{
    test::WriteBytes(roots->game + "pick.png", imagemaker::PngRgba(1, 1, {0xFF0000FF}));
    // The two files differ in width, so the width alone tells which folder was read: 1 for the
    // game's, 2 for the save area's.
    test::WriteBytes(roots->save + "pick.png", imagemaker::PngRgba(2, 1, {0xFF00FF00, 0xFF00FF00}));
    const int32_t index = Sprite_Add("pick.png", 1, false, false, false, false, 0, 0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Sprite_Get(index)->width, 2);
}

TEST_F(SpriteLoading, FilesThatCannotBeReadOrDecodedAddNothing)
{
    const int32_t first = Sprite_Add(GameFile("good.png", imagemaker::PngRgba(1, 1, {0xFF123456})).c_str(), 1, false,
                                     false, false, false, 0, 0);
    ASSERT_EQ(first, 0);
    // A valid signature followed by seven bytes, the length of a GIF screen descriptor, and then
    // nothing: it is recognised as a GIF but holds no image.
    const std::vector<uint8_t> brokenGif = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3, 4, 5, 6, 7};
    struct Case
    {
        const char* name;
        const char* logged; // on the debug console, or null
    };
    GameFile("garbage.png", {1, 2, 3, 4, 5, 6, 7, 8});
    GameFile("broken.gif", brokenGif);
    GameFile("empty.png", {});
    // A null message means the console is not checked for that case, not that it must stay silent.
    // The broken GIF is expected to end in the same message as bytes with no known signature.
    for (Case c : {Case{"missing.png", nullptr}, Case{"garbage.png", "Not a PNG"}, Case{"broken.gif", "Not a PNG"},
                   Case{"empty.png", nullptr}, Case{"vector.QRS", nullptr}}) {
        SCOPED_TRACE(c.name);
        // Two cases expect the same text, so without this the first one's message would satisfy
        // the second.
        consoles.debug.text.clear();
        // The bytes are the same valid image as good.png, so the refusal can only come from the
        // name.
        if (std::string(c.name) == "vector.QRS")
            GameFile(c.name, imagemaker::PngRgba(1, 1, {0xFF123456}));
        EXPECT_EQ(Sprite_Add(c.name, 1, false, false, false, false, 0, 0), -1);
        EXPECT_EQ(Sprite_Count(), 1) << "the new slot is taken off again";
        if (c.logged != nullptr) {
            EXPECT_NE(consoles.debug.text.find(c.logged), std::string::npos) << consoles.debug.text;
        }
    }
    // The next addition takes the next index.
    EXPECT_EQ(Sprite_Add("good.png", 1, false, false, false, false, 0, 0), 1);
    // A null name is refused with the same -1 as an unreadable file.
    EXPECT_EQ(Sprite_Add(nullptr, 1, false, false, false, false, 0, 0), -1);
}

TEST_F(SpriteLoading, AFailedReplaceLeavesTheSpriteAsItWas)
{
    const int32_t index = Sprite_Add(GameFile("two.png", imagemaker::PngRgba(4, 2, StripPixels(4, 2))).c_str(), 2,
                                     false, false, false, false, 1, 1);
    ASSERT_EQ(index, 0);
    // Kept as a copy, so that the comparison below shows the ids were not remade, not merely that
    // there are still two.
    const std::vector<int32_t> textures = Sprite_Get(index)->textures;
    // Only the first four bytes match the PNG signature, so this file is found and read but fails
    // to decode; the missing one fails earlier.
    GameFile("bad.png", {0x89, 'P', 'N', 'G', 0, 0, 0, 0});
    for (const char* name : {"bad.png", "missing.png"}) {
        SCOPED_TRACE(name);
        // The frame count, the flags and the origin differ from those the sprite was made with, so
        // a field written before the load has succeeded would show.
        EXPECT_FALSE(Sprite_Replace(index, name, 1, true, true, false, true, 0, 0));
        const CSprite* sprite = Sprite_Get(index);
        EXPECT_EQ(sprite->frameCount, 2);
        EXPECT_EQ(sprite->width, 2);
        EXPECT_EQ(sprite->originX, 1);
        EXPECT_EQ(sprite->textures, textures);
        for (int32_t id : textures)
            EXPECT_TRUE(GR_Texture_Exists(id));
        // Frame 1 of the 4-pixel strip starts at column 2.
        EXPECT_EQ(PixelAt(sprite->frames.at(1), 0, 0), StripPixel(2, 0));
    }
    EXPECT_FALSE(Sprite_Replace(1, "two.png", 1, false, false, false, false, 0, 0)) << "outside the table";
    EXPECT_FALSE(Sprite_Replace(index, nullptr, 1, false, false, false, false, 0, 0));
}

TEST_F(SpriteLoading, AReplaceKeepsTheIndexAndNameAndFillsAnEmptySlotOnlyOnSuccess)
{
    const std::string two = GameFile("two.png", imagemaker::PngRgba(4, 2, StripPixels(4, 2)));
    GameFile("bad.png", {1, 2, 3});
    ASSERT_EQ(Sprite_Add(two.c_str(), 2, false, false, false, false, 0, 0), 0);
    ASSERT_EQ(Sprite_Add(two.c_str(), 1, false, false, false, false, 0, 0), 1);

    // Going from two frames to four also changes the frame width, from 2 to 1, so nothing sized
    // for the old frames may be carried over.
    ASSERT_TRUE(Sprite_Replace(0, two.c_str(), 4, true, false, false, false, 3, 0));
    EXPECT_EQ(Sprite_Get(0)->frameCount, 4);
    EXPECT_EQ(Sprite_Get(0)->originX, 3);
    EXPECT_EQ(Sprite_Get(0)->name, "__newsprite0");
    EXPECT_EQ(Sprite_Get(0)->index, 0);

    // A deleted slot stays empty (additions never reuse it) until a replace
    // loads into it.
    ASSERT_TRUE(Sprite_Delete(1));
    EXPECT_EQ(Sprite_Add(two.c_str(), 1, false, false, false, false, 0, 0), 2);
    EXPECT_FALSE(Sprite_Exists(1));
    // A failed load must not leave a blank sprite behind in the slot: Sprite_Get still has to
    // return null afterwards.
    EXPECT_FALSE(Sprite_Replace(1, "bad.png", 1, false, false, false, false, 0, 0));
    EXPECT_EQ(Sprite_Get(1), nullptr);
    EXPECT_TRUE(Sprite_Replace(1, two.c_str(), 1, false, false, false, false, 0, 0));
    ASSERT_NE(Sprite_Get(1), nullptr);
    EXPECT_EQ(Sprite_Get(1)->index, 1);
    EXPECT_EQ(Sprite_Get(1)->width, 4);
}

TEST_F(SpriteLoading, ABitmapBecomesOneFrameWithEachStepAnnounced)
{
    // This sprite stands outside the table, so its name and index are set by hand to see whether
    // CreateFromBitmap leaves them alone.
    CSprite sprite;
    sprite.name = "spr_grab";
    sprite.index = 7;
    auto bitmap = BitmapOf({0x80FF0000, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00}, 2, 2);
    // The last argument decides whether the bitmap's alpha is kept. It is true here, so 0x80 comes
    // through; the later call passes false and expects 0xFF at the same pixel.
    sprite.CreateFromBitmap(*bitmap, true, false, false, false, 1, 2, true);
    EXPECT_EQ(sprite.frameCount, 1);
    EXPECT_EQ(sprite.width, 2);
    EXPECT_EQ(sprite.originY, 2);
    EXPECT_FALSE(sprite.preload);
    EXPECT_EQ(sprite.name, "spr_grab") << "the table's name stays";
    EXPECT_EQ(sprite.index, 7);
    EXPECT_EQ(PixelAt(sprite.frames.at(0), 0, 0), 0x80FF0000u);
    EXPECT_EQ(sprite.textures.size(), 1u);
    // The four lines are searched for as one unbroken text, which fixes the order of the steps as
    // well as their presence.
    EXPECT_NE(consoles.debug.text.find("Init Texture\nInit local TPE\nCompute Bounding Box\nCreate Mask\n"),
              std::string::npos);

    // Transparent on: the bottom-left colour goes (here the blue pixels).
    sprite.CreateFromBitmap(*bitmap, true, true, false, false, 0, 0, false);
    // The key is the blue at (0, 1), and (1, 0) has the same colour. The bitmap already served the
    // first call, so that call must not have altered it.
    EXPECT_EQ(PixelAt(sprite.frames.at(0), 1, 0) >> 24, 0u);
    EXPECT_EQ(PixelAt(sprite.frames.at(0), 0, 1) >> 24, 0u);
    EXPECT_EQ(PixelAt(sprite.frames.at(0), 0, 0) >> 24, 0xFFu);
    EXPECT_EQ(PixelAt(sprite.frames.at(0), 1, 1), 0xFF00FF00u);
}

TEST_F(SpriteLoading, AnAddedFrameTakesTheSpritesSize)
{
    CSprite sprite;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.push_back(StripPixel(x, y));
    auto big = BitmapOf(pixels, 64, 64);

    // An empty sprite takes the bitmap's size.
    ASSERT_TRUE(sprite.AddFrame(*big, false, false, true));
    EXPECT_EQ(sprite.width, 64);
    EXPECT_EQ(sprite.frameCount, 1);

    auto small = SpriteOf({Drawing(32, std::string(32, '#'))});
    ASSERT_TRUE(small->AddFrame(*big, false, false, true));
    EXPECT_EQ(small->frameCount, 2);
    ASSERT_EQ(small->frames.size(), 2u);
    const CBitmap32& added = small->frames[1];
    ASSERT_EQ(added.GetWidth(), 32);
    ASSERT_EQ(added.GetHeight(), 32);
    // Going from 64 to 32 halves both axes, so (5, 7) takes its colour from (10, 14), unblended:
    // 0xFF0A0E40.
    EXPECT_EQ(PixelAt(added, 5, 7), StripPixel(10, 14)) << "nearest neighbour";
    EXPECT_EQ(small->textures.size(), 2u);
    // Textures and page entries must keep one item per frame, or a frame index would reach past
    // the end of one of the lists.
    EXPECT_EQ(small->pageEntries.size(), 2u);
    EXPECT_TRUE(small->localPageEntries);
}

TEST_F(SpriteLoading, MergingAppendsResizedCopies)
{
    auto destination = SpriteOf({{"##", "##"}});
    auto source = SpriteOf({{"#.#.", "....", "#.#.", "...."}, {"####", "####", "####", "####"}});
    destination->Merge(*source);
    EXPECT_EQ(destination->frameCount, 3);
    ASSERT_EQ(destination->frames.size(), 3u);
    EXPECT_EQ(destination->frames[1].GetWidth(), 2);
    // Halving 4 x 4 to 2 x 2 reads (2, 2) for (1, 1). That source pixel is set while its right and
    // lower neighbours are clear, so sampling one pixel off would fail.
    EXPECT_EQ(PixelAt(destination->frames[1], 1, 1) >> 24, 0xFFu);
    EXPECT_EQ(PixelAt(destination->frames[2], 0, 0) >> 24, 0xFFu);
    EXPECT_EQ(destination->textures.size(), 3u);
    EXPECT_EQ(source->frameCount, 2) << "the source stays as it was";

    // Merged with itself: its frames twice.
    destination->Merge(*destination);
    // Here the list being read is also the one being appended to: 3 + 3 frames, neither running on
    // nor losing any.
    EXPECT_EQ(destination->frameCount, 6);
}

TEST_F(SpriteLoading, MergeAndAlphaRefuseFramesStillOnThePage)
{
    // The page sprite points at this entry, so it is declared first and outlives the sprite.
    TPE entry{};
    // Builds a sprite that has a page entry but no frames of its own, the state both operations
    // refuse.
    auto pageSprite = [&entry] {
        auto sprite = std::make_unique<CSprite>();
        sprite->frameCount = 1;
        sprite->width = sprite->height = 2;
        sprite->pageEntries = {&entry};
        return sprite;
    };
    auto page = pageSprite();
    auto own = SpriteOf({{"#.", ".#"}});
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    // The calls capture the sprites by reference and run on the same pair, so a change made by one
    // case would carry into the next and fail there.
    const std::vector<Case> cases = {
        {"merge into page", [&] { page->Merge(*own); },
         "sprite_merge() requires the destination sprite to have been duplicated"},
        {"merge from page", [&] { own->Merge(*page); },
         "sprite_merge() requires the source sprite to have been duplicated"},
        {"alpha into page", [&] { page->SetAlphaFromSprite(*own); },
         "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"},
        {"alpha from page", [&] { own->SetAlphaFromSprite(*page); },
         "sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        consoles.output.text.clear();
        c.call();
        EXPECT_NE(consoles.output.text.find(c.error), std::string::npos) << consoles.output.text;
        EXPECT_EQ(page->frameCount, 1);
        EXPECT_TRUE(page->frames.empty());
        EXPECT_EQ(own->frameCount, 1);
        // Pixel (1, 0) is clear in the drawing, so an alpha written despite the refusal would show
        // here.
        EXPECT_EQ(PixelAt(own->frames.at(0), 1, 0) >> 24, 0u);
    }

    // An empty destination still receives the frames, after the report.
    CSprite empty;
    // Clears the text of the cases above, which already contains the words looked for next.
    consoles.output.text.clear();
    empty.Merge(*own);
    EXPECT_NE(consoles.output.text.find("destination sprite"), std::string::npos);
    EXPECT_EQ(empty.frameCount, 1);
    EXPECT_EQ(empty.width, 2);
}

TEST_F(SpriteLoading, AlphaComesFromTheOtherSpritesBrightness)
{
    // Three opaque frames of 2 x 1, so any lower alpha found afterwards must come from the mask.
    auto sprite = SpriteOf({{"##"}, {"##"}, {"##"}});
    // One source frame serves every frame (modulo its count).
    auto mask = std::make_unique<CSprite>();
    // White and a dark grey. A grey's channels are equal, so its brightness is 0x30 whatever the
    // weights of red, green and blue. Both pixels are opaque, which shows that the source's alpha
    // is not what gets copied.
    auto bitmap = BitmapOf({0xFFFFFFFF, 0xFF303030}, 2, 1);
    mask->CreateFromBitmap(*bitmap, false, false, false, false, 0, 0, true);
    sprite->SetAlphaFromSprite(*mask);
    // Frames 0, 1 and 2 all map to source frame 0, since the mask has a single frame.
    for (const CBitmap32& frame : sprite->frames) {
        EXPECT_EQ(PixelAt(frame, 0, 0) >> 24, 0xFFu);
        EXPECT_EQ(PixelAt(frame, 1, 0) >> 24, 0x30u);
    }
    EXPECT_EQ(sprite->textures.size(), 3u) << "the textures are made again";
}

} // namespace
