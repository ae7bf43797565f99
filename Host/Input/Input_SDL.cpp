// The system's keyboard and mouse state through SDL. Keys are named by the
// same translation the window's messages use, so a key reads the same here
// as in the game's step.
#include "Host/Input/Input_Host.h"
#include "Host/Input/Input_Internal.h"

#include "Host/Window/Window_Events.h"
#include "Platform/VirtualKeys.h"

namespace {

// The window's messages name a modifier by its generic key only; asked
// directly, each side also has its own number.
int32_t SidedKey(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
        return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL:
        return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
        return VK_RCONTROL;
    case SDL_SCANCODE_LALT:
        return VK_LMENU;
    case SDL_SCANCODE_RALT:
        return VK_RMENU;
    default:
        return 0;
    }
}

// The SDL_BUTTON bit of a mouse button's virtual-key number, 0 for others.
Uint32 MouseButtonBit(int32_t key)
{
    switch (key) {
    case VK_LBUTTON:
        return SDL_BUTTON(SDL_BUTTON_LEFT);
    case VK_RBUTTON:
        return SDL_BUTTON(SDL_BUTTON_RIGHT);
    case VK_MBUTTON:
        return SDL_BUTTON(SDL_BUTTON_MIDDLE);
    case VK_XBUTTON1:
        return SDL_BUTTON(SDL_BUTTON_X1);
    case VK_XBUTTON2:
        return SDL_BUTTON(SDL_BUTTON_X2);
    default:
        return 0;
    }
}

} // namespace

bool Input_KeyDownIn(const Uint8* keyboardState, int count, Uint32 mouseButtons, int32_t key)
{
    if (key <= 0 || key > 255)
        return false;
    if (const Uint32 bit = MouseButtonBit(key); bit != 0)
        return (mouseButtons & bit) != 0;
    for (int i = 0; i < count; i++) {
        if (keyboardState[i] == 0)
            continue;
        const auto scancode = static_cast<SDL_Scancode>(i);
        if (SidedKey(scancode) == key || Window_VirtualKey(SDL_GetKeyFromScancode(scancode), scancode) == key)
            return true;
    }
    return false;
}

bool HostInput_KeyDown(int32_t key)
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return Input_KeyDownIn(state, count, SDL_GetGlobalMouseState(nullptr, nullptr), key);
}

bool HostInput_NumLockOn()
{
    return (SDL_GetModState() & KMOD_NUM) != 0;
}
