/*
 * Sets up and takes down the headless run that graphics tests stand on, and gives them helpers to
 * paint surfaces and read pixels back. SetUp returns the settings, service tables and drawing
 * state to their defaults, StartGraphics then makes the window and after it the device, and
 * TearDown undoes both in reverse order. RecordServices swaps device services for lambdas that
 * append to ServiceCalls, a list shared by the tests and emptied in SetUp. Since SetUp also puts
 * the default services back, recording has to be switched on afterwards.
 */
#include "GraphicsTestSupport.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Graphics3D_State.h"

#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Image/Image_Colour.h"
#include "Host/Window/Window_Host.h"

namespace gfxtest {

std::vector<std::string> ServiceCalls;

namespace {

// The recording lambdas capture nothing, so the ones that forward a call find the default service
// through this copy. RecordServices fills it before installing them.
DeviceServicesRecord g_defaults;

} // namespace

void WireFrameToRenderer()
{
    FrameServices.startFrame = Start_Frame;
    FrameServices.endFrame = End_Frame;
    FrameServices.applyWindowSize = GR_ApplyWindowSize;
    FrameServices.resetDevice = GR_ResetDevice;
    StepServices.drawRoom = DrawRoom;
    StepServices.mouseToRoom = Window_MouseToRoom;
    StepServices.windowVisible = Window_Visible;
    StepServices.windowActive = Window_Active;
}

void RecordServices()
{
    g_defaults = DeviceServices_Defaults();
    DeviceServicesRecord& s = DeviceServices;
    s.resetStateCache = [] { ServiceCalls.push_back("resetStateCache"); };
    s.restoreDeviceState = [] { ServiceCalls.push_back("restoreDeviceState"); };
    s.setWorldIdentity = [] { ServiceCalls.push_back("setWorldIdentity"); };
    s.clearTextureTable = [] { ServiceCalls.push_back("clearTextureTable"); };
    // Only the flags go into the entry, so flags of 1 give "clear 1". The call is then passed on,
    // so the target is still cleared.
    s.clear = [](uint32_t colour, float depth, uint32_t stencil, uint32_t flags) {
        ServiceCalls.push_back("clear " + std::to_string(flags));
        g_defaults.clear(colour, depth, stencil, flags);
    };
    s.setViewport = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        ServiceCalls.push_back("setViewport " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) +
                               "," + std::to_string(h));
        g_defaults.setViewport(x, y, w, h);
    };
    // The sizes are cut to whole numbers: 640.0f by 480.0f reads "setupView 640x480". Nothing is
    // passed on, so no view is set.
    s.setupView = [](float, float, float w, float h, float) {
        ServiceCalls.push_back("setupView " + std::to_string(static_cast<int>(w)) + "x" +
                               std::to_string(static_cast<int>(h)));
    };
    s.setScreenSize = [](int32_t w, int32_t h) {
        ServiceCalls.push_back("setScreenSize " + std::to_string(w) + "x" + std::to_string(h));
        g_defaults.setScreenSize(w, h);
    };
    s.profilerOverlayInit = [] { ServiceCalls.push_back("profilerOverlayInit"); };
    // White is judged by the first four bytes alone, so bits must hold at least one pixel. No
    // texture is made; the fixed id 7 lets a test recognise it in later entries.
    s.createTextureFromBits = [](int32_t w, int32_t h, const uint8_t* bits) {
        const bool white = bits[0] == 0xFF && bits[1] == 0xFF && bits[2] == 0xFF && bits[3] == 0xFF;
        ServiceCalls.push_back("createTextureFromBits " + std::to_string(w) + "x" + std::to_string(h) +
                               (white ? " white" : ""));
        return 7;
    };
    // No texture stands behind the id handed out above, so there is no record to return.
    s.textureRecord = [](int32_t id) -> CTexture* {
        ServiceCalls.push_back("textureRecord " + std::to_string(id));
        return nullptr;
    };
    s.freeTexture = [](int32_t id) { ServiceCalls.push_back("freeTexture " + std::to_string(id)); };
    s.popAllTargets = [] { ServiceCalls.push_back("popAllTargets"); };
    s.freeAllSurfaces = [] { ServiceCalls.push_back("freeAllSurfaces"); };
    s.freeFrozenVertexBuffers = [] { ServiceCalls.push_back("freeFrozenVertexBuffers"); };
    s.freeVertexBuffers = [] { ServiceCalls.push_back("freeVertexBuffers"); };
}

void HeadlessRun::SetUp()
{
    savedSettings = RunSettings;
    RunSettings = RunSettingsRecord{};
    RunSettings.Headless = true;
    RunSettings.HeadlessNoEcho = true;
    RunSettings.HeadlessNoDialogs = true;
    HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});
    DeviceSettings = DeviceSettingsRecord{};
    DeviceServices = DeviceServices_Defaults();
    Window_Reset();
    MainLoop_Reset();
    WindowEvents = WindowEventSinkRecord{};
    // The drawing state as a run starts.
    Render_Reset();
    Transform_Reset();
    Graphics3D_Reset();
    ServiceCalls.clear();
}

// The rectangle leaves out its right and bottom edges, so it covers one pixel, read with a row of
// 4 bytes. A failed read is reported but does not stop the test.
uint32_t BackBufferPixel(int x, int y)
{
    uint32_t pixel = 0;
    CGfxDevice* device = GR_Device();
    EXPECT_EQ(device->ReadSurface(device->GetBackBuffer().get(), {x, y, x + 1, y + 1}, &pixel, 4), GFX_OK);
    return pixel;
}

// Clears through render target 0 and then resets the target, so later drawing does not land on the
// surface. The clear takes red and blue the other way round: 0xFFFF0000 is passed as 0xFF0000FF.
// Freeing the surface is left to the caller.
int32_t FilledSurface(int32_t width, int32_t height, uint32_t argb)
{
    const int32_t id = Surface_Create(width, height);
    EXPECT_TRUE(Surface_SetTarget(0, id));
    GR_D3D_Clear(GR_SwapRedBlue(argb), 1.0f, 0, GR_CLEAR_COLOUR);
    EXPECT_TRUE(Surface_ResetTarget());
    return id;
}

// Textures go before the device and the device before its window. Messages are pumped once more
// after the window is destroyed, before its record is reset.
void HeadlessRun::TearDown()
{
    GR_Texture_Shutdown();
    GR_Shutdown();
    Display_DestroyWindow();
    Display_ProcessMessages();
    // The window's record as a run starts, so that a test after this one
    // maps no pointer through this one's client size.
    Window_Reset();
    DeviceServices = DeviceServices_Defaults();
    DeviceSettings = DeviceSettingsRecord{};
    RunSettings = savedSettings;
}

// A failing ASSERT returns from this function only, so the calling test carries on after the
// failure is recorded.
void HeadlessRun::StartGraphics(int32_t width, int32_t height, uint32_t options)
{
    WindowGameSettings.width = width;
    WindowGameSettings.height = height;
    WindowGameSettings.displayName = "Brimbolt";
    Display_CreateWindow(width, height);
    ASSERT_TRUE(MainWindow.window);
    ASSERT_TRUE(GR_D3D_Init(MainWindow.window, width, height, options));
    ASSERT_NE(GR_Device(), nullptr);
}

} // namespace gfxtest
