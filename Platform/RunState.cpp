#include "Platform/RunState.h"

RunSettingsRecord RunSettings;
int32_t PendingRoom = PENDING_ROOM_NONE;
bool ReturnOnExit = false;
bool QuitPosted = false;
RestartRequest RequestedRestart;
bool FirstRunFlag = true;

bool RunFlag = false;
bool FrameSyncOn = true;
bool DebuggerPaused = false;
int32_t Fps = 0;
int64_t NextWait = 0;
int64_t FrameReference = 0;
int32_t StepCount = 0;
int64_t LastStepTime = 0;
int32_t ResizeCountdown = 0;
bool DrawEventsEnabled = true;
int64_t DeltaTime = 0;

bool TakeQuitPosted()
{
    const bool posted = QuitPosted;
    QuitPosted = false;
    return posted;
}

void DebugOverlay_SetAudioDebug(bool on)
{
    RunSettings.DebugFlags = on ? DEBUG_FLAG_AUDIO : 0u;
}

void DebugOverlay_SetSyncGroupDebug(int32_t group)
{
    RunSettings.DebugFlags = group == -1 ? 0u : DEBUG_FLAG_SYNC_GROUPS;
}
