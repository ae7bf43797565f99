// The screen-saving built-ins of the graphics group: the screen (or a
// rectangle of it) read back and written as a PNG file in the save area.
#pragma once

#include "Files/Code/Code_Function.h"

/// screen_save (name).
void F_ScreenSave(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// screen_save_part (name, x, y, width, height).
void F_ScreenSavePart(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
