// The audio engine's built-ins and the CD built-ins: thin routines over
// the audio engine (Files/Sound/Sound_Audio.h).
//
// Arguments are read as numbers without a kind check (a missing argument or
// one that is not a number reads as 0): ids, indexes, flags, loop switches,
// counts and milliseconds are rounded to the nearest integer (halves to
// even), gains, pitches, priorities, positions, distances and seconds are
// narrowed to single precision. Two exceptions: audio_play_sound and
// audio_group_set_gain check their arguments first (Function_CheckArgs: a
// wrong count or kind is reported, not fatal, and the built-in does
// nothing), and the listener-mask built-ins read theirs with ArgAsInt32.
// Results are Reals (truth values 1 and 0) unless a line says a String;
// built-ins without an answer of their own answer Real 0.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define SOUND_BUILTIN(name)                                                                                            \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Sounds and voices ------------------------------------------------------------

/// audio_play_sound(sound, priority, loop): the voice id, -1 or 0; -1 when
/// the arguments are not three Reals.
SOUND_BUILTIN(F_AudioPlaySound);
/// audio_play_sound_at(sound, x, y, z, falloff reference, falloff maximum,
/// falloff factor, loop, priority): the voice id, -1 or 0.
SOUND_BUILTIN(F_AudioPlaySoundAt);
/// audio_play_sound_on(emitter, sound, loop, priority): the voice id, -1
/// or 0.
SOUND_BUILTIN(F_AudioPlaySoundOn);
/// audio_stop_sound(id): the voice, or every voice of the sound, is
/// silenced now and stopped by the next frame's tick.
SOUND_BUILTIN(F_AudioStopSound);
/// audio_pause_sound(id), audio_resume_sound(id): a voice, or every voice
/// of a sound.
SOUND_BUILTIN(F_AudioPauseSound);
SOUND_BUILTIN(F_AudioResumeSound);
/// audio_pause_all(), audio_resume_all(): every active voice.
SOUND_BUILTIN(F_AudioPauseAll);
SOUND_BUILTIN(F_AudioResumeAll);
/// audio_stop_all(): every voice soft-stopped.
SOUND_BUILTIN(F_AudioStopAll);
/// audio_is_playing(id), audio_is_paused(id): 1 or 0 (a paused voice
/// counts as playing).
SOUND_BUILTIN(F_AudioIsPlaying);
SOUND_BUILTIN(F_AudioIsPaused);
/// audio_exists(id): 1 for a playing voice's id or an asset sound's index.
SOUND_BUILTIN(F_AudioExists);
/// audio_get_type(id): 1 for a file-streamed sound, 0 for another, -1 for
/// none.
SOUND_BUILTIN(F_AudioGetType);
/// audio_get_name(id): a String, the asset sound's name or "<undefined>".
SOUND_BUILTIN(F_AudioGetName);
/// audio_sound_gain(id, gain, milliseconds): at once, or as a fade over the
/// frames the milliseconds make at the room speed.
SOUND_BUILTIN(F_AudioSoundGain);
/// audio_sound_pitch(id, pitch): held to 0.0039..256.
SOUND_BUILTIN(F_AudioSoundPitch);
/// audio_sound_get_gain(id) (0 for none), audio_sound_get_pitch(id) (1 for
/// none).
SOUND_BUILTIN(F_AudioSoundGetGain);
SOUND_BUILTIN(F_AudioSoundGetPitch);
/// audio_sound_length(id): seconds, -1 when unknown.
SOUND_BUILTIN(F_AudioSoundLength);
/// audio_sound_set_track_position(id, seconds),
/// audio_sound_get_track_position(id).
SOUND_BUILTIN(F_AudioSoundSetTrackPosition);
SOUND_BUILTIN(F_AudioSoundGetTrackPosition);
/// audio_channel_num(count): at least 2 voices.
SOUND_BUILTIN(F_AudioChannelNum);
/// audio_system(): 1 while the game's sounds belong to the audio engine.
SOUND_BUILTIN(F_AudioSystem);
/// The old music built-ins only log that they are deprecated;
/// audio_music_is_playing answers 0.
SOUND_BUILTIN(F_AudioPlayMusic);
SOUND_BUILTIN(F_AudioStopMusic);
SOUND_BUILTIN(F_AudioPauseMusic);
SOUND_BUILTIN(F_AudioResumeMusic);
SOUND_BUILTIN(F_AudioMusicIsPlaying);
SOUND_BUILTIN(F_AudioMusicGain);

// Emitters, the listener and falloff -------------------------------------------

/// audio_emitter_create(): the emitter's id, -1 when the engine is off.
SOUND_BUILTIN(F_AudioEmitterCreate);
/// audio_emitter_free(id): its voices soft-stopped, the emitter inactive.
SOUND_BUILTIN(F_AudioEmitterFree);
/// audio_emitter_exists(id): 1 for an active emitter.
SOUND_BUILTIN(F_AudioEmitterExists);
/// audio_emitter_position(id, x, y, z), audio_emitter_velocity(id, vx, vy,
/// vz): stored; the voices follow at the next tick.
SOUND_BUILTIN(F_AudioEmitterPosition);
SOUND_BUILTIN(F_AudioEmitterVelocity);
/// audio_emitter_get_x .. _vz(id): the stored value, 0 for no emitter.
SOUND_BUILTIN(F_AudioEmitterGetX);
SOUND_BUILTIN(F_AudioEmitterGetY);
SOUND_BUILTIN(F_AudioEmitterGetZ);
SOUND_BUILTIN(F_AudioEmitterGetVx);
SOUND_BUILTIN(F_AudioEmitterGetVy);
SOUND_BUILTIN(F_AudioEmitterGetVz);
/// audio_emitter_gain(id, gain), audio_emitter_get_gain(id) (0 for no
/// emitter).
SOUND_BUILTIN(F_AudioEmitterGain);
SOUND_BUILTIN(F_AudioEmitterGetGain);
/// audio_emitter_pitch(id, pitch), audio_emitter_get_pitch(id) (1 for no
/// emitter).
SOUND_BUILTIN(F_AudioEmitterPitch);
SOUND_BUILTIN(F_AudioEmitterGetPitch);
/// audio_emitter_falloff(id, reference, maximum, factor).
SOUND_BUILTIN(F_AudioEmitterFalloff);
/// audio_falloff_set_model(model): 0..6 (the audio_falloff_* constants).
SOUND_BUILTIN(F_AudioFalloffSetModel);
/// audio_listener_position(x, y, z), _velocity(vx, vy, vz),
/// _orientation(at x, y, z, up x, y, z): listener 0.
SOUND_BUILTIN(F_AudioListenerPosition);
SOUND_BUILTIN(F_AudioListenerVelocity);
SOUND_BUILTIN(F_AudioListenerOrientation);
/// audio_listener_set_position(index, x, y, z) and the like for an index.
SOUND_BUILTIN(F_AudioListenerSetPosition);
SOUND_BUILTIN(F_AudioListenerSetVelocity);
SOUND_BUILTIN(F_AudioListenerSetOrientation);
/// audio_listener_get_data(index): a new map of the listener's twelve
/// values, -1 for another index.
SOUND_BUILTIN(F_AudioListenerGetData);
/// audio_master_gain(gain), audio_set_master_gain(index, gain),
/// audio_get_master_gain(index).
SOUND_BUILTIN(F_AudioMasterGain);
SOUND_BUILTIN(F_AudioSetMasterGain);
SOUND_BUILTIN(F_AudioGetMasterGain);
/// The listener masks of voices, emitters and new voices (arguments read
/// with ArgAsInt32).
SOUND_BUILTIN(F_AudioSoundGetListenerMask);
SOUND_BUILTIN(F_AudioSoundSetListenerMask);
SOUND_BUILTIN(F_AudioEmitterGetListenerMask);
SOUND_BUILTIN(F_AudioEmitterSetListenerMask);
SOUND_BUILTIN(F_AudioGetListenerMask);
SOUND_BUILTIN(F_AudioSetListenerMask);
/// audio_get_listener_info(index): a new map for listener 0, else -1.
SOUND_BUILTIN(F_AudioGetListenerInfo);
/// audio_get_listener_count(): 1.
SOUND_BUILTIN(F_AudioGetListenerCount);

// Audio groups ----------------------------------------------------------------

/// audio_group_load(g), audio_group_unload(g): 1 when the change started.
SOUND_BUILTIN(F_AudioGroupLoad);
SOUND_BUILTIN(F_AudioGroupUnload);
/// audio_group_is_loaded(g): 1 or 0; audio_group_load_progress(g): percent.
SOUND_BUILTIN(F_AudioGroupIsLoaded);
SOUND_BUILTIN(F_AudioGroupLoadProgress);
/// audio_group_name(g): a String, "<undefined>" outside the table.
SOUND_BUILTIN(F_AudioGroupName);
/// audio_group_stop_all(g): every voice of the group soft-stopped.
SOUND_BUILTIN(F_AudioGroupStopAll);
/// audio_group_set_gain(g, gain, milliseconds): checked (three Reals); the
/// gain of every sound of the group.
SOUND_BUILTIN(F_AudioGroupSetGain);

// Streams, sync groups and the audio overlays (Function_SoundSync.cpp) --------
// Each checks its arguments first (Function_CheckArgs: one Real, or one
// String for audio_create_stream, two Reals for audio_play_in_sync_group).

/// audio_create_stream(file name): the stream's id, or -1.
SOUND_BUILTIN(F_AudioCreateStream);
/// audio_destroy_stream(stream): 1, or -1.
SOUND_BUILTIN(F_AudioDestroyStream);
/// audio_create_sync_group(looping): the group's id, or -1.
SOUND_BUILTIN(F_AudioCreateSyncGroup);
SOUND_BUILTIN(F_AudioDestroySyncGroup);
/// audio_play_in_sync_group(group, sound): the sound's channel in the
/// group, or -1.
SOUND_BUILTIN(F_AudioPlayInSyncGroup);
SOUND_BUILTIN(F_AudioStartSyncGroup);
SOUND_BUILTIN(F_AudioPauseSyncGroup);
SOUND_BUILTIN(F_AudioResumeSyncGroup);
SOUND_BUILTIN(F_AudioStopSyncGroup);
/// audio_sync_group_get_track_pos(group): seconds, or -1 for no group.
SOUND_BUILTIN(F_AudioSyncGroupGetTrackPos);
/// audio_sync_group_is_playing(group): 1 or 0.
SOUND_BUILTIN(F_AudioSyncGroupIsPlaying);
/// audio_sync_group_debug(group): the sync-group overlay shows the group
/// (-1: every overlay off).
SOUND_BUILTIN(F_AudioSyncGroupDebug);
/// audio_debug(on): the audio overlay on, or every overlay off.
SOUND_BUILTIN(F_AudioDebug);

// The older sound layer (Function_SoundLegacy.cpp) -----------------------------
// Each does nothing while the new-audio option is set or with "-noaudio"
// (except F_Sound3dSetting); an index without a legacy sound reports
// "Sound does not exist." (not fatal), and sound_isplaying answers 0.

/// sound_play(index), sound_loop(index): plays the sound (music for MP3 and
/// MIDI files) and moves its slot's volume to the sound's over one frame.
SOUND_BUILTIN(F_SoundPlay);
SOUND_BUILTIN(F_SoundLoop);
SOUND_BUILTIN(F_SoundStop);
SOUND_BUILTIN(F_SoundStopAll);
/// sound_isplaying(index): 1 or 0.
SOUND_BUILTIN(F_SoundIsPlaying);
/// sound_volume(index, volume): the sound's volume, reached at the next
/// frame.
SOUND_BUILTIN(F_SoundVolume);
/// sound_fade(index, volume, milliseconds): the slot fades; the sound's own
/// volume stays.
SOUND_BUILTIN(F_SoundFade);
SOUND_BUILTIN(F_SoundGlobalVolume);
/// sound_pan and the sound_effect_* and sound_3d_set_sound_position
/// built-ins: the sound's slot is made, nothing else changes.
SOUND_BUILTIN(F_SoundSettingOnly);
/// sound_3d_set_sound_velocity, _distance and _cone: the same, run also
/// while the new-audio option is set.
SOUND_BUILTIN(F_Sound3dSetting);
/// sound_background_tempo, sound_set_search_directory: nothing.
SOUND_BUILTIN(F_SoundNothing);

// Buffer sounds, play queues, recording and CD audio (Function_SoundBuffer.cpp)
// audio_create_buffer_sound (6), audio_create_play_queue (3),
// audio_queue_sound (4), audio_free_play_queue, audio_start_recording,
// audio_stop_recording and audio_get_recorder_info (1) check their
// arguments first (Function_CheckArgs, all Reals); the first two answer -1
// after a failed check, the others 0.

/// audio_create_buffer_sound(buffer, data type, rate, offset, length,
/// channels): the sound's id, or -1.
SOUND_BUILTIN(F_AudioCreateBufferSound);
/// audio_free_buffer_sound(sound): 1, or 0 for no such sound.
SOUND_BUILTIN(F_AudioFreeBufferSound);
/// audio_create_play_queue(data type, rate, channels): the queue's id, or
/// -1.
SOUND_BUILTIN(F_AudioCreatePlayQueue);
/// audio_free_play_queue(queue): 1, or 0 for no such queue.
SOUND_BUILTIN(F_AudioFreePlayQueue);
/// audio_queue_sound(queue, buffer, offset, length): the queue's voice id,
/// or -1.
SOUND_BUILTIN(F_AudioQueueSound);
/// audio_start_recording(device): the recorder's index, or -1.
SOUND_BUILTIN(F_AudioStartRecording);
/// audio_stop_recording(recorder): 0, or -1.
SOUND_BUILTIN(F_AudioStopRecording);
/// audio_get_recorder_count(): the capture devices attached now.
SOUND_BUILTIN(F_AudioGetRecorderCount);
/// audio_get_recorder_info(device): a map id, or -1.
SOUND_BUILTIN(F_AudioGetRecorderInfo);

/// The cd_* built-ins (Files/Sound/Sound_Cd.h): queries answer numbers,
/// commands a Real 0. The machine's drive holds no disc.
SOUND_BUILTIN(F_CdInit);
SOUND_BUILTIN(F_CdPresent);
SOUND_BUILTIN(F_CdNumber);
SOUND_BUILTIN(F_CdPlaying);
SOUND_BUILTIN(F_CdPaused);
SOUND_BUILTIN(F_CdTrack);
SOUND_BUILTIN(F_CdLength);
SOUND_BUILTIN(F_CdTrackLength);
SOUND_BUILTIN(F_CdPosition);
SOUND_BUILTIN(F_CdTrackPosition);
SOUND_BUILTIN(F_CdPlay);
SOUND_BUILTIN(F_CdStop);
SOUND_BUILTIN(F_CdPause);
SOUND_BUILTIN(F_CdResume);
SOUND_BUILTIN(F_CdSetPosition);
SOUND_BUILTIN(F_CdSetTrackPosition);
SOUND_BUILTIN(F_CdOpenDoor);
SOUND_BUILTIN(F_CdCloseDoor);
/// MCI_command(text): logs the text (a String; anything else counts as an
/// empty text) and answers the empty reply "".
SOUND_BUILTIN(F_MciCommand);
