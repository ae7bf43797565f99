// The stream, sync-group and audio-overlay built-ins.
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Sound_OggSync.h"
#include "Files/Sound/Sound_Stream.h"

namespace {

// Every built-in here answers a Real 0 unless it has an answer of its own,
// and does nothing more when its one Real argument fails the check.
bool OneReal(ScriptValue* result, int argc, const ScriptValue* args)
{
    SetReal(result, 0.0);
    return Function_CheckArgs(argc, args, {VALUE_REAL});
}

// Reads the group id for callers whose check has already passed. Whether such a group exists is
// not tested here; the id goes to the sync-group functions as it is.
int32_t Group(int argc, const ScriptValue* args)
{
    return LooseInt(argc, args, 0);
}

} // namespace

void F_AudioCreateStream(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A failed check answers 0, while a stream that could not be made answers -1.
    SetReal(result, 0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_STRING}))
        return;
    // ArgAsString is not given the argument count, so it may run only after the check has proved
    // that there is one String.
    SetReal(result, Audio_CreateStream(ArgAsString(args, 0)));
}

void F_AudioDestroyStream(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // ArgAsInt32 does not get the count either; OneReal returning true is what guarantees that
    // args[0] exists and is a Real.
    if (OneReal(result, argc, args))
        SetReal(result, Audio_DestroyStream(ArgAsInt32(args, 0)));
}

void F_AudioCreateSyncGroup(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Looping needs a rounded value above 0: 1 loops, while 0, -1 and 0.5 (which rounds to 0) do
    // not.
    if (OneReal(result, argc, args))
        SetReal(result, Audio_CreateSyncGroup(LooseInt(argc, args, 0) > 0));
}

void F_AudioDestroySyncGroup(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The answer stays the 0 from OneReal, so a script cannot tell from it whether the group
    // existed. Start, pause, resume and stop below work the same way.
    if (OneReal(result, argc, args))
        Audio_DestroySyncGroup(Group(argc, args));
}

void F_AudioPlayInSyncGroup(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL}))
        return;
    // The group comes first and the sound second; both are plain integers, so a swap would not be
    // caught by the compiler.
    SetReal(result, Audio_PlayInSyncGroup(Group(argc, args), LooseInt(argc, args, 1)));
}

void F_AudioStartSyncGroup(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (OneReal(result, argc, args))
        Audio_StartSyncGroup(Group(argc, args));
}

void F_AudioPauseSyncGroup(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (OneReal(result, argc, args))
        Audio_PauseSyncGroup(Group(argc, args));
}

void F_AudioResumeSyncGroup(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (OneReal(result, argc, args))
        Audio_ResumeSyncGroup(Group(argc, args));
}

void F_AudioStopSyncGroup(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (OneReal(result, argc, args))
        Audio_StopSyncGroup(Group(argc, args));
}

void F_AudioSyncGroupGetTrackPos(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A 0 can mean the start of the track or a failed check; only -1 says that there is no such
    // group.
    if (OneReal(result, argc, args))
        SetReal(result, Audio_SyncGroupGetTrackPos(Group(argc, args)));
}

void F_AudioSyncGroupIsPlaying(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // SetFlagResult turns the truth value into 1 or 0, so a failed check reads the same as a group
    // that is not playing.
    if (OneReal(result, argc, args))
        SetFlagResult(result, Audio_SyncGroupIsPlaying(Group(argc, args)));
}

void F_AudioSyncGroupDebug(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The -1 that switches the overlays off is passed on like any group id, so a range test added
    // here would have to let it through.
    if (OneReal(result, argc, args))
        Audio_SetSyncGroupDebug(Group(argc, args));
}

void F_AudioDebug(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Any non-zero rounded value switches the overlay on, so -1 counts as on here, unlike the
    // looping flag of audio_create_sync_group.
    if (OneReal(result, argc, args))
        Audio_SetDebug(LooseInt(argc, args, 0) != 0);
}
