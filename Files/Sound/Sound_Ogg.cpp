// The Ogg player's streaming channels and workers, the memory callbacks,
// the length probe and the decoding of whole sounds.
#include "Files/Sound/Sound_Ogg.h"

#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_OggSync.h"
#include "Files/Sound/Sound_Records.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/FrameClock.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// Streams Ogg Vorbis sounds into OpenAL sources from worker threads, and decodes whole sounds into
// one buffer. The game's calls only post a command, a sound and a start time into a channel under
// its worker's mutex; the worker copies them out each period and then works on decoder and source
// without the lock. A channel keeps two buffers going: each one played is taken off the source,
// filled again and queued, until the stream ends and the source stops. Worker messages are
// gathered as text and logged when Tick collects them. Init must come before any play, and
// Shutdown joins the workers before their channels go.
COggAudio OggAudio;

namespace {

constexpr size_t RESOLVED_PATH_ROOM = 1024;

// ov_callbacks takes its functions in the order read, seek, close, tell.
const ov_callbacks MEMORY_CALLBACKS = {OggMemory_Read, OggMemory_Seek, OggMemory_Close, OggMemory_Tell};

// Samples are 16-bit, so a mono frame takes 2 bytes and a left and right pair 4.
int32_t FrameBytes(int32_t channels)
{
    return channels == 1 ? 2 : 4;
}

// Opens the Ogg Vorbis stream of an open file into `file`, which closes
// the file when it is cleared; a failed open closes it here (the decoder
// leaves it to us then). 0, or the decoder's error.
int OpenOggFile(FILE* handle, OggVorbis_File* file)
{
    const int error = ov_open(handle, file, nullptr, 0);
    if (error != 0)
        std::fclose(handle);
    return error;
}

int WorkerProc(EngineThread* thread)
{
    // Data() is the pointer COggThread::Create gave to Start, so the cast must name that same
    // class.
    static_cast<COggThread*>(thread->Data())->Run();
    return 0;
}

} // namespace

// Works in batches of at most 8 names: 10 queued buffers go as 8, then 2. OpenAL gives back only
// buffers that have been played, so Close and Seek stop the source first, which marks them all as
// played. The count is read once, so the loop ends even if a batch is refused.
void Ogg_UnqueueAll(uint32_t source)
{
    int32_t queued = HostAudio_SourceGetInt(source, HostSourceInt::BuffersQueued);
    uint32_t names[8];
    while (queued > 0) {
        int32_t count = std::min(queued, 8);
        HostAudio_SourceUnqueueBuffers(source, count, names);
        queued -= count;
    }
}

// Memory callbacks -------------------------------------------------------------

size_t OggMemory_Read(void* destination, size_t size, size_t count, void* source)
{
    // Follows fread: the result counts whole items, while the position moves by the bytes copied.
    // With 10 bytes left, size 4 and count 3, all 10 are copied and 2 is returned.
    auto* memory = static_cast<OggMemorySource*>(source);
    if (size == 0 || count == 0 || memory->position >= memory->size)
        return 0;
    size_t left = static_cast<size_t>(memory->size - memory->position);
    // Dividing what is left, rather than multiplying first, keeps size * count from overflowing:
    // the product is formed only when it fits in what is left.
    size_t bytes = count > left / size ? left : size * count;
    std::memcpy(destination, memory->data + memory->position, bytes);
    memory->position += static_cast<int32_t>(bytes);
    return bytes / size;
}

// A target outside the data moves the position to the nearer end and answers -1, so later reads
// still start within the bytes. The end itself is a valid target, and reads there give 0.
int OggMemory_Seek(void* source, int64_t offset, int whence)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    int64_t position = 0;
    bool overflow = false;
    switch (whence) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        overflow = __builtin_add_overflow(static_cast<int64_t>(memory->position), offset, &position);
        break;
    case SEEK_END:
        // The offset counts back from the end here: size 100 and offset 10 give position 90.
        overflow = __builtin_sub_overflow(static_cast<int64_t>(memory->size), offset, &position);
        break;
    default:
        return -1;
    }
    // A sum too large for 64 bits is replaced by the extreme on the side it left, so the range
    // checks below treat it like any other target outside the data.
    if (overflow)
        position = offset > 0 ? INT64_MAX : INT64_MIN;
    if (overflow && whence == SEEK_END)
        position = offset > 0 ? INT64_MIN : INT64_MAX;
    if (position > memory->size) {
        memory->position = memory->size;
        return -1;
    }
    if (position < 0) {
        memory->position = 0;
        return -1;
    }
    memory->position = static_cast<int32_t>(position);
    return 0;
}

// The bytes are only borrowed from the sound, so ov_clear has nothing to release through this
// callback.
int OggMemory_Close(void*)
{
    return 0;
}

long OggMemory_Tell(void* source)
{
    return static_cast<OggMemorySource*>(source)->position;
}

// Channels ---------------------------------------------------------------------

SOggChannel::~SOggChannel()
{
    // The worker loop closes its channels as it ends, which takes the buffers off the source;
    // OpenAL refuses to delete buffers still attached to one. A channel that never went through
    // Create, as in ProbeInfo, has no buffers to delete.
    CloseDecoder();
    if (buffersMade)
        HostAudio_DeleteBuffers(2, buffers);
}

void SOggChannel::Create(COggWorker* worker, uint32_t sourceName, int32_t voice)
{
    owner = worker;
    source = sourceName;
    voiceIndex = voice;
    // Takes any error left by earlier calls, so that the check after alGenBuffers reports that
    // call alone.
    if (HostAudio_TakeError() != 0)
        worker->Message("SOggChannel before alGenBuffers\n");
    HostAudio_GenBuffers(2, buffers);
    if (HostAudio_TakeError() != 0)
        worker->Message("SOggChannel alGenBuffers\n");
    buffersMade = true;
    // Holds two halves of OGG_BUFFER_BYTES each; currentHalf selects the one Decode writes.
    pcm = std::make_unique<uint8_t[]>(OGG_PCM_BYTES);
}

// Opens the sound from its file or from its compressed bytes, whichever fileStream selects. On
// failure the decoder stays null, which the other methods take as nothing open.
bool SOggChannel::OpenDecoder(CAudioSound* target)
{
    CloseDecoder();
    if (target == nullptr)
        return false;
    auto* file = new OggVorbis_File{};
    if (target->fileStream) {
        FILE* handle = std::fopen(target->resolvedPath.c_str(), "rb");
        if (handle == nullptr) {
            owner->Message("Could not open Ogg file %s\n", target->resolvedPath.c_str());
            delete file;
            return false;
        }
        if (int error = OpenOggFile(handle, file); error != 0) {
            owner->Message("ov_open error %d\n", error);
            delete file;
            return false;
        }
    } else {
        // The decoder keeps the address of `memory`, and `memory` only points at the sound's
        // bytes. The channel must therefore not move, and the bytes must stay in place, while the
        // decoder is open.
        memory.data = target->compressedData;
        memory.size = target->compressedData != nullptr ? std::max(target->compressedSize, 0) : 0;
        memory.position = 0;
        if (int error = ov_open_callbacks(&memory, file, nullptr, 0, MEMORY_CALLBACKS); error != 0) {
            owner->Message("ov_open_callbacks error %d\n", error);
            delete file;
            return false;
        }
    }
    decoder = file;
    vorbis_info* info = ov_info(decoder, -1);
    streamChannels = info != nullptr ? info->channels : 1;
    streamRate = info != nullptr ? static_cast<int32_t>(info->rate) : 44100;
    return true;
}

// ov_clear also closes the file of a file stream. Calling this twice is harmless, since the
// pointer is cleared.
void SOggChannel::CloseDecoder()
{
    if (decoder == nullptr)
        return;
    ov_clear(decoder);
    delete decoder;
    decoder = nullptr;
}

// Leaves `busy` alone: when a play replaces an open stream, the flag already belongs to the new
// play. Where playing really ends, callers add ClearBusy.
void SOggChannel::Close()
{
    if (source != 0) {
        HostAudio_SourceStop(source);
        Ogg_UnqueueAll(source);
    }
    CloseDecoder();
    state = OGG_STATE_IDLE;
    buffersPlayed = 0;
}

// Fills the current half and answers the bytes decoded, 0 at the end of the stream or -1 on a read
// error. ov_read gives small pieces, hence the loop. When a looping stream ends with 1000 bytes
// still missing, they come from its start, so the repeat falls inside a buffer without a gap.
int32_t SOggChannel::Decode(bool loop)
{
    if (decoder == nullptr)
        return 0;
    auto* half = reinterpret_cast<char*>(pcm.get() + static_cast<ptrdiff_t>(currentHalf) * OGG_BUFFER_BYTES);
    int32_t have = 0;
    bool readSinceRewind = true;
    while (have < OGG_BUFFER_BYTES) {
        int bitstream = 0;
        long got = ov_read(decoder, half + have, OGG_BUFFER_BYTES - have, &bitstream);
        if (got > 0) {
            have += static_cast<int32_t>(got);
            readSinceRewind = true;
            continue;
        }
        if (got < 0) {
            owner->Message("ov_read error: %d\n", static_cast<int>(got));
            return -1;
        }
        // A looping stream that gives nothing after a rewind holds no
        // samples: stop here rather than rewind for ever.
        if (!loop || !readSinceRewind)
            break;
        if (int error = ov_raw_seek(decoder, 0); error != 0) {
            owner->Message("ov_raw_seek error %d\n", error);
            break;
        }
        readSinceRewind = false;
    }
    return have;
}

// Callers see 0 both for the end and for a read error, and must not queue the buffer then. The
// half is switched only after the upload, because Decode and the upload must use the same one.
int32_t SOggChannel::FillBuffer(uint32_t buffer, bool loop)
{
    int32_t bytes = Decode(loop);
    if (bytes > 0) {
        const uint8_t* half = pcm.get() + static_cast<ptrdiff_t>(currentHalf) * OGG_BUFFER_BYTES;
        HostAudio_BufferData16(buffer, streamChannels, half, bytes, streamRate);
    }
    currentHalf ^= 1;
    return std::max(bytes, 0);
}

// `busy` is shared between threads: PlaySound sets it, the worker clears it here and Busy reads
// it, each under the owner's mutex.
void SOggChannel::ClearBusy()
{
    owner->mutex.Lock();
    busy = 0;
    owner->mutex.Unlock();
}

void SOggChannel::Start(bool loop, int32_t milliseconds)
{
    if (!OpenDecoder(sound))
        return;
    state = loop ? OGG_STATE_LOOPING : OGG_STATE_PLAYING;
    buffersPlayed = 0;
    // A source that last played a whole sound still has that buffer attached, and OpenAL refuses
    // to queue others on it until it is detached.
    HostAudio_SourceSetInt(source, HostSourceInt::Buffer, 0);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        owner->Message("AL Error %x detaching buffer\n", static_cast<unsigned>(error));
    // Looping is done by Decode. A looping source would repeat its queue and never report a buffer
    // as played, so nothing would be refilled.
    HostAudio_SourceSetInt(source, HostSourceInt::Looping, 0);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        owner->Message("AL Error %x set looping to false\n", static_cast<unsigned>(error));
    // This decoder's ov_time_seek counts in milliseconds, not seconds.
    if (milliseconds > 0)
        ov_time_seek(decoder, milliseconds);
    QueueAndPlay(loop);
}

// Expects both buffers to be off the source, as Start and Seek arrange. A stream that gives
// nothing at all closes the channel and ends its busy state.
bool SOggChannel::QueueAndPlay(bool loop)
{
    currentHalf = 0;
    if (FillBuffer(buffers[0], loop) == 0) {
        Close();
        ClearBusy();
        return false;
    }
    int32_t second = FillBuffer(buffers[1], loop);
    // A short sound may fit in the first buffer; the empty second one is then left out. Update
    // finds the end when it tries to refill the first.
    HostAudio_SourceQueueBuffers(source, second > 0 ? 2 : 1, buffers);
    HostAudio_SourcePlay(source);
    return true;
}

void SOggChannel::Seek(int32_t milliseconds)
{
    if (decoder == nullptr)
        return;
    // Stopping the source loses its pause, so it is noted here and restored once the new position
    // is queued.
    bool paused = HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PAUSED;
    HostAudio_SourceStop(source);
    Ogg_UnqueueAll(source);
    buffersPlayed = 0;
    ov_time_seek(decoder, std::max(milliseconds, 0));
    if (!QueueAndPlay(state == OGG_STATE_LOOPING))
        return;
    HostAudio_SourceSetInt(source, HostSourceInt::SampleOffset, 0);
    if (paused)
        HostAudio_SourcePause(source);
}

// Run calls this once a period for each channel that is not idle; `loop` comes from the channel's
// state.
void SOggChannel::Update(bool loop)
{
    int32_t processed = HostAudio_SourceGetInt(source, HostSourceInt::BuffersProcessed);
    for (; processed > 0; processed--) {
        uint32_t buffer = 0;
        if (HostAudio_SourceUnqueueBuffers(source, 1, &buffer) != 1 || buffer == 0)
            break;
        buffersPlayed++;
        // With nothing more to decode, the state only becomes finished: the other buffer may still
        // be sounding, so closing waits until the source has stopped.
        if (FillBuffer(buffer, loop) == 0)
            state = OGG_STATE_FINISHED;
        else
            HostAudio_SourceQueueBuffers(source, 1, &buffer);
    }
    if (HostAudio_SourceGetInt(source, HostSourceInt::State) != HOST_SOURCE_STOPPED)
        return;
    if (state == OGG_STATE_FINISHED) {
        Close();
        ClearBusy();
    } else {
        // The source ran dry before its refill. The played buffers were taken off above, so it
        // goes on with the newly filled ones.
        HostAudio_SourcePlay(source);
    }
}

// Workers ----------------------------------------------------------------------

COggWorker::COggWorker() = default;

COggWorker::~COggWorker()
{
    Shutdown();
}

// Formats into a local line before locking, to hold the mutex briefly. Lines longer than
// OGG_MESSAGE_LINE are cut, and text beyond OGG_MESSAGE_ROOM - 1 is dropped until TakeMessages
// empties the store.
void COggWorker::Message(const char* format, ...)
{
    char line[OGG_MESSAGE_LINE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    mutex.Lock();
    size_t room = static_cast<size_t>(OGG_MESSAGE_ROOM - 1);
    if (messages.size() < room)
        messages.append(line, std::min(std::strlen(line), room - messages.size()));
    messagePending = true;
    mutex.Unlock();
}

std::string COggWorker::TakeMessages()
{
    mutex.Lock();
    std::string taken;
    if (messagePending)
        taken.swap(messages);
    messagePending = false;
    mutex.Unlock();
    return taken;
}

// Call with the mutex held. Clearing each command makes it run once, and the copied sound and time
// let the worker go on unlocked while the game posts the next command. Seconds become whole
// milliseconds: 1.5 gives 1500.
void COggWorker::TakeCommands()
{
    for (size_t i = 0; i < channels.size(); i++) {
        SOggChannel& channel = *channels[i];
        commandCopies[i] = channel.command;
        channel.sound = channel.pendingSound;
        channel.startMilliseconds = static_cast<int32_t>(channel.startSeconds * 1000.0f);
        channel.command = 0;
    }
}

// The thread must have ended before the channels are cleared, because Run holds references into
// them. A second call finds nothing started and does no harm.
void COggWorker::Shutdown()
{
    if (started) {
        mutex.Lock();
        quitRequest = true;
        mutex.Unlock();
        thread.WaitForExit();
        started = false;
    }
    channels.clear();
    commandCopies.clear();
}

bool COggThread::Create(int32_t threadIndex, int32_t threadCount, int32_t channelsPerThread)
{
    index = threadIndex;
    int32_t sources = Audio_GetChannelCount();
    channels.clear();
    for (int32_t k = 0; k < channelsPerThread; k++) {
        // Sources are dealt out in turn. With 3 threads and 8 sources, thread 2 gets 2, 5 and 8;
        // as 8 does not exist, that channel gets source 0 and voice -1. PlaySound and FindChannel
        // reverse this with sourceIndex % threadCount and sourceIndex / threadCount.
        int32_t sourceIndex = threadIndex + k * threadCount;
        bool used = sourceIndex < sources;
        auto channel = std::make_unique<SOggChannel>();
        channel->Create(this, used ? Audio_SourceName(sourceIndex) : 0, used ? sourceIndex : -1);
        channels.push_back(std::move(channel));
    }
    // Must match the channels in number before the thread starts, as TakeCommands writes by
    // channel index.
    commandCopies.assign(channels.size(), 0);
    quitRequest = false;
    if (!thread.Start(WorkerProc, this)) {
        DebugConsole->Output("Error %d creating ogg thread\n", thread.LastError());
        // With the channels cleared and `started` still false, the next Worker call tries again.
        channels.clear();
        commandCopies.clear();
        return false;
    }
    started = true;
    return true;
}

void COggThread::Run()
{
    for (;;) {
        int64_t periodStart = TimerMicroseconds();
        mutex.Lock();
        bool quit = quitRequest;
        TakeCommands();
        mutex.Unlock();
        if (quit)
            break;

        for (size_t i = 0; i < channels.size(); i++) {
            SOggChannel& channel = *channels[i];
            uint8_t command = commandCopies[i];
            if (command == 0 && channel.state == OGG_STATE_IDLE)
                continue;
            // Stop wins over a seek added to it after it was posted.
            bool stop = (command & OGG_COMMAND_STOP) != 0;
            bool play = !stop && (command & OGG_COMMAND_PLAY) != 0;
            // A new play drops the old stream first. A stop on a channel with nothing open skips
            // this but still clears `busy` below.
            if ((play || stop) && channel.IsOpen())
                channel.Close();
            if (stop)
                channel.ClearBusy();
            else if (play)
                channel.Start((command & OGG_COMMAND_LOOP) != 0,
                              (command & OGG_COMMAND_SEEK) != 0 ? channel.startMilliseconds : 0);
            else if ((command & OGG_COMMAND_SEEK) != 0)
                channel.Seek(channel.startMilliseconds);
            if (channel.state != OGG_STATE_IDLE)
                channel.Update(channel.state == OGG_STATE_LOOPING);
        }

        periods++;
        int64_t elapsed = (TimerMicroseconds() - periodStart) / 1000;
        // Sleeps only for the rest of the period: after 3 ms of work, OGG_PERIOD_MS - 3 remain. A
        // period that overran goes straight on.
        if (elapsed < OGG_PERIOD_MS)
            EngineThread::Sleep(static_cast<int32_t>(OGG_PERIOD_MS - elapsed));
    }
    // On quitting, each channel is taken off its source and its busy flag cleared, so nobody waits
    // on a sound that will not end.
    for (auto& channel : channels) {
        if (channel->IsOpen() || channel->state != OGG_STATE_IDLE)
            channel->Close();
        channel->ClearBusy();
    }
}

// The player -------------------------------------------------------------------

COggAudio::COggAudio() = default;

COggAudio::~COggAudio()
{
    Shutdown();
}

// Makes the workers without starting them; Worker starts each one when a source of its share is
// first used.
void COggAudio::Init(int32_t threadTotal, int32_t channels)
{
    Shutdown();
    threadCount = std::max(threadTotal, 1);
    channelCount = std::max(channels, 0);
    for (int32_t t = 0; t < threadCount; t++)
        threads.push_back(std::make_unique<COggThread>());
}

// Rounds up so that each source has a channel: 8 sources on 3 threads give (8 + 2) / 3 = 3. It is
// 0 before Init.
int32_t COggAudio::ChannelsPerThread() const
{
    return threadCount > 0 ? (channelCount + threadCount - 1) / threadCount : 0;
}

COggThread* COggAudio::Worker(int32_t sourceIndex)
{
    if (threadCount <= 0 || sourceIndex < 0 || sourceIndex >= channelCount)
        return nullptr;
    COggThread* thread = threads[static_cast<size_t>(sourceIndex % threadCount)].get();
    if (!thread->started && !thread->Create(sourceIndex % threadCount, threadCount, ChannelsPerThread()))
        return nullptr;
    return thread;
}

// Like Worker, but never starts a thread, so asking whether a source is busy costs no more than a
// lookup.
SOggChannel* COggAudio::FindChannel(int32_t sourceIndex)
{
    if (threadCount <= 0 || sourceIndex < 0 || sourceIndex >= channelCount)
        return nullptr;
    COggThread* thread = threads[static_cast<size_t>(sourceIndex % threadCount)].get();
    size_t k = static_cast<size_t>(sourceIndex / threadCount);
    if (!thread->started || k >= thread->channels.size())
        return nullptr;
    return thread->channels[k].get();
}

// Answers the channel's place within its worker, not the source index, or -1 when nothing could be
// posted. With a sync group the sound goes to that group and sourceIndex is not used. Only the
// pointer is posted, so the sound must outlive its playing.
int32_t COggAudio::PlaySound(int32_t sourceIndex, CAudioSound* sound, bool loop, float startOffset, int32_t syncGroup)
{
    if (sound == nullptr)
        return -1;
    if (sound->fileStream && sound->resolvedPath.empty()) {
        DebugConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n", sound->fileName.c_str());
        return -1;
    }
    if (syncGroup != -1)
        return AddToSyncGroup(syncGroup, sound);
    COggThread* thread = Worker(sourceIndex);
    if (thread == nullptr)
        return -1;
    int32_t k = sourceIndex / threadCount;
    SOggChannel& channel = *thread->channels[static_cast<size_t>(k)];
    thread->mutex.Lock();
    uint8_t command = OGG_COMMAND_PLAY | (loop ? OGG_COMMAND_LOOP : 0);
    if (startOffset > 0.0f)
        command |= OGG_COMMAND_SEEK;
    // Replaces whatever was waiting, so a play posted after a stop in the same period wins.
    channel.command = command;
    channel.startSeconds = startOffset > 0.0f ? startOffset : 0.0f;
    channel.pendingSound = sound;
    channel.busy = 1;
    channel.buffersPlayed = 0;
    thread->mutex.Unlock();
    return k;
}

void COggAudio::Stop(int32_t sourceIndex)
{
    COggThread* thread = Worker(sourceIndex);
    if (thread == nullptr)
        return;
    thread->mutex.Lock();
    // Replaces a play not yet taken up, which then never starts. The channel stays busy until the
    // worker has carried out the stop.
    thread->channels[static_cast<size_t>(sourceIndex / threadCount)]->command = OGG_COMMAND_STOP;
    thread->mutex.Unlock();
}

void COggAudio::Seek(int32_t sourceIndex, float seconds)
{
    COggThread* thread = Worker(sourceIndex);
    if (thread == nullptr)
        return;
    thread->mutex.Lock();
    SOggChannel& channel = *thread->channels[static_cast<size_t>(sourceIndex / threadCount)];
    // Added to the waiting command rather than replacing it: a play posted in the same period then
    // starts at this time.
    channel.command |= OGG_COMMAND_SEEK;
    channel.startSeconds = seconds;
    thread->mutex.Unlock();
}

void COggAudio::Pause(int32_t sourceIndex)
{
    uint32_t source = Audio_SourceName(sourceIndex);
    // Acts on the source directly. Update leaves a paused source paused, since it restarts only
    // stopped ones.
    if (HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PLAYING)
        HostAudio_SourcePause(source);
}

void COggAudio::Resume(int32_t sourceIndex)
{
    uint32_t source = Audio_SourceName(sourceIndex);
    // Playing a source that already plays would start it over, hence the check for paused.
    if (HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PAUSED)
        HostAudio_SourcePlay(source);
}

void COggAudio::Tick()
{
    for (auto& thread : threads) {
        if (!thread->started)
            continue;
        std::string text = thread->TakeMessages();
        if (!text.empty())
            DebugConsole->Output("(%d): %s", thread->index, text.c_str());
    }
}

bool COggAudio::Busy(int32_t sourceIndex)
{
    SOggChannel* channel = FindChannel(sourceIndex);
    if (channel == nullptr)
        return false;
    COggWorker* owner = channel->owner;
    owner->mutex.Lock();
    bool busy = channel->busy != 0;
    owner->mutex.Unlock();
    return busy;
}

// Opens the sound just long enough to record its format and length. For a file stream it also
// finds the path, without which PlaySound refuses the sound.
void COggAudio::ProbeInfo(CAudioSound* sound)
{
    if (sound == nullptr)
        return;
    if (sound->fileStream && sound->resolvedPath.empty()) {
        std::string path = MapBundlePath(sound->fileName.c_str(), RESOLVED_PATH_ROOM);
        if (ExistsInBundle(sound->fileName.c_str()))
            sound->resolvedPath = path;
        else {
            DebugConsole->Output("can't find file for %s at %s\n", sound->fileName.c_str(), path.c_str());
            return;
        }
    }
    // A worker of its own for the probe's messages, which are logged here.
    COggThread probe;
    // Never given a source or buffers: opening needs only an owner to take the messages.
    SOggChannel channel;
    channel.owner = &probe;
    bool opened = channel.OpenDecoder(sound);
    if (std::string text = probe.TakeMessages(); !text.empty())
        DebugConsole->Output("%s", text.c_str());
    if (!opened)
        return;
    int64_t total = ov_pcm_total(channel.decoder, -1);
    sound->sampleRate = channel.streamRate;
    sound->channels = channel.streamChannels;
    sound->totalSamples = total;
    // 88200 samples at 44100 give 2 seconds. An unknown length is negative and is recorded as 0
    // seconds.
    sound->length = total >= 0 && channel.streamRate > 0
                        ? static_cast<float>(static_cast<double>(total) / channel.streamRate)
                        : 0.0f;
    channel.CloseDecoder();
}

void COggAudio::Shutdown()
{
    for (auto& thread : threads)
        thread->Shutdown();
    threads.clear();
    // With no threads counted, Worker and FindChannel answer null before they index the emptied
    // list.
    threadCount = 0;
    for (auto& group : syncGroups) {
        if (group != nullptr)
            group->Shutdown();
    }
    syncGroups.clear();
}

// Whole sounds -----------------------------------------------------------------

OggMemoryDecoder::OggMemoryDecoder() = default;

OggMemoryDecoder::~OggMemoryDecoder()
{
    if (m_file != nullptr) {
        ov_clear(m_file);
        delete m_file;
    }
}

// The decoder keeps the address of m_memory, so this object must stay where it is, and the data in
// place, until it is destroyed.
int OggMemoryDecoder::Open(const uint8_t* data, int32_t size)
{
    m_memory.data = data;
    m_memory.size = data != nullptr ? std::max(size, 0) : 0;
    m_memory.position = 0;
    auto* file = new OggVorbis_File{};
    if (int error = ov_open_callbacks(&m_memory, file, nullptr, 0, MEMORY_CALLBACKS); error != 0) {
        delete file;
        return error;
    }
    m_file = file;
    vorbis_info* info = ov_info(m_file, -1);
    m_channels = info != nullptr ? info->channels : 1;
    m_rate = info != nullptr ? static_cast<int32_t>(info->rate) : 44100;
    return 0;
}

int64_t OggMemoryDecoder::PcmTotal()
{
    return m_file != nullptr ? ov_pcm_total(m_file, -1) : OV_EINVAL;
}

// Reads until `room` is full, the stream ends or an error comes; the bytes before an error still
// count. readError is 0 at a normal end and negative on an error.
size_t OggMemoryDecoder::Read(uint8_t* destination, size_t room, int32_t* readError)
{
    *readError = 0;
    size_t have = 0;
    while (m_file != nullptr && have < room) {
        int bitstream = 0;
        // At most 1 MiB is asked for at a time, which keeps the size within an int.
        int ask = static_cast<int>(std::min<size_t>(room - have, 1u << 20));
        long got = ov_read(m_file, reinterpret_cast<char*>(destination + have), ask, &bitstream);
        if (got <= 0) {
            *readError = static_cast<int32_t>(got);
            break;
        }
        have += static_cast<size_t>(got);
    }
    return have;
}

bool Ogg_FileOpens(const std::string& path)
{
    FILE* handle = std::fopen(path.c_str(), "rb");
    if (handle == nullptr)
        return false;
    OggVorbis_File file{};
    if (OpenOggFile(handle, &file) != 0)
        return false;
    ov_clear(&file);
    return true;
}

// Answers a new buffer that the caller must delete, or 0 when the sound has no data or cannot be
// opened, measured or given memory.
uint32_t DecompressOgg(CAudioSound* sound)
{
    if (sound == nullptr || sound->compressedData == nullptr || sound->compressedSize <= 0)
        return 0;
    const char* name = sound->fileName.c_str();
    DebugConsole->Output("Decoding ogg %s ...\n", name);
    OggMemoryDecoder decoder;
    if (int error = decoder.Open(sound->compressedData, sound->compressedSize); error != 0) {
        DebugConsole->Output("Error %d opening ogg stream for %s\n", error, name);
        return 0;
    }
    int64_t total = decoder.PcmTotal();
    // 88200 stereo samples need 352800 bytes. The result must fit an int32_t, the type in which
    // the upload takes its size.
    int64_t expected = total * FrameBytes(decoder.Channels());
    // A stream without a known length, or longer than one buffer can hold,
    // cannot be decoded whole.
    if (total < 0 || expected > INT32_MAX) {
        DebugConsole->Output("Ogg stream %s cannot be decoded whole (length %lld)\n", name,
                             static_cast<long long>(total));
        return 0;
    }
    // At least one byte is asked for, so an empty stream still gets a valid block, and a failed
    // allocation gives null here instead of throwing.
    std::unique_ptr<uint8_t[]> pcm(new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(expected, 1))]);
    if (pcm == nullptr) {
        DebugConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                             static_cast<int32_t>(expected), name);
        return 0;
    }
    int32_t readError = 0;
    size_t got = decoder.Read(pcm.get(), static_cast<size_t>(expected), &readError);
    if (readError < 0)
        DebugConsole->Output("ov_read error: %d\n", readError);
    if (static_cast<int64_t>(got) != expected)
        DebugConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int32_t>(got),
                             static_cast<int32_t>(expected));
    uint32_t buffer = 0;
    HostAudio_GenBuffers(1, &buffer);
    // Uploads what was really decoded, so a stream that broke off early gives a shorter sound
    // rather than one with unset bytes at its end.
    HostAudio_BufferData16(buffer, decoder.Channels(), pcm.get(), static_cast<int32_t>(got), decoder.Rate());
    Audio_CheckError("DecompressOgg: alBufferData");
    return buffer;
}
