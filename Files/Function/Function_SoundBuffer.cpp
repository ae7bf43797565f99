// The built-ins of buffer sounds, play queues and recording, and the CD
// built-ins.
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Sound_BufferSound.h"
#include "Files/Sound/Sound_Cd.h"

namespace {

// Takes an argument by the loose rule, so it cannot fail. After a passed check only the rounding
// matters (2.5 becomes 2, 3.5 becomes 4); audio_free_buffer_sound and the CD built-ins call it
// without a check, so there a missing argument also arrives as 0.
int32_t Int(int argc, const ScriptValue* args, int index)
{
    return LooseInt(argc, args, index);
}

// The built-ins checked for one Real: the result is a Real 0 until set.
bool OneReal(ScriptValue* result, int argc, const ScriptValue* args)
{
    // Stored before the check, so that a caller can simply stop on false with its answer already
    // in place.
    SetReal(result, 0.0);
    return Function_CheckArgs(argc, args, {VALUE_REAL});
}

} // namespace

// Buffer sounds, play queues, recording ------------------------------------------

void F_AudioCreateBufferSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The -1 goes in before the check, so a wrong count or kind leaves by the early return with
    // the same answer as a sound that could not be made.
    SetReal(result, -1.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    // Buffer, data type, rate, offset, length and channels go on in the script's order. All six
    // have the same type, so two swapped arguments would still compile.
    SetReal(result, Audio_CreateBufferSound(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2),
                                            Int(argc, args, 3), Int(argc, args, 4), Int(argc, args, 5)));
}

// Runs no argument check, unlike audio_free_play_queue: a call without a number goes on with sound
// id 0 and answers whatever the engine says for that id.
void F_AudioFreeBufferSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_FreeBufferSound(Int(argc, args, 0)));
}

void F_AudioCreatePlayQueue(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // As in audio_create_buffer_sound, a failed check must look like a queue that could not be
    // made, so OneReal's 0 would not do here.
    SetReal(result, -1.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    SetReal(result, Audio_CreatePlayQueue(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2)));
}

void F_AudioFreePlayQueue(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The engine is asked only after the check; a 0 can therefore mean a reported argument error
    // as well as an unknown queue.
    if (OneReal(result, argc, args))
        SetReal(result, Audio_FreePlayQueue(Int(argc, args, 0)));
}

void F_AudioQueueSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Here a failed check answers 0 while a refusal by the engine answers -1, so the two cases
    // stay distinct.
    SetReal(result, 0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    // The order is queue, buffer, offset, length; the offset and length are not tested against the
    // buffer here.
    SetReal(result, Audio_QueueBuffer(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2), Int(argc, args, 3)));
}

void F_AudioStartRecording(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A device that cannot be opened gives -1 from the engine, while a failed check keeps
    // OneReal's 0.
    if (OneReal(result, argc, args))
        SetReal(result, Audio_StartRecording(Int(argc, args, 0)));
}

void F_AudioStopRecording(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Success and a failed argument check both answer 0; only the engine's own refusal gives -1.
    if (OneReal(result, argc, args))
        SetReal(result, Audio_StopRecording(Int(argc, args, 0)));
}

// The arguments are unnamed and never looked at, so surplus ones are ignored without a report.
void F_AudioGetRecorderCount(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Audio_GetRecorderCount());
}

void F_AudioGetRecorderInfo(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The engine's map id or -1 replaces the 0 only when the check passed.
    if (OneReal(result, argc, args))
        SetReal(result, Audio_GetRecorderInfo(Int(argc, args, 0)));
}

// CD audio -------------------------------------------------------------------

#define CD_QUERY(name, call)                                                                                           \
    void name(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)                                          \
    {                                                                                                                  \
        SetReal(result, call());                                                                                       \
    }
// Unlike the query form, this drops what the call returns and answers 0. Both forms ignore the
// script's arguments, so a built-in that needs a track, a position or a text is written out in
// full below.
#define CD_COMMAND(name, call)                                                                                         \
    void name(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)                                          \
    {                                                                                                                  \
        SetReal(result, 0.0);                                                                                          \
        call();                                                                                                        \
    }

// Each line expands to a whole function definition, so it takes no semicolon, and its first name
// must match a declaration in the header.
CD_COMMAND(F_CdInit, Cd_Init)
CD_QUERY(F_CdPresent, Cd_Present)
CD_QUERY(F_CdNumber, Cd_Number)
CD_QUERY(F_CdPlaying, Cd_Playing)
CD_QUERY(F_CdPaused, Cd_Paused)
CD_QUERY(F_CdTrack, Cd_Track)
CD_QUERY(F_CdLength, Cd_Length)
CD_QUERY(F_CdPosition, Cd_Position)
CD_QUERY(F_CdTrackPosition, Cd_TrackPosition)
CD_COMMAND(F_CdStop, Cd_Stop)
CD_COMMAND(F_CdPause, Cd_Pause)
CD_COMMAND(F_CdResume, Cd_Resume)
CD_COMMAND(F_CdOpenDoor, Cd_OpenDoor)
CD_COMMAND(F_CdCloseDoor, Cd_CloseDoor)

void F_CdTrackLength(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // With no argument this asks for the length of track 0.
    SetReal(result, Cd_TrackLength(Int(argc, args, 0)));
}

void F_CdPlay(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    // Both numbers are read without a check: cd_play(3) passes 3 and 0.
    Cd_Play(Int(argc, args, 0), Int(argc, args, 1));
}

void F_CdSetPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    Cd_SetPosition(Int(argc, args, 0));
}

void F_CdSetTrackPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The answer is fixed at 0 before the command runs, so a script cannot learn from it whether
    // the move took place.
    SetReal(result, 0.0);
    Cd_SetTrackPosition(Int(argc, args, 0));
}

// Answers a String, so the whole result is assigned instead of going through SetReal. The null
// test makes sure that Mci_Command gets a real text in every case.
void F_MciCommand(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A text that is not a String is sent as an empty text.
    const char* text = LooseText(argc, args, 0);
    *result = MakeString(Mci_Command(text != nullptr ? text : "").c_str());
}
