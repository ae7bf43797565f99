/*
 * Turns the host's raw joystick readings into directions, scaled axes, hat degrees and button
 * states, for zero-based joystick indexes. The query functions ask the device directly and ignore
 * the presence word; only Joystick_ReadForStep is gated by it. Joystick_Install marks a detection
 * as due, so the first step read runs DetectJoysticks, which is also installed in InputServices
 * for later calls.
 */
#include "Files/IO/IO_Joystick.h"

#include "Files/IO/IO_Gamepad.h"
#include "Files/IO/IO_Services.h"
#include "Host/Input/Input_Devices.h"

void Joystick_Install()
{
    (void)HostDevices_Start();
    // Plain assignment also drops old presence bits, so both joysticks count as absent until a
    // detection runs.
    Controllers.JoystickPresentFlags = JOYSTICK_DETECT_DUE;
    InputServices.detectJoysticks = DetectJoysticks;
}

void DetectJoysticks()
{
    HostJoystickPosition position;
    for (int32_t joystick = 0; joystick < 2; joystick++) {
        const uint32_t bit = joystick == 0 ? JOYSTICK_PRESENT_1 : JOYSTICK_PRESENT_2;
        if (HostJoystick_Read(joystick, &position))
            Controllers.JoystickPresentFlags |= bit;
        else
            Controllers.JoystickPresentFlags &= ~bit;
    }
}

int32_t Joystick_Select(double id)
{
    return id == 2.0 ? 1 : 0;
}

int32_t JoystickDirection(int32_t joystick)
{
    HostJoystickPosition position;
    if (!HostJoystick_Read(joystick, &position))
        return 101;
    const uint32_t x = position.axes[JOYSTICK_AXIS_X];
    const uint32_t y = position.axes[JOYSTICK_AXIS_Y];
    // Rows follow the keypad: a small y gives the top row. With x 32767 and y 0 the result is 6 +
    // 98 = 104; with both at 32767 it is 3 + 98 = 101.
    const int32_t base = y <= 19999 ? 6 : (y < 44001 ? 3 : 0);
    if (x < 20000)
        return base + 97;
    if (x < 44001)
        return base + 98;
    return base + 99;
}

bool Joystick_Exists(int32_t joystick)
{
    HostJoystickPosition position;
    return HostJoystick_Read(joystick, &position);
}

double Joystick_Axis(int32_t joystick, JoystickAxis axis)
{
    HostJoystickPosition position;
    if (!HostJoystick_Read(joystick, &position))
        return 0.0;
    // 0 gives -1.0 and 32767 gives 0.0, but 65535 gives slightly more than 1.0.
    return static_cast<double>(static_cast<float>(position.axes[axis])) / 32767.0 - 1.0;
}

double Joystick_Pov(int32_t joystick)
{
    HostJoystickPosition position;
    if (!HostJoystick_Read(joystick, &position))
        return -1.0;
    const double degrees = position.pov / 100.0;
    // The reading is in hundredths of a degree: 9000 gives 90.0, while 65535 gives 655.35 and so
    // -1.
    return degrees > 360.0 ? -1.0 : degrees;
}

bool Joystick_Button(int32_t joystick, int32_t button)
{
    // Checked before the shift below, which is undefined for counts outside 0..31.
    if (button < 1 || button > 32)
        return false;
    HostJoystickPosition position;
    return HostJoystick_Read(joystick, &position) && (position.buttons & (1u << (button - 1))) != 0;
}

std::string Joystick_Name(int32_t joystick)
{
    HostJoystickInfo info;
    return HostJoystick_Info(joystick, &info) ? info.name : std::string();
}

int32_t Joystick_AxisCount(int32_t joystick)
{
    HostJoystickInfo info;
    return HostJoystick_Info(joystick, &info) ? info.axes : 0;
}

int32_t Joystick_ButtonCount(int32_t joystick)
{
    HostJoystickInfo info;
    return HostJoystick_Info(joystick, &info) ? info.buttons : 0;
}

bool Joystick_HasPov(int32_t joystick)
{
    HostJoystickInfo info;
    return HostJoystick_Info(joystick, &info) && info.hasPov;
}

bool Joystick_ReadForStep(int32_t joystick, uint32_t* x, uint32_t* y, uint32_t* buttons)
{
    if ((Controllers.JoystickPresentFlags & JOYSTICK_DETECT_DUE) != 0) {
        Controllers.JoystickPresentFlags &= ~JOYSTICK_DETECT_DUE;
        DetectJoysticks();
    }
    const uint32_t bit = joystick == 0 ? JOYSTICK_PRESENT_1 : JOYSTICK_PRESENT_2;
    if ((Controllers.JoystickPresentFlags & bit) == 0)
        return false;
    HostJoystickPosition position;
    // A joystick can stop answering after detection; its presence bit then stays set, and the
    // outputs are left untouched.
    if (!HostJoystick_Read(joystick, &position))
        return false;
    *x = position.axes[JOYSTICK_AXIS_X];
    *y = position.axes[JOYSTICK_AXIS_Y];
    *buttons = position.buttons;
    return true;
}
