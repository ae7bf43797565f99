// Device creation, reset and release.
#include "Files/Graphics_API/Graphics_Device.h"

#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_DebugOverlay.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_TimingBars.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Graphics_VertexBuffer.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Host/Graphics/Gfx_Context.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// Creates, resets and releases the graphics device, keeping its state in DeviceSettings.
// GR_D3D_Init settles the sizes, has GR_D3D_CreateDevice make the context and the device, then
// puts the renderer into a known state. Later changes work by request: the full-screen flag,
// antialias level, vsync and WindowPendingResize are set first, and GR_D3D_Reset turns them into
// new present parameters and sizes. Most calls into other renderer modules go through the
// DeviceServices table, so they can be swapped for the NullDevice_ routines. Teardown runs from
// dependents to owners: textures, surfaces and buffers, then the device, its context and the
// window.
DeviceSettingsRecord DeviceSettings;

namespace {

void ResetStateCache()
{
    Render.RenderStateCache.Reset();
}

// Dialogs are seen only outside full screen.
void ShowMessageBox(const char* text)
{
    Display_LeaveFullscreen();
    Display_ShowMessage(text);
}

// Adapts the service's signature to the texture module, which also wants the byte count: four
// bytes per pixel, so the 1x1 white texture passes 4. A negative side counts as 0 instead of
// turning into a huge unsigned number.
int32_t CreateTextureFromPixels(int32_t width, int32_t height, const uint8_t* bits)
{
    const uint64_t bytes = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0)) * 4;
    return GR_Texture_CreateFromBits(width, height, bits, static_cast<uint32_t>(bytes));
}

// -1 in both fields means no request. One field is enough to count as a request, and GR_D3D_Reset
// then uses both, so whoever asks for a size has to set width and height together.
bool PendingSizeSet()
{
    return WindowPendingResize.width != -1 || WindowPendingResize.height != -1;
}

} // namespace

// The record starts out with the do-nothing routines, so a service not assigned here, such as
// printFrameRates, can still be called without a null test.
DeviceServicesRecord DeviceServices_Defaults()
{
    DeviceServicesRecord services;
    services.resetStateCache = ResetStateCache;
    services.restoreDeviceState = GR_RestoreDeviceState;
    services.setWorldIdentity = GR_SetWorldIdentity;
    services.clear = GR_D3D_Clear;
    services.setViewport = GR_SetViewport;
    services.setupView = GR_SetupView;
    services.setScreenSize = GR_SetScreenSize;
    services.clearTextureTable = GR_Texture_ResetTable;
    services.createTextureFromBits = CreateTextureFromPixels;
    services.textureRecord = GR_Texture_GetRecord;
    services.freeTexture = GR_Texture_Free;
    services.popAllTargets = GR_D3D_PopAllTargets;
    services.freeAllSurfaces = Surface_FreeAll;
    services.freeFrozenVertexBuffers = VertexBuffer_ReleaseDeviceBuffers;
    services.freeVertexBuffers = GR_FreeVertexBuffers;
    services.showMessageBox = ShowMessageBox;
    services.profilerOverlayInit = ProfilerOverlay_Init;
    return services;
}

// Filled during static initialisation, so a static constructor in another source file cannot count
// on finding it ready.
DeviceServicesRecord DeviceServices = DeviceServices_Defaults();

void NullDevice_Nothing() {}

void NullDevice_Clear(uint32_t, float, uint32_t, uint32_t) {}

void NullDevice_SetViewport(int32_t, int32_t, int32_t, int32_t) {}

void NullDevice_SetupView(float, float, float, float, float) {}

void NullDevice_SetScreenSize(int32_t, int32_t) {}

// The -1 makes GR_D3D_Init skip the record lookup and leave the white texture unset.
int32_t NullDevice_CreateTextureFromBits(int32_t, int32_t, const uint8_t*)
{
    return -1;
}

CTexture* NullDevice_TextureRecord(int32_t)
{
    return nullptr;
}

void NullDevice_FreeTexture(int32_t) {}

void NullDevice_ShowMessageBox(const char*) {}

//----------------------------------------------------------------------------
// Creation

bool GR_D3D_Init(const std::shared_ptr<CHostWindow>& window, int32_t width, int32_t height, uint32_t options)
{
    // Starts as the requested size, so without a window the request itself stands in for the
    // client area.
    int clientWidth = width, clientHeight = height;
    if (window)
        window->GetClientSize(clientWidth, clientHeight);
    // Each side is limited on its own: a request for 1024x768 in a client area of 800x900 gives
    // 800x768.
    DeviceSettings.screenWidth = std::min(width, static_cast<int32_t>(clientWidth));
    DeviceSettings.screenHeight = std::min(height, static_cast<int32_t>(clientHeight));
    DeviceSettings.clientWidth = clientWidth;
    DeviceSettings.clientHeight = clientHeight;

    // Tested before anything is created. The depth is -1 when the display cannot be queried, and
    // that ends here with the same message.
    const int32_t depth = Display_GetColourDepth();
    if (depth != 16 && depth != 32) {
        DeviceServices.showMessageBox("This program requires 16-bit (High Color) or 32-bit (Full Color) mode. "
                                      "Please change this in your display properties and run again.");
        return false;
    }

    if (!GR_D3D_CreateDevice(window, DeviceSettings.screenWidth, DeviceSettings.screenHeight, options))
        return false;

    // From here on the device exists. The state cache has to be reset before restoreDeviceState,
    // which sends the cached values to the device; the other way round the device would receive
    // stale ones.
    DeviceServices.setWorldIdentity();
    DeviceServices.clearTextureTable();
    DeviceServices.resetStateCache();
    DeviceServices.restoreDeviceState();
    DeviceServices.clear(0, 1.0f, 0, GR_CLEAR_COLOUR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL);
    if (GR_Device() != nullptr)
        DeviceServices.setViewport(0, 0, DeviceSettings.backBufferWidth, DeviceSettings.backBufferHeight);
    // View and viewport cover the back buffer, not screenWidth by screenHeight: in full screen the
    // back buffer has the desktop's size, which can differ from the requested one.
    DeviceServices.setupView(0.0f, 0.0f, static_cast<float>(DeviceSettings.backBufferWidth),
                             static_cast<float>(DeviceSettings.backBufferHeight), 0.0f);
    DeviceSettings.sceneOpen = 0;
    DeviceServices.profilerOverlayInit();

    // Made when there is no white texture yet; GR_Shutdown sets the id back to -1 so that a later
    // start makes a new one. A failure here does not fail the start: the id stays -1 and
    // whiteTexture is left as it was.
    if (DeviceSettings.whiteTextureId == -1) {
        static const uint8_t WHITE[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        DeviceSettings.whiteTextureId = DeviceServices.createTextureFromBits(1, 1, WHITE);
        if (DeviceSettings.whiteTextureId != -1)
            DeviceSettings.whiteTexture = DeviceServices.textureRecord(DeviceSettings.whiteTextureId);
    }
    return true;
}

// Options and run settings are stored before the first step that can fail, so they keep their new
// values even when this answers false.
bool GR_D3D_CreateDevice(const std::shared_ptr<CHostWindow>& window, int32_t width, int32_t height, uint32_t options)
{
    // NOTE: there is no desktop compositor to ask for multimedia scheduling
    // and no extended device: the plain path is always taken.
    DeviceSettings.window = window;
    DeviceSettings.vsync = (options & GR_OPTION_VSYNC) != 0;
    DeviceSettings.interpolate = (options & GR_OPTION_INTERPOLATE) != 0;
    // Every texture stage gets the same setting; the option makes no difference between stages.
    std::fill(std::begin(Render.TextureStageFlags.interpolation), std::end(Render.TextureStageFlags.interpolation),
              DeviceSettings.interpolate ? 1 : 0);
    // The run's switches are merged with "or", here and for the three flags below: once set, a
    // flag stays set through later creations. The option bit for software processing is not
    // stored; it joins the stored flag in a local that picks the wording of the log line.
    DeviceSettings.softwareVertexProcessing = DeviceSettings.softwareVertexProcessing || RunSettings.SoftwareDevice;
    const bool software =
        (options & GR_OPTION_SOFTWARE_VERTEX_PROCESSING) != 0 || DeviceSettings.softwareVertexProcessing;
    DeviceSettings.keepAspect = (options & GR_OPTION_KEEP_ASPECT) != 0;
    DeviceSettings.manualClears = DeviceSettings.manualClears || RunSettings.IntelMode;
    DeviceSettings.smallVertexBuffers = DeviceSettings.smallVertexBuffers || RunSettings.SmallVertexBuffers;
    DeviceSettings.adapterCheckDisabled = DeviceSettings.adapterCheckDisabled || RunSettings.VanillaGfx;

    // The "interface" is the OpenGL context of the window.
    DebugConsole->Output("Create D3D9 interface\n");
    std::string error;
    // A null window takes the same path as a context that could not be made: a message, then
    // false.
    DeviceSettings.context = window ? window->CreateGLContext(&error) : nullptr;
    if (!DeviceSettings.context) {
        Display_ShowMessage("Failed to create Direct3D 9 device");
        return false;
    }

    DebugConsole->Output("Enumerate Adapters\n");
    // Needs the context made above, because the adapter descriptions are taken from its renderer
    // name. Display_CheckManualClears searches those descriptions, so it has to come after the
    // enumeration.
    Display_EnumerateAdapters();
    Display_CheckManualClears();

    Display_FindMode(width, height); // there is one adapter to create on: the context's
    const bool fullscreen = (options & GR_OPTION_FULLSCREEN) != 0;
    // A later windowed reset returns to the size asked for here.
    DeviceSettings.windowedWidth = width;
    // Stored before full screen replaces width and height. Asking for 640x480 in full screen on a
    // 1920x1080 desktop creates a 1920x1080 back buffer but keeps 640x480 for the window.
    DeviceSettings.windowedHeight = height;
    if (fullscreen && !DisplayAdapters.empty()) {
        width = DisplayAdapters[0].current.width;
        height = DisplayAdapters[0].current.height;
    }
    DebugConsole->Output("Selected Resolution: %dx%d\n", width, height);
    DebugConsole->Output("Prepare to create device\n");

    GfxPresentParams& params = DeviceSettings.presentParams;
    // Clears whatever an earlier creation or reset left in the parameters, so fields not set below
    // have their defaults.
    params = GfxPresentParams{};
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = GFX_FMT_A8R8G8B8;
    params.multiSampleType = 0;
    params.swapEffect = GFX_SWAPEFFECT_COPY;
    params.windowed = !fullscreen;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = GFX_FMT_D24S8;
    params.vsync = DeviceSettings.vsync;
    // Creation starts without multisampling, and a reset copies these two values into the
    // parameters. An antialias level therefore has to be chosen after creation and applied by a
    // reset.
    DeviceSettings.antialias = 0;
    DeviceSettings.resetSwapEffect = GFX_SWAPEFFECT_COPY;
    DeviceSettings.fullscreen = fullscreen;
    SharedWindowState.fullscreen = fullscreen ? 1 : 0;
    if (fullscreen && window)
        window->SetFullscreen(true);

    DebugConsole->Output("Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, %s\n",
                         software ? "Software vertex processing" : "Hardware vertex processing");
    GfxResult result = CGfxDevice::Create(DeviceSettings.context.get(), params, DeviceSettings.device);
    // The second try asks for less: a 16-bit depth buffer without stencil, and the discard swap
    // effect. The parameters are edited in place and GR_D3D_Reset does not touch the depth format,
    // so D16 stays in use for later resets.
    if (Gfx_Failed(result)) {
        params.autoDepthStencilFormat = GFX_FMT_D16;
        params.swapEffect = GFX_SWAPEFFECT_DISCARD;
        DebugConsole->Output("Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex Processing\n");
        result = CGfxDevice::Create(DeviceSettings.context.get(), params, DeviceSettings.device);
        if (Gfx_Failed(result)) {
            Display_ShowMessage("Failed to create Direct3D Device. Please check that your drivers are up-to-date. "
                                "Alternatively try switching your computer to a lower resolution to reduce graphics "
                                "memory requirements.");
            // The start-up that asked ends with its failure code; nothing
            // below may run without a device.
            return false;
        }
    }

    DebugConsole->Output("Creating screen render target\n");
    // Recorded once the device exists; GR_D3D_Init reads these for the viewport and the view.
    DeviceSettings.backBufferWidth = width;
    DeviceSettings.backBufferHeight = height;
    DebugConsole->Output("Get Device Caps\n");
    DeviceSettings.caps = DeviceSettings.device->GetCaps();

    DeviceSettings.multisampleMask = 0;
    // Each sample count is a power of two and so serves as its own bit: a device accepting 2, 4
    // and 8 samples gives 2 + 4 + 8 = 14.
    for (int samples : {2, 4, 8, 16}) {
        if (DeviceSettings.device->CheckMultiSample(samples))
            DeviceSettings.multisampleMask |= static_cast<uint32_t>(samples);
    }
    DeviceSettings.renderTargetCount = std::min(DeviceSettings.caps.numSimultaneousRTs, 4);
    // Drops a size request made before the device existed, so that the first reset does not apply
    // it.
    WindowPendingResize.width = -1;
    WindowPendingResize.height = -1;
    DebugConsole->Output("Graphics initialisation end...\n");
    return true;
}

// Raises the two flags but never lowers them, so a value set by the run's switches survives an
// adapter that does not match.
void Display_CheckManualClears()
{
    if (DeviceSettings.adapterCheckDisabled || DisplayAdapters.empty())
        return;
    std::string description = DisplayAdapters[0].description;
    // Lower-cased so that the search ignores case. The cast to unsigned char is needed because
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127.
    for (char& c : description)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (description.find("intel") != std::string::npos) {
        DeviceSettings.manualClears = true;
        DeviceSettings.smallVertexBuffers = true;
        DebugConsole->Output("Switching to manual clears\n");
    }
}

void Display_ShowMessage(const char* text)
{
    // Null is shown as an empty text, since the log's %s needs a real string.
    const char* shown = text != nullptr ? text : "";
    if (RunSettings.Headless || RunSettings.HeadlessNoDialogs || HostDisplay_IsHeadless()) {
        // Nothing may block a run without a display: the text is logged.
        OutputConsole->Output("%s\n", shown);
        return;
    }
    HostWindow_ShowMessageBox(Window_GetCaption(), shown);
}

//----------------------------------------------------------------------------
// Reset

bool GR_D3D_Reset()
{
    // The size remembered on entering full screen becomes the pending size on the way back to a
    // window, unless a newer request is already waiting. It is used up either way, so it affects
    // one reset.
    if (!DeviceSettings.fullscreen && (DeviceSettings.rememberedWidth != -1 || DeviceSettings.rememberedHeight != -1)) {
        if (!PendingSizeSet()) {
            WindowPendingResize.width = DeviceSettings.rememberedWidth;
            WindowPendingResize.height = DeviceSettings.rememberedHeight;
        }
        DeviceSettings.rememberedWidth = -1;
        DeviceSettings.rememberedHeight = -1;
    }
    // Popped before the device is checked, so the target stack is emptied even when the reset then
    // answers false.
    DeviceServices.popAllTargets();
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return false;

    // The desktop's mode gives the full-screen size and the centring below. Without it the reset
    // stops here, before the present parameters are touched.
    HostDisplayInfo desktop;
    if (!HostDisplay_GetInfo(0, desktop))
        return false;
    // The level may have been set without asking the device, as Display_SetAntialias does. A
    // refused level falls back to 0 together with the copy swap effect, the pair used for no
    // multisampling.
    if (!device->CheckMultiSample(DeviceSettings.antialias)) {
        DeviceSettings.antialias = 0;
        DeviceSettings.resetSwapEffect = GFX_SWAPEFFECT_COPY;
    }
    GfxPresentParams& params = DeviceSettings.presentParams;
    params.vsync = DeviceSettings.vsync;

    // Read once, because the request is needed again after the reset and is cleared at the end.
    const bool pending = PendingSizeSet();
    // This choice lasts for a pending size in a window. Without a request the windowed size
    // replaces it, and in full screen the desktop's size does.
    int32_t width = pending ? WindowPendingResize.width : DeviceSettings.backBufferWidth;
    int32_t height = pending ? WindowPendingResize.height : DeviceSettings.backBufferHeight;
    CHostWindow* window = DeviceSettings.window.get();
    if (!DeviceSettings.fullscreen) {
        if (window)
            window->SetFullscreen(false);
        params.windowed = true;
        SharedWindowState.fullscreen = 0;
        if (!pending) {
            width = DeviceSettings.windowedWidth;
            height = DeviceSettings.windowedHeight;
            DeviceSettings.clientWidth = width;
            DeviceSettings.clientHeight = height;
        }
    } else {
        if (window)
            window->SetFullscreen(true);
        SharedWindowState.fullscreen = 1;
        params.windowed = false;
        // Full screen takes the desktop's size even when a size is pending; that request is stored
        // further down as the windowed size.
        width = desktop.current.width;
        height = desktop.current.height;
        DeviceSettings.backBufferWidth = width;
        DeviceSettings.backBufferHeight = height;
        DeviceSettings.clientWidth = width;
        DeviceSettings.clientHeight = height;
    }

    params.swapEffect = DeviceSettings.resetSwapEffect;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.multiSampleType = DeviceSettings.antialias;
    GfxResult result = device->Reset(params);
    // Comes before the result is tested, so the record of bound targets is dropped whether or not
    // this first try succeeded.
    GR_D3D_ForgetBoundTargets();
    // The second try gives up multisampling and uses the discard swap effect. Both are stored in
    // DeviceSettings too, so later resets start from what was tried here. If it fails as well, the
    // pending size has not been cleared yet and the next reset finds it again.
    if (Gfx_Failed(result)) {
        DebugConsole->Output("Reset() Failed: %X\n", static_cast<unsigned>(result));
        DeviceSettings.antialias = 0;
        DeviceSettings.resetSwapEffect = GFX_SWAPEFFECT_DISCARD;
        params.multiSampleType = 0;
        params.swapEffect = GFX_SWAPEFFECT_DISCARD;
        DebugConsole->Output("Change SWAP+Multisample type effect, try Reset() again\n");
        result = device->Reset(params);
        if (Gfx_Failed(result))
            return false;
    }

    // In a window the request becomes the back buffer size. In full screen the back buffer already
    // has the desktop's size, and that is what setScreenSize is told.
    if (pending) {
        if (!DeviceSettings.fullscreen) {
            DeviceSettings.backBufferWidth = WindowPendingResize.width;
            DeviceSettings.backBufferHeight = WindowPendingResize.height;
        }
        DeviceServices.setScreenSize(DeviceSettings.backBufferWidth, DeviceSettings.backBufferHeight);
    }
    // In a window, windowedWidth and windowedHeight are the source: a pending request updates them
    // first, then client area and back buffer are copied from them. Changing this order would
    // bring the old size back.
    if (!DeviceSettings.fullscreen) {
        if (pending) {
            DeviceSettings.windowedWidth = WindowPendingResize.width;
            DeviceSettings.windowedHeight = WindowPendingResize.height;
        }
        DeviceSettings.clientWidth = DeviceSettings.windowedWidth;
        DeviceSettings.clientHeight = DeviceSettings.windowedHeight;
        DeviceSettings.backBufferWidth = DeviceSettings.windowedWidth;
        DeviceSettings.backBufferHeight = DeviceSettings.windowedHeight;
        // When the user dragged the window to its size it already has the right place and extent,
        // so it is neither resized nor moved.
        if (!WindowPendingResize.userSized) {
            // Centred on the desktop (the client area: the window manager
            // owns the frame).
            const int32_t x = (desktop.current.width - DeviceSettings.windowedWidth) / 2;
            // On a 1920x1080 desktop a 1280x720 window goes to x = (1920 - 1280) / 2 = 320 and y =
            // (1080 - 720) / 2 = 180.
            const int32_t y = (desktop.current.height - DeviceSettings.windowedHeight) / 2;
            if (window) {
                window->SetClientSize(DeviceSettings.windowedWidth, DeviceSettings.windowedHeight);
                window->SetPosition(x, y);
            }
            DeviceServices.setScreenSize(DeviceSettings.windowedWidth, DeviceSettings.windowedHeight);
        }
    } else if (pending) {
        // A size asked for during full screen waits as the windowed size: asking for 800x600
        // leaves the picture at desktop size, and the next windowed reset without a newer request
        // uses 800x600.
        DeviceSettings.windowedWidth = WindowPendingResize.width;
        DeviceSettings.windowedHeight = WindowPendingResize.height;
    }

    MainWindow.clientWidth = DeviceSettings.clientWidth;
    MainWindow.clientHeight = DeviceSettings.clientHeight;
    // Holds for one reset; left set, it would keep the next size change made by the program from
    // moving and resizing the window.
    WindowPendingResize.userSized = false;
    DeviceServices.clear(0, 1.0f, 0, GR_CLEAR_COLOUR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL);
    WindowPendingResize.width = -1;
    WindowPendingResize.height = -1;
    // Sends the cached states again, because the reset device cannot be assumed to hold what was
    // set before.
    DeviceServices.restoreDeviceState();
    return true;
}

bool GR_ResetDevice()
{
    // The surfaces go before the reset is tried and are not brought back when it fails, so their
    // contents are lost in both cases.
    DeviceServices.freeAllSurfaces();
    if (!GR_D3D_Reset())
        return false;
    DeviceServices.clear(0, 1.0f, 0, GR_CLEAR_COLOUR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL);
    DeviceServices.restoreDeviceState();
    return true;
}

bool GR_D3D_ShadersSupported()
{
    // The low 16 bits hold the version, major in the high byte and minor in the low one:
    // 0xFFFE0300 masks to 0x0300, model 3.0, and passes. Vertex and pixel shaders both have to
    // reach 2.0.
    return (DeviceSettings.caps.vertexShaderVersion & 0xFFFF) >= 0x0200 &&
           (DeviceSettings.caps.pixelShaderVersion & 0xFFFF) >= 0x0200;
}

//----------------------------------------------------------------------------
// Release

void GR_D3D_Release()
{
    // Popping targets acts on the device, so it comes while the device still exists.
    DeviceServices.popAllTargets();
    GR_D3D_ForgetBoundTargets();
    // The pool's buffers belong to this device: none may outlive it.
    GR_FreeVertexBuffers();
    // The device was created on the context and the context by the window, hence this order.
    // Resetting the window gives up this share; the window itself lives on while others hold it.
    DeviceSettings.device.reset();
    DeviceSettings.context.reset();
    DeviceSettings.window.reset();
    // Forgets a size kept from full screen, so that a device made later does not start by
    // returning to it.
    DeviceSettings.rememberedWidth = -1;
    DeviceSettings.rememberedHeight = -1;
}

void GR_Shutdown()
{
    Display_LogFrameRates();
    // The font page, the white texture, the surfaces and the vertex buffers are freed while the
    // device is still there; GR_D3D_Release has to stay last.
    DebugOverlay_FreeFont();
    if (DeviceSettings.whiteTextureId != -1)
        DeviceServices.freeTexture(DeviceSettings.whiteTextureId);
    // Back to "none", so that a second shutdown frees nothing twice and a new start makes the
    // texture again.
    DeviceSettings.whiteTextureId = -1;
    DeviceSettings.whiteTexture = nullptr;
    DeviceServices.freeAllSurfaces();
    DeviceServices.freeFrozenVertexBuffers();
    // GR_D3D_Release frees this pool once more by a direct call, which also covers a services
    // table holding the do-nothing routines.
    DeviceServices.freeVertexBuffers();
    GR_D3D_Release();
}

void Display_InitTexturesHook() {}
