/*
 * Starts with no room being played and no tile ids given out.
 */
#include "Files/Room/Room_Class.h"

CRoom* CurrentRoom = nullptr;
int32_t CurrentRoomIndex = -1;
int32_t LastTileId = 0;
