// The clipboard and the screen's resolution through SDL's video subsystem,
// which is started on first use when a display is there to talk to.
#include "Host/Window/Window_Desktop.h"

#include "Host/Window/Window_Host.h"
#include "Host/Window/Window_Internal.h"

#include <SDL.h>

namespace {

bool DesktopReachable()
{
    return !HostDisplay_IsHeadless() && Window_InitVideo(nullptr);
}

} // namespace

bool HostClipboard_HasText()
{
    return DesktopReachable() && SDL_HasClipboardText() == SDL_TRUE;
}

std::optional<std::string> HostClipboard_GetText()
{
    if (!DesktopReachable())
        return std::nullopt;
    // SDL answers an empty text (never null) when the clipboard holds none.
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return std::nullopt;
    std::string copy = text;
    SDL_free(text);
    return copy;
}

bool HostClipboard_SetText(const char* utf8)
{
    if (!DesktopReachable())
        return false;
    return SDL_SetClipboardText(utf8 != nullptr ? utf8 : "") == 0;
}

void HostDisplay_GetDpi(float* x, float* y)
{
    *x = HOST_DEFAULT_DPI;
    *y = HOST_DEFAULT_DPI;
    float diagonal = 0.0f, horizontal = 0.0f, vertical = 0.0f;
    if (!DesktopReachable() || SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) != 0)
        return;
    if (horizontal > 0.0f)
        *x = horizontal;
    if (vertical > 0.0f)
        *y = vertical;
}
