// The audio engine's state, shared by the files of the sound module.
#pragma once

#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameDataView;
class SoundHardware;

/// An asset sound and its name (both absent for an empty slot).
struct AudioSoundSlot
{
    std::unique_ptr<CAudioSound> sound;
    std::string name;
};

struct AudioEngineState
{
    std::vector<uint32_t> sources; // one OpenAL source per channel
    int32_t channelCount = 128;
    /// Voices, grown one at a time up to the channel count; the voice at
    /// position i uses source i. Never shrunk while the engine runs.
    std::vector<std::unique_ptr<CAudioVoice>> voices;
    std::vector<AudioSoundSlot> sounds; // the asset sounds
    std::vector<std::unique_ptr<CAudioSound>> bufferSounds;
    std::vector<std::unique_ptr<CAudioSound>> queues;
    std::vector<std::unique_ptr<CAudioSound>> streams;
    /// Streams destroyed while a sync group still plays them: kept until
    /// no group does.
    std::vector<std::unique_ptr<CAudioSound>> retiredStreams;
    std::vector<std::unique_ptr<CAudioEmitter>> emitters;
    std::unique_ptr<CAudioListener> listener;
    std::vector<std::unique_ptr<CAudioGroup>> groups;
    int32_t listenerMask = 1;
    SoundHardware* device = nullptr;
};

extern AudioEngineState AudioEngine;

/// True for the id of a play queue.
inline bool Audio_IsQueueId(int32_t id)
{
    return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE;
}
/// True with "-noaudio".
bool Audio_NoAudio();
/// The id that the next started voice gets, then raised.
int32_t Audio_TakeVoiceId();
/// Frames of a fade of `milliseconds` at the current room speed (30
/// without a room): ms ÷ max(1, 1000 ÷ speed), at least 1.
int32_t Audio_FadeFrames(int32_t milliseconds);
/// A source that plays without a place: at the listener, relative to it,
/// unmoving, with the largest distance, at `gain` and `pitch`.
void Audio_SetUnplacedSource(uint32_t source, float gain, float pitch);
/// The source of a voice (0 when it has none).
uint32_t Audio_VoiceSource(const CAudioVoice* voice);
/// The gain an emitter adds to its voices (1 for a voice on none).
float Audio_EmitterGain(const CAudioVoice* voice);
/// Takes the played buffers off the voice's source; a play queue reports
/// each of them (with `shutdown` while the voice is being freed).
void Audio_UnqueueProcessed(CAudioVoice* voice, int32_t soundId, bool shutdown);
/// Audio_WAVs without binding or logging: true when the body and every
/// entry that a sound of `group` names lie inside the data.
bool Audio_EntriesInside(const GameDataView& data, uint32_t offset, uint32_t length, int32_t group);
/// Ends the groups' loader threads and empties their sound lists, then
/// frees the asset sounds (the groups stay).
void Audio_ReleaseSounds();
/// Waits for every loader thread to end and empties the groups' sound
/// lists (they are made again when the sounds are prepared).
void AudioGroup_EndLoaders();
/// Soft-stops every active voice that plays a sound of group `g`.
void Audio_StopGroupVoices(int32_t g);
/// Engine shutdown: the emitters and the listener go (no voice keeps its
/// emitter).
void Audio_FreeEmitters();
