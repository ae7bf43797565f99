// Display adapters and their modes, listed when the device is made, and the
// back ends of the display built-ins: screen size and mode queries, mode
// changes, the pointer on the desktop, and the antialias and vsync settings
// of the next device reset.
//
// NOTE: desktop modes are never switched here. A mode "change" succeeds
// only when the desktop is already in that mode; full screen always uses
// the desktop's own resolution.
#pragma once

#include <cstdint>
#include <vector>

/// A display mode of an adapter (12 bytes).
struct DisplayMode
{
    int16_t width = 0;
    int16_t height = 0;
    uint8_t bitsPerPixel = 0; // 16 or 32
    uint8_t refreshRate = 0;
    uint16_t modeNumber = 0; // the mode's index in the system's list
    int32_t adapterIndex = 0;
};
static_assert(sizeof(DisplayMode) == 12);

/// The current desktop mode of an adapter.
struct DisplayCurrentMode
{
    int32_t x = 0, y = 0;
    int32_t width = 640, height = 480;
    int32_t bitsPerPixel = 8;
    int32_t refreshRate = 60;
};

/// Adapter flags.
enum : uint32_t
{
    DISPLAY_ADAPTER_PORTRAIT = 0x1,     // the desktop is taller than wide
    DISPLAY_ADAPTER_GROUP_MEMBER = 0x2, // a non-master member of a group
};

/// One entry of the adapter table: one display. Displays here never form
/// adapter groups, so every entry is its own master.
struct DisplayAdapter
{
    uint32_t flags = 0;
    uint32_t adaptersInGroup = 1;
    int32_t modeCount = 0;
    char description[512] = {};     // the renderer's name
    char deviceName[512] = {};      // the display's name
    std::vector<DisplayMode> modes; // the 16- and 32-bit modes in the system's order
    DisplayCurrentMode current;
    int32_t monitor = 0; // the display's index
    int32_t adapterIndex = 0;
    DisplayAdapter* groupMaster = nullptr;
    DisplayAdapter* nextInGroup = nullptr;
};

/// The adapter table, built once by Display_EnumerateAdapters.
extern std::vector<DisplayAdapter> DisplayAdapters;

/// Builds the adapter table from the displays (called by device creation
/// once the context exists).
void Display_EnumerateAdapters();
/// The mode of the first adapter that best fits the size: the closest
/// larger one, else the one nearest in area. A mode with adapter index 0 and
/// no size when the adapter lists none.
DisplayMode Display_FindMode(int32_t width, int32_t height);

/// Antialias level of the next reset: 2, 4, 8 or 16 samples (swap effect
/// discard), anything else none (swap effect copy).
void Display_SetAntialias(int32_t level);
/// Vsync of the next reset.
void Display_SetVSync(bool on);

/// Size of the primary display.
int32_t Display_GetWidth();
int32_t Display_GetHeight();
/// Refresh rate and bits per pixel of the primary display; -1 when unknown.
int32_t Display_GetFrequency();
int32_t Display_GetColourDepth();

/// Whether the desktop could take the mode (arguments of 0 or less are left
/// as they are), and the change itself: true only when the desktop already
/// is in that mode.
bool Display_TestAll(int32_t width, int32_t height, int32_t frequency, int32_t bits);
bool Display_SetAll(int32_t width, int32_t height, int32_t frequency, int32_t bits);
bool Display_SetSize(int32_t width, int32_t height);
bool Display_SetFrequency(int32_t frequency);
bool Display_SetColourDepth(int32_t bits);

/// The pointer's position on the desktop.
int32_t Display_MouseGetX();
int32_t Display_MouseGetY();
/// Moves the pointer on the desktop, only while the window has the focus.
void Display_MouseSet(int32_t x, int32_t y);

/// The runner's shutdown report of the frame rates.
void Display_LogFrameRates();
