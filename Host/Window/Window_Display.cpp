// Display queries: SDL's displays, or one fake display for headless runs.
// Desktop modes are never switched: the window goes full screen at the
// desktop's own resolution.
#include "Host/Window/Window_Host.h"
#include "Host/Window/Window_Internal.h"

#include <SDL.h>

namespace {

bool g_headless = false;
HostDisplayMode g_headlessMode{1920, 1080, 32, 60};
int g_headlessCursorX = 0;
int g_headlessCursorY = 0;

// A desktop of 8-bit channels counts as 32 bits per pixel, as a display of
// that kind did on the system the engine was written for.
HostDisplayMode FromSdl(const SDL_DisplayMode& mode)
{
    HostDisplayMode out;
    out.width = mode.w;
    out.height = mode.h;
    out.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
    // Displays that do not say (a virtual X server) count as 60 Hz.
    out.refreshRate = mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    return out;
}

std::string Environment(const char* name)
{
    const char* value = SDL_getenv(name);
    return value != nullptr ? value : "";
}

bool UseFake()
{
    return g_headless || !Window_InitVideo(nullptr);
}

} // namespace

bool Window_InitVideo(std::string* error)
{
    // Tried again after a failure: a display may have come up since.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    const std::string chosen = Environment("SDL_VIDEODRIVER");
    const std::string x11 = Environment("DISPLAY");
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    // With no Wayland display named, SDL is not sent looking for one: the
    // Wayland library would say on standard error that it found none.
    if (chosen.empty() && wayland.empty())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,kmsdrm", SDL_HINT_OVERRIDE); // over an empty variable
    // Why no window can be shown, in the user's terms.
    auto why = [&] {
        if (!wayland.empty())
            return "the display " + wayland + " does not answer";
        if (!x11.empty())
            return "the display " + x11 + " does not answer";
        return std::string("DISPLAY is not set");
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = why();
        return false;
    }
    // SDL's drivers that draw into memory show nothing: a window there is
    // never seen and never closed by anyone.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if (name == "offscreen" || name == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error)
            *error = chosen == name ? "SDL_VIDEODRIVER=" + name + " shows no window" : why();
        return false;
    }
    return true;
}

void HostDisplay_UseHeadless(const HostDisplayMode& desktop)
{
    g_headless = true;
    g_headlessMode = desktop;
}

void HostDisplay_UseSystem()
{
    g_headless = false;
}

bool HostDisplay_IsHeadless()
{
    return g_headless;
}

bool HostDisplay_Reachable(std::string* problem)
{
    return Window_InitVideo(problem);
}

int HostDisplay_Count()
{
    if (UseFake())
        return 1;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

bool HostDisplay_GetInfo(int index, HostDisplayInfo& info)
{
    info = HostDisplayInfo{};
    if (UseFake()) {
        if (index != 0)
            return false;
        info.name = "headless";
        info.width = g_headlessMode.width;
        info.height = g_headlessMode.height;
        info.current = g_headlessMode;
        return true;
    }
    if (index < 0 || index >= SDL_GetNumVideoDisplays())
        return false;
    const char* name = SDL_GetDisplayName(index);
    info.name = name != nullptr ? name : "";
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(index, &bounds) == 0) {
        info.x = bounds.x;
        info.y = bounds.y;
        info.width = bounds.w;
        info.height = bounds.h;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0)
        return false;
    info.current = FromSdl(mode);
    return true;
}

int HostDisplay_GetModeCount(int index)
{
    if (UseFake())
        return index == 0 ? 1 : 0;
    const int count = SDL_GetNumDisplayModes(index);
    return count > 0 ? count : 0;
}

bool HostDisplay_GetMode(int index, int mode, HostDisplayMode& out)
{
    if (UseFake()) {
        if (index != 0 || mode != 0)
            return false;
        out = g_headlessMode;
        return true;
    }
    SDL_DisplayMode sdlMode{};
    if (mode < 0 || SDL_GetDisplayMode(index, mode, &sdlMode) != 0)
        return false;
    out = FromSdl(sdlMode);
    return true;
}

void HostDisplay_GetCursorPosition(int& x, int& y)
{
    if (UseFake()) {
        x = g_headlessCursorX;
        y = g_headlessCursorY;
        return;
    }
    SDL_GetGlobalMouseState(&x, &y);
}

void HostDisplay_SetCursorPosition(int x, int y)
{
    if (UseFake()) {
        g_headlessCursorX = x;
        g_headlessCursorY = y;
        return;
    }
    SDL_WarpMouseGlobal(x, y);
}
