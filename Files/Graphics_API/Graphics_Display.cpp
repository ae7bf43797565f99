// Display adapters, modes and the display built-ins' back ends.
#include "Files/Graphics_API/Graphics_Display.h"

#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Host/Graphics/Gfx_Context.h"
#include "Host/Window/Window_Host.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Lists the displays with their modes, answers questions about the desktop and stores the
// antialias and vsync choices. Display_EnumerateAdapters fills DisplayAdapters, from which
// Display_FindMode searches the first entry. The desktop's mode is never changed: the Display_Set
// functions for size, frequency and depth answer whether the desktop already has the values asked
// for. Antialias and vsync are written to DeviceSettings and reach the device at its next reset.
std::vector<DisplayAdapter> DisplayAdapters;

namespace {

// Cuts longer text to 511 characters and always ends it with a zero.
void CopyText(char (&to)[512], const std::string& from)
{
    std::snprintf(to, sizeof(to), "%s", from.c_str());
}

// True when every given (positive) field matches the desktop's mode.
bool DesktopMatches(int32_t width, int32_t height, int32_t frequency, int32_t bits)
{
    HostDisplayInfo info;
    if (!HostDisplay_GetInfo(0, info))
        return false;
    // Zero or negative means "any": (0, 0, 60, 0) tests the refresh rate alone, and four zeros
    // match whenever the display can be queried.
    return (width <= 0 || width == info.current.width) && (height <= 0 || height == info.current.height) &&
           (frequency <= 0 || frequency == info.current.refreshRate) &&
           (bits <= 0 || bits == info.current.bitsPerPixel);
}

} // namespace

void Display_EnumerateAdapters()
{
    // The list is rebuilt from nothing, so references into the old one are no longer valid.
    DisplayAdapters.clear();
    // One context draws for every display, so all adapters get its renderer name. Without a
    // context the descriptions stay empty, and Display_CheckManualClears then finds no match.
    const std::string renderer = DeviceSettings.context ? Gfx_RendererName(*DeviceSettings.context) : std::string();
    const int count = HostDisplay_Count();
    DisplayAdapters.reserve(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        DisplayAdapter adapter;
        HostDisplayInfo info;
        // A display that cannot be queried is still listed, without its current mode, so that a
        // position in the list equals the host's display index.
        const bool known = HostDisplay_GetInfo(index, info);
        CopyText(adapter.description, renderer);
        CopyText(adapter.deviceName, info.name);
        adapter.adapterIndex = index;
        adapter.monitor = index;
        if (known) {
            adapter.current = {info.x,
                               info.y,
                               info.current.width,
                               info.current.height,
                               info.current.bitsPerPixel,
                               info.current.refreshRate};
        }
        const int modes = HostDisplay_GetModeCount(index);
        for (int number = 0; number < modes; ++number) {
            HostDisplayMode mode;
            if (!HostDisplay_GetMode(index, number, mode))
                break;
            // Modes of other depths are left out, but modeNumber below keeps the host's numbering,
            // which can therefore have gaps.
            if (mode.bitsPerPixel != 16 && mode.bitsPerPixel != 32)
                continue;
            DisplayMode entry;
            entry.width = static_cast<int16_t>(mode.width);
            entry.height = static_cast<int16_t>(mode.height);
            entry.bitsPerPixel = static_cast<uint8_t>(mode.bitsPerPixel);
            // The field is one byte: 360 Hz is stored as 255 instead of wrapping round to 104.
            entry.refreshRate = static_cast<uint8_t>(mode.refreshRate > 255 ? 255 : mode.refreshRate);
            entry.modeNumber = static_cast<uint16_t>(number);
            entry.adapterIndex = index;
            adapter.modes.push_back(entry);
        }
        adapter.modeCount = static_cast<int32_t>(adapter.modes.size());
        if (adapter.current.width < adapter.current.height)
            adapter.flags |= DISPLAY_ADAPTER_PORTRAIT;
        DisplayAdapters.push_back(std::move(adapter));
    }
}

DisplayMode Display_FindMode(int32_t width, int32_t height)
{
    DisplayMode none;
    if (DisplayAdapters.empty() || DisplayAdapters[0].modes.empty())
        return none;
    const std::vector<DisplayMode>& modes = DisplayAdapters[0].modes;

    // The closest mode at least as large: least extra height, then least
    // extra width; the earlier mode wins a tie.
    const DisplayMode* best = nullptr;
    for (const DisplayMode& mode : modes) {
        if (mode.height < height || mode.width < width)
            continue;
        // Height counts before width: for 800x600, a 1280x720 mode (120 rows extra) beats 1024x768
        // (168 rows extra), although it is much wider.
        if (best == nullptr || mode.height - height < best->height - height ||
            (mode.height - height == best->height - height && mode.width - width < best->width - width)) {
            best = &mode;
        }
    }
    if (best != nullptr)
        return *best;

    // Otherwise the nearest area. On an exact tie a 32-bit mode beats one of
    // another depth, and a 32-bit mode beats another only when its refresh
    // rate is strictly nearer to 60.
    const double requested = static_cast<double>(width) * static_cast<double>(height);
    double bestDistance = 0.0;
    for (const DisplayMode& mode : modes) {
        // The distance is relative to the requested area: for 2560x1440, a 1920x1080 mode has
        // 0.5625 of it and lies 0.4375 away, while 1280x720 lies 0.75 away.
        const double distance = std::fabs(1.0 - static_cast<double>(mode.width) * mode.height / requested);
        if (best == nullptr || distance < bestDistance) {
            best = &mode;
            bestDistance = distance;
        } else if (distance == bestDistance && mode.bitsPerPixel == 32) {
            // Between two 32-bit modes of equal area, 59 Hz (1 away) replaces 75 Hz (15 away); at
            // equal nearness the earlier one stays.
            if (best->bitsPerPixel != 32 || std::abs(mode.refreshRate - 60) < std::abs(best->refreshRate - 60)) {
                best = &mode;
            }
        }
    }
    // Never null here: the list is not empty, and the first mode looked at is always taken.
    return *best;
}

// Any other number, such as 3, turns antialiasing off. Level and swap effect have to change
// together; whether the device accepts the level is tested in GR_D3D_Reset.
void Display_SetAntialias(int32_t level)
{
    if (level == 2 || level == 4 || level == 8 || level == 16) {
        DeviceSettings.antialias = level;
        DeviceSettings.resetSwapEffect = GFX_SWAPEFFECT_DISCARD;
    } else {
        DeviceSettings.antialias = 0;
        DeviceSettings.resetSwapEffect = GFX_SWAPEFFECT_COPY;
    }
}

void Display_SetVSync(bool on)
{
    DeviceSettings.vsync = on;
}

// Width and height answer 0 when the display cannot be queried, whereas frequency and colour depth
// answer -1.
int32_t Display_GetWidth()
{
    HostDisplayInfo info;
    return HostDisplay_GetInfo(0, info) ? info.width : 0;
}

int32_t Display_GetHeight()
{
    HostDisplayInfo info;
    return HostDisplay_GetInfo(0, info) ? info.height : 0;
}

int32_t Display_GetFrequency()
{
    HostDisplayInfo info;
    return HostDisplay_GetInfo(0, info) ? info.current.refreshRate : -1;
}

int32_t Display_GetColourDepth()
{
    HostDisplayInfo info;
    return HostDisplay_GetInfo(0, info) ? info.current.bitsPerPixel : -1;
}

bool Display_TestAll(int32_t width, int32_t height, int32_t frequency, int32_t bits)
{
    return DesktopMatches(width, height, frequency, bits);
}

bool Display_SetAll(int32_t width, int32_t height, int32_t frequency, int32_t bits)
{
    return DesktopMatches(width, height, frequency, bits);
}

bool Display_SetSize(int32_t width, int32_t height)
{
    return Display_SetAll(width, height, 0, 0);
}

bool Display_SetFrequency(int32_t frequency)
{
    return Display_SetAll(0, 0, frequency, 0);
}

bool Display_SetColourDepth(int32_t bits)
{
    return Display_SetAll(0, 0, 0, bits);
}

int32_t Display_MouseGetX()
{
    // Zero is the answer if the host leaves the variables unwritten.
    int x = 0, y = 0;
    HostDisplay_GetCursorPosition(x, y);
    return x;
}

int32_t Display_MouseGetY()
{
    int x = 0, y = 0;
    HostDisplay_GetCursorPosition(x, y);
    return y;
}

void Display_MouseSet(int32_t x, int32_t y)
{
    // Without focus the pointer is in use elsewhere, so the request is dropped, not kept for
    // later.
    if (SharedWindowState.focus == 0)
        return;
    HostDisplay_SetCursorPosition(x, y);
}

void Display_LogFrameRates()
{
    // Goes through the services table, where the report does nothing until one is installed.
    DeviceServices.printFrameRates();
}
