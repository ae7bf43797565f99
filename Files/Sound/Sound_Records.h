// The records of the audio engine: sounds, voices, emitters, the listener
// and audio groups. The tables that own them are the engine's
// (Sound_Audio.h); everyone else holds ids, or plain pointers that live no
// longer than the call that took them.
#pragma once

#include "Platform/Thread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameDataView;
struct CAudioEmitter;

/// The AL buffer name of a sound that has none (-1 as a signed number).
constexpr uint32_t AUDIO_NO_BUFFER = 0xFFFFFFFFu;

/// Kinds of the SOND entries, as the audio engine reads them.
enum : int32_t
{
    SOUND_KIND_WAV = 0,                  // a WAV file image, decoded whole
    SOUND_KIND_FILE_STREAM_LAST = 100,   // 1..100: streamed from a file of its own
    SOUND_KIND_WAV_MEMORY = 101,         // a WAV file image, decoded whole
    SOUND_KIND_OGG_STREAM = 102,         // Ogg data decoded while it plays
    SOUND_KIND_OGG_DECODE_AT_LOAD = 103, // Ogg data decoded whole when prepared
};

/// One sound: an asset sound of the game data, a buffer sound, a play queue
/// or a stream.
struct CAudioSound
{
    std::string fileName; // asset sounds: the SOND file name; streams: the resolved path
    float gain = 1.0f;
    float pitch = 1.0f;
    /// The sound's bytes (a WAV or Ogg file image) where its AUDO entry
    /// holds them; null until bound. The size was checked against the data
    /// that holds them when they were bound.
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    int32_t bufferId = -1; // buffer sounds: the script buffer played
    int32_t audoIndex = 0;
    uint32_t alBuffer = AUDIO_NO_BUFFER; // 0 for sounds read from SOND until prepared
    float gainFadeStep = 0.0f;
    int32_t gainFadeFrames = 0;
    bool fileStream = false;   // streamed from a file of its own
    bool stream = false;       // decoded while it plays
    bool decodeAtLoad = false; // Ogg decoded whole when prepared
    const uint8_t* compressedData = nullptr;
    int32_t compressedSize = 0;
    std::string resolvedPath; // a file-streamed sound's path, found on first play
    float length = -1.0f;     // seconds; -1 while unknown
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalSamples = 0;
    float startOffset = 0.0f; // seconds into the sound where plays begin
    int32_t audioGroup = 0;
    int32_t queueDataType = 0;
    int32_t queueChannelLayout = 0;
    struct CAudioVoice* queueVoice = nullptr;
    bool isQueue = false;

    /// Fills the sound from a SOND entry at `entry` of the data (36 bytes,
    /// checked by the caller). False when a text of the entry lies outside
    /// the data.
    bool LoadFromChunk(const GameDataView& data, uint32_t entry);
    /// True when the sound is decoded while it plays.
    bool IsStreamed() const { return fileStream || stream; }
};

/// One voice: a sound started on one OpenAL source. The voice at position
/// i of the voice list always uses source i.
struct CAudioVoice
{
    bool loop = false;
    bool active = false;  // holds a started sound
    int32_t stopping = 0; // 0 normal; 1 soft-stopped; 2 while the stop is issued
    bool streamed = false;
    bool stopRequested = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float gainFadeStep = 0.0f;
    int32_t gainFadeFrames = 0;
    int32_t listenerMask = 1;
    CAudioEmitter* emitter = nullptr;
};

/// A point that sounds are played on; voices started on it follow it.
struct CAudioEmitter
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    bool active = false;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    int32_t listenerMask = 1;
    /// Voices started on this emitter; an empty slot is null.
    std::vector<CAudioVoice*> voices;

    /// Binds the voice to this emitter (it takes the emitter's listener
    /// mask) in the first slot that is empty or holds an inactive voice,
    /// else in a new slot.
    void AddVoice(CAudioVoice* voice);
    /// Empties the voice's slot and unbinds the voice.
    void RemoveVoice(CAudioVoice* voice);
};

/// The one listener of the engine.
struct CAudioListener
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    float orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f}; // at-vector, up-vector
    float gain = 1.0f;

    /// Gives position, velocity and orientation to OpenAL (when a device is
    /// open), logging each OpenAL error.
    void Apply() const;
};

/// The states of an audio group.
enum AudioGroupState : int32_t
{
    AUDIO_GROUP_UNLOADED = 0,
    AUDIO_GROUP_LOADING,
    AUDIO_GROUP_LOADED,
    AUDIO_GROUP_UNLOADING,
};

/// A group of asset sounds whose bytes lie in a file of their own
/// ("audiogroup<n>.dat"), loaded on request by a thread of its own.
struct CAudioGroup
{
    int32_t state = AUDIO_GROUP_UNLOADED;
    int32_t index = 0;
    int32_t soundCount = 0;      // asset sounds that name this group
    int32_t listedCount = 0;     // of them in `sounds`
    int32_t preparedCount = 0;   // prepared by the current load (loader thread)
    int32_t progress = 0;        // percent; written under the loader's lock
    uint8_t* fileData = nullptr; // the whole group file (engine block) while loading or loaded
    int32_t fileSize = 0;
    std::string name;
    std::unique_ptr<EngineThread> loader; // made on the first load
    std::vector<CAudioSound*> sounds;     // in sound-table order

    CAudioGroup() = default;
    ~CAudioGroup();
    CAudioGroup(const CAudioGroup&) = delete;
    CAudioGroup& operator=(const CAudioGroup&) = delete;
};
