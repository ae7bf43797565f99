// The immediate-mode 2D drawing layer: every primitive behind the draw_*
// built-ins, on the global draw state (Graphics_DrawState.h: colour,
// alpha, circle precision, draw offset, the user primitive). A primitive never talks to the
// device: it reserves vertices in the open primitive batch and writes
// them there (their number, order, positions, colours and primitive type
// are fixed here). Every vertex's z is the draw depth.
//
// Colours given as arguments are script colours (0xBBGGRR) that take the
// current alpha byte; "c" is the draw colour. Where a primitive adds the
// draw offset, it is added in double precision and rounded to single.
#pragma once

#include "Files/Graphics_API/Graphics_DrawState.h"

#include <cstdint>

/// Start-up: circle precision 24.
void GR_Draw_Init();
void GR_Draw_SetColour(uint32_t colour);
/// Alpha clamped to 0..1; the byte is alpha x 255 truncated.
void GR_Draw_SetAlpha(float alpha);
/// The draw colour with red and blue swapped back: 0xAABBGGRR.
uint32_t GR_Draw_GetColour();
float GR_Draw_GetAlpha();
/// n clamped to 4..64 and rounded down to a multiple of 4; the tables
/// rebuilt.
void GR_Draw_SetCirclePrecision(int32_t n);
/// Clears the render targets with the value as given (0xAABBGGRR), depth
/// 1, stencil 0.
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_ClearAlpha(uint32_t colour, float alpha);

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);
/// Outline flags are tested on their low byte: the rectangle draws an
/// outline for any non-zero flag, every other primitive only for 1.
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, int32_t outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, int32_t outline);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, int32_t outline);
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, int32_t outline);
void GR_Draw_Circle(float x, float y, float r, int32_t outline);
void GR_Draw_CircleColour(float x, float y, float r, uint32_t colour1, uint32_t colour2, int32_t outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, int32_t outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2, int32_t outline);
/// Colours of the cores are device colours.
void GR_Draw_EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, int32_t outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, int32_t outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t colour1,
                             uint32_t colour2, int32_t outline);
void GR_Draw_RoundRectCore(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
                           int32_t outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, int32_t raised);
/// direction: 0 from the left, 1 from the right, 2 from the top, 3 from
/// the bottom.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t low,
                       uint32_t middle, uint32_t high, int32_t direction, bool showBack, bool showBorder);

/// The user primitive: begun with a kind (primitive type) and a texture
/// argument (a texture id, -1, or a texture-page entry handle); a value
/// that is none of them reports "Illegal texture supplied." and draws
/// untextured.
void GR_Draw_PrimitiveBegin(int32_t kind, int64_t texture);
void GR_Draw_Vertex(float x, float y);
void GR_Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void GR_Draw_VertexTexture(float x, float y, float u, float v);
void GR_Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
/// Draws the held vertices (the count is kept: a second end draws them
/// again).
void GR_Draw_PrimitiveEnd();
