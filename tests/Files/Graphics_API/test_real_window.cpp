// A real SDL2 window on a private X server (Xvfb): the device presents into
// it, and the frame is read back from the server itself.
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Runner_Texture.h"
#include "GraphicsTestSupport.h"
#include "VirtualDisplay.h"

#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Run/Run_Step.h"
#include "Host/Window/Window_Host.h"
#include "Platform/FrameClock.h"
#include "Platform/RuntimeHooks.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

// The session-bus library that SDL's video start-up loads keeps a buffer
// for the life of the process; it is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

class RealWindow : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        if (!test::OnPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(test::SharedXServer::Start()) << "Xvfb did not start";
        RunSettings.Headless = false;
        RunSettings.HeadlessNoDialogs = true;
        HostDisplay_UseSystem();
    }
};

// The pixel the X server shows at (x, y) of the window's client area.
uint32_t ServerPixel(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0xDEADBEEF;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

TEST_F(RealWindow, PresentedFrameAppearsInTheWindow)
{
    WindowGameSettings.width = 64;
    WindowGameSettings.height = 48;
    WindowGameSettings.displayName = "Brimbolt";
    WindowGameSettings.optionWord = GAME_OPTION_CURSOR | GAME_OPTION_SIZEABLE;
    Display_CreateWindow(64, 48);
    ASSERT_TRUE(MainWindow.window);
    ASSERT_FALSE(MainWindow.window->IsHeadless());
    ASSERT_TRUE(GR_D3D_Init(MainWindow.window, 64, 48, 0));
    EXPECT_EQ(Display_GetWidth(), 640);
    EXPECT_EQ(Display_GetColourDepth(), 32);
    EXPECT_EQ(Window_GetWidth(), 64);

    MainWindow.window->Show();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(Display_ProcessMessages());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Red everywhere, a green block in the top-left quarter: the frame must
    // arrive the right way up.
    CGfxDevice* device = GR_Device();
    device->SetRenderState(GFX_RS_LIGHTING, 0);
    device->SetRenderState(GFX_RS_ZENABLE, 0);
    device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float projection[16] = {2.0f / 64, 0, 0, 0, 0, -2.0f / 48, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    device->SetTransform(GFX_TS_VIEW, identity);
    device->SetTransform(GFX_TS_PROJECTION, projection);
    device->Clear(GFX_CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    struct Vertex
    {
        float x, y, z;
        uint32_t colour;
    };
    const Vertex block[4] = {
        {0, 0, 0, 0xFF00FF00}, {32, 0, 0, 0xFF00FF00}, {0, 24, 0, 0xFF00FF00}, {32, 24, 0, 0xFF00FF00}};
    device->SetFVF(GFX_FVF_POS_COLOUR);
    ASSERT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, block, sizeof(Vertex)), GFX_OK);
    ASSERT_EQ(device->Present(), GFX_OK);

    int x = 0, y = 0;
    MainWindow.window->GetPosition(x, y);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    uint32_t topLeft = 0, bottomRight = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        topLeft = ServerPixel(display, x + 4, y + 4);
        bottomRight = ServerPixel(display, x + 60, y + 44);
        if (topLeft == 0x00FF00 && bottomRight == 0xFF0000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(topLeft, 0x00FF00u);
    EXPECT_EQ(bottomRight, 0xFF0000u);
    EXPECT_EQ(ServerPixel(display, x + 40, y + 4), 0xFF0000u);
    XCloseDisplay(display);
}

// The frame loop on the real window: a resize and a switch to full screen
// and back each reset the device once.
int g_windowResets = 0;

class RealFrameLoop : public RealWindow
{
protected:
    void SetUp() override
    {
        RealWindow::SetUp();
        if (IsSkipped())
            return;
        WindowGameSettings.width = 64;
        WindowGameSettings.height = 48;
        WindowGameSettings.displayName = "Brimbolt";
        WindowGameSettings.optionWord = GAME_OPTION_SIZEABLE;
        Display_CreateWindow(64, 48);
        ASSERT_TRUE(MainWindow.window);
        ASSERT_TRUE(GR_D3D_Init(MainWindow.window, 64, 48, 0));
        Graphics_InstallServices();
        Texture_SetPageLoader(GR_Texture_LoadPage);
        gfxtest::WireFrameToRenderer();
        FrameServices.resetDevice = [] {
            ++g_windowResets;
            return GR_ResetDevice();
        };
        MessagePumpServices.pump = Display_ProcessMessages;
        g_windowResets = 0;
        MainLoop.RunFlag = true;
    }
    void TearDown() override
    {
        MainLoop.RunFlag = false;
        MessagePumpServices = MessagePumpServicesRecord{};
        FrameServices = FrameServicesRecord{};
        StepServices = StepServicesRecord{};
        RuntimeHooks = RuntimeHooksRecord{};
        RealWindow::TearDown();
    }
    // Frames at the room speed without a room (60 a second).
    void Frames(int count)
    {
        for (int i = 0; i < count && MainLoop.RunFlag; ++i)
            RunFrame();
    }
    int32_t BackBufferWidth() { return CGfxDevice::Describe(GR_Device()->GetBackBuffer().get()).width; }
};

TEST_F(RealFrameLoop, AResizeAndAFullScreenSwitchEachResetTheDeviceOnce)
{
    Frames(20); // shown; the window's first size is skipped
    EXPECT_EQ(g_windowResets, 0);
    ASSERT_TRUE(MainWindow.window->IsShown());

    // What a drag of the window's frame leaves behind.
    MainWindow.window->SetClientSize(80, 60);
    Frames(40);
    EXPECT_EQ(g_windowResets, 1);
    EXPECT_EQ(BackBufferWidth(), 80);
    EXPECT_EQ(DeviceSettings.screenWidth, 80);

    Window_SetFullscreen(true);
    Frames(40);
    EXPECT_EQ(g_windowResets, 2);
    EXPECT_TRUE(MainWindow.window->IsFullscreen());
    EXPECT_EQ(BackBufferWidth(), 640);
    EXPECT_EQ(SharedWindowState.fullscreen, 1);

    Window_SetFullscreen(false);
    Frames(40);
    EXPECT_EQ(g_windowResets, 3);
    EXPECT_FALSE(MainWindow.window->IsFullscreen());
    EXPECT_EQ(BackBufferWidth(), 80);
    EXPECT_EQ(Window_GetWidth(), 80);
    EXPECT_EQ(Window_GetHeight(), 60);
}

} // namespace
