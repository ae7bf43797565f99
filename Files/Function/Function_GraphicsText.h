// The text built-ins of the graphics group: the font and the alignments,
// measuring, and the eight draw_text forms, with the direct forms the
// compiled game calls as plain functions. The text state, the layout and
// the drawing are text layout's (Files/Graphics/Graphics_Text.h); these
// only read their arguments.
//
// Numbers are read as in the rest of the group (a non-number reads as 0):
// the font and alignments rounded down in single precision, separation and
// width rounded in single precision (-1: not given), colours rounded (halves
// to even), coordinates, scales and angles (degrees) in single precision.
// The drawn text may be any value: a String draws its own text, anything
// else its text form (ValueToString: "5", "2.50", "NaN", "undefined"). The
// draw and setting forms set no result; the measuring forms answer a Real.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>

/// draw_set_font (font).
void F_DrawSetFont(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_set_halign (alignment).
void F_DrawSetHAlign(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_set_valign (alignment).
void F_DrawSetVAlign(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// string_width (text): a String only; any other value is reported
/// ("string_width: parameter is not a string!") and answers -1.
void F_StringWidth(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// string_height (text): as string_width.
void F_StringHeight(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// string_width_ext (text, separation, width): any value, measured as the
/// draw_text forms would draw it.
void F_StringWidthExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// string_height_ext (text, separation, width): as string_width_ext.
void F_StringHeightExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_text (x, y, text).
void F_DrawText(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_text_ext (x, y, text, separation, width).
void F_DrawTextExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_text_transformed (x, y, text, x scale, y scale, angle).
void F_DrawTextTransformed(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_text_ext_transformed (x, y, text, separation, width, x scale,
/// y scale, angle).
void F_DrawTextExtTransformed(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_text_colour (x, y, text, c1, c2, c3, c4, alpha).
void F_DrawTextColour(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_text_ext_colour (x, y, text, separation, width, c1, c2, c3, c4,
/// alpha).
void F_DrawTextExtColour(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_text_transformed_colour (x, y, text, x scale, y scale, angle, c1,
/// c2, c3, c4, alpha).
void F_DrawTextTransformedColour(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_text_ext_transformed_colour (x, y, text, separation, width, x scale,
/// y scale, angle, c1, c2, c3, c4, alpha).
void F_DrawTextExtTransformedColour(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                    ScriptValue* args);

/// draw_set_font for compiled code.
void DrawSetFont(int32_t font);
/// draw_set_halign for compiled code.
void DrawSetHAlign(int32_t alignment);
