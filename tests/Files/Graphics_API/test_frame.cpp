// The frame cycle, the clears (normal and drawn) and the screen size, on a
// headless device read back.
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Runner_Texture.h"
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Run/Run_Step.h"
#include "Platform/RuntimeHooks.h"

#include <vector>

namespace {

using gfxtest::HeadlessRun;

// Copies the back buffer row by row without padding, so the pixel (x, y) is at y * width + x. It
// does not flush the batch: geometry still waiting is missing from the result, and callers flush
// first when they want it. If the read fails the expectation reports it and the pixels stay 0.
std::vector<uint32_t> BackBufferPixels()
{
    CGfxDevice* device = GR_Device();
    const GfxSurfaceDesc desc = CGfxDevice::Describe(device->GetBackBuffer().get());
    std::vector<uint32_t> pixels(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height));
    // The pitch is in bytes: a buffer 24 pixels wide has rows of 96.
    EXPECT_EQ(device->ReadSurface(device->GetBackBuffer().get(), {0, 0, desc.width, desc.height}, pixels.data(),
                                  desc.width * 4),
              GFX_OK);
    return pixels;
}

// Reads a one-pixel rectangle, so it is cheaper than the whole buffer for a single check. Like the
// full read it sees only what has already been drawn, and gives 0 when the read fails.
uint32_t Pixel(int x, int y)
{
    uint32_t pixel = 0;
    CGfxDevice* device = GR_Device();
    EXPECT_EQ(device->ReadSurface(device->GetBackBuffer().get(), {x, y, x + 1, y + 1}, &pixel, 4), GFX_OK);
    return pixel;
}

// A quad over the room rectangle at depth z (room units of the 2D view).
void Quad(float x1, float y1, float x2, float y2, float z, uint32_t argb)
{
    // Asks the batch for room for six vertices and writes straight into it, so nothing reaches the
    // device before a flush. The two triangles share the corners (x1, y1) and (x2, y2), which is
    // why those are written twice.
    auto* v = static_cast<VertexPosColour*>(GR_Batch_Reserve(4, nullptr, VERTEX_POS_COLOUR, 6));
    v[0] = {x1, y1, z, argb};
    v[1] = {x2, y1, z, argb};
    v[2] = {x2, y2, z, argb};
    v[3] = {x2, y2, z, argb};
    v[4] = {x1, y2, z, argb};
    v[5] = {x1, y1, z, argb};
}

// Runs every test of the suite twice, once with the device's own clear and once with the drawn
// one. Both must give the same pixels, so the tests never ask which of the two is in use.
class Clears : public HeadlessRun, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(24, 16);
        // Set after the start, so that the parameter and not the start has the last word.
        DeviceSettings.manualClears = GetParam();
        // The scene is left open for the test, because a clear outside a scene does nothing.
        ASSERT_TRUE(Start_Frame());
    }
};

// The frame every clear test draws: a background, then per-view clears of
// the two halves, one of them only through a smaller viewport.
std::vector<uint32_t> ClearTwoViews()
{
    // Clear colours have blue in the high colour byte and red in the low one, while the back
    // buffer is read as ARGB. So 0xFF0000FF is red here and comes back as 0xFFFF0000, and
    // 0x80FF0000 comes back as 0x800000FF.
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, GR_CLEAR_COLOUR | GR_CLEAR_DEPTH); // red
    GR_SetViewport(0, 0, 12, 16);
    GR_D3D_Clear(0xFF00FF00, 1.0f, 0, GR_CLEAR_COLOUR); // green, left view
    // Covers columns 14 to 21 and rows 2 to 9 only, so the red of the first clear must remain in
    // columns 12 and 13 and around the rectangle.
    GR_SetViewport(14, 2, 8, 8);
    GR_D3D_Clear(0x80FF0000, 1.0f, 0, GR_CLEAR_COLOUR); // half-transparent blue, right
    // Puts the full viewport back, so that a second call starts as the first one did.
    GR_SetViewport(0, 0, 24, 16);
    // Drawn clears may still be waiting in the batch, and the read does not flush it.
    GraphicsFlush();
    return BackBufferPixels();
}

TEST_P(Clears, EachClearCoversItsViewportOnly)
{
    const std::vector<uint32_t> pixels = ClearTwoViews();
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 24 + x)]; };
    EXPECT_EQ(at(0, 0), 0xFF00FF00u);
    EXPECT_EQ(at(11, 15), 0xFF00FF00u);
    EXPECT_EQ(at(12, 0), 0xFFFF0000u) << "between the views";
    EXPECT_EQ(at(14, 2), 0x800000FFu) << "the clear writes, it does not blend";
    // The last pixel inside the right view: 14 + 8 - 1 = 21 and 2 + 8 - 1 = 9. The next two checks
    // step one pixel out of it, to the right at column 22 and downwards at row 10.
    EXPECT_EQ(at(21, 9), 0x800000FFu);
    EXPECT_EQ(at(22, 9), 0xFFFF0000u);
    EXPECT_EQ(at(14, 10), 0xFFFF0000u);
}

TEST_P(Clears, TheDrawnClearGivesTheSamePixelsAsTheDeviceClear)
{
    const std::vector<uint32_t> drawn = ClearTwoViews();
    // Switches to the other kind of clear and draws the same frame again. The first clear covers
    // the whole buffer, so nothing of the first round can help the second to match.
    DeviceSettings.manualClears = !GetParam();
    EXPECT_EQ(ClearTwoViews(), drawn);
}

TEST_P(Clears, ADepthOnlyClearLeavesTheColourAndResetsTheDepth)
{
    GR_D3D_Clear(0xFF000000, 1.0f, 0, GR_CLEAR_COLOUR | GR_CLEAR_DEPTH);
    Render.RenderStateCache.SetRenderState(RENDER_ZENABLE, 1);
    // With LESS a pixel is drawn only when it is nearer than the stored depth, which is how the
    // last quad below reveals what the depth buffer holds.
    Render.RenderStateCache.SetRenderState(RENDER_ZFUNC, GFX_CMP_LESS);
    Quad(0, 0, 24, 16, 0.0f, 0xFF0000FF); // depth about 0.5 everywhere
    GraphicsFlush();
    const std::vector<uint32_t> before = BackBufferPixels();

    // The white passed here must not show up anywhere, since only the depth flag is given.
    GR_D3D_Clear(0xFFFFFFFF, 1.0f, 0, GR_CLEAR_DEPTH);
    EXPECT_EQ(BackBufferPixels(), before) << "the colour is untouched";
    // A drawn clear works through render states of its own, so the caller's must be put back. The
    // next quad depends on LESS still being set.
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ZFUNC), static_cast<uint32_t>(GFX_CMP_LESS))
        << "the states come back";
    // Deeper than the first quad: drawn only where the depth is 1.0 again.
    Quad(0, 0, 24, 16, 8000.0f, 0xFF00FF00);
    GraphicsFlush();
    EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(23, 15), 0xFF00FF00u);
}

TEST_P(Clears, FlagsZeroDoNothingNotEvenAFlush)
{
    GR_D3D_Clear(0xFF000000, 1.0f, 0, GR_CLEAR_COLOUR);
    GraphicsFlush();
    // Counted after a flush, so the batch is empty at this point and any later draw call must come
    // from the lines below.
    const int32_t calls = PrimitiveBatch.drawCalls;
    Quad(0, 0, 4, 4, 0.0f, 0xFFFFFFFF);
    // With no flags the call must return before the flush. The count stays the same and the pixel
    // stays black, and the white quad appears only after the explicit flush.
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, 0);
    EXPECT_EQ(PrimitiveBatch.drawCalls, calls);
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
    GraphicsFlush();
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
}

// Bool() supplies false and true, which the generator turns into the name endings "device" and
// "drawn".
INSTANTIATE_TEST_SUITE_P(DeviceAndDrawn, Clears, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "drawn" : "device"; });

TEST_F(HeadlessRun, ClearsOutsideAnOpenSceneDoNothing)
{
    StartGraphics(8, 8);
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, GR_CLEAR_COLOUR);
    // The 0 is what the start left in the buffer. The same clear is then repeated inside a scene,
    // so the open scene is the only difference between the two results.
    EXPECT_EQ(Pixel(2, 2), 0u);
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, GR_CLEAR_COLOUR);
    EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
}

//----------------------------------------------------------------------------
// Frame cycle

TEST_F(HeadlessRun, FramesOpenOnceAndCloseWithTheBatchDrawn)
{
    EXPECT_FALSE(Start_Frame()) << "no device";
    EXPECT_FALSE(End_Frame(true));
    StartGraphics(8, 8);
    ASSERT_TRUE(Start_Frame());
    EXPECT_EQ(DeviceSettings.sceneOpen, 1);
    // Starting a frame that is already open succeeds and changes nothing. The 1 shows that
    // sceneOpen is a flag and not a count, so one End_Frame is enough.
    ASSERT_TRUE(Start_Frame());
    EXPECT_EQ(DeviceSettings.sceneOpen, 1);
    Quad(0, 0, 8, 8, 0.0f, 0xFF123456);
    // No flush is called here: ending the frame has to draw the waiting quad before the scene
    // closes.
    ASSERT_TRUE(End_Frame(true));
    EXPECT_EQ(DeviceSettings.sceneOpen, 0);
    EXPECT_EQ(Pixel(4, 4), 0xFF123456u);
    EXPECT_FALSE(DeviceSettings.windowShowPending) << "the first present shows the window";
    EXPECT_TRUE(MainWindow.window->IsShown());
}

TEST_F(HeadlessRun, TheWindowIsShownOnlyOnce)
{
    StartGraphics(8, 8);
    EXPECT_TRUE(Display_ShowWindow());
    // Hidden by hand after the first showing. The second call must answer false and leave the
    // window hidden, so a later present cannot bring it back.
    MainWindow.window->Hide();
    EXPECT_FALSE(Display_ShowWindow());
    EXPECT_FALSE(MainWindow.window->IsShown());
}

// A render target of our own, as surfaces make them.
struct Target
{
    GfxTextureRef texture;
    CTexture record;

    // Makes a square render target and fills in the texture record by hand, without the texture
    // table. It needs a live device.
    explicit Target(int size)
    {
        EXPECT_EQ(GR_Device()->CreateTexture(size, size, GFX_FMT_A8R8G8B8, true, texture), GFX_OK);
        record.texture = texture;
        record.target = GR_Device()->GetTextureSurface(texture);
        // Width less one sits in the low 13 bits and height less one above them. For a size of 4
        // that is 3 | (3 << 13) = 0x6003. Storing one less lets 13 bits hold sizes up to 8192.
        record.packedSize = static_cast<uint32_t>(size - 1) | (static_cast<uint32_t>(size - 1) << 13);
    }
};

TEST_F(HeadlessRun, TheEndOfAFrameRestoresOneSavedTargetSetAndDropsDeeperOnes)
{
    StartGraphics(8, 8);
    const GfxSurfaceRef backBuffer = GR_Device()->GetBackBuffer();
    Target target(4);

    ASSERT_TRUE(Start_Frame());
    ASSERT_TRUE(GR_D3D_PushTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, &target.record));
    EXPECT_EQ(GR_Device()->GetRenderTarget(0), target.record.target);
    // Ending the frame without a present still unwinds the targets: with exactly one saved set,
    // that set is bound again.
    ASSERT_TRUE(End_Frame(false));
    EXPECT_EQ(GR_D3D_TargetDepth(), 0);
    EXPECT_EQ(GR_Device()->GetRenderTarget(0), backBuffer);

    // Two levels: nothing is restored until the next frame's start, and
    // the saved surfaces are let go.
    ASSERT_TRUE(Start_Frame());
    ASSERT_TRUE(GR_D3D_PushTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, &target.record));
    ASSERT_TRUE(GR_D3D_PushTargets());
    // Taken while the first saved set still holds the back buffer. The count must fall once the
    // frame ends, or the dropped sets would keep the surface alive.
    const long uses = backBuffer.use_count();
    ASSERT_TRUE(End_Frame(false));
    EXPECT_EQ(GR_D3D_TargetDepth(), 0);
    // With two sets saved the frame's end only empties the stack, so the target bound last is
    // still bound.
    EXPECT_EQ(GR_Device()->GetRenderTarget(0), target.record.target);
    EXPECT_LT(backBuffer.use_count(), uses);
    // Binds the back buffer by hand, as nothing else has done so here, before the test's own
    // target goes out of scope.
    GR_Device()->SetRenderTarget(0, backBuffer);
}

TEST_F(HeadlessRun, EightTargetSetsCanBeSavedAndTheFirstComesBackLast)
{
    StartGraphics(8, 8);
    const GfxSurfaceRef backBuffer = GR_Device()->GetBackBuffer();
    Target target(4);
    for (int i = 0; i < 8; ++i) {
        // Each push saves what is bound at that moment: the first saves the back buffer and the
        // other seven save the target.
        ASSERT_TRUE(GR_D3D_PushTargets()) << i;
        ASSERT_TRUE(GR_D3D_SetRenderTarget(0, &target.record));
    }
    // The stack holds eight sets, so the ninth push is refused and must leave the eight as they
    // are.
    EXPECT_FALSE(GR_D3D_PushTargets());
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(GR_D3D_PopTargets());
    // Seven pops have only brought back sets that held the target. The back buffer was saved first
    // and needs the eighth.
    EXPECT_EQ(GR_Device()->GetRenderTarget(0), target.record.target);
    EXPECT_EQ(GR_D3D_BoundTarget(0), &target.record);
    ASSERT_TRUE(GR_D3D_PopTargets());
    EXPECT_EQ(GR_Device()->GetRenderTarget(0), backBuffer);
    // The back buffer has no texture record, so null is the right answer for it. The records must
    // be restored along with the surfaces.
    EXPECT_EQ(GR_D3D_BoundTarget(0), nullptr);
    EXPECT_FALSE(GR_D3D_PopTargets());
}

TEST_F(HeadlessRun, APresentTakesItsTimeFromTheRunClock)
{
    StartGraphics(8, 8);
    ASSERT_TRUE(Start_Frame());
    // A marker far above the time of a run that has just begun. It survives a frame that ends
    // without a present, and a present replaces it with a smaller value.
    DeviceSettings.presentTime = 123456789;
    ASSERT_TRUE(End_Frame(false));
    EXPECT_EQ(DeviceSettings.presentTime, 123456789u) << "no present, no time";
    ASSERT_TRUE(Start_Frame());
    ASSERT_TRUE(End_Frame(true));
    EXPECT_LT(DeviceSettings.presentTime, 123456789u);
}

//----------------------------------------------------------------------------
// Screen size and leaving full screen

TEST_F(HeadlessRun, TheScreenSizeSetsTheViewportAndViewOnlyWhenItChanges)
{
    StartGraphics(64, 48);
    // A marker no real view has. If it is still there after the call, the view was not set up
    // again.
    Transform.GR_ViewState.w = -1.0f;
    GR_SetScreenSize(64, 48);
    EXPECT_EQ(Transform.GR_ViewState.w, -1.0f) << "the same size sets up nothing";

    // Width and height are limited separately: 5000 comes down to the desktop's 1920, while 40
    // fits and stays.
    GR_SetScreenSize(5000, 40);
    int32_t width = 0, height = 0;
    GR_GetScreenSize(width, height);
    EXPECT_EQ(width, 1920) << "limited to the desktop";
    EXPECT_EQ(height, 40);
    EXPECT_EQ(Transform.GR_ViewState.viewportWidth, 1920);
    EXPECT_EQ(Transform.GR_ViewState.w, 1920.0f);
    EXPECT_EQ(Transform.GR_ViewState.bottom, 40);
}

TEST_F(HeadlessRun, TheDefaultViewPutsRoomOriginTopLeft)
{
    StartGraphics(16, 12);
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(0xFF000000, 1.0f, 0, GR_CLEAR_COLOUR);
    // Covers columns 0 to 3 and rows 0 to 2. The checks below take the last pixel inside, (3, 2),
    // and its neighbours to the right and below, so a view shifted by one pixel or turned upside
    // down fails.
    Quad(0, 0, 4, 3, 0.0f, 0xFFFFFFFF);
    ASSERT_TRUE(End_Frame(false));
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(3, 3), 0xFF000000u);
}

TEST_F(HeadlessRun, LeavingFullScreenResetsWindowedAroundAnOpenScene)
{
    StartGraphics(64, 48, GR_OPTION_FULLSCREEN);
    EXPECT_EQ(DeviceSettings.backBufferWidth, 1920);
    ASSERT_TRUE(Start_Frame());
    // Called in the middle of a frame. The device cannot be reset with a scene open, so the scene
    // is closed for the reset and opened again, and the caller can go on drawing.
    Display_LeaveFullscreen();
    EXPECT_FALSE(DeviceSettings.fullscreen);
    EXPECT_EQ(SharedWindowState.fullscreen, 0);
    // The size asked for at the start comes back, although full screen had replaced it with the
    // desktop's.
    EXPECT_EQ(DeviceSettings.backBufferWidth, 64);
    EXPECT_EQ(DeviceSettings.sceneOpen, 1) << "the scene is open again";
    EXPECT_TRUE(MainWindow.window->IsShown());

    // Windowed, it only shows the window.
    const int32_t width = DeviceSettings.backBufferWidth;
    Display_LeaveFullscreen();
    EXPECT_EQ(DeviceSettings.backBufferWidth, width);
}

TEST_F(HeadlessRun, ThePendingWindowSizeIsAppliedButStaysForTheReset)
{
    StartGraphics(64, 48);
    // Only the two sizes are written, as the window's messages would leave them, and no reset
    // follows.
    WindowPendingResize.width = 100;
    WindowPendingResize.height = 80;
    GR_ApplyWindowSize();
    EXPECT_EQ(Window_GetWidth(), 100);
    EXPECT_EQ(Window_GetHeight(), 80);
    EXPECT_EQ(DeviceSettings.screenWidth, 100);
    // The request must stay, because the reset that follows some frames later takes the size of
    // the back buffer from it.
    EXPECT_EQ(WindowPendingResize.width, 100);

    // Only the flag is changed, which is enough to make the call do nothing: the width stays 100
    // although 120 is pending.
    DeviceSettings.fullscreen = true;
    WindowPendingResize.width = 120;
    GR_ApplyWindowSize();
    EXPECT_EQ(Window_GetWidth(), 100) << "nothing in full screen";
}

//----------------------------------------------------------------------------
// The frame loop

// Frames of the loop without a room, resets counted.
int g_resets = 0;

// Runs whole frames through RunFrame with the renderer's services connected, and counts the device
// resets the loop asks for. The frame and step services are shared by the whole program, so the
// teardown empties them again.
class FrameLoop : public HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 48);
        Graphics_InstallServices();
        Texture_SetPageLoader(GR_Texture_LoadPage);
        gfxtest::WireFrameToRenderer();
        // Put in after the renderer is connected, so that this counting version is the one the
        // loop calls. It still does the real reset and passes on its answer.
        FrameServices.resetDevice = [] {
            ++g_resets;
            return GR_ResetDevice();
        };
        g_resets = 0;
        MainLoop.FrameSyncOn = false;
        MainLoop.RunFlag = true;
    }
    void TearDown() override
    {
        // The counting function and the step's hooks must be gone before the next test runs, and
        // before the base class takes down the device they use.
        FrameServices = FrameServicesRecord{};
        StepServices = StepServicesRecord{};
        MainLoop.FrameSyncOn = true;
        MainLoop.RunFlag = false;
        HeadlessRun::TearDown();
    }
    // Messages are processed before each frame, as they arrive in a real run, so a message posted
    // before the call is seen by the first of these frames.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Display_ProcessMessages();
            RunFrame();
        }
    }
};

TEST_F(FrameLoop, AResizeResetsTheDeviceOnceTenFramesLater)
{
    Frames(2); // the first present shows the window; its first size is skipped
    MainWindow.window->SetClientSize(100, 70);
    // The headless window is resized and its message posted by hand; the loop learns of the new
    // size from the message.
    WindowMessage size;
    size.kind = WindowMsg::Size;
    MainWindow.window->PostMessage(size);
    // Nine frames follow the message without a reset, and the tenth does it. Waiting keeps a
    // window that is being dragged from resetting the device at every step.
    Frames(9);
    EXPECT_EQ(g_resets, 0);
    EXPECT_EQ(DeviceSettings.screenWidth, 100) << "the screen follows the window at once";
    Frames(1);
    EXPECT_EQ(g_resets, 1);
    EXPECT_EQ(DeviceSettings.backBufferWidth, 100);
    EXPECT_EQ(DeviceSettings.backBufferHeight, 70);
    // Many more frames, to show that the countdown stops after the reset and does not start over.
    Frames(20);
    EXPECT_EQ(g_resets, 1);
}

TEST_F(FrameLoop, AFullScreenSwitchResetsTheDeviceAtTheNextFrame)
{
    Frames(2);
    // Unlike a resize this sets the countdown to 1, so a single frame is enough for the reset.
    Window_SetFullscreen(true);
    Frames(1);
    EXPECT_EQ(g_resets, 1);
    EXPECT_EQ(DeviceSettings.backBufferWidth, 1920);
    EXPECT_TRUE(MainWindow.window->IsFullscreen());
    Window_SetFullscreen(false);
    // Twenty frames leave room for a second, delayed reset. The total must still be 2: one for
    // going to full screen and one for coming back.
    Frames(20);
    EXPECT_EQ(g_resets, 2);
    EXPECT_EQ(DeviceSettings.backBufferWidth, 64);
}

TEST_F(FrameLoop, TheStepSeesTheWindowThroughItsServices)
{
    // The window is shown by the first present, so one frame has to run before it can count as
    // visible.
    Frames(1);
    ASSERT_NE(StepServices.windowVisible, nullptr);
    EXPECT_TRUE(StepServices.windowVisible());
    EXPECT_TRUE(StepServices.windowActive());
    // Active and visible are separate answers: losing the focus changes the first one, and hiding
    // the window changes the second.
    SharedWindowState.focus = 0;
    EXPECT_FALSE(StepServices.windowActive());
    MainWindow.window->Hide();
    EXPECT_FALSE(StepServices.windowVisible());
    float x = 0.0f, y = 0.0f;
    StepServices.mouseToRoom(30, 20, &x, &y);
    EXPECT_EQ(x, 30.0f) << "no room: the window point as it is";
    EXPECT_EQ(y, 20.0f);
    EXPECT_STREQ(RuntimeHooks.windowCaption(), "Brimbolt");
    EXPECT_EQ(RuntimeHooks.leaveFullscreen, &Display_LeaveFullscreen);
}

} // namespace
