// The engine's drawing layers on a headless 640x480 device, for the benches
// that draw through them, and a texture page of sprite frames to draw.
#pragma once

#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_TexturePage.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Runner_Texture.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

/// Makes the window and the engine's device; false when no headless
/// context can be made.
inline bool StartEngineDevice()
{
    RunSettings.Headless = true;
    RunSettings.HeadlessNoEcho = true;
    HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});
    WindowGameSettings.width = 640;
    WindowGameSettings.height = 480;
    Display_CreateWindow(640, 480);
    return MainWindow.window && GR_D3D_Init(MainWindow.window, 640, 480, 0);
}

/// The window (a real one when `window`, else headless) and device of a
/// whole-frame bench at width x height, with the application surface at
/// the window's size as the game header gives it; false, with a message
/// naming `bench`, when no device can be made.
inline bool StartFrameDevice(const char* bench, int32_t width, int32_t height, bool window)
{
    RunSettings.Headless = !window;
    RunSettings.HeadlessNoEcho = true;
    RunSettings.HeadlessNoDialogs = true;
    if (!window)
        HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});
    WindowGameSettings.width = width;
    WindowGameSettings.height = height;
    Display_CreateWindow(width, height);
    if (!MainWindow.window || !GR_D3D_Init(MainWindow.window, width, height, 0)) {
        std::fprintf(stderr, "%s: no graphics device\n", bench);
        return false;
    }
    Graphics_InstallServices();
    StepServices.drawRoom = DrawRoom;
    Texture_SetPageLoader(GR_Texture_LoadPage);
    Frame.ApplicationSurface.width = width;
    Frame.ApplicationSurface.height = height;
    return true;
}

/// Frees the shaders and textures, then the device and the window.
inline void StopEngineDevice()
{
    Shader_Clear();
    GR_Texture_Shutdown();
    GR_Shutdown();
    Display_DestroyWindow();
}

/// A 256x256 page of one colour, cut into 64 entries of 32x32 (eight rows
/// of eight).
inline std::vector<TPE> PageEntries()
{
    std::vector<uint32_t> page(256 * 256, 0xFF8040C0u);
    const int32_t id = GR_Texture_CreateFromBits(256, 256, reinterpret_cast<const uint8_t*>(page.data()),
                                                 static_cast<uint32_t>(page.size() * 4));
    std::vector<TPE> entries(64);
    for (int32_t i = 0; i < 64; ++i) {
        const int32_t values[TPE::FIELD_COUNT] = {(i % 8) * 32, (i / 8) * 32, 32, 32, 0, 0, 32, 32, 32, 32, id};
        for (int32_t f = 0; f < TPE::FIELD_COUNT; ++f)
            entries[static_cast<size_t>(i)].Set(static_cast<TPE::Field>(f), values[f]);
    }
    return entries;
}

} // namespace bench
