// The device layer, drawn headless and read back.
#include "GfxTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using gfxtest::DeviceTest;
using gfxtest::VertexPosColour;
using gfxtest::VertexPosColourUV;
using gfxtest::VertexPosNormalColourUV;

using gfxtest::RED, gfxtest::GREEN, gfxtest::BLUE, gfxtest::BLACK;

// Which pixels of an image hold `colour`, as the rectangle they span
// (left, top, right, bottom inclusive); -1s when none.
GfxRect CoveredBox(const std::vector<uint32_t>& pixels, int width, uint32_t colour)
{
    // -1 stands for "no match yet". It works as it is for right and bottom, where any coordinate
    // is larger. Left and top need a separate test below zero, since -1 would otherwise always be
    // the minimum.
    GfxRect box{-1, -1, -1, -1};
    // The images are row-major with no padding between rows, so the height follows from the size:
    // 768 pixels at a width of 32 make 24 rows. The width must not be zero.
    const int height = static_cast<int>(pixels.size()) / width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[static_cast<size_t>(y * width + x)] != colour)
                continue;
            // A negative left means that no pixel has matched so far. Later rows may still start
            // further left, so every match is compared.
            if (box.left < 0 || x < box.left)
                box.left = x;
            // Rows are scanned downwards, so the first match already sets the final top.
            if (box.top < 0 || y < box.top)
                box.top = y;
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// All 32 bits must agree, alpha included: 0x80FF0000 is not counted as 0xFFFF0000.
int CountOf(const std::vector<uint32_t>& pixels, uint32_t colour)
{
    int count = 0;
    for (uint32_t p : pixels)
        count += p == colour ? 1 : 0;
    return count;
}

// `colour` fills exactly the rectangle (edges inclusive) and `rest` every
// other pixel.
void ExpectRectangleOnly(const std::vector<uint32_t>& pixels, int width, uint32_t colour, GfxRect rect, uint32_t rest)
{
    // The spanned box alone would accept a rectangle with holes in it, or one with strangers
    // inside. The two counts below close that gap: the colour must fill the whole area, and
    // everything outside must be exactly `rest`.
    const GfxRect box = CoveredBox(pixels, width, colour);
    EXPECT_EQ(box.left, rect.left);
    EXPECT_EQ(box.top, rect.top);
    EXPECT_EQ(box.right, rect.right);
    EXPECT_EQ(box.bottom, rect.bottom);
    // Both edges are inclusive, hence the + 1. The rectangle {4, 2, 13, 7} is 10 x 6 = 60 pixels,
    // so in a 32 x 24 image `rest` must make up the other 708.
    const int area = (rect.right - rect.left + 1) * (rect.bottom - rect.top + 1);
    EXPECT_EQ(CountOf(pixels, colour), area);
    EXPECT_EQ(CountOf(pixels, rest), static_cast<int>(pixels.size()) - area);
}

// Makes a 32-bit texture that is only sampled, not drawn into, and fills it whole. `texels` must
// hold width * height values, top row first. ASSERT_ macros need a function returning void, so a
// failure here is recorded and the test goes on.
GfxTextureRef MakeTexture(CGfxDevice& device, int width, int height, const std::vector<uint32_t>& texels)
{
    GfxTextureRef texture;
    EXPECT_EQ(device.CreateTexture(width, height, GFX_FMT_A8R8G8B8, false, texture), GFX_OK);
    // The update rectangle ends one past its last texel, unlike the inclusive rectangles used for
    // checking. The last argument is the distance between rows in bytes, four for each texel.
    EXPECT_EQ(device.UpdateTexture(texture.get(), {0, 0, width, height}, texels.data(), width * 4), GFX_OK);
    return texture;
}

// Picks one byte of a packed colour: shift 24 is alpha, 16 red, 8 green and 0 blue. From
// 0x80123456, shift 16 gives 0x12.
int Channel(uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

// Compares channel by channel, since the packed numbers mislead: 0x00010000 and 0x0000FFFF differ
// by one as integers but by 255 in two channels. The default tolerance of 1 allows for rounding
// either way when a renderer turns a fraction into eight bits.
void ExpectNear(uint32_t actual, uint32_t expected, int tolerance = 1)
{
    for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << std::hex << "actual " << actual << " expected " << expected;
    }
}

//----------------------------------------------------------------------------
// Clears

TEST_F(DeviceTest, ClearFillsTheBackBufferWithTheColour)
{
    // The four bytes all differ, so swapped channels would show, and the alpha of 0x80 shows that
    // a clear stores alpha as given instead of blending with it.
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, 0x80123456, 1.0f, 0), GFX_OK);
    const auto pixels = ReadAll(device->GetBackBuffer().get());
    EXPECT_EQ(CountOf(pixels, 0x80123456), width * height);
}

TEST_F(DeviceTest, ClearCoversTheViewportOnlyWhateverTheWriteMask)
{
    // Blue everywhere first, so that pixels outside the later viewport have a known colour to
    // keep.
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    // A viewport is given as x, y, width, height and depth range, not as two corners. This one
    // covers columns 4 to 13 and rows 2 to 7.
    ASSERT_EQ(device->SetViewport({4, 2, 10, 6, 0.0f, 1.0f}), GFX_OK);
    // With no channel enabled a draw changes nothing, but a clear must still write. If the device
    // lifts the mask to clear, it has to put it back, which the fill at the end checks.
    device->SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, RED, 1.0f, 0), GFX_OK);

    // The inclusive corner follows from the viewport: 4 + 10 - 1 = 13 and 2 + 6 - 1 = 7.
    ExpectRectangleOnly(ReadAll(device->GetBackBuffer().get()), width, RED, {4, 2, 13, 7}, BLUE);

    // The mask still holds for drawing afterwards.
    ASSERT_EQ(device->SetViewport({0, 0, width, height, 0.0f, 1.0f}), GFX_OK);
    // The viewport is whole again, so only the write mask can keep the green out. Pixel (0, 0)
    // lies outside the red rectangle and must still be blue.
    FillRect(0, 0, 32, 32, GREEN);
    EXPECT_EQ(Pixel(0, 0), BLUE);
}

TEST_F(DeviceTest, DepthClearAndDepthTestDecideWhatIsDrawn)
{
    // The depth starts at 0.5, between the two quads. With LESS the quad at 0.25 passes and the
    // one at 0.75 fails, so the result depends on the value cleared to and not just on the test
    // being on.
    device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, BLACK, 0.5f, 0);
    device->SetRenderState(GFX_RS_ZENABLE, 1);
    device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS);
    const VertexPosColour nearQuad[4] = {
        {0, 0, 0.25f, RED}, {16, 0, 0.25f, RED}, {0, 32, 0.25f, RED}, {16, 32, 0.25f, RED}};
    // The far quad takes columns 16 to 31 and does not overlap the near one, so it is rejected by
    // the cleared depth and not by the depth the near quad wrote.
    const VertexPosColour farQuad[4] = {
        {16, 0, 0.75f, GREEN}, {32, 0, 0.75f, GREEN}, {16, 32, 0.75f, GREEN}, {32, 32, 0.75f, GREEN}};
    device->SetFVF(GFX_FVF_POS_COLOUR);
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, nearQuad, sizeof(VertexPosColour));
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, farQuad, sizeof(VertexPosColour));
    EXPECT_EQ(Pixel(5, 5), RED);
    EXPECT_EQ(Pixel(20, 5), BLACK);
}

TEST_F(DeviceTest, StencilClearCoversTheViewportOnlyWhateverTheWriteMask)
{
    // Sets the stencil to 0 all over, so that the value 5 can come only from the smaller clear
    // below.
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_STENCIL, BLACK, 1.0f, 0), GFX_OK);
    // A mask of 0 stops draws from changing the stencil. The clear that follows must write its
    // value all the same.
    device->SetRenderState(GFX_RS_STENCILWRITEMASK, 0);
    ASSERT_EQ(device->SetViewport({4, 2, 10, 6, 0.0f, 1.0f}), GFX_OK);
    // Only the low eight bits are kept: 0x105 clears to 5.
    ASSERT_EQ(device->Clear(GFX_CLEAR_STENCIL, RED, 1.0f, 0x105), GFX_OK);
    // Whole viewport again; otherwise the fills below would be cut to the rectangle and would
    // prove nothing about the stencil.
    ASSERT_EQ(device->SetViewport({0, 0, width, height, 0.0f, 1.0f}), GFX_OK);
    EXPECT_EQ(Pixel(5, 3), BLACK) << "the colour is not cleared without its flag";

    // Drawing where the stencil holds 5 shows exactly the cleared rectangle;
    // the write mask of 0 still holds for the drawing itself.
    device->SetRenderState(GFX_RS_STENCILENABLE, 1);
    device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL);
    device->SetRenderState(GFX_RS_STENCILREF, 5);
    // A passing pixel asks for its stencil to become 0, which the write mask must prevent.
    device->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_ZERO);
    // Two fills are needed to see the mask. Green passes where the stencil is 5; if the mask had
    // been lost, that draw would zero the stencil, blue would then fail everywhere and the
    // rectangle would stay green.
    FillRect(0, 0, 32, 32, GREEN);
    FillRect(0, 0, 32, 32, BLUE);
    ExpectRectangleOnly(ReadAll(device->GetBackBuffer().get()), width, BLUE, {4, 2, 13, 7}, BLACK);
}

TEST_F(DeviceTest, StencilClearOfADepthBufferWithoutStencilIsIgnored)
{
    GfxSurfaceRef depth;
    // D16 holds depth only, so there is no stencil for the clear to reach.
    ASSERT_EQ(device->CreateDepthStencilSurface(width, height, GFX_FMT_D16, 0, depth), GFX_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), GFX_OK);
    // The stencil flag is dropped without failing the call, and the colour named in the same call
    // must still be cleared.
    EXPECT_EQ(device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, RED, 1.0f, 7), GFX_OK);
    EXPECT_EQ(Pixel(0, 0), RED);
}

//----------------------------------------------------------------------------
// Where pixels land

TEST_F(DeviceTest, FilledRectangleFromZeroToTenCoversExactlyPixelsZeroToTen)
{
    // A filled rectangle (0, 0)-(10, 10) as the engine's 2D layer sends it:
    // right and bottom moved out by the draw offset 1.0, then the engine's
    // half-pixel correction in the projection.
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // The far edges are 10 + 1.0 = 11, so columns and rows 0 to 10 are covered, eleven of each.
    const float r = 11.0f, b = 11.0f;
    // Two separate triangles share the diagonal from (0, 0) to (11, 11), where a gap would be
    // easiest to miss.
    const VertexPosColourUV v[6] = {{0, 0, 0, RED, 0, 0}, {r, 0, 0, RED, 0, 0}, {r, b, 0, RED, 0, 0},
                                    {r, b, 0, RED, 0, 0}, {0, b, 0, RED, 0, 0}, {0, 0, 0, RED, 0, 0}};
    device->SetFVF(GFX_FVF_POS_COLOUR_UV);
    ASSERT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(VertexPosColourUV)), GFX_OK);

    const auto pixels = ReadAll(device->GetBackBuffer().get());
    const GfxRect box = CoveredBox(pixels, width, RED);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 10);
    // 121 pixels fill the box completely, so neither the shared diagonal nor the edges have holes.
    EXPECT_EQ(CountOf(pixels, RED), 11 * 11);
}

TEST_F(DeviceTest, TexelsMapOneToOneOntoPixels)
{
    // A 4x4 texture of distinct texels drawn at its own size with linear
    // filtering must show every texel unblended, as on the device the
    // engine was made for.
    std::vector<uint32_t> texels(16);
    // The factor is small enough that no channel carries into the next: the last texel, 15, gives
    // E1, A5 and 69. Sixteen distinct colours mean that any shifted or swapped texel is noticed.
    for (int i = 0; i < 16; ++i)
        texels[static_cast<size_t>(i)] = 0xFF000000u | (static_cast<uint32_t>(i) * 0x0F0B07u);
    GfxTextureRef texture = MakeTexture(*device, 4, 4, texels);
    device->SetTexture(0, texture);
    // Linear filtering makes the test strict. If the sample points missed the texel centres by
    // half a pixel, neighbouring texels would blend and the exact comparison would fail; point
    // filtering would hide that.
    device->SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
    device->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    TexturedQuad(8, 4, 12, 8, 0xFFFFFFFF);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(8 + x, 4 + y), texels[static_cast<size_t>(y * 4 + x)]);
    }
    // The pixels just left and right of the quad stay black, so it has not spread beyond its four
    // columns.
    EXPECT_EQ(Pixel(7, 4), BLACK);
    EXPECT_EQ(Pixel(12, 7), BLACK);
}

//----------------------------------------------------------------------------
// Textures and stage 0

TEST_F(DeviceTest, TexturedQuadModulatesOrSelectsTheTexture)
{
    // Texels go row by row: red and green on top, blue and white below. Each covers an 8 x 8
    // quarter of the 16 x 16 quad, and one pixel is read in each quarter.
    GfxTextureRef texture = MakeTexture(*device, 2, 2, {RED, GREEN, BLUE, 0xFFFFFFFF});
    device->SetTexture(0, texture);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // Modulating multiplies the channels: 0xFF by 0x80 gives 0x80 and 0 stays 0, so red becomes
    // 0xFF800000. The product is rounded, hence the tolerance.
    TexturedQuad(0, 0, 16, 16, 0xFF808080);
    ExpectNear(Pixel(2, 2), 0xFF800000);
    ExpectNear(Pixel(12, 2), 0xFF008000);
    ExpectNear(Pixel(2, 12), 0xFF000080);
    ExpectNear(Pixel(12, 12), 0xFF808080);

    // With modulation off the grey vertex colour must have no effect, so the texels are compared
    // exactly.
    device->SetTextureModulate(false);
    TexturedQuad(16, 0, 32, 16, 0xFF808080);
    EXPECT_EQ(Pixel(18, 2), RED);
    EXPECT_EQ(Pixel(28, 12), 0xFFFFFFFF);

    // Without a texture the stage reads white: the vertex colour shows.
    device->SetTextureModulate(true);
    // Modulation is switched back on first, since only then can the vertex colour appear: white
    // times 0xFF336699 is that colour unchanged.
    device->SetTexture(0, nullptr);
    TexturedQuad(0, 16, 16, 32, 0xFF336699);
    EXPECT_EQ(Pixel(8, 24), 0xFF336699);
}

TEST_F(DeviceTest, WrapAndClampAddressModes)
{
    // Two texels in one row, so only the u direction can make a difference.
    GfxTextureRef texture = MakeTexture(*device, 2, 1, {RED, GREEN});
    device->SetTexture(0, texture);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // u from 0 to 2 over 8 pixels: wrapping repeats the pair, clamping
    // stretches the last texel.
    const VertexPosColourUV quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                                       {8, 0, 0, 0xFFFFFFFF, 2, 0},
                                       {0, 2, 0, 0xFFFFFFFF, 0, 1},
                                       {8, 2, 0, 0xFFFFFFFF, 2, 1}};
    device->SetFVF(GFX_FVF_POS_COLOUR_UV);
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(VertexPosColourUV));
    // The centre of pixel 4 is at 4.5 of 8, so u = 1.125, which wraps to 0.125 and lands on red.
    // Pixel 7 has u = 1.875, wraps to 0.875 and lands on green. No address mode was set before
    // this draw, so it also relies on wrapping being in force already.
    EXPECT_EQ(Pixel(4, 0), RED);
    EXPECT_EQ(Pixel(7, 0), GREEN);

    device->SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    // The same quad covers the same pixels, so no clear is needed in between.
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(VertexPosColourUV));
    // Clamping holds u at 1 for everything beyond it, so u = 1.125 now reads the last texel,
    // green. Pixel 0 has u = 0.125, below 1, and still reads red.
    EXPECT_EQ(Pixel(4, 0), GREEN);
    EXPECT_EQ(Pixel(7, 0), GREEN);
    EXPECT_EQ(Pixel(0, 0), RED);
}

TEST_F(DeviceTest, SixteenBitAndFloatFormatsReadAsTheDeviceDid)
{
    // A4R4G4B4: 0xF84C is alpha F, red 8, green 4, blue C.
    GfxTextureRef packed;
    ASSERT_EQ(device->CreateTexture(1, 1, GFX_FMT_A4R4G4B4, false, packed), GFX_OK);
    const uint16_t texel = 0xF84C;
    // One texel of this format is two bytes, so the row distance is 2.
    ASSERT_EQ(device->UpdateTexture(packed.get(), {0, 0, 1, 1}, &texel, 2), GFX_OK);
    device->SetTexture(0, packed);
    // Stays off for the float texture too, so both checks see the texel itself.
    device->SetTextureModulate(false);
    TexturedQuad(0, 0, 4, 4, 0xFFFFFFFF);
    // Each four-bit channel n widens to n * 17, repeating its digit: 8 becomes 0x88, 4 becomes
    // 0x44 and C becomes 0xCC.
    EXPECT_EQ(Pixel(1, 1), 0xFF8844CC);

    // R16F and R32F read as (r, 1, 1, 1).
    GfxTextureRef single;
    ASSERT_EQ(device->CreateTexture(1, 1, GFX_FMT_R32F, false, single), GFX_OK);
    const float value = 0.5f;
    ASSERT_EQ(device->UpdateTexture(single.get(), {0, 0, 1, 1}, &value, 4), GFX_OK);
    device->SetTexture(0, single);
    TexturedQuad(4, 0, 8, 4, 0xFFFFFFFF);
    // 0.5 of 255 is 127.5, which may come out as 0x7F or 0x80, so the red channel needs the
    // tolerance. The three channels the format lacks must read as full, not as zero.
    ExpectNear(Pixel(5, 1), 0xFF80FFFF);
}

TEST_F(DeviceTest, CompressedTexturesTakeWholeBlocks)
{
    // Compressed formats are optional, so a renderer without them skips the test instead of
    // failing it.
    if (!device->GetCaps().compressedTextures)
        GTEST_SKIP() << "no DXT formats on this renderer";
    GfxTextureRef texture;
    ASSERT_EQ(device->CreateTexture(4, 4, GFX_FMT_DXT1, false, texture), GFX_OK);
    // One DXT1 block: both end colours pure red (565), all indexes 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    // The block is the smallest unit: a 2 x 2 part of it cannot be replaced, even though the data
    // and the row distance would suffice for a whole one.
    EXPECT_EQ(device->UpdateTexture(texture.get(), {0, 0, 2, 2}, block, 8), GFX_ERR_INVALID_CALL);
    // 0xF800 is stored low byte first and has all five red bits set. The last four bytes hold a
    // two-bit index for each of the 16 texels, so zeros pick the first end colour everywhere.
    ASSERT_EQ(device->UpdateTexture(texture.get(), {0, 0, 4, 4}, block, 8), GFX_OK);
    device->SetTexture(0, texture);
    TexturedQuad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(2, 2), RED);
}

TEST_F(DeviceTest, RejectsUnknownFormatsAndSizes)
{
    GfxTextureRef texture;
    // The cast is needed to pass a bare number as a format. The refusal must come from the device,
    // since the type alone does not stop such a value.
    EXPECT_EQ(device->CreateTexture(4, 4, static_cast<GfxFormat>(12), false, texture), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->CreateTexture(0, 4, GFX_FMT_A8R8G8B8, false, texture), GFX_ERR_INVALID_CALL);
    // One more than the reported maximum is the smallest width that has to fail.
    EXPECT_EQ(device->CreateTexture(device->GetCaps().maxTextureWidth + 1, 4, GFX_FMT_A8R8G8B8, false, texture),
              GFX_ERR_INVALID_CALL);
    // None of the refused calls may leave a texture behind in the output reference.
    EXPECT_FALSE(texture);
    ASSERT_EQ(device->CreateTexture(4, 4, GFX_FMT_A8R8G8B8, false, texture), GFX_OK);
    // A single value stands behind the refused update, while its rectangle asks for four. The
    // device must reject the call from the rectangle alone, before it reads any texels.
    const uint32_t texel = 0;
    // The rectangle starts on the last texel, (3, 3), and ends one past the 4 x 4 texture.
    EXPECT_EQ(device->UpdateTexture(texture.get(), {3, 3, 5, 5}, &texel, 8), GFX_ERR_INVALID_CALL);
}

//----------------------------------------------------------------------------
// Blending and the alpha test

struct BlendCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* name;
    // The source and destination factors as render state values, which is why they are plain
    // integers.
    uint32_t source;
    uint32_t dest;
    uint32_t expected; // over 0xFF804020 drawing 0x80FF8040
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as BlendCase.
// Without it, a failing case would be printed as raw bytes.
void PrintTo(const BlendCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the table row to the usual device fixture, so that the other device tests need not be
// parameterised.
class DeviceBlend : public DeviceTest, public testing::WithParamInterface<BlendCase>
{
};

// Each blend the engine sets (its four blend modes, the extended pairs it
// passes through, and the factors that need more than a plain mapping).
// Expected values are worked out by hand from the factors, colour and
// alpha blended alike: source 0x80FF8040 (a = 128/255), dest 0xFF804020.
const BlendCase BLEND_CASES[] = {
    {"normal", GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA, 0xC0BF6030},
    {"add", GFX_BLEND_SRCALPHA, GFX_BLEND_ONE, 0xFFFF8040},
    {"max", GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCCOLOR, 0xBF806038},
    {"subtract", GFX_BLEND_ZERO, GFX_BLEND_INVSRCCOLOR, 0x7F002018},
    {"one_zero", GFX_BLEND_ONE, GFX_BLEND_ZERO, 0x80FF8040},
    {"dest_colour", GFX_BLEND_DESTCOLOR, GFX_BLEND_ZERO, 0x80802008},
    {"both_src_alpha", GFX_BLEND_BOTHSRCALPHA, GFX_BLEND_ZERO, 0xC0BF6030},
    {"both_inv_src_alpha", GFX_BLEND_BOTHINVSRCALPHA, GFX_BLEND_ZERO, 0xC0BF6030},
    {"blend_factor_white", GFX_BLEND_BLENDFACTOR, GFX_BLEND_ZERO, 0x80FF8040},
    {"src_alpha_saturate", GFX_BLEND_SRCALPHASAT, GFX_BLEND_ZERO, 0x80000000},
};

// Runs once for each row. In "subtract", the destination is scaled by one minus the source: red
// 128 * 0 = 0, green 64 * 127/255 = 0x20, blue 32 * 191/255 = 0x18 and alpha 255 * 127/255 = 0x7F,
// which makes 0x7F002018. In "add", red is 128 + 128 = 256 and is held at 0xFF.
TEST_P(DeviceBlend, BlendsOverAKnownBackground)
{
    const BlendCase& c = GetParam();
    // The background is opaque, which is what makes the saturating factor zero: the smaller of
    // source alpha and one minus destination alpha. Only alpha survives there, giving 0x80000000.
    device->Clear(GFX_CLEAR_TARGET, 0xFF804020, 1.0f, 0);
    device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    // The two "both" factors set the pair by themselves. Their rows give ZERO for the destination,
    // yet expect the same result as the normal blend or its mirror image. The blend factor row
    // relies on a constant of white that is not set here.
    device->SetRenderState(GFX_RS_SRCBLEND, c.source);
    device->SetRenderState(GFX_RS_DESTBLEND, c.dest);
    FillRect(0, 0, 8, 8, 0x80FF8040);
    // Hand-worked values may round the other way. Normal red is 255 * 128/255 + 128 * 127/255 =
    // 191.7, and the table has 0xBF, which is 191.
    ExpectNear(Pixel(4, 4), c.expected);
    // A pixel outside the 8 x 8 fill must keep the background exactly.
    EXPECT_EQ(Pixel(20, 20), 0xFF804020);
}

// The naming function gives names such as Modes/DeviceBlend.BlendsOverAKnownBackground/normal, so
// one blend can be picked with a filter; the default would be a running index.
INSTANTIATE_TEST_SUITE_P(Modes, DeviceBlend, testing::ValuesIn(BLEND_CASES),
                         [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, AlphaTestComparesTheEightBitAlpha)
{
    // Four texels of alpha 0x00, 0x40, 0x80 and 0xC0, one pixel each.
    GfxTextureRef texture = MakeTexture(*device, 4, 1, {0x00FF0000, 0x40FF0000, 0x80FF0000, 0xC0FF0000});
    device->SetTexture(0, texture);
    // The texture is taken as it is, so the alpha under test is the texel's own and no product can
    // round it.
    device->SetTextureModulate(false);

    struct Case
    {
        // `drawn` goes by texel, from alpha 0x00 on the left to 0xC0 on the right.
        uint32_t func, ref;
        bool drawn[4];
    };
    // The texel's alpha stands on the left of the comparison. References equal to a texel's alpha
    // test the boundary: GREATER 0x40 rejects the texel of 0x40, while GREATEREQUAL 0x80 keeps
    // that of 0x80. EQUAL fails if the alpha is even one step off.
    const Case cases[] = {
        {GFX_CMP_GREATER, 0x40, {false, false, true, true}}, {GFX_CMP_GREATEREQUAL, 0x80, {false, false, true, true}},
        {GFX_CMP_LESS, 0x80, {true, true, false, false}},    {GFX_CMP_EQUAL, 0x40, {false, true, false, false}},
        {GFX_CMP_NEVER, 0x00, {false, false, false, false}}, {GFX_CMP_ALWAYS, 0xFF, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        device->SetRenderState(GFX_RS_ALPHATESTENABLE, 1);
        device->SetRenderState(GFX_RS_ALPHAFUNC, c.func);
        device->SetRenderState(GFX_RS_ALPHAREF, c.ref);
        // The clear must not be subject to the alpha test. Under NEVER it still has to wipe what
        // the case before left behind.
        device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
        TexturedQuad(0, 0, 4, 1, 0xFFFFFFFF);
        for (int x = 0; x < 4; ++x) {
            // Each texel has full red, so a drawn pixel differs from black whatever its alpha is.
            EXPECT_EQ(Pixel(x, 0) != BLACK, c.drawn[x]) << "func " << c.func << " ref " << c.ref << " texel " << x;
        }
    }
    // Off: everything is drawn.
    device->SetRenderState(GFX_RS_ALPHATESTENABLE, 0);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    TexturedQuad(0, 0, 4, 1, 0xFFFFFFFF);
    // Blending is not switched on here, so a texel with alpha 0 is stored with all its bits.
    EXPECT_EQ(Pixel(0, 0), 0x00FF0000);
}

//----------------------------------------------------------------------------
// Render targets, copies and read-back

// A render target nobody drew into holds zeros, read back, copied or
// sampled (an empty texture would sample as opaque black).
TEST_F(DeviceTest, ANewRenderTargetHoldsZerosHoweverItIsFirstUsed)
{
    // Each case touches a fresh target in a different way and returns one pixel of what came out.
    // std::function lets lambdas of different types share one table.
    const struct
    {
        const char* use;
        std::function<uint32_t(const GfxTextureRef& target)> pixel;
    } cases[] = {
        {"read back",
         [this](const GfxTextureRef& target) { return ReadAll(device->GetTextureSurface(target).get())[9]; }},
        {"copied",
         [this](const GfxTextureRef& target) {
             // Red beforehand, so that a copy that silently did nothing would return red and not
             // pass for zeros.
             device->Clear(GFX_CLEAR_TARGET, RED, 1.0f, 0);
             const GfxRect part{0, 0, 4, 4};
             // EXPECT_ is required here, because the lambda returns a value and ASSERT_ would need
             // it to return nothing.
             EXPECT_EQ(device->StretchRect(device->GetTextureSurface(target).get(), &part,
                                           device->GetBackBuffer().get(), &part, GFX_FILTER_POINT),
                       GFX_OK);
             return Pixel(1, 1);
         }},
        {"sampled",
         [this](const GfxTextureRef& target) {
             device->Clear(GFX_CLEAR_TARGET, RED, 1.0f, 0);
             device->SetTexture(0, target);
             // White vertices leave the texel unchanged, so zeros must arrive with alpha 0 as
             // well. Opaque black would give 0xFF000000 and fail.
             TexturedQuad(0, 0, 16, 8, 0xFFFFFFFF);
             device->SetTexture(0, nullptr);
             return Pixel(1, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        GfxTextureRef target;
        // Created inside the loop, so that the case's own use really is the first one.
        ASSERT_EQ(device->CreateTexture(16, 8, GFX_FMT_A8R8G8B8, true, target), GFX_OK);
        EXPECT_EQ(c.pixel(target), 0u);
    }
}

TEST_F(DeviceTest, RenderTargetIsDrawnReadAndUsedAsATexture)
{
    GfxTextureRef target;
    ASSERT_EQ(device->CreateTexture(16, 8, GFX_FMT_A8R8G8B8, true, target), GFX_OK);
    GfxSurfaceRef surface = device->GetTextureSurface(target);
    // Asking twice must give the same surface, so callers may compare references to tell what is
    // bound.
    EXPECT_EQ(surface, device->GetTextureSurface(target));
    // Kept so that the back buffer can be bound again later.
    GfxSurfaceRef backBuffer = device->GetRenderTarget(0);

    ASSERT_EQ(device->SetRenderTarget(0, surface), GFX_OK);
    // Binding target 0 resets the viewport to the whole of the new target. A caller that wants a
    // smaller one must set it after binding.
    EXPECT_EQ(device->GetViewport().width, 16);
    EXPECT_EQ(device->GetViewport().height, 8);
    // The projection is not adjusted by the binding, so it has to be set for each target size, or
    // the coordinates would not match pixels.
    gfxtest::SetRoomProjection(*device, 16, 8);
    device->Clear(GFX_CLEAR_TARGET, GREEN, 1.0f, 0);
    FillRect(0, 0, 8, 4, RED);

    const auto pixels = ReadAll(surface.get());
    // Indexes 7 and 8 are either side of the red edge in the top row, and 4 * 16 is the first
    // pixel below the red. Together they show that row 0 of the read-back is the top; a flipped
    // image would start with green.
    EXPECT_EQ(pixels[0], RED);
    EXPECT_EQ(pixels[7], RED);
    EXPECT_EQ(pixels[8], GREEN);
    EXPECT_EQ(pixels[4 * 16], GREEN);
    // 8 x 4 pixels were filled.
    EXPECT_EQ(CountOf(pixels, RED), 32);

    // Back to the back buffer, and the target drawn as a texture: its top
    // row is at v = 0.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), GFX_OK);
    // Binds the depth surface that is already bound, which must be accepted.
    ASSERT_EQ(device->SetDepthStencilSurface(device->GetDepthStencilSurface()), GFX_OK);
    gfxtest::SetRoomProjection(*device, width, height);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    device->SetTexture(0, target);
    TexturedQuad(0, 0, 16, 8, 0xFFFFFFFF);
    // Red has to appear at the top left only. Green at (1, 6) would be red if the target were
    // sampled upside down, and (20, 1) is beyond the 16-pixel quad.
    EXPECT_EQ(Pixel(1, 1), RED);
    EXPECT_EQ(Pixel(10, 1), GREEN);
    EXPECT_EQ(Pixel(1, 6), GREEN);
    EXPECT_EQ(Pixel(20, 1), BLACK);
}

// A texture that is only sampled may be stored in another byte order than
// the targets: its texels still read back, and copy into a target, exactly
// as they were given, every byte of each telling apart.
TEST_F(DeviceTest, SampledTexelsReadBackAndCopyIntoATargetAsGiven)
{
    // The bytes within each texel differ, so any reordering shows. The alphas vary too, which
    // matters for X8R8G8B8: its unused top byte must also come back as given.
    const std::vector<uint32_t> texels = {0x80402010u, 0x01020304u, 0xFEDCBA98u, 0x7F00FF01u};
    for (GfxFormat format : {GFX_FMT_A8R8G8B8, GFX_FMT_X8R8G8B8}) {
        SCOPED_TRACE(format);
        GfxTextureRef texture;
        ASSERT_EQ(device->CreateTexture(2, 2, format, false, texture), GFX_OK);
        ASSERT_EQ(device->UpdateTexture(texture.get(), {0, 0, 2, 2}, texels.data(), 8), GFX_OK);
        GfxSurfaceRef surface = device->GetTextureSurface(texture);
        // Reads back from the sampled texture itself, before any copy has been made.
        EXPECT_EQ(ReadAll(surface.get()), texels);

        GfxSurfaceRef target;
        // A plain render target, in contrast to the sampled texture, so the copy has to go from
        // one kind of storage to the other.
        ASSERT_EQ(device->CreateRenderTarget(2, 2, GFX_FMT_A8R8G8B8, 0, target), GFX_OK);
        // Null rectangles mean the whole surface on either side.
        ASSERT_EQ(device->StretchRect(surface.get(), nullptr, target.get(), nullptr, GFX_FILTER_POINT), GFX_OK);
        EXPECT_EQ(ReadAll(target.get()), texels);
    }
}

TEST_F(DeviceTest, StretchRectCopiesAndScalesBetweenSurfaces)
{
    GfxTextureRef target;
    ASSERT_EQ(device->CreateTexture(8, 8, GFX_FMT_A8R8G8B8, true, target), GFX_OK);
    GfxSurfaceRef destination = device->GetTextureSurface(target);
    device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0);
    // Drawn into the back buffer, which is still the bound target; the texture receives its pixels
    // only through the copy.
    FillRect(0, 0, 2, 2, RED);

    const GfxRect from{0, 0, 4, 4};
    const GfxRect to{0, 0, 8, 8};
    // Doubles the size, so the 2 x 2 red square becomes 4 x 4, or 16 pixels. Point filtering keeps
    // the colours pure so that they can be counted.
    ASSERT_EQ(device->StretchRect(device->GetBackBuffer().get(), &from, destination.get(), &to, GFX_FILTER_POINT),
              GFX_OK);
    const auto pixels = ReadAll(destination.get());
    EXPECT_EQ(CountOf(pixels, RED), 16);
    // (3, 3) is the last red pixel on the diagonal and (4, 4) the first blue one, which fixes both
    // the scale and the position.
    EXPECT_EQ(pixels[3 * 8 + 3], RED);
    EXPECT_EQ(pixels[4 * 8 + 4], BLUE);

    // Runs past the edge of the back buffer. Such a source must be refused, not clipped.
    const GfxRect outside{30, 30, 40, 40};
    EXPECT_EQ(
        device->StretchRect(device->GetBackBuffer().get(), &outside, destination.get(), nullptr, GFX_FILTER_LINEAR),
        GFX_ERR_INVALID_CALL);
}

TEST_F(DeviceTest, SeveralTargetsAreClearedTogether)
{
    if (device->GetCaps().numSimultaneousRTs < 2)
        GTEST_SKIP() << "one target only";
    GfxTextureRef second;
    ASSERT_EQ(device->CreateTexture(width, height, GFX_FMT_A8R8G8B8, true, second), GFX_OK);
    // The second target has the size of the back buffer, which stays bound as target 0.
    ASSERT_EQ(device->SetRenderTarget(1, device->GetTextureSurface(second)), GFX_OK);
    device->Clear(GFX_CLEAR_TARGET, GREEN, 1.0f, 0);
    // The further slots may be emptied, but slot 0 must always hold a target, so clearing it is
    // refused.
    ASSERT_EQ(device->SetRenderTarget(1, nullptr), GFX_OK);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), GFX_ERR_INVALID_CALL);
    // This texture was bound only during the one clear, so its green can have come from nowhere
    // else.
    EXPECT_EQ(ReadAll(device->GetTextureSurface(second).get())[5], GREEN);
    EXPECT_EQ(Pixel(5, 5), GREEN);
}

TEST_F(DeviceTest, MultisampledBackBufferIsResolvedForReadBack)
{
    // Asked of the device the fixture made, before it is replaced by the multisampled one.
    if (device->GetCaps().maxSamples < 4)
        GTEST_SKIP() << "no 4x multisampling";
    // Replaces the fixture's device, so references taken from the old one should not be used after
    // this.
    MakeDevice(16, 16, 4);
    device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0);
    // The edge at x = 8 lies between two pixels, so no pixel mixes red and blue and both can be
    // compared exactly.
    FillRect(0, 0, 8, 16, RED);
    EXPECT_EQ(Pixel(2, 2), RED);
    EXPECT_EQ(Pixel(12, 2), BLUE);
    // Twice the reported maximum must be turned down.
    EXPECT_FALSE(device->CheckMultiSample(device->GetCaps().maxSamples * 2));
}

//----------------------------------------------------------------------------
// Clears and copies over surfaces that already hold one value
//
// The device skips a clear, or a copy, that would leave a surface as it is;
// whatever wrote the surface since must make it clear or copy again.

TEST_F(DeviceTest, AColourClearAfterAnyWriteClearsAgain)
{
    // A plain pointer without ownership; it stays good here because the device keeps its back
    // buffer throughout the test.
    GfxSurface* back = device->GetBackBuffer().get();
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    // The second blue clear repeats the first exactly. If the draw did not void the remembered
    // colour, the clear would be skipped and the red square would remain.
    FillRect(0, 0, 8, 8, RED);
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    EXPECT_EQ(CountOf(ReadAll(back), BLUE), width * height) << "after drawing";

    ASSERT_EQ(device->SetViewport({4, 2, 10, 6, 0.0f, 1.0f}), GFX_OK);
    // A clear of a part makes the surface neither blue nor green as a whole. Remembering green
    // would be as wrong as still remembering blue.
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, GREEN, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->SetViewport({0, 0, width, height, 0.0f, 1.0f}), GFX_OK);
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    EXPECT_EQ(CountOf(ReadAll(back), BLUE), width * height) << "after a clear of a part";

    const std::vector<uint32_t> texels(static_cast<size_t>(width * height), RED);
    GfxTextureRef source = MakeTexture(*device, width, height, texels);
    // Replaces every pixel through a copy, without any draw or clear on the back buffer, so the
    // copy must also void the remembered blue.
    ASSERT_EQ(device->StretchRect(device->GetTextureSurface(source).get(), nullptr, back, nullptr, GFX_FILTER_POINT),
              GFX_OK);
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    EXPECT_EQ(CountOf(ReadAll(back), BLUE), width * height) << "after a copy into it";
}

TEST_F(DeviceTest, ADepthOrStencilClearAfterWritesClearsAgain)
{
    const VertexPosColour nearQuad[4] = {
        {0, 0, 0.25f, RED}, {32, 0, 0.25f, RED}, {0, 32, 0.25f, RED}, {32, 32, 0.25f, RED}};
    // Draws a 32 x 32 quad at one depth. It relies on the vertex format being set beforehand,
    // which is done once just below.
    const auto quadAt = [this](float z, uint32_t colour) {
        const VertexPosColour quad[4] = {
            {0, 0, z, colour}, {32, 0, z, colour}, {0, 32, z, colour}, {32, 32, z, colour}};
        device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(VertexPosColour));
    };
    device->SetFVF(GFX_FVF_POS_COLOUR);
    device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, BLACK, 1.0f, 0);
    device->SetRenderState(GFX_RS_ZENABLE, 1);
    device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL);
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, nearQuad, sizeof(VertexPosColour));
    // The same value as the first clear, but the quad has written 0.25 since. If it were skipped,
    // 0.75 would fail against 0.25 and the pixel would stay red.
    device->Clear(GFX_CLEAR_ZBUFFER, BLACK, 1.0f, 0);
    quadAt(0.75f, GREEN);
    EXPECT_EQ(Pixel(5, 5), GREEN) << "the depth written at 0.25 was cleared";

    // Without depth writes the depth keeps its clear; another value clears.
    device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    quadAt(0.25f, RED);
    // The depth holds the 0.75 of the green quad, since the red one wrote none. After clearing to
    // 0.5 the blue quad fails; had the clear been skipped, 0.75 would pass LESSEQUAL and show
    // blue. The clear must therefore work while depth writes are off.
    device->Clear(GFX_CLEAR_ZBUFFER, BLACK, 0.5f, 0);
    quadAt(0.75f, BLUE);
    EXPECT_EQ(Pixel(5, 5), RED) << "cleared to 0.5";
    // With the depth test off, the stencil alone decides what the next quads draw.
    device->SetRenderState(GFX_RS_ZENABLE, 0);

    device->SetRenderState(GFX_RS_STENCILENABLE, 1);
    device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    device->SetRenderState(GFX_RS_STENCILREF, 3);
    device->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE);
    // Writes 3 into the stencil all over, after it was cleared to 0 at the start.
    quadAt(0.5f, RED);
    // Repeats the first stencil value. Were it skipped, the stencil would still be 3, the green
    // quad would fail EQUAL 0 and red would remain.
    device->Clear(GFX_CLEAR_STENCIL, BLACK, 1.0f, 0);
    device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL);
    device->SetRenderState(GFX_RS_STENCILREF, 0);
    quadAt(0.5f, GREEN);
    EXPECT_EQ(Pixel(5, 5), GREEN) << "the stencil written as 3 was cleared";
}

// A depth buffer cleared all over holds that clear (and 0 where never
// cleared) whichever use first needs its pixels: a draw that tests depth or
// stencil, a clear of part of it, or a copy from it.
TEST_F(DeviceTest, ADepthBufferHoldsItsClearWhateverFirstNeedsIt)
{
    const auto quadAt = [this](float z, uint32_t colour) {
        const VertexPosColour quad[4] = {
            {0, 0, z, colour}, {32, 0, z, colour}, {0, 32, z, colour}, {32, 32, z, colour}};
        device->SetFVF(GFX_FVF_POS_COLOUR);
        device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(VertexPosColour));
    };
    // Makes an unbound depth buffer with stencil that has not been cleared. It uses EXPECT_
    // because it returns a value.
    const auto newDepth = [this] {
        GfxSurfaceRef depth;
        EXPECT_EQ(device->CreateDepthStencilSurface(width, height, GFX_FMT_D24S8, 0, depth), GFX_OK);
        return depth;
    };
    // `use` is what happens to the buffer right after its clear. A negative left in `green` means
    // that the quad at 0.75 must show nowhere.
    const struct
    {
        const char* firstUse;
        std::function<void(const GfxSurfaceRef& depth)> use;
        GfxRect green; // where a quad at 0.75 shows; the rest stays black
    } cases[] = {
        {"a draw testing depth", [](const GfxSurfaceRef&) {}, {-1, -1, -1, -1}},
        {"a clear of part of it",
         [&](const GfxSurfaceRef&) {
             ASSERT_EQ(device->SetViewport({4, 2, 10, 6, 0.0f, 1.0f}), GFX_OK);
             // Inside the viewport the depth becomes 1.0, outside it must still be the 0.5 of the
             // whole clear. The quad at 0.75 therefore shows in the rectangle only.
             ASSERT_EQ(device->Clear(GFX_CLEAR_ZBUFFER, BLACK, 1.0f, 0), GFX_OK);
             ASSERT_EQ(device->SetViewport({0, 0, width, height, 0.0f, 1.0f}), GFX_OK);
         },
         {4, 2, 13, 7}},
        {"a copy into another depth buffer",
         [&](const GfxSurfaceRef& depth) {
             // The local reference ends with the lambda, so the test relies on the device keeping
             // the bound surface alive for the draws that follow.
             const GfxSurfaceRef copy = newDepth();
             // Depth and stencil must both arrive in the copy, since from here on the draws test
             // against it and not against the original.
             ASSERT_EQ(device->StretchRect(depth.get(), nullptr, copy.get(), nullptr, GFX_FILTER_POINT), GFX_OK);
             ASSERT_EQ(device->SetDepthStencilSurface(copy), GFX_OK);
         },
         {-1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstUse);
        const GfxSurfaceRef depth = newDepth();
        ASSERT_EQ(device->SetDepthStencilSurface(depth), GFX_OK);
        // The values 0.5 and 6 are neither zeros nor the usual 1.0, so a buffer that lost its
        // clear cannot pass by chance.
        ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, BLACK, 0.5f, 6), GFX_OK);
        c.use(depth);
        device->SetRenderState(GFX_RS_ZENABLE, 1);
        device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS);
        // 0.75 fails LESS against 0.5, so green can appear only where the depth was raised since.
        quadAt(0.75f, GREEN);
        if (c.green.left < 0)
            EXPECT_EQ(CountOf(ReadAll(device->GetBackBuffer().get()), GREEN), 0);
        else
            ExpectRectangleOnly(ReadAll(device->GetBackBuffer().get()), width, GREEN, c.green, BLACK);
        // 0.25 passes against 0.5. Pixel (20, 20) lies outside the partly cleared rectangle, so it
        // tests the original clear in each case.
        quadAt(0.25f, BLUE);
        EXPECT_EQ(Pixel(20, 20), BLUE) << "cleared to 0.5";
        // Off for the stencil check, and also for the next case, which must start from the same
        // states.
        device->SetRenderState(GFX_RS_ZENABLE, 0);

        // The stencil holds its clear too.
        device->SetRenderState(GFX_RS_STENCILENABLE, 1);
        device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL);
        device->SetRenderState(GFX_RS_STENCILREF, 6);
        // Red can show only where the stencil equals 6.
        quadAt(0.5f, RED);
        EXPECT_EQ(Pixel(20, 20), RED) << "stencil cleared to 6";
        device->SetRenderState(GFX_RS_STENCILENABLE, 0);
    }

    ASSERT_EQ(device->SetDepthStencilSurface(newDepth()), GFX_OK);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    device->SetRenderState(GFX_RS_ZENABLE, 1);
    device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_GREATEREQUAL);
    // 0.0 passes GREATEREQUAL only against 0, so any other starting depth would leave the pixel
    // black.
    quadAt(0.0f, RED);
    EXPECT_EQ(Pixel(5, 5), RED) << "a depth buffer never cleared holds 0";
}

TEST_F(DeviceTest, ACopyOverASurfaceOfOneColourIsMadeOnceTheSourceChanges)
{
    // Not an owning reference; the device keeps this surface while other targets are bound.
    GfxSurface* back = device->GetBackBuffer().get();
    GfxTextureRef target;
    ASSERT_EQ(device->CreateTexture(width, height, GFX_FMT_A8R8G8B8, true, target), GFX_OK);
    GfxSurfaceRef targetSurface = device->GetTextureSurface(target);
    ASSERT_EQ(device->SetRenderTarget(0, targetSurface), GFX_OK);
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    // From here the target holds only blue and the back buffer will hold only green, so the device
    // may know both as surfaces of one colour.
    ASSERT_EQ(device->SetRenderTarget(0, device->GetBackBuffer()), GFX_OK);
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, GREEN, 1.0f, 0), GFX_OK);

    // The colours differ, so this copy has to change the back buffer.
    ASSERT_EQ(device->StretchRect(targetSurface.get(), nullptr, back, nullptr, GFX_FILTER_POINT), GFX_OK);
    EXPECT_EQ(CountOf(ReadAll(back), BLUE), width * height);
    // Now both are blue, and skipping the copy would be correct. Either way the result must stay
    // the same.
    ASSERT_EQ(device->StretchRect(targetSurface.get(), nullptr, back, nullptr, GFX_FILTER_POINT), GFX_OK);
    EXPECT_EQ(CountOf(ReadAll(back), BLUE), width * height);

    // New texels in the source reach the copy.
    const uint32_t red = RED;
    // Writes one texel, (3, 4), straight into the texture without drawing. The source no longer
    // has one colour, so the next copy must be made, leaving width * height - 1 blue pixels.
    ASSERT_EQ(device->UpdateTexture(target.get(), {3, 4, 4, 5}, &red, 4), GFX_OK);
    ASSERT_EQ(device->StretchRect(targetSurface.get(), nullptr, back, nullptr, GFX_FILTER_POINT), GFX_OK);
    EXPECT_EQ(Pixel(3, 4), RED);
    EXPECT_EQ(CountOf(ReadAll(back), BLUE), width * height - 1);

    // A copy over part of the back buffer leaves it of more than one colour.
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->SetRenderTarget(0, targetSurface), GFX_OK);
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, GREEN, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->SetRenderTarget(0, device->GetBackBuffer()), GFX_OK);
    const GfxRect part{0, 0, 8, 8};
    // Puts an 8 x 8 green square into the blue. The back buffer must be remembered neither as
    // blue, though most of it still is, nor as green, the colour of the source.
    ASSERT_EQ(device->StretchRect(targetSurface.get(), &part, back, &part, GFX_FILTER_POINT), GFX_OK);
    // The same colour as the clear before; it would be skipped, and the green square left, if the
    // partial copy went unnoticed.
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    EXPECT_EQ(CountOf(ReadAll(back), BLUE), width * height);
}

TEST_F(DeviceTest, StateSetWhileOtherPixelStatesDrewReachesLaterDrawing)
{
    // Fog switched on without a fog mode changes no pixel but draws through
    // the full fixed-function shader; off, through the plain one. A world
    // set in between must reach both.
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    device->SetRenderState(GFX_RS_FOGENABLE, 1);
    FillRect(0, 0, 8, 8, RED);
    device->SetRenderState(GFX_RS_FOGENABLE, 0);
    // An identity matrix with 16 in element 12, the x translation, so everything drawn afterwards
    // lands 16 pixels further right.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 16, 0, 0, 1};
    device->SetTransform(GFX_TS_WORLD, moved);
    // Given at columns 0 to 7, it must appear at 16 to 23, where (20, 20) is read.
    FillRect(0, 16, 8, 24, GREEN);
    device->SetRenderState(GFX_RS_FOGENABLE, 1);
    // Uses the same coordinates as the red square. With a stale world matrix it would cover the
    // red at (4, 4); with the new one it lands at (20, 4) and the red survives.
    FillRect(0, 0, 8, 8, BLUE);
    EXPECT_EQ(Pixel(4, 4), RED);
    EXPECT_EQ(Pixel(20, 20), GREEN);
    EXPECT_EQ(Pixel(20, 4), BLUE);
}

//----------------------------------------------------------------------------
// A whole copy into the back buffer
//
// A copy of all of a surface over all of the back buffer is made only when
// one of the two is written or the back buffer is read; whatever happens
// next, each must hold what it would have held had the copy been made.

class BackBufferCopyTest : public DeviceTest
{
protected:
    // A target of the back buffer's size holding a pattern (red with a green
    // square), copied over all of the back buffer, which is bound again.
    void CopyPattern()
    {
        // Must run on a device that already exists, and leaves the back buffer bound, so a test's
        // next draw goes there. A failed ASSERT_ ends this helper only; the calling test goes on.
        ASSERT_EQ(device->CreateRenderTarget(width, height, GFX_FMT_A8R8G8B8, 0, source), GFX_OK);
        ASSERT_EQ(device->SetRenderTarget(0, source), GFX_OK);
        ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, RED, 1.0f, 0), GFX_OK);
        FillRect(4, 4, 12, 12, GREEN);
        ASSERT_EQ(device->SetRenderTarget(0, device->GetBackBuffer()), GFX_OK);
        // Read from the source before the copy, so the expectation does not depend on the copy
        // being right.
        pattern = ReadAll(source.get());
        // The 8 x 8 square must be there, or the pattern would be a single colour and the tests
        // would no longer cover a general copy.
        ASSERT_EQ(CountOf(pattern, GREEN), 64);
        ASSERT_EQ(device->StretchRect(source.get(), nullptr, device->GetBackBuffer().get(), nullptr, GFX_FILTER_POINT),
                  GFX_OK);
    }

    // The pattern with the rectangle (x1, y1)-(x2, y2) in `colour`.
    std::vector<uint32_t> PatternWith(int x1, int y1, int x2, int y2, uint32_t colour) const
    {
        // Works on a copy, so `pattern` keeps the original. The right and bottom ends are
        // exclusive, as in FillRect, and nothing is clipped: the rectangle must lie within the
        // image.
        std::vector<uint32_t> expected = pattern;
        for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x)
                expected[static_cast<size_t>(y * width + x)] = colour;
        }
        return expected;
    }

    // The fixture's own hold on the source, which a test may drop to see what the back buffer does
    // without it.
    GfxSurfaceRef source;
    // What both surfaces hold right after CopyPattern.
    std::vector<uint32_t> pattern;
};

TEST_F(BackBufferCopyTest, EachHoldsItsOwnPixelsWhateverIsWrittenNext)
{
    // One write to either surface, and what the written one must then hold. `expected` is a
    // function because the pattern does not exist until CopyPattern has run inside the loop.
    struct Case
    {
        const char* what;
        std::function<void()> write;
        bool sourceChanged; // else the back buffer changed
        std::function<std::vector<uint32_t>()> expected;
    };
    const Case cases[] = {
        {"part of the source drawn over",
         [this] {
             // Binding the source sends the fill there. It has the size of the back buffer, so the
             // same projection fits.
             ASSERT_EQ(device->SetRenderTarget(0, source), GFX_OK);
             FillRect(0, 0, 8, 8, BLUE);
         },
         true, [this] { return PatternWith(0, 0, 8, 8, BLUE); }},
        {"all of the source cleared",
         [this] {
             ASSERT_EQ(device->SetRenderTarget(0, source), GFX_OK);
             ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
         },
         true, [this] { return PatternWith(0, 0, width, height, BLUE); }},
        {"part of the source cleared",
         [this] {
             ASSERT_EQ(device->SetRenderTarget(0, source), GFX_OK);
             // Set after binding, because binding a target resets the viewport to its full size.
             ASSERT_EQ(device->SetViewport({0, 0, 8, 8, 0.0f, 1.0f}), GFX_OK);
             ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
         },
         true, [this] { return PatternWith(0, 0, 8, 8, BLUE); }},
        {"another surface copied over all of the source",
         [this] {
             GfxSurfaceRef blue;
             ASSERT_EQ(device->CreateRenderTarget(width, height, GFX_FMT_A8R8G8B8, 0, blue), GFX_OK);
             ASSERT_EQ(device->SetRenderTarget(0, blue), GFX_OK);
             ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
             FillRect(0, 0, 1, 1, BLUE); // no longer known to be of one colour
             // Overwrites the source by a copy, without it being bound as a target. The back
             // buffer must keep the earlier pattern even so.
             ASSERT_EQ(device->StretchRect(blue.get(), nullptr, source.get(), nullptr, GFX_FILTER_POINT), GFX_OK);
         },
         true, [this] { return PatternWith(0, 0, width, height, BLUE); }},
        {"part of the back buffer drawn over", [this] { FillRect(8, 8, 16, 16, BLUE); }, false,
         [this] { return PatternWith(8, 8, 16, 16, BLUE); }},
        {"all of the back buffer cleared",
         [this] { ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK); }, false,
         [this] { return PatternWith(0, 0, width, height, BLUE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh device for each case, so that no target, viewport or remembered colour carries
        // over from the last one.
        MakeDevice(32, 24);
        CopyPattern();
        EXPECT_EQ(ReadAll(device->GetBackBuffer().get()), pattern);
        c.write();
        const std::vector<uint32_t> written = c.expected();
        // Only the surface that was written may change. Testing both catches a write that reaches
        // the wrong surface as well as one that gets lost.
        EXPECT_EQ(ReadAll(source.get()), c.sourceChanged ? written : pattern);
        EXPECT_EQ(ReadAll(device->GetBackBuffer().get()), c.sourceChanged ? pattern : written);
    }
}

TEST_F(BackBufferCopyTest, TheCopyOutlivesTheSourceAndIsCopiedOnward)
{
    CopyPattern();
    GfxSurfaceRef onward;
    ASSERT_EQ(device->CreateRenderTarget(width, height, GFX_FMT_A8R8G8B8, 0, onward), GFX_OK);
    // The back buffer is now the source of a further copy, which must pass on the pattern and not
    // what it held before CopyPattern.
    ASSERT_EQ(device->StretchRect(device->GetBackBuffer().get(), nullptr, onward.get(), nullptr, GFX_FILTER_POINT),
              GFX_OK);
    EXPECT_EQ(ReadAll(onward.get()), pattern);

    // Copied once more, so that dropping the source comes directly after a whole copy.
    ASSERT_EQ(device->StretchRect(source.get(), nullptr, device->GetBackBuffer().get(), nullptr, GFX_FILTER_POINT),
              GFX_OK);
    // Gives up the test's reference to the source; the back buffer must not depend on the test
    // keeping it.
    source.reset();
    EXPECT_EQ(ReadAll(device->GetBackBuffer().get()), pattern);
    // A tiny draw changes one pixel, and all the others must still show the pattern whose source
    // the test has let go.
    FillRect(0, 0, 1, 1, BLUE);
    EXPECT_EQ(ReadAll(device->GetBackBuffer().get()), PatternWith(0, 0, 1, 1, BLUE));
}

//----------------------------------------------------------------------------
// Presenting to a window

class PresentTest : public DeviceTest
{
protected:
    // Replaces the fixture's set-up with nothing, as each test picks its own window and back
    // buffer size. `device` and `window` are not to be used before MakeDeviceWithWindow has been
    // called.
    void SetUp() override {}

    // Draws the pattern into a back buffer of w x h.
    void DrawPattern(int w, int h)
    {
        // Green takes the top quarter; below it red is on the left and blue on the right. At 32 x
        // 24 the edges are at y = 6 and x = 16. An image flipped or mirrored would put a colour in
        // the wrong place. It draws into whatever target is bound.
        ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0), GFX_OK);
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        FillRect(0, fh / 4, fw / 2, fh, RED);
        FillRect(fw / 2, fh / 4, fw, fh, BLUE);
        FillRect(0, 0, fw, fh / 4, GREEN);
    }

    // The colour at the centre of the window's cell (column, row) of a
    // 4 x 4 grid over it.
    static uint32_t Cell(const std::vector<uint32_t>& shown, int windowWidth, int windowHeight, int column, int row)
    {
        // The centre of a cell is an odd number of eighths across: for a width of 64, columns 0 to
        // 3 give 8, 24, 40 and 56. The window must be at least a few pixels each way for the cells
        // to stay apart.
        const int x = (2 * column + 1) * windowWidth / 8;
        const int y = (2 * row + 1) * windowHeight / 8;
        return shown[static_cast<size_t>(y * windowWidth + x)];
    }

    // The pattern of a back buffer of backWidth columns, as the window shows
    // it; filtering blurs its edges over about half the stretch factor.
    void ExpectPatternShown(int windowWidth, int windowHeight, int backWidth)
    {
        // Reads what the window shows now, so it reflects the last Present and not later drawing.
        const std::vector<uint32_t> shown = window->ReadWindow();
        for (int column = 0; column < 4; ++column) {
            // Cell centres are well away from the pattern's edges, so filtering does not reach
            // them and exact colours can be asked for.
            EXPECT_EQ(Cell(shown, windowWidth, windowHeight, column, 0), GREEN) << "top row, column " << column;
            for (int row = 1; row < 4; ++row)
                EXPECT_EQ(Cell(shown, windowWidth, windowHeight, column, row), column < 2 ? RED : BLUE)
                    << "column " << column << " row " << row;
        }
        // The pattern's edges land where the stretch puts them.
        const int blur = std::max(1, windowWidth / backWidth / 2);
        // Only exact green counts, so blended pixels along the edge fall outside the box. That is
        // why the bottom is compared with a tolerance: at a height of 48 it should be near row 11.
        // The outer sides have nothing to blend with and must match exactly.
        const GfxRect green = CoveredBox(shown, windowWidth, GREEN);
        EXPECT_EQ(green.top, 0);
        EXPECT_NEAR(green.bottom, windowHeight / 4 - 1, blur);
        EXPECT_EQ(green.left, 0);
        EXPECT_EQ(green.right, windowWidth - 1);
        const GfxRect blue = CoveredBox(shown, windowWidth, BLUE);
        // Blue starts at the middle of the window, give or take the blur, and reaches the last
        // row.
        EXPECT_NEAR(blue.left, windowWidth / 2, blur);
        EXPECT_EQ(blue.bottom, windowHeight - 1);
    }
};

TEST_F(PresentTest, AWindowOfTheBackBuffersSizeShowsItPixelForPixel)
{
    MakeDeviceWithWindow(32, 24, 32, 24);
    DrawPattern(32, 24);
    ASSERT_EQ(device->Present(), GFX_OK);
    EXPECT_EQ(window->swaps, 1);
    // At equal sizes nothing may be filtered or shifted, so all pixels are compared, not just
    // samples.
    EXPECT_EQ(window->ReadWindow(), ReadAll(device->GetBackBuffer().get()));
}

TEST_F(PresentTest, TheBackBufferIsStretchedToAWindowOfAnotherSize)
{
    struct Case
    {
        int windowWidth, windowHeight;
    };
    // Twice the size, a stretch that differs between the axes (2.5 across and 1.67 down), and half
    // the size.
    for (Case c : {Case{64, 48}, Case{80, 40}, Case{16, 12}}) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
        // Each size gets its own window and device, so nothing presented earlier can be mistaken
        // for the result.
        MakeDeviceWithWindow(32, 24, c.windowWidth, c.windowHeight);
        DrawPattern(32, 24);
        ASSERT_EQ(device->Present(), GFX_OK);
        ExpectPatternShown(c.windowWidth, c.windowHeight, 32);
    }
}

TEST_F(PresentTest, DrawingGoesOnIntoTheBackBufferAfterPresenting)
{
    MakeDeviceWithWindow(32, 24, 64, 48);
    DrawPattern(32, 24);
    ASSERT_EQ(device->Present(), GFX_OK);
    // Present must leave the back buffer bound for drawing; the fill would otherwise go straight
    // into the window.
    FillRect(0, 0, 32, 24, RED);
    EXPECT_EQ(Pixel(20, 2), RED) << "the back buffer, not the window, is drawn into";
    // Nothing has been presented since, so the window still shows the old pattern.
    ExpectPatternShown(64, 48, 32);
    ASSERT_EQ(device->Present(), GFX_OK);
    EXPECT_EQ(window->swaps, 2);
    // The cell at the top right was green in the first frame and turns red only with the second
    // Present.
    EXPECT_EQ(Cell(window->ReadWindow(), 64, 48, 3, 0), RED);
}

TEST_F(PresentTest, ABackBufferOfOneColourIsShownInThatColour)
{
    // One window of the back buffer's size and one twice as large, so a single colour is shown
    // both unstretched and stretched.
    for (int windowWidth : {32, 64}) {
        SCOPED_TRACE(windowWidth);
        // Keeps the 4:3 shape of the back buffer: 32 gives 24 and 64 gives 48.
        const int windowHeight = windowWidth * 3 / 4;
        MakeDeviceWithWindow(32, 24, windowWidth, windowHeight);
        ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->Present(), GFX_OK);
        // The whole window must be covered, up to its edges.
        EXPECT_EQ(CountOf(window->ReadWindow(), BLUE), windowWidth * windowHeight);

        // Drawn over, it is shown as drawn; cleared again, in one colour.
        DrawPattern(32, 24);
        // The back buffer was of one colour at the last Present. The fills in the pattern must end
        // that, or the window would be filled with a single colour again.
        ASSERT_EQ(device->Present(), GFX_OK);
        ExpectPatternShown(windowWidth, windowHeight, 32);
        ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, GREEN, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->Present(), GFX_OK);
        EXPECT_EQ(CountOf(window->ReadWindow(), GREEN), windowWidth * windowHeight);
        // Each of the three presents must swap exactly once, also those of a single colour.
        EXPECT_EQ(window->swaps, 3);
    }
}

TEST_F(PresentTest, AWholeCopyIntoTheBackBufferIsShownBeforeAndAfterItsSourceChanges)
{
    MakeDeviceWithWindow(32, 24, 32, 24);
    GfxSurfaceRef source;
    ASSERT_EQ(device->CreateRenderTarget(32, 24, GFX_FMT_A8R8G8B8, 0, source), GFX_OK);
    ASSERT_EQ(device->SetRenderTarget(0, source), GFX_OK);
    DrawPattern(32, 24);
    ASSERT_EQ(device->SetRenderTarget(0, device->GetBackBuffer()), GFX_OK);
    // The reference image comes from the source, so it is independent of the copy and of
    // presenting.
    const std::vector<uint32_t> pattern = ReadAll(source.get());
    // The second round repeats a copy whose result is already in place, and must show the same
    // image.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(device->StretchRect(source.get(), nullptr, device->GetBackBuffer().get(), nullptr, GFX_FILTER_POINT),
                  GFX_OK);
        ASSERT_EQ(device->Present(), GFX_OK);
        EXPECT_EQ(window->ReadWindow(), pattern) << "frame " << frame;
    }
    // The source cleared for the next frame: the back buffer is shown as copied.
    ASSERT_EQ(device->SetRenderTarget(0, source), GFX_OK);
    // Changes the source after it was copied. Without a new copy the next Present must still show
    // the pattern.
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLUE, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->Present(), GFX_OK);
    EXPECT_EQ(window->ReadWindow(), pattern);
    // Only this new copy brings the source's blue into the back buffer, and so into the window.
    ASSERT_EQ(device->StretchRect(source.get(), nullptr, device->GetBackBuffer().get(), nullptr, GFX_FILTER_POINT),
              GFX_OK);
    ASSERT_EQ(device->Present(), GFX_OK);
    EXPECT_EQ(CountOf(window->ReadWindow(), BLUE), 32 * 24);
}

TEST_F(PresentTest, AMultisampledBackBufferIsResolvedBeforeItIsShown)
{
    for (int windowWidth : {32, 64}) {
        SCOPED_TRACE(windowWidth);
        const int windowHeight = windowWidth * 3 / 4;
        // Made before the capability is asked for, since this fixture has no device until then.
        MakeDeviceWithWindow(16, 12, windowWidth, windowHeight, 4);
        if (device->GetCaps().maxSamples < 4)
            GTEST_SKIP() << "no 4x multisampling";
        // Makes sure that the back buffer really has four samples; with a single one the test
        // would pass without resolving anything.
        ASSERT_EQ(CGfxDevice::Describe(device->GetBackBuffer().get()).samples, 4);
        DrawPattern(16, 12);
        ASSERT_EQ(device->Present(), GFX_OK);
        // From 16 columns, a window of 64 is stretched fourfold, so the allowed blur is 64 / 16 /
        // 2 = 2 pixels.
        ExpectPatternShown(windowWidth, windowHeight, 16);
        // A larger back buffer after a reset is resolved whole.
        GfxPresentParams params = device->GetPresentParams();
        // Grows from 16 x 12 to 32 x 24. Anything still sized for the old back buffer would show
        // only part of the new pattern.
        params.backBufferWidth = 32;
        params.backBufferHeight = 24;
        ASSERT_EQ(device->Reset(params), GFX_OK);
        // The projection must fit the new size before the pattern is drawn again.
        gfxtest::SetRoomProjection(*device, 32, 24);
        DrawPattern(32, 24);
        ASSERT_EQ(device->Present(), GFX_OK);
        ExpectPatternShown(windowWidth, windowHeight, 32);
    }
}

//----------------------------------------------------------------------------
// Vertex buffers and primitive types

TEST_F(DeviceTest, EachPrimitiveTypeDrawsFromAVertexBuffer)
{
    // Room for 64 vertices; the cases below use 18 between them, so no case has to start again
    // from the front.
    GfxVertexBufferRef buffer;
    ASSERT_EQ(device->CreateVertexBuffer(64 * sizeof(VertexPosColour), true, buffer), GFX_OK);

    // `lit` pixels must be covered by the primitive and `dark` ones left alone, which tells apart
    // types that share some of their area.
    struct Case
    {
        GfxPrimitive type;
        std::vector<VertexPosColour> vertices;
        uint32_t primitives;
        std::vector<std::pair<int, int>> lit;
        std::vector<std::pair<int, int>> dark;
    };
    // Points and lines are placed at half coordinates, the centres of pixels, so rounding cannot
    // move them to a neighbour. For the strip and the fan one lit pixel lies in each of the two
    // triangles, so a missing second triangle shows.
    const Case cases[] = {
        {GFX_PT_POINTLIST, {{3.5f, 3.5f, 0, RED}, {9.5f, 2.5f, 0, RED}}, 2, {{3, 3}, {9, 2}}, {{4, 3}}},
        {GFX_PT_LINELIST, {{2, 5.5f, 0, RED}, {12, 5.5f, 0, RED}}, 1, {{4, 5}, {10, 5}}, {{4, 6}, {4, 4}}},
        {GFX_PT_LINESTRIP,
         {{2, 2.5f, 0, RED}, {12.5f, 2.5f, 0, RED}, {12.5f, 12, 0, RED}},
         2,
         {{5, 2}, {12, 8}},
         {{5, 5}}},
        {GFX_PT_TRIANGLELIST, {{0, 0, 0, RED}, {8, 0, 0, RED}, {0, 8, 0, RED}}, 1, {{1, 1}}, {{7, 7}}},
        {GFX_PT_TRIANGLESTRIP,
         {{0, 0, 0, RED}, {8, 0, 0, RED}, {0, 8, 0, RED}, {8, 8, 0, RED}},
         2,
         {{1, 1}, {7, 7}},
         {{9, 9}}},
        {GFX_PT_TRIANGLEFAN,
         {{0, 0, 0, RED}, {8, 0, 0, RED}, {8, 8, 0, RED}, {0, 8, 0, RED}},
         2,
         {{1, 6}, {6, 1}},
         {{9, 1}}},
    };
    // Each case is written after the previous ones, so the draws also start
    // at a vertex offset into the buffer.
    uint32_t cursor = 0;
    device->SetFVF(GFX_FVF_POS_COLOUR);
    for (const Case& c : cases) {
        const uint32_t bytes = static_cast<uint32_t>(c.vertices.size() * sizeof(VertexPosColour));
        // The vertices start at 0, 2, 4, 7, 10 and 14, each 16 bytes long. Only the first lock
        // discards the old contents. The later ones promise to leave alone what earlier draws may
        // still be reading, which holds because the cursor only moves forward.
        void* room = device->LockVertexBuffer(buffer.get(), cursor * 16, bytes,
                                              cursor == 0 ? GFX_LOCK_DISCARD : GFX_LOCK_NOOVERWRITE);
        ASSERT_NE(room, nullptr);
        std::memcpy(room, c.vertices.data(), bytes);
        // Must come before the draw, as drawing from a locked buffer is refused.
        ASSERT_EQ(device->UnlockVertexBuffer(buffer.get()), GFX_OK);

        device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
        // The position in the buffer goes into the stream offset, so the draw itself can start at
        // vertex 0.
        device->SetStreamSource(buffer, cursor * 16, 16);
        ASSERT_EQ(device->DrawPrimitive(c.type, 0, c.primitives), GFX_OK);
        // One pixel is read for each position, after a clear, so nothing from the case before can
        // count.
        for (auto [x, y] : c.lit)
            EXPECT_EQ(Pixel(x, y), RED) << "type " << c.type << " at " << x << "," << y;
        for (auto [x, y] : c.dark)
            EXPECT_EQ(Pixel(x, y), BLACK) << "type " << c.type << " at " << x << "," << y;
        cursor += static_cast<uint32_t>(c.vertices.size());
    }
}

TEST_F(DeviceTest, DrawingChecksTheStream)
{
    // Holds exactly three vertices, 48 bytes, which is one triangle.
    GfxVertexBufferRef buffer;
    ASSERT_EQ(device->CreateVertexBuffer(3 * 16, true, buffer), GFX_OK);
    device->SetFVF(GFX_FVF_POS_COLOUR);
    device->SetStreamSource(buffer, 0, 16);
    // Two triangles need six vertices. The draw must be refused, not read past the end of the
    // buffer.
    EXPECT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLELIST, 0, 2), GFX_ERR_INVALID_CALL);
    // Drawing nothing is allowed and is not an error.
    EXPECT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLELIST, 0, 0), GFX_OK);
    // Offset and length 0 lock the whole buffer. While it is locked, a second lock and a draw must
    // both fail.
    ASSERT_NE(device->LockVertexBuffer(buffer.get(), 0, 0, 0), nullptr);
    EXPECT_EQ(device->LockVertexBuffer(buffer.get(), 0, 0, 0), nullptr);
    EXPECT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLELIST, 0, 1), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->UnlockVertexBuffer(buffer.get()), GFX_OK);
    // 40 + 16 = 56 bytes, beyond the 48 there are. The refused lock must not leave the buffer
    // locked, since the draw below has to succeed.
    EXPECT_EQ(device->LockVertexBuffer(buffer.get(), 40, 16, 0), nullptr);
    // Taken after the refused draws, so exactly the one successful draw is measured.
    const uint64_t before = device->GetDrawCallCount();
    EXPECT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLELIST, 0, 1), GFX_OK);
    EXPECT_EQ(device->GetDrawCallCount(), before + 1);
}

TEST_F(DeviceTest, ABufferMadeAfterAnotherIsFreedIsDrawnFromItself)
{
    // GL hands the freed buffer's name to the next one; drawing must not
    // take the old attribute set-up for the new buffer.
    const VertexPosColour triangle[3] = {{0, 0, 0, RED}, {8, 0, 0, RED}, {0, 8, 0, RED}};
    device->SetFVF(GFX_FVF_POS_COLOUR);
    // The buffer lives for one round only, so the second round allocates right after the first one
    // was freed.
    for (int round = 0; round < 2; ++round) {
        GfxVertexBufferRef buffer;
        ASSERT_EQ(device->CreateVertexBuffer(sizeof(triangle), true, buffer), GFX_OK);
        // The whole buffer is locked, which here is exactly the size of the triangle.
        std::memcpy(device->LockVertexBuffer(buffer.get(), 0, 0, 0), triangle, sizeof(triangle));
        device->UnlockVertexBuffer(buffer.get());
        device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
        device->SetStreamSource(buffer, 0, 16);
        ASSERT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLELIST, 0, 1), GFX_OK);
        EXPECT_EQ(Pixel(1, 1), RED) << "round " << round;
        // Unbound before the reference goes out of scope, so that the stream does not keep the
        // buffer alive into the next round.
        device->SetStreamSource(nullptr, 0, 0);
    }
}

TEST_F(DeviceTest, CullingFollowsTheWindingSeenOnScreen)
{
    // Clockwise as seen on the screen (y down): top-left, top-right,
    // bottom-left.
    const VertexPosColour clockwise[3] = {{0, 0, 0, RED}, {16, 0, 0, RED}, {0, 16, 0, RED}};
    device->SetFVF(GFX_FVF_POS_COLOUR);
    // Each mode names the winding it removes, so CW drops this triangle and CCW keeps it. The
    // projection turns y downwards, which is why the test goes by the winding on screen and not by
    // that of the coordinates.
    const std::pair<uint32_t, bool> cases[] = {{GFX_CULL_NONE, true}, {GFX_CULL_CW, false}, {GFX_CULL_CCW, true}};
    for (auto [mode, drawn] : cases) {
        device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
        device->SetRenderState(GFX_RS_CULLMODE, mode);
        device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, clockwise, sizeof(VertexPosColour));
        // Works in both directions: the triangle must be absent when culled and present otherwise.
        EXPECT_EQ(Pixel(2, 2) == RED, drawn) << "cull mode " << mode;
    }
}

TEST_F(DeviceTest, FlatShadingTakesTheFirstVertexColour)
{
    const VertexPosColour triangle[3] = {{0, 0, 0, RED}, {16, 0, 0, GREEN}, {0, 16, 0, BLUE}};
    device->SetFVF(GFX_FVF_POS_COLOUR);
    device->SetRenderState(GFX_RS_SHADEMODE, GFX_SHADE_FLAT);
    device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, triangle, sizeof(VertexPosColour));
    // OpenGL by default takes a flat colour from the last vertex, which would make this blue. The
    // pixels are read near the green and the blue corner, where interpolation would be furthest
    // from red.
    EXPECT_EQ(Pixel(12, 1), RED);
    EXPECT_EQ(Pixel(1, 12), RED);
    device->SetRenderState(GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD);
    device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, triangle, sizeof(VertexPosColour));
    // The same triangle over the same pixels: now the colour near the green corner has to be a
    // mixture.
    EXPECT_NE(Pixel(12, 1), RED);
}

//----------------------------------------------------------------------------
// Lighting and fog

TEST_F(DeviceTest, DirectionalLightLightsFacesTurnedTowardsIt)
{
    device->SetRenderState(GFX_RS_LIGHTING, 1);
    // A grey of 0x20, small enough that the light's share can be told apart from it.
    device->SetRenderState(GFX_RS_AMBIENT, 0xFF202020);
    GfxLight light;
    light.type = GfxLight::DIRECTIONAL;
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    // A surface is lit when its normal points against this direction, so a normal of -z faces the
    // light.
    light.direction[2] = 1.0f; // shining along +z
    device->SetLight(0, light);
    device->LightEnable(0, true);
    // Builds a quad of 8 x 8 in strip order with the given normal. The vector returned lives until
    // the end of the full expression, so its data may be passed straight to the draw call but not
    // kept.
    const auto quad = [](float x, float nz) {
        return std::vector<VertexPosNormalColourUV>{{x, 0, 0, 0, 0, nz, 0xFF80C0FF, 0, 0},
                                                    {x + 8, 0, 0, 0, 0, nz, 0xFF80C0FF, 0, 0},
                                                    {x, 8, 0, 0, 0, nz, 0xFF80C0FF, 0, 0},
                                                    {x + 8, 8, 0, 0, 0, nz, 0xFF80C0FF, 0, 0}};
    };
    device->SetFVF(GFX_FVF_POS_NORMAL_COLOUR_UV);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // The normal faces the light in full, so the vertex colour is added to the ambient grey: 0x80
    // + 0x20 = 0xA0, 0xC0 + 0x20 = 0xE0, and 0xFF + 0x20 is held at 0xFF.
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad(0, -1.0f).data(), 36);
    // The normal points along the light, so its share is negative and counts as zero instead of
    // darkening the ambient grey.
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad(16, 1.0f).data(), 36);
    // Facing the light: ambient plus the full vertex colour (clamped).
    ExpectNear(Pixel(4, 4), 0xFFA0E0FF);
    // Turned away: ambient only.
    ExpectNear(Pixel(20, 4), 0xFF202020);
    // A switched-off light lights nothing.
    device->LightEnable(0, false);
    // Drawn over the lit quad, which must fall back to the ambient grey alone.
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad(0, -1.0f).data(), 36);
    ExpectNear(Pixel(4, 4), 0xFF202020);
}

TEST_F(DeviceTest, LinearFogBlendsTowardsTheFogColourWithDepth)
{
    device->SetRenderState(GFX_RS_FOGENABLE, 1);
    device->SetRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR);
    device->SetRenderState(GFX_RS_FOGCOLOR, 0xFF0000FF);
    // Render states are 32-bit integers, so a float is handed over by its bits. Converting the
    // value would pass 1 instead of the pattern 0x3F800000.
    float start = 0.0f, end = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &start, 4);
    device->SetRenderState(GFX_RS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    device->SetRenderState(GFX_RS_FOGEND, bits);
    // At depth 0, the start of the fog, the colour must be untouched and is compared exactly.
    const VertexPosColour nearQuad[4] = {{0, 0, 0.0f, RED}, {8, 0, 0.0f, RED}, {0, 8, 0.0f, RED}, {8, 8, 0.0f, RED}};
    // Halfway to the end, (1 - 0.5) / (1 - 0) = 0.5 of the red remains and the rest is fog blue,
    // giving 0xFF800080.
    const VertexPosColour halfQuad[4] = {{8, 0, 0.5f, RED}, {16, 0, 0.5f, RED}, {8, 8, 0.5f, RED}, {16, 8, 0.5f, RED}};
    device->SetFVF(GFX_FVF_POS_COLOUR);
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, nearQuad, 16);
    device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, halfQuad, 16);
    EXPECT_EQ(Pixel(4, 4), RED);
    ExpectNear(Pixel(12, 4), 0xFF800080, 2);
}

//----------------------------------------------------------------------------
// Reset and creation

TEST_F(DeviceTest, ResetMakesANewBackBufferAndKeepsTexturesAndBuffers)
{
    GfxTextureRef texture = MakeTexture(*device, 2, 1, {RED, GREEN});
    GfxVertexBufferRef buffer;
    // 128 bytes, more than the four vertices of 24 bytes need; only the 96 in use are locked and
    // filled.
    ASSERT_EQ(device->CreateVertexBuffer(128, false, buffer), GFX_OK);
    const VertexPosColourUV quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                                       {8, 0, 0, 0xFFFFFFFF, 1, 0},
                                       {0, 4, 0, 0xFFFFFFFF, 0, 1},
                                       {8, 4, 0, 0xFFFFFFFF, 1, 1}};
    void* room = device->LockVertexBuffer(buffer.get(), 0, sizeof(quad), 0);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, quad, sizeof(quad));
    device->UnlockVertexBuffer(buffer.get());
    // Set before the reset and read after it, since render states must survive.
    device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);

    // Starts from the parameters in use, so that only the size changes.
    GfxPresentParams params = device->GetPresentParams();
    params.backBufferWidth = 40;
    params.backBufferHeight = 24;
    ASSERT_EQ(device->Reset(params), GFX_OK);

    EXPECT_EQ(CGfxDevice::Describe(device->GetBackBuffer().get()).width, 40);
    EXPECT_EQ(CGfxDevice::Describe(device->GetBackBuffer().get()).height, 24);
    // The reset must bind the new back buffer as target 0 and stretch the viewport to it, so that
    // no draw goes to the old one.
    EXPECT_EQ(device->GetRenderTarget(0), device->GetBackBuffer());
    EXPECT_EQ(device->GetViewport().width, 40);
    EXPECT_EQ(device->GetRenderState(GFX_RS_ALPHABLENDENABLE), 1u);

    gfxtest::SetRoomProjection(*device, 40, 24);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetFVF(GFX_FVF_POS_COLOUR_UV);
    // The texture and the vertices date from before the reset and are not uploaded again; the draw
    // shows that their contents are still there.
    device->SetStreamSource(buffer, 0, 24);
    ASSERT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2), GFX_OK);
    // Two texels across eight pixels: column 1 reads the left one and column 6 the right one.
    EXPECT_EQ(Pixel(1, 1), RED);
    EXPECT_EQ(Pixel(6, 1), GREEN);
    // The far corner of the new size, so the clear reached all of the larger buffer.
    EXPECT_EQ(Pixel(39, 23), BLACK);

    // A refused reset must leave the device as it was, with its back buffer still 40 wide.
    params.backBufferWidth = 0;
    EXPECT_EQ(device->Reset(params), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(CGfxDevice::Describe(device->GetBackBuffer().get()).width, 40);
}

TEST(DeviceCreation, ReportsWhatTheRendererOffersAndRefusesBadParameters)
{
    std::string error;
    // Declared before the device and so destroyed after it, which keeps the context alive for as
    // long as the device may use it.
    auto context = Gfx_CreateHeadlessContext(&error);
    ASSERT_TRUE(context) << error;
    std::unique_ptr<CGfxDevice> device;
    GfxPresentParams params;
    params.backBufferWidth = 16;
    params.backBufferHeight = 16;
    // A colour format cannot serve as the depth format, so creation is refused and the output
    // stays empty.
    params.autoDepthStencilFormat = GFX_FMT_A8R8G8B8;
    EXPECT_EQ(CGfxDevice::Create(context.get(), params, device), GFX_ERR_INVALID_CALL);
    EXPECT_FALSE(device);

    // Makes the next creation fail and the one after it succeed with the same parameters, as for a
    // caller that tries again.
    Gfx_FailNextDeviceCreations(1);
    params.autoDepthStencilFormat = GFX_FMT_D16;
    EXPECT_EQ(CGfxDevice::Create(context.get(), params, device), GFX_ERR_NOT_AVAILABLE);
    ASSERT_EQ(CGfxDevice::Create(context.get(), params, device), GFX_OK);

    const GfxCaps& caps = device->GetCaps();
    EXPECT_GE(caps.maxTextureWidth, 2048);
    EXPECT_GE(caps.numSimultaneousRTs, 1);
    EXPECT_LE(caps.numSimultaneousRTs, GFX_MAX_TARGETS);
    EXPECT_STRNE(device->GetDescription(), "");
    EXPECT_TRUE(device->CheckMultiSample(0));
    // States as a new device has them, before anything is set: lighting on and counter-clockwise
    // culling. A test without the fixture has to change them itself before drawing plain quads.
    EXPECT_EQ(device->GetRenderState(GFX_RS_LIGHTING), 1u);
    EXPECT_EQ(device->GetRenderState(GFX_RS_CULLMODE), GFX_CULL_CCW);
}

TEST(DeviceCreation, ObjectsOutlivingTheirDeviceLeaveTheNextDevicesObjectsAlone)
{
    // A texture, the back buffer and a vertex buffer held past their device.
    std::string error;
    // Two contexts are used in turn; the first device and its context are gone before the second
    // pair is made.
    auto oldContext = Gfx_CreateHeadlessContext(&error);
    ASSERT_TRUE(oldContext) << error;
    GfxPresentParams params;
    params.backBufferWidth = 8;
    params.backBufferHeight = 8;
    std::unique_ptr<CGfxDevice> oldDevice;
    ASSERT_EQ(CGfxDevice::Create(oldContext.get(), params, oldDevice), GFX_OK);
    GfxTextureRef oldTexture;
    ASSERT_EQ(oldDevice->CreateTexture(4, 4, GFX_FMT_A8R8G8B8, true, oldTexture), GFX_OK);
    // The texture and a surface of it are both held, so that either can be the last to be
    // released.
    GfxSurfaceRef oldSurface = oldDevice->GetTextureSurface(oldTexture);
    GfxSurfaceRef oldBackBuffer = oldDevice->GetBackBuffer();
    GfxVertexBufferRef oldBuffer;
    ASSERT_EQ(oldDevice->CreateVertexBuffer(96, false, oldBuffer), GFX_OK);
    // The device goes before its context, while the objects it made are still held.
    oldDevice.reset();
    oldContext.reset();
    // Describing an object must work without its device, so size and format have to be stored with
    // the object.
    EXPECT_EQ(CGfxDevice::Describe(oldTexture.get()).width, 4) << "they still describe themselves";
    EXPECT_EQ(CGfxDevice::Describe(oldBackBuffer.get()).height, 8);
    EXPECT_EQ(CGfxDevice::GetVertexBufferSize(oldBuffer.get()), 96u);

    // A new device made in the same order: its context hands out the same
    // GL names again.
    auto context = Gfx_CreateHeadlessContext(&error);
    ASSERT_TRUE(context) << error;
    std::unique_ptr<CGfxDevice> device;
    ASSERT_EQ(CGfxDevice::Create(context.get(), params, device), GFX_OK);
    GfxTextureRef texture;
    // Same kind, size and order as on the old device, so that the names have the best chance of
    // matching.
    ASSERT_EQ(device->CreateTexture(4, 4, GFX_FMT_A8R8G8B8, true, texture), GFX_OK);
    const std::vector<uint32_t> green(16, GREEN);
    // Four texels of four bytes make the row distance of 16.
    ASSERT_EQ(device->UpdateTexture(texture.get(), {0, 0, 4, 4}, green.data(), 16), GFX_OK);
    GfxVertexBufferRef buffer;
    ASSERT_EQ(device->CreateVertexBuffer(96, false, buffer), GFX_OK);
    const VertexPosColourUV quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                                       {8, 0, 0, 0xFFFFFFFF, 1, 0},
                                       {0, 8, 0, 0xFFFFFFFF, 0, 1},
                                       {8, 8, 0, 0xFFFFFFFF, 1, 1}};
    std::memcpy(device->LockVertexBuffer(buffer.get(), 0, sizeof(quad), 0), quad, sizeof(quad));
    ASSERT_EQ(device->UnlockVertexBuffer(buffer.get()), GFX_OK);

    // The old objects go while the new context is current: they must not
    // delete the new device's texture, back buffer or vertex buffer.
    oldTexture.reset();
    oldSurface.reset();
    oldBackBuffer.reset();
    oldBuffer.reset();

    // There is no fixture here, so the defaults must be switched off: these vertices have no
    // normals to light, and the quad should show whatever its winding or depth.
    device->SetRenderState(GFX_RS_LIGHTING, 0);
    device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    device->SetRenderState(GFX_RS_ZENABLE, 0);
    gfxtest::SetRoomProjection(*device, 8, 8);
    ASSERT_EQ(device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0), GFX_OK);
    device->SetTexture(0, texture);
    device->SetFVF(GFX_FVF_POS_COLOUR_UV);
    // Drawn only after the old objects are gone. If releasing them had deleted an object of the
    // same name, the texture, the vertices or the back buffer would be missing now.
    device->SetStreamSource(buffer, 0, sizeof(VertexPosColourUV));
    ASSERT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2), GFX_OK);
    // Starts as zeros, so a read that wrote nothing could not pass. 8 x 8 pixels make 64, with 32
    // bytes to a row.
    std::vector<uint32_t> pixels(64, 0);
    ASSERT_EQ(device->ReadSurface(device->GetBackBuffer().get(), {0, 0, 8, 8}, pixels.data(), 32), GFX_OK);
    EXPECT_EQ(CountOf(pixels, GREEN), 64) << "the new texture and buffer drew the quad into the new back buffer";
}

TEST(VertexCounts, FollowThePrimitiveType)
{
    // With n primitives, lists need n times the vertices of one, here 5, 10 and 15. Strips and
    // fans share vertices: a line strip needs n + 1, a triangle strip or fan n + 2.
    EXPECT_EQ(Gfx_VertexCount(GFX_PT_POINTLIST, 5), 5u);
    EXPECT_EQ(Gfx_VertexCount(GFX_PT_LINELIST, 5), 10u);
    EXPECT_EQ(Gfx_VertexCount(GFX_PT_LINESTRIP, 5), 6u);
    EXPECT_EQ(Gfx_VertexCount(GFX_PT_TRIANGLELIST, 5), 15u);
    EXPECT_EQ(Gfx_VertexCount(GFX_PT_TRIANGLESTRIP, 5), 7u);
    EXPECT_EQ(Gfx_VertexCount(GFX_PT_TRIANGLEFAN, 5), 7u);
    // Position takes 12 bytes, a colour 4, texture coordinates 8 and a normal 12, making 16, 24
    // and 36. The tests above pass these strides as plain numbers, so a change to a vertex layout
    // must be carried over to them.
    EXPECT_EQ(Gfx_FvfStride(GFX_FVF_POS_COLOUR), 16u);
    EXPECT_EQ(Gfx_FvfStride(GFX_FVF_POS_COLOUR_UV), 24u);
    EXPECT_EQ(Gfx_FvfStride(GFX_FVF_POS_NORMAL_COLOUR_UV), 36u);
}

} // namespace
