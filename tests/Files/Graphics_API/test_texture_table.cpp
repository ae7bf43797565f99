// The texture table on a headless device: slots and their reuse, the
// texel sizes, the quads of textures and texture-page entries (captured
// from the batch, and drawn), entry handles, and the game data's texture
// pages made into slots by the installed page loader.
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Runner/Runner_Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using gfxtest::BackBufferPixel;

// A texture-page entry of its own (22 bytes, as in the data).
struct Entry
{
    // The arguments follow the order of the TPE field enumerators. The eleven values at two bytes
    // each make up the 22 bytes of an entry.
    Entry(int x, int y, int w, int h, int xOffset, int yOffset, int cropWidth, int cropHeight, int boundWidth,
          int boundHeight, int texture)
    {
        // The position in this list is the field number, since the loop casts the index to
        // TPE::Field. Reordering either the list or the enumerators would put values in the wrong
        // fields without a compile error.
        const int values[TPE::FIELD_COUNT] = {x,         y,          w,          h,           xOffset, yOffset,
                                              cropWidth, cropHeight, boundWidth, boundHeight, texture};
        for (int i = 0; i < TPE::FIELD_COUNT; ++i)
            tpe.Set(static_cast<TPE::Field>(i), values[i]);
    }
    TPE tpe{};
};

class TextureTable : public gfxtest::HeadlessRun
{
protected:
    // The base fixture comes up before graphics start, and the draw state is initialised last. The
    // back buffer is 32 x 32, so tests that read pixels must draw inside that range.
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        GR_Draw_Init();
    }
    void TearDown() override
    {
        // The tests hand the batch a pointer to the captured member. It is withdrawn here because
        // the fixture, and the vector with it, is destroyed after TearDown.
        GR_Batch_Capture(nullptr);
        Render_Reset();
        HeadlessRun::TearDown();
    }

    // A texture of width x height pixels, all `colour`.
    static int32_t Solid(int32_t width, int32_t height, uint32_t colour)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
        // The last argument is a size in bytes, four per pixel, not a pixel count.
        return GR_Texture_CreateFromBits(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                         static_cast<uint32_t>(pixels.size() * 4));
    }

    // Views the raw bytes of the n-th captured reservation as vertices. at() throws when fewer
    // draws were captured, so a missing draw fails the test instead of reading past the end. The
    // pointer belongs to captured and must not be used after captured.clear().
    const VertexPosColourUV* Vertices(size_t n) const
    {
        return reinterpret_cast<const VertexPosColourUV*>(captured.at(n).bytes.data());
    }

    std::vector<BatchReservation> captured;
};

// The freed slot in the middle is reused even though the new texture has another size, 8 x 8
// instead of 4 x 4. The count therefore stays at c + 1, the highest id plus one.
TEST_F(TextureTable, FreedSlotsAreHandedOutAgain)
{
    // Slot 0 is the white texture of graphics start.
    ASSERT_EQ(DeviceSettings.whiteTextureId, 0);
    ASSERT_NE(DeviceSettings.whiteTexture, nullptr);
    const int32_t a = GR_Texture_Create(4, 4, false);
    const int32_t b = GR_Texture_Create(4, 4, false);
    const int32_t c = GR_Texture_Create(4, 4, false);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    GR_Texture_Free(b);
    EXPECT_FALSE(GR_Texture_Exists(b));
    EXPECT_EQ(GR_Texture_GetRecord(b), nullptr);
    EXPECT_EQ(GR_Texture_Create(8, 8, false), b);
    EXPECT_EQ(GR_Texture_Count(), c + 1) << "a slot is never removed";
    // Ids below and beyond the table must be ignored. There is nothing to compare afterwards; the
    // test passes if the calls return.
    GR_Texture_Free(-1);
    GR_Texture_Free(1000);
}

// The value is the image size times the texel size of the texture that holds it. A 100 x 60 image
// sits in a 128 x 64 texture, which gives 100 / 128 = 0.78125 and 60 / 64 = 0.9375. Freed and
// unknown ids answer 1, so a caller that uses the result as a texture coordinate still gets a full
// extent.
TEST_F(TextureTable, TexelSizesComeFromTheTexture)
{
    const int32_t id = Solid(100, 60, 0xFFFFFFFF);
    EXPECT_DOUBLE_EQ(GR_Texture_GetWidth(id), 0.78125);
    EXPECT_DOUBLE_EQ(GR_Texture_GetHeight(id), 0.9375);
    GR_Texture_Free(id);
    EXPECT_DOUBLE_EQ(GR_Texture_GetWidth(id), 1.0);
    EXPECT_DOUBLE_EQ(GR_Texture_GetHeight(12345), 1.0);
    const int32_t target = GR_Texture_Create(100, 60, true);
    EXPECT_DOUBLE_EQ(GR_Texture_GetWidth(target), 1.0) << "a render target has its exact size";
}

// The two creators differ on failure. GR_Texture_Create keeps the slot and returns its id with no
// record behind it, while GR_Texture_CreateFromAlpha8 frees its slot and returns -1. An id that
// exists is therefore no proof of a usable texture.
TEST_F(TextureTable, AFailedCreationStillTakesASlot)
{
    GR_Shutdown(); // no device: nothing can be made
    const int32_t id = GR_Texture_Create(4, 4, false);
    EXPECT_TRUE(GR_Texture_Exists(id));
    EXPECT_EQ(GR_Texture_GetRecord(id), nullptr);
    EXPECT_DOUBLE_EQ(GR_Texture_GetWidth(id), 4.0) << "texel sizes 1 without a record";
    const uint8_t alpha[4] = {1, 2, 3, 4};
    // Taken before the failing alpha creation. Had that call kept its slot, the next id would be
    // count + 1 rather than count.
    const int32_t count = GR_Texture_Count();
    EXPECT_EQ(GR_Texture_CreateFromAlpha8(2, 2, alpha), -1);
    EXPECT_EQ(GR_Texture_Create(1, 1, false), count) << "the alpha texture's slot was given back";
}

TEST_F(TextureTable, AnAlphaMapBecomesWhitePixelsWithThatAlpha)
{
    const uint8_t alpha[6] = {0, 64, 128, 255, 1, 2};
    const int32_t id = GR_Texture_CreateFromAlpha8(3, 2, alpha);
    ASSERT_GE(id, 0);
    const CTexture* record = GR_Texture_GetRecord(id);
    ASSERT_NE(record, nullptr);
    // The 3 x 2 map lies in a 4 x 2 texture, so rows start at texels 0 and 4 and the read uses a
    // pitch of 16 bytes. Map value 5 (alpha 2) is the third of the second row, hence texel 4 + 2 =
    // 6.
    uint32_t texels[4 * 2] = {};
    ASSERT_EQ(GR_Device()->ReadSurface(GR_Device()->GetTextureSurface(record->texture).get(), {0, 0, 4, 2}, texels, 16),
              GFX_OK);
    EXPECT_EQ(texels[0], 0x00FFFFFFu);
    EXPECT_EQ(texels[1], 0x40FFFFFFu);
    EXPECT_EQ(texels[4], 0xFFFFFFFFu) << "the second row";
    EXPECT_EQ(texels[6], 0x02FFFFFFu);
}

TEST_F(TextureTable, PixelsReachTheTextureFromAnyAddress)
{
    // Words in place and bytes one past an aligned start (copied out
    // before they are sent) give the same texels.
    const uint32_t pixels[3 * 2] = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x01D0E0F0, 0x7F010203};
    for (const size_t offset : {size_t{0}, size_t{1}}) {
        // The spare four bytes leave room for the shifted copy, which ends one byte later at
        // offset 1.
        std::vector<uint8_t> bytes(sizeof(pixels) + sizeof(uint32_t));
        std::memcpy(bytes.data() + offset, pixels, sizeof(pixels));
        const int32_t id = GR_Texture_CreateFromBits(3, 2, bytes.data() + offset, sizeof(pixels));
        ASSERT_GE(id, 0);
        const CTexture* record = GR_Texture_GetRecord(id);
        ASSERT_NE(record, nullptr);
        uint32_t texels[4 * 2] = {};
        ASSERT_EQ(
            GR_Device()->ReadSurface(GR_Device()->GetTextureSurface(record->texture).get(), {0, 0, 4, 2}, texels, 16),
            GFX_OK);
        // Each row of three pixels is followed by one padding texel, because the image is 3 wide
        // and the texture 4. The padding is expected to read as 0.
        const uint32_t expected[4 * 2] = {pixels[0], pixels[1], pixels[2], 0, pixels[3], pixels[4], pixels[5], 0};
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(texels[i], expected[i]) << "offset " << offset << ", texel " << i;
    }
}

// One argument can carry three kinds of value. Plain ids resolve to themselves, -1 is a valid "no
// texture", and values from HANDLE_BASE up are looked up as entry handles, which yield both the
// entry and its texture id. Whatever matches none of these comes back with valid false.
TEST_F(TextureTable, TextureArgumentsAreIdsNoneOrEntryHandles)
{
    const int32_t id = Solid(2, 2, 0xFFFFFFFF);
    Entry entry(0, 0, 2, 2, 0, 0, 2, 2, 2, 2, id);
    const ScriptHandle handle = TPE_Handle(&entry.tpe);
    EXPECT_GE(handle, HANDLE_BASE);
    EXPECT_EQ(TPE_Handle(&entry.tpe), handle) << "one handle per entry";

    const TextureRef byId = GR_Texture_Resolve(id);
    EXPECT_TRUE(byId.valid);
    EXPECT_EQ(byId.id, id);
    const TextureRef none = GR_Texture_Resolve(-1);
    EXPECT_TRUE(none.valid);
    EXPECT_EQ(none.id, -1);
    const TextureRef byHandle = GR_Texture_Resolve(handle);
    EXPECT_TRUE(byHandle.valid);
    EXPECT_EQ(byHandle.entry, &entry.tpe);
    EXPECT_EQ(byHandle.id, id);
    EXPECT_FALSE(GR_Texture_Resolve(handle + 1).valid) << "a handle nobody made";
    EXPECT_FALSE(GR_Texture_Resolve(5000).valid);
    EXPECT_FALSE(GR_Texture_Resolve(reinterpret_cast<intptr_t>(&entry.tpe)).valid) << "never an address";

    // The handle stands for an entry on this test's stack, so it is released before the entry goes
    // out of scope.
    TPE_ReleaseHandle(&entry.tpe);
    EXPECT_FALSE(GR_Texture_Resolve(handle).valid) << "a released handle is stale";
}

//----------------------------------------------------------------------------
// Quads

TEST_F(TextureTable, AnEntryDrawnAtAPointUsesItsOffsetAndSourceRectangle)
{
    const int32_t id = Solid(16, 16, 0xFFFFFFFF);
    // Source rectangle (4, 8) of 6 x 2, offset (3, 1), drawn size 0 x 2. Drawn at (100, 50), the
    // quad starts at (103, 51) and is 1 x 2 once the zero width has become 1.
    Entry entry(4, 8, 6, 2, 3, 1, 0, 2, 10, 10, id);
    GR_Batch_Capture(&captured);
    EXPECT_TRUE(GR_TPE_Draw(&entry.tpe, 100, 50));
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].type, GFX_PT_TRIANGLELIST);
    EXPECT_EQ(captured[0].count, 6);
    EXPECT_EQ(captured[0].texture, GR_Texture_GetRecord(id));
    EXPECT_EQ(entry.tpe.Get(TPE::CROP_WIDTH), 1) << "a drawn width of 0 becomes 1 in the entry";
    const VertexPosColourUV* v = Vertices(0);
    // Two triangles in the order top-left, top-right, bottom-right, then bottom-right,
    // bottom-left, top-left. Other tests rely on this order when they index vertices 1, 2 and 4.
    const float corners[6][2] = {{103, 51}, {104, 51}, {104, 53}, {104, 53}, {103, 53}, {103, 51}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, corners[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(v[0].u, 4.0f / 16);
    EXPECT_FLOAT_EQ(v[0].v, 8.0f / 16);
    // The texture coordinates span the source width of 6, not the drawn width of 1: (4 + 6) / 16.
    // All six source columns are squeezed into one pixel.
    EXPECT_FLOAT_EQ(v[2].u, 10.0f / 16);
    EXPECT_FLOAT_EQ(v[2].v, 10.0f / 16);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);

    EXPECT_FALSE(GR_TPE_Draw(nullptr, 0, 0));
    // Texture 999 has no slot. The draw must be refused before anything is reserved in the batch,
    // which the unchanged capture count confirms.
    Entry bad(0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 999);
    EXPECT_FALSE(GR_TPE_Draw(&bad.tpe, 0, 0));
    EXPECT_EQ(captured.size(), 1u);
}

// Very small angles, in radians, take the unrotated path. Vertex 1 is the top-right corner at (10,
// 0), so its y shows whether a turn happened: at 0.02 it moves to about -0.2, and at 0.005 it
// would have been -0.05, well outside the float comparison.
TEST_F(TextureTable, RotationBoundsOfTheDrawers)
{
    const int32_t id = Solid(16, 16, 0xFFFFFFFF);
    Entry entry(0, 0, 10, 10, 0, 0, 10, 10, 10, 10, id);
    GR_Batch_Capture(&captured);
    GR_TPE_DrawExt(&entry.tpe, 0, 0, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1);
    GR_TPE_DrawGeneral(&entry.tpe, 0, 0, 10, 10, 0, 0, 1, 1, 0.005f, 0, 0, 0, 0, 1);
    GR_TPE_DrawGeneral(&entry.tpe, 0, 0, 10, 10, 0, 0, 1, 1, 0.02f, 0, 0, 0, 0, 1);
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_FLOAT_EQ(Vertices(0)[1].y, 0.0f) << "0.0005 draws unrotated";
    EXPECT_FLOAT_EQ(Vertices(1)[1].y, 0.0f) << "0.005 draws unrotated";
    EXPECT_FLOAT_EQ(Vertices(2)[1].y, static_cast<float>(-10 * std::sin(0.02f))) << "0.02 turns";
    // Positive angles turn counter-clockwise: the top-right corner goes up.
    GR_TPE_DrawExt(&entry.tpe, 0, 0, 0, 0, 1, 1, static_cast<float>(M_PI / 2), 0xFFFFFF, 1);
    // A quarter turn about the origin carries (10, 0) to (0, -10), as y grows downwards. The
    // comparison has a tolerance because the cosine of a float half pi is not exactly 0.
    EXPECT_NEAR(Vertices(3)[1].x, 0.0f, 1e-5);
    EXPECT_NEAR(Vertices(3)[1].y, -10.0f, 1e-5);
}

TEST_F(TextureTable, APartLeftOfTheDrawnRegionIsCropped)
{
    const int32_t id = Solid(64, 64, 0xFFFFFFFF);
    // The drawn region covers columns 4 to 12 of a bounding width of 16, and its pixels start at
    // source column 20.
    Entry entry(20, 0, 8, 8, 4, 0, 8, 8, 16, 8, id);
    GR_Batch_Capture(&captured);
    // The part asks for columns 0 to 10, of which 4 to 10 hold pixels. The four empty ones are cut
    // off and x moves by 4 x 2, from 100 to 108, so the visible pixels stay where they would be in
    // the full sprite.
    ASSERT_TRUE(GR_TPE_DrawPart(&entry.tpe, 0, 0, 10, 8, 100, 100, 2, 1, 0, 0xFFFFFF, 1));
    const VertexPosColourUV* v = Vertices(0);
    EXPECT_FLOAT_EQ(v[0].x, 108) << "the pivot moved by 4 x the x scale";
    EXPECT_FLOAT_EQ(v[1].x, 108 + 6 * 2) << "6 columns of the drawn region";
    EXPECT_FLOAT_EQ(v[0].u, 20.0f / 64);
    EXPECT_FLOAT_EQ(v[1].u, 26.0f / 64);

    // A part inside the region starts at its column.
    GR_TPE_DrawPart(&entry.tpe, 6, 0, 3, 8, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_FLOAT_EQ(Vertices(1)[0].x, 0);
    // Column 6 is two columns into the region, so the source starts at 20 + (6 - 4) = 22 and ends
    // three later at 25. Nothing is cropped, so x stays at 0.
    EXPECT_FLOAT_EQ(Vertices(1)[0].u, 22.0f / 64);
    EXPECT_FLOAT_EQ(Vertices(1)[1].u, 25.0f / 64);
}

TEST_F(TextureTable, TilingAcrossTheViewBounds)
{
    const int32_t id = Solid(64, 64, 0xFFFFFFFF);
    // The bounding width of 100 sets the distance between tiles, not the drawn width of 50.
    Entry entry(0, 0, 50, 20, 0, 0, 50, 20, 100, 20, id);
    GR_SetupView(0, 0, 640, 480, 0);
    // The horizontal bounds are set explicitly because the column count checked below depends on
    // them.
    Transform.GR_ViewState.left = 0;
    Transform.GR_ViewState.right = 640;
    GR_Batch_Capture(&captured);
    ASSERT_TRUE(GR_TPE_DrawTiled(&entry.tpe, 0, 0, 30, 0, 1, 1, true, false, 0, 0, 0, 0, 0xFFFFFF, 1));
    ASSERT_EQ(captured.size(), 1u);
    // Tiling steps back from x = 30 to a column at -70, so the left edge is covered, then goes on
    // in steps of 100 up to 730. All nine quads share one reservation of six vertices each.
    EXPECT_EQ(captured[0].count, 9 * 6) << "9 columns of 100";
    EXPECT_FLOAT_EQ(Vertices(0)[0].x, 30 - 100);
    EXPECT_FLOAT_EQ(Vertices(0)[6].x, 30);

    Entry empty(0, 0, 50, 20, 0, 0, 50, 20, 0, 20, id);
    EXPECT_FALSE(GR_TPE_DrawTiled(&empty.tpe, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0, 1))
        << "a bounding width of 0 would tile without end";
    // The scale shrinks the step to 100 x 0.00001 = 0.001 pixels, which would need a huge number
    // of tiles across the view.
    EXPECT_FALSE(GR_TPE_DrawTiled(&entry.tpe, 0, 0, 0, 0, 0.00001f, 1, true, true, 0, 0, 0, 0, 0, 1));

    // A whole texture tiles in fans; a tile narrower than a pixel is refused.
    captured.clear();
    const int32_t texture = Solid(10, 10, 0xFFFFFFFF);
    // A tile would be 10 x 0.05 = 0.5 pixels wide.
    EXPECT_FALSE(GR_Texture_DrawTiled(texture, 0, 0, 0, 0, 0.05f, 1, true, true, 0, 0, 100, 100, 0, 1));
    // The region 0 to 30 is passed in here rather than taken from the view. Unlike the entry's
    // tiles, each tile is a reservation of its own, hence four captures.
    ASSERT_TRUE(GR_Texture_DrawTiled(texture, 0, 0, 5, 0, 1, 1, true, false, 0, 0, 30, 10, 0, 1));
    ASSERT_EQ(captured.size(), 4u) << "columns at -5, 5, 15, 25";
    EXPECT_EQ(captured[0].type, GFX_PT_TRIANGLEFAN);
    EXPECT_FLOAT_EQ(Vertices(0)[0].x, -5);
    EXPECT_FLOAT_EQ(Vertices(3)[0].x, 25);
}

TEST_F(TextureTable, CornerCodesMarkEachVertex)
{
    const int32_t id = Solid(16, 16, 0xFFFFFFFF);
    Entry entry(0, 0, 10, 10, 0, 0, 10, 10, 10, 10, id);
    // With this flag the entry drawer overwrites bits 0 and 16 of each vertex colour with a corner
    // code. White is used because all its bits are set, so a cleared bit shows up as FE.
    Render.GR_CornerIds = true;
    GR_Batch_Capture(&captured);
    GR_TPE_DrawExt(&entry.tpe, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    GR_Texture_DrawExt(id, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const VertexPosColourUV* v = Vertices(0);
    EXPECT_EQ(v[0].colour, 0xFFFEFFFEu) << "top-left";
    EXPECT_EQ(v[1].colour, 0xFFFEFFFFu) << "top-right";
    // Just the two code bits are compared for this corner.
    EXPECT_EQ(v[2].colour & 0x10001, 0x10000u) << "bottom-right: bit 16 set, bit 0 clear";
    EXPECT_EQ(v[4].colour, 0xFFFFFFFFu) << "bottom-left";
    EXPECT_EQ(Vertices(1)[0].colour, 0xFFFFFFFFu) << "the texture's own drawer marks nothing";
}

TEST_F(TextureTable, AnEntryDrawnReachesThePixels)
{
    // A 4 x 4 page: left half red, right half green; the entry is the
    // green half, drawn at (5, 6) with an offset of (1, 0).
    std::vector<uint32_t> page(16);
    for (int i = 0; i < 16; ++i)
        page[i] = (i % 4) < 2 ? 0xFFFF0000 : 0xFF00FF00;
    const int32_t id = GR_Texture_CreateFromBits(4, 4, reinterpret_cast<const uint8_t*>(page.data()), 64);
    // The offset of 1 moves the 2 x 4 quad to columns 6 and 7, rows 6 to 9. The black pixels
    // checked at (5, 6), (8, 6) and (6, 10) lie just outside its left, right and bottom edges.
    Entry entry(2, 0, 2, 4, 1, 0, 2, 4, 4, 4, id);
    ASSERT_TRUE(Start_Frame());
    GR_Draw_Clear(0xFF000000);
    ASSERT_TRUE(GR_TPE_Draw(&entry.tpe, 5, 6));
    // Draws are held in the batch, so they must be flushed before the back buffer is read.
    GraphicsFlush();
    EXPECT_EQ(BackBufferPixel(5, 6), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(6, 6), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(7, 9), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(8, 6), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(6, 10), 0xFF000000u);
    // A part of the whole texture: its red half.
    ASSERT_TRUE(GR_Texture_DrawPart(id, 0, 0, 2, 4, 20, 20, 1, 1, 0, 0xFFFFFF, 1));
    GraphicsFlush();
    EXPECT_EQ(BackBufferPixel(20, 20), 0xFFFF0000u);
    EXPECT_EQ(BackBufferPixel(21, 23), 0xFFFF0000u);
    EXPECT_EQ(BackBufferPixel(22, 20), 0xFF000000u);
}

//----------------------------------------------------------------------------
// The game data's pages

TEST_F(TextureTable, ThePageLoaderMakesSlotsAndPatchesTheEntries)
{
    Graphics_InstallServices();
    Texture_SetPageLoader(GR_Texture_LoadPage);
    // TPAG body at 0: one entry at 8 (page 0); TXTR body at 32: one page
    // record at 40 whose "RAW " image (3 x 2) starts at 48.
    std::vector<uint8_t> data(48);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(data.data() + at, &value, 4); };
    put32(0, 1);
    put32(4, 8);
    // The last value is page number 0, which loading replaces with the slot's id. The entry's 22
    // bytes at offset 8 end at 30, before the second body at 32.
    Entry entry(1, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0);
    std::memcpy(data.data() + 8, entry.tpe.bytes, sizeof entry.tpe.bytes);
    put32(32, 1);
    put32(36, 40);
    put32(40, 0);
    put32(44, 48);
    const uint32_t header[4] = {0x20574152, 3, 2, 0};
    // The buffer is exactly 48 bytes long at this point, so appending places the header at the
    // offset stored in the page record.
    data.insert(data.end(), reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + 16);
    for (int i = 0; i < 6; ++i) {
        const uint8_t rgba[4] = {static_cast<uint8_t>(i * 40), 0x20, 0x30, 0xFF};
        data.insert(data.end(), rgba, rgba + 4);
    }
    // The view is made after the last insert, because a growing vector may move its bytes.
    const GameDataView view(data.data(), data.size());
    // The entries are read before the pages are loaded, since loading writes the new slot ids into
    // them.
    ASSERT_TRUE(Texture_ReadPageEntries(view, 0, 32));
    ASSERT_TRUE(LoadTexturePages(view, 32, static_cast<uint32_t>(data.size() - 32)));
    ASSERT_EQ(Texture_PageIds().size(), 1u);
    const int32_t id = Texture_PageIds()[0];
    EXPECT_TRUE(GR_Texture_Exists(id));
    TPE* patched = TPE_At(data.data() + 8);
    // Slot 0 is already held by the white texture, so the page's id cannot be 0 and this check
    // tells a patched entry from the original page number. The patch is made in place, inside
    // data.
    EXPECT_EQ(patched->Get(TPE::TEXTURE), id);
    const TextureEntry* slot = GR_Texture_Entry(id);
    EXPECT_EQ(slot->imageWidth, 3);
    EXPECT_EQ(slot->imageHeight, 2);
    EXPECT_FLOAT_EQ(slot->texelWidth, 0.25f) << "the page sits in a 4 x 2 texture";

    // The entry draws the page's second and third pixels.
    ASSERT_TRUE(Start_Frame());
    GR_Draw_Clear(0xFF000000);
    ASSERT_TRUE(GR_TPE_Draw(patched, 0, 0));
    GraphicsFlush();
    // The entry starts at column 1, so pixels 1 and 2 appear, with red values 40 (0x28) and 80
    // (0x50). The image stores red first, while the back buffer value has alpha on top, then red,
    // green and blue.
    EXPECT_EQ(BackBufferPixel(0, 0), 0xFF282030u);
    EXPECT_EQ(BackBufferPixel(1, 0), 0xFF502030u);
    EXPECT_EQ(BackBufferPixel(2, 0), 0xFF000000u);
    // The pages are unloaded while data, which holds the entries, is still alive. The loader is
    // then cleared so that it does not carry over into later tests.
    Texture_Unload();
    Texture_SetPageLoader(nullptr);
}

} // namespace
