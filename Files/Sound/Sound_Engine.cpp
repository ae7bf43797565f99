// The audio engine's state: start and stop, the sources and the channel
// count, the lookups of sounds and voices, and the queries on them.
#include "Files/Code/Code_Console.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_BufferSound.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Stream.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/RunState.h"

#include <algorithm>

// Holds the shared AudioEngine record and takes it through its life. Audio_Init makes the listener
// and the sources, Audio_SetChannelCount tears voices and sources down and builds new sources, and
// Audio_Quit releases sources, sounds and voices. Other sound code reaches the record through the
// lookups, which turn an id into a sound, voice or emitter and give null when there is none. The
// tables own what the lookups return, so those pointers last only as long as the entry. The
// queries build on the lookups and ask the host for the state of a source.
AudioEngineState AudioEngine;
AudioStreamServicesRecord AudioStreamServices;

void NullAudioStream_Init(int32_t, int32_t) {}

void NullAudioStream_Nothing() {}

int32_t NullAudioStream_Play(int32_t, CAudioSound*, bool, float, int32_t)
{
    return -1;
}

void NullAudioStream_Source(int32_t) {}

void NullAudioStream_Seek(int32_t, float) {}

void NullAudioStream_Sound(CAudioSound*) {}

bool NullAudioStream_Position(int32_t, int32_t*, float*)
{
    // Both outputs stay unwritten, so a caller must check the result first; Audio_GetTrackPos
    // answers 0 in this case.
    return false;
}

bool NullAudioStream_Busy(int32_t)
{
    // Every source counts as busy, so a search for an idle one finds none.
    return true;
}

namespace {

// Voice ids rise for the whole process: a restarted game goes on counting.
int32_t g_nextVoiceId = AUDIO_VOICE_BASE + 1;

constexpr int32_t STREAM_THREADS = 4;
// Gives fades a frame of 1000 / 30 = 33 ms while no room is current.
constexpr int32_t ROOM_SPEED_WITHOUT_ROOM = 30;
const char* const UNDEFINED_NAME = "<undefined>";

// An entry of a table of buffer sounds, queues or streams; the index is
// taken as an unsigned number, so ids below the base find nothing.
CAudioSound* TableEntry(const std::vector<std::unique_ptr<CAudioSound>>& table, int32_t id, int32_t base)
{
    // Both numbers are cast before the subtraction, so a low id wraps around to a huge index: id 5
    // with base 100 gives 4294967201, past the end of the table.
    uint32_t index = static_cast<uint32_t>(id) - static_cast<uint32_t>(base);
    return index < table.size() ? table[index].get() : nullptr;
}

// Drops every voice from the emitters' lists (their slots become empty)
// and from the play queues, before the voices themselves go.
void ForgetVoiceReferences()
{
    for (auto& emitter : AudioEngine.emitters) {
        if (emitter == nullptr)
            continue;
        // The voices' own emitter pointers are left as they are, so the caller must clear the
        // voice list next.
        std::fill(emitter->voices.begin(), emitter->voices.end(), nullptr);
    }
    for (auto& queue : AudioEngine.queues) {
        if (queue != nullptr)
            queue->queueVoice = nullptr;
    }
}

void DeleteSources()
{
    // OpenAL won't delete a buffer that is still attached to a source, so each source lets go of
    // its buffer before the sounds are released.
    for (uint32_t source : AudioEngine.sources)
        HostAudio_SourceSetInt(source, HostSourceInt::Buffer, 0);
    HostAudio_DeleteSources(static_cast<int32_t>(AudioEngine.sources.size()), AudioEngine.sources.data());
    AudioEngine.sources.clear();
}

void ReleaseSound(CAudioSound* sound)
{
    // Frees only the host buffer; the sound object belongs to its table.
    if (sound != nullptr && sound->alBuffer != 0 && sound->alBuffer != AUDIO_NO_BUFFER)
        HostAudio_DeleteBuffer(sound->alBuffer);
}

void ReleaseTable(std::vector<std::unique_ptr<CAudioSound>>& table)
{
    for (auto& sound : table)
        ReleaseSound(sound.get());
    table.clear();
}

} // namespace

bool Audio_NoAudio()
{
    return RunSettings.NoAudio;
}

bool Audio_Active()
{
    return GameOptions.NewAudio && !RunSettings.NoAudio;
}

int32_t Audio_System()
{
    return GameOptions.NewAudio ? 1 : 0;
}

int32_t Audio_TakeVoiceId()
{
    // Ids start above AUDIO_VOICE_BASE and only rise, so an id kept from an ended voice doesn't
    // find a newer one.
    return g_nextVoiceId++;
}

int32_t Audio_FadeFrames(int32_t milliseconds)
{
    int32_t speed = CurrentRoom != nullptr ? CurrentRoom->GetSpeed() : ROOM_SPEED_WITHOUT_ROOM;
    speed = std::max(speed, 1);
    // Whole milliseconds per frame: at speed 60 a frame is 16 ms, and 500 ms make 31 frames. Above
    // speed 1000 the inner division gives 0, so it is raised to 1. The result is at least 1, which
    // lets callers divide by it.
    int32_t frames = milliseconds / std::max(1, 1000 / speed);
    return std::max(frames, 1);
}

uint32_t Audio_SourceName(int32_t sourceIndex)
{
    // Voices without a source carry a negative index and get 0, which names no source.
    if (sourceIndex < 0 || static_cast<size_t>(sourceIndex) >= AudioEngine.sources.size())
        return 0;
    return AudioEngine.sources[static_cast<size_t>(sourceIndex)];
}

uint32_t Audio_VoiceSource(const CAudioVoice* voice)
{
    return voice != nullptr ? Audio_SourceName(voice->sourceIndex) : 0;
}

float Audio_EmitterGain(const CAudioVoice* voice)
{
    return voice->emitter != nullptr ? voice->emitter->gain : 1.0f;
}

// Engine start and stop ------------------------------------------------------

void Audio_Init(SoundHardware* device)
{
    AudioEngine.device = device;
    if (Audio_NoAudio()) {
        // Turning the option off here makes Audio_Active and Audio_System report the new audio as
        // off from now on.
        GameOptions.NewAudio = false;
        return;
    }
    if (!GameOptions.NewAudio)
        return;
    if (AudioEngine.listener == nullptr)
        AudioEngine.listener = std::make_unique<CAudioListener>();
    Audio_CreateSources(AudioEngine.channelCount);
    HostAudio_SetDistanceModel(HOST_DISTANCE_INVERSE);
    CAudioListener& listener = *AudioEngine.listener;
    listener.x = listener.y = listener.z = 0.0f;
    // Forward is +z and up is +y. OpenAL's own default looks along -z, so this has to be sent.
    const float orientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    std::copy(std::begin(orientation), std::end(orientation), listener.orientation);
    listener.Apply();
    Audio_CheckError("Audio_Init");
}

void Audio_CreateSources(int32_t count)
{
    // A negative count would turn into a huge size, so it is raised to 0 first.
    AudioEngine.sources.assign(static_cast<size_t>(std::max(count, 0)), 0);
    HostAudio_GenSources(count, AudioEngine.sources.data());
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error creating audio sources %d\n", error);
    AudioStreamServices.init(STREAM_THREADS, count);
    AudioEngine.channelCount = count;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t count)
{
    if (!Audio_Active())
        return;
    count = std::max(count, 2);
    // Leaving here matters: going on would cut off every playing sound for no change. A request
    // for 0 or 1 has already become 2.
    if (count == AudioEngine.channelCount)
        return;
    DebugConsole->Output("Audio setting channel count to %d\n", count);
    // The order counts. Sounds stop and the stream service shuts down while the sources still
    // exist, then the references to voices go, then the voices. The sound tables aren't touched,
    // so sound ids stay good, but earlier voice ids find nothing.
    Audio_StopAll(true);
    AudioStreamServices.shutdown();
    DeleteSources();
    ForgetVoiceReferences();
    AudioEngine.voices.clear();
    Audio_CreateSources(count);
}

int32_t Audio_GetChannelCount()
{
    return AudioEngine.channelCount;
}

void Audio_Quit()
{
    if (!Audio_Active())
        return;
    Audio_StopAll(true);
    AudioStreamServices.shutdown();
    FreeAudioGroups();
    ForgetVoiceReferences();
    // The sources go before the sounds and the tables below, since their buffers can be deleted
    // only once no source holds them.
    DeleteSources();
    Audio_FreeSounds();
    AudioEngine.voices.clear();
    Audio_ReleaseBufferUsers();
    ReleaseTable(AudioEngine.bufferSounds);
    ReleaseTable(AudioEngine.queues);
    ReleaseTable(AudioEngine.streams);
    ReleaseTable(AudioEngine.retiredStreams);
}

void Audio_FreeSounds()
{
    FreeAudioGroups();
    Audio_ReleaseSounds();
}

void Audio_ReleaseSounds()
{
    // The loader threads write into the sounds: they end first.
    AudioGroup_EndLoaders();
    for (AudioSoundSlot& slot : AudioEngine.sounds)
        ReleaseSound(slot.sound.get());
    AudioEngine.sounds.clear();
}

// Lookups ------------------------------------------------------------------

CAudioSound* Audio_GetSound(int32_t id)
{
    // An id inside this table ends the search even if its slot is empty, and the result is then
    // null.
    if (id >= 0 && static_cast<size_t>(id) < AudioEngine.sounds.size())
        return AudioEngine.sounds[static_cast<size_t>(id)].sound.get();
    if (CAudioSound* sound = TableEntry(AudioEngine.bufferSounds, id, AUDIO_BUFFER_SOUND_BASE))
        return sound;
    if (CAudioSound* sound = TableEntry(AudioEngine.queues, id, AUDIO_QUEUE_BASE))
        return sound;
    return TableEntry(AudioEngine.streams, id, AUDIO_STREAM_BASE);
}

CAudioVoice* Audio_GetVoice(int32_t id)
{
    for (auto& voice : AudioEngine.voices) {
        // A voice that is stopping is no longer found, so the setters that take a voice id leave
        // it alone.
        if (voice->active && voice->stopping == 0 && voice->voiceId == id)
            return voice.get();
    }
    return nullptr;
}

CAudioVoice* Audio_GetQueueVoice(int32_t id)
{
    for (auto& voice : AudioEngine.voices) {
        // Matched by sound id, because a queue's voice carries the queue's own id there.
        if (voice->stopping == 0 && voice->soundId == id)
            return voice.get();
    }
    return nullptr;
}

int32_t Audio_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < AudioEngine.sounds.size(); i++) {
        // The match is exact, and the first of several equal names wins.
        if (AudioEngine.sounds[i].sound != nullptr && AudioEngine.sounds[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool Audio_IsVoicePlaying(const CAudioVoice* voice)
{
    if (voice == nullptr || !voice->active)
        return false;
    const CAudioSound* sound = Audio_GetSound(voice->soundId);
    if (sound == nullptr)
        return false;
    // A streamed voice counts as playing for as long as it is active. Its source isn't asked,
    // because OpenAL reports it as stopped whenever the queued buffers run out.
    if (sound->IsStreamed())
        return true;
    int32_t state = HostAudio_SourceGetInt(Audio_VoiceSource(voice), HostSourceInt::State);
    return state == HOST_SOURCE_PLAYING || state == HOST_SOURCE_PAUSED;
}

bool Audio_IsVoicePaused(const CAudioVoice* voice)
{
    if (voice == nullptr || !voice->active)
        return false;
    return HostAudio_SourceGetInt(Audio_VoiceSource(voice), HostSourceInt::State) == HOST_SOURCE_PAUSED;
}

bool Audio_CheckError(const char* context)
{
    int32_t error = HostAudio_TakeError();
    if (error == 0)
        return false;
    if (context != nullptr)
        DebugConsole->Output("OpenAL error: %d (%s)\n", error, context);
    else
        DebugConsole->Output("OpenAL error: %d\n", error);
    return true;
}

int32_t Audio_SoundCount()
{
    return static_cast<int32_t>(AudioEngine.sounds.size());
}

int32_t Audio_VoiceCount()
{
    // Ended voices still in the list are counted too, so callers of Audio_VoiceAt must look at the
    // active flag.
    return static_cast<int32_t>(AudioEngine.voices.size());
}

CAudioVoice* Audio_VoiceAt(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= AudioEngine.voices.size())
        return nullptr;
    return AudioEngine.voices[static_cast<size_t>(index)].get();
}

CAudioListener* Audio_GetListener()
{
    return AudioEngine.listener.get();
}

CAudioEmitter* Audio_GetEmitter(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= AudioEngine.emitters.size())
        return nullptr;
    // May be null inside the range, as the table grows by several empty slots at a time.
    return AudioEngine.emitters[static_cast<size_t>(id)].get();
}

int32_t Audio_GetListenerMask()
{
    return AudioEngine.listenerMask;
}

// Queries ------------------------------------------------------------------

bool Audio_IsPlaying(int32_t id)
{
    if (!Audio_Active())
        return false;
    if (id >= AUDIO_VOICE_BASE)
        return Audio_IsVoicePlaying(Audio_GetVoice(id));
    for (auto& voice : AudioEngine.voices) {
        // One playing voice is enough. A voice in the middle of a soft stop still counts here,
        // while asking by its voice id gives false.
        if (voice->soundId == id && Audio_IsVoicePlaying(voice.get()))
            return true;
    }
    return false;
}

bool Audio_IsPaused(int32_t id)
{
    if (!Audio_Active())
        return false;
    if (id >= AUDIO_VOICE_BASE)
        return Audio_IsVoicePaused(Audio_GetVoice(id));
    for (auto& voice : AudioEngine.voices) {
        // True as soon as one voice of the sound is paused, even if others play on.
        if (voice->soundId == id && Audio_IsVoicePaused(voice.get()))
            return true;
    }
    return false;
}

bool Audio_Exists(int32_t id)
{
    if (Audio_NoAudio())
        return false;
    if (id >= AUDIO_VOICE_BASE)
        return Audio_IsVoicePlaying(Audio_GetVoice(id));
    // A voice exists only while it plays or is paused; for other ids just the main sound table is
    // searched.
    return id >= 0 && static_cast<size_t>(id) < AudioEngine.sounds.size() &&
           AudioEngine.sounds[static_cast<size_t>(id)].sound != nullptr;
}

int32_t Audio_GetType(int32_t id)
{
    if (Audio_NoAudio())
        return -1;
    const CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr)
        return -1;
    // Voice ids aren't turned into sound ids here, unlike in Audio_GetName.
    return sound->fileStream ? 1 : 0;
}

const char* Audio_GetName(int32_t id)
{
    if (!Audio_Active())
        return UNDEFINED_NAME;
    if (id >= AUDIO_VOICE_BASE) {
        const CAudioVoice* voice = Audio_GetVoice(id);
        id = voice != nullptr ? voice->soundId : -1;
    }
    if (id >= 0 && static_cast<size_t>(id) < AudioEngine.sounds.size() &&
        AudioEngine.sounds[static_cast<size_t>(id)].sound != nullptr)
        return AudioEngine.sounds[static_cast<size_t>(id)].name.c_str();
    return UNDEFINED_NAME;
}
