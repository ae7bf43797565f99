// The drawing and colour built-ins of the "Graphic.." group: the draw
// colour and alpha, making colours and taking them apart, blend,
// colour-write and alpha-test state, clearing, the primitive shapes, the
// user primitive, path drawing, reading a pixel back and the drawing
// switches. Each is a thin layer over the drawing layer
// (Files/Graphics/Draw_State.h) or the render-state cache; the
// registration table is Registry/Registry_Graphics.cpp.
//
// What the whole group shares:
// - Arguments are read as numbers without a kind or count check unless a
//   built-in says otherwise; a missing argument, or one that is not a
//   number, reads as 0 (the readers of Exec_LooseArgs.h). The
//   conversions: round (to nearest, halves to even), round32 (narrowed to
//   single precision, then rounded), floor, floor32, trunc (toward zero;
//   a colour is truncated to 64 bits and its low 32 bits kept), single (a
//   single-precision real), flag (on at 0.5 or more; in single precision
//   where the argument is a shape's switch) and flag> (on above 0.5).
// - A built-in with no answer leaves the result as the caller prepared it.
//   Numeric answers are Reals; an unsigned 32-bit answer stays unsigned.
// - Script colours are 0xBBGGRR, device colours 0xAARRGGBB.
#pragma once

#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_LooseArgs.h"

#include <cstdint>

#define GRAPHICS_BUILTIN(name)                                                                                         \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// ---------------------------------------------------------------------------
// What the group's built-ins share
// ---------------------------------------------------------------------------

/// A colour argument by the group's trunc rule: truncated toward zero to a
/// 64-bit integer, of which the low 32 bits are kept (4294967295 stays
/// 0xFFFFFFFF). A missing or non-numeric argument reads as 0.
uint32_t GraphicsColourArg(int argc, const ScriptValue* args, int index);

/// A switch argument by the group's flag> rule: on above 0.5.
bool GraphicsFlagAbove(int argc, const ScriptValue* args, int index);

/// The direct form compiled scripts call: red + green x 256 + blue x 65536
/// in 32-bit arithmetic, no masking (wrapping, never undefined).
int32_t MakeColourRGB(int32_t red, int32_t green, int32_t blue);

// ---------------------------------------------------------------------------
// Draw colour and colour values
// ---------------------------------------------------------------------------

/// draw_set_colour, draw_set_color (colour: trunc)
GRAPHICS_BUILTIN(F_DrawSetColour);
/// draw_set_alpha (alpha: single)
GRAPHICS_BUILTIN(F_DrawSetAlpha);
/// draw_get_colour, draw_get_color: the draw colour's low 24 bits.
GRAPHICS_BUILTIN(F_DrawGetColour);
/// draw_get_alpha
GRAPHICS_BUILTIN(F_DrawGetAlpha);
/// make_colour_rgb, make_color_rgb, make_colour, make_color (red, green,
/// blue: trunc): MakeColourRGB of the three.
GRAPHICS_BUILTIN(F_MakeColourRGB);
/// make_colour_hsv, make_color_hsv (hue, saturation, value: round, low
/// byte of each): the colour, unsigned.
GRAPHICS_BUILTIN(F_MakeColourHSV);
/// colour_get_red, _green, _blue (colour: round): the byte, with the
/// quotient truncated toward zero and the remainder taking the sign of the
/// dividend (a negative colour gives -255 .. 0).
GRAPHICS_BUILTIN(F_ColourGetRed);
GRAPHICS_BUILTIN(F_ColourGetGreen);
GRAPHICS_BUILTIN(F_ColourGetBlue);
/// colour_get_hue, _saturation, _value (colour: round): the HSV byte.
GRAPHICS_BUILTIN(F_ColourGetHue);
GRAPHICS_BUILTIN(F_ColourGetSaturation);
GRAPHICS_BUILTIN(F_ColourGetValue);
/// merge_colour, merge_color (colour 1, colour 2: round32; amount:
/// single): the mixed colour, unsigned.
GRAPHICS_BUILTIN(F_MergeColour);

// ---------------------------------------------------------------------------
// Render state
// ---------------------------------------------------------------------------

/// draw_set_blend_mode (mode: round32)
GRAPHICS_BUILTIN(F_DrawSetBlendMode);
/// draw_set_blend_mode_ext (source, destination: round32)
GRAPHICS_BUILTIN(F_DrawSetBlendModeExt);
/// draw_set_colour_write_enable, draw_set_color_write_enable (red, green,
/// blue, alpha: flag>)
GRAPHICS_BUILTIN(F_DrawSetColourWriteEnable);
/// draw_set_alpha_test (on: flag>)
GRAPHICS_BUILTIN(F_DrawSetAlphaTest);
/// draw_set_alpha_test_ref_value (value: round)
GRAPHICS_BUILTIN(F_DrawSetAlphaTestRefValue);
/// draw_get_alpha_test: 1 or 0.
GRAPHICS_BUILTIN(F_DrawGetAlphaTest);
/// draw_get_alpha_test_ref_value: the value, unsigned.
GRAPHICS_BUILTIN(F_DrawGetAlphaTestRefValue);

// ---------------------------------------------------------------------------
// Clearing and shapes: coordinates, sizes, widths, radii and alphas single;
// outlines and other switches flag in single precision; colours round32
// unless said otherwise. None sets a result.
// ---------------------------------------------------------------------------

/// draw_clear (colour): cleared opaque.
GRAPHICS_BUILTIN(F_DrawClear);
/// draw_clear_alpha (colour, alpha)
GRAPHICS_BUILTIN(F_DrawClearAlpha);
/// draw_point (x, y)
GRAPHICS_BUILTIN(F_DrawPoint);
/// draw_point_colour, draw_point_color (x, y, colour: trunc)
GRAPHICS_BUILTIN(F_DrawPointColour);
/// draw_line (x1, y1, x2, y2)
GRAPHICS_BUILTIN(F_DrawLine);
/// draw_line_colour, draw_line_color (x1, y1, x2, y2, c1, c2)
GRAPHICS_BUILTIN(F_DrawLineColour);
/// draw_line_width (x1, y1, x2, y2, width)
GRAPHICS_BUILTIN(F_DrawLineWidth);
/// draw_line_width_colour, draw_line_width_color (x1, y1, x2, y2, width,
/// c1, c2)
GRAPHICS_BUILTIN(F_DrawLineWidthColour);
/// draw_rectangle (x1, y1, x2, y2, outline)
GRAPHICS_BUILTIN(F_DrawRectangle);
/// draw_rectangle_colour, draw_rectangle_color (x1, y1, x2, y2, c1, c2,
/// c3, c4, outline)
GRAPHICS_BUILTIN(F_DrawRectangleColour);
/// draw_roundrect (x1, y1, x2, y2, outline): corner radii 10 and 10.
GRAPHICS_BUILTIN(F_DrawRoundRect);
/// draw_roundrect_ext (x1, y1, x2, y2, x radius, y radius, outline)
GRAPHICS_BUILTIN(F_DrawRoundRectExt);
/// draw_roundrect_colour, draw_roundrect_color (x1, y1, x2, y2, c1, c2,
/// outline): corner radii 10 and 10.
GRAPHICS_BUILTIN(F_DrawRoundRectColour);
/// draw_roundrect_colour_ext, draw_roundrect_color_ext (x1, y1, x2, y2,
/// x radius, y radius, c1, c2, outline)
GRAPHICS_BUILTIN(F_DrawRoundRectColourExt);
/// draw_triangle (x1, y1, x2, y2, x3, y3, outline)
GRAPHICS_BUILTIN(F_DrawTriangle);
/// draw_triangle_colour, draw_triangle_color (x1, y1, x2, y2, x3, y3, c1,
/// c2, c3, outline)
GRAPHICS_BUILTIN(F_DrawTriangleColour);
/// draw_circle (x, y, radius, outline)
GRAPHICS_BUILTIN(F_DrawCircle);
/// draw_circle_colour, draw_circle_color (x, y, radius, c1, c2, outline)
GRAPHICS_BUILTIN(F_DrawCircleColour);
/// draw_ellipse (x1, y1, x2, y2, outline)
GRAPHICS_BUILTIN(F_DrawEllipse);
/// draw_ellipse_colour, draw_ellipse_color (x1, y1, x2, y2, c1, c2,
/// outline)
GRAPHICS_BUILTIN(F_DrawEllipseColour);
/// draw_arrow (x1, y1, x2, y2, size)
GRAPHICS_BUILTIN(F_DrawArrow);
/// draw_button (x1, y1, x2, y2, raised)
GRAPHICS_BUILTIN(F_DrawButton);
/// draw_healthbar (x1, y1, x2, y2, amount, back colour, low colour, high
/// colour, direction: round32, show back, show border): the middle colour
/// is the even mix of the low and high colours.
GRAPHICS_BUILTIN(F_DrawHealthbar);
/// draw_set_circle_precision (precision: round32)
GRAPHICS_BUILTIN(F_DrawSetCirclePrecision);
/// draw_path (path: round, x, y, absolute: flag): reports "Trying to drawn
/// non-existing path." for a path that does not exist; otherwise draws the
/// path as a line strip in the draw colour, where it lies when absolute,
/// else with its start moved to (x, y).
GRAPHICS_BUILTIN(F_DrawPath);

// ---------------------------------------------------------------------------
// The user primitive
// ---------------------------------------------------------------------------

/// draw_primitive_begin (kind: round32): untextured.
GRAPHICS_BUILTIN(F_DrawPrimitiveBegin);
/// draw_primitive_begin_texture (kind: round, texture handle)
GRAPHICS_BUILTIN(F_DrawPrimitiveBeginTexture);
/// draw_primitive_end
GRAPHICS_BUILTIN(F_DrawPrimitiveEnd);
/// draw_vertex (x, y)
GRAPHICS_BUILTIN(F_DrawVertex);
/// draw_vertex_colour, draw_vertex_color (x, y, colour, alpha)
GRAPHICS_BUILTIN(F_DrawVertexColour);
/// draw_vertex_texture (x, y, u, v)
GRAPHICS_BUILTIN(F_DrawVertexTexture);
/// draw_vertex_texture_colour, draw_vertex_texture_color (x, y, u, v,
/// colour, alpha)
GRAPHICS_BUILTIN(F_DrawVertexTextureColour);

// ---------------------------------------------------------------------------
// Reading a pixel back, and the switches
// ---------------------------------------------------------------------------

/// draw_getpixel_ext (x, y: single, room coordinates): the pixel of the
/// current render target under that room point in the view being drawn,
/// as 0xAABBGGRR (unsigned); 0 when it cannot be read.
GRAPHICS_BUILTIN(F_DrawGetpixelExt);
/// draw_getpixel (x, y): the same without the alpha byte.
GRAPHICS_BUILTIN(F_DrawGetpixel);
/// draw_enable_drawevent (on): checked (one Real argument, else "Illegal
/// argument count" / "Illegal argument type" and nothing changes); draw
/// events and the frame's presenting are on at 0.5 or more.
GRAPHICS_BUILTIN(F_DrawEnableDrawevent);
/// shader_enable_corner_id (on): answers -1 whatever happens; checked as
/// draw_enable_drawevent; the corner codes are on above 0.5.
GRAPHICS_BUILTIN(F_ShaderEnableCornerId);
