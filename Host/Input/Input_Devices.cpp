// Joysticks and game controllers through SDL2.
//
// SDL numbers devices by a device index that shifts as devices come and go,
// and names an opened device by an instance id that does not. Joysticks
// are asked by device index at every call (nothing is buffered); gamepad
// slots hold an opened controller until it is lost.
#include "Host/Input/Input_Devices.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {

// How long one rumble request lasts; the engine repeats it every step.
constexpr Uint32 RUMBLE_MS = 100;

// Every query checks this flag before it calls SDL. Only a successful HostDevices_Start sets it,
// so after a failed start the queries answer "no device".
bool g_started = false;
// Indexed by device index, while each entry remembers one particular device. Joystick compares the
// two at every call and reopens on a mismatch.
SDL_Joystick* g_joysticks[2] = {};
SDL_GameController* g_pads[HOST_GAMEPAD_SLOTS] = {};

// The opened joystick of device index `which`, reopened when another
// device took that index; null when there is none.
SDL_Joystick* Joystick(int32_t which)
{
    if (!g_started || which < 0 || which > 1)
        return nullptr;
    // Refreshes SDL's device list first, so that the count and the instance ids below describe
    // what is plugged in now.
    SDL_JoystickUpdate();
    SDL_Joystick*& open = g_joysticks[which];
    if (which >= SDL_NumJoysticks()) {
        if (open != nullptr) {
            SDL_JoystickClose(open);
            open = nullptr;
        }
        return nullptr;
    }
    // With two joysticks open, unplugging the first moves the second to index 0. Its instance id
    // then differs from that of the device held in entry 0, which is closed and replaced. SDL
    // counts the opens of a device, so closing it here leaves a gamepad slot on the same device
    // open.
    const SDL_JoystickID wanted = SDL_JoystickGetDeviceInstanceID(which);
    if (open != nullptr && (SDL_JoystickInstanceID(open) != wanted || !SDL_JoystickGetAttached(open))) {
        SDL_JoystickClose(open);
        open = nullptr;
    }
    if (open == nullptr)
        open = SDL_JoystickOpen(which);
    return open;
}

// Goes clockwise from up in steps of 45 degrees: right-down is 135 degrees, so 13500. A centred
// hat, or a combination not listed, gives 65535.
uint32_t HatHundredths(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 65535;
    }
}

// Compares instance ids, because a device index may have moved since the slot was filled.
bool InSlot(SDL_JoystickID id)
{
    for (SDL_GameController* pad : g_pads)
        if (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id)
            return true;
    return false;
}

// SDL's stick y grows downwards; the pads' convention is upwards.
int16_t Upwards(Sint16 value)
{
    // Negating -32768 gives 32768, one more than int16_t holds, so the result is capped at 32767.
    return static_cast<int16_t>(std::min(32767, -static_cast<int32_t>(value)));
}

uint8_t TriggerByte(Sint16 value)
{
    // Multiplies before dividing to keep the precision: 16384 gives 127 and 32767 gives 255. The
    // largest product, 32767 * 255, still fits in 32 bits.
    return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 32767) * 255 / 32767);
}

} // namespace

bool HostDevices_Start()
{
    if (g_started)
        return true;
    // Headless runs and unfocused windows still read their devices.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On failure g_started stays false, so a later call tries again.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "INPUT: joysticks and gamepads are off: %s\n", SDL_GetError());
        return false;
    }
    g_started = true;
    return true;
}

void HostDevices_Stop()
{
    if (!g_started)
        return;
    // Devices are closed before their subsystems stop. The loops take the entries by reference so
    // that the null is stored in the arrays, and a later start finds them empty.
    for (SDL_GameController*& pad : g_pads) {
        if (pad != nullptr)
            SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    for (SDL_Joystick*& joystick : g_joysticks) {
        if (joystick != nullptr)
            SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    g_started = false;
}

bool HostJoystick_Read(int32_t which, HostJoystickPosition* position)
{
    SDL_Joystick* joystick = Joystick(which);
    if (joystick == nullptr)
        return false;
    *position = HostJoystickPosition{};
    // The position has room for six axes; axes the device lacks keep their default of 32767.
    const int axes = std::min(SDL_JoystickNumAxes(joystick), 6);
    // Shifts SDL's signed range to start at 0: -32768 becomes 0, 0 becomes 32768 and 32767 becomes
    // 65535.
    for (int i = 0; i < axes; i++)
        position->axes[i] = static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, i) + 32768);
    if (SDL_JoystickNumHats(joystick) > 0)
        position->pov = HatHundredths(SDL_JoystickGetHat(joystick, 0));
    // Capped at 32 because each button takes one bit of a 32-bit word: index 3 sets bit value 8.
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int i = 0; i < buttons; i++)
        if (SDL_JoystickGetButton(joystick, i) != 0)
            position->buttons |= 1u << i;
    return true;
}

bool HostJoystick_Info(int32_t which, HostJoystickInfo* info)
{
    SDL_Joystick* joystick = Joystick(which);
    if (joystick == nullptr)
        return false;
    const char* name = SDL_JoystickName(joystick);
    // SDL answers null for a device without a name, and a std::string cannot be assigned from
    // null.
    info->name = name != nullptr ? name : "";
    // SDL reports a failed count as a negative number, which becomes 0 here.
    info->axes = std::max(SDL_JoystickNumAxes(joystick), 0);
    info->buttons = std::max(SDL_JoystickNumButtons(joystick), 0);
    info->hasPov = SDL_JoystickNumHats(joystick) > 0;
    return true;
}

void HostGamepad_Detect()
{
    if (!g_started)
        return;
    SDL_GameControllerUpdate();
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; index++) {
        // Plain joysticks are passed over, and so are controllers that already have a slot;
        // without the second check each call would put the same pad into another slot.
        if (!SDL_IsGameController(index) || InSlot(SDL_JoystickGetDeviceInstanceID(index)))
            continue;
        // Searched anew for every controller, so a slot whose open failed and stayed null is
        // offered to the next one.
        auto free = std::find(std::begin(g_pads), std::end(g_pads), nullptr);
        if (free == std::end(g_pads))
            return;
        *free = SDL_GameControllerOpen(index);
    }
}

bool HostGamepad_Read(int32_t slot, HostGamepadState* state)
{
    if (!g_started || slot < 0 || slot >= HOST_GAMEPAD_SLOTS || g_pads[slot] == nullptr)
        return false;
    SDL_GameControllerUpdate();
    SDL_GameController* pad = g_pads[slot];
    // This is where a lost controller gives up its slot; HostGamepad_Detect can then fill it
    // again.
    if (!SDL_GameControllerGetAttached(pad)) {
        SDL_GameControllerClose(pad);
        g_pads[slot] = nullptr;
        return false;
    }
    // Pairs SDL's button numbers with the engine's bits, so the loop below needs no case for each
    // button.
    static constexpr struct
    {
        SDL_GameControllerButton button;
        uint16_t bit;
    } BUTTONS[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, HOST_PAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, HOST_PAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, HOST_PAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, HOST_PAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, HOST_PAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, HOST_PAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, HOST_PAD_LEFT_STICK},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, HOST_PAD_RIGHT_STICK},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, HOST_PAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, HOST_PAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, HOST_PAD_A},
        {SDL_CONTROLLER_BUTTON_B, HOST_PAD_B},
        {SDL_CONTROLLER_BUTTON_X, HOST_PAD_X},
        {SDL_CONTROLLER_BUTTON_Y, HOST_PAD_Y},
    };
    *state = HostGamepadState{};
    for (const auto& entry : BUTTONS)
        if (SDL_GameControllerGetButton(pad, entry.button) != 0)
            state->buttons |= entry.bit;
    state->leftTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->rightTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state->leftX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    state->leftY = Upwards(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state->rightX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    state->rightY = Upwards(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

// Does nothing for an empty slot, and never frees one: a pad that went is noticed by
// HostGamepad_Read.
void HostGamepad_Rumble(int32_t slot, uint16_t left, uint16_t right)
{
    if (!g_started || slot < 0 || slot >= HOST_GAMEPAD_SLOTS || g_pads[slot] == nullptr)
        return;
    // Pads without motors refuse; that is no failure of the pad.
    (void)SDL_GameControllerRumble(g_pads[slot], left, right, RUMBLE_MS);
}
