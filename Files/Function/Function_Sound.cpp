// The audio engine's built-ins and the CD built-ins.
#include "Files/Function/Function_Sound.h"

#include "Files/Code/Code_Console.h"
#include "Files/Function/Function_Args.h"
#include "Files/Function/Function_Internal.h"
#include "Files/Sound/Sound_Audio.h"

#include "Platform/Maths.h"

namespace {

// Ids, indexes, flags, counts and milliseconds: rounded (halves to even).
int32_t Int(int argc, const ScriptValue* args, int index)
{
    return RoundToInt32(LooseReal(argc, args, index));
}

// Gains, pitches, priorities, positions, distances and seconds.
float Float(int argc, const ScriptValue* args, int index)
{
    return static_cast<float>(LooseReal(argc, args, index));
}

// A loop switch: on when it rounds to more than 0.
bool Loop(int argc, const ScriptValue* args, int index)
{
    return Int(argc, args, index) > 0;
}

// The listener-mask built-ins read with the reporting reader; a missing
// argument reads as 0.
int32_t Mask(int argc, const ScriptValue* args, int index)
{
    return index < argc ? ArgAsInt32(args, index) : 0;
}

void SetReal(ScriptValue* result, double value)
{
    *result = MakeReal(value);
}

void SetFlag(ScriptValue* result, bool flag)
{
    *result = MakeReal(flag ? 1.0 : 0.0);
}

// Built-ins without an answer of their own leave a Real.
void SetDone(ScriptValue* result)
{
    *result = MakeReal(0.0);
}

void Deprecated(ScriptValue* result, const char* line)
{
    DebugConsole->Output("%s", line);
    SetDone(result);
}

// An emitter query: the value `read` picks, or `fallback` for no emitter.
template <typename Read>
void EmitterQuery(ScriptValue* result, int argc, const ScriptValue* args, double fallback, Read read)
{
    const CAudioEmitter* emitter = Audio_QueryEmitter(Int(argc, args, 0));
    SetReal(result, emitter != nullptr ? static_cast<double>(read(*emitter)) : fallback);
}

// The six orientation values from argument `first` on.
void ReadOrientation(int argc, const ScriptValue* args, int first, float orientation[6])
{
    for (int i = 0; i < 6; i++)
        orientation[i] = Float(argc, args, first + i);
}

} // namespace

// Sounds and voices ------------------------------------------------------------

void F_AudioPlaySound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    SetReal(result, Audio_PlaySimpleSound(Int(argc, args, 0), Float(argc, args, 1), Loop(argc, args, 2)));
}

void F_AudioPlaySoundAt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_PlaySoundAt(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2),
                                      Float(argc, args, 3), Float(argc, args, 4), Float(argc, args, 5),
                                      Float(argc, args, 6), Loop(argc, args, 7), Float(argc, args, 8)));
}

void F_AudioPlaySoundOn(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_PlaySound(Int(argc, args, 0), Int(argc, args, 1), Loop(argc, args, 2), Float(argc, args, 3)));
}

void F_AudioStopSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_StopSound(Int(argc, args, 0));
    SetDone(result);
}

void F_AudioPauseSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_PauseSound(Int(argc, args, 0));
    SetDone(result);
}

void F_AudioResumeSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_ResumeSound(Int(argc, args, 0));
    SetDone(result);
}

void F_AudioPauseAll(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Audio_PauseAll();
    SetDone(result);
}

void F_AudioResumeAll(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Audio_ResumeAll();
    SetDone(result);
}

void F_AudioStopAll(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Audio_StopAll(false);
    SetDone(result);
}

void F_AudioIsPlaying(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, Audio_IsPlaying(Int(argc, args, 0)));
}

void F_AudioIsPaused(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, Audio_IsPaused(Int(argc, args, 0)));
}

void F_AudioExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, Audio_Exists(Int(argc, args, 0)));
}

void F_AudioGetType(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetType(Int(argc, args, 0)));
}

void F_AudioGetName(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeString(Audio_GetName(Int(argc, args, 0)));
}

void F_AudioSoundGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetSoundGain(Int(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2));
    SetDone(result);
}

void F_AudioSoundPitch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetSoundPitch(Int(argc, args, 0), Float(argc, args, 1));
    SetDone(result);
}

void F_AudioSoundGetGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetSoundGain(Int(argc, args, 0)));
}

void F_AudioSoundGetPitch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetSoundPitch(Int(argc, args, 0)));
}

void F_AudioSoundLength(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetSoundLength(Int(argc, args, 0)));
}

void F_AudioSoundSetTrackPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetTrackPos(Int(argc, args, 0), Float(argc, args, 1));
    SetDone(result);
}

void F_AudioSoundGetTrackPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetTrackPos(Int(argc, args, 0)));
}

void F_AudioChannelNum(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetChannelCount(Int(argc, args, 0));
    SetDone(result);
}

void F_AudioSystem(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Audio_System());
}

void F_AudioPlayMusic(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Deprecated(result, "audio_play_music :: deprecated function\n");
}

void F_AudioStopMusic(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Deprecated(result, "audio_stop_music :: deprecated function\n");
}

void F_AudioPauseMusic(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Deprecated(result, "audio_pause_music :: deprecated function\n");
}

void F_AudioResumeMusic(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Deprecated(result, "audio_resume_music :: deprecated function\n");
}

void F_AudioMusicIsPlaying(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Deprecated(result, "audio_music_is_playing :: deprecated function\n");
}

void F_AudioMusicGain(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Deprecated(result, "audio_music_gain :: deprecated function\n");
}

// Emitters, the listener and falloff -------------------------------------------

void F_AudioEmitterCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Audio_CreateEmitter());
}

void F_AudioEmitterFree(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_FreeEmitter(Int(argc, args, 0));
    SetDone(result);
}

void F_AudioEmitterExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, Audio_EmitterExists(Int(argc, args, 0)));
}

void F_AudioEmitterPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetEmitterPosition(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3));
    SetDone(result);
}

void F_AudioEmitterVelocity(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetEmitterVelocity(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3));
    SetDone(result);
}

void F_AudioEmitterGetX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    EmitterQuery(result, argc, args, 0.0, [](const CAudioEmitter& e) { return e.x; });
}

void F_AudioEmitterGetY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    EmitterQuery(result, argc, args, 0.0, [](const CAudioEmitter& e) { return e.y; });
}

void F_AudioEmitterGetZ(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    EmitterQuery(result, argc, args, 0.0, [](const CAudioEmitter& e) { return e.z; });
}

void F_AudioEmitterGetVx(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    EmitterQuery(result, argc, args, 0.0, [](const CAudioEmitter& e) { return e.vx; });
}

void F_AudioEmitterGetVy(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    EmitterQuery(result, argc, args, 0.0, [](const CAudioEmitter& e) { return e.vy; });
}

void F_AudioEmitterGetVz(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    EmitterQuery(result, argc, args, 0.0, [](const CAudioEmitter& e) { return e.vz; });
}

void F_AudioEmitterGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetEmitterGain(Int(argc, args, 0), Float(argc, args, 1));
    SetDone(result);
}

void F_AudioEmitterGetGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    EmitterQuery(result, argc, args, 0.0, [](const CAudioEmitter& e) { return e.gain; });
}

void F_AudioEmitterPitch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetEmitterPitch(Int(argc, args, 0), Float(argc, args, 1));
    SetDone(result);
}

void F_AudioEmitterGetPitch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    EmitterQuery(result, argc, args, 1.0, [](const CAudioEmitter& e) { return e.pitch; });
}

void F_AudioEmitterFalloff(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetEmitterFalloff(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3));
    SetDone(result);
}

void F_AudioFalloffSetModel(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetFalloffModel(Int(argc, args, 0));
    SetDone(result);
}

void F_AudioListenerPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetListenerPosition(0, Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2));
    SetDone(result);
}

void F_AudioListenerVelocity(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetListenerVelocity(0, Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2));
    SetDone(result);
}

void F_AudioListenerOrientation(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    float orientation[6];
    ReadOrientation(argc, args, 0, orientation);
    Audio_SetListenerOrientation(0, orientation);
    SetDone(result);
}

void F_AudioListenerSetPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetListenerPosition(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3));
    SetDone(result);
}

void F_AudioListenerSetVelocity(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetListenerVelocity(Int(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Float(argc, args, 3));
    SetDone(result);
}

void F_AudioListenerSetOrientation(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    float orientation[6];
    ReadOrientation(argc, args, 1, orientation);
    Audio_SetListenerOrientation(Int(argc, args, 0), orientation);
    SetDone(result);
}

void F_AudioListenerGetData(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetListenerData(Int(argc, args, 0)));
}

void F_AudioMasterGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetMasterGain(0, Float(argc, args, 0));
    SetDone(result);
}

void F_AudioSetMasterGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetMasterGain(Int(argc, args, 0), Float(argc, args, 1));
    SetDone(result);
}

void F_AudioGetMasterGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetMasterGain(Int(argc, args, 0)));
}

void F_AudioSoundGetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetVoiceListenerMask(Mask(argc, args, 0)));
}

void F_AudioSoundSetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = Mask(argc, args, 0);
    Audio_SetVoiceListenerMask(id, Mask(argc, args, 1));
    SetDone(result);
}

void F_AudioEmitterGetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const CAudioEmitter* emitter = Audio_QueryEmitter(Mask(argc, args, 0));
    SetReal(result, emitter != nullptr ? emitter->listenerMask : 1);
}

void F_AudioEmitterSetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t id = Mask(argc, args, 0);
    Audio_SetEmitterListenerMask(id, Mask(argc, args, 1));
    SetDone(result);
}

void F_AudioGetListenerMask(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Audio_GetListenerMask());
}

void F_AudioSetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetListenerMask(Mask(argc, args, 0));
    SetDone(result);
}

void F_AudioGetListenerInfo(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetListenerInfo(Int(argc, args, 0)));
}

void F_AudioGetListenerCount(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, 1.0);
}

// Audio groups ----------------------------------------------------------------

void F_AudioGroupLoad(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, LoadAudioGroup(Int(argc, args, 0)));
}

void F_AudioGroupUnload(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, UnloadAudioGroup(Int(argc, args, 0)));
}

void F_AudioGroupIsLoaded(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, IsAudioGroupLoaded(Int(argc, args, 0)));
}

void F_AudioGroupLoadProgress(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, GetAudioGroupProgress(Int(argc, args, 0)));
}

void F_AudioGroupName(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeString(AudioGroup_GetName(Int(argc, args, 0)));
}

void F_AudioGroupStopAll(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AudioGroup_StopAll(Int(argc, args, 0));
    SetDone(result);
}

void F_AudioGroupSetGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetDone(result);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    AudioGroup_SetGain(Int(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2));
}

// CD audio -------------------------------------------------------------------

void F_CdNoDisc(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetDone(result);
}

void F_MciCommand(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString("");
}
