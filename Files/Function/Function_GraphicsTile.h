// The tile built-ins of the graphics group: the tiles of the room that is
// running, one at a time by id or whole layers by depth. They find, read,
// write, add and remove records of the room's tile list through the room's
// own operations (Files/Room/Room_Class.h); the room drawing sorts the list
// by depth before it draws.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define GRAPHICS_TILE_BUILTIN(name)                                                                                    \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// tile_get_* (id): a field of the tile; "Tile does not exist." and 0 for
/// an unknown id.
GRAPHICS_TILE_BUILTIN(F_TileGetX);
GRAPHICS_TILE_BUILTIN(F_TileGetY);
GRAPHICS_TILE_BUILTIN(F_TileGetLeft);
GRAPHICS_TILE_BUILTIN(F_TileGetTop);
GRAPHICS_TILE_BUILTIN(F_TileGetWidth);
GRAPHICS_TILE_BUILTIN(F_TileGetHeight);
GRAPHICS_TILE_BUILTIN(F_TileGetDepth);
GRAPHICS_TILE_BUILTIN(F_TileGetVisible);
GRAPHICS_TILE_BUILTIN(F_TileGetXScale);
GRAPHICS_TILE_BUILTIN(F_TileGetYScale);
GRAPHICS_TILE_BUILTIN(F_TileGetBlend);
GRAPHICS_TILE_BUILTIN(F_TileGetAlpha);
GRAPHICS_TILE_BUILTIN(F_TileGetBackground);
/// tile_set_* (id, value...): writes fields of the tile.
GRAPHICS_TILE_BUILTIN(F_TileSetVisible);
GRAPHICS_TILE_BUILTIN(F_TileSetBackground);
GRAPHICS_TILE_BUILTIN(F_TileSetRegion);
GRAPHICS_TILE_BUILTIN(F_TileSetPosition);
GRAPHICS_TILE_BUILTIN(F_TileSetDepth);
GRAPHICS_TILE_BUILTIN(F_TileSetScale);
GRAPHICS_TILE_BUILTIN(F_TileSetBlend);
GRAPHICS_TILE_BUILTIN(F_TileSetAlpha);
/// tile_get_count (), tile_get_id (index), tile_get_ids (),
/// tile_get_ids_at_depth (depth).
GRAPHICS_TILE_BUILTIN(F_TileGetCount);
GRAPHICS_TILE_BUILTIN(F_TileGetId);
GRAPHICS_TILE_BUILTIN(F_TileGetIds);
GRAPHICS_TILE_BUILTIN(F_TileGetIdsAtDepth);
/// tile_add (background, left, top, width, height, x, y, depth): the new
/// tile's id, -1 when none was added.
GRAPHICS_TILE_BUILTIN(F_TileAdd);
/// tile_exists (id), tile_delete (id).
GRAPHICS_TILE_BUILTIN(F_TileExists);
GRAPHICS_TILE_BUILTIN(F_TileDelete);
/// tile_layer_hide/show/delete (depth), _shift (depth, dx, dy),
/// _delete_at (depth, x, y), _depth (depth, new depth), _find (depth, x,
/// y): the id of the tile found, -1 for none.
GRAPHICS_TILE_BUILTIN(F_TileLayerHide);
GRAPHICS_TILE_BUILTIN(F_TileLayerShow);
GRAPHICS_TILE_BUILTIN(F_TileLayerDelete);
GRAPHICS_TILE_BUILTIN(F_TileLayerShift);
GRAPHICS_TILE_BUILTIN(F_TileLayerFind);
GRAPHICS_TILE_BUILTIN(F_TileLayerDeleteAt);
GRAPHICS_TILE_BUILTIN(F_TileLayerDepth);

#undef GRAPHICS_TILE_BUILTIN
