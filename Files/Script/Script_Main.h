// The script table: the game's named scripts, by index. A script's
// function id is 100,000 plus its index.
#pragma once

#include <cstdint>

/// Index of the first script with exactly this name, or -1.
int32_t Script_Find(const char* name);

/// True when the index names a script (inside the table, slot not empty).
bool Script_Exists(int32_t index);

/// The script's name, or "<undefined>".
const char* Script_GetName(int32_t index);
