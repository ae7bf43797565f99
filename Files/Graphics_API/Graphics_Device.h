// The graphics device of the run: its creation at graphics start, its reset
// when the window changes between windowed and full screen or changes size,
// and its release at shutdown. Everything else in the renderer draws
// through the device kept here (GR_Device) and checks it for null first.
#pragma once

#include "Host/Graphics/Gfx_Context.h"
#include "Host/Graphics/Gfx_Device.h"

#include <cstdint>
#include <memory>

class CHostWindow;
struct CTexture;

/// Bits of the options word given to GR_D3D_Init (built by the runner from
/// the game's options).
enum : uint32_t
{
    GR_OPTION_FULLSCREEN = 0x1,
    GR_OPTION_VSYNC = 0x2,
    GR_OPTION_SOFTWARE_VERTEX_PROCESSING = 0x4,
    GR_OPTION_INTERPOLATE = 0x8,
    GR_OPTION_KEEP_ASPECT = 0x10,
};

/// Flags of the clear: colour, depth, stencil.
enum : uint32_t
{
    GR_CLEAR_COLOUR = 1,
    GR_CLEAR_DEPTH = 2,
    GR_CLEAR_STENCIL = 4,
};

/// The device and its surroundings. The pending client size and the
/// resized-by-user flag live in the window's pending resize
/// (WindowPendingResize, Graphics_Window.h).
struct DeviceSettingsRecord
{
    std::unique_ptr<IGfxContext> context; // the "interface": the GL context
    bool use9Ex = false;                  // never set: there is no extended device here
    std::unique_ptr<CGfxDevice> device;
    std::shared_ptr<CHostWindow> window; // the window the device presents to
    GfxPresentParams presentParams;      // given at creation, edited by every reset
    GfxCaps caps;                        // read after creation
    int32_t antialias = 0;               // samples: 0, 2, 4, 8 or 16
    uint32_t resetSwapEffect = GFX_SWAPEFFECT_COPY;
    bool vsync = false;
    uint32_t multisampleMask = 0;  // bit n: n samples accepted (2, 4, 8, 16); display_aa
    int32_t renderTargetCount = 1; // at most 4
    bool interpolate = false;      // creation option: interpolate textures
    bool keepAspect = false;       // creation option: keep the application surface's aspect
    bool fullscreen = false;       // current or requested mode
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t windowedWidth = 0, windowedHeight = 0;
    int32_t rememberedWidth = -1, rememberedHeight = -1; // set on entering full screen
    bool manualClears = false;                           // "-intel" or an adapter named so
    bool smallVertexBuffers = false;
    bool adapterCheckDisabled = false;     // "-vanillaGFX"
    bool softwareVertexProcessing = false; // "-software"
    int32_t sceneOpen = 0;                 // 1 between frame begin and end
    int32_t whiteTextureId = -1;           // 1x1 opaque white texture slot
    CTexture* whiteTexture = nullptr;
    // Kept beside the device for the frame cycle.
    int32_t screenWidth = 0, screenHeight = 0;
    bool windowShowPending = false; // set when the main window is made
    uint64_t presentTime = 0;       // microseconds the last present took
};

extern DeviceSettingsRecord DeviceSettings;

/// The device, or null before graphics start and after shutdown.
inline CGfxDevice* GR_Device()
{
    return DeviceSettings.device.get();
}

// The device's services with none of the other renderer modules there:
// each does nothing; no texture is made (-1) and none is found (null).
void NullDevice_Nothing();
void NullDevice_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);
void NullDevice_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void NullDevice_SetupView(float x, float y, float width, float height, float angle);
void NullDevice_SetScreenSize(int32_t width, int32_t height);
int32_t NullDevice_CreateTextureFromBits(int32_t width, int32_t height, const uint8_t* bits);
CTexture* NullDevice_TextureRecord(int32_t id);
void NullDevice_FreeTexture(int32_t id);
void NullDevice_ShowMessageBox(const char* text);

/// Services of the other renderer modules that device creation, reset and
/// release call. A record starts with the NullDevice_ routines above;
/// DeviceServices_Defaults() gives the renderer's own, which the program
/// uses, with the runner's frame-rate report (printFrameRates) added.
struct DeviceServicesRecord
{
    void (*resetStateCache)() = NullDevice_Nothing;    // the render-state cache to its defaults
    void (*restoreDeviceState)() = NullDevice_Nothing; // every cached state sent to the device again
    void (*setWorldIdentity)() = NullDevice_Nothing;   // world matrix = identity
    void (*clearTextureTable)() = NullDevice_Nothing;  // the texture table emptied
    /// Clears the bound targets (script colour 0xAABBGGRR, GR_CLEAR_ flags).
    void (*clear)(uint32_t colour, float depth, uint32_t stencil, uint32_t flags) = NullDevice_Clear;
    void (*setViewport)(int32_t x, int32_t y, int32_t width, int32_t height) = NullDevice_SetViewport;
    void (*setupView)(float x, float y, float width, float height, float angle) = NullDevice_SetupView;
    void (*setScreenSize)(int32_t width, int32_t height) = NullDevice_SetScreenSize;
    void (*profilerOverlayInit)() = NullDevice_Nothing;
    /// A texture-table slot made from 32-bit pixels; its id, -1 on failure.
    int32_t (*createTextureFromBits)(int32_t width, int32_t height,
                                     const uint8_t* bits) = NullDevice_CreateTextureFromBits;
    CTexture* (*textureRecord)(int32_t id) = NullDevice_TextureRecord;
    void (*freeTexture)(int32_t id) = NullDevice_FreeTexture;
    void (*popAllTargets)() = NullDevice_Nothing; // every render-target level popped
    void (*freeAllSurfaces)() = NullDevice_Nothing;
    void (*freeFrozenVertexBuffers)() = NullDevice_Nothing;
    void (*freeVertexBuffers)() = NullDevice_Nothing;                     // the vertex-buffer pool released
    void (*showMessageBox)(const char* text) = NullDevice_ShowMessageBox; // leaves full screen, then a message box
    void (*printFrameRates)() = NullDevice_Nothing;                       // the runner's frame-rate report
};

/// The services in use; DeviceServices_Defaults() restores the defaults.
extern DeviceServicesRecord DeviceServices;
DeviceServicesRecord DeviceServices_Defaults();

/// Graphics start: creates the device for the window at the requested size
/// with the options word, sets up states, view and the white texture.
/// False when the device could not be made.
bool GR_D3D_Init(const std::shared_ptr<CHostWindow>& window, int32_t width, int32_t height, uint32_t options);
/// Creates the context and the device, with one fallback; false (after its
/// message) when the second try fails too.
bool GR_D3D_CreateDevice(const std::shared_ptr<CHostWindow>& window, int32_t width, int32_t height, uint32_t options);
/// Switches to manual clears and small vertex buffers when the first
/// adapter's description names that maker (unless "-vanillaGFX").
void Display_CheckManualClears();
/// A message box with the information icon and the window caption; logged
/// instead when the run shows no dialogs.
void Display_ShowMessage(const char* text);
/// Resets the device for the current full-screen flag, size, antialias
/// level and vsync. False when there is no device or it failed twice.
bool GR_D3D_Reset();
/// The reset callers use: frees every surface, resets, clears and restores
/// the device state.
bool GR_ResetDevice();
/// True when the device runs shaders of model 2.0 or later.
bool GR_D3D_ShadersSupported();
/// Pops the render targets and releases the device and its context.
void GR_D3D_Release();
/// Frees the white texture, every surface and the vertex buffers, then
/// releases the device.
void GR_Shutdown();
/// Called after the background, sprite and font textures exist; nothing.
void Display_InitTexturesHook();
