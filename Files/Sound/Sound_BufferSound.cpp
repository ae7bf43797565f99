// Buffer sounds and play queues: PCM from script buffers.
//
// A queued buffer moves: script buffer -> buffer sound (its bytes copied
// into an AL buffer) -> queued on the queue's source -> played -> taken off
// the queue, the buffer sound freed, and the Audio Playback event hands the
// script buffer's id back to the script.
#include "Files/Sound/Sound_BufferSound.h"
#include "Files/Async/Async_Requests.h"
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Support/Support_DsMap.h"
#include "Host/Audio/Audio_Host.h"

#include <algorithm>
#include <memory>

namespace {

// Turns ranges of script buffers into sounds with their own AL buffers, and feeds such sounds one
// after another to a queue's source. Both kinds live in engine tables where slot number plus a
// base is the id, so a slot that is freed and taken again brings its old id back.
// Audio_QueueBuffer makes a buffer sound in the format stored by Audio_CreatePlayQueue and appends
// it to the queue's voice; Audio_UnqueueProcessed later takes it off and frees it. A buffer sound
// holds one user on its script buffer until it is freed or Audio_ReleaseBufferUsers runs.
constexpr size_t BUFFER_SOUND_TABLE_STEP = 16;
constexpr float QUEUE_PRIORITY = 10.0f;

bool KnownDataType(int32_t dataType)
{
    return dataType == AUDIO_PCM_U8 || dataType == AUDIO_PCM_S16;
}

bool KnownLayout(int32_t layout)
{
    // The range test relies on the layout constants being consecutive, 0 to 2.
    return layout >= AUDIO_LAYOUT_MONO && layout <= AUDIO_LAYOUT_3D;
}

// The first empty slot of the table, which grows by `step` slots when full.
size_t TakeSlot(std::vector<std::unique_ptr<CAudioSound>>& table, size_t step)
{
    for (size_t slot = 0; slot < table.size(); slot++) {
        if (table[slot] == nullptr)
            return slot;
    }
    size_t slot = table.size();
    // Growing moves the unique_ptrs but not the sounds they own, so pointers to sounds stay valid
    // while references to table entries do not.
    table.resize(table.size() + step);
    return slot;
}

// The entry of an id in a table, or the table's end for none.
size_t SlotOf(const std::vector<std::unique_ptr<CAudioSound>>& table, int32_t id, int32_t base)
{
    // Unsigned subtraction lets one comparison refuse ids on both sides of the table: with base
    // 100000, id 100003 gives index 3, while id 99999 wraps to 4294967295 and fails the size test.
    uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(base);
    if (index >= table.size() || table[index] == nullptr)
        return table.size();
    return index;
}

// The queue's own voice: the one it took, while it still plays the queue.
CAudioVoice* QueueVoice(CAudioSound* queue, int32_t id)
{
    // The stored pointer alone proves nothing, because the voice may have gone on to another
    // sound; only a matching soundId shows that it still belongs to this queue.
    CAudioVoice* voice = queue->queueVoice;
    if (voice != nullptr && voice->soundId == id)
        return voice;
    return nullptr;
}

CAudioVoice* TakeQueueVoice(CAudioSound* queue, int32_t id)
{
    CAudioVoice* voice = AllocateVoice(id, QUEUE_PRIORITY);
    if (voice == nullptr)
        return nullptr;
    voice->voiceId = Audio_TakeVoiceId();
    // QueueVoice recognises the voice by this id. Without it, the next Audio_QueueBuffer would
    // take a second voice and split the queue over two sources.
    voice->soundId = id;
    voice->gain = 1.0f;
    voice->gainFadeStep = 0.0f;
    voice->gainFadeFrames = 0;
    voice->listenerMask = Audio_GetListenerMask();
    voice->loop = false;
    voice->priority = QUEUE_PRIORITY;
    Audio_SetUnplacedSource(Audio_VoiceSource(voice), queue->gain, queue->pitch);
    queue->queueVoice = voice;
    return voice;
}

} // namespace

// Buffer sounds ----------------------------------------------------------------

int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t dataType, int32_t rate, int32_t offset, int32_t length,
                                int32_t layout)
{
    if (!KnownDataType(dataType)) {
        ShowError("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        DebugConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferId);
        return -1;
    }
    int32_t used = buffer->GetUsedSize();
    if (used <= 0) {
        DebugConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferId);
        return -1;
    }
    // Out-of-range rates are adjusted rather than refused: 96000 becomes 48000, and 500 becomes
    // 1000.
    rate = std::clamp(rate, AUDIO_PCM_MIN_RATE, AUDIO_PCM_MAX_RATE);
    if (!KnownLayout(layout)) {
        ShowError("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    offset = std::max(offset, 0);
    // A negative length, and any range that is not wholly inside the used
    // data (an offset at or past its end included), is refused.
    int64_t bytes = length == 0 ? static_cast<int64_t>(used) - offset : length;
    // With 100 used bytes, offset 40 and length 0 give 60 bytes; offset 100 and length 0 give 0
    // and are refused, as are offset 90 and length 20, which end at 110. The 64-bit sum keeps a
    // huge offset plus length from wrapping round into range.
    if (length < 0 || bytes <= 0 || static_cast<int64_t>(offset) + bytes > used) {
        DebugConsole->Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", offset,
            length);
        return -1;
    }

    bool stereo = layout == AUDIO_LAYOUT_STEREO;
    // Anything but U8 counts as 16-bit here, which holds only because KnownDataType has already
    // refused other types. A new type needs both places changed.
    int32_t bits = dataType == AUDIO_PCM_U8 ? 8 : 16;
    int32_t frameBytes = (bits / 8) * (stereo ? 2 : 1);
    auto sound = std::make_unique<CAudioSound>();
    uint32_t alBuffer = 0;
    HostAudio_GenBuffers(1, &alBuffer);
    Audio_CheckError("Audio_CreateBufferSound(1)");
    // The cast loses nothing, since the range check keeps bytes no larger than the 32-bit used
    // size.
    HostAudio_BufferDataPcm(alBuffer, bits, stereo ? 2 : 1, buffer->GetData() + offset, static_cast<int32_t>(bytes),
                            rate);
    Audio_CheckError("Audio_CreateBufferSound(2)");
    sound->alBuffer = alBuffer;
    sound->channels = stereo ? 2 : 1;
    sound->sampleRate = rate;
    // Seconds are bytes over bytes per second: 176400 bytes of 16-bit stereo at 44100 Hz have
    // 4-byte frames, so 176400 / (44100 * 4) = 1.0.
    sound->length = static_cast<float>(static_cast<double>(bytes) / (static_cast<double>(rate) * frameBytes));
    sound->bufferId = bufferId;
    // Taken only after every refusal above has returned, so a failed call leaves no user behind.
    // Audio_FreeBufferSound or Audio_ReleaseBufferUsers gives it back.
    buffer->AddUser();

    size_t slot = TakeSlot(AudioEngine.bufferSounds, BUFFER_SOUND_TABLE_STEP);
    AudioEngine.bufferSounds[slot] = std::move(sound);
    return AUDIO_BUFFER_SOUND_BASE + static_cast<int32_t>(slot);
}

int32_t Audio_FreeBufferSound(int32_t id)
{
    auto& table = AudioEngine.bufferSounds;
    size_t slot = SlotOf(table, id, AUDIO_BUFFER_SOUND_BASE);
    if (slot == table.size())
        return 0;
    // Voices go first because AL refuses to delete a buffer that is still attached to a source. A
    // queue's voice carries the queue's id, not this one, so it is not stopped here.
    for (auto& voice : AudioEngine.voices) {
        if (voice->soundId == id)
            Audio_StopVoice(voice.get(), true);
    }
    CAudioSound* sound = table[slot].get();
    if (IBuffer* buffer = Buffer_Get(sound->bufferId))
        buffer->RemoveUser();
    if (sound->alBuffer != 0 && sound->alBuffer != AUDIO_NO_BUFFER)
        HostAudio_DeleteBuffer(sound->alBuffer);
    table[slot].reset();
    return 1;
}

void Audio_ReleaseBufferUsers()
{
    for (auto& sound : AudioEngine.bufferSounds) {
        if (sound == nullptr)
            continue;
        if (IBuffer* buffer = Buffer_Get(sound->bufferId))
            buffer->RemoveUser();
        // The sound stays in its table but no longer names the script buffer, whose user has just
        // been given back.
        sound->bufferId = -1;
    }
}

// Play queues --------------------------------------------------------------------

int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t rate, int32_t layout)
{
    if (!KnownLayout(layout)) {
        ShowError("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    // Type, layout and rate are settled once here, so the values Audio_QueueBuffer later passes to
    // Audio_CreateBufferSound meet its format checks and its clamp leaves the rate as it is.
    rate = std::clamp(rate, AUDIO_PCM_MIN_RATE, AUDIO_PCM_MAX_RATE);
    if (!KnownDataType(dataType)) {
        ShowError("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    auto queue = std::make_unique<CAudioSound>();
    queue->queueDataType = dataType;
    queue->queueChannelLayout = layout;
    queue->sampleRate = rate;
    queue->gain = 1.0f;
    queue->pitch = 1.0f;
    queue->isQueue = true;
    queue->alBuffer = 0;
    queue->length = 0.0f;
    size_t slot = TakeSlot(AudioEngine.queues, 1);
    AudioEngine.queues[slot] = std::move(queue);
    int32_t id = AUDIO_QUEUE_BASE + static_cast<int32_t>(slot);
    DebugConsole->Output("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueBuffer(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length)
{
    if (!Audio_Active())
        return -1;
    size_t slot = SlotOf(AudioEngine.queues, queueId, AUDIO_QUEUE_BASE);
    if (slot == AudioEngine.queues.size()) {
        DebugConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    CAudioSound* queue = AudioEngine.queues[slot].get();
    // Created before a voice is looked for, so a bad buffer or range neither takes a voice nor
    // changes the queue.
    int32_t soundId = Audio_CreateBufferSound(bufferId, queue->queueDataType, queue->sampleRate, offset, length,
                                              queue->queueChannelLayout);
    if (soundId < 0) {
        DebugConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    CAudioVoice* voice = QueueVoice(queue, queueId);
    if (voice == nullptr)
        voice = TakeQueueVoice(queue, queueId);
    if (voice == nullptr) {
        // Nothing will ever play it: the script buffer is given back now.
        Audio_FreeBufferSound(soundId);
        return -1;
    }
    uint32_t source = Audio_VoiceSource(voice);
    uint32_t alBuffer = Audio_GetSound(soundId)->alBuffer;
    HostAudio_SourceQueueBuffers(source, 1, &alBuffer);
    if (HostAudio_TakeError() != 0)
        DebugConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
    // AL does not report the buffers of a looping source as processed, so with looping on they
    // would never be taken off and handed back.
    HostAudio_SourceSetInt(source, HostSourceInt::Looping, 0);
    if (HostAudio_TakeError() != 0)
        DebugConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return voice->voiceId;
}

// Takes off the buffers that are finished at the time of the call, oldest first, frees their
// sounds and posts one event for each if the voice plays a queue. Buffers that finish during the
// loop wait for the next call, as the count is read once.
void Audio_UnqueueProcessed(CAudioVoice* voice, int32_t queueId, bool shutdown)
{
    if (voice == nullptr)
        return;
    uint32_t source = Audio_VoiceSource(voice);
    int32_t processed = HostAudio_SourceGetInt(source, HostSourceInt::BuffersProcessed);
    for (int32_t i = 0; i < processed; i++) {
        uint32_t alBuffer = 0;
        // Without a buffer name there is no sound to look up and nothing to report, so the loop
        // ends.
        if (HostAudio_SourceUnqueueBuffers(source, 1, &alBuffer) != 1)
            break;
        int32_t scriptBuffer = -1;
        auto& table = AudioEngine.bufferSounds;
        for (size_t slot = 0; slot < table.size(); slot++) {
            // AL hands back only its own buffer name, so the table is searched for the sound that
            // owns it. If none does, the event reports buffer_id -1.
            if (table[slot] != nullptr && table[slot]->alBuffer == alBuffer) {
                // Read before the free, which destroys the sound and its bufferId with it.
                scriptBuffer = table[slot]->bufferId;
                Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + static_cast<int32_t>(slot));
                break;
            }
        }
        if (Audio_IsQueueId(voice->soundId)) {
            int32_t map = CreateDsMap({{"queue_id", static_cast<double>(queueId), nullptr},
                                       {"buffer_id", static_cast<double>(scriptBuffer), nullptr},
                                       {"queue_shutdown", shutdown ? 1.0 : 0.0, nullptr}});
            PostAsyncEvent(map, ASYNC_EVENT_AUDIO_PLAYBACK);
        }
    }
}

int32_t Audio_FreePlayQueue(int32_t id)
{
    auto& table = AudioEngine.queues;
    size_t slot = SlotOf(table, id, AUDIO_QUEUE_BASE);
    if (slot == table.size())
        return 0;
    // A queue that never received a buffer has no voice, so there is nothing to hand back and only
    // the slot is emptied.
    if (CAudioVoice* voice = QueueVoice(table[slot].get(), id)) {
        // Played and stopped at once, every queued buffer counts as played.
        uint32_t source = Audio_VoiceSource(voice);
        // AL ignores a stop on a source that has never played, which would leave its buffers
        // pending; starting it first makes the stop mark them all as processed.
        HostAudio_SourcePlay(source);
        HostAudio_SourceStop(source);
        // Must run while the voice still carries the queue's id, since Audio_UnqueueProcessed
        // checks soundId before it posts an event.
        Audio_UnqueueProcessed(voice, id, true);
        Audio_StopVoice(voice, true);
    }
    table[slot].reset();
    return 1;
}
