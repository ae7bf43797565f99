/*
 * Turns script calls for drawing, colour arithmetic and render state into calls on the drawing
 * layer. A typical built-in reads its arguments by index through the loose readers, converts each
 * by the rule its slot needs and hands them on in one call; those with an answer write it to the
 * result as a real. The conversion helpers decide the rounding, so two built-ins given the same
 * number can end up with different colours. The user primitive and path drawing share the same
 * begin, vertex and end calls, made in that order. The last two switches check their argument
 * strictly, because they read it straight from the array.
 */
#include "Files/Function/Function_Graphics.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_3DArgs.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <vector>

namespace {

// A colour argument by the round32 rule.
uint32_t Colour32(int argc, const ScriptValue* args, int index)
{
    // Single precision holds whole numbers exactly up to 16777216, so a plain 24-bit colour comes
    // through unchanged. Above that low bits are lost: 16777217 narrows to 16777216 and its red
    // byte drops from 1 to 0.
    return static_cast<uint32_t>(LooseRound32(argc, args, index));
}

// A shape's outline or other switch, as the drawing layer takes it.
int32_t Switch(int argc, const ScriptValue* args, int index)
{
    // The comparison is made after narrowing, so 0.49999999999 becomes 0.5 in single precision and
    // counts as on. A switch left out of the call reads as 0 and is off.
    return LooseFlag32(argc, args, index) ? 1 : 0;
}

// Goes through a double, which holds each unsigned 32-bit value exactly. 0xFFFFFFFF therefore
// reaches the script as 4294967295, where a signed conversion would give -1.
void SetUnsigned(ScriptValue* result, uint32_t value)
{
    SetReal(result, static_cast<double>(value));
}

// Channel `shift` of a colour taken as a signed number: the quotient
// truncated toward zero, the remainder with the sign of the dividend.
int32_t ColourChannel(int argc, const ScriptValue* args, int shift)
{
    // For 3368601 (0x336699) and shift 8 the quotient is 13158 and the remainder 102, which is
    // 0x66. For -1 the answers are -1 at shift 0 and 0 at shifts 8 and 16; a shift and mask would
    // give 255 for all three, so the two forms can't be swapped.
    const int32_t colour = LooseInt(argc, args, 0);
    return (colour / (1 << shift)) % 256;
}

} // namespace

// ---------------------------------------------------------------------------
// What the group's built-ins share

uint32_t GraphicsColourArg(int argc, const ScriptValue* args, int index)
{
    // The step through 64 bits matters: 4294967295 doesn't fit a signed 32-bit integer, and
    // converting a negative double straight to unsigned is undefined. Here -1 wraps to 0xFFFFFFFF
    // in a defined way.
    return static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(LooseReal(argc, args, index))));
}

bool GraphicsFlagAbove(int argc, const ScriptValue* args, int index)
{
    // Strictly above, in double precision: exactly 0.5 is off here, while a shape's switch takes
    // 0.5 as on.
    return LooseReal(argc, args, index) > 0.5;
}

int32_t MakeColourRGB(int32_t red, int32_t green, int32_t blue)
{
    // Unsigned products and sums wrap where signed ones would overflow. Nothing is clamped, so a
    // channel above 255 carries into the next: red 256 with green and blue 0 gives 256, the same
    // colour as green 1.
    const uint32_t colour =
        static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u + static_cast<uint32_t>(blue) * 65536u;
    // A sum with the top bit set comes back negative: blue 32768 alone gives 2147483648, returned
    // as -2147483648.
    return static_cast<int32_t>(colour);
}

// ---------------------------------------------------------------------------
// Draw colour and colour values

void F_DrawSetColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // All 32 bits are handed on, the top byte included; the getter is the one that masks it off.
    GR_Draw_SetColour(GraphicsColourArg(argc, args, 0));
}

void F_DrawSetAlpha(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Alpha is narrowed to single precision and not clamped here, so 0.1 goes on as about
    // 0.1000000015.
    GR_Draw_SetAlpha(LooseFloat(argc, args, 0));
}

void F_DrawGetColour(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Without the mask a top byte held in the draw colour would show up in the script's number;
    // with it the answer stays within 0 to 16777215.
    SetUnsigned(result, GR_Draw_GetColour() & 0xFFFFFFu);
}

void F_DrawGetAlpha(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, static_cast<double>(GR_Draw_GetAlpha()));
}

void F_MakeColourRGB(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Each channel is cut toward zero, not rounded, so 254.9 counts as 254. The cast back to
    // signed lets -1 arrive as -1.
    const auto channel = [&](int index) { return static_cast<int32_t>(GraphicsColourArg(argc, args, index)); };
    // The answer is stored as a signed number, unlike the HSV and merge built-ins: red -1 with
    // green and blue 0 gives -1, not 4294967295.
    SetReal(result, MakeColourRGB(channel(0), channel(1), channel(2)));
}

void F_MakeColourHSV(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // These arguments are rounded, where the RGB form truncates: 254.6 becomes 255 here and 254
    // there.
    const ColourHSV hsv = ColourHSV_Set(LooseInt(argc, args, 0), LooseInt(argc, args, 1), LooseInt(argc, args, 2));
    SetUnsigned(result, ColourHSV_ToColour(hsv));
}

void F_ColourGetRed(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Red sits in the lowest byte of a script colour, so its shift is 0; green follows at 8 and
    // blue at 16.
    SetReal(result, ColourChannel(argc, args, 0));
}

void F_ColourGetGreen(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, ColourChannel(argc, args, 8));
}

void F_ColourGetBlue(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, ColourChannel(argc, args, 16));
}

void F_ColourGetHue(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The cast keeps the bit pattern of a negative colour, so -1 is converted as 0xFFFFFFFF. Hue,
    // saturation and value each run the whole conversion and keep one field of it.
    SetReal(result, Colour_ToHSV(static_cast<uint32_t>(LooseInt(argc, args, 0))).hue);
}

void F_ColourGetSaturation(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Colour_ToHSV(static_cast<uint32_t>(LooseInt(argc, args, 0))).saturation);
}

void F_ColourGetValue(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Colour_ToHSV(static_cast<uint32_t>(LooseInt(argc, args, 0))).value);
}

void F_MergeColour(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The amount passes through single precision before being widened again, so 0.1 mixes as
    // 0.10000000149. Reading it directly as a double could change results at the rounding edge.
    SetUnsigned(result, Colour_Merge(Colour32(argc, args, 0), Colour32(argc, args, 1),
                                     static_cast<double>(LooseFloat(argc, args, 2))));
}

// ---------------------------------------------------------------------------
// Render state

void F_DrawSetBlendMode(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Halves go to the even neighbour, so both 1.5 and 2.5 select mode 2.
    GR_SetBlendMode(LooseRound32(argc, args, 0));
}

void F_DrawSetBlendModeExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_SetBlendModeExt(LooseRound32(argc, args, 0), LooseRound32(argc, args, 1));
}

void F_DrawSetColourWriteEnable(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The four flags are independent, and one left out reads as 0: a call with only three
    // arguments turns writing of the alpha channel off.
    GR_SetColourWriteEnable(GraphicsFlagAbove(argc, args, 0), GraphicsFlagAbove(argc, args, 1),
                            GraphicsFlagAbove(argc, args, 2), GraphicsFlagAbove(argc, args, 3));
}

void F_DrawSetAlphaTest(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_SetAlphaTest(GraphicsFlagAbove(argc, args, 0));
}

void F_DrawSetAlphaTestRefValue(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A negative reference wraps when cast: -1 is passed on as 4294967295. The getter answers
    // unsigned to match.
    GR_SetAlphaTestRef(static_cast<uint32_t>(LooseInt(argc, args, 0)));
}

void F_DrawGetAlphaTest(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, GR_GetAlphaTest());
}

void F_DrawGetAlphaTestRefValue(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetUnsigned(result, GR_GetAlphaTestRef());
}

// ---------------------------------------------------------------------------
// Clearing and shapes

void F_DrawClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Script colours normally leave the top byte at 0, which would mean alpha 0. Setting it makes
    // the clear opaque whatever the script passed: 255 becomes 0xFF0000FF.
    GR_Draw_Clear(Colour32(argc, args, 0) | 0xFF000000u);
}

void F_DrawClearAlpha(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The top byte isn't forced here, since the alpha travels as its own argument.
    GR_Draw_ClearAlpha(Colour32(argc, args, 0), LooseFloat(argc, args, 1));
}

void F_DrawPoint(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_Point(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1));
}

void F_DrawPointColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The colour is truncated, unlike the other coloured shapes, which round it. 255.7 stays 255,
    // full red, here; rounded it would be 256, which is green 1 and no red.
    GR_Draw_PointColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), GraphicsColourArg(argc, args, 2));
}

void F_DrawLine(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_Line(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                 LooseFloat(argc, args, 3));
}

void F_DrawLineColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_LineColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                       LooseFloat(argc, args, 3), Colour32(argc, args, 4), Colour32(argc, args, 5));
}

void F_DrawLineWidth(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_LineWidth(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                      LooseFloat(argc, args, 3), LooseFloat(argc, args, 4));
}

void F_DrawLineWidthColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_LineWidthColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                            LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), Colour32(argc, args, 5),
                            Colour32(argc, args, 6));
}

void F_DrawRectangle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The outline flag comes last, so a script that leaves it out gets the shape with the outline
    // switch off.
    GR_Draw_Rectangle(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                      LooseFloat(argc, args, 3), Switch(argc, args, 4));
}

void F_DrawRectangleColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_RectangleColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                            LooseFloat(argc, args, 3), Colour32(argc, args, 4), Colour32(argc, args, 5),
                            Colour32(argc, args, 6), Colour32(argc, args, 7), Switch(argc, args, 8));
}

void F_DrawRoundRect(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The fixed radii fill the two slots that the extended form takes from the script, so both
    // forms use the same drawing call and the outline moves from argument 4 to argument 6 there.
    GR_Draw_RoundRect(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                      LooseFloat(argc, args, 3), 10.0f, 10.0f, Switch(argc, args, 4));
}

void F_DrawRoundRectExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_RoundRect(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                      LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                      Switch(argc, args, 6));
}

void F_DrawRoundRectColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_RoundRectColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                            LooseFloat(argc, args, 3), 10.0f, 10.0f, Colour32(argc, args, 4), Colour32(argc, args, 5),
                            Switch(argc, args, 6));
}

void F_DrawRoundRectColourExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_RoundRectColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                            LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                            Colour32(argc, args, 6), Colour32(argc, args, 7), Switch(argc, args, 8));
}

void F_DrawTriangle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_Triangle(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                     LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                     Switch(argc, args, 6));
}

void F_DrawTriangleColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Three corners take arguments 0 to 5 and their colours 6 to 8, in the same order, so the
    // first colour belongs to the first corner.
    GR_Draw_TriangleColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                           LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                           Colour32(argc, args, 6), Colour32(argc, args, 7), Colour32(argc, args, 8),
                           Switch(argc, args, 9));
}

void F_DrawCircle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_Circle(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                   Switch(argc, args, 3));
}

void F_DrawCircleColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_CircleColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                         Colour32(argc, args, 3), Colour32(argc, args, 4), Switch(argc, args, 5));
}

void F_DrawEllipse(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_Ellipse(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                    LooseFloat(argc, args, 3), Switch(argc, args, 4));
}

void F_DrawEllipseColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_EllipseColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                          LooseFloat(argc, args, 3), Colour32(argc, args, 4), Colour32(argc, args, 5),
                          Switch(argc, args, 6));
}

void F_DrawArrow(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_Arrow(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                  LooseFloat(argc, args, 3), LooseFloat(argc, args, 4));
}

void F_DrawButton(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_Button(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                   LooseFloat(argc, args, 3), Switch(argc, args, 4));
}

void F_DrawHealthbar(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Both end colours are read up front because each is used twice, once as itself and once in
    // the mix.
    const uint32_t low = Colour32(argc, args, 6), high = Colour32(argc, args, 7);
    // The drawing call takes one value more than the script gives: the mixed colour is slotted in
    // between low and high. From there on the parameters sit one place later than the script's, so
    // the direction is argument 8 but the tenth parameter.
    GR_Draw_Healthbar(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                      LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), Colour32(argc, args, 5), low,
                      Colour_Merge(low, high, 0.5), high, LooseRound32(argc, args, 8), LooseFlag32(argc, args, 9),
                      LooseFlag32(argc, args, 10));
}

void F_DrawSetCirclePrecision(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_SetCirclePrecision(LooseRound32(argc, args, 0));
}

void F_DrawPath(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A missing or non-numeric argument reads as 0, so such a call asks for path 0 and is reported
    // only if that path doesn't exist.
    if (!Path_Exists(LooseInt(argc, args, 0))) {
        ReportError("Trying to drawn non-existing path.", false);
        return;
    }
    // This lookup rounds in single precision while the existence test rounded in double, so the
    // pointer is still tested before use.
    const CPath* path = Path_Get(LooseRound32(argc, args, 0));
    if (path == nullptr)
        return;
    // When absolute is on, x and y aren't read at all and zeros stand in for them.
    const bool absolute = LooseFlag(argc, args, 3);
    const float x = absolute ? 0.0f : LooseFloat(argc, args, 1);
    const float y = absolute ? 0.0f : LooseFloat(argc, args, 2);
    std::vector<PathPoint> strip;
    // The vertex limit of the user primitive goes in because all the points are fed to one
    // primitive below.
    path->ComputeDrawStrip(x, y, absolute, USER_PRIMITIVE_VERTICES, &strip);
    // Leaving before the begin call keeps an empty path from opening a primitive that has no
    // vertices.
    if (strip.empty())
        return;
    // Uses the same primitive calls as the script's own draw_primitive functions, so each begin
    // here needs its matching end. The -1 means no texture.
    GR_Draw_PrimitiveBegin(GFX_PT_LINESTRIP, -1);
    for (const PathPoint& point : strip)
        GR_Draw_Vertex(point.x, point.y);
    GR_Draw_PrimitiveEnd();
}

// ---------------------------------------------------------------------------
// The user primitive

void F_DrawPrimitiveBegin(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_PrimitiveBegin(LooseRound32(argc, args, 0), -1);
}

void F_DrawPrimitiveBeginTexture(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The kind is rounded in double precision here, where the untextured form narrows it first.
    // The texture handle goes through its own reader, not a number conversion.
    GR_Draw_PrimitiveBegin(LooseInt(argc, args, 0), Arg3DTexture(argc, args, 1));
}

void F_DrawPrimitiveEnd(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    GR_Draw_PrimitiveEnd();
}

void F_DrawVertex(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Carries only a position; the variants below add colour and alpha, texture coordinates, or
    // both.
    GR_Draw_Vertex(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1));
}

void F_DrawVertexColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_VertexColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), Colour32(argc, args, 2),
                         LooseFloat(argc, args, 3));
}

void F_DrawVertexTexture(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_Draw_VertexTexture(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                          LooseFloat(argc, args, 3));
}

void F_DrawVertexTextureColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Texture coordinates come before the colour, so colour and alpha move to arguments 4 and 5
    // from 2 and 3 in the untextured form.
    GR_Draw_VertexTextureColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                                LooseFloat(argc, args, 3), Colour32(argc, args, 4), LooseFloat(argc, args, 5));
}

// ---------------------------------------------------------------------------
// Reading a pixel back, and the switches

namespace {

uint32_t PixelAt(int argc, const ScriptValue* args)
{
    int32_t windowX = 0, windowY = 0;
    // The pixel is looked up in window coordinates, so the room point must first be mapped through
    // the view being drawn; the same room point can give another pixel in another view.
    Window_RoomToWindow(BuiltinRunState.viewCurrent, LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), windowX,
                        windowY);
    return GR_GetPixel(windowX, windowY);
}

} // namespace

void F_DrawGetpixelExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetUnsigned(result, PixelAt(argc, args));
}

void F_DrawGetpixel(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // An opaque red pixel, 0xFF0000FF, answers 255 here and 4278190335 from the extended form.
    SetUnsigned(result, PixelAt(argc, args) & 0xFFFFFFu);
}

void F_DrawEnableDrawevent(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The direct read of args[0] below relies on this check: it has to establish that there is an
    // argument and that it is a real.
    if (!Function_CheckArgs(argc, args, {VALUE_REAL}))
        return;
    MainLoop.DrawEventsEnabled = args[0].real >= 0.5;
}

void F_ShaderEnableCornerId(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Set before the check, so a call refused for its arguments answers -1 as well.
    SetReal(result, -1.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL}))
        return;
    // Exactly 0.5 leaves the corner codes off, though the same value turns draw events on above.
    Render.GR_CornerIds = args[0].real > 0.5;
}
