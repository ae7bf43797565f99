// The steps that follow the chunk walk: the graphics start with the
// display mode the options ask for, and the prepare chain that turns the
// loaded tables into a runnable game.
#pragma once

#include <cstdint>

/// A display mode to switch to; -1 leaves that value as it is.
struct DisplayModeRequest
{
    int32_t width = -1, height = -1;
    int32_t frequency = -1;
    int32_t bits = -1;
};

/// The mode the game options ask for (their resolution, frequency and
/// colour-depth codes; codes outside the tables leave the value as it is).
DisplayModeRequest Runner_DisplayModeFromOptions();

/// The options word of the device (GR_OPTION_ bits) from the game options
/// and the command line: full screen and software vertex processing. The
/// game options carry no vsync, interpolation or aspect setting.
uint32_t Runner_DeviceOptions();

/// Graphics start: switches the display mode when the options ask for it,
/// creates the device for the main window at the header's window size
/// with the options word of Runner_DeviceOptions, then the resource
/// textures. False when the device could not be made.
bool StartGraphics();

/// The prepare chain: extension packages, the options' constants, the
/// scripts, then the timelines, objects, rooms and sounds. Each step is
/// logged before it runs; the first that fails has its text shown in a
/// message box and the answer is false.
bool PrepareResources();
