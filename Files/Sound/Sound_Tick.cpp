// The audio engine's part of the frame's sound step: the only place where
// fades advance and soft stops complete, so every fade is counted in
// frames.
#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_BufferSound.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Stream.h"
#include "Host/Audio/Audio_Host.h"

#include <algorithm>

namespace {

// One frame of a fade: the gain moves by its step and stays inside 0..1.
void AdvanceFade(float* gain, float step, int32_t* frames)
{
    if (*frames <= 0)
        return;
    *gain = std::clamp(*gain + step, 0.0f, 1.0f);
    --*frames;
}

void AdvanceSoundFades(std::vector<std::unique_ptr<CAudioSound>>& table)
{
    for (auto& sound : table) {
        if (sound != nullptr)
            AdvanceFade(&sound->gain, sound->gainFadeStep, &sound->gainFadeFrames);
    }
}

// The stream player reports, and every streamed voice whose channel has
// gone idle is free again.
void TickStreams()
{
    AudioStreamServices.tick();
    for (auto& voice : AudioEngine.voices) {
        if (voice->active && voice->streamed && !AudioStreamServices.busy(voice->sourceIndex))
            Audio_FreeVoice(voice.get());
    }
}

// A soft stop runs 1 (muted when asked) -> 2 (its source stopped now) -> 0;
// a fade moves one step; then the source gets the gain the voice plays at.
void TickVoices()
{
    for (auto& entry : AudioEngine.voices) {
        CAudioVoice* voice = entry.get();
        if (!voice->active)
            continue;
        if (voice->stopping != 0) {
            voice->stopping++;
            if (voice->stopping == 2)
                Audio_StopVoice(voice, true);
            else if (voice->stopping > 2)
                voice->stopping = 0;
            continue;
        }
        AdvanceFade(&voice->gain, voice->gainFadeStep, &voice->gainFadeFrames);
        if (voice->sourceIndex < 0)
            continue;
        const CAudioSound* sound = Audio_GetSound(voice->soundId);
        float soundGain = sound != nullptr ? sound->gain : 1.0f;
        HostAudio_SourceSetFloat(Audio_VoiceSource(voice), HostSourceFloat::Gain,
                                 voice->gain * soundGain * Audio_EmitterGain(voice));
    }
}

// Voices on emitters follow them; a voice that has ended leaves its
// emitter and is free (its source keeps its buffer until it is reused).
void TickEmitters()
{
    for (auto& emitter : AudioEngine.emitters) {
        if (emitter == nullptr || !emitter->active)
            continue;
        for (CAudioVoice*& slot : emitter->voices) {
            CAudioVoice* voice = slot;
            if (voice == nullptr)
                continue;
            if (Audio_IsVoicePlaying(voice)) {
                uint32_t source = Audio_VoiceSource(voice);
                HostAudio_SourceSetVector(source, HostSourceVector::Position, emitter->x, emitter->y, emitter->z);
                HostAudio_SourceSetVector(source, HostSourceVector::Velocity, emitter->vx, emitter->vy, emitter->vz);
                if (HostAudio_TakeError() != 0)
                    DebugConsole->Output("Error updating emitter\n");
                continue;
            }
            voice->active = false;
            voice->stopping = 0;
            voice->stopRequested = false;
            voice->emitter = nullptr;
            slot = nullptr;
        }
    }
}

// Each play queue's voice hands back the buffers it has played.
void TickQueues()
{
    for (size_t i = 0; i < AudioEngine.queues.size(); i++) {
        if (AudioEngine.queues[i] == nullptr)
            continue;
        int32_t id = AUDIO_QUEUE_BASE + static_cast<int32_t>(i);
        if (CAudioVoice* voice = Audio_GetQueueVoice(id))
            Audio_UnqueueProcessed(voice, id, false);
    }
}

} // namespace

void Audio_Tick()
{
    if (!Audio_Active())
        return;
    UpdateAudioGroups();
    if (AudioEngine.listener != nullptr)
        AudioEngine.listener->Apply();
    Audio_CheckError("Audio_Tick Start");
    TickStreams();
    // Streams are not faded.
    for (AudioSoundSlot& slot : AudioEngine.sounds) {
        if (slot.sound != nullptr)
            AdvanceFade(&slot.sound->gain, slot.sound->gainFadeStep, &slot.sound->gainFadeFrames);
    }
    AdvanceSoundFades(AudioEngine.bufferSounds);
    AdvanceSoundFades(AudioEngine.queues);
    TickVoices();
    TickEmitters();
    Audio_TickRecording();
    TickQueues();
    Audio_CheckError("Audio_Tick End");
}
