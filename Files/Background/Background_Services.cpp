#include "Files/Background/Background_Services.h"

// The background table is not part of the engine yet: no background
// exists. The background module replaces this file with the real table.

bool Background_Exists(int32_t /*index*/)
{
    return false;
}

int32_t Background_GetWidth(int32_t /*index*/)
{
    return 0;
}

int32_t Background_GetHeight(int32_t /*index*/)
{
    return 0;
}
