// The vector-sprite anti-aliasing built-ins of the graphics group. Each
// checks its call, reports a wrong one ("Illegal argument count", "Illegal
// argument type") as a non-fatal error and then does nothing more.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// draw_enable_swf_aa (on): the fringe is drawn while the argument is 0.5 or
/// more.
void F_DrawEnableSwfAa(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_set_swf_aa_level (level): the fringe's width in screen pixels, in
/// single precision clamped to 0..1.
void F_DrawSetSwfAaLevel(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_get_swf_aa_level (): the level as a Real.
void F_DrawGetSwfAaLevel(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
