// The joystick_* built-ins (joysticks 1 and 2, asked at each call) and the
// gamepad_* built-ins (the four pad slots of Files/IO/IO_Gamepad.h).
#pragma once

#include "Files/Exec/Exec_Function.h"

// Spells out the common signature of a built-in once. Followed by a semicolon it declares, and
// followed by a body it defines, so header and source cannot drift apart. The bodies use the
// parameter names given here, which makes renaming one a change to all of them. The maybe_unused
// marks avoid warnings where a body ignores a parameter.
#define GAMEPAD_BUILTIN(name)                                                                                          \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                                  \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

// Argument 0 is the joystick number for each of this group; F_JoystickCheckButton also takes a
// button.
GAMEPAD_BUILTIN(F_JoystickExists);
GAMEPAD_BUILTIN(F_JoystickDirection);
GAMEPAD_BUILTIN(F_JoystickName);
GAMEPAD_BUILTIN(F_JoystickAxes);
GAMEPAD_BUILTIN(F_JoystickButtons);
GAMEPAD_BUILTIN(F_JoystickHasPov);
GAMEPAD_BUILTIN(F_JoystickCheckButton);
GAMEPAD_BUILTIN(F_JoystickXpos);
GAMEPAD_BUILTIN(F_JoystickYpos);
GAMEPAD_BUILTIN(F_JoystickZpos);
GAMEPAD_BUILTIN(F_JoystickRpos);
GAMEPAD_BUILTIN(F_JoystickUpos);
GAMEPAD_BUILTIN(F_JoystickVpos);
GAMEPAD_BUILTIN(F_JoystickPov);

// This one and the device count take no arguments; the rest expect a pad index as argument 0.
GAMEPAD_BUILTIN(F_GamepadIsSupported);
GAMEPAD_BUILTIN(F_GamepadGetDeviceCount);
GAMEPAD_BUILTIN(F_GamepadIsConnected);
GAMEPAD_BUILTIN(F_GamepadGetDescription);
GAMEPAD_BUILTIN(F_GamepadGetButtonThreshold);
GAMEPAD_BUILTIN(F_GamepadSetButtonThreshold);
GAMEPAD_BUILTIN(F_GamepadGetAxisDeadzone);
GAMEPAD_BUILTIN(F_GamepadSetAxisDeadzone);
GAMEPAD_BUILTIN(F_GamepadButtonCount);
GAMEPAD_BUILTIN(F_GamepadAxisCount);
GAMEPAD_BUILTIN(F_GamepadButtonCheck);
GAMEPAD_BUILTIN(F_GamepadButtonCheckPressed);
GAMEPAD_BUILTIN(F_GamepadButtonCheckReleased);
GAMEPAD_BUILTIN(F_GamepadButtonValue);
GAMEPAD_BUILTIN(F_GamepadAxisValue);
GAMEPAD_BUILTIN(F_GamepadSetVibration);
GAMEPAD_BUILTIN(F_GamepadSetColour);
