// Surfaces on a headless device: ids that are never reused, the target
// stack, drawing into a surface and reading it back (and saving it), the
// screen and texture read-back with their clipping, and the buffer copies.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_BufferSurface.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Image/Image_Bitmap32.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/MemoryManager.h"
#include "TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using gfxtest::BackBufferPixel;

// Fixture giving each test a 64 x 64 headless device with a frame already open and the screen
// cleared to opaque black. The surface table, the target stack and the GUI record are program-wide
// state, so TearDown has to put them back, or one test's leftovers would decide the next one's
// results.
class Surfaces : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 64);
        GR_Draw_Init();
        // Surface_Free without force refuses the id held here, so a value left by an earlier test
        // could make an ordinary free fail.
        BuiltinRunState.applicationSurface = APPLICATION_SURFACE_NOT_CREATED;
        ASSERT_TRUE(Start_Frame());
        // Tests compare untouched screen pixels with this black to show that nothing was drawn
        // there.
        GR_Draw_Clear(0xFF000000);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, possibly with targets still set.
        // Surface_ResetTarget answers false once the stack is empty, which ends the loop.
        while (Surface_ResetTarget()) {
        }
        End_Frame(false);
        Surface_FreeAll();
        Frame_Reset();
        // One test sets the drawing flag and a projection callback here; an empty record takes
        // both away again.
        SurfaceGUI = SurfaceGUIRecord{};
        HeadlessRun::TearDown();
    }

    // The pixels of a surface (0xAARRGGBB), read back whole.
    static std::vector<uint32_t> Read(int32_t id)
    {
        // The bitmap is owned here and dies on return, so its pixels are copied out. If there is
        // no bitmap the result is empty, which is why callers that index far into it check the
        // size first.
        std::unique_ptr<TBitmap> bitmap = Surface_GetBitmap(id, 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
        std::vector<uint32_t> pixels;
        if (bitmap) {
            const uint8_t* start = bitmap->GetScanLine(0, nullptr, nullptr);
            pixels.resize(static_cast<size_t>(bitmap->GetWidth()) * bitmap->GetHeight());
            // One copy takes all the rows, which relies on them lying without gaps from row 0 at
            // four bytes a pixel. Pixel (x, y) is then at y * width + x.
            std::memcpy(pixels.data(), start, pixels.size() * 4);
        }
        return pixels;
    }
};

TEST_F(Surfaces, IdsAreNeverHandedOutTwice)
{
    const int32_t first = Surface_Create(8, 8);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(Surface_Free(first, false));
    const int32_t second = Surface_Create(8, 8);
    // If the first id is n, this one is n + 1 although n is free again, and the one made after
    // Surface_FreeAll is n + 2. A stale id held by a script therefore cannot come to name a newer
    // surface.
    EXPECT_EQ(second, first + 1);
    Surface_FreeAll();
    EXPECT_EQ(Surface_Count(), 0);
    EXPECT_EQ(Surface_Create(8, 8), second + 1) << "not even when every surface is freed";
    EXPECT_EQ(Surface_Create(8, 8, 12345), -1) << "re-making an unknown id";
    EXPECT_FALSE(Surface_Free(12345, true));
    EXPECT_EQ(Surface_GetWidth(12345), -1);
    EXPECT_EQ(Surface_GetTexture(12345), -1);
}

TEST_F(Surfaces, TheApplicationSurfaceIsFreedOnlyByForce)
{
    const int32_t id = Surface_Create(64, 48);
    BuiltinRunState.applicationSurface = id;
    EXPECT_FALSE(Surface_Free(id, false));
    EXPECT_TRUE(Surface_Exists(id));
    ASSERT_TRUE(Surface_Resize(id, 80, 60));
    // Frame keeps its own copy of the application surface's size, and a resize has to update both
    // that and the surface itself.
    EXPECT_EQ(Frame.ApplicationSurface.width, 80);
    EXPECT_EQ(Frame.ApplicationSurface.height, 60);
    EXPECT_EQ(Surface_GetWidth(id), 80);
    EXPECT_TRUE(Surface_Free(id, true));
    Surface_FreeAll();
    // Checked after both the forced free and Surface_FreeAll: the global must not go on naming a
    // surface that is gone.
    EXPECT_EQ(BuiltinRunState.applicationSurface, APPLICATION_SURFACE_NOT_CREATED);
}

TEST_F(Surfaces, TargetsStackUpToEightLevels)
{
    const int32_t a = Surface_Create(8, 8);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, a));
    EXPECT_EQ(Surface_StackDepth(), 1) << "the same surface again pushes nothing";
    EXPECT_EQ(Transform.GR_ViewState.viewportWidth, 8);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Transform.GR_ViewState.viewportWidth, 64) << "the saved viewport comes back";
    EXPECT_FALSE(Surface_ResetTarget()) << "nothing set";

    std::vector<int32_t> ids;
    // One surface more than the stack has levels. They must differ, since setting the current
    // target again pushes nothing and the stack would never fill.
    for (int i = 0; i < 9; ++i)
        ids.push_back(Surface_Create(4, 4));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(Surface_SetTarget(0, ids[i])) << i;
    test::RunErrorCapture errors;
    EXPECT_FALSE(Surface_SetTarget(0, ids[8]));
    ASSERT_NE(ScriptError.ErrorLastText, nullptr);
    EXPECT_STREQ(ScriptError.ErrorLastText,
                 "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    // The refused ninth set leaves the depth alone, so exactly eight resets succeed below.
    EXPECT_EQ(Surface_StackDepth(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Surface_ResetTarget()) << i;
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Surface_CurrentTarget(0), -1);

    // Target 1 pushes no frame; the reset of the enclosing set restores it.
    ASSERT_TRUE(Surface_SetTarget(0, ids[0]));
    ASSERT_TRUE(Surface_SetTarget(1, ids[1]));
    EXPECT_EQ(Surface_StackDepth(), 1);
    EXPECT_EQ(Surface_CurrentTarget(1), ids[1]);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_CurrentTarget(1), -1);
    // Looks at the device layer as well: the surface id and the bound texture record are tracked
    // separately and must both be cleared.
    EXPECT_EQ(GR_D3D_BoundTarget(1), nullptr);
}

// Inside the GUI layer a reset sets the GUI's projection, which is handed
// the saved view; without frame drawing's projection (the null back end)
// the saved view comes back as outside the layer.
TEST_F(Surfaces, AResetInsideTheGUILayerSetsItsProjection)
{
    const int32_t a = Surface_Create(8, 8);
    // No projection callback is set yet, so this first reset takes the fallback and restores the
    // saved 64-wide view.
    SurfaceGUI.drawing = true;
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Transform.GR_ViewState.viewportWidth, 64);

    // Static, so that the lambda can write to it without a capture.
    static int32_t handedWidth = 0;
    SurfaceGUI.setProjection = [](const SurfaceSavedView& saved) {
        handedWidth = saved.viewport[2];
        // 32 is neither the surface's size (8) nor the screen's (64), so finding it after the
        // reset shows that the callback's viewport was the last one set.
        GR_SetViewport(0, 0, 32, 32);
    };
    ASSERT_TRUE(Surface_SetTarget(0, a));
    EXPECT_EQ(Transform.GR_ViewState.viewportWidth, 8);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(handedWidth, 64);
    EXPECT_EQ(Transform.GR_ViewState.viewportWidth, 32);
}

TEST_F(Surfaces, ASurfaceDrawnIntoIsReadBackAndSaved)
{
    test::FileRoots roots;
    const int32_t id = Surface_Create(16, 8);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    // Drawing colours have red in the low byte, while Read answers 0xAARRGGBB: this red comes back
    // as 0xFFFF0000.
    GR_Draw_Clear(0xFF0000FF); // red
    GR_Draw_SetColour(0x00FF00);
    // Both corners belong to the rectangle: (2, 1) and (5, 3) turn green, and (5, 4) just below
    // stays red.
    GR_Draw_Rectangle(2, 1, 5, 3, 0);
    ASSERT_TRUE(Surface_ResetTarget());
    const std::vector<uint32_t> pixels = Read(id);
    ASSERT_EQ(pixels.size(), 16u * 8u);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1 * 16 + 2], 0xFF00FF00u);
    EXPECT_EQ(pixels[3 * 16 + 5], 0xFF00FF00u);
    EXPECT_EQ(pixels[4 * 16 + 5], 0xFFFF0000u);
    EXPECT_EQ(BackBufferPixel(2, 1), 0xFF000000u) << "the screen was not drawn on";

    // Saved as a PNG, through the bitmap's byte order for PNG output.
    std::unique_ptr<TBitmap> grabbed = Surface_GetBitmap(id, 0, 0, 16, 8);
    ASSERT_TRUE(grabbed);
    const CBitmap32 bitmap(*grabbed, false, false, true);
    std::unique_ptr<TBitmap> rgba = bitmap.ToTBitmap();
    ASSERT_TRUE(write_png_file("surface.png", rgba->GetScanLine(0, nullptr, nullptr), 16, 8));
    const std::string text = test::ReadFile(roots.save + "surface.png");
    int width = 0, height = 0;
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(imagemaker::ReadPngRgba({text.begin(), text.end()}, &width, &height, &decoded));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(decoded[0], 0xFF);
    EXPECT_EQ(decoded[1], 0x00);
    // The decoded bytes run red, green, blue, alpha. Pixel (2, 1) starts at (1 * 16 + 2) * 4 = 72,
    // so its green is byte 73.
    EXPECT_EQ(decoded[(1 * 16 + 2) * 4 + 1], 0xFF) << "green at (2, 1)";
    EXPECT_EQ(decoded[(1 * 16 + 2) * 4 + 0], 0x00);
}

TEST_F(Surfaces, SurfacesDrawThroughTheTexturedQuads)
{
    const int32_t id = gfxtest::FilledSurface(4, 4, 0xFF0000FF);
    ASSERT_TRUE(Surface_Draw(id, 10, 10));
    EXPECT_FALSE(Surface_DrawStretched(id, 30, 30, 0, 8, 0xFFFFFF, 1)) << "width 0 draws nothing";
    ASSERT_TRUE(Surface_DrawStretched(id, 30, 30, 8, 2, 0xFFFFFF, 1));
    EXPECT_FALSE(Surface_Draw(id + 100, 0, 0));
    // Surface draws are batched as quads, so they must be flushed before the back buffer can show
    // them.
    GraphicsFlush();
    EXPECT_EQ(BackBufferPixel(10, 10), 0xFF0000FFu);
    // Four pixels from 10 cover 10 to 13, so 14 is still background. The stretched copy covers x
    // 30 to 37 and y 30 to 31.
    EXPECT_EQ(BackBufferPixel(13, 13), 0xFF0000FFu);
    EXPECT_EQ(BackBufferPixel(14, 13), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(37, 31), 0xFF0000FFu);
    EXPECT_EQ(BackBufferPixel(38, 31), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(37, 32), 0xFF000000u);
}

TEST_F(Surfaces, FreeingTheCurrentTargetResetsItFirst)
{
    const int32_t id = Surface_Create(8, 8);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    // Being the current target does not block an unforced free. The target is reset on the way, so
    // the stack keeps no entry for a dead surface and the screen's viewport returns.
    EXPECT_TRUE(Surface_Free(id, false));
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Surface_CurrentTarget(0), -1);
    EXPECT_EQ(Transform.GR_ViewState.viewportWidth, 64);
}

TEST_F(Surfaces, ScreenReadBackIsClippedAndAnsweredAsScriptColour)
{
    GR_Draw_Clear(0xFF0000FF); // red over the whole screen
    GraphicsFlush();
    EXPECT_EQ(GR_GetPixel(3, 3), 0xFF0000FFu) << "0xFFFF0000 turned into 0xAABBGGRR";

    // The size goes in as the wanted one and comes out as the clipped one: 20 from corner 10
    // within a limit of 16 leaves 6.
    int32_t width = 20, height = 20;
    uint32_t* block = GR_D3D_ReadScreen(16, 16, 10, 10, &width, &height);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 6);
    // The last of 6 * 6 pixels. The block keeps the device's 0xAARRGGBB order, unlike GR_GetPixel.
    EXPECT_EQ(block[35], 0xFFFF0000u);
    // The block belongs to the caller, who has to release it with FreeMemory.
    FreeMemory(block);
    width = height = 5;
    // A corner at the limit itself leaves no columns, which gives no block rather than an empty
    // one.
    EXPECT_EQ(GR_D3D_ReadScreen(16, 16, 16, 0, &width, &height), nullptr);

    // The grab: a negative corner is raised to 0, the size kept, then cut
    // to the view's size.
    std::unique_ptr<TBitmap> grabbed = GR_GrabScreenBitmap(-10, -10, 50, 50);
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->GetWidth(), 50);
    EXPECT_EQ(grabbed->GetFormat(), BITMAP_FORMAT_32);
    uint32_t first = 0;
    std::memcpy(&first, grabbed->GetScanLine(0, nullptr, nullptr), 4);
    EXPECT_EQ(first, 0xFFFF0000u);
    EXPECT_EQ(GR_GrabScreenBitmap(40, 40, 100, 100)->GetWidth(),
              Transform.GR_ViewState.right - Transform.GR_ViewState.left - 40);
    EXPECT_EQ(GR_GrabScreenBitmap(0, 0, 0, 5), nullptr);

    // Read-back follows target 0.
    const int32_t surface = gfxtest::FilledSurface(4, 4, 0xFF00FF00);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    // Green reads the same in either channel order, so this shows only which target was read: the
    // screen is still red.
    EXPECT_EQ(GR_GetPixel(1, 1), 0xFF00FF00u);
    ASSERT_TRUE(Surface_ResetTarget());
}

TEST_F(Surfaces, TexturesAreWrittenReadAndCopiedWithClipping)
{
    const int32_t a = gfxtest::FilledSurface(8, 8, 0xFF000000);
    const int32_t b = gfxtest::FilledSurface(8, 8, 0xFFFFFFFF);
    CTexture* ta = GR_Texture_GetRecord(Surface_GetTexture(a));
    CTexture* tb = GR_Texture_GetRecord(Surface_GetTexture(b));
    std::vector<uint32_t> square(4, 0xFF123456);
    GR_D3D_WriteTexture(square.data(), ta, 6, 6, 2, 2);
    // Only 2 x 2 of the 4 x 4 asked for lie inside the 8 x 8 texture. The block keeps the asked
    // width as its row length, so texel (7, 7) is at index 4 + 1.
    uint32_t* block = GR_D3D_ReadTexture(ta, 6, 6, 4, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0xFF123456u);
    EXPECT_EQ(block[4 + 1], 0xFF123456u);
    EXPECT_EQ(block[2], 0u) << "past the texture: the block stays zero";
    FreeMemory(block);
    EXPECT_EQ(GR_D3D_ReadTexture(ta, 8, 0, 4, 4), nullptr);

    // A negative source x: 20 wide from x -5 copies 15 columns to dx + 5.
    GR_D3D_CopyTexture(ta, 0, 0, tb, -5, 0, 20, 1);
    const std::vector<uint32_t> pixels = Read(a);
    EXPECT_EQ(pixels[4], 0xFF000000u);
    EXPECT_EQ(pixels[5], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[7], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[8 + 5], 0xFF000000u);
}

TEST_F(Surfaces, BuffersCopyASurfacesPixels)
{
    const int32_t id = gfxtest::FilledSurface(2, 2, 0xFF102030);
    Buffer_Standard buffer(64, BUFFER_FIXED, 1);
    // Offset 4 and a gap of 8 after each row: row 0 fills bytes 4 to 11 and row 1 starts at 4 + 8
    // + 8 = 20.
    Buffer_GetSurface(buffer, id, 0, 4, 8);
    const uint8_t* data = buffer.GetData();
    EXPECT_EQ(data[4], 0x30) << "blue, green, red, alpha";
    EXPECT_EQ(data[6], 0x10);
    EXPECT_EQ(data[7], 0xFF);
    EXPECT_EQ(data[4 + 8 + 8], 0x30) << "the second row after the gap";
    Buffer_GetSurface(buffer, id + 100, 0, 0, 0); // unknown: nothing

    Buffer_Standard pixels(16, BUFFER_FIXED, 1);
    const uint32_t values[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80FFFFFF};
    std::memcpy(pixels.GetData(), values, 16);
    Buffer_SetSurface(pixels, id, 0, 0);
    // The words arrive unchanged, the half-transparent alpha of the last one included, so no
    // channels are swapped on this path.
    EXPECT_EQ(Read(id), std::vector<uint32_t>(values, values + 4));
    Buffer_Standard small(8, BUFFER_FIXED, 1);
    // A 2 x 2 surface needs 16 bytes and the buffer has 8. The call copies nothing at all, not
    // even the one row that would fit.
    Buffer_SetSurface(small, id, 0, 0); // too few bytes: nothing
    EXPECT_EQ(Read(id)[0], 0xFF0000FFu);
}

} // namespace
