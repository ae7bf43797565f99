// The sprite, background and surface drawing built-ins of the graphics
// group: draw_self, the draw_sprite, draw_background and draw_surface
// families, and the direct forms the compiled game calls as plain
// functions.
//
// Each converts its arguments, checks that the resource exists (a missing
// one is reported as a non-fatal error and nothing is drawn), fills in the
// defaults of its short form (white, the draw alpha, scale 1, the current
// room's area for the tiled forms) and calls one drawing operation of the
// sprite, background or surface. None of them sets a result.
//
// Arguments are read as numbers; an argument that is not a number (or is
// missing) reads as 0. Sprites are truncated, subimages rounded down in
// single precision (a negative subimage takes self's image_index),
// backgrounds and surfaces rounded (halves to even; the surface part forms
// truncate), colours rounded; coordinates, sizes, scales, angles (degrees)
// and alphas are single precision.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>

/// draw_self (): self's sprite at its position with its scales, angle,
/// blend and alpha; Frame.DrawingInstance is self while it is drawn.
void F_DrawSelf(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite (sprite, subimage, x, y).
void F_DrawSprite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_ext (sprite, subimage, x, y, x scale, y scale, angle, colour,
/// alpha).
void F_DrawSpriteExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_pos (sprite, subimage, x1, y1, x2, y2, x3, y3, x4, y4, alpha):
/// the corners top-left, top-right, bottom-right, bottom-left. Sprite and
/// subimage are truncated and a negative subimage wraps; bitmap sprites
/// only.
void F_DrawSpritePos(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_stretched (sprite, subimage, x, y, width, height).
void F_DrawSpriteStretched(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_stretched_ext (sprite, subimage, x, y, width, height, colour,
/// alpha).
void F_DrawSpriteStretchedExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_part (sprite, subimage, left, top, width, height, x, y);
/// bitmap sprites only.
void F_DrawSpritePart(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_part_ext (sprite, subimage, left, top, width, height, x, y,
/// x scale, y scale, colour, alpha); bitmap sprites only.
void F_DrawSpritePartExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_general (sprite, subimage, left, top, width, height, x, y,
/// x scale, y scale, angle, c1, c2, c3, c4, alpha); bitmap sprites only.
void F_DrawSpriteGeneral(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_tiled (sprite, subimage, x, y): over the whole room.
void F_DrawSpriteTiled(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_sprite_tiled_ext (sprite, subimage, x, y, x scale, y scale, colour,
/// alpha).
void F_DrawSpriteTiledExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

/// draw_background (background, x, y).
void F_DrawBackground(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_background_ext (background, x, y, x scale, y scale, angle, colour,
/// alpha).
void F_DrawBackgroundExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_background_stretched (background, x, y, width, height).
void F_DrawBackgroundStretched(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_background_stretched_ext (background, x, y, width, height, colour,
/// alpha).
void F_DrawBackgroundStretchedExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_background_part (background, left, top, width, height, x, y).
void F_DrawBackgroundPart(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_background_part_ext (background, left, top, width, height, x, y,
/// x scale, y scale, colour, alpha).
void F_DrawBackgroundPartExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_background_general (background, left, top, width, height, x, y,
/// x scale, y scale, angle, c1, c2, c3, c4, alpha).
void F_DrawBackgroundGeneral(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_background_tiled (background, x, y): over the whole room.
void F_DrawBackgroundTiled(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_background_tiled_ext (background, x, y, x scale, y scale, colour,
/// alpha).
void F_DrawBackgroundTiledExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

/// draw_surface (id, x, y).
void F_DrawSurface(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_surface_ext (id, x, y, x scale, y scale, angle, colour, alpha).
void F_DrawSurfaceExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_surface_stretched (id, x, y, width, height).
void F_DrawSurfaceStretched(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_surface_stretched_ext (id, x, y, width, height, colour, alpha).
void F_DrawSurfaceStretchedExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_surface_part (id, left, top, width, height, x, y): the id
/// truncated; an unknown surface is reported when the draw fails.
void F_DrawSurfacePart(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_surface_part_ext (id, left, top, width, height, x, y, x scale,
/// y scale, colour, alpha): as draw_surface_part.
void F_DrawSurfacePartExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_surface_general (id, left, top, width, height, x, y, x scale,
/// y scale, angle, c1, c2, c3, c4, alpha).
void F_DrawSurfaceGeneral(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_surface_tiled (id, x, y): over the whole room.
void F_DrawSurfaceTiled(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// draw_surface_tiled_ext (id, x, y, x scale, y scale, colour, alpha).
void F_DrawSurfaceTiledExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

/// draw_self for compiled code: the same routine with self as its only
/// argument.
void DrawSelf(CInstance* self);
/// draw_sprite_ext for compiled code, with machine values: a negative
/// subimage becomes self's image_index truncated towards zero. Callers give
/// existing sprites; an index that names none draws nothing, silently.
void DrawSpriteExt(CInstance* self, int32_t sprite, int32_t subimage, float x, float y, float xScale, float yScale,
                   float angle, int32_t colour, float alpha);
