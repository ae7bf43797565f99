// Sync groups: several streamed sounds played in lock-step as the layers of
// one piece of music. A group's thread decodes every layer, mixes them
// sample by sample with each layer's current gain into one 16-bit stream,
// and feeds it through one OpenAL source of its own. Every layer's decode
// position follows the one group clock (the sample frames queued), so a
// muted, unmuted or shorter layer stays aligned.
//
// The main thread sets the requests and adds sounds under the group's
// "OggMutex" lock; the group's thread owns the layers, the mix area, the
// counters and the source.
#pragma once

#include "Files/Sound/Sound_Ogg.h"

#include <atomic>
#include <cstdint>
#include <memory>

/// One sync group.
class COggSyncThread : public COggWorker
{
public:
    COggSyncThread() = default;
    ~COggSyncThread() override;

    /// Makes the layers (no sources), the mix area, the source (gain 0) and
    /// its two buffers, and starts the thread; false ("Error %d creating
    /// ogg thread" logged, the contents freed) when it cannot start.
    bool Create(int32_t groupIndex, int32_t threadCount, int32_t channelsPerThread);
    /// The body of the thread.
    void Run();

    int32_t capacity = 0;
    int32_t channelCount = 0; // sounds added so far (main thread)
    std::atomic<int64_t> samplesSubmitted{0};
    int64_t samplesQueued = 0; // the group clock, in sample frames
    std::atomic<int32_t> failCount{0};
    // Requests and flags, under the lock.
    bool stopRequest = false;
    bool startRequest = false;
    bool pauseRequest = false;
    bool resumeRequest = false;
    bool loop = false;
    bool playing = false;
    std::unique_ptr<uint8_t[]> mix; // OGG_PCM_BYTES, two halves
    int32_t currentMix = 0;
    uint32_t buffers[2] = {0, 0};
    uint32_t source = 0;

private:
    void StartGroup();
    void Refill();
    /// Mixes one block of every layer into the current mix half.
    void StepLayers();
    /// Mixes one block of the layer into the current mix half with a gain
    /// ramp from its last gain to its sound's gain; answers the bytes.
    int32_t MixLayer(SOggChannel& layer);
    void CloseLayer(SOggChannel& layer);
    int32_t BlockFrames() const;

    int32_t m_layers = 0; // layers 0 .. m_layers-1 take part
    int32_t m_formatChannels = 1;
    int32_t m_rate = 44100;
};

// The script side --------------------------------------------------------------
// A group id that is negative, beyond the list or names an empty slot names
// no group: requests do nothing, queries answer their default.

/// audio_create_sync_group: the new group's id, or -1 with the engine off.
int32_t Audio_CreateSyncGroup(bool looping);
/// audio_destroy_sync_group.
void Audio_DestroySyncGroup(int32_t group);
/// audio_play_in_sync_group: the sound's channel index in the group, or -1.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
/// audio_start_sync_group: starts a group holding at least one sound.
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
/// The playing flag (false with the engine off or for no group).
bool Audio_SyncGroupIsPlaying(int32_t group);
/// Seconds played by the group clock; -1 for no group.
float Audio_SyncGroupGetTrackPos(int32_t group);

/// audio_debug: the audio overlay on (flag word 0x10) or every overlay off.
void Audio_SetDebug(bool on);
/// audio_sync_group_debug: the group the sync-group overlay shows (flag
/// word 0x20), or every overlay off for -1.
void Audio_SetSyncGroupDebug(int32_t group);
/// The overlays, drawn at the frame's end by the debug overlay.
void Audio_DrawDebug();
void Audio_DrawSyncDebug();

// Drawing nowhere: nothing is drawn, and text has no width.
void NullAudioDebugDraw_Print(float x, float y, uint32_t colour, const char* text);
void NullAudioDebugDraw_Quad(float x, float y, float width, float height, uint32_t colour);
int32_t NullAudioDebugDraw_TextWidth(const char* text);

/// What the overlays draw with (the debug overlay's routines unless a test
/// records them instead; a record starts with the null routines above).
struct AudioDebugDrawRecord
{
    void (*print)(float x, float y, uint32_t colour, const char* text) = NullAudioDebugDraw_Print;
    void (*quad)(float x, float y, float width, float height, uint32_t colour) = NullAudioDebugDraw_Quad;
    int32_t (*textWidth)(const char* text) = NullAudioDebugDraw_TextWidth;
};
extern AudioDebugDrawRecord AudioDebugDraw;
