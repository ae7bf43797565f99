// Joysticks 1 and 2, asked at the moment of each call (nothing is
// buffered). A presence word tells the step's joystick events which of
// the two answered at the last detection.
#pragma once

#include <cstdint>
#include <string>

/// Bit 0: joystick 1 answered at the last detection; bit 1: joystick 2.
constexpr uint32_t JOYSTICK_PRESENT_1 = 0x1;
constexpr uint32_t JOYSTICK_PRESENT_2 = 0x2;
/// Set at start: the step's first joystick pass clears it and detects.
constexpr uint32_t JOYSTICK_DETECT_DUE = 0x10000;

// The presence word is Controllers.JoystickPresentFlags (Files/IO/IO_Gamepad.h).

/// Axes of Joystick_Axis, in the order of the system's position record.
enum JoystickAxis : int32_t
{
    JOYSTICK_AXIS_X,
    JOYSTICK_AXIS_Y,
    JOYSTICK_AXIS_Z,
    JOYSTICK_AXIS_R,
    JOYSTICK_AXIS_U,
    JOYSTICK_AXIS_V,
};

/// Starts the device back end, marks a detection as due and installs the
/// window's device-change detection (the step's reader,
/// Joystick_ReadForStep, is the wiring's).
void Joystick_Install();
/// Asks joystick 1, then 2, and sets or clears their presence bits (other
/// bits kept).
void DetectJoysticks();
/// The system joystick a script id selects: 1 for an id equal to 2 (the
/// second joystick), else 0.
int32_t Joystick_Select(double id);
/// The direction as a numeric-keypad key code (97..105, 101 at rest);
/// 101 when the joystick does not answer.
int32_t JoystickDirection(int32_t joystick);
/// Whether the joystick answers.
bool Joystick_Exists(int32_t joystick);
/// The position of an axis scaled to about -1..1 (0 at the centre of
/// 0..65535); 0 when the joystick does not answer.
double Joystick_Axis(int32_t joystick, JoystickAxis axis);
/// The first hat in degrees, -1 when centred, missing or unanswered.
double Joystick_Pov(int32_t joystick);
/// Button 1..32 (others false).
bool Joystick_Button(int32_t joystick, int32_t button);
/// Capabilities; empty name and zero counts when the joystick does not
/// answer.
std::string Joystick_Name(int32_t joystick);
int32_t Joystick_AxisCount(int32_t joystick);
int32_t Joystick_ButtonCount(int32_t joystick);
bool Joystick_HasPov(int32_t joystick);
/// The step's reader (StepServices.readJoystick): x and y in 0..65535 and
/// the buttons word; false for a joystick absent at the last detection.
bool Joystick_ReadForStep(int32_t joystick, uint32_t* x, uint32_t* y, uint32_t* buttons);
