// What the audio engine needs of the stream player, which decodes Ogg
// Vorbis sounds while they play on worker threads. The player installs its
// routines here; until then (the NullAudioStream_ routines) streamed sounds
// do not play, probing learns nothing, and Ogg data is never decoded whole.
#pragma once

#include <cstdint>

struct CAudioSound;

// No stream player: nothing is readied, played, moved or decoded; a play
// answers -1, no channel has a position, and a channel counts as busy, so
// the tick frees no streamed voice.
void NullAudioStream_Init(int32_t threads, int32_t channels);
void NullAudioStream_Nothing();
int32_t NullAudioStream_Play(int32_t sourceIndex, CAudioSound* sound, bool loop, float startOffset, int32_t syncGroup);
void NullAudioStream_Source(int32_t sourceIndex);
void NullAudioStream_Seek(int32_t sourceIndex, float seconds);
void NullAudioStream_Sound(CAudioSound* sound);
bool NullAudioStream_Position(int32_t sourceIndex, int32_t* buffersPlayed, float* startPosition);
bool NullAudioStream_Busy(int32_t sourceIndex);

struct AudioStreamServicesRecord
{
    /// Readies the player for `channels` sources with `threads` workers.
    void (*init)(int32_t threads, int32_t channels) = NullAudioStream_Init;
    /// Stops every channel and ends the workers.
    void (*shutdown)() = NullAudioStream_Nothing;
    /// Starts the sound on the channel of source `sourceIndex` from
    /// `startOffset` seconds (sync group -1: none). -1 when it cannot.
    int32_t (*play)(int32_t sourceIndex, CAudioSound* sound, bool loop, float startOffset,
                    int32_t syncGroup) = NullAudioStream_Play;
    /// Asks the channel of the source to stop (it confirms by going idle).
    void (*stop)(int32_t sourceIndex) = NullAudioStream_Source;
    void (*pause)(int32_t sourceIndex) = NullAudioStream_Source;
    void (*resume)(int32_t sourceIndex) = NullAudioStream_Source;
    /// Moves the channel of the source to `seconds`.
    void (*seek)(int32_t sourceIndex, float seconds) = NullAudioStream_Seek;
    /// Reads the sound's length, sample rate, channels and total samples.
    void (*probe)(CAudioSound* sound) = NullAudioStream_Sound;
    /// The channel playing on the source: how many buffers it has played
    /// and where it started (seconds). False when no channel plays there.
    bool (*position)(int32_t sourceIndex, int32_t* buffersPlayed, float* startPosition) = NullAudioStream_Position;
    /// Decodes the sound's compressed data whole into its AL buffer.
    void (*decompress)(CAudioSound* sound) = NullAudioStream_Sound;
    /// Once a frame: logs what the workers left to say.
    void (*tick)() = NullAudioStream_Nothing;
    /// True while the channel of the source still plays or has a command
    /// pending; a streamed voice whose channel is idle is freed by the tick.
    bool (*busy)(int32_t sourceIndex) = NullAudioStream_Busy;
};
extern AudioStreamServicesRecord AudioStreamServices;

/// audio_create_stream: a stream sound for the Ogg file `name` (found in
/// the save area first, then in the game's folder); answers its id
/// (300000 + slot), or -1 when the file is in neither.
int32_t Audio_CreateStream(const char* name);
/// audio_destroy_stream: stops the stream's voices at once and frees it;
/// 1, or -1 for an id that is no stream or an empty slot.
int32_t Audio_DestroyStream(int32_t id);
