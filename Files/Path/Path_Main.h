// The path table: every path by index, with its name. A path's index is
// its id for scripts; deleting a path empties its slot and no other index
// moves.
#pragma once

#include <cstdint>

class CPath;
class GameDataView;

/// Empties the table and makes path names count as constants
/// (Code_Constant_Resolve); at start-up.
void Path_InitTable();
/// Deletes every path and name; no slot is left (each game-data load, and
/// unloading).
void Path_FreeAll();
/// Reads the PATH chunk body at `offset` (`length` bytes): one slot per
/// entry offset, an empty slot for offset 0. False for a malformed chunk,
/// which leaves the table empty.
bool Path_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Number of slots.
int32_t Path_Count();
/// True when the index lies in the table and its slot holds a path.
bool Path_Exists(int32_t index);
/// The path at an index, or null (outside the table or an empty slot).
CPath* Path_Get(int32_t index);
/// The path's name, or "<undefined>" when the index holds no path.
const char* Path_GetName(int32_t index);
/// Lowest index holding a path with exactly this name, or -1.
int32_t Path_Find(const char* name);
/// Appends a slot with a new empty path named "__newpath<index>".
int32_t Path_Add();
/// Appends a copy of the path at `index` (named like Path_Add's); -1 when
/// the index holds no path.
int32_t Path_Duplicate(int32_t index);
/// Copies the source path onto the destination slot (an empty slot gets a
/// new path first and keeps its name). False when the source holds no
/// path or the destination lies outside the table; assigning a path to
/// itself reports "ERROR: Can not assign a path to itself!" and fails.
bool Path_Assign(int32_t destination, int32_t source);
/// Deletes the path and its name, leaving the slot empty. False when the
/// index holds no path.
bool Path_Delete(int32_t index);
