// Device creation, reset and release on a headless run.
#include "GraphicsTestSupport.h"

#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Host/Window/Window_Host.h"

namespace {

using gfxtest::HeadlessRun;
using gfxtest::ServiceCalls;

// Asks the device again on every call, so after a reset it describes the new back buffer and not
// the old one. It dereferences GR_Device(), so a device must exist.
GfxSurfaceDesc BackBuffer()
{
    return CGfxDevice::Describe(GR_Device()->GetBackBuffer().get());
}

TEST_F(HeadlessRun, InitCreatesTheDeviceWithItsLogAndServices)
{
    // The recording services go in before the start, because the calls made during the start are
    // what this test lists. Later tests put them in after it when only a reset matters.
    gfxtest::RecordServices();
    StartGraphics(320, 240);

    // The whole log is compared, so a line added, dropped or moved during the start fails here,
    // not just a changed wording.
    EXPECT_EQ(consoles.debug.text,
              "AdjustWindowRectEx\nRegisterClassEx\nCreateWindowEx\n"
              "Create D3D9 interface\nEnumerate Adapters\nSelected Resolution: 320x240\nPrepare to create device\n"
              "Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, Hardware vertex processing\n"
              "Creating screen render target\nGet Device Caps\nGraphics initialisation end...\n");
    // The order counts as well as the names: the comparison is between whole vectors. The id in
    // the last entry, 7, is the one that must end up in whiteTextureId below.
    const std::vector<std::string> expected = {"setWorldIdentity",
                                               "clearTextureTable",
                                               "resetStateCache",
                                               "restoreDeviceState",
                                               "clear 7",
                                               "setViewport 0,0,320,240",
                                               "setupView 320x240",
                                               "profilerOverlayInit",
                                               "createTextureFromBits 1x1 white",
                                               "textureRecord 7"};
    EXPECT_EQ(ServiceCalls, expected);

    EXPECT_EQ(BackBuffer().width, 320);
    EXPECT_EQ(BackBuffer().height, 240);
    EXPECT_EQ(DeviceSettings.backBufferWidth, 320);
    EXPECT_EQ(DeviceSettings.screenWidth, 320);
    EXPECT_EQ(DeviceSettings.whiteTextureId, 7);
    EXPECT_EQ(DeviceSettings.sceneOpen, 0);
    EXPECT_EQ(SharedWindowState.fullscreen, 0);
    // A width of -1 stands for no pending resize; a reset puts it back to -1 once it has used the
    // size.
    EXPECT_EQ(WindowPendingResize.width, -1);
    EXPECT_GE(DeviceSettings.renderTargetCount, 1);
    EXPECT_LE(DeviceSettings.renderTargetCount, 4);
    // Only sample counts the device takes are in the mask.
    for (uint32_t samples : {2u, 4u, 8u, 16u}) {
        // The mask uses the sample count itself as the bit, so 4 samples is tested with mask & 4.
        // The comparison works both ways: a bit set for a refused count fails, and so does a bit
        // missing for an accepted one.
        EXPECT_EQ((DeviceSettings.multisampleMask & samples) != 0,
                  GR_Device()->CheckMultiSample(static_cast<int>(samples)));
    }
    EXPECT_TRUE(GR_D3D_ShadersSupported());

    // The adapter table describes the (fake) display and names the renderer.
    ASSERT_EQ(DisplayAdapters.size(), 1u);
    EXPECT_STREQ(DisplayAdapters[0].description, GR_Device()->GetDescription());
    EXPECT_EQ(DisplayAdapters[0].current.width, 1920);
    ASSERT_EQ(DisplayAdapters[0].modes.size(), 1u);
    EXPECT_EQ(DisplayAdapters[0].modes[0].bitsPerPixel, 32);
}

TEST_F(HeadlessRun, InitClearsTheNewBackBuffer)
{
    StartGraphics(16, 16);
    // Starts from a value that is not black, so a read that wrote nothing could not pass for a
    // cleared pixel.
    uint32_t pixel = 0x12345678;
    // Right and bottom are exclusive: {5, 5, 6, 6} is the single pixel (5, 5), and the pitch of 4
    // bytes is one 32-bit pixel.
    ASSERT_EQ(GR_Device()->ReadSurface(GR_Device()->GetBackBuffer().get(), {5, 5, 6, 6}, &pixel, 4), GFX_OK);
    EXPECT_EQ(pixel, 0u);
}

TEST_F(HeadlessRun, ScreenSizeIsLimitedToTheClientArea)
{
    // The window is made by hand at 300 x 200 so that the size given to the device, 640 x 480, can
    // differ from it. Both sides are too large and both must come down to the client area.
    WindowGameSettings.width = 300;
    WindowGameSettings.height = 200;
    Display_CreateWindow(300, 200);
    ASSERT_TRUE(GR_D3D_Init(MainWindow.window, 640, 480, 0));
    EXPECT_EQ(DeviceSettings.screenWidth, 300);
    EXPECT_EQ(DeviceSettings.screenHeight, 200);
    EXPECT_EQ(BackBuffer().width, 300);
}

TEST_F(HeadlessRun, SoftwareVertexProcessingAndTheFallbackAreLogged)
{
    // One failure uses up the first attempt (D24S8 with Copy), so the device comes from the second
    // (D16 with Discard).
    Gfx_FailNextDeviceCreations(1);
    StartGraphics(64, 64, GR_OPTION_SOFTWARE_VERTEX_PROCESSING);
    // Both attempts are searched for as one string, so they must be logged next to each other and
    // in this order.
    EXPECT_NE(consoles.debug.text.find(
                  "Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, Software vertex processing\n"
                  "Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex Processing\n"),
              std::string::npos);
    // The stored parameters must be those of the attempt that worked, not those first asked for.
    EXPECT_EQ(DeviceSettings.presentParams.autoDepthStencilFormat, GFX_FMT_D16);
    EXPECT_EQ(DeviceSettings.presentParams.swapEffect, GFX_SWAPEFFECT_DISCARD);
}

TEST_F(HeadlessRun, DeviceFailingTwiceFailsTheStart)
{
    Display_CreateWindow(64, 64);
    // There are two attempts at a device, so two failures leave none: the start answers false and
    // GR_Device() stays null.
    Gfx_FailNextDeviceCreations(2);
    EXPECT_FALSE(GR_D3D_Init(MainWindow.window, 64, 64, 0));
    EXPECT_EQ(GR_Device(), nullptr);
}

TEST_F(HeadlessRun, DesktopsOfOtherDepthsAreRefused)
{
    // The third number is the colour depth. The desktop has to be replaced before the window and
    // device are made, since the start checks its depth and refuses 8 bits.
    HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 8, 60});
    Display_CreateWindow(64, 64);
    EXPECT_FALSE(GR_D3D_Init(MainWindow.window, 64, 64, 0));
    EXPECT_EQ(GR_Device(), nullptr);
    // This message is for the player, so it is looked for in the output console and not in the
    // debug log.
    EXPECT_NE(consoles.output.text.find("This program requires 16-bit (High Color) or 32-bit (Full Color) mode. "
                                        "Please change this in your display properties and run again.\n"),
              std::string::npos);
}

TEST_F(HeadlessRun, FullScreenTakesTheDesktopSize)
{
    // The 320 x 240 asked for is not used in full screen: the log, the back buffer and the window
    // all follow the 1920 x 1080 desktop.
    StartGraphics(320, 240, GR_OPTION_FULLSCREEN);
    EXPECT_NE(consoles.debug.text.find("Selected Resolution: 1920x1080\n"), std::string::npos);
    EXPECT_EQ(BackBuffer().width, 1920);
    EXPECT_EQ(BackBuffer().height, 1080);
    EXPECT_EQ(SharedWindowState.fullscreen, 1);
    EXPECT_TRUE(MainWindow.window->IsFullscreen());
    EXPECT_FALSE(DeviceSettings.presentParams.windowed);
}

// One row of options and adapter name. The expected value holds for both manualClears and
// smallVertexBuffers, which are decided together.
struct ManualClearCase
{
    bool intelOption;
    bool vanillaOption;
    const char* description;
    bool expected;
};

TEST_F(HeadlessRun, ManualClearsFollowTheOptionsAndTheAdapterName)
{
    const ManualClearCase cases[] = {
        {true, false, "llvmpipe", true},
        {true, true, "llvmpipe", true}, // "-intel" wins over "-vanillaGFX"
        {false, false, "Mesa INTEL(R) UHD Graphics", true},
        {false, true, "Mesa Intel(R) UHD Graphics", false},
        {false, false, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
    };
    for (const ManualClearCase& c : cases) {
        // Each row starts from fresh settings, otherwise a flag switched on by one row would still
        // be on in the next.
        DeviceSettings = DeviceSettingsRecord{};
        RunSettings.IntelMode = RunSettings.SmallVertexBuffers = c.intelOption;
        RunSettings.VanillaGfx = c.vanillaOption;
        consoles.debug.text.clear();
        StartGraphics(32, 32);
        // The start fills the table with the real renderer's name, so the row's name can only be
        // written afterwards, and the decision is then made again by the call below. The copy is
        // cut to the size of the array and always terminated.
        std::snprintf(DisplayAdapters[0].description, sizeof(DisplayAdapters[0].description), "%s", c.description);
        Display_CheckManualClears();
        EXPECT_EQ(DeviceSettings.manualClears, c.expected) << c.description;
        EXPECT_EQ(DeviceSettings.smallVertexBuffers, c.expected) << c.description;
        // The message belongs to the case where the adapter name alone decides. Of the five rows
        // only the third logs it: in the first two the option decides, and in the last two manual
        // clears stay off.
        EXPECT_EQ(consoles.debug.text.find("Switching to manual clears\n") != std::string::npos,
                  c.expected && !c.vanillaOption && !c.intelOption)
            << c.description;
        // The device goes before its window, and the messages are then processed so that the next
        // row starts with a new window and an empty table of leftovers.
        GR_Shutdown();
        Display_DestroyWindow();
        Display_ProcessMessages();
    }
}

//----------------------------------------------------------------------------
// Reset

TEST_F(HeadlessRun, ResetAfterAUserResizeKeepsTheWindowWhereItIs)
{
    StartGraphics(320, 240);
    // Recording starts after the device is up, so the list below holds the calls of the reset
    // alone.
    gfxtest::RecordServices();
    // A place that is not the centre of the desktop, so a window that was centred by the reset
    // would show.
    MainWindow.window->SetPosition(10, 20);
    // The fields are the user-sized flag, the width and the height. The flag is what makes the
    // reset leave the window in place.
    WindowPendingResize = {true, 400, 300};

    ASSERT_TRUE(GR_ResetDevice());
    EXPECT_EQ(BackBuffer().width, 400);
    EXPECT_EQ(BackBuffer().height, 300);
    EXPECT_EQ(DeviceSettings.backBufferWidth, 400);
    EXPECT_EQ(DeviceSettings.windowedWidth, 400);
    EXPECT_EQ(DeviceSettings.clientHeight, 300);
    int x = 0, y = 0;
    MainWindow.window->GetPosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // The reset consumes the request. If the size stayed, the next reset would apply it again.
    EXPECT_EQ(WindowPendingResize.width, -1);
    EXPECT_FALSE(WindowPendingResize.userSized);
    // Surfaces and saved targets are let go before the new size is set. The clear and the restored
    // states then come twice, and both rounds are expected.
    const std::vector<std::string> expected = {"freeAllSurfaces",   "popAllTargets",      "setScreenSize 400x300",
                                               "clear 7",           "restoreDeviceState", "clear 7",
                                               "restoreDeviceState"};
    EXPECT_EQ(ServiceCalls, expected);
}

TEST_F(HeadlessRun, AnyOtherWindowedResetCentresTheWindow)
{
    StartGraphics(320, 240);
    // With no pending user resize the window does not stay at (0, 0). It is centred on the 1920 x
    // 1080 desktop: (1920 - 320) / 2 = 800 and (1080 - 240) / 2 = 420.
    MainWindow.window->SetPosition(0, 0);
    ASSERT_TRUE(GR_ResetDevice());
    int x = 0, y = 0;
    MainWindow.window->GetPosition(x, y);
    EXPECT_EQ(x, (1920 - 320) / 2);
    EXPECT_EQ(y, (1080 - 240) / 2);
    EXPECT_EQ(BackBuffer().width, 320);
}

TEST_F(HeadlessRun, AntialiasTheDeviceCannotDoFallsBackToNone)
{
    StartGraphics(64, 64);
    // Setting the level only notes the request and the swap effect that goes with it. Whether the
    // device can do 16 samples is found out in the reset, which takes both back if it cannot.
    Display_SetAntialias(16);
    EXPECT_EQ(DeviceSettings.resetSwapEffect, static_cast<uint32_t>(GFX_SWAPEFFECT_DISCARD));
    ASSERT_TRUE(GR_ResetDevice());
    // Where 16 samples do work there is no fallback to look at, so the rest is skipped. The check
    // comes after the reset so that the reset itself is still tested on such a renderer.
    if (GR_Device()->CheckMultiSample(16))
        GTEST_SKIP() << "the renderer does 16 samples";
    EXPECT_EQ(DeviceSettings.antialias, 0);
    EXPECT_EQ(DeviceSettings.resetSwapEffect, static_cast<uint32_t>(GFX_SWAPEFFECT_COPY));
    EXPECT_EQ(DeviceSettings.presentParams.multiSampleType, 0);

    if (!GR_Device()->CheckMultiSample(4))
        return;
    // An accepted level reaches the back buffer itself. Direct3D 9 allows multisampling only with
    // the discard swap effect, so the effect must change along with it.
    Display_SetAntialias(4);
    ASSERT_TRUE(GR_ResetDevice());
    EXPECT_EQ(BackBuffer().samples, 4);
    EXPECT_EQ(DeviceSettings.presentParams.swapEffect, static_cast<uint32_t>(GFX_SWAPEFFECT_DISCARD));
}

TEST_F(HeadlessRun, AntialiasLevelsOtherThanPowersOfTwoTurnItOff)
{
    // Each pair is the level asked for and the level kept. Being a power of two is not enough: 32
    // lies above the highest level, 16, and gives 0, just as 3 and -4 do.
    const std::pair<int32_t, int32_t> cases[] = {{2, 2}, {3, 0}, {4, 4}, {8, 8}, {16, 16}, {32, 0}, {0, 0}, {-4, 0}};
    for (auto [level, expected] : cases) {
        Display_SetAntialias(level);
        EXPECT_EQ(DeviceSettings.antialias, expected) << level;
        EXPECT_EQ(DeviceSettings.resetSwapEffect,
                  static_cast<uint32_t>(expected != 0 ? GFX_SWAPEFFECT_DISCARD : GFX_SWAPEFFECT_COPY));
    }
}

TEST_F(HeadlessRun, FullScreenAndBackRestoresTheWindowedSize)
{
    StartGraphics(320, 240);
    Window_SetFullscreen(true);
    // A countdown of 1 asks for the reset at the next frame; the switch itself does not touch the
    // device.
    EXPECT_EQ(MainLoop.ResizeCountdown, 1);
    // The windowed width is kept here so that leaving full screen can bring it back. The repeated
    // call below must not write over it.
    EXPECT_EQ(DeviceSettings.rememberedWidth, 320);
    Window_SetFullscreen(true); // already asked: nothing changes
    ASSERT_TRUE(GR_ResetDevice());
    EXPECT_EQ(BackBuffer().width, 1920);
    EXPECT_EQ(SharedWindowState.fullscreen, 1);
    EXPECT_TRUE(MainWindow.window->IsFullscreen());

    Window_SetFullscreen(false);
    ASSERT_TRUE(GR_ResetDevice());
    EXPECT_EQ(BackBuffer().width, 320);
    EXPECT_EQ(BackBuffer().height, 240);
    EXPECT_EQ(SharedWindowState.fullscreen, 0);
    EXPECT_FALSE(MainWindow.window->IsFullscreen());
    // Once the windowed size is back in use the remembered one is dropped, and -1 marks that there
    // is none.
    EXPECT_EQ(DeviceSettings.rememberedWidth, -1);
}

TEST_F(HeadlessRun, ResetKeepsTexturesAndTheRestoredStates)
{
    StartGraphics(32, 32);
    // The pointer is kept across the reset on purpose: the same device object must live on, since
    // other code holds on to it as well.
    CGfxDevice* device = GR_Device();
    GfxTextureRef texture;
    ASSERT_EQ(device->CreateTexture(2, 2, GFX_FMT_A8R8G8B8, false, texture), GFX_OK);
    const uint32_t texels[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
    // The pitch is 8 bytes, two texels of 4 bytes each. The four texels all differ, so lost or
    // swapped ones would show.
    ASSERT_EQ(device->UpdateTexture(texture.get(), {0, 0, 2, 2}, texels, 8), GFX_OK);
    // White before the reset, so that the black read at the end can only come from the reset's own
    // clear.
    device->Clear(GFX_CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);

    // What the render-state cache sends back after every reset.
    DeviceServices.restoreDeviceState = [] { GR_Device()->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1); };
    // Set to the opposite of what the service sends, so the 1 read after the reset proves that the
    // service ran, and ran last.
    device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    WindowPendingResize = {true, 48, 40};
    ASSERT_TRUE(GR_ResetDevice());
    ASSERT_EQ(GR_Device(), device);

    uint32_t read[4] = {};
    ASSERT_EQ(device->ReadSurface(device->GetTextureSurface(texture).get(), {0, 0, 2, 2}, read, 8), GFX_OK);
    EXPECT_EQ(std::vector<uint32_t>(read, read + 4), std::vector<uint32_t>(texels, texels + 4));
    EXPECT_EQ(device->GetRenderState(GFX_RS_ALPHABLENDENABLE), 1u);
    // The new back buffer is cleared to black.
    uint32_t pixel = 0x12345678;
    // The last pixel of the new 48 x 40 buffer. It lies outside the old 32 x 32 one, so the read
    // also shows that the buffer really grew.
    ASSERT_EQ(device->ReadSurface(device->GetBackBuffer().get(), {47, 39, 48, 40}, &pixel, 4), GFX_OK);
    EXPECT_EQ(pixel, 0u);
}

TEST_F(HeadlessRun, ResetWithoutADeviceFails)
{
    // The fixture alone makes no device, so both calls meet a null one and must answer false.
    EXPECT_FALSE(GR_D3D_Reset());
    EXPECT_FALSE(GR_ResetDevice());
}

TEST_F(HeadlessRun, ShutdownFreesTheWhiteTextureAndReleasesTheDevice)
{
    gfxtest::RecordServices();
    StartGraphics(32, 32);
    // Forgets the calls of the start, leaving only those of the shutdown to compare.
    ServiceCalls.clear();
    // Any value other than -1 will do; it shows that the shutdown puts the settings back.
    DeviceSettings.rememberedWidth = 5;
    GR_Shutdown();
    EXPECT_EQ(GR_Device(), nullptr);
    EXPECT_FALSE(DeviceSettings.context);
    EXPECT_EQ(DeviceSettings.whiteTextureId, -1);
    EXPECT_EQ(DeviceSettings.rememberedWidth, -1);
    // The white texture is freed first, while the device still exists, and the saved targets are
    // let go at the end.
    const std::vector<std::string> expected = {"freeTexture 7", "freeAllSurfaces", "freeFrozenVertexBuffers",
                                               "freeVertexBuffers", "popAllTargets"};
    EXPECT_EQ(ServiceCalls, expected);
}

} // namespace
