#include "Platform/RunState.h"

RunSettingsRecord RunSettings;
int32_t PendingRoom = PENDING_ROOM_NONE;
bool ReturnOnExit = false;
bool QuitPosted = false;
RestartRequest RequestedRestart;
bool FirstRunFlag = true;

bool TakeQuitPosted()
{
    const bool posted = QuitPosted;
    QuitPosted = false;
    return posted;
}
