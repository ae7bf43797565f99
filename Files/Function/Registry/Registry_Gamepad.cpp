// Registration table of the gamepad built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Gamepad.h"
#include "Files/Function/Registry/Function_Registry.h"

namespace {

// 18 rows.
const BuiltinRow GAMEPAD_BUILTINS[] = {
    {"gamepad_is_supported", F_GamepadIsSupported, 0},
    {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0},
    {"gamepad_is_connected", F_GamepadIsConnected, 1},
    {"gamepad_get_description", F_GamepadGetDescription, 1},
    {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1},
    {"gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2},
    {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1},
    {"gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2},
    {"gamepad_button_count", F_GamepadButtonCount, 1},
    {"gamepad_axis_count", F_GamepadAxisCount, 1},
    {"gamepad_button_check", F_GamepadButtonCheck, 2},
    {"gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2},
    {"gamepad_button_check_released", F_GamepadButtonCheckReleased, 2},
    {"gamepad_button_value", F_GamepadButtonValue, 2},
    {"gamepad_axis_value", F_GamepadAxisValue, 2},
    {"gamepad_set_vibration", F_GamepadSetVibration, 3},
    {"gamepad_set_colour", F_GamepadSetColour, 2},
    {"gamepad_set_color", F_GamepadSetColour, 2},
};

} // namespace

void RegisterGamepadBuiltins()
{
    RegisterBuiltinRows(GAMEPAD_BUILTINS);
}
