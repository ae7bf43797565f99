// A headless run for the device, display and window tests: settings reset
// to their starting values, a fake 1920x1080 32-bit 60 Hz display, and the
// consoles recorded.
#pragma once

#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Step.h"
#include "Platform/RunState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gfxtest {

/// Opaque colours as the back buffer and images read back hold them
/// (0xAARRGGBB).
inline constexpr uint32_t BLACK = 0xFF000000, RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF,
                          WHITE = 0xFFFFFFFF, YELLOW = 0xFFFFFF00;

/// Names of the device services called, in order (see RecordServices).
extern std::vector<std::string> ServiceCalls;

/// Installs device services that record their calls in ServiceCalls
/// (keeping the default clear, viewport and screen size behind them).
void RecordServices();

/// Fills the frame loop's device and window slots and the step's window
/// slots with the renderer's routines, as the program's wiring does.
void WireFrameToRenderer();

/// One pixel of the back buffer (0xAARRGGBB).
uint32_t BackBufferPixel(int x, int y);

/// A new surface cleared to a colour (0xAARRGGBB); its id.
int32_t FilledSurface(int32_t width, int32_t height, uint32_t argb);

class HeadlessRun : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Makes the window and the device for a game window of that size.
    void StartGraphics(int32_t width, int32_t height, uint32_t options = 0);

    /// The resources' textures and code are made through it, as in the
    /// program; it outlives what the test loads.
    test::WorldWiring wiring;
    RunSettingsRecord savedSettings;
    test::ConsoleCapture consoles;
};

} // namespace gfxtest
