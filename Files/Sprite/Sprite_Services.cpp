#include "Files/Sprite/Sprite_Services.h"

// The sprite table is not part of the engine yet: no sprite exists, so
// instances draw nothing and have no frames. The sprite module replaces
// this file with the real table.

bool Sprite_Exists(int32_t /*index*/)
{
    return false;
}

int32_t Sprite_GetFrameCount(int32_t /*index*/)
{
    return 0;
}

bool Sprite_IsSkeleton(int32_t /*index*/)
{
    return false;
}
