// The primitive batch and the vertex-buffer pool on a headless device: how
// reservations merge into draw calls, how buffers rest between frames, and
// what reaches the pixels.
#include "GraphicsTestSupport.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"

#include <vector>

namespace {

using gfxtest::HeadlessRun;

// Opens a frame on a black 32x32 back buffer and notes both draw counters, so that each test
// counts only its own draws. Calls reads the batch's counter and DeviceCalls the device's.
class Batch : public HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        ASSERT_TRUE(Start_Frame());
        GR_D3D_Clear(0xFF000000, 1.0f, 0, GR_CLEAR_COLOUR);
        // Anything still pending is drawn before the counters are noted, so it cannot be added to
        // a test's count.
        GraphicsFlush();
        calls = PrimitiveBatch.drawCalls;
        deviceCalls = GR_Device()->GetDrawCallCount();
    }

    int32_t Calls() const { return PrimitiveBatch.drawCalls - calls; }
    uint64_t DeviceCalls() const { return GR_Device()->GetDrawCallCount() - deviceCalls; }

    static uint32_t Pixel(int x, int y)
    {
        uint32_t pixel = 0;
        CGfxDevice* device = GR_Device();
        EXPECT_EQ(device->ReadSurface(device->GetBackBuffer().get(), {x, y, x + 1, y + 1}, &pixel, 4), GFX_OK);
        return pixel;
    }

    int32_t calls = 0;
    uint64_t deviceCalls = 0;
};

// A quad of six textured vertices over (x1, y1)-(x2, y2), texture 0..1.
void TexturedQuad(CTexture* texture, float x1, float y1, float x2, float y2, uint32_t colour = 0xFFFFFFFF)
{
    // The six vertices form two separate triangles, 0-1-2 and 3-4-5, which share the diagonal from
    // (x1, y1) to (x2, y2). The memory belongs to the batch and is filled before the next flush.
    auto* v = static_cast<VertexPosColourUV*>(GR_Batch_Reserve(4, texture, VERTEX_POS_COLOUR_UV, 6));
    v[0] = {x1, y1, 0, colour, 0, 0};
    v[1] = {x2, y1, 0, colour, 1, 0};
    v[2] = {x2, y2, 0, colour, 1, 1};
    v[3] = {x2, y2, 0, colour, 1, 1};
    v[4] = {x1, y2, 0, colour, 0, 1};
    v[5] = {x1, y1, 0, colour, 0, 0};
}

// The corners run top left, top right, bottom left, bottom right, so four vertices make a 4x4
// square of two triangles, and two give only its top edge.
void Strip(int32_t n, float x, uint32_t colour)
{
    auto* v = static_cast<VertexPosColour*>(GR_Batch_Reserve(5, nullptr, VERTEX_POS_COLOUR, n));
    const VertexPosColour corners[4] = {
        {x, 0, 0, colour}, {x + 4, 0, 0, colour}, {x, 4, 0, colour}, {x + 4, 4, 0, colour}};
    for (int32_t i = 0; i < n; ++i)
        v[i] = corners[i % 4];
}

// Both quads agree in type, texture and layout, so the second joins the first and nothing is drawn
// until the flush. One pixel is checked in each quad.
TEST_F(Batch, MatchingReservationsShareOneDrawCall)
{
    TexturedQuad(nullptr, 0, 0, 4, 4);
    TexturedQuad(nullptr, 4, 0, 8, 4);
    EXPECT_EQ(Calls(), 0);
    GraphicsFlush();
    EXPECT_EQ(Calls(), 1);
    EXPECT_EQ(DeviceCalls(), 1u);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(6, 2), 0xFFFFFFFFu);
}

// The waiting quad has to be drawn under the old blend mode, so the count is already 1 before the
// explicit flush, which then draws the second quad.
TEST_F(Batch, AStateSetBetweenReservationsSplitsTheBatch)
{
    TexturedQuad(nullptr, 0, 0, 4, 4);
    GR_SetBlendMode(1);
    TexturedQuad(nullptr, 4, 0, 8, 4);
    EXPECT_EQ(Calls(), 1) << "the first batch is drawn before the state goes out";
    GraphicsFlush();
    EXPECT_EQ(Calls(), 2);
}

// Joining two strips of 4 into one of 8 would make 6 triangles instead of 2 + 2, the extra ones
// bridging the gap between the squares. Hence one draw call for each strip.
TEST_F(Batch, StripsAreNeverExtendedAndTooShortOnesDrawNothing)
{
    Strip(4, 0, 0xFF0000FF);
    Strip(4, 8, 0xFF0000FF);
    GraphicsFlush();
    EXPECT_EQ(Calls(), 2);

    // Two vertices make no triangle; the triangles that follow must not
    // take them for their own first vertices.
    Strip(2, 16, 0xFFFF0000);
    GraphicsFlush();
    EXPECT_EQ(Calls(), 2);
    auto* v = static_cast<VertexPosColour*>(GR_Batch_Reserve(5, nullptr, VERTEX_POS_COLOUR, 4));
    v[0] = {24, 0, 0, 0xFF00FF00};
    v[1] = {28, 0, 0, 0xFF00FF00};
    v[2] = {24, 4, 0, 0xFF00FF00};
    v[3] = {28, 4, 0, 0xFF00FF00};
    GraphicsFlush();
    EXPECT_EQ(Calls(), 3);
    // The first pixel lies in the green square from x = 24; the second lies where the two-vertex
    // strip was put, and still shows the black of SetUp.
    EXPECT_EQ(Pixel(25, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(17, 1), 0xFF000000u);
}

// With one texture, 1000 quads (6000 vertices) merge into a single call. Alternating a and b
// changes the texture at every quad, so none can merge and 1000 calls are added.
TEST_F(Batch, RunsOfQuadsDrawOncePerTextureChange)
{
    CTexture* a = GR_D3D_CreateTexture(4, 4, 1, 0, TEXTURE_FORMAT_A8R8G8B8);
    CTexture* b = GR_D3D_CreateTexture(4, 4, 1, 0, TEXTURE_FORMAT_A8R8G8B8);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 1000; ++i)
        TexturedQuad(a, 0, 0, 2, 2);
    GraphicsFlush();
    EXPECT_EQ(Calls(), 1);
    for (int i = 0; i < 1000; ++i)
        TexturedQuad(i % 2 == 0 ? a : b, 0, 0, 2, 2);
    GraphicsFlush();
    EXPECT_EQ(Calls(), 1 + 1000);
    GR_D3D_FreeTexture(a);
    GR_D3D_FreeTexture(b);
}

TEST_F(Batch, ABatchLargerThanTheRoomLeftGoesToANewBuffer)
{
    const int32_t before = GR_VertexBufferCount();
    // Asks for 16387 vertices and writes the last one, index 16386, to show that the whole range
    // can be written.
    auto* v = static_cast<VertexPosColour*>(GR_Batch_Reserve(4, nullptr, VERTEX_POS_COLOUR, 0x4000 + 3));
    v[0x4000 + 2] = {0, 0, 0, 0};
    ASSERT_NE(PrimitiveBatch.buffer, nullptr);
    EXPECT_EQ(PrimitiveBatch.buffer->capacity, 0x4000u + 3) << "exactly as many vertices as asked";
    EXPECT_EQ(GR_VertexBufferCount(), before + 1);
    GraphicsFlush();
    EXPECT_EQ(DeviceCalls(), 1u);

    // Taking back what was not written.
    GR_Batch_Reserve(4, nullptr, VERTEX_POS_COLOUR, 6);
    const uint32_t cursor = PrimitiveBatch.buffer->writeCursor;
    GR_Batch_Unreserve(3);
    EXPECT_EQ(PrimitiveBatch.buffer->writeCursor, cursor - 3);
}

// A buffer used in frame k is passed over in k+1 to k+4 and handed out again in k+5. Every frame
// draws a quad because the batch picks a buffer only when something is reserved.
TEST_F(Batch, ABufferRestsForFourFramesAfterItsLastUse)
{
    TexturedQuad(nullptr, 0, 0, 2, 2);
    const DeviceVertexBuffer* used = PrimitiveBatch.buffer;
    ASSERT_TRUE(End_Frame(false));
    for (int frame = 1; frame <= 4; ++frame) {
        ASSERT_TRUE(Start_Frame());
        TexturedQuad(nullptr, 0, 0, 2, 2);
        EXPECT_NE(PrimitiveBatch.buffer, used) << "frame k+" << frame;
        ASSERT_TRUE(End_Frame(false));
    }
    ASSERT_TRUE(Start_Frame());
    TexturedQuad(nullptr, 0, 0, 2, 2);
    EXPECT_EQ(PrimitiveBatch.buffer, used) << "frame k+5";
    EXPECT_EQ(PrimitiveBatch.buffer->lockStart, 0u) << "filled from the front again";
    ASSERT_TRUE(End_Frame(false));
}

TEST_F(Batch, SmallBuffersAreAbandonedAfterEachDraw)
{
    DeviceSettings.smallVertexBuffers = true;
    TexturedQuad(nullptr, 0, 0, 2, 2);
    DeviceVertexBuffer* buffer = PrimitiveBatch.buffer;
    GraphicsFlush();
    // A cursor at the capacity leaves no room, so no later reservation can fit and the next one
    // needs another buffer.
    EXPECT_EQ(buffer->writeCursor, buffer->capacity);
    ASSERT_TRUE(End_Frame(false));
    ASSERT_TRUE(Start_Frame());
    Strip(4, 0, 0xFFFFFFFF);
    EXPECT_EQ(PrimitiveBatch.buffer->capacity, 0x1000u) << "new buffers are small from the next frame on";
    ASSERT_TRUE(End_Frame(false));
    DeviceSettings.smallVertexBuffers = false;
}

// The values 16, 24 and 36 stand for themselves. For the other formats the sizes add up: 0x42
// takes 16 bytes, the 0x100 bit adds 8 to give 24 for 0x142, and the 0x10 bit adds 12 to give 36
// for 0x152. Format 0 has no stride.
TEST_F(Batch, VertexStridesFollowTheLayout)
{
    const std::pair<int32_t, uint32_t> cases[] = {
        {16, 16}, {24, 24}, {36, 36}, {0x42, 16}, {0x142, 24}, {0x152, 36}, {0x44, 20}, {0x102, 20}, {0x000, 0},
    };
    for (auto [format, stride] : cases)
        EXPECT_EQ(GR_VertexStride(format), stride) << format;
    EXPECT_EQ(GR_Batch_MaxVertices(), 65536);
}

TEST_F(Batch, AFrozenBufferDrawsItsVertices)
{
    DeviceVertexBuffer frozen;
    ASSERT_TRUE(frozen.Create(GFX_FVF_POS_COLOUR, 6, 0));
    EXPECT_EQ(frozen.capacity, 6u);
    EXPECT_EQ(frozen.flags & VERTEX_BUFFER_DYNAMIC, 0u);
    const VertexPosColour quad[6] = {{8, 8, 0, 0xFF00FFFF},   {12, 8, 0, 0xFF00FFFF}, {12, 12, 0, 0xFF00FFFF},
                                     {12, 12, 0, 0xFF00FFFF}, {8, 12, 0, 0xFF00FFFF}, {8, 8, 0, 0xFF00FFFF}};
    // Six vertices of 16 bytes make 96, and 160 are offered. The cut also keeps the copy from
    // reading past the end of quad.
    frozen.Update(quad, sizeof(quad) + 64); // more than it holds: cut to its size
    EXPECT_TRUE(GR_VertexBufferValid());
    GR_DrawVertexBuffer(4, 6, nullptr, &frozen);
    EXPECT_EQ(Calls(), 1);
    EXPECT_EQ(Pixel(9, 9), 0xFF00FFFFu);
    // A count of zero or a null buffer draws nothing, so the counter stays at 1.
    GR_DrawVertexBuffer(4, 0, nullptr, &frozen);
    GR_DrawVertexBuffer(4, 6, nullptr, nullptr);
    EXPECT_EQ(Calls(), 1);
    // Released by hand while the device still exists, since TearDown shuts it down after the test
    // body.
    frozen.Release();
}

// The quad covers 2x2 pixels with 2x2 texels, so each pixel must show exactly one texel,
// unblended; texels[2] starts the second row. Pixels (6, 6) and (4, 8) lie on the right and bottom
// edges, which are not filled.
TEST_F(Batch, ATexturedQuadMapsTexelsToPixels)
{
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    CTexture* texture = GR_D3D_CreateTextureFromPixels(texels, 2, 2, nullptr);
    ASSERT_NE(texture, nullptr);
    TexturedQuad(texture, 4, 6, 6, 8);
    GraphicsFlush();
    EXPECT_EQ(Pixel(4, 6), texels[0]);
    EXPECT_EQ(Pixel(5, 6), texels[1]);
    EXPECT_EQ(Pixel(4, 7), texels[2]);
    EXPECT_EQ(Pixel(5, 7), texels[3]);
    EXPECT_EQ(Pixel(6, 6), 0xFF000000u);
    EXPECT_EQ(Pixel(4, 8), 0xFF000000u);
    GR_D3D_FreeTexture(texture);
}

// The texture is freed while the quad still waits in the batch. The batch has to drop its pointer,
// and the quad then shows its white vertex colour instead of the red texel.
TEST_F(Batch, AFreedTextureIsNoLongerTheBatchs)
{
    const uint32_t red = 0xFFFF0000;
    CTexture* texture = GR_D3D_CreateTextureFromPixels(&red, 1, 1, nullptr);
    TexturedQuad(texture, 0, 0, 4, 4);
    GR_D3D_FreeTexture(texture);
    EXPECT_EQ(PrimitiveBatch.texture, nullptr);
    GraphicsFlush();
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu) << "drawn without a texture";
}

// Runs on the plain fixture without StartGraphics. Reserve still returns memory that can be
// written up to the last vertex, so callers need no null check, and the flush leaves type at -1,
// with no batch waiting.
TEST_F(HeadlessRun, WithoutADeviceReservationsGoNowhere)
{
    auto* v = static_cast<VertexPosColour*>(GR_Batch_Reserve(4, nullptr, VERTEX_POS_COLOUR, 6));
    ASSERT_NE(v, nullptr);
    v[5] = {1, 2, 3, 4};
    GraphicsFlush();
    EXPECT_EQ(PrimitiveBatch.type, -1);
}

} // namespace
