// The built-ins of the older sound layer. They act only while the game data
// leaves the new-audio option clear and "-noaudio" was not given, except
// sound_3d_set_sound_velocity, sound_3d_set_sound_distance and
// sound_3d_set_sound_cone, which always run.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Option/Option_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Platform/RunState.h"

namespace {

// Either switch alone turns the layer off. Both are read anew on each call, so nothing here has to
// be told when one changes.
bool LegacyActive()
{
    return !GameOptions.NewAudio && !RunSettings.NoAudio;
}

// The sound of the first argument, or null after reporting that there is
// none.
CSound* SoundArg(int argc, const ScriptValue* args)
{
    // A missing index reads as 0, so a call without arguments acts on sound 0 if there is one.
    CSound* sound = Sound_Get(LooseInt(argc, args, 0));
    // The false makes the report non-fatal: the script runs on, and each caller must test for null
    // itself.
    if (sound == nullptr)
        ReportError("Sound does not exist.", false);
    return sound;
}

// The shared body of sound_play and sound_loop, which differ only in the loop flag.
void Play(ScriptValue* result, int argc, const ScriptValue* args, bool loop)
{
    SetReal(result, 0.0);
    // Tested before the lookup, so that a wrong index reports nothing while the layer is off.
    if (!LegacyActive())
        return;
    CSound* sound = SoundArg(argc, args);
    if (sound == nullptr)
        return;
    // GetVoice makes the slot if the sound has none yet. It must come first, because both calls
    // below address that slot.
    int32_t slot = sound->GetVoice();
    Sound_Play(sound->fileName.c_str(), slot, loop);
    // The last argument is a time in milliseconds, the same one sound_fade passes; 1 makes the
    // change complete within a frame. It also undoes an earlier fade of the slot.
    Sound_SetVolume(slot, static_cast<float>(sound->volume), 1);
}

// The built-ins whose settings this layer does not apply: the sound's slot
// is made if needed, nothing else changes.
void MakeSlot(ScriptValue* result, int argc, const ScriptValue* args, bool always)
{
    SetReal(result, 0.0);
    // With always set, the activity test is skipped, and an unknown index is then reported even
    // while the layer is off.
    if (!always && !LegacyActive())
        return;
    // Called only for its effect of making the slot; the number it returns is not needed.
    if (CSound* sound = SoundArg(argc, args))
        sound->GetVoice();
}

} // namespace

void F_SoundPlay(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Play(result, argc, args, false);
}

void F_SoundLoop(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Play(result, argc, args, true);
}

void F_SoundStop(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!LegacyActive())
        return;
    // Reads the slot field instead of calling GetVoice, so stopping a sound does not make a slot
    // for it.
    if (CSound* sound = SoundArg(argc, args))
        Sound_Stop(sound->fileName.c_str(), sound->slot);
}

void F_SoundStopAll(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, 0.0);
    if (LegacyActive())
        Sound_StopAll();
}

void F_SoundIsPlaying(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!LegacyActive())
        return;
    // Uses Sound_Get directly, not SoundArg, so asking about an unknown index answers 0 without a
    // report.
    CSound* sound = Sound_Get(LooseInt(argc, args, 0));
    SetFlagResult(result, sound != nullptr && Sound_IsPlaying(sound->fileName.c_str(), sound->slot));
}

void F_SoundVolume(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!LegacyActive())
        return;
    if (CSound* sound = SoundArg(argc, args)) {
        // Kept in the sound as well as sent to the slot, because Play reads it again: after
        // sound_volume(4, 0.5), a later sound_play(4) also goes to 0.5.
        sound->volume = LooseReal(argc, args, 1);
        Sound_SetVolume(sound->slot, static_cast<float>(sound->volume), 1);
    }
}

void F_SoundFade(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!LegacyActive())
        return;
    // Only the slot changes. If sound 4 has volume 0.8, sound_fade(4, 0, 1000) takes its slot to 0
    // over a second, and the next sound_play(4) returns it to 0.8.
    if (CSound* sound = SoundArg(argc, args))
        Sound_SetVolume(sound->slot, LooseFloat(argc, args, 1), LooseInt(argc, args, 2));
}

void F_SoundGlobalVolume(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (LegacyActive())
        Sound_GlobalVolume(LooseFloat(argc, args, 0));
}

void F_SoundSettingOnly(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MakeSlot(result, argc, args, false);
}

// Passes true for always, which is the only difference from F_SoundSettingOnly.
void F_Sound3dSetting(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MakeSlot(result, argc, args, true);
}

void F_SoundNothing(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetReal(result, 0.0);
}
