// Vector sprites drawn on a headless device and read back through OpenGL:
// solid shapes through the frame matrix, clipping entries masking through
// the stencil buffer, the anti-aliased fringe, bitmap fills repeating and
// clamping; the vertices and colours written, the frame each draw picks,
// tiling, and the gradient colours.
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Host/Graphics/Gfx_Types.h"

#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace vectortest;

constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, BLACK = 0xFF000000;

class VectorDrawing : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 64);
        GR_Draw_Init();
        VectorSettings = VectorSettingsRecord{};
        ASSERT_TRUE(Start_Frame());
        GR_Draw_Clear(0xFF000000);
    }
    void TearDown() override
    {
        GR_Batch_Capture(nullptr);
        VectorSettings = VectorSettingsRecord{};
        GR_SetTextureInterpolation(true);
        Render_Reset();
        GR_Draw_Init();
        HeadlessRun::TearDown();
    }

    static uint32_t Pixel(int x, int y)
    {
        GraphicsFlush();
        return gfxtest::BackBufferPixel(x, y);
    }
    static uint32_t Red(int x, int y) { return (Pixel(x, y) >> 16) & 0xFF; }
    // The pixel is the colour give or take 3 in each channel (a solid
    // fill's 255 x 255 >> 8 is 254, and blends round).
    static testing::AssertionResult Is(uint32_t colour, int x, int y)
    {
        const uint32_t pixel = Pixel(x, y);
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
            if (std::abs(a - b) > 3)
                return testing::AssertionFailure() << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x"
                                                   << std::hex << pixel << ", not 0x" << colour;
        }
        return testing::AssertionSuccess();
    }

    // A sprite of the record, parsed as a file.
    static std::unique_ptr<CSprite> Sprite(const writer::VectorSpriteRecord& record)
    {
        auto sprite = std::make_unique<CSprite>();
        EXPECT_TRUE(Parse(*sprite, record));
        return sprite;
    }

    // Vertices written while `draw` runs: their count and the first's
    // colour.
    template <typename Draw> std::pair<int32_t, uint32_t> Captured(Draw draw)
    {
        std::vector<BatchReservation> captured;
        GR_Batch_Capture(&captured);
        draw();
        GR_Batch_Capture(nullptr);
        int32_t vertices = 0;
        uint32_t colour = 0;
        for (const BatchReservation& r : captured) {
            if (vertices == 0 && r.count > 0)
                std::memcpy(&colour, r.bytes.data() + 12, 4);
            vertices += r.count;
        }
        return {vertices, colour};
    }
};

TEST_F(VectorDrawing, ASolidShapeCoversItsPixelsThroughTheFrameMatrix)
{
    // 20 x 10 pixels of red.
    auto sprite = Sprite(OneFrame({Shape(1, {Solid(RED)}, {Square(0, 0, 20, 10, 0)})}, {Entry(0, 1)}));
    sprite->DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    for (int x = 8; x < 34; ++x)
        EXPECT_TRUE(Is(x >= 10 && x < 30 ? RED : BLACK, x, 15)) << x;
    for (int y = 8; y < 22; ++y)
        EXPECT_TRUE(Is(y >= 10 && y < 20 ? RED : BLACK, 20, y)) << y;

    // The origin is in pixels, the scale halves it, and 90 degrees turns
    // +x up and +y right: (32, 32) - (37, 42) after the origin (10, 0).
    GR_Draw_Clear(0xFF000000);
    sprite->DrawVector(0, 10, 0, 32, 37, 0.5f, 0.5f, 90, 0xFFFFFF, 1);
    EXPECT_TRUE(Is(RED, 34, 40));
    EXPECT_TRUE(Is(RED, 34, 33));
    EXPECT_TRUE(Is(BLACK, 34, 43));
    EXPECT_TRUE(Is(BLACK, 38, 40));
    EXPECT_TRUE(Is(BLACK, 31, 40));
    EXPECT_TRUE(Is(BLACK, 34, 31));
}

TEST_F(VectorDrawing, AClippingEntryMasksTheEntriesUpToItsClipDepth)
{
    // The mask (depth 3, clip depth 5) covers the left half; depths 4 and 5
    // are cut to it, depth 6 ends it and is drawn whole.
    auto sprite = Sprite(OneFrame(
        {Shape(1, {Solid(0xFFFFFFFF)}, {Square(0, 0, 16, 30, 0)}), Shape(2, {Solid(RED)}, {Square(0, 0, 32, 10, 0)}),
         Shape(3, {Solid(GREEN)}, {Square(0, 10, 32, 20, 0)}), Shape(4, {Solid(BLUE)}, {Square(0, 20, 32, 30, 0)})},
        {Entry(0, 3, 5), Entry(1, 4), Entry(2, 5), Entry(3, 6)}));
    const uint32_t stencilBefore = Render.RenderStateCache.GetRenderState(RENDER_STENCILENABLE);
    const uint32_t writeBefore = Render.RenderStateCache.GetRenderState(RENDER_COLORWRITEENABLE);
    const uint32_t addressBefore = Render.RenderStateCache.GetSamplerState(0, SAMPLER_ADDRESSU);
    // Twice: the stencil buffer ends as it began.
    for (int pass = 0; pass < 2; ++pass) {
        GR_D3D_Clear(0xFF000000, 1.0f, 0, GR_CLEAR_COLOUR);
        sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_TRUE(Is(RED, 8, 5)) << pass;
        EXPECT_TRUE(Is(BLACK, 24, 5)) << pass;
        EXPECT_TRUE(Is(GREEN, 8, 15)) << pass;
        EXPECT_TRUE(Is(BLACK, 24, 15)) << pass;
        EXPECT_TRUE(Is(BLUE, 8, 25)) << pass;
        EXPECT_TRUE(Is(BLUE, 24, 25)) << pass;
    }
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_STENCILENABLE), stencilBefore);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_COLORWRITEENABLE), writeBefore);
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(0, SAMPLER_ADDRESSU), addressBefore);

    // A mask still open after the last entry is drawn back out as well.
    auto open = Sprite(OneFrame(
        {Shape(1, {Solid(0xFFFFFFFF)}, {Square(0, 0, 16, 30, 0)}), Shape(2, {Solid(RED)}, {Square(0, 0, 32, 10, 0)})},
        {Entry(0, 3, 5), Entry(1, 4)}));
    open->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    GR_D3D_Clear(0xFF000000, 1.0f, 0, GR_CLEAR_COLOUR);
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(Is(RED, 8, 5));
    EXPECT_TRUE(Is(BLACK, 24, 5));
    EXPECT_TRUE(Is(BLUE, 24, 25));
}

TEST_F(VectorDrawing, TheFringeIsOneScreenPixelWideAtAnyScale)
{
    // An 8-pixel square drawn from x = 10 covers pixels 10..17 (their
    // centres lie half a pixel in); the fringe covers pixels 9 and 18 by
    // half. Three times larger, pixels 10..33 and the fringe 9 and 34.
    auto sprite = Sprite(OneFrame({Shape(1, {Solid(RED)}, {Square(0, 0, 8, 8, 0)})}, {Entry(0, 1)}));
    struct Case
    {
        float scale;
        int last;
    };
    for (const Case c : {Case{1, 17}, Case{3, 33}}) {
        for (const bool antiAlias : {false, true}) {
            VectorSettings.antiAlias = antiAlias;
            GR_Draw_Clear(0xFF000000);
            const auto [vertices, colour] =
                Captured([&] { sprite->DrawVector(0, 0, 0, 10, 10, c.scale, c.scale, 0, 0xFFFFFF, 1); });
            // Two fill triangles; with the fringe two more per edge first.
            EXPECT_EQ(vertices, antiAlias ? 6 + 24 : 6);
            EXPECT_EQ(colour, 0xFEFE0000u); // the inner colour comes first
            sprite->DrawVector(0, 0, 0, 10, 10, c.scale, c.scale, 0, 0xFFFFFF, 1);
            const int y = 14;
            EXPECT_GE(Red(10, y), 250u) << c.scale;
            EXPECT_GE(Red(c.last, y), 250u) << c.scale;
            for (const int x : {9, c.last + 1}) {
                if (antiAlias)
                    EXPECT_NEAR(Red(x, y), 127.0, 20.0) << c.scale << " " << x;
                else
                    EXPECT_EQ(Red(x, y), 0u) << c.scale << " " << x;
            }
            EXPECT_EQ(Red(8, y), 0u) << c.scale;
            EXPECT_EQ(Red(c.last + 2, y), 0u) << c.scale;
        }
    }
}

TEST_F(VectorDrawing, BitmapFillsRepeatOrClampByKind)
{
    // A 2 x 1 bitmap, red then green, stretched so that a 40-pixel shape
    // spans it twice.
    writer::VectorItemRecord bitmap;
    bitmap.kind = 2;
    bitmap.id = 5;
    bitmap.format = 6;
    bitmap.width = 2;
    bitmap.height = 1;
    bitmap.parts[0] = {255, 0, 0, 255, 0, 255, 0, 255};
    GR_SetTextureInterpolation(false);
    for (const int32_t kind : {0, 1}) {
        writer::VectorFillRecord fill;
        fill.type = 3;
        fill.fillKind = kind;
        fill.bitmapId = 5;
        fill.matrix = {4.0f / 800.0f, 0, 0, 0, 1.0f / 160.0f, 0};
        auto sprite = Sprite(OneFrame({bitmap, Shape(1, {fill}, {Square(0, 0, 40, 8, 0)})}, {Entry(1, 1)}));
        GR_Draw_Clear(0xFF000000);
        sprite->DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_TRUE(Is(RED, 15, 14)) << kind;
        EXPECT_TRUE(Is(GREEN, 25, 14)) << kind;
        EXPECT_TRUE(Is(kind == 0 ? RED : GREEN, 35, 14)) << kind;
        EXPECT_TRUE(Is(GREEN, 45, 14)) << kind;
        EXPECT_TRUE(Is(BLACK, 51, 14)) << kind;
    }
    // A fill whose bitmap comes after its shape is not drawn.
    writer::VectorFillRecord late;
    late.type = 3;
    late.bitmapId = 5;
    auto sprite = Sprite(OneFrame({Shape(1, {late}, {Square(0, 0, 40, 8, 0)}), bitmap}, {Entry(0, 1)}));
    EXPECT_EQ(Captured([&] { sprite->DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1); }).first, 0);
}

TEST_F(VectorDrawing, TheColourTransformAppliesPerChannel)
{
    struct Case
    {
        const char* what;
        std::array<int32_t, 4> multiply, add; // red, green, blue, alpha
        uint32_t solid, gradient;             // vertex colours written
    };
    // Solid: ((((s x d) >> 8) x m) >> 8) + a: 255 x 255 >> 8 is 254; a
    // negative multiplier clamps to 0. Gradient: ((d x m) >> 8) + a, the
    // product unsigned, so a negative multiplier gives 255.
    const Case cases[] = {
        {"identity", {256, 256, 256, 256}, {0, 0, 0, 0}, 0xFEFE0000, 0xFFFFFFFF},
        {"halved red, added blue", {128, 256, 256, 256}, {10, 0, 20, 0}, 0xFE890014, 0xFF89FFFF},
        {"negative multiplier", {-256, 256, 256, 256}, {0, 0, 0, 0}, 0xFE000000, 0xFFFFFFFF},
    };
    writer::VectorFillRecord gradient;
    gradient.type = 2;
    gradient.stops = {{0, BLACK}, {255, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        writer::VectorEntryRecord solidEntry = Entry(0, 1), gradientEntry = Entry(1, 2);
        solidEntry.multiply = gradientEntry.multiply = c.multiply;
        solidEntry.add = gradientEntry.add = c.add;
        auto solid = Sprite(OneFrame({Shape(1, {Solid(RED)}, {Square(0, 0, 4, 4, 0)})}, {solidEntry}));
        auto shaded = Sprite(
            OneFrame({Shape(1, {Solid(RED)}, {}), Shape(2, {gradient}, {Square(0, 0, 4, 4, 0)})}, {gradientEntry}));
        EXPECT_EQ(Captured([&] { solid->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); }).second, c.solid) << c.what;
        EXPECT_EQ(Captured([&] { shaded->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); }).second, c.gradient)
            << c.what;
    }
}

TEST_F(VectorDrawing, FrameIndicesWrap)
{
    writer::VectorSpriteRecord record =
        OneFrame({Shape(1, {Solid(RED)}, {Square(0, 0, 4, 4, 0)}), Shape(2, {Solid(GREEN)}, {Square(0, 0, 4, 4, 0)})},
                 {Entry(0, 1)});
    record.frames.push_back({0, 80, 0, 80, {Entry(1, 1)}});
    auto sprite = Sprite(record);
    struct Case
    {
        int32_t frame;
        uint32_t colour;
    };
    // -1 is the last frame; the frame count is the first.
    for (const Case c : {Case{-1, 0xFE00FE00}, Case{2, 0xFEFE0000}, Case{1, 0xFE00FE00}, Case{-4, 0xFEFE0000}})
        EXPECT_EQ(Captured([&] { sprite->DrawVector(c.frame, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); }).second, c.colour)
            << c.frame;
    // Sprite drawing takes the vector path with its own origin and scale.
    EXPECT_EQ(Captured([&] { sprite->SpriteDraw(1, 10, 10, 1, 1, 0, 0xFFFFFF, 1); }).second, 0xFE00FE00u);
    EXPECT_EQ(Captured([&] { sprite->SpriteDrawSimple(0, 10, 10); }).second, 0xFEFE0000u);
}

TEST_F(VectorDrawing, TilingCoversTheAreaAndNeverSpinsOnAnEmptyTile)
{
    // 8 x 8 pixels over a 20 x 20 area: ceil(20 / 8) + 1 = 4 columns and rows.
    auto sprite = Sprite(OneFrame({Shape(1, {Solid(RED)}, {Square(0, 0, 8, 8, 0)})}, {Entry(0, 1)}, 8, 8));
    EXPECT_EQ(Captured([&] { sprite->DrawTiled(0, 3, 3, 1, 1, true, true, 0, 0, 20, 20, 0xFFFFFF, 1); }).first, 16 * 6);
    EXPECT_EQ(Captured([&] { sprite->DrawVectorTiled(0, 3, 3, 0, 1, 0, 0, 20, 20, 0xFFFFFF, 1); }).first, 0);
    EXPECT_EQ(Captured([&] { sprite->DrawVectorTiled(0, 3, 3, 1, 0, 0, 0, 20, 20, 0xFFFFFF, 1); }).first, 0);
    sprite->DrawTiled(0, 3, 3, 1, 1, true, true, 0, 0, 20, 20, 0xFFFFFF, 1);
    for (int x = 0; x < 22; ++x)
        EXPECT_TRUE(Is(RED, x, 10)) << x;

    // Flipped tiles reach back from their positions by a whole tile, and
    // still cover the area (origin 0 and a negative origin alike).
    for (const int32_t origin : {0, -3}) {
        sprite->originX = sprite->originY = origin;
        GR_Draw_Clear(0xFF000000);
        sprite->DrawTiled(0, 5, 5, -1, -1, true, true, 0, 0, 40, 40, 0xFFFFFF, 1);
        for (int x = 0; x < 40; ++x)
            EXPECT_TRUE(Is(RED, x, 30)) << origin << " " << x;
        for (int y = 0; y < 40; ++y)
            EXPECT_TRUE(Is(RED, 30, y)) << origin << " " << y;
    }

    // Bounds under one pixel make a sprite 0 pixels wide: no tile.
    auto thin = Sprite(OneFrame({Shape(1, {Solid(RED)}, {Square(0, 0, 0.5f, 8, 0)})}, {Entry(0, 1)}, 0.5f, 8));
    ASSERT_EQ(thin->width, 0);
    EXPECT_EQ(Captured([&] { thin->DrawVectorTiled(0, 0, 0, 1, 1, 0, 0, 20, 20, 0xFFFFFF, 1); }).first, 0);
}

TEST(VectorGradient, ColoursBetweenStops)
{
    VectorGradient none;
    VectorGradient one;
    one.stops = {{100, 0x80112233}};
    VectorGradient ramp;
    ramp.stops = {{0, 0xFF000000}, {255, 0xFFFFFFFF}};
    VectorGradient late;
    late.stops = {{50, 0xFF0000FF}, {100, 0xFFFF0000}};
    struct Case
    {
        const VectorGradient* gradient;
        int32_t ratio;
        uint32_t colour;
    };
    const Case cases[] = {
        {nullptr, 10, 0},
        {&none, 10, 0},
        {&one, 0, 0x80112233},
        {&one, 255, 0x80112233},
        // f = 128: each term is truncated before the sum.
        {&ramp, 128, 0xFE7F7F7F},
        {&ramp, 0, 0xFF000000},
        {&ramp, 400, 0xFFFFFFFF}, // clamped to 255
        {&late, 10, 0xFF0000FF},  // below the first stop
        {&late, 75, 0xFE7F007F},
        {&late, 200, 0xFFFF0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VectorGradient_ColourAt(c.gradient, c.ratio), c.colour) << c.ratio;
}

} // namespace
