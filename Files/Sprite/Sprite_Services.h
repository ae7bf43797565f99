// What the world asks of the sprite table: whether a sprite exists, its
// frame count and whether it is a skeleton sprite.
#pragma once

#include <cstdint>

bool Sprite_Exists(int32_t index);
/// Frames of a sprite (0 for a missing one).
int32_t Sprite_GetFrameCount(int32_t index);
/// True for a skeleton-animated sprite.
bool Sprite_IsSkeleton(int32_t index);
