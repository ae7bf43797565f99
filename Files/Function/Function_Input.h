// Keyboard, mouse and io built-ins: thin routines over the input module
// (Files/IO). Numbers are read as reals (a missing or non-number argument
// reads as 0) and rounded to the nearest integer, halves to even, unless a
// line says truncated; every result is a real.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define INPUT_BUILTIN(name)                                                                                            \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// keyboard_check(key): 1 when the key is held (0 none held, 1 any held).
INPUT_BUILTIN(F_KeyboardCheck);
/// keyboard_check_pressed(key): the same rule on the keys pressed this step.
INPUT_BUILTIN(F_KeyboardCheckPressed);
/// keyboard_check_released(key): the same rule on the keys released this step.
INPUT_BUILTIN(F_KeyboardCheckReleased);
/// keyboard_check_direct(key, truncated): 1 when the system has the key down
/// now, ignoring the step and the key map.
INPUT_BUILTIN(F_KeyboardCheckDirect);
/// keyboard_clear(key): pumps the window's messages, then clears the key.
INPUT_BUILTIN(F_KeyboardClear);
/// keyboard_set_map(key, code).
INPUT_BUILTIN(F_KeyboardSetMap);
/// keyboard_get_map(key): the code the key is stored under.
INPUT_BUILTIN(F_KeyboardGetMap);
/// keyboard_unset_map(): the identity map.
INPUT_BUILTIN(F_KeyboardUnsetMap);
/// keyboard_get_numlock(): 1 while Num Lock is on.
INPUT_BUILTIN(F_KeyboardGetNumlock);
/// keyboard_set_numlock(on): when Num Lock's state differs from on >= 0.5,
/// a Num Lock press and release go to this game (never to other programs).
INPUT_BUILTIN(F_KeyboardSetNumlock);
/// keyboard_key_press(key): the key goes down for this game.
INPUT_BUILTIN(F_KeyboardKeyPress);
/// keyboard_key_release(key): the key goes up for this game.
INPUT_BUILTIN(F_KeyboardKeyRelease);
/// keyboard_wait(): waits until a key goes down.
INPUT_BUILTIN(F_KeyboardWait);
/// mouse_check_button(code): device 0 (mb_none 0, mb_any -1, 1..3).
INPUT_BUILTIN(F_MouseCheckButton);
/// mouse_check_button_pressed(code).
INPUT_BUILTIN(F_MouseCheckButtonPressed);
/// mouse_check_button_released(code).
INPUT_BUILTIN(F_MouseCheckButtonReleased);
/// mouse_wheel_up(): 1 when the wheel turned forward this step.
INPUT_BUILTIN(F_MouseWheelUp);
/// mouse_wheel_down(): 1 when the wheel turned backward this step.
INPUT_BUILTIN(F_MouseWheelDown);
/// mouse_clear(button): pumps the window's messages, then clears the button
/// of device 0 (-1: all three).
INPUT_BUILTIN(F_MouseClear);
/// mouse_wait(): waits until a button goes down.
INPUT_BUILTIN(F_MouseWait);
/// io_clear(): pumps the window's messages, then empties the input state.
INPUT_BUILTIN(F_IoClear);
/// io_handle(): pumps the window's messages.
INPUT_BUILTIN(F_IoHandle);

#undef INPUT_BUILTIN
