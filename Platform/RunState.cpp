/*
 * Defines the run-wide globals; the two resets assign a value-initialised record, so the starting
 * values are kept only in the structs' member initialisers.
 */
#include "Platform/RunState.h"

RunSettingsRecord RunSettings;
bool QuitPosted = false;
RunChainState RunChain;
MainLoopState MainLoop;

void RunChain_Reset()
{
    RunChain = {};
}

void MainLoop_Reset()
{
    MainLoop = {};
}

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
