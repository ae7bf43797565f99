// The audio engine: the game's sounds played through OpenAL on a pool of
// voices, each bound to one source, handed out by priority and stolen when
// all are busy; the sound chunks of the game data and the audio groups
// whose bytes lie in files of their own.
//
// One integer names any sound: 0.. the asset sounds in the order of the
// SOND chunk, 100000 + i buffer sounds, 200000 + i play queues, 300000 + i
// streams, and every id from 400000 on a voice (voice ids start at 400001
// and rise for the whole process, across game restarts).
//
// The engine works only while the game data asks for it (the options'
// new-audio flag) and "-noaudio" was not given; otherwise every operation
// answers its neutral value. Everything runs on the main thread, apart from
// the audio-group loader threads, which touch only the sounds of their own
// group (see Sound_Group.cpp).
#pragma once

#include "Files/Sound/Sound_Records.h"

#include <cstdint>

class GameDataView;
class SoundHardware;

/// Id bases of the sound kinds.
constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_VOICE_BASE = 400000;
/// Voices (and sources) at start.
constexpr int32_t AUDIO_DEFAULT_CHANNELS = 128;
/// The maximum distance of every voice without a position.
constexpr float AUDIO_DEFAULT_MAX_DISTANCE = 100000.0f;

// Engine start and stop ------------------------------------------------------

/// Starts the engine on the device: with "-noaudio" clears the new-audio
/// flag instead; with the flag clear does nothing; else makes the listener,
/// the sources of the channel count, and sets the inverse distance model
/// and the listener's place and orientation.
void Audio_Init(SoundHardware* device);
/// Makes `count` sources (the voices' sources) and readies the stream
/// player for them; the channel count becomes `count`.
void Audio_CreateSources(int32_t count);
/// audio_channel_num: a new channel count (at least 2). Every voice is
/// stopped and forgotten, and the sources are made again.
void Audio_SetChannelCount(int32_t count);
/// The channel count (the most voices at once).
int32_t Audio_GetChannelCount();
/// Stops every voice, ends the stream player and the audio groups, and
/// frees the sources, sounds and voices. Nothing with the flag clear.
void Audio_Quit();
/// True while the engine plays the game's sounds: the new-audio flag is
/// set and "-noaudio" was not given.
bool Audio_Active();
/// audio_system: 1 while the new-audio flag is set, else 0.
int32_t Audio_System();

// Lookups ------------------------------------------------------------------

/// The sound of a sound id (asset, buffer sound, queue or stream); null
/// for any other id or an empty slot.
CAudioSound* Audio_GetSound(int32_t id);
/// The first active voice with that voice id that is not stopping.
CAudioVoice* Audio_GetVoice(int32_t id);
/// The first voice that is not stopping and plays sound `id` (play queues).
CAudioVoice* Audio_GetQueueVoice(int32_t id);
/// The index of the first asset sound named `name` (byte for byte), or -1.
int32_t Audio_Find(const char* name);
/// The voice exists, is active, and its sound is streamed or its source is
/// playing or paused.
bool Audio_IsVoicePlaying(const CAudioVoice* voice);
/// The voice exists, is active and its source is paused.
bool Audio_IsVoicePaused(const CAudioVoice* voice);
/// Logs a pending OpenAL error ("OpenAL error: %d (%s)" with the context,
/// or without one) and answers whether there was one.
bool Audio_CheckError(const char* context);

/// How many asset sounds the table holds (empty slots included).
int32_t Audio_SoundCount();
/// The voice list, for the tick and the tests: how many voices exist, and
/// the voice at a position (null outside the list).
int32_t Audio_VoiceCount();
CAudioVoice* Audio_VoiceAt(int32_t index);
/// The OpenAL source of a source index (0 outside the table).
uint32_t Audio_SourceName(int32_t sourceIndex);
/// The listener (null before the engine started).
CAudioListener* Audio_GetListener();
/// The emitter of an emitter id (null outside the table or for an empty
/// slot, active or not).
CAudioEmitter* Audio_GetEmitter(int32_t id);
/// The global listener mask that new voices and emitters take.
int32_t Audio_GetListenerMask();

// Emitters -------------------------------------------------------------------
// An emitter id outside the table, or a slot without an emitter, makes a
// setter do nothing. A freed emitter stays in its slot, inactive, and keeps
// its settings: it can still be set and read.

/// audio_emitter_create: the first empty slot or inactive emitter (which
/// keeps the settings it had), else a new emitter in a table grown by 8
/// slots; answers its id. -1 with the new-audio flag clear.
int32_t Audio_CreateEmitter();
/// audio_emitter_free: soft-stops the emitter's voices and makes it
/// inactive.
void Audio_FreeEmitter(int32_t id);
/// audio_emitter_exists: the slot holds an active emitter (false with
/// "-noaudio").
bool Audio_EmitterExists(int32_t id);
/// The emitter whose settings a query reads: null with the new-audio flag
/// clear, for an id outside the table or an empty slot.
const CAudioEmitter* Audio_QueryEmitter(int32_t id);
/// Stored; the tick gives them to the emitter's playing voices.
void Audio_SetEmitterPosition(int32_t id, float x, float y, float z);
void Audio_SetEmitterVelocity(int32_t id, float vx, float vy, float vz);
/// Stored, and given at once to every voice of the emitter that plays.
void Audio_SetEmitterFalloff(int32_t id, float reference, float maximum, float factor);
/// Stored (the tick applies it); a gain that is not 0 or more is ignored.
void Audio_SetEmitterGain(int32_t id, float gain);
/// Stored and given at once to the emitter's voices (times their sound's
/// pitch); a pitch that is not 0 or more is ignored.
void Audio_SetEmitterPitch(int32_t id, float pitch);
void Audio_SetEmitterListenerMask(int32_t id, int32_t mask);

// The listener and falloff -------------------------------------------------
// There is one listener, index 0. Another index, or no listener (the
// engine never started), makes a setter do nothing.

/// Stored; the tick gives them to OpenAL.
void Audio_SetListenerPosition(int32_t index, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t index, float vx, float vy, float vz);
/// The at-vector, then the up-vector.
void Audio_SetListenerOrientation(int32_t index, const float orientation[6]);
/// audio_listener_get_data: a new map with the listener's twelve values;
/// -1 for another index or no listener.
int32_t Audio_GetListenerData(int32_t index);
/// audio_get_listener_info: a new map naming listener 0; -1 otherwise.
int32_t Audio_GetListenerInfo(int32_t index);
/// The listener's gain (a negative one becomes 0), given to OpenAL at once.
/// Nothing with "-noaudio" or the new-audio flag clear.
void Audio_SetMasterGain(int32_t index, float gain);
/// The listener's gain; 0 for another index or no listener.
float Audio_GetMasterGain(int32_t index);
/// audio_set_listener_mask: the mask new voices and emitters take.
void Audio_SetListenerMask(int32_t mask);
/// A voice's listener mask (1 for anything that is no voice); the setter
/// ignores sound ids. Masks are kept and reported; they change nothing
/// that is heard.
int32_t Audio_GetVoiceListenerMask(int32_t id);
void Audio_SetVoiceListenerMask(int32_t id, int32_t mask);
/// audio_falloff_set_model: OpenAL's distance model for every source
/// (0 none .. 6 exponent clamped); another model is logged and ignored.
void Audio_SetFalloffModel(int32_t model);

// Playing (each answers a voice id, or -1 or 0 as stated) --------------------

/// audio_play_sound: the sound without position. -1 when the engine is off,
/// the sound's group is not loaded or no voice can be had; 0 when there is
/// no such sound.
int32_t Audio_PlaySimpleSound(int32_t sound, float priority, bool loop);
/// audio_play_sound_at: the sound at a place with its own falloff. -1 when
/// the engine is off or no voice can be had; 0 for no such sound or a
/// group not loaded.
int32_t Audio_PlaySoundAt(int32_t sound, float x, float y, float z, float reference, float maximum, float factor,
                          bool loop, float priority);
/// audio_play_sound_on: the sound on an emitter. -1 when the engine is off,
/// the emitter is not active or no voice can be had; 0 for no such sound
/// or a group not loaded.
int32_t Audio_PlaySound(int32_t emitter, int32_t sound, bool loop, float priority);
/// A voice for sound `sound`: a free one, a new one while the list is
/// shorter than the channel count, else one stolen from a lower priority.
/// Null when none can be had.
CAudioVoice* AllocateVoice(int32_t sound, float priority);
/// Starts the sound on the voice's source; answers whether it started.
bool Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice);

// Stopping, pausing, resuming ------------------------------------------------

/// Stops a voice: at once (its source stopped and the voice freed; a
/// streamed voice waits for its channel), or softly (muted now, stopped by
/// the next tick).
void Audio_StopVoice(CAudioVoice* voice, bool immediate);
/// Makes the voice free: inactive, off its emitter, its source empty.
void Audio_FreeVoice(CAudioVoice* voice);
/// audio_stop_sound: a voice id soft-stops that voice; a sound id every
/// voice of the sound.
void Audio_StopSound(int32_t id);
/// Stops every voice (audio_stop_all softly; game end at once).
void Audio_StopAll(bool immediate);
void Audio_PauseVoice(CAudioVoice* voice);
void Audio_ResumeVoice(CAudioVoice* voice);
/// A voice id acts on that voice, a sound id on every voice of the sound.
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
/// Every active voice.
void Audio_PauseAll();
void Audio_ResumeAll();

// Gain, pitch and position ---------------------------------------------------

/// audio_sound_gain: a sound's or a voice's gain, at once (0 ms) or as a
/// fade counted in frames of the current room speed.
void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds);
/// The sound's or voice's gain; 0 when there is none.
float Audio_GetSoundGain(int32_t id);
/// audio_sound_pitch: clamped to 0.0039..256.
void Audio_SetSoundPitch(int32_t id, float pitch);
/// The sound's or voice's pitch; 1 when there is none.
float Audio_GetSoundPitch(int32_t id);
/// The sound's length in seconds (a voice id stands for its sound); -1
/// when unknown.
float Audio_GetSoundLength(int32_t id);
/// Moves a playing voice, or sets where later plays of a sound begin.
void Audio_SetTrackPos(int32_t id, float seconds);
/// Where a voice plays, or where plays of a sound begin.
float Audio_GetTrackPos(int32_t id);

// Queries ------------------------------------------------------------------

/// A voice id: that voice plays (a paused voice counts); a sound id: any of
/// its voices plays.
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
/// A playing voice's id, or an asset sound's index.
bool Audio_Exists(int32_t id);
/// 1 for a file-streamed sound, 0 for another, -1 for none.
int32_t Audio_GetType(int32_t id);
/// An asset sound's name (a voice id stands for its sound); "<undefined>"
/// for anything else.
const char* Audio_GetName(int32_t id);

// The sound chunks -------------------------------------------------------------

/// Reads the SOND chunk into the asset-sound table.
bool Audio_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Reads the AGRP chunk into the group table.
bool AudioGroup_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Binds the asset sounds of `group` to their entries of an AUDO body (the
/// game data's for group 0, a group file's otherwise). False when the body
/// or an entry it lists lies outside the data.
bool Audio_WAVs(const GameDataView& data, uint32_t offset, uint32_t length, int32_t group);
/// Frees the asset sounds and their names, and the audio groups (before
/// the game data is read, and at shutdown).
void Audio_FreeSounds();

/// The last prepare step: sounds into their groups, then every sound of
/// group 0 made playable.
void Audio_Prepare();
/// Fills each group's sound list with the asset sounds that name it.
void AssignAudioGroups();
/// Makes the sound playable when it belongs to `group`: decodes its WAV
/// into an AL buffer, or readies its Ogg data for the stream player.
void Audio_PrepareSound(CAudioSound* sound, int32_t group);

// Audio groups -----------------------------------------------------------------

/// audio_group_load: starts loading group g (not 0) from
/// "audiogroup<g>.dat" on its thread. False when it cannot start.
bool LoadAudioGroup(int32_t g);
/// Once a frame: finished loads become Loaded (event 72 is posted),
/// unloading groups free their buffers once none of their sounds plays.
void UpdateAudioGroups();
/// audio_group_unload: a Loaded group starts unloading; its voices are
/// soft-stopped.
bool UnloadAudioGroup(int32_t g);
/// audio_group_is_loaded: true for group 0 and Loaded groups.
bool IsAudioGroupLoaded(int32_t g);
/// audio_group_load_progress: percent.
int32_t GetAudioGroupProgress(int32_t g);
/// audio_group_name: "<undefined>" for a group outside the table.
const char* AudioGroup_GetName(int32_t g);
/// audio_group_stop_all: soft-stops every voice of the group's sounds.
void AudioGroup_StopAll(int32_t g);
/// audio_group_set_gain: Audio_SetSoundGain on every sound of the group.
void AudioGroup_SetGain(int32_t g, float gain, int32_t milliseconds);
/// The group's state (AUDIO_GROUP_UNLOADED for a group outside the table).
int32_t AudioGroup_GetState(int32_t g);
/// How many groups the AGRP chunk made.
int32_t AudioGroup_Count();
/// Ends every loader thread and frees the groups.
void FreeAudioGroups();

// Per frame --------------------------------------------------------------------

/// The engine's part of the frame's sound step. Nothing with the flag clear.
void Audio_Tick();
