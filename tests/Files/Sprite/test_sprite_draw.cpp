// Sprites on a headless device: textures and local page entries of frame
// bitmaps, the frame each draw picks, what culling skips, and duplicates of
// game-data sprites read back from their texture page.
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Host/Graphics/Gfx_Types.h"

#include "SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using spritetest::Drawing;
using spritetest::MaskOf;
using spritetest::SpriteOf;

// Fixture that turns each draw into something a test can count. SetUp starts a 64 x 64 headless
// device and hooks `captured` into the batch, so a queued quad shows up there as a reservation
// with its texture and vertex bytes. Tests build a sprite with Drawable, move the view with
// CullTo, draw, then either count with Drawn or look into `captured` directly. The no-cull flag,
// the 3D flag and the cull rectangle are global state, so they are set to known values before a
// test runs.
class SpriteDrawing : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 64);
        GR_Draw_Init();
        Transform.GR_Projection.noCull = false;
        Render.Render3DSettings.mode3D = false;
        CullTo(0, 0, 64, 64);
        // Hooked up last, so `captured` is handed over once the device and the cull rectangle are
        // ready.
        GR_Batch_Capture(&captured);
    }
    void TearDown() override
    {
        // The batch holds a pointer to a member of this fixture, so it has to be let go before the
        // fixture is destroyed.
        GR_Batch_Capture(nullptr);
        // A test that stops at a failed ASSERT skips its own reset; putting both flags back here
        // keeps them from leaking into the next test.
        Transform.GR_Projection.noCull = false;
        Render.Render3DSettings.mode3D = false;
        Sprite_Clear();
        Texture_Unload();
        // Undoes the loader that GameDataSprites installs; for tests of the base fixture it
        // changes nothing.
        Texture_SetPageLoader(nullptr);
        HeadlessRun::TearDown();
    }

    // A sprite of these frames with its textures and local entries.
    static std::unique_ptr<CSprite> Drawable(const std::vector<Drawing>& frames, int32_t originX = 0,
                                             int32_t originY = 0)
    {
        auto sprite = SpriteOf(frames, originX, originY);
        sprite->name = "spr_test";
        sprite->InitTextures();
        sprite->InitLocalTPE();
        return sprite;
    }

    // The culling rectangle becomes (left, top) - (right, bottom).
    static void CullTo(float left, float top, float right, float bottom)
    {
        GR_SetWorldIdentity();
        // The cull rectangle starts one unit before the view bounds and ends at position plus
        // size, hence the shifted arguments. For 100 to 300 the view is 101 with size 199: 101 - 1
        // = 100 and 101 + 199 = 300.
        GR_SetViewBounds(left + 1.0f, top + 1.0f, right - left - 1.0f, bottom - top - 1.0f, 0.0f);
        GR_MarkViewChanged();
        GR_UpdateCullRect();
    }

    // The quads queued since the last call.
    size_t Drawn()
    {
        // Counting also empties the list, so a test that wants to inspect vertices or textures
        // must check captured.size() instead of calling this first.
        const size_t n = captured.size();
        captured.clear();
        return n;
    }

    // Reads quad n's raw bytes as vertices. The pointer leads into `captured` and goes stale once
    // that is cleared or grows; an n past the end throws from at().
    const VertexPosColourUV* Vertices(size_t n) const
    {
        return reinterpret_cast<const VertexPosColourUV*>(captured.at(n).bytes.data());
    }

    std::vector<BatchReservation> captured;
};

TEST_F(SpriteDrawing, FrameBitmapsGetTexturesAndLocalEntries)
{
    auto sprite = Drawable({{"#.", ".."}, {"..", ".#"}});
    ASSERT_EQ(sprite->textures.size(), 2u);
    for (int32_t id : sprite->textures)
        EXPECT_TRUE(GR_Texture_Exists(id));
    ASSERT_TRUE(sprite->localPageEntries);
    ASSERT_EQ(sprite->pageEntries.size(), 2u);
    const TPE& entry = *sprite->pageEntries[1];
    // The entry covers the whole 2 x 2 texture: offsets are 0, sizes are 2, and the texture id
    // comes last.
    const int expected[TPE::FIELD_COUNT] = {0, 0, 2, 2, 0, 0, 2, 2, 2, 2, sprite->textures[1]};
    for (int field = 0; field < TPE::FIELD_COUNT; ++field)
        EXPECT_EQ(entry.Get(static_cast<TPE::Field>(field)), expected[field]) << field;
    EXPECT_FALSE(sprite->HasGameDataFrames());
    // Local frames are named by their texture id.
    EXPECT_EQ(sprite->GetTPE(1), sprite->textures[1]);
    // Frame numbers wrap here: 3 modulo 2 frames is 1.
    EXPECT_EQ(sprite->GetTPE(3), sprite->textures[1]);
    // Their bounds come from the entries.
    const BitmapBounds bounds = sprite->GetFrameBounds(0);
    EXPECT_EQ(bounds.right, 2);
    EXPECT_EQ(bounds.bottom, 2);
    // Bounds do not wrap: frame 2 is past the end and gives an empty rectangle, not that of frame
    // 0.
    EXPECT_EQ(sprite->GetFrameBounds(2).right, 0);

    // The id is saved first because FreeTextures overwrites the slot with -1 while leaving the
    // list its length.
    const int32_t first = sprite->textures[0];
    sprite->FreeTextures();
    EXPECT_FALSE(GR_Texture_Exists(first));
    EXPECT_EQ(sprite->textures[0], -1);
}

TEST_F(SpriteDrawing, EveryDrawTakesTheWrappedFrame)
{
    auto sprite = Drawable({{"1"}, {"2"}, {"3"}, {"4"}});
    auto textureOf = [&](int32_t frame) { return GR_Texture_GetRecord(sprite->textures[static_cast<size_t>(frame)]); };
    struct Case
    {
        int32_t frame, drawn;
    };
    // With four frames, 9 wraps to 1 and 4 to 0. Negative numbers must wrap upwards: -1 + 4 = 3
    // and -6 + 8 = 2, where a plain C++ remainder would give -1 and -2.
    for (Case c : {Case{-1, 3}, Case{9, 1}, Case{4, 0}, Case{-6, 2}}) {
        sprite->SpriteDraw(c.frame, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        sprite->SpriteDrawSimple(c.frame, 0, 0);
        sprite->DrawStretched(c.frame, 0, 0, 4, 4, 0xFFFFFF, 1);
        sprite->DrawPart(c.frame, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1);
        sprite->DrawGeneral(c.frame, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1);
        sprite->DrawPos(c.frame, 0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFF, 1);
        // Six entry points, one quad apiece. The position (0, 0) lies inside the 64 x 64 view, so
        // the draws that cull still queue theirs.
        ASSERT_EQ(captured.size(), 6u) << c.frame;
        for (const BatchReservation& quad : captured)
            EXPECT_EQ(quad.texture, textureOf(c.drawn)) << c.frame;
        captured.clear();
    }

    // Without frames nothing is drawn.
    CSprite empty;
    empty.SpriteDraw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    empty.SpriteDrawSimple(0, 0, 0);
    EXPECT_EQ(Drawn(), 0u);
}

TEST_F(SpriteDrawing, CullingSkipsSpritesWhollyOutsideTheView)
{
    // 6 x 8 from the top-left corner: radius 10.
    auto sprite = Drawable({std::vector<std::string>(8, "######")});
    // The distance from the origin to the far corner: sqrt(6 * 6 + 8 * 8) = 10. The cases below
    // are worked out from this number.
    ASSERT_EQ(sprite->boundingRadius, 10);
    CullTo(100, 100, 300, 300);
    ASSERT_EQ(Transform.GR_ViewState.cullLeft, 100);
    ASSERT_EQ(Transform.GR_ViewState.cullBottom, 300);

    // 25 pixels left of the view: scaled by 3 it still reaches in.
    sprite->SpriteDraw(0, 75, 200, 3, 3, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn(), 1u);
    sprite->SpriteDraw(0, 75, 200, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn(), 0u);
    sprite->SpriteDraw(0, 75, 200, -3, 1, 0, 0xFFFFFF, 1); // a mirrored scale reaches as far
    EXPECT_EQ(Drawn(), 1u);
    sprite->SpriteDrawSimple(0, 75, 200);
    EXPECT_EQ(Drawn(), 0u);
    // 90 + 10 = 100 just touches the left edge, and touching counts as visible.
    sprite->SpriteDrawSimple(0, 90, 200);
    EXPECT_EQ(Drawn(), 1u);
    // Below the view: 311 - 10 = 301 lies past the bottom edge at 300.
    sprite->SpriteDrawSimple(0, 200, 311);
    EXPECT_EQ(Drawn(), 0u);
    // The general draw weighs each axis by its own scale.
    sprite->DrawGeneral(0, 0, 0, 6, 8, 75, 200, 3, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(Drawn(), 1u);
    // The gap is horizontal, so a scale of 3 on the y axis does not help to bridge it.
    sprite->DrawGeneral(0, 0, 0, 6, 8, 75, 200, 1, 3, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(Drawn(), 0u);
    // The other entries do not cull.
    sprite->DrawStretched(0, 0, 0, 4, 4, 0xFFFFFF, 1);
    sprite->DrawPart(0, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn(), 2u);

    // While the no-cull flag is set, everything is drawn.
    Transform.GR_Projection.noCull = true;
    sprite->SpriteDraw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    sprite->SpriteDrawSimple(0, 0, 0);
    sprite->DrawGeneral(0, 0, 0, 6, 8, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(Drawn(), 3u);
    // Must be cleared before the 3D case, or the simple draw there would escape culling through
    // this flag.
    Transform.GR_Projection.noCull = false;
    // In 3D mode the transformed draw is not culled; the simple one is.
    Render.Render3DSettings.mode3D = true;
    sprite->SpriteDraw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    sprite->SpriteDrawSimple(0, 0, 0);
    EXPECT_EQ(Drawn(), 1u);
}

TEST_F(SpriteDrawing, StretchedDrawsIgnoreTheOrigin)
{
    auto sprite = Drawable({{"##"}}, 1, 0);
    // A width of 0 or a negative height draws nothing.
    sprite->DrawStretched(0, 10, 20, 0, 4, 0xFFFFFF, 1);
    sprite->DrawStretched(0, 10, 20, 10, -1, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn(), 0u);
    sprite->DrawStretched(0, 10, 20, 10, 4, 0xFFFFFF, 1);
    // Checked without Drawn(), which would throw away the vertices read below.
    ASSERT_EQ(captured.size(), 1u);
    // Two triangles of three vertices. Their order is left open: the loop takes the smallest and
    // largest coordinates instead of naming corners.
    ASSERT_EQ(captured[0].count, 6);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int i = 0; i < 6; ++i) {
        left = std::min(left, Vertices(0)[i].x);
        right = std::max(right, Vertices(0)[i].x);
        top = std::min(top, Vertices(0)[i].y);
        bottom = std::max(bottom, Vertices(0)[i].y);
    }
    // With the origin applied, the left edge would be 10 - 1 * 5 = 5.
    EXPECT_FLOAT_EQ(left, 10.0f);
    EXPECT_FLOAT_EQ(right, 20.0f); // x scale 5
    EXPECT_FLOAT_EQ(top, 20.0f);
    EXPECT_FLOAT_EQ(bottom, 24.0f);
}

TEST_F(SpriteDrawing, AFailedDrawIsLogged)
{
    // A game-data frame without an entry has nothing to draw.
    TPE entry{};
    auto sprite = SpriteOf({{"#"}, {"#"}});
    sprite->name = "spr_broken";
    sprite->frames.clear();
    // Clearing the bitmaps and setting the entries by hand makes this look like a game-data sprite
    // whose frame 1 has a null entry. `entry` is declared before the sprite, so it outlives the
    // pointer stored here.
    sprite->pageEntries = {&entry, nullptr};
    sprite->SpriteDraw(1, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_NE(consoles.debug.text.find("Error attempting to draw sprite spr_broken\n"), std::string::npos);
}

// A game-data sprite on a 4 x 2 "RAW " page: one frame of 4 x 4 whose drawn
// region (2 x 2 from the page's second column) sits at (1, 2).
class GameDataSprites : public SpriteDrawing
{
protected:
    // Writes a small game-data container in memory and loads it back chunk by chunk: page entries,
    // then texture pages, then sprites, whose textures are set up last. A failed ASSERT in here
    // ends SetUp, and the test body is then not run.
    void SetUp() override
    {
        SpriteDrawing::SetUp();
        Graphics_InstallServices();
        Texture_SetPageLoader(GR_Texture_LoadPage);
        std::vector<uint8_t> rgba;
        // Red runs from 0x10 to 0x80 in row order, so a pixel's colour tells where on the page it
        // came from.
        for (uint8_t i = 0; i < 8; ++i)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(0x10 * (i + 1)), 0x20, 0x30, 0xFF});
        writer::SpriteRecord record;
        record.name = "spr_page";
        record.width = record.height = 4;
        // These edges are inclusive: columns 1 to 2 and rows 2 to 3, the same area as the 2 x 2
        // target region below.
        record.bboxLeft = 1;
        record.bboxTop = 2;
        record.bboxRight = 2;
        record.bboxBottom = 3;
        record.precise = true;
        record.frames = {0};
        // Two diagonal pixels out of the four drawn ones, so this mask differs both from the full
        // rectangle and from one made out of the opaque pixels.
        record.masks = {MaskOf({"....", "....", ".#..", "..#."})};
        writer::Container container;
        auto entries = writer::WriteTexturePageEntries(container, {{.sourceX = 1,
                                                                    .sourceWidth = 2,
                                                                    .sourceHeight = 2,
                                                                    .targetX = 1,
                                                                    .targetY = 2,
                                                                    .targetWidth = 2,
                                                                    .targetHeight = 2,
                                                                    .boundWidth = 4,
                                                                    .boundHeight = 4,
                                                                    .page = 0}});
        writer::WriteSprites(container, {record}, entries);
        writer::WriteTexturePages(container, {{.image = writer::RawImage(4, 2, rgba)}});
        data = container.Finish();
        const GameDataView view(data.data(), data.size());
        uint32_t offset = 0, length = 0;
        // FindChunk refills the same offset and length, so each load has to follow its own search.
        ASSERT_TRUE(test::FindChunk(data, "TPAG", &offset, &length));
        ASSERT_TRUE(Texture_ReadPageEntries(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "TXTR", &offset, &length));
        ASSERT_TRUE(LoadTexturePages(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "SPRT", &offset, &length));
        ASSERT_TRUE(Sprite_Load(view, offset, length));
        Sprite_InitTextures();
    }

    // A member, so the bytes that the view was built over stay alive after SetUp returns.
    std::vector<uint8_t> data;
};

// The page's pixel (x, y) as the texture holds it.
uint32_t PagePixel(int x, int y)
{
    // Alpha is the top byte, then red, green and blue. Pixel (1, 0) is the second on the page: red
    // 0x20, giving 0xFF202030.
    return 0xFF002030u | static_cast<uint32_t>(0x10 * (y * 4 + x + 1)) << 16;
}

TEST_F(GameDataSprites, FramesStayOnThePage)
{
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->HasGameDataFrames());
    EXPECT_TRUE(sprite->textures.empty()); // the page's texture serves
    // A script names the frame by its entry's handle.
    const int32_t handle = sprite->GetTPE(0);
    // Entry handles start at HANDLE_BASE, whereas a sprite with local entries answers with a
    // texture id.
    EXPECT_GE(handle, HANDLE_BASE);
    EXPECT_EQ(TPE_FromHandle(handle), sprite->pageEntries[0]);
    const BitmapBounds bounds = sprite->GetFrameBounds(0);
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.top, 2);
    // Right and bottom are exclusive here: 1 + 2 = 3 and 2 + 2 = 4, one more than the inclusive
    // box in the record.
    EXPECT_EQ(bounds.right, 3);
    EXPECT_EQ(bounds.bottom, 4);
    EXPECT_EQ(sprite->GetFrameBitmap(0), nullptr);
}

TEST_F(GameDataSprites, ADuplicateReadsItsFramesBackAndKeepsItsMasks)
{
    const int32_t copyIndex = Sprite_Duplicate(0);
    ASSERT_EQ(copyIndex, 1);
    const CSprite* copy = Sprite_Get(copyIndex);
    ASSERT_EQ(copy->frames.size(), 1u);
    EXPECT_FALSE(copy->HasGameDataFrames());
    EXPECT_TRUE(copy->localPageEntries);
    ASSERT_EQ(copy->textures.size(), 1u);
    EXPECT_TRUE(GR_Texture_Exists(copy->textures[0]));

    // The entry's region lands at its drawing offset; the rest is clear.
    const CBitmap32& frame = copy->frames[0];
    ASSERT_EQ(frame.GetWidth(), 4);
    ASSERT_EQ(frame.GetHeight(), 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 2;
            // The source column and the target's x offset are both 1, so x carries over unchanged;
            // y loses the target's offset of 2. Frame pixel (2, 3) is page pixel (2, 1).
            const uint32_t expected = inside ? PagePixel(x, y - 2) : 0u;
            EXPECT_EQ(frame.GetPixels()[y * 4 + x], expected) << x << "," << y;
        }
    }
    std::unique_ptr<TBitmap> saved = copy->GetFrameBitmap(0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetWidth(), 4);

    // The copy collides by its source's masks, not as a solid rectangle.
    const CSprite* source = Sprite_Get(0);
    ASSERT_TRUE(copy->masksPresent);
    EXPECT_EQ(copy->masks, source->masks);
    // A one-pixel probe: placed at (x, y), it tests a single pixel of the copy's mask.
    auto dot = SpriteOf({{"#"}});
    dot->CreateMask();
    const BoundingBox box{0, 0, 3, 3};
    // The mask is set at (1, 2) but clear at (2, 2). Both points lie inside the drawn region and
    // inside the box, so the second check would fail if the copy collided as a rectangle.
    EXPECT_TRUE(copy->PreciseCollision(0, box, 0, 0, 1, 1, 0, *dot, 0, box, 1, 2, 1, 1, 0));
    EXPECT_FALSE(copy->PreciseCollision(0, box, 0, 0, 1, 1, 0, *dot, 0, box, 2, 2, 1, 1, 0));

    // The copy draws its own texture.
    copy = Sprite_Get(copyIndex);
    const_cast<CSprite*>(copy)->SpriteDrawSimple(0, 0, 0);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].texture, GR_Texture_GetRecord(copy->textures[0]));
}

TEST_F(GameDataSprites, AnAssignedCopySharesThePageAndKeepsTheMasks)
{
    const int32_t target = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Assign(target, 0));
    const CSprite* copy = Sprite_Get(target);
    EXPECT_TRUE(copy->HasGameDataFrames());
    // The lists hold pointers, so equality means that both sprites refer to the very same entries,
    // not to equal copies.
    EXPECT_EQ(copy->pageEntries, Sprite_Get(0)->pageEntries);
    EXPECT_TRUE(copy->masksPresent);
    EXPECT_EQ(copy->masks, Sprite_Get(0)->masks);
}

TEST_F(GameDataSprites, AFrameAddedToAPageSpriteKeepsTheEarlierFrame)
{
    CSprite* sprite = Sprite_Get(0);
    std::vector<uint32_t> pixels(16, 0xFF0000FF);
    BitmapLoader loader(pixels.data(), 4, 4);
    // The new frame has its own bitmap, so the sprite cannot stay on the page: its frames become
    // bitmaps with textures of their own.
    ASSERT_TRUE(sprite->AddFrame(*loader.GetBitmap(0), false, false, true));
    EXPECT_EQ(sprite->frameCount, 2);
    EXPECT_FALSE(sprite->HasGameDataFrames());
    ASSERT_EQ(sprite->frames.size(), 2u);
    // The page's frame was read back before its entry went.
    EXPECT_EQ(sprite->frames[0].GetPixels()[2 * 4 + 1], PagePixel(1, 0));
    EXPECT_EQ(sprite->frames[1].GetPixels()[0], 0xFF0000FFu);
    ASSERT_EQ(sprite->textures.size(), 2u);
    for (int32_t id : sprite->textures)
        EXPECT_TRUE(GR_Texture_Exists(id));
}

TEST_F(GameDataSprites, ADuplicateWhoseReadBackFailsHasNoFrames)
{
    // The page's texture goes: nothing can be read back.
    GR_Texture_Free(Sprite_Get(0)->pageEntries[0]->Get(TPE::TEXTURE));
    const int32_t copyIndex = Sprite_Duplicate(0);
    // Duplicating still yields a sprite that can be looked up. It has no bitmaps and goes on
    // counting as a game-data sprite.
    const CSprite* copy = Sprite_Get(copyIndex);
    EXPECT_TRUE(copy->frames.empty());
    EXPECT_TRUE(copy->HasGameDataFrames());
}

} // namespace
