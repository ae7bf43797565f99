// Emitters, the listener and the distance model: positioned sound on
// OpenAL's one listener. Emitters are script-held points whose voices
// follow them every frame (Sound_Tick.cpp); listener masks are kept and
// reported, and change nothing that is heard.
#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Support/Support_DsMap.h"
#include "Host/Audio/Audio_Host.h"

#include <algorithm>

namespace {

// Keeps the emitter table and the single listener, both held in AudioEngine. An emitter's id is
// its index in the table, and a freed emitter stays there, marked inactive, until
// Audio_CreateEmitter hands it out again. Position, velocity and gain setters only write the
// record, while falloff and pitch also go straight to the sources of the emitter's voices.
// Listener setters write a record that CAudioListener::Apply sends to the host; master gain and
// the distance model are sent at once. Voices and emitters point at each other, so both sides must
// be unhooked before either is destroyed.
constexpr size_t EMITTER_TABLE_STEP = 8;

bool NewAudio()
{
    return Audio_System() == 1;
}

// The emitter of an id while the new-audio flag is set (null otherwise).
CAudioEmitter* EmitterOf(int32_t id)
{
    // Only the range of the id is tested, so a freed emitter still comes back; Audio_EmitterExists
    // is the call that looks at the active flag.
    return NewAudio() ? Audio_GetEmitter(id) : nullptr;
}

// A fresh emitter: at the origin, at rest, with the default falloff, gain
// and pitch, and the global listener mask.
std::unique_ptr<CAudioEmitter> NewEmitter()
{
    auto emitter = std::make_unique<CAudioEmitter>();
    // The mask is copied now, so a later Audio_SetListenerMask reaches only emitters made after
    // it.
    emitter->listenerMask = AudioEngine.listenerMask;
    return emitter;
}

// The listener of an index: listener 0 once the engine has made it.
CAudioListener* ListenerOf(int32_t index)
{
    return index == 0 ? AudioEngine.listener.get() : nullptr;
}

} // namespace

// Voice lists -------------------------------------------------------------------

void CAudioEmitter::AddVoice(CAudioVoice* voice)
{
    voice->emitter = this;
    voice->listenerMask = listenerMask;
    // The first empty slot or ended voice is overwritten, which keeps the list from growing with
    // every sound played. The test reads through the held pointers, so voices must leave the list
    // before they are destroyed.
    auto slot = std::find_if(voices.begin(), voices.end(),
                             [](const CAudioVoice* held) { return held == nullptr || !held->active; });
    if (slot != voices.end())
        *slot = voice;
    else
        voices.push_back(voice);
}

void CAudioEmitter::RemoveVoice(CAudioVoice* voice)
{
    // The slot is emptied and not erased: the other entries keep their places, and a loop running
    // over the list stays valid.
    std::replace(voices.begin(), voices.end(), voice, static_cast<CAudioVoice*>(nullptr));
    voice->emitter = nullptr;
}

// Emitters ----------------------------------------------------------------------

int32_t Audio_CreateEmitter()
{
    if (!NewAudio())
        return -1;
    auto& table = AudioEngine.emitters;
    auto slot = std::find_if(table.begin(), table.end(), [](const std::unique_ptr<CAudioEmitter>& held) {
        return held == nullptr || !held->active;
    });
    // The index is taken before the resize, which makes the iterator invalid. In a full table of 8
    // it is 8, the first of the new empty slots once the table has grown to 16.
    size_t index = static_cast<size_t>(slot - table.begin());
    if (slot == table.end())
        table.resize(table.size() + EMITTER_TABLE_STEP);
    // A freed emitter taken again keeps the settings it had.
    if (table[index] == nullptr)
        table[index] = NewEmitter();
    table[index]->active = true;
    return static_cast<int32_t>(index);
}

void Audio_FreeEmitter(int32_t id)
{
    CAudioEmitter* emitter = EmitterOf(id);
    if (emitter == nullptr)
        return;
    // The soft stops leave the voices in the list; the tick releases them.
    for (CAudioVoice* voice : emitter->voices) {
        // Voices already stopping are passed over, so their stop isn't started a second time.
        if (voice != nullptr && voice->active && voice->stopping == 0 && voice->sourceIndex >= 0)
            Audio_StopSound(voice->voiceId);
    }
    // Only the flag changes. The object stays in the table, so the emitter pointers of voices
    // still fading out remain valid.
    emitter->active = false;
}

bool Audio_EmitterExists(int32_t id)
{
    if (Audio_NoAudio())
        return false;
    // Goes to the table directly and not through EmitterOf, so the answer doesn't depend on the
    // new-audio flag.
    const CAudioEmitter* emitter = Audio_GetEmitter(id);
    return emitter != nullptr && emitter->active;
}

const CAudioEmitter* Audio_QueryEmitter(int32_t id)
{
    return EmitterOf(id);
}

void Audio_SetEmitterPosition(int32_t id, float x, float y, float z)
{
    if (CAudioEmitter* emitter = EmitterOf(id)) {
        emitter->x = x;
        emitter->y = y;
        emitter->z = z;
    }
}

void Audio_SetEmitterVelocity(int32_t id, float vx, float vy, float vz)
{
    if (CAudioEmitter* emitter = EmitterOf(id)) {
        emitter->vx = vx;
        emitter->vy = vy;
        emitter->vz = vz;
    }
}

void Audio_SetEmitterFalloff(int32_t id, float reference, float maximum, float factor)
{
    CAudioEmitter* emitter = EmitterOf(id);
    if (emitter == nullptr)
        return;
    emitter->falloffReference = reference;
    emitter->falloffMaximum = maximum;
    emitter->falloffFactor = factor;
    for (CAudioVoice* voice : emitter->voices) {
        // Empty slots end here too, as Audio_IsVoicePlaying answers false for null. Paused voices
        // count as playing and are updated.
        if (!Audio_IsVoicePlaying(voice))
            continue;
        uint32_t source = Audio_VoiceSource(voice);
        HostAudio_SourceSetFloat(source, HostSourceFloat::MaxDistance, maximum);
        HostAudio_SourceSetFloat(source, HostSourceFloat::ReferenceDistance, reference);
        HostAudio_SourceSetFloat(source, HostSourceFloat::RolloffFactor, factor);
        // Asked once after the three settings, so a voice gives one message at most.
        if (HostAudio_TakeError() != 0)
            DebugConsole->Output("Error updating emitter\n");
    }
}

void Audio_SetEmitterGain(int32_t id, float gain)
{
    // Written as a negated test so that NaN is turned away along with negative gains; gain < 0
    // would let it through.
    if (Audio_NoAudio() || !(gain >= 0.0f))
        return;
    // No source is touched here: playing voices take the new gain when Audio_EmitterGain is next
    // read for them.
    if (CAudioEmitter* emitter = EmitterOf(id))
        emitter->gain = gain;
}

void Audio_SetEmitterPitch(int32_t id, float pitch)
{
    if (Audio_NoAudio() || !(pitch >= 0.0f))
        return;
    CAudioEmitter* emitter = EmitterOf(id);
    if (emitter == nullptr)
        return;
    emitter->pitch = pitch;
    for (CAudioVoice* voice : emitter->voices) {
        if (voice == nullptr || !voice->active || voice->stopping != 0 || voice->sourceIndex < 0)
            continue;
        // The sound's pitch has to be multiplied in again, because the source holds just one
        // value: 0.5 here and 2.0 on the sound give 1.0.
        if (const CAudioSound* sound = Audio_GetSound(voice->soundId))
            HostAudio_SourceSetFloat(Audio_VoiceSource(voice), HostSourceFloat::Pitch, pitch * sound->pitch);
    }
}

void Audio_SetEmitterListenerMask(int32_t id, int32_t mask)
{
    // Voices already attached keep the mask that AddVoice copied to them.
    if (CAudioEmitter* emitter = EmitterOf(id))
        emitter->listenerMask = mask;
}

void Audio_FreeEmitters()
{
    // The voices outlive this call and hold plain pointers to the emitters, so they let go before
    // the table is cleared. With the listener gone as well, its setters do nothing until
    // Audio_Init makes a new one.
    for (auto& voice : AudioEngine.voices)
        voice->emitter = nullptr;
    AudioEngine.emitters.clear();
    AudioEngine.listener.reset();
}

// The listener ------------------------------------------------------------------

void CAudioListener::Apply() const
{
    if (!HostAudio_IsOpen())
        return;
    // The error is taken after each setting, so that a message names the one that failed.
    HostAudio_ListenerSetVector(HostSourceVector::Position, x, y, z);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error setting listener position %d\n", error);
    HostAudio_ListenerSetVector(HostSourceVector::Velocity, vx, vy, vz);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error setting listener velocity %d\n", error);
    HostAudio_ListenerSetOrientation(orientation);
    if (int32_t error = HostAudio_TakeError(); error != 0)
        DebugConsole->Output("Error setting listener orientation %d\n", error);
}

void Audio_SetListenerPosition(int32_t index, float x, float y, float z)
{
    if (CAudioListener* listener = ListenerOf(index)) {
        listener->x = x;
        listener->y = y;
        listener->z = z;
    }
}

void Audio_SetListenerVelocity(int32_t index, float vx, float vy, float vz)
{
    if (CAudioListener* listener = ListenerOf(index)) {
        listener->vx = vx;
        listener->vy = vy;
        listener->vz = vz;
    }
}

void Audio_SetListenerOrientation(int32_t index, const float orientation[6])
{
    // The caller must pass six floats, the forward vector first and then the up vector;
    // Audio_GetListenerData reads them back in that order.
    if (CAudioListener* listener = ListenerOf(index))
        std::copy(orientation, orientation + 6, listener->orientation);
}

int32_t Audio_GetListenerData(int32_t index)
{
    const CAudioListener* listener = ListenerOf(index);
    if (listener == nullptr)
        return -1;
    const float* o = listener->orientation;
    return CreateDsMap({{"x", listener->x, nullptr},
                        {"y", listener->y, nullptr},
                        {"z", listener->z, nullptr},
                        {"vx", listener->vx, nullptr},
                        {"vy", listener->vy, nullptr},
                        {"vz", listener->vz, nullptr},
                        {"lookat_x", o[0], nullptr},
                        {"lookat_y", o[1], nullptr},
                        {"lookat_z", o[2], nullptr},
                        {"up_x", o[3], nullptr},
                        {"up_y", o[4], nullptr},
                        {"up_z", o[5], nullptr}});
}

int32_t Audio_GetListenerInfo(int32_t index)
{
    // Answers for index 0 even before the listener is made, as the reply is fixed.
    if (index != 0)
        return -1;
    return CreateDsMap({{"name", 0.0, "default"}, {"mask", 1.0, nullptr}, {"index", 0.0, nullptr}});
}

void Audio_SetMasterGain(int32_t index, float gain)
{
    if (Audio_NoAudio() || !NewAudio())
        return;
    CAudioListener* listener = ListenerOf(index);
    if (listener == nullptr)
        return;
    // A negative gain is stored as 0, so after setting -0.5 Audio_GetMasterGain returns 0.
    listener->gain = std::max(gain, 0.0f);
    HostAudio_ListenerSetGain(listener->gain);
}

float Audio_GetMasterGain(int32_t index)
{
    const CAudioListener* listener = ListenerOf(index);
    return listener != nullptr ? listener->gain : 0.0f;
}

void Audio_SetListenerMask(int32_t mask)
{
    AudioEngine.listenerMask = mask;
}

int32_t Audio_GetVoiceListenerMask(int32_t id)
{
    // Ids below the voice base, like voices that aren't found, report mask 1.
    if (Audio_NoAudio() || !NewAudio() || id < AUDIO_VOICE_BASE)
        return 1;
    const CAudioVoice* voice = Audio_GetVoice(id);
    return voice != nullptr ? voice->listenerMask : 1;
}

void Audio_SetVoiceListenerMask(int32_t id, int32_t mask)
{
    if (Audio_NoAudio() || !NewAudio() || id < AUDIO_VOICE_BASE)
        return;
    if (CAudioVoice* voice = Audio_GetVoice(id))
        voice->listenerMask = mask;
}

void Audio_SetFalloffModel(int32_t model)
{
    if (Audio_NoAudio())
        return;
    // The range is tested before the cast, so an unknown number never becomes a HostDistanceModel;
    // the model in force stays.
    if (model < HOST_DISTANCE_NONE || model > HOST_DISTANCE_EXPONENT_CLAMPED) {
        DebugConsole->Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    HostAudio_SetDistanceModel(static_cast<HostDistanceModel>(model));
}
