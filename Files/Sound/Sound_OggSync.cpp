// Sync groups: the group threads that mix their layers into one source, and
// the script side that makes, fills and drives them.
#include "Files/Sound/Sound_OggSync.h"

#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Records.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/FrameClock.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t RESOLVED_PATH_ROOM = 1024;
// Layers whose sound gain is below this are neither decoded nor mixed. They stay open, and
// StepLayers brings them back to the group clock once the gain reaches it again.
constexpr float AUDIBLE_GAIN = 0.01f;
// Used where layer 0 gives no rate, both for the mix and for the track position.
constexpr int32_t DEFAULT_RATE = 44100;

// Create passes the group itself as the thread's data, which is what makes the cast valid.
int SyncProc(EngineThread* thread)
{
    static_cast<COggSyncThread*>(thread->Data())->Run();
    return 0;
}

} // namespace

// The thread must have ended before anything here is released, because Run uses the source, the
// buffers and the mix. Leaving this to the base class would be too late, as the members of this
// class are gone by then.
COggSyncThread::~COggSyncThread()
{
    Shutdown();
    if (source != 0)
        HostAudio_DeleteSources(1, &source);
    // The buffers go after the source, since OpenAL refuses to delete a buffer that is still
    // queued on one.
    HostAudio_DeleteBuffers(2, buffers);
}

bool COggSyncThread::Create(int32_t groupIndex, int32_t threadCount, int32_t channelsPerThread)
{
    (void)threadCount;
    index = groupIndex;
    capacity = channelsPerThread;
    for (int32_t k = 0; k < capacity; k++) {
        auto channel = std::make_unique<SOggChannel>();
        channel->Create(this, 0, -1);
        channels.push_back(std::move(channel));
    }
    mix = std::make_unique<uint8_t[]>(OGG_PCM_BYTES);
    HostAudio_GenSources(1, &source);
    // The source stays silent until StartGroup has queued both buffers and begun to play, and then
    // raises the gain to 1.
    HostAudio_SourceSetFloat(source, HostSourceFloat::Gain, 0.0f);
    // The mix is heard as it is, wherever the listener stands.
    HostAudio_SourceSetInt(source, HostSourceInt::Relative, 1);
    HostAudio_GenBuffers(2, buffers);
    commandCopies.assign(channels.size(), 0);
    // The thread comes last because Run uses the layers, commandCopies, the mix area and the
    // source from its first period on.
    if (!thread.Start(SyncProc, this)) {
        DebugConsole->Output("Error %d creating ogg thread\n", thread.LastError());
        channels.clear();
        commandCopies.clear();
        // With no capacity AddToSyncGroup turns every sound away, so channelCount stays 0 and
        // Audio_StartSyncGroup never raises a start request for this group.
        capacity = 0;
        return false;
    }
    started = true;
    return true;
}

// Sample frames in one half of the mix, at two bytes per sample and channel. A half of 4096 bytes
// would hold 2048 mono or 1024 stereo frames, so m_formatChannels must be settled before the clock
// is advanced by this.
int32_t COggSyncThread::BlockFrames() const
{
    return OGG_BUFFER_BYTES / (m_formatChannels * 2);
}

// A closed layer fails the IsOpen test in StepLayers and so adds nothing more to the mix until it
// is opened again.
void COggSyncThread::CloseLayer(SOggChannel& layer)
{
    layer.CloseDecoder();
    layer.state = OGG_STATE_IDLE;
    layer.stepCount = 0;
    layer.ClearBusy();
}

// Adds to what other layers have left in the half, so the half must be cleared before the first
// layer of a block. An answer of 0 means Decode gave no data, and both callers then close the
// layer.
int32_t COggSyncThread::MixLayer(SOggChannel& layer)
{
    int32_t bytes = layer.Decode(loop);
    if (bytes <= 0) {
        layer.currentHalf ^= 1;
        return 0;
    }
    int32_t samples = bytes / 2;
    auto* pcm = reinterpret_cast<const int16_t*>(layer.pcm.get() +
                                                 static_cast<ptrdiff_t>(layer.currentHalf) * OGG_BUFFER_BYTES);
    auto* out = reinterpret_cast<int16_t*>(mix.get() + static_cast<ptrdiff_t>(currentMix) * OGG_BUFFER_BYTES);
    float from = layer.lastGain;
    float to = layer.sound != nullptr ? layer.sound->gain : 1.0f;
    // The ramp avoids a click when the gain changes between blocks. From 0.2 to 0.6 over 4 samples
    // the slope is 0.1 and the factors are 0.2, 0.3, 0.4 and 0.5; the next block starts at 0.6
    // through lastGain.
    float slope = (to - from) / static_cast<float>(samples);
    for (int32_t i = 0; i < samples; i++) {
        float value = static_cast<float>(out[i]) + static_cast<float>(pcm[i]) * (from + slope * static_cast<float>(i));
        // Loud layers can add up past 16 bits and would wrap round without the clamp: 30000 plus
        // 10000 at gain 1 is 40000 and is stored as 32767. The clamp is applied after each layer,
        // not once for the whole sum.
        out[i] = static_cast<int16_t>(std::clamp(value, -32767.0f, 32767.0f));
    }
    layer.lastGain = to;
    layer.currentHalf ^= 1;
    return bytes;
}

// Expects currentMix to name a cleared half and samplesQueued to be the clock at the start of that
// block, so callers advance the clock only afterwards.
void COggSyncThread::StepLayers()
{
    for (int32_t j = 0; j < m_layers; j++) {
        SOggChannel& layer = *channels[static_cast<size_t>(j)];
        if (layer.IsOpen() && layer.sound != nullptr && layer.sound->gain >= AUDIBLE_GAIN) {
            // The clock is wrapped by the layer's own length, which keeps a shorter layer in step:
            // at clock 250000 a layer of 100000 frames belongs at 50000. Where the length is not
            // known the clock is used as it is.
            int64_t target = layer.totalSamples > 0 ? samplesQueued % layer.totalSamples : samplesQueued;
            layer.stepCount++;
            // A layer mixed in the block before is normally at the target already, so the seek is
            // spent mainly on layers that were muted and have fallen behind.
            if (ov_pcm_tell(layer.decoder) != target)
                ov_pcm_seek(layer.decoder, target);
            if (MixLayer(layer) == 0)
                layer.state = OGG_STATE_FINISHED;
        }
        if (layer.state == OGG_STATE_FINISHED)
            CloseLayer(layer);
    }
}

// Restarts the group from clock 0: empties the source, opens the layers, mixes both halves ahead,
// and only then plays. The source needs both blocks queued so that one is still playing while
// Refill replaces the other.
void COggSyncThread::StartGroup()
{
    HostAudio_SourceStop(source);
    Ogg_UnqueueAll(source);
    std::memset(mix.get(), 0, OGG_PCM_BYTES);
    samplesQueued = 0;

    // Takes the last layer with a sound, not the number of sounds: with sounds in layers 0 and 2
    // this gives 3, and layer 1 is passed over below. channelCount is not used because it belongs
    // to the main thread.
    m_layers = 0;
    for (int32_t j = 0; j < capacity; j++) {
        if (channels[static_cast<size_t>(j)]->sound != nullptr)
            m_layers = j + 1;
    }
    currentMix = 0;
    for (int32_t j = 0; j < m_layers; j++) {
        SOggChannel& layer = *channels[static_cast<size_t>(j)];
        if (layer.sound == nullptr)
            continue;
        // Starting the ramp at the current gain makes the first block play at a steady level.
        layer.lastGain = layer.sound->gain;
        if (!layer.OpenDecoder(layer.sound))
            continue;
        layer.state = OGG_STATE_LOOPING;
        layer.stepCount = 0;
        layer.totalSamples = ov_pcm_total(layer.decoder, -1);
        layer.currentHalf = 0;
        // A muted layer is left open at its beginning; StepLayers seeks it to the clock when it
        // becomes audible.
        if (layer.sound->gain < AUDIBLE_GAIN)
            continue;
        if (MixLayer(layer) == 0)
            CloseLayer(layer);
    }

    const SOggChannel& first = *channels[0];
    // Layer 0 decides the format and rate of the whole mix, and MixLayer adds samples one to one,
    // so the other layers are expected to match it. An unknown channel count is taken as mono.
    m_formatChannels = first.streamChannels == 1 || first.streamChannels <= 0 ? 1 : 2;
    m_rate = first.streamRate > 0 ? first.streamRate : DEFAULT_RATE;

    HostAudio_BufferData16(buffers[0], m_formatChannels, mix.get(), OGG_BUFFER_BYTES, m_rate);
    // The second half is mixed with the clock one block on, so that the layers' targets follow
    // directly after the first half.
    currentMix = 1;
    samplesQueued += BlockFrames();
    samplesSubmitted = samplesQueued;
    StepLayers();
    HostAudio_BufferData16(buffers[1], m_formatChannels, mix.get() + OGG_BUFFER_BYTES, OGG_BUFFER_BYTES, m_rate);
    samplesQueued += BlockFrames();

    HostAudio_SourceQueueBuffers(source, 2, buffers);
    samplesSubmitted = samplesQueued;
    HostAudio_SourcePlay(source);
    HostAudio_SourceSetFloat(source, HostSourceFloat::Gain, 1.0f);
    currentMix = 0;
}

// Handles each buffer the source has finished: takes it off, mixes the next block into the current
// half, and queues it again. The data is handed over anew each time, so a buffer is not tied to
// one half.
void COggSyncThread::Refill()
{
    int32_t processed = HostAudio_SourceGetInt(source, HostSourceInt::BuffersProcessed);
    for (; processed > 0; processed--) {
        uint32_t buffer = 0;
        if (HostAudio_SourceUnqueueBuffers(source, 1, &buffer) != 1 || buffer == 0)
            break;
        // samplesSubmitted already counts the block being made, while samplesQueued must keep the
        // old value until StepLayers has worked out its targets from it.
        samplesSubmitted = samplesQueued + BlockFrames();
        uint8_t* half = mix.get() + static_cast<ptrdiff_t>(currentMix) * OGG_BUFFER_BYTES;
        std::memset(half, 0, OGG_BUFFER_BYTES);
        StepLayers();
        HostAudio_BufferData16(buffer, m_formatChannels, half, OGG_BUFFER_BYTES, m_rate);
        currentMix ^= 1;
        samplesQueued = samplesSubmitted;
        HostAudio_SourceQueueBuffers(source, 1, &buffer);
    }
}

void COggSyncThread::Run()
{
    for (;;) {
        int64_t periodStart = TimerMicroseconds();
        // The requests are copied and cleared in one locked step, so each is acted on once, and
        // the slow decoding below runs without holding up the main thread.
        mutex.Lock();
        bool quit = quitRequest;
        bool start = startRequest, stop = stopRequest, pause = pauseRequest, resume = resumeRequest;
        startRequest = stopRequest = pauseRequest = resumeRequest = false;
        TakeCommands();
        mutex.Unlock();
        if (quit)
            break;

        int32_t state = HostAudio_SourceGetInt(source, HostSourceInt::State);
        if (start) {
            StartGroup();
            // StartGroup has changed the source, so the state read before it no longer holds for
            // the branches below.
            state = HostAudio_SourceGetInt(source, HostSourceInt::State);
        }
        if (stop) {
            HostAudio_SourceStop(source);
            Ogg_UnqueueAll(source);
            // Without layers the stopped source is not mistaken for one that ran dry and started
            // again in the next period.
            m_layers = 0;
        } else if (m_layers > 0 && state == HOST_SOURCE_STOPPED) {
            // The source ran dry: refill what it played and start it again.
            Refill();
            HostAudio_SourcePlay(source);
            failCount++;
        } else if (state == HOST_SOURCE_PLAYING) {
            Refill();
        }
        state = HostAudio_SourceGetInt(source, HostSourceInt::State);
        if (pause && state == HOST_SOURCE_PLAYING)
            HostAudio_SourcePause(source);
        else if (resume && state == HOST_SOURCE_PAUSED)
            HostAudio_SourcePlay(source);

        periods++;
        // Time spent mixing is taken off the sleep, which keeps the periods even; a period that
        // overran goes straight on to the next.
        int64_t elapsed = (TimerMicroseconds() - periodStart) / 1000;
        if (elapsed < OGG_PERIOD_MS)
            EngineThread::Sleep(static_cast<int32_t>(OGG_PERIOD_MS - elapsed));
    }
    // The decoders are closed here, on the thread that owns the layers, before it ends.
    HostAudio_SourceStop(source);
    for (auto& channel : channels) {
        if (channel->IsOpen() || channel->state != OGG_STATE_IDLE)
            CloseLayer(*channel);
    }
}

// The player's group list ------------------------------------------------------

int32_t COggAudio::CreateSyncGroup(bool looping)
{
    // The id is the first empty slot, so ids are used again: with groups 0, 1 and 2 and group 1
    // destroyed, the next group is 1. The loop flag is set before Create because the thread reads
    // it without the lock.
    auto group = std::make_unique<COggSyncThread>();
    group->loop = looping;
    size_t slot = 0;
    while (slot < syncGroups.size() && syncGroups[slot] != nullptr)
        slot++;
    if (slot == syncGroups.size())
        syncGroups.emplace_back();
    group->Create(static_cast<int32_t>(slot), threadCount, ChannelsPerThread());
    syncGroups[slot] = std::move(group);
    Audio_CheckError("Audio_CreateSyncGroup");
    return static_cast<int32_t>(slot);
}

COggSyncThread* COggAudio::SyncGroup(int32_t group)
{
    if (group < 0 || static_cast<size_t>(group) >= syncGroups.size())
        return nullptr;
    return syncGroups[static_cast<size_t>(group)].get();
}

void COggAudio::DestroySyncGroup(int32_t group)
{
    COggSyncThread* record = SyncGroup(group);
    if (record == nullptr)
        return;
    // The thread is shut down before its last messages are taken and before the group is freed.
    record->Shutdown();
    if (std::string text = record->TakeMessages(); !text.empty())
        DebugConsole->Output("%s", text.c_str());
    syncGroups[static_cast<size_t>(group)].reset();
    // The slot is already empty here, so this group no longer counts as a user. Retired sounds
    // that no remaining group refers to are freed now.
    auto& retired = AudioEngine.retiredStreams;
    retired.erase(
        std::remove_if(retired.begin(), retired.end(),
                       [this](const std::unique_ptr<CAudioSound>& sound) { return !SyncGroupsUse(sound.get()); }),
        retired.end());
}

// Both pointers are compared because a sound may be pending on a layer whose thread has not taken
// it up yet. Each group is locked only while its own layers are looked at.
bool COggAudio::SyncGroupsUse(const CAudioSound* sound)
{
    for (const auto& record : syncGroups) {
        if (record == nullptr)
            continue;
        record->mutex.Lock();
        bool used = false;
        for (int32_t k = 0; k < record->channelCount && !used; ++k) {
            const SOggChannel& channel = *record->channels[static_cast<size_t>(k)];
            used = channel.sound == sound || channel.pendingSound == sound;
        }
        record->mutex.Unlock();
        if (used)
            return true;
    }
    return false;
}

int32_t COggAudio::AddToSyncGroup(int32_t group, CAudioSound* sound)
{
    COggSyncThread* record = SyncGroup(group);
    if (record == nullptr)
        return -1;
    if (record->channelCount >= record->capacity) {
        DebugConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return -1;
    }
    // Layers are given out in order, and the index is also the answer to the script. The first
    // sound added becomes layer 0, which sets the format of the mix.
    int32_t k = record->channelCount++;
    SOggChannel& channel = *record->channels[static_cast<size_t>(k)];
    record->mutex.Lock();
    channel.command = OGG_COMMAND_PLAY;
    channel.startSeconds = 0.0f;
    channel.pendingSound = sound;
    channel.busy = 1;
    channel.buffersPlayed = 0;
    record->mutex.Unlock();
    return k;
}

// The script side --------------------------------------------------------------

namespace {

// Runs `action` on the group under its lock; nothing for no group.
template <typename Action> void UnderLock(int32_t group, Action action)
{
    COggSyncThread* record = OggAudio.SyncGroup(group);
    if (record == nullptr)
        return;
    record->mutex.Lock();
    action(*record);
    record->mutex.Unlock();
}

} // namespace

int32_t Audio_CreateSyncGroup(bool looping)
{
    if (!Audio_Active())
        return -1;
    return OggAudio.CreateSyncGroup(looping);
}

void Audio_DestroySyncGroup(int32_t group)
{
    OggAudio.DestroySyncGroup(group);
}

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId)
{
    if (!Audio_Active())
        return -1;
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr) {
        DebugConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!sound->IsStreamed()) {
        DebugConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!IsAudioGroupLoaded(sound->audioGroup)) {
        DebugConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->audioGroup);
        return -1;
    }
    // The path is kept only when the file exists, so a missing file is looked for again on the
    // next call.
    if (sound->fileStream && sound->resolvedPath.empty()) {
        std::string path = MapBundlePath(sound->fileName.c_str(), RESOLVED_PATH_ROOM);
        if (ExistsInBundle(sound->fileName.c_str()))
            sound->resolvedPath = path;
    }
    return OggAudio.PlaySound(-1, sound, false, 0.0f, group);
}

void Audio_StartSyncGroup(int32_t group)
{
    UnderLock(group, [](COggSyncThread& record) {
        // The playing flag changes with the request, not when the thread acts on it, so a query
        // right after the start already answers true. Pausing and resuming leave the flag alone.
        if (record.channelCount >= 1)
            record.startRequest = record.playing = true;
    });
}

void Audio_StopSyncGroup(int32_t group)
{
    UnderLock(group, [](COggSyncThread& record) {
        record.stopRequest = true;
        record.playing = false;
    });
}

void Audio_PauseSyncGroup(int32_t group)
{
    UnderLock(group, [](COggSyncThread& record) { record.pauseRequest = true; });
}

void Audio_ResumeSyncGroup(int32_t group)
{
    UnderLock(group, [](COggSyncThread& record) { record.resumeRequest = true; });
}

bool Audio_SyncGroupIsPlaying(int32_t group)
{
    if (!Audio_Active())
        return false;
    bool playing = false;
    UnderLock(group, [&](COggSyncThread& record) { playing = record.playing; });
    return playing;
}

float Audio_SyncGroupGetTrackPos(int32_t group)
{
    COggSyncThread* record = OggAudio.SyncGroup(group);
    if (record == nullptr)
        return -1.0f;
    CAudioSound* first = nullptr;
    if (!record->channels.empty()) {
        // The lock covers only the reading of the pointer; ProbeInfo runs after it is released, so
        // the group's thread is not held up.
        record->mutex.Lock();
        first = record->channels[0]->pendingSound;
        record->mutex.Unlock();
    }
    int32_t rate = DEFAULT_RATE;
    if (first != nullptr) {
        if (first->sampleRate <= 0)
            OggAudio.ProbeInfo(first);
        if (first->sampleRate > 0)
            rate = first->sampleRate;
    }
    int32_t offset = HostAudio_SourceGetInt(record->source, HostSourceInt::SampleOffset);
    return static_cast<float>(static_cast<double>(offset + record->samplesSubmitted.load()) / rate);
}
