// Textured quads into the primitive batch: a whole texture or a
// texture-page entry at a point, transformed, as a part, with four corner
// colours, on a free quadrilateral, or tiled over the view. Sprites,
// backgrounds, fonts, surfaces and particles draw through these.
//
// A quad is six vertices of a triangle list: top-left, top-right,
// bottom-right, bottom-right, bottom-left, top-left (the top-left corner
// is the first texel row and column of the source). z is the draw depth.
// Colours are script colours (0xBBGGRR), alpha a real 0..1, angles
// radians; positive angles turn counter-clockwise on the screen. Every
// drawer answers true when it queued something, false for a bad id or
// entry.
#pragma once

#include "Files/Image/Image_TexturePage.h"

#include <cstdint>

/// The colour of a vertex at a corner (0-3: top-left, top-right,
/// bottom-right, bottom-left), with the corner's bits while
/// Render.GR_CornerIds is set.
uint32_t GR_CornerColour(uint32_t colour, int corner);

bool GR_Texture_Draw(int32_t id, float x, float y);
bool GR_TPE_Draw(TPE* tpe, float x, float y);
bool GR_Texture_DrawExt(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                        float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawExt(TPE* tpe, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale, float angle,
                    uint32_t colour, float alpha);
/// The entry on four screen points: top-left, top-right, bottom-right,
/// bottom-left.
bool GR_TPE_DrawPos(TPE* tpe, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, uint32_t colour, float alpha);
/// The part is given in the coordinates of the full frame.
bool GR_TPE_DrawPart(TPE* tpe, float left, float top, float width, float height, float x, float y, float xScale,
                     float yScale, float angle, uint32_t colour, float alpha);
/// Colours 1-4 at top-left, top-right, bottom-right, bottom-left.
bool GR_Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);
bool GR_TPE_DrawGeneral(TPE* tpe, float left, float top, float width, float height, float x, float y, float xScale,
                        float yScale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                        uint32_t colour4, float alpha);
/// Tiles over the view rectangle given; each tile is a triangle fan.
bool GR_Texture_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          bool tileAcross, bool tileDown, float viewX, float viewY, float viewWidth, float viewHeight,
                          uint32_t colour, float alpha);
/// Tiles over the current view bounds (the view values are not used), in
/// steps of the bounding size; the origin is not applied to tiles.
bool GR_TPE_DrawTiled(TPE* tpe, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                      bool tileAcross, bool tileDown, float viewX, float viewY, float viewWidth, float viewHeight,
                      uint32_t colour, float alpha);
