// Keyboard, mouse and io built-ins.
#include "Files/Function/Function_Input.h"

#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Math.h"
#include "Files/IO/IO_Window.h"
#include "Files/Input/Input_State.h"
#include "Host/Input/Input_Host.h"
#include "Platform/VirtualKeys.h"

namespace {

// Scripts' keyboard, mouse and io calls become calls on the input module here, with the arguments
// read loosely and the mouse fixed to device 0. Queries answer through SetFlagResult, while
// actions end in SetDone, which writes 0. The direct key check and the Num Lock query ask the
// host, not the state kept for the step. The clearing calls pump the window's messages before they
// clear, and that order matters.
void SetDone(ScriptValue* result)
{
    *result = MakeReal(0.0);
}

} // namespace

void F_KeyboardCheck(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, KeyboardCheck(LooseInt(argc, args, 0)));
}

void F_KeyboardCheckPressed(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, KeyboardCheckPressed(LooseInt(argc, args, 0)));
}

void F_KeyboardCheckReleased(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, KeyboardCheckReleased(LooseInt(argc, args, 0)));
}

void F_KeyboardCheckDirect(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Truncates where the other key checks round: 65.9 asks for key 65 here, but for key 66 in
    // keyboard_check.
    SetFlagResult(result, HostInput_KeyDown(TruncateToInt32(LooseReal(argc, args, 0))));
}

void F_KeyboardClear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The pump comes first so that a key press still waiting in the queue is cleared too. In the
    // other order it would be stored after the clear and seem to survive it.
    IO_PumpMessages();
    IO_ClearKey(LooseInt(argc, args, 0));
    SetDone(result);
}

void F_KeyboardSetMap(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    IO_SetKeyMap(LooseInt(argc, args, 0), LooseInt(argc, args, 1));
    SetDone(result);
}

void F_KeyboardGetMap(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(IO_GetKeyMap(LooseInt(argc, args, 0)));
}

void F_KeyboardUnsetMap(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    IO_ResetKeyMap();
    SetDone(result);
}

void F_KeyboardGetNumlock(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, HostInput_NumLockOn());
}

void F_KeyboardSetNumlock(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Num Lock is a toggle, so keys are sent only when the wanted state differs. With it on, an
    // argument of 0.4 reads as off and one press and release go out; 0.5 reads as on and sends
    // nothing.
    if (HostInput_NumLockOn() != LooseFlag(argc, args, 0)) {
        IO_SendKey(VK_NUMLOCK, true);
        IO_SendKey(VK_NUMLOCK, false);
    }
    SetDone(result);
}

void F_KeyboardKeyPress(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    IO_SendKey(LooseInt(argc, args, 0), true);
    SetDone(result);
}

void F_KeyboardKeyRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    IO_SendKey(LooseInt(argc, args, 0), false);
    SetDone(result);
}

void F_KeyboardWait(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    IO_WaitForKey();
    SetDone(result);
}

void F_MouseCheckButton(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, MouseCheckButton(LooseInt(argc, args, 0), 0));
}

void F_MouseCheckButtonPressed(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, MouseCheckButtonPressed(LooseInt(argc, args, 0), 0));
}

void F_MouseCheckButtonReleased(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, MouseCheckButtonReleased(LooseInt(argc, args, 0), 0));
}

void F_MouseWheelUp(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, IO_WheelUp(0));
}

void F_MouseWheelDown(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, IO_WheelDown(0));
}

void F_MouseClear(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    IO_PumpMessages();
    const int32_t button = LooseInt(argc, args, 0);
    // MB_ANY stands for all the buttons, so it is spread over one clear per button. The loop
    // relies on MB_LEFT to MB_MIDDLE being consecutive.
    if (button == MB_ANY) {
        for (int32_t b = MB_LEFT; b <= MB_MIDDLE; b++)
            IO_ClearButton(b, 0);
    } else {
        IO_ClearButton(button, 0);
    }
    SetDone(result);
}

void F_MouseWait(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    IO_WaitForButton();
    SetDone(result);
}

void F_IoClear(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // As in the single-key clear, waiting messages are taken in first so that they are emptied
    // with the rest.
    IO_PumpMessages();
    IO_Clear();
    SetDone(result);
}

void F_IoHandle(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    IO_PumpMessages();
    SetDone(result);
}
