// The audio engine's built-ins.
#include "Files/Function/Function_Sound.h"

#include "Files/Code/Code_Console.h"
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Sound/Sound_Audio.h"

#include "Platform/Maths.h"

namespace {

// A loop switch: on when it rounds to more than 0.
bool Loop(int argc, const ScriptValue* args, int index)
{
    // A value of 0.4 rounds to 0 and is off, 1 is on, and negative numbers are off.
    return LooseInt(argc, args, index) > 0;
}

// The listener-mask built-ins read with the reporting reader; a missing
// argument reads as 0.
int32_t Mask(int argc, const ScriptValue* args, int index)
{
    // The bound is tested first because ArgAsInt32 gets no argc and could not notice a missing
    // argument. The same reader also serves for the ids of these built-ins.
    return index < argc ? ArgAsInt32(args, index) : 0;
}

// Built-ins without an answer of their own leave a Real.
void SetDone(ScriptValue* result)
{
    *result = MakeReal(0.0);
}

// Prints the line on each call and then answers 0. The line goes through "%s" so that a percent
// sign in it would be printed, not taken as a format.
void Deprecated(ScriptValue* result, const char* line)
{
    DebugConsole->Output("%s", line);
    SetDone(result);
}

// An emitter query: the value `read` picks, or `fallback` for no emitter.
template <typename Read>
void EmitterQuery(ScriptValue* result, int argc, const ScriptValue* args, double fallback, Read read)
{
    // The id is argument 0 in these queries. `read` runs only on an emitter that was found, and
    // its value is widened to double so that fields of different number types share one path.
    const CAudioEmitter* emitter = Audio_QueryEmitter(LooseInt(argc, args, 0));
    SetReal(result, emitter != nullptr ? static_cast<double>(read(*emitter)) : fallback);
}

// The six orientation values from argument `first` on.
void ReadOrientation(int argc, const ScriptValue* args, int first, float orientation[6])
{
    // Fills six floats, so the caller's array must have room for six. With first = 0 it reads
    // arguments 0 to 5, with first = 1 arguments 1 to 6.
    for (int i = 0; i < 6; i++)
        orientation[i] = LooseFloat(argc, args, first + i);
}

} // namespace

// Sounds and voices ------------------------------------------------------------

void F_AudioPlaySound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The answer of a refused call; it is replaced once the arguments pass.
    SetReal(result, -1.0);
    // Three Reals are demanded here, unlike in the two play members below, which read their
    // arguments loosely and check nothing first.
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    SetReal(result, Audio_PlaySimpleSound(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), Loop(argc, args, 2)));
}

void F_AudioPlaySoundAt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Nine arguments in script order: an integer, six floats, the loop switch at 7 and one more
    // float at 8. The answer of Audio_PlaySoundAt is passed on unchanged.
    SetReal(result, Audio_PlaySoundAt(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                                      LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                                      LooseFloat(argc, args, 6), Loop(argc, args, 7), LooseFloat(argc, args, 8)));
}

void F_AudioPlaySoundOn(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Arguments 0 and 1 are both read as integers, and the loop switch comes before the last
    // float, as in the script call.
    SetReal(result, Audio_PlaySound(LooseInt(argc, args, 0), LooseInt(argc, args, 1), Loop(argc, args, 2),
                                    LooseFloat(argc, args, 3)));
}

void F_AudioStopSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_StopSound(LooseInt(argc, args, 0));
    // The 0 carries no news of whether the id matched something; the pause and resume members
    // answer the same way.
    SetDone(result);
}

void F_AudioPauseSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_PauseSound(LooseInt(argc, args, 0));
    SetDone(result);
}

void F_AudioResumeSound(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_ResumeSound(LooseInt(argc, args, 0));
    SetDone(result);
}

void F_AudioPauseAll(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Arguments are ignored, so a script that passes an id here still pauses everything.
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
    // The flag is fixed at false; a script has no way to pass another value.
    Audio_StopAll(false);
    SetDone(result);
}

void F_AudioIsPlaying(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Flag queries go through SetFlagResult and the number queries through SetReal, so the
    // answer's form is decided in one place for each.
    SetFlagResult(result, Audio_IsPlaying(LooseInt(argc, args, 0)));
}

void F_AudioIsPaused(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, Audio_IsPaused(LooseInt(argc, args, 0)));
}

void F_AudioExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, Audio_Exists(LooseInt(argc, args, 0)));
}

void F_AudioGetType(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetType(LooseInt(argc, args, 0)));
}

void F_AudioGetName(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeString(Audio_GetName(LooseInt(argc, args, 0)));
}

void F_AudioSoundGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The third argument is read as an integer, so a fraction in it is rounded away before the
    // sound module sees it. The gain itself stays a float.
    Audio_SetSoundGain(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), LooseInt(argc, args, 2));
    SetDone(result);
}

void F_AudioSoundPitch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Takes no third argument, unlike the gain member above.
    Audio_SetSoundPitch(LooseInt(argc, args, 0), LooseFloat(argc, args, 1));
    SetDone(result);
}

void F_AudioSoundGetGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Nothing is checked here: the module's answer for this id, known or not, is what the script
    // gets.
    SetReal(result, Audio_GetSoundGain(LooseInt(argc, args, 0)));
}

void F_AudioSoundGetPitch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetSoundPitch(LooseInt(argc, args, 0)));
}

void F_AudioSoundLength(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetSoundLength(LooseInt(argc, args, 0)));
}

void F_AudioSoundSetTrackPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The position is a float, so parts of a whole unit are kept.
    Audio_SetTrackPos(LooseInt(argc, args, 0), LooseFloat(argc, args, 1));
    SetDone(result);
}

void F_AudioSoundGetTrackPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetTrackPos(LooseInt(argc, args, 0)));
}

void F_AudioChannelNum(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The count is handed over unchecked; limits are the sound module's matter.
    Audio_SetChannelCount(LooseInt(argc, args, 0));
    SetDone(result);
}

void F_AudioSystem(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, Audio_System());
}

void F_AudioPlayMusic(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // The music members keep their names but play nothing: they ignore their arguments, print a
    // line and answer 0.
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
    // For a script the 0 left by Deprecated reads as "not playing".
    Deprecated(result, "audio_music_is_playing :: deprecated function\n");
}

void F_AudioMusicGain(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    Deprecated(result, "audio_music_gain :: deprecated function\n");
}

// Emitters, the listener and falloff -------------------------------------------

void F_AudioEmitterCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // This number is the id that the other emitter members expect as their first argument.
    SetReal(result, Audio_CreateEmitter());
}

void F_AudioEmitterFree(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_FreeEmitter(LooseInt(argc, args, 0));
    SetDone(result);
}

void F_AudioEmitterExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The way to tell a missing emitter from one whose values happen to equal the fallbacks of the
    // queries below.
    SetFlagResult(result, Audio_EmitterExists(LooseInt(argc, args, 0)));
}

void F_AudioEmitterPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Id first, then x, y and z; velocity below uses the same layout.
    Audio_SetEmitterPosition(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                             LooseFloat(argc, args, 3));
    SetDone(result);
}

void F_AudioEmitterVelocity(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetEmitterVelocity(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                             LooseFloat(argc, args, 3));
    SetDone(result);
}

void F_AudioEmitterGetX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A missing emitter answers 0, which is also the answer for an emitter at x = 0.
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
    // Velocity queries share the fallback of 0, so a missing emitter looks like one at rest.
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
    Audio_SetEmitterGain(LooseInt(argc, args, 0), LooseFloat(argc, args, 1));
    SetDone(result);
}

void F_AudioEmitterGetGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A missing emitter reads as gain 0.
    EmitterQuery(result, argc, args, 0.0, [](const CAudioEmitter& e) { return e.gain; });
}

void F_AudioEmitterPitch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetEmitterPitch(LooseInt(argc, args, 0), LooseFloat(argc, args, 1));
    SetDone(result);
}

void F_AudioEmitterGetPitch(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The fallback is 1 here, not 0 as for position, velocity and gain, so a script that
    // multiplies by the pitch of a missing emitter leaves its number unchanged.
    EmitterQuery(result, argc, args, 1.0, [](const CAudioEmitter& e) { return e.pitch; });
}

void F_AudioEmitterFalloff(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The three falloff floats are passed on in script order, with no check of one against
    // another.
    Audio_SetEmitterFalloff(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                            LooseFloat(argc, args, 3));
    SetDone(result);
}

void F_AudioFalloffSetModel(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // No emitter id is taken: the model is set for the audio module as a whole.
    Audio_SetFalloffModel(LooseInt(argc, args, 0));
    SetDone(result);
}

void F_AudioListenerPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The members without "set" in their name work on listener 0 and so start reading at argument
    // 0.
    Audio_SetListenerPosition(0, LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
    SetDone(result);
}

void F_AudioListenerVelocity(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetListenerVelocity(0, LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
    SetDone(result);
}

void F_AudioListenerOrientation(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    float orientation[6];
    // All six arguments belong to the orientation, as listener 0 is implied.
    ReadOrientation(argc, args, 0, orientation);
    Audio_SetListenerOrientation(0, orientation);
    SetDone(result);
}

void F_AudioListenerSetPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The listener index comes first and moves the coordinates up by one.
    // audio_listener_set_position(0, x, y, z) makes the same call as audio_listener_position(x, y,
    // z).
    Audio_SetListenerPosition(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                              LooseFloat(argc, args, 3));
    SetDone(result);
}

void F_AudioListenerSetVelocity(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetListenerVelocity(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                              LooseFloat(argc, args, 3));
    SetDone(result);
}

void F_AudioListenerSetOrientation(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    float orientation[6];
    // Starts at 1 because argument 0 is the listener; the six values are then arguments 1 to 6.
    // Starting at 0 would take the listener index as the first value and drop the last one.
    ReadOrientation(argc, args, 1, orientation);
    Audio_SetListenerOrientation(LooseInt(argc, args, 0), orientation);
    SetDone(result);
}

void F_AudioListenerGetData(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The answer is a plain number from the sound module, not checked here for failure.
    SetReal(result, Audio_GetListenerData(LooseInt(argc, args, 0)));
}

void F_AudioMasterGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Sets the gain of listener 0, so it equals audio_set_master_gain(0, gain).
    Audio_SetMasterGain(0, LooseFloat(argc, args, 0));
    SetDone(result);
}

void F_AudioSetMasterGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Audio_SetMasterGain(LooseInt(argc, args, 0), LooseFloat(argc, args, 1));
    SetDone(result);
}

void F_AudioGetMasterGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Takes the listener index as audio_set_master_gain does; for what audio_master_gain set, ask
    // with 0.
    SetReal(result, Audio_GetMasterGain(LooseInt(argc, args, 0)));
}

void F_AudioSoundGetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Mask reads the id here, so a missing argument asks about id 0.
    SetReal(result, Audio_GetVoiceListenerMask(Mask(argc, args, 0)));
}

void F_AudioSoundSetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Read into a local first because C++ does not fix the order in which call arguments are
    // evaluated. This way a complaint about the id comes before one about the mask.
    int32_t id = Mask(argc, args, 0);
    Audio_SetVoiceListenerMask(id, Mask(argc, args, 1));
    SetDone(result);
}

void F_AudioEmitterGetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // EmitterQuery is not used because it reads the id with the loose reader, while the
    // listener-mask members use the reporting one.
    const CAudioEmitter* emitter = Audio_QueryEmitter(Mask(argc, args, 0));
    // Without an emitter the answer is a mask with just the lowest bit set, not an empty mask.
    SetReal(result, emitter != nullptr ? emitter->listenerMask : 1);
}

void F_AudioEmitterSetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The id is read ahead of the mask for the same reason as in the sound variant above.
    int32_t id = Mask(argc, args, 0);
    Audio_SetEmitterListenerMask(id, Mask(argc, args, 1));
    SetDone(result);
}

void F_AudioGetListenerMask(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // This mask belongs to no sound or emitter, so there is no id to read.
    SetReal(result, Audio_GetListenerMask());
}

void F_AudioSetListenerMask(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The mask is argument 0 here, not 1 as in the sound and emitter variants. A missing argument
    // sets it to 0.
    Audio_SetListenerMask(Mask(argc, args, 0));
    SetDone(result);
}

void F_AudioGetListenerInfo(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, Audio_GetListenerInfo(LooseInt(argc, args, 0)));
}

void F_AudioGetListenerCount(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // A fixed answer: the sound module is not asked, and valid info indices are thus expected to
    // be 0 alone.
    SetReal(result, 1.0);
}

// Audio groups ----------------------------------------------------------------

void F_AudioGroupLoad(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Answers whether the module accepted the request as a flag; audio_group_is_loaded and the
    // progress member are there to follow the state afterwards.
    SetFlagResult(result, LoadAudioGroup(LooseInt(argc, args, 0)));
}

void F_AudioGroupUnload(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, UnloadAudioGroup(LooseInt(argc, args, 0)));
}

void F_AudioGroupIsLoaded(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetFlagResult(result, IsAudioGroupLoaded(LooseInt(argc, args, 0)));
}

void F_AudioGroupLoadProgress(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A number, not a flag, as it tells how far the loading has come.
    SetReal(result, GetAudioGroupProgress(LooseInt(argc, args, 0)));
}

void F_AudioGroupName(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeString(AudioGroup_GetName(LooseInt(argc, args, 0)));
}

void F_AudioGroupStopAll(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Stops the voices of one group, where audio_stop_all takes no id.
    AudioGroup_StopAll(LooseInt(argc, args, 0));
    SetDone(result);
}

void F_AudioGroupSetGain(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The answer is set before the check, so a refused call also leaves 0 and a script cannot tell
    // it from a successful one.
    SetDone(result);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    // Reached with three Reals only, laid out as in audio_sound_gain: the id, the gain as a float
    // and a third value rounded to an integer.
    AudioGroup_SetGain(LooseInt(argc, args, 0), LooseFloat(argc, args, 1), LooseInt(argc, args, 2));
}
