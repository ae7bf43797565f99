// Joysticks and gamepads as the system reports them, through SDL2's
// joystick and game-controller interfaces. Every game controller is also a
// joystick, as pads are on the desktop systems the engine was first made
// for: joystick 1 is the first device of either kind, joystick 2 the
// second. Gamepads sit in four slots, filled in the order they are found.
#pragma once

#include <cstdint>
#include <string>

/// Starts SDL's joystick and game-controller subsystems (once); false when
/// they cannot start (every query then answers "no device").
bool HostDevices_Start();
/// Closes every device and stops the subsystems.
void HostDevices_Stop();

/// What a joystick's capabilities say.
struct HostJoystickInfo
{
    std::string name;
    int32_t axes = 0;
    int32_t buttons = 0;
    bool hasPov = false; // it has a hat
};

/// A joystick's position at this moment.
struct HostJoystickPosition
{
    uint32_t axes[6] = {32767, 32767, 32767, 32767, 32767, 32767}; // x, y, z, r, u, v: 0..65535
    uint32_t pov = 65535; // the first hat in hundredths of a degree, 65535 when centred or missing
    uint32_t buttons = 0; // bit i: button i + 1 (the first 32)
};

/// Joystick `which` (0 the first, 1 the second): false when there is none.
bool HostJoystick_Read(int32_t which, HostJoystickPosition* position);
bool HostJoystick_Info(int32_t which, HostJoystickInfo* info);

/// Gamepad slots.
constexpr int32_t HOST_GAMEPAD_SLOTS = 4;

/// Bits of HostGamepadState::buttons.
enum : uint16_t
{
    HOST_PAD_UP = 0x0001,
    HOST_PAD_DOWN = 0x0002,
    HOST_PAD_LEFT = 0x0004,
    HOST_PAD_RIGHT = 0x0008,
    HOST_PAD_START = 0x0010,
    HOST_PAD_BACK = 0x0020,
    HOST_PAD_LEFT_STICK = 0x0040,
    HOST_PAD_RIGHT_STICK = 0x0080,
    HOST_PAD_LEFT_SHOULDER = 0x0100,
    HOST_PAD_RIGHT_SHOULDER = 0x0200,
    HOST_PAD_A = 0x1000,
    HOST_PAD_B = 0x2000,
    HOST_PAD_X = 0x4000,
    HOST_PAD_Y = 0x8000,
};

/// A gamepad's state: triggers 0..255 (a full trigger is 255), sticks
/// -32768..32767 with y positive upwards.
struct HostGamepadState
{
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};

/// Puts game controllers not yet in a slot into the free slots, lowest
/// first; slots whose controller went keep it until a read fails.
void HostGamepad_Detect();
/// The state of the pad in `slot`: false when the slot is empty or its
/// controller went (the slot is then freed).
bool HostGamepad_Read(int32_t slot, HostGamepadState* state);
/// Sets the pad's motors (0..65535) for a short while; the caller repeats
/// it every step to keep them running.
void HostGamepad_Rumble(int32_t slot, uint16_t left, uint16_t right);
