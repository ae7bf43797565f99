// Voices: handing them out by priority, starting sounds on them, the three
// ways of playing a sound, and stopping, pausing and resuming.
#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Stream.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/Audio/Audio_Host.h"

namespace {

// Room handed to MapBundlePath when a file sound's path is first worked out in Audio_StartVoice.
constexpr size_t RESOLVED_PATH_ROOM = 1024;
// AllocateVoice steals only from a voice whose priority is strictly below the new sound's, so a
// voice in a soft stop gives way to any sound above this value, provided a streamed voice meets a
// streamed sound.
constexpr float STOPPING_PRIORITY = -1000000000.0f;

// Logs `text` only when the host has an error waiting, so a call belongs right after the step it
// watches. The text goes through "%s", so a percent sign in it is not read as a format.
void LogError(const char* text)
{
    if (HostAudio_TakeError() != 0)
        DebugConsole->Output("%s", text);
}

// The start of every play path: the voice is the sound's now.
void ClaimVoice(CAudioVoice* voice, int32_t sound, bool loop, float priority)
{
    // A fresh id is taken at every claim, although the voice object and its source are reused from
    // one sound to the next.
    voice->voiceId = Audio_TakeVoiceId();
    voice->soundId = sound;
    voice->loop = loop;
    voice->priority = priority;
    // A soft stop leaves the voice's gain at 0, and TickVoices multiplies that gain into the
    // source's each frame. Without this reset a reused voice would fall silent at the next tick;
    // the cleared fade keeps an old fade from running on into the new sound.
    voice->gain = 1.0f;
    voice->gainFadeStep = 0.0f;
    voice->gainFadeFrames = 0;
}

// The sound of a play path, or the answer that path gives without one
// (`noSound` for a sound id that names none, `notLoaded` for a sound whose
// group is not loaded).
CAudioSound* PlayableSound(int32_t id, int32_t noSound, int32_t notLoaded, int32_t* answer)
{
    // `answer` is written only when null is returned, so callers read it only then. Both refusals
    // come before a voice is allocated, which means a sound that cannot play never steals a voice
    // from one that does.
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) {
        DebugConsole->Output("Error: no sound exists for soundid %d\n", id);
        *answer = noSound;
        return nullptr;
    }
    if (!IsAudioGroupLoaded(sound->audioGroup)) {
        DebugConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(id), sound->audioGroup);
        *answer = notLoaded;
        return nullptr;
    }
    return sound;
}

// Applies `action` to the voice of a voice id, or to every voice of a
// sound id.
template <typename Action> void ForVoicesOf(int32_t id, Action action)
{
    // Ids from AUDIO_VOICE_BASE up name one voice, and lower ids name a sound. A voice id that
    // finds no voice does nothing.
    if (id >= AUDIO_VOICE_BASE) {
        if (CAudioVoice* voice = Audio_GetVoice(id))
            action(voice);
        return;
    }
    // A voice keeps its sound id after it is freed, so idle voices can match here too; the action
    // has to check `active` itself, as Audio_PauseVoice and Audio_ResumeVoice do.
    for (auto& voice : AudioEngine.voices) {
        if (voice->soundId == id)
            action(voice.get());
    }
}

} // namespace

// Sets a source up to be heard without a place in the world. Sources are reused, so the position,
// velocity and maximum distance of an earlier placed sound must be overwritten here.
void Audio_SetUnplacedSource(uint32_t source, float gain, float pitch)
{
    HostAudio_SourceSetFloat(source, HostSourceFloat::MaxDistance, AUDIO_DEFAULT_MAX_DISTANCE);
    HostAudio_SourceSetFloat(source, HostSourceFloat::Gain, gain);
    HostAudio_SourceSetFloat(source, HostSourceFloat::Pitch, pitch);
    // Relative makes the position an offset from the listener; with the zero position below, the
    // source stays at the listener wherever it moves.
    HostAudio_SourceSetInt(source, HostSourceInt::Relative, 1);
    HostAudio_SourceSetVector(source, HostSourceVector::Position, 0.0f, 0.0f, 0.0f);
    HostAudio_SourceSetVector(source, HostSourceVector::Velocity, 0.0f, 0.0f, 0.0f);
}

// Finds a voice in three steps: reuse one that is idle or has ended, create one while there are
// channels left, then steal by priority. Null means no voice could be had, and the play routines
// then answer -1. The voice still carries its old sound id and gain until ClaimVoice runs.
CAudioVoice* AllocateVoice(int32_t soundId, float priority)
{
    if (Audio_NoAudio())
        return nullptr;
    CAudioSound* sound = Audio_GetSound(soundId);
    bool streamed = sound != nullptr && sound->IsStreamed();
    // A queue that already has a voice gets the same one back, because its buffers are queued on
    // that voice's source.
    if (sound != nullptr && sound->isQueue) {
        if (CAudioVoice* own = Audio_GetQueueVoice(soundId))
            return own;
    }

    for (auto& entry : AudioEngine.voices) {
        CAudioVoice* voice = entry.get();
        uint32_t source = Audio_VoiceSource(voice);
        // A source that still holds a queue's buffers is passed over even when its voice is idle;
        // another sound would otherwise take over a source with those buffers on it.
        if (Audio_IsQueueId(voice->soundId) && HostAudio_SourceGetInt(source, HostSourceInt::BuffersQueued) > 0)
            continue;
        if (!voice->active)
            return voice;
        // The source's own state is asked, so a sound that ended since the last tick gives up its
        // voice at once. A paused source is neither stopped nor initial and keeps its voice.
        // Audio_FreeVoice runs first to take the voice off its emitter and clear its buffer.
        if (!voice->streamed) {
            int32_t state = HostAudio_SourceGetInt(source, HostSourceInt::State);
            if (state == HOST_SOURCE_STOPPED || state == HOST_SOURCE_INITIAL) {
                Audio_FreeVoice(voice);
                return voice;
            }
        } else if (streamed && voice->stopRequested && voice->stopping == 0) {
            // This voice was told to stop but its channel may not be idle yet, so only another
            // streamed sound may take it. It does not pass through Audio_FreeVoice, so it must
            // leave its emitter here, or the emitter would go on holding a voice that now plays
            // something else.
            if (voice->emitter != nullptr)
                voice->emitter->RemoveVoice(voice);
            return voice;
        }
    }

    // Voices are made on demand, up to one per channel. The index is read before the push, so
    // voice and source numbers match: with three voices present, the new one gets source 3. The
    // table holds owning pointers, so its growth does not move voices that others point to.
    if (static_cast<int32_t>(AudioEngine.voices.size()) < AudioEngine.channelCount) {
        auto voice = std::make_unique<CAudioVoice>();
        voice->sourceIndex = static_cast<int32_t>(AudioEngine.voices.size());
        voice->listenerMask = AudioEngine.listenerMask;
        AudioEngine.voices.push_back(std::move(voice));
        return AudioEngine.voices.back().get();
    }

    // Steal the lowest priority below the new sound's; the earlier voice
    // wins a tie. A streamed voice gives way only to a streamed sound.
    CAudioVoice* victim = nullptr;
    // With priorities 5, 2 and 2 and a new sound of priority 3, the second voice is taken. A new
    // sound of priority 2 finds no victim, since an equal priority is not enough.
    for (auto& entry : AudioEngine.voices) {
        CAudioVoice* voice = entry.get();
        if (voice->priority >= priority || (voice->streamed && !streamed))
            continue;
        if (victim == nullptr || voice->priority < victim->priority)
            victim = voice;
    }
    if (victim != nullptr)
        Audio_StopVoice(victim, true);
    return victim;
}

// Starts the sound on the voice's source in one of three ways: as a queue, through the stream
// player, or from a loaded buffer. The voice's flags change only when the start succeeds. The
// caller must have claimed the voice, since `loop` is read from it.
bool Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice)
{
    if (Audio_NoAudio() || sound == nullptr || voice == nullptr)
        return false;
    uint32_t source = Audio_VoiceSource(voice);
    bool started = false;
    // A queue's buffers are put on the source separately, so it only needs to be set playing; no
    // buffer is attached here.
    if (sound->isQueue) {
        HostAudio_SourcePlay(source);
        started = true;
    } else if (sound->IsStreamed()) {
        // The path is worked out at the first start and kept only when the file exists, so a
        // missing file is looked up again next time. Streams from Audio_CreateStream arrive with
        // the path already set.
        if (sound->fileStream && sound->resolvedPath.empty()) {
            std::string path = MapBundlePath(sound->fileName.c_str(), RESOLVED_PATH_ROOM);
            if (ExistsInBundle(sound->fileName.c_str()))
                sound->resolvedPath = path;
        }
        started = AudioStreamServices.play(voice->sourceIndex, sound, voice->loop, sound->startOffset, -1) != -1;
    } else if (static_cast<int32_t>(sound->alBuffer) > 0) {
        HostAudio_SourceSetInt(source, HostSourceInt::Buffer, static_cast<int32_t>(sound->alBuffer));
        LogError("Error setting sample buffer\n");
        HostAudio_SourceSetInt(source, HostSourceInt::Looping, voice->loop ? 1 : 0);
        // The offset applies to the buffer attached to the source, so it is set after the buffer
        // and before playing starts.
        if (sound->startOffset > 0.0f) {
            HostAudio_SourceSetFloat(source, HostSourceFloat::SecOffset, sound->startOffset);
            Audio_CheckError("set track position offset failed");
        }
        HostAudio_SourcePlay(source);
        started = true;
    }
    // `streamed` is set here because it decides later whether stopping, pausing and resuming go to
    // the stream player or straight to the source.
    if (started) {
        voice->stopRequested = false;
        voice->streamed = sound->IsStreamed();
        voice->active = true;
    }
    return started;
}

// Plays a sound without a position. Answers the voice id, 0 when the sound does not exist, and -1
// when audio is inactive, the group is not loaded, no voice is free or the queue is already
// playing.
int32_t Audio_PlaySimpleSound(int32_t soundId, float priority, bool loop)
{
    if (!Audio_Active())
        return -1;
    int32_t answer = 0;
    CAudioSound* sound = PlayableSound(soundId, 0, -1, &answer);
    if (sound == nullptr)
        return answer;
    CAudioVoice* voice = AllocateVoice(soundId, priority);
    if (voice == nullptr)
        return -1;
    uint32_t source = Audio_VoiceSource(voice);
    // AllocateVoice hands a queue its own voice, which may be playing right now. Leaving before
    // ClaimVoice lets that voice keep its id, priority and gain.
    if (sound->isQueue && HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PLAYING)
        return -1;
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error before playing sample %d\n", error);

    ClaimVoice(voice, soundId, loop, priority);
    // A reused voice still has the mask from its earlier use, so the current one is copied in.
    voice->listenerMask = AudioEngine.listenerMask;
    Audio_SetUnplacedSource(source, sound->gain, sound->pitch);

    // A voice that did not start keeps its id; it is simply not playing.
    Audio_StartVoice(sound, voice);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error playing simple sound %d\n", error);
    return voice->voiceId;
}

// Plays a sound at a fixed point with its own falloff. No emitter is attached, so TickEmitters
// does not move it. Unlike Audio_PlaySimpleSound, it answers 0 for a group that is not loaded as
// well as for an unknown sound.
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maximum, float factor,
                          bool loop, float priority)
{
    if (!Audio_Active())
        return -1;
    int32_t answer = 0;
    CAudioSound* sound = PlayableSound(soundId, 0, 0, &answer);
    if (sound == nullptr)
        return answer;
    CAudioVoice* voice = AllocateVoice(soundId, priority);
    if (voice == nullptr)
        return -1;
    ClaimVoice(voice, soundId, loop, priority);

    uint32_t source = Audio_VoiceSource(voice);
    LogError("Error prior to playing sample\n");
    // Undoes the listener-relative mode that an earlier Audio_PlaySimpleSound may have left on
    // this source; otherwise x, y and z would count from the listener.
    HostAudio_SourceSetInt(source, HostSourceInt::Relative, 0);
    HostAudio_SourceSetFloat(source, HostSourceFloat::Gain, sound->gain);
    HostAudio_SourceSetFloat(source, HostSourceFloat::Pitch, sound->pitch);
    LogError("Error setting sample buffer\n");
    HostAudio_SourceSetFloat(source, HostSourceFloat::MaxDistance, maximum);
    LogError("Error playing sample\n");
    HostAudio_SourceSetFloat(source, HostSourceFloat::ReferenceDistance, reference);
    HostAudio_SourceSetFloat(source, HostSourceFloat::RolloffFactor, factor);
    HostAudio_SourceSetVector(source, HostSourceVector::Position, x, y, z);
    HostAudio_SourceSetVector(source, HostSourceVector::Velocity, 0.0f, 0.0f, 0.0f);
    LogError("Error updating sample position\n");

    Audio_StartVoice(sound, voice);
    return voice->voiceId;
}

// Plays a sound on an emitter, which supplies the position, velocity and falloff and scales the
// gain and pitch. An unknown or inactive emitter answers -1; an unknown sound or a group that is
// not loaded answers 0.
int32_t Audio_PlaySound(int32_t emitterId, int32_t soundId, bool loop, float priority)
{
    if (!Audio_Active())
        return -1;
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error prior to playing sample 2 %d\n", error);
    // The emitter id is an index into the table, so its range is checked before the lookup. A slot
    // inside the range may still be empty.
    if (emitterId < 0 || static_cast<size_t>(emitterId) >= AudioEngine.emitters.size())
        return -1;
    CAudioEmitter* emitter = AudioEngine.emitters[static_cast<size_t>(emitterId)].get();
    if (emitter == nullptr || !emitter->active) {
        DebugConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterId);
        return -1;
    }
    int32_t answer = 0;
    CAudioSound* sound = PlayableSound(soundId, 0, 0, &answer);
    if (sound == nullptr)
        return answer;
    CAudioVoice* voice = AllocateVoice(soundId, priority);
    if (voice == nullptr)
        return -1;
    ClaimVoice(voice, soundId, loop, priority);
    // From here on TickEmitters copies the emitter's position and velocity to the source each
    // frame, and detaches the voice once it no longer counts as playing.
    emitter->AddVoice(voice);

    uint32_t source = Audio_VoiceSource(voice);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error prior to playing sample %d\n", error);
    HostAudio_SourceSetInt(source, HostSourceInt::Relative, 0);
    HostAudio_SourceSetFloat(source, HostSourceFloat::MaxDistance, emitter->falloffMaximum);
    // Sound and emitter gains multiply: 0.5 and 0.8 give 0.4. TickVoices later applies the same
    // product together with the voice's own gain.
    HostAudio_SourceSetFloat(source, HostSourceFloat::Gain, sound->gain * emitter->gain);
    HostAudio_SourceSetFloat(source, HostSourceFloat::Pitch, emitter->pitch * sound->pitch);
    HostAudio_SourceSetFloat(source, HostSourceFloat::ReferenceDistance, emitter->falloffReference);
    HostAudio_SourceSetFloat(source, HostSourceFloat::RolloffFactor, emitter->falloffFactor);
    HostAudio_SourceSetVector(source, HostSourceVector::Position, emitter->x, emitter->y, emitter->z);
    HostAudio_SourceSetVector(source, HostSourceVector::Velocity, emitter->vx, emitter->vy, emitter->vz);

    Audio_StartVoice(sound, voice);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error playing sample %d\n", error);
    return voice->voiceId;
}

// Stops a voice at once or softly. The soft way mutes now and lets TickVoices make the immediate
// call on the next frame. A null voice is accepted, so callers may pass a failed lookup straight
// in.
void Audio_StopVoice(CAudioVoice* voice, bool immediate)
{
    if (Audio_NoAudio() || voice == nullptr)
        return;
    // An idle voice has nothing to stop, except a queue's: its source can still hold buffers that
    // need handing back.
    if (!voice->active && !Audio_IsQueueId(voice->soundId))
        return;
    uint32_t source = Audio_VoiceSource(voice);
    if (immediate) {
        // A streamed voice stays active until its channel is idle. Meanwhile this flag lets
        // AllocateVoice give it to another streamed sound and makes Audio_StopSound skip it.
        voice->stopRequested = true;
        if (voice->streamed) {
            // The stream update frees the voice once its channel is idle.
            AudioStreamServices.stop(voice->sourceIndex);
            return;
        }
        HostAudio_SourceStop(source);
        if (int32_t error = HostAudio_TakeError(); error != 0)
            DebugConsole->Output("Error stopping sound %d error code %d\n", voice->soundId, error);
        Audio_FreeVoice(voice);
    } else if (voice->stopping == 0) {
        // Silent now; the next tick stops the source. The lowest priority
        // makes it the first voice to be stolen meanwhile.
        voice->stopping = 1;
        voice->gain = 0.0f;
        voice->priority = STOPPING_PRIORITY;
        HostAudio_SourceSetFloat(source, HostSourceFloat::Gain, 0.0f);
    }
}

// Makes the voice idle and clears its source, but leaves the voice and sound ids as they were. It
// does not stop the source; Audio_StopVoice does that before calling it.
void Audio_FreeVoice(CAudioVoice* voice)
{
    if (voice == nullptr)
        return;
    voice->active = false;
    voice->stopping = 0;
    voice->stopRequested = false;
    if (voice->emitter != nullptr)
        voice->emitter->RemoveVoice(voice);
    // Buffers go back to their owner first, while the source still lists them; setting buffer 0
    // below empties the source.
    Audio_UnqueueProcessed(voice, voice->soundId, true);
    HostAudio_SourceSetInt(Audio_VoiceSource(voice), HostSourceInt::Buffer, 0);
}

// Stops one voice, or every voice of a sound, softly. Voices already told to stop are left alone,
// so a streamed voice waiting for its channel does not begin a soft stop on top.
void Audio_StopSound(int32_t id)
{
    if (!Audio_Active())
        return;
    if (id >= AUDIO_VOICE_BASE) {
        Audio_StopVoice(Audio_GetVoice(id), false);
        return;
    }
    for (auto& voice : AudioEngine.voices) {
        if (voice->soundId == id && !voice->stopRequested)
            Audio_StopVoice(voice.get(), false);
    }
}

void Audio_StopAll(bool immediate)
{
    for (auto& voice : AudioEngine.voices)
        Audio_StopVoice(voice.get(), immediate);
}

// Softly stops the voices whose sound belongs to audio group `g`. Only sound ids from 0 to
// Audio_SoundCount() - 1 are looked at; voices playing ids outside that range go on.
void Audio_StopGroupVoices(int32_t g)
{
    for (auto& voice : AudioEngine.voices) {
        if (!voice->active || voice->soundId < 0 || voice->soundId >= Audio_SoundCount())
            continue;
        const CAudioSound* sound = Audio_GetSound(voice->soundId);
        if (sound != nullptr && sound->audioGroup == g)
            Audio_StopVoice(voice.get(), false);
    }
}

// A paused voice stays active and keeps its source, so AllocateVoice does not take it for one that
// has ended.
void Audio_PauseVoice(CAudioVoice* voice)
{
    if (voice == nullptr || !voice->active || Audio_GetSound(voice->soundId) == nullptr)
        return;
    if (voice->streamed) {
        AudioStreamServices.pause(voice->sourceIndex);
        return;
    }
    uint32_t source = Audio_VoiceSource(voice);
    if (HostAudio_SourceGetInt(source, HostSourceInt::State) != HOST_SOURCE_PLAYING)
        return;
    HostAudio_SourcePause(source);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error pausing sound %d error code %d\n", voice->soundId, error);
}

void Audio_ResumeVoice(CAudioVoice* voice)
{
    if (voice == nullptr || !voice->active || Audio_GetSound(voice->soundId) == nullptr)
        return;
    if (voice->streamed) {
        AudioStreamServices.resume(voice->sourceIndex);
        return;
    }
    uint32_t source = Audio_VoiceSource(voice);
    // Playing a source that already plays would restart it from the beginning, so only a paused
    // one is set going.
    if (HostAudio_SourceGetInt(source, HostSourceInt::State) != HOST_SOURCE_PAUSED)
        return;
    HostAudio_SourcePlay(source);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error resuming sound %d error code %d\n", voice->soundId, error);
}

void Audio_PauseSound(int32_t id)
{
    if (Audio_Active())
        ForVoicesOf(id, Audio_PauseVoice);
}

void Audio_ResumeSound(int32_t id)
{
    if (Audio_Active())
        ForVoicesOf(id, Audio_ResumeVoice);
}

void Audio_PauseAll()
{
    if (!Audio_Active())
        return;
    for (auto& voice : AudioEngine.voices) {
        if (voice->active)
            Audio_PauseVoice(voice.get());
    }
}

// Nothing records which voices Audio_PauseAll paused, so this also resumes voices that were paused
// one by one before it.
void Audio_ResumeAll()
{
    if (!Audio_Active())
        return;
    for (auto& voice : AudioEngine.voices) {
        if (voice->active)
            Audio_ResumeVoice(voice.get());
    }
}
