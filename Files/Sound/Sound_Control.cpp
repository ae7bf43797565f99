// Gain, pitch, length and track position of sounds and voices.
#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Stream.h"
#include "Host/Audio/Audio_Host.h"

#include <cmath>

namespace {

// Reads and sets gain, pitch, length and track position for an id that names either a voice or a
// sound. Ids from AUDIO_VOICE_BASE up reach one voice through Audio_GetVoice; lower ids reach the
// shared sound, whose new gain or pitch is then sent to the voices playing it. The gain and pitch
// setters keep the value in that record, and their getters read only the record. Lengths and
// stream positions are worked out on demand, with help from AudioStreamServices.
constexpr float MIN_PITCH = 0.0039f;
constexpr float MAX_PITCH = 256.0f;
// Bytes of one streaming buffer of a channel (16-bit samples).
constexpr int32_t STREAM_BUFFER_BYTES = 65536;

// The gain a voice plays at: its own, its sound's and its emitter's.
void ApplyVoiceGain(CAudioVoice* voice, const CAudioSound* sound)
{
    // A voice that is stopping or holds no source gets no new gain. For the others the factors
    // multiply: 0.5, 0.8 and 0.5 play at 0.2.
    if (!voice->active || voice->stopping != 0 || voice->sourceIndex < 0)
        return;
    float soundGain = sound != nullptr ? sound->gain : 1.0f;
    HostAudio_SourceSetFloat(Audio_VoiceSource(voice), HostSourceFloat::Gain,
                             voice->gain * soundGain * Audio_EmitterGain(voice));
}

float FloatMod(float value, float divisor)
{
    // std::fmod by 0 gives NaN, so a zero divisor hands the value back unchanged.
    return divisor != 0.0f ? std::fmod(value, divisor) : value;
}

} // namespace

void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds)
{
    if (!Audio_Active())
        return;
    int32_t frames = Audio_FadeFrames(milliseconds);
    if (id < AUDIO_VOICE_BASE) {
        CAudioSound* sound = Audio_GetSound(id);
        if (sound == nullptr)
            return;
        if (milliseconds != 0) {
            // A fade only stores its step and frame count here; no source is touched. From 1.0 to
            // 0.0 in 500 ms at room speed 60, Audio_FadeFrames gives 31 frames and the step is
            // about -0.032.
            sound->gainFadeStep = (gain - sound->gain) / static_cast<float>(frames);
            sound->gainFadeFrames = frames;
        } else if (gain != sound->gain || sound->gainFadeFrames > 0) {
            // Also reached when the gain is already right but a fade is running: the fade must be
            // cancelled, or it would carry the gain away again.
            sound->gain = gain;
            sound->gainFadeFrames = 0;
            for (auto& voice : AudioEngine.voices) {
                if (voice->soundId == id)
                    ApplyVoiceGain(voice.get(), sound);
            }
        }
        return;
    }
    CAudioVoice* voice = Audio_GetVoice(id);
    if (voice == nullptr)
        return;
    if (milliseconds != 0) {
        voice->gainFadeStep = (gain - voice->gain) / static_cast<float>(frames);
        voice->gainFadeFrames = frames;
    } else if (gain != voice->gain || voice->gainFadeFrames > 0) {
        voice->gain = gain;
        voice->gainFadeFrames = 0;
        ApplyVoiceGain(voice, Audio_GetSound(voice->soundId));
    }
}

float Audio_GetSoundGain(int32_t id)
{
    if (!Audio_Active())
        return 0.0f;
    if (id >= AUDIO_VOICE_BASE) {
        const CAudioVoice* voice = Audio_GetVoice(id);
        return voice != nullptr ? voice->gain : 0.0f;
    }
    const CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->gain : 0.0f;
}

void Audio_SetSoundPitch(int32_t id, float pitch)
{
    if (!Audio_Active())
        return;
    // The clamp comes before the id is looked at, so sounds and voices share one range: 0 becomes
    // 0.0039 and 1000 becomes 256.
    if (pitch < MIN_PITCH)
        pitch = MIN_PITCH;
    else if (pitch > MAX_PITCH)
        pitch = MAX_PITCH;
    if (id >= AUDIO_VOICE_BASE) {
        CAudioVoice* voice = Audio_GetVoice(id);
        if (voice == nullptr)
            return;
        voice->pitch = pitch;
        HostAudio_SourceSetFloat(Audio_VoiceSource(voice), HostSourceFloat::Pitch, pitch);
        return;
    }
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr)
        return;
    sound->pitch = pitch;
    for (auto& voice : AudioEngine.voices) {
        if (voice->soundId != id || !voice->active || voice->stopping != 0)
            continue;
        // The source gets the product: a sound at 2.0 on an emitter at 0.5 plays at 1.0.
        // Audio_SetEmitterPitch sends the same product, so either call may come first.
        float emitterPitch = voice->emitter != nullptr ? voice->emitter->pitch : 1.0f;
        HostAudio_SourceSetFloat(Audio_VoiceSource(voice.get()), HostSourceFloat::Pitch, pitch * emitterPitch);
    }
}

float Audio_GetSoundPitch(int32_t id)
{
    if (!Audio_Active())
        return 1.0f;
    if (id >= AUDIO_VOICE_BASE) {
        const CAudioVoice* voice = Audio_GetVoice(id);
        return voice != nullptr ? voice->pitch : 1.0f;
    }
    const CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->pitch : 1.0f;
}

float Audio_GetSoundLength(int32_t id)
{
    if (!Audio_Active())
        return -1.0f;
    if (id >= AUDIO_VOICE_BASE) {
        const CAudioVoice* voice = Audio_GetVoice(id);
        id = voice != nullptr ? voice->soundId : -1;
    }
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr)
        return -1.0f;
    // A negative length means not known yet. Once worked out it stays in the sound, and later
    // calls end here.
    if (sound->length >= 0.0f)
        return sound->length;
    if (sound->IsStreamed()) {
        AudioStreamServices.probe(sound);
        return sound->length;
    }
    if (sound->alBuffer == AUDIO_NO_BUFFER)
        return sound->length;
    HostBufferInfo info = HostAudio_GetBufferInfo(sound->alBuffer);
    if (HostAudio_TakeError() != 0)
        return -1.0f;
    // A buffer that reports no format gives no length (and no division by 0).
    if (info.channels <= 0 || info.bits < 8 || info.frequency <= 0)
        return -1.0f;
    // Bytes become frames, then seconds: 176400 bytes in 2 channels of 16 bits are 88200 / 2 =
    // 44100 frames, or 1 second at 44100 Hz.
    int32_t frames = (info.size / info.channels) / (info.bits / 8);
    sound->length = static_cast<float>(frames) / static_cast<float>(info.frequency);
    return sound->length;
}

void Audio_SetTrackPos(int32_t id, float seconds)
{
    if (!Audio_Active())
        return;
    if (seconds < 0.0f)
        seconds = 0.0f;
    if (id >= AUDIO_VOICE_BASE) {
        CAudioVoice* voice = Audio_GetVoice(id);
        if (voice == nullptr)
            return;
        if (voice->streamed) {
            AudioStreamServices.seek(voice->sourceIndex, seconds);
        } else if (Audio_IsVoicePlaying(voice)) {
            HostAudio_SourceSetFloat(Audio_VoiceSource(voice), HostSourceFloat::SecOffset, seconds);
            Audio_CheckError("Set track position failed");
        }
        return;
    }
    if (Audio_IsQueueId(id)) {
        DebugConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (id < 0)
        return;
    CAudioSound* sound = Audio_GetSound(id);
    // For a sound only the stored start offset changes; voices already playing it go on as they
    // are. A position at or past the end is ignored, and so is any position while the length is
    // unknown, because -1 is below them all.
    if (sound != nullptr && seconds < Audio_GetSoundLength(id))
        sound->startOffset = seconds;
}

float Audio_GetTrackPos(int32_t id)
{
    if (!Audio_Active())
        return 0.0f;
    CAudioVoice* voice = nullptr;
    if (id >= AUDIO_VOICE_BASE) {
        voice = Audio_GetVoice(id);
    } else if (Audio_IsQueueId(id)) {
        voice = Audio_GetQueueVoice(id);
    } else if (id >= 0) {
        const CAudioSound* sound = Audio_GetSound(id);
        return sound != nullptr ? sound->startOffset : 0.0f;
    }
    if (voice == nullptr)
        return 0.0f;
    CAudioSound* sound = Audio_GetSound(voice->soundId);
    if (sound == nullptr)
        return 0.0f;
    uint32_t source = Audio_VoiceSource(voice);
    if (!voice->streamed)
        return HostAudio_SourceGetFloat(source, HostSourceFloat::SecOffset);
    if (voice->stopRequested)
        return 0.0f;
    if (sound->sampleRate <= 0)
        AudioStreamServices.probe(sound);
    // On a streamed source this offset counts from the start of the buffers still queued; those
    // played before are added below.
    int32_t sampleOffset = HostAudio_SourceGetInt(source, HostSourceInt::SampleOffset);
    Audio_CheckError("Audio_GetTrackPos");
    int32_t buffersPlayed = 0;
    float startPosition = 0.0f;
    if (!AudioStreamServices.position(voice->sourceIndex, &buffersPlayed, &startPosition))
        return 0.0f;
    if (sound->sampleRate <= 0 || sound->channels <= 0)
        return 0.0f;
    // Two bytes a sample: a stereo buffer holds 65536 / 4 = 16384 frames, a mono one 32768.
    int32_t framesPerBuffer = STREAM_BUFFER_BYTES / (sound->channels * 2);
    // After 10 stereo buffers and an offset of 4410, 168250 frames at 44100 Hz make about 3.8
    // seconds, added to where the stream started. The product is taken in 64 bits, since 131072
    // stereo buffers would overflow 32.
    float position = static_cast<float>(static_cast<int64_t>(buffersPlayed) * framesPerBuffer + sampleOffset) /
                         static_cast<float>(sound->sampleRate) +
                     startPosition;
    // With a length of 10, a position of 23.5 becomes 3.5 on a looping voice and 10 on one that
    // doesn't loop.
    if (position > sound->length)
        return voice->loop ? FloatMod(position, sound->length) : sound->length;
    return position;
}
