// Built-ins of the pointing devices (mouse devices 0..9), the GUI layer's
// size and the on-screen virtual keys. The maker-prefixed names are the
// same routines. Results are reals; every report is non-fatal.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define INPUT_DEVICE_BUILTIN(name)                                                                                     \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// device_mouse_check_button(device, button): 1 when the button (-1 any,
/// 0 none, 1..3) is held on the device (both rounded), else 0.
INPUT_DEVICE_BUILTIN(F_DeviceMouseCheckButton);
/// device_mouse_check_button_pressed(device, button): the same on this
/// step's presses.
INPUT_DEVICE_BUILTIN(F_DeviceMouseCheckButtonPressed);
/// device_mouse_check_button_released(device, button): the same on this
/// step's releases.
INPUT_DEVICE_BUILTIN(F_DeviceMouseCheckButtonReleased);
/// device_mouse_x(device): the device's x in room coordinates through the
/// views; 0 outside devices 0..9.
INPUT_DEVICE_BUILTIN(F_DeviceMouseX);
/// device_mouse_y(device).
INPUT_DEVICE_BUILTIN(F_DeviceMouseY);
/// device_mouse_raw_x(device, truncated): the window x as stored; 0
/// outside devices 0..9.
INPUT_DEVICE_BUILTIN(F_DeviceMouseRawX);
/// device_mouse_raw_y(device, truncated).
INPUT_DEVICE_BUILTIN(F_DeviceMouseRawY);
/// device_mouse_x_to_gui(device): the device's x in GUI coordinates,
/// rounded down. One Real argument, else "Too few arguments to
/// device_mouse_x_to_gui()" is shown (the call goes on when the first
/// argument is a Real). No result for a device outside 0..9.
INPUT_DEVICE_BUILTIN(F_DeviceMouseXToGui);
/// device_mouse_y_to_gui(device).
INPUT_DEVICE_BUILTIN(F_DeviceMouseYToGui);
/// display_set_gui_size(width, height): the GUI layer's size (truncated),
/// offsets not given, scales 1, not maximised; 0.
INPUT_DEVICE_BUILTIN(F_DisplaySetGuiSize);
/// display_set_gui_maximise([x scale, y scale, x offset, y offset]): the
/// GUI layer follows the back buffer, maximised, with the values given;
/// no result.
INPUT_DEVICE_BUILTIN(F_DisplaySetGuiMaximise);
/// display_get_gui_width(): the GUI width, or the back buffer's while none
/// is set.
INPUT_DEVICE_BUILTIN(F_DisplayGetGuiWidth);
/// display_get_gui_height().
INPUT_DEVICE_BUILTIN(F_DisplayGetGuiHeight);
/// virtual_key_add(x, y, width, height, key): a new hidden virtual key;
/// its handle (index + 1), 0 when the table is full or the call is wrong.
INPUT_DEVICE_BUILTIN(F_VirtualKeyAdd);
/// virtual_key_delete(handle): frees the key; 0.
INPUT_DEVICE_BUILTIN(F_VirtualKeyDelete);
/// virtual_key_show(handle): the key is drawn; 0.
INPUT_DEVICE_BUILTIN(F_VirtualKeyShow);
/// virtual_key_hide(handle): the key is no longer drawn; 0.
INPUT_DEVICE_BUILTIN(F_VirtualKeyHide);

#undef INPUT_DEVICE_BUILTIN
