// The frame cycle, clears and the screen size.
#include "Files/Graphics_API/Graphics_Frame.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_TimingBars.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Image/Image_Colour.h"
#include "Host/Graphics/Gfx_Device.h"
#include "Platform/FrameClock.h"
#include "Platform/Profiler.h"

#include <algorithm>

namespace {

// How often a new window is shown (and the messages pumped) before the
// first present, so that the window manager has mapped it.
constexpr int32_t SHOW_PASSES = 10;

// The half-size of the drawn clear's quad in clip space.
constexpr float CLEAR_EXTENT = 2.0f;

// Told of each present (the start-up log's first frame).
void (*g_presentWatcher)() = nullptr;

// The clear drawn as a quad over the viewport, for adapters whose own clear
// is not to be trusted. The stencil is not cleared on this path.
void ManualClear(uint32_t argb, float depth, uint32_t flags)
{
    CGfxDevice* device = GR_Device();
    GfxSurfaceRef targets[RENDER_TARGET_SLOTS];
    int32_t n = 0;
    for (int32_t i = 0; i < std::min(DeviceSettings.renderTargetCount, RENDER_TARGET_SLOTS); ++i) {
        if (GfxSurfaceRef target = device->GetRenderTarget(i))
            targets[n++] = std::move(target);
    }
    GfxSurfaceRef depthSurface = device->GetDepthStencilSurface();

    Matrix world, view, projection;
    GR_D3D_GetMatrix(MATRIX_WORLD, world);
    GR_D3D_GetMatrix(MATRIX_VIEW, view);
    GR_D3D_GetMatrix(MATRIX_PROJECTION, projection);
    Render.RenderStateCache.SaveState();
    // The clear is drawn without a shader.
    CShader* savedShader = Shader.PendingShader;
    Shader_SetPending(nullptr);
    Shader_ApplyPending();

    Render.RenderStateCache.SetRenderState(RENDER_ZENABLE, 1);
    Render.RenderStateCache.SetRenderState(RENDER_ZFUNC, GFX_CMP_ALWAYS);
    Render.RenderStateCache.SetRenderState(RENDER_ALPHABLENDENABLE, 0);
    Render.RenderStateCache.SetRenderState(RENDER_ALPHATESTENABLE, 0);
    Render.RenderStateCache.SetRenderState(RENDER_LIGHTING, 0);
    Render.RenderStateCache.SetRenderState(RENDER_CULLMODE, 0);
    Render.RenderStateCache.SetRenderState(RENDER_COLORWRITEENABLE, (flags & GR_CLEAR_COLOUR) != 0 ? 15 : 0);
    Render.RenderStateCache.SetRenderState(RENDER_ZWRITEENABLE, (flags & GR_CLEAR_DEPTH) != 0 ? 1 : 0);

    Transform.GR_Projection.halfPixel = false;
    Matrix identity;
    Matrix_Identity(identity);
    for (int32_t slot : {MATRIX_WORLD, MATRIX_VIEW, MATRIX_PROJECTION}) {
        GR_D3D_SetMatrix(slot, identity);
        GR_MarkViewChanged();
    }

    if (n > 1) {
        GR_D3D_PushTargets();
        for (int32_t i = 1; i < n; ++i)
            device->SetRenderTarget(i, nullptr);
    }
    for (int32_t j = 0; j < n; ++j) {
        if (n > 1) {
            device->SetRenderTarget(0, targets[j]);
            device->SetDepthStencilSurface(j == 0 ? depthSurface : nullptr);
        }
        // NOTE: the quad reaches past the viewport on every side. The
        // device puts pixel centres half a pixel in from the viewport's
        // edges, so a quad of exactly -1..1 would run an edge through the
        // centres of the first row, which its fill rule leaves out; the clip
        // volume keeps the clear inside the viewport.
        auto* v = static_cast<VertexPosColour*>(GR_Batch_Reserve(GFX_PT_TRIANGLESTRIP, nullptr, VERTEX_POS_COLOUR, 4));
        v[0] = {-CLEAR_EXTENT, -CLEAR_EXTENT, depth, argb};
        v[1] = {-CLEAR_EXTENT, CLEAR_EXTENT, depth, argb};
        v[2] = {CLEAR_EXTENT, -CLEAR_EXTENT, depth, argb};
        v[3] = {CLEAR_EXTENT, CLEAR_EXTENT, depth, argb};
        GraphicsFlush();
    }
    if (n > 1)
        GR_D3D_PopTargets();

    Render.RenderStateCache.RestoreSavedState();
    const Matrix* saved[] = {&world, &view, &projection};
    const int32_t slots[] = {MATRIX_WORLD, MATRIX_VIEW, MATRIX_PROJECTION};
    for (int32_t i = 0; i < 3; ++i) {
        // The saved projection already holds the half-pixel offset.
        GR_D3D_SetMatrix(slots[i], *saved[i]);
        GR_MarkViewChanged();
    }
    Shader_SetPending(savedShader);
    Shader_ApplyPending();
    Transform.GR_Projection.halfPixel = true;
}

} // namespace

FrameOverlayServicesRecord FrameOverlayServices;

void NullFrameOverlay_Draw(float) {}

bool Start_Frame()
{
    if (GR_Device() == nullptr)
        return false;
    PROFILE_SECTION_SCOPE(PROFILE_START_FRAME);
    GR_D3D_BeginFrame();
    TimingBar_FrameStart();
    return true;
}

bool End_Frame(bool present)
{
    if (GR_Device() == nullptr)
        return false;
    PROFILE_SECTION_SCOPE(PROFILE_END_FRAME);
    FrameOverlayServices.draw(TimingBar_EndFrame());
    GR_D3D_EndFrame();
    if (present) {
        const int64_t start = TimerMicroseconds();
        GR_D3D_Present();
        DeviceSettings.presentTime = static_cast<uint64_t>(TimerMicroseconds() - start);
    }
    return true;
}

// NOTE: the device never becomes lost here (the GL context survives mode
// changes), so a frame never starts with a reset of its own.
void GR_D3D_BeginFrame()
{
    if (GR_Device() == nullptr || DeviceSettings.sceneOpen != 0)
        return;
    GR_D3D_PopAllTargets();
    if (DeviceSettings.window) {
        int width = 0, height = 0;
        DeviceSettings.window->GetClientSize(width, height);
        DeviceSettings.clientWidth = MainWindow.clientWidth = width;
        DeviceSettings.clientHeight = MainWindow.clientHeight = height;
    }
    DeviceSettings.sceneOpen = 1;
}

void GR_D3D_EndFrame()
{
    if (GR_Device() == nullptr || DeviceSettings.sceneOpen != 1)
        return;
    GraphicsFlush();
    DeviceSettings.sceneOpen = 0;
    GraphicsFlush();
    // One saved level holds the targets of the frame: they come back. A
    // stack left at any other depth restores nothing; its levels are let go.
    if (GR_D3D_TargetDepth() == 1)
        GR_D3D_PopTargets();
    else
        GR_D3D_DropAllTargets();
    GraphicsFlush();
    GR_Batch_NewFrame();
    GR_D3D_PopAllTargets();
    // The device's targets are the back buffer again: so are the surfaces'.
    Surface_ForgetTargets();
}

bool GR_D3D_Present()
{
    CGfxDevice* device = GR_Device();
    Display_ShowWindow();
    if (device == nullptr)
        return false;
    const bool presented = !Gfx_Failed(device->Present());
    if (g_presentWatcher != nullptr)
        g_presentWatcher();
    return presented;
}

void GR_D3D_WatchPresents(void (*watcher)())
{
    g_presentWatcher = watcher;
}

bool Display_ShowWindow()
{
    if (!DeviceSettings.windowShowPending)
        return false;
    const int32_t passes = (WindowGameSettings.optionWord & GAME_OPTION_BORDERLESS) != 0 ? 1 : SHOW_PASSES;
    for (int32_t i = 0; i < passes; ++i) {
        if (MainWindow.window)
            MainWindow.window->Show();
        ProcessMessages();
    }
    DeviceSettings.windowShowPending = false;
    return true;
}

void Display_LeaveFullscreen()
{
    Display_ShowWindow();
    if (!DeviceSettings.fullscreen)
        return;
    DeviceSettings.fullscreen = false;
    const bool sceneWasOpen = DeviceSettings.sceneOpen != 0;
    if (sceneWasOpen)
        End_Frame(false);
    (void)GR_D3D_Reset();
    if (sceneWasOpen)
        Start_Frame();
}

void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || (flags & 7) == 0 || DeviceSettings.sceneOpen == 0)
        return;
    GraphicsFlush();
    // Script colours are 0xAABBGGRR; the device takes 0xAARRGGBB.
    const uint32_t argb = GR_ToARGBByte(colour, colour >> 24);
    if (!DeviceSettings.manualClears) {
        device->Clear(flags & 7, argb, depth, stencil);
        return;
    }
    ManualClear(argb, depth, flags);
}

void GR_SetScreenSize(int32_t width, int32_t height)
{
    width = std::min(width, Display_GetWidth());
    height = std::min(height, Display_GetHeight());
    if (width == DeviceSettings.screenWidth && height == DeviceSettings.screenHeight)
        return;
    DeviceSettings.screenWidth = width;
    DeviceSettings.screenHeight = height;
    if (GR_Device() != nullptr) {
        GraphicsFlush();
        GR_SetViewport(0, 0, width, height);
    }
    GR_SetupView(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void GR_GetScreenSize(int32_t& width, int32_t& height)
{
    width = DeviceSettings.screenWidth;
    height = DeviceSettings.screenHeight;
}

void GR_ApplyWindowSize()
{
    Display_ApplyWindowSize();
}

void Display_ApplyWindowSize()
{
    if (DeviceSettings.fullscreen || !MainWindow.window)
        return;
    if (WindowPendingResize.width == -1 && WindowPendingResize.height == -1)
        return;
    // The window manager owns the frame: the client area gets the size and
    // keeps its corner.
    MainWindow.window->SetClientSize(WindowPendingResize.width, WindowPendingResize.height);
    GR_SetScreenSize(WindowPendingResize.width, WindowPendingResize.height);
}
