// The Ogg player: Ogg Vorbis sounds decoded while they play, on four
// worker threads, and decoded whole when a sound asks for it at load.
//
// Every voice's source has one streaming channel (SOggChannel) on worker
// `source mod 4` (COggThread); the channel keeps two 64 KB buffers of
// 16-bit PCM queued on the source and refills them every 16 ms. The main
// thread never decodes a playing stream: it posts a command byte (play,
// loop, seek, stop) under the worker's "OggMutex" lock and reads back
// whether the channel is still busy. Sync groups (Sound_OggSync.cpp) mix
// several streams into one source of their own on a thread per group.
//
// Decoding is Tremor's vorbisfile interface; the sound device (sources,
// buffers, queues) is reached only through Host/Audio.
#pragma once

#include "Platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CAudioSound;
struct OggVorbis_File;
class COggWorker;

/// Bytes of one PCM half (one AL buffer's worth) and of a channel's area.
constexpr int32_t OGG_BUFFER_BYTES = 65536;
constexpr int32_t OGG_PCM_BYTES = 2 * OGG_BUFFER_BYTES;
/// The workers' period in milliseconds.
constexpr int32_t OGG_PERIOD_MS = 16;
/// Room of a worker's message buffer, and of one message.
constexpr int32_t OGG_MESSAGE_ROOM = 2048;
constexpr int32_t OGG_MESSAGE_LINE = 256;

/// Command byte bits of a channel.
enum : uint8_t
{
    OGG_COMMAND_PLAY = 0x01,
    OGG_COMMAND_LOOP = 0x02,
    OGG_COMMAND_STOP = 0x08, // the whole byte
    OGG_COMMAND_SEEK = 0x10,
};

/// Channel states.
enum : int32_t
{
    OGG_STATE_IDLE = 0,
    OGG_STATE_PLAYING = 1,
    OGG_STATE_LOOPING = 2,
    OGG_STATE_FINISHED = 3, // the decoder ran out; the queued buffers still play
};

/// Ogg bytes kept in memory as a decoder's data source: reads never pass
/// the end, and a seek outside the data is clamped to it.
struct OggMemorySource
{
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t position = 0;
};

/// The memory callbacks: read copies min(size × count, bytes left) bytes
/// and answers the items copied; seek (whence 0 set, 1 add, 2 from the
/// end) clamps a position outside 0..size to the data and answers -1 (an
/// unknown whence too), else 0; close does nothing; tell answers the
/// position.
size_t OggMemory_Read(void* destination, size_t size, size_t count, void* source);
int OggMemory_Seek(void* source, int64_t offset, int whence);
int OggMemory_Close(void* source);
long OggMemory_Tell(void* source);

/// One streaming channel: a decoder, a PCM area of two halves and two AL
/// buffers, feeding one source (none for a sync-group layer).
struct SOggChannel
{
    OggVorbis_File* decoder = nullptr; // while open
    int32_t streamChannels = 0;        // the open stream's audio channels
    int32_t streamRate = 0;            // and its sample rate
    std::unique_ptr<uint8_t[]> pcm;    // OGG_PCM_BYTES
    int32_t currentHalf = 0;
    uint32_t buffers[2] = {0, 0};
    uint32_t source = 0;
    int32_t voiceIndex = -1;
    CAudioSound* sound = nullptr;
    OggMemorySource memory; // the sound's compressed bytes, for memory streams
    std::atomic<int32_t> state{OGG_STATE_IDLE};
    bool buffersMade = false;
    uint8_t busy = 0;    // under the worker's lock
    uint8_t command = 0; // under the worker's lock
    CAudioSound* pendingSound = nullptr;
    std::atomic<int32_t> buffersPlayed{0};
    int32_t startMilliseconds = 0;
    float startSeconds = 0.0f; // under the worker's lock
    float lastGain = 1.0f;
    std::atomic<int64_t> totalSamples{-1};
    int32_t stepCount = 0;
    COggWorker* owner = nullptr;

    SOggChannel() = default;
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    /// Keeps the source, makes the two AL buffers and the PCM area.
    void Create(COggWorker* worker, uint32_t sourceName, int32_t voice);
    /// Opens the decoder on the sound's file or its bytes in memory; false
    /// (with the reason left in the worker's messages) when it cannot.
    bool OpenDecoder(CAudioSound* target);
    void CloseDecoder();
    bool IsOpen() const { return decoder != nullptr; }
    /// Stops the source, unqueues every buffer, closes the decoder; state
    /// idle, nothing played.
    void Close();
    /// Decodes into the current PCM half until it is full or the stream
    /// ends (rewinding when looping); answers the bytes there, or -1 after
    /// a decoder error.
    int32_t Decode(bool loop);
    /// Decodes a half into the AL buffer; answers the bytes given (0 when
    /// none). The current half flips.
    int32_t FillBuffer(uint32_t buffer, bool loop);
    /// Fills both halves from the decoder's position, queues what they hold
    /// and plays the source; closes the channel when nothing is left.
    /// False when it closed it.
    bool QueueAndPlay(bool loop);
    /// Opens the sound and starts the source from `milliseconds`.
    void Start(bool loop, int32_t milliseconds);
    /// Refills the source from `milliseconds`, keeping a paused source
    /// paused.
    void Seek(int32_t milliseconds);
    /// Refills the buffers the source has played; closes the channel when
    /// it has finished and the source has stopped.
    void Update(bool loop);
    /// Clears busy under the owner's lock.
    void ClearBusy();
};

/// What the stream workers and the sync groups share: the message buffer,
/// the requests and the "OggMutex" lock, the channels and the thread.
class COggWorker
{
public:
    COggWorker();
    virtual ~COggWorker();
    COggWorker(const COggWorker&) = delete;
    COggWorker& operator=(const COggWorker&) = delete;

    /// Appends one formatted message (at most 255 characters) under the
    /// lock; the buffer keeps at most 2047.
    void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Takes the pending messages under the lock ("" when none).
    std::string TakeMessages();
    /// Asks the thread to quit, waits for it, frees the channels.
    void Shutdown();
    /// Under the lock: copies each channel's command into `commandCopies`
    /// and clears it, and takes each channel's pending sound and start.
    void TakeCommands();

    NamedMutex mutex{"OggMutex"};
    std::string messages;
    bool messagePending = false;
    bool quitRequest = false;
    bool started = false;
    std::vector<std::unique_ptr<SOggChannel>> channels;
    std::vector<uint8_t> commandCopies;
    int32_t index = 0;
    /// Periods the thread has run to their end (a refill is never half
    /// done between two of them).
    std::atomic<uint64_t> periods{0};
    EngineThread thread;
};

/// One stream worker, serving sources index, index + count, ...
class COggThread : public COggWorker
{
public:
    /// Makes the channels (and their buffers) and starts the thread; false
    /// ("Error %d creating ogg thread" logged) when it cannot start.
    bool Create(int32_t threadIndex, int32_t threadCount, int32_t channelsPerThread);
    /// The body of the thread.
    void Run();
};

class COggSyncThread;

/// The player, one for the engine.
class COggAudio
{
public:
    COggAudio();
    ~COggAudio();

    /// Sets the counts and makes the thread records (not started).
    void Init(int32_t threads, int32_t channels);
    /// Starts the sound on the channel of the source (sync group -1), or
    /// adds it to a sync group; answers the channel index or -1.
    int32_t PlaySound(int32_t sourceIndex, CAudioSound* sound, bool loop, float startOffset, int32_t syncGroup);
    void Stop(int32_t sourceIndex);
    void Seek(int32_t sourceIndex, float seconds);
    void Pause(int32_t sourceIndex);
    void Resume(int32_t sourceIndex);
    /// The channel of the source; null when its thread has not started or
    /// the index names none.
    SOggChannel* FindChannel(int32_t sourceIndex);
    /// Logs what the started workers left to say.
    void Tick();
    /// The channel of the source is busy (read under its lock).
    bool Busy(int32_t sourceIndex);
    /// Fills the sound's length, rate, channels and total samples.
    void ProbeInfo(CAudioSound* sound);
    /// Ends every worker and every sync group.
    void Shutdown();

    /// Sync groups (Sound_OggSync.cpp). A new group takes the first empty
    /// slot of the list (grown 8 at a time); answers its index, or -1 when
    /// its thread cannot start.
    int32_t CreateSyncGroup(bool looping);
    /// The group of an index; null for a negative index, one beyond the
    /// list or an empty slot.
    COggSyncThread* SyncGroup(int32_t group);
    /// Ends the group's thread, logs what it left to say, empties the slot.
    void DestroySyncGroup(int32_t group);
    /// Adds the sound as the group's next layer; answers its channel index,
    /// or -1 (no such group, or the group is full).
    int32_t AddToSyncGroup(int32_t group, CAudioSound* sound);
    /// Whether some sync group plays the sound as a layer (or is about to).
    bool SyncGroupsUse(const CAudioSound* sound);
    int32_t ChannelsPerThread() const;

    std::vector<std::unique_ptr<COggThread>> threads;
    std::vector<std::unique_ptr<COggSyncThread>> syncGroups;
    int32_t threadCount = 0;
    int32_t channelCount = 0;
    int32_t debugSyncGroup = -1;

private:
    /// The worker of the source, started when it was not.
    COggThread* Worker(int32_t sourceIndex);
};

/// The engine's player.
extern COggAudio OggAudio;

/// Decodes the sound's compressed Ogg bytes whole into a new AL buffer;
/// 0 when it cannot (the reason logged).
uint32_t DecompressOgg(CAudioSound* sound);

/// A decoder over Ogg bytes in memory, for decoding a sound whole (the
/// decode-at-load path and the fuzz target share it).
class OggMemoryDecoder
{
public:
    OggMemoryDecoder();
    ~OggMemoryDecoder();
    OggMemoryDecoder(const OggMemoryDecoder&) = delete;
    OggMemoryDecoder& operator=(const OggMemoryDecoder&) = delete;

    /// Opens the bytes (kept by the caller); answers 0 or the decoder's
    /// error code.
    int Open(const uint8_t* data, int32_t size);
    int32_t Channels() const { return m_channels; }
    int32_t Rate() const { return m_rate; }
    /// ov_pcm_total: sample frames, or a negative error code.
    int64_t PcmTotal();
    /// Decodes into `destination` until the stream ends, a read fails or
    /// `room` bytes are there; every read is bounded by the room left.
    /// Answers the bytes decoded; `readError` gets a failed read's code
    /// (0 when none).
    size_t Read(uint8_t* destination, size_t room, int32_t* readError);

private:
    OggVorbis_File* m_file = nullptr;
    OggMemorySource m_memory;
    int32_t m_channels = 0;
    int32_t m_rate = 0;
};

/// True when the file at `path` opens as an Ogg Vorbis stream whose
/// headers decode (what a streamed voice of it needs before it can play).
bool Ogg_FileOpens(const std::string& path);

/// Takes every buffer off the queue of a stopped source (all of them count
/// as played then).
void Ogg_UnqueueAll(uint32_t source);

/// Installs the player as the audio engine's stream services (the audio
/// overlays become the debug overlay's in the wiring).
void Ogg_InstallServices();
