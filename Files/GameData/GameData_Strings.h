// The game data's string table (STRG): the texts the byte code pushes,
// read in place from the data by index.
#pragma once

#include "Files/GameData/GameData_Container.h"

#include <cstdint>

/// The STRG step of the header scan: keeps the string table. False when
/// the table does not fit its chunk.
[[nodiscard]] bool Strings_Load(const GameDataView& data, uint32_t offset, uint32_t length);

/// Number of entries of the string table.
int32_t GameStrings_Count();

/// String `index` of the string table, or null when the index is outside
/// the table or its entry names no text inside the data.
const char* GameStrings_Get(int32_t index);

/// Forgets the string table (the game data is unloaded).
void GameStrings_Unload();
