// What rooms ask of the background table: whether a background exists and
// its size. The table itself is in Background_Main.h.
#pragma once

#include <cstdint>

/// True when 0 <= index < the table's count and the slot holds a
/// background.
bool Background_Exists(int32_t index);
/// Size of a background in pixels (0 for a missing one).
int32_t Background_GetWidth(int32_t index);
int32_t Background_GetHeight(int32_t index);
