/*
 * Answers script calls about joysticks and gamepads from the state kept by the IO layer. Most
 * joystick built-ins resolve argument 0 through Selected at each call and pass the outcome to a
 * Joystick_ query. The gamepad built-ins that name a pad go through Pad, which first stores a
 * neutral answer and then checks the argument count and the index; they replace that answer only
 * when a device comes back. Button and axis numbers from scripts are mapped before they reach a
 * device. Thresholds and dead zones are stored in the device itself, so a set value is what the
 * matching getter reads later.
 */
#include "Files/Function/Function_Gamepad.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_Gamepad.h"
#include "Files/IO/IO_Joystick.h"

namespace {

// Shown by Pad when a call has fewer arguments than the built-in needs.
constexpr char WRONG_ARGUMENT_COUNT[] = "Wrong number of arguments to function or script.";

// Passes the number on unrounded and leaves its interpretation to Joystick_Select. A missing
// argument is passed as 0; no count check is made on this route.
int32_t Selected(int argc, const ScriptValue* args)
{
    return Joystick_Select(LooseReal(argc, args, 0));
}

// Shared by the six position built-ins, which differ only in the axis they name.
void AxisResult(ScriptValue* result, int argc, const ScriptValue* args, JoystickAxis axis)
{
    SetReal(result, Joystick_Axis(Selected(argc, args), axis));
}

// The pad of argument 0 after the count check; null (the neutral answer
// already set) for too few arguments or an index outside the table.
GamepadDevice* Pad(ScriptValue* result, int argc, const ScriptValue* args, int needed, bool textAnswer = false)
{
    *result = textAnswer ? MakeString("") : MakeReal(0.0);
    // Only too few arguments are refused; extra ones are ignored.
    if (argc < needed) {
        ShowError(WRONG_ARGUMENT_COUNT, false);
        return nullptr;
    }
    // Rounded to the nearest, so 0.6 means pad 1, and 0.5 means pad 0 because halves go to even.
    const int32_t index = LooseInt(argc, args, 0);
    // The size is cast to a signed type so that both sides of the comparison are signed. An index
    // outside the table is answered quietly, without the error shown for a wrong count.
    if (index < 0 || index >= static_cast<int32_t>(Controllers.GamepadTable.size()))
        return nullptr;
    // The table keeps ownership; callers only borrow the device for the length of the call.
    return Controllers.GamepadTable[static_cast<size_t>(index)].get();
}

} // namespace

GAMEPAD_BUILTIN(F_JoystickExists)
{
    SetFlagResult(result, Joystick_Exists(Selected(argc, args)));
}

GAMEPAD_BUILTIN(F_JoystickDirection)
{
    // Does not use Selected: exactly 2 after the cut to an integer means the second joystick (1),
    // and any other number means the first (0).
    const int32_t joystick = LooseTruncated(argc, args, 0) == 2 ? 1 : 0;
    SetReal(result, JoystickDirection(joystick));
}

GAMEPAD_BUILTIN(F_JoystickName)
{
    *result = MakeString(Joystick_Name(Selected(argc, args)).c_str());
}

GAMEPAD_BUILTIN(F_JoystickAxes)
{
    SetReal(result, Joystick_AxisCount(Selected(argc, args)));
}

GAMEPAD_BUILTIN(F_JoystickButtons)
{
    SetReal(result, Joystick_ButtonCount(Selected(argc, args)));
}

GAMEPAD_BUILTIN(F_JoystickHasPov)
{
    SetFlagResult(result, Joystick_HasPov(Selected(argc, args)));
}

GAMEPAD_BUILTIN(F_JoystickCheckButton)
{
    // Argument 1 is the button, rounded to an integer and not mapped as the gamepad buttons are.
    SetFlagResult(result, Joystick_Button(Selected(argc, args), LooseInt(argc, args, 1)));
}

GAMEPAD_BUILTIN(F_JoystickXpos)
{
    AxisResult(result, argc, args, JOYSTICK_AXIS_X);
}

GAMEPAD_BUILTIN(F_JoystickYpos)
{
    AxisResult(result, argc, args, JOYSTICK_AXIS_Y);
}

GAMEPAD_BUILTIN(F_JoystickZpos)
{
    AxisResult(result, argc, args, JOYSTICK_AXIS_Z);
}

GAMEPAD_BUILTIN(F_JoystickRpos)
{
    AxisResult(result, argc, args, JOYSTICK_AXIS_R);
}

GAMEPAD_BUILTIN(F_JoystickUpos)
{
    AxisResult(result, argc, args, JOYSTICK_AXIS_U);
}

GAMEPAD_BUILTIN(F_JoystickVpos)
{
    AxisResult(result, argc, args, JOYSTICK_AXIS_V);
}

GAMEPAD_BUILTIN(F_JoystickPov)
{
    SetReal(result, Joystick_Pov(Selected(argc, args)));
}

GAMEPAD_BUILTIN(F_GamepadIsSupported)
{
    SetFlagResult(result, Gamepad_IsSupported());
}

GAMEPAD_BUILTIN(F_GamepadGetDeviceCount)
{
    // Counts the slots of the table, whether or not a pad is connected, so it is also the first
    // index that Pad refuses.
    SetReal(result, static_cast<double>(Controllers.GamepadTable.size()));
}

GAMEPAD_BUILTIN(F_GamepadIsConnected)
{
    // A null pad needs no else branch, because Pad has already stored 0. The getters below rely on
    // the same thing.
    if (const GamepadDevice* pad = Pad(result, argc, args, 1))
        SetFlagResult(result, pad->Connected());
}

GAMEPAD_BUILTIN(F_GamepadGetDescription)
{
    // The last argument asks for a text answer, so a failed call gives an empty string and not the
    // number 0.
    if (const GamepadDevice* pad = Pad(result, argc, args, 1, true)) {
        // Pad has already stored a string in the result. It must be released before the next line
        // overwrites it, or that string would be lost without being freed.
        ReleaseValue(result);
        *result = MakeString(pad->Description().c_str());
    }
}

GAMEPAD_BUILTIN(F_GamepadGetButtonThreshold)
{
    if (const GamepadDevice* pad = Pad(result, argc, args, 1))
        SetReal(result, pad->threshold);
}

GAMEPAD_BUILTIN(F_GamepadSetButtonThreshold)
{
    // Needs the new value as well as the pad, so one argument alone is refused with the count
    // error.
    GamepadDevice* pad = Pad(result, argc, args, 2);
    if (pad == nullptr)
        return;
    const float threshold = LooseFloat(argc, args, 1);
    // Written as "not inside the range" so that NaN is refused too: each comparison with NaN is
    // false, and a test for below 0 or above 1 would let it through. Both ends are allowed; 1.5 is
    // refused and the old threshold stays.
    if (!(threshold >= 0.0f && threshold <= 1.0f)) {
        ShowError("Button threshold is outside the accepted range", false);
        return;
    }
    pad->threshold = threshold;
}

GAMEPAD_BUILTIN(F_GamepadGetAxisDeadzone)
{
    if (const GamepadDevice* pad = Pad(result, argc, args, 1))
        SetReal(result, pad->deadZone);
}

GAMEPAD_BUILTIN(F_GamepadSetAxisDeadzone)
{
    GamepadDevice* pad = Pad(result, argc, args, 2);
    if (pad == nullptr)
        return;
    const float deadZone = LooseFloat(argc, args, 1);
    // The same negated test as for the threshold, for the same reason: it also catches NaN. A
    // refused value leaves the dead zone as it was.
    if (!(deadZone >= 0.0f && deadZone <= 1.0f)) {
        ShowError("Axis dead zone is outside the accepted range", false);
        return;
    }
    pad->deadZone = deadZone;
}

GAMEPAD_BUILTIN(F_GamepadButtonCount)
{
    if (const GamepadDevice* pad = Pad(result, argc, args, 1))
        SetReal(result, pad->ButtonCount());
}

GAMEPAD_BUILTIN(F_GamepadAxisCount)
{
    if (const GamepadDevice* pad = Pad(result, argc, args, 1))
        SetReal(result, pad->AxisCount());
}

GAMEPAD_BUILTIN(F_GamepadButtonCheck)
{
    // Runs before Pad, so it takes place even when the call then fails on its arguments. The other
    // built-ins from here on begin in the same way.
    Gamepad_WarnUnsupported();
    // The script's button number is mapped first; the device is asked with the mapped one. The
    // pressed, released and value forms do the same.
    if (const GamepadDevice* pad = Pad(result, argc, args, 2))
        SetFlagResult(result, pad->ButtonDown(Gamepad_MapButton(LooseInt(argc, args, 1))));
}

GAMEPAD_BUILTIN(F_GamepadButtonCheckPressed)
{
    Gamepad_WarnUnsupported();
    if (const GamepadDevice* pad = Pad(result, argc, args, 2))
        SetFlagResult(result, pad->ButtonPressed(Gamepad_MapButton(LooseInt(argc, args, 1))));
}

GAMEPAD_BUILTIN(F_GamepadButtonCheckReleased)
{
    Gamepad_WarnUnsupported();
    if (const GamepadDevice* pad = Pad(result, argc, args, 2))
        SetFlagResult(result, pad->ButtonReleased(Gamepad_MapButton(LooseInt(argc, args, 1))));
}

GAMEPAD_BUILTIN(F_GamepadButtonValue)
{
    Gamepad_WarnUnsupported();
    // Gives a number where the three checks above give a flag.
    if (const GamepadDevice* pad = Pad(result, argc, args, 2))
        SetReal(result, pad->ButtonValue(Gamepad_MapButton(LooseInt(argc, args, 1))));
}

GAMEPAD_BUILTIN(F_GamepadAxisValue)
{
    Gamepad_WarnUnsupported();
    // Axes have their own mapping, so Gamepad_MapButton must not be used here.
    if (const GamepadDevice* pad = Pad(result, argc, args, 2))
        SetReal(result, pad->AxisValue(Gamepad_MapAxis(LooseInt(argc, args, 1))));
}

GAMEPAD_BUILTIN(F_GamepadSetVibration)
{
    Gamepad_WarnUnsupported();
    // Needs all three arguments: the pad and two strengths, passed on as read. The script's answer
    // stays the 0 set by Pad.
    if (GamepadDevice* pad = Pad(result, argc, args, 3))
        pad->SetVibration(LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
}

GAMEPAD_BUILTIN(F_GamepadSetColour)
{
    Gamepad_WarnUnsupported();
    if (Pad(result, argc, args, 2) == nullptr)
        return;
    // Made unsigned so that the shifts and masks below work on plain bits, even for a negative
    // number.
    const auto colour = static_cast<uint32_t>(LooseInt(argc, args, 1));
    // Swaps the lowest and third bytes, keeps the second, drops the top byte and sets the bit
    // 0x01000000. A colour of 0xFF8040 becomes 0x014080FF.
    const uint32_t rgb = 0x01000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    DebugConsole->Output("setting pad color to 0x%x\n", rgb);
}
