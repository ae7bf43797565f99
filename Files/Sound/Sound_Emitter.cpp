// The emitters' voice lists and the listener's hand-over to OpenAL.
#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Records.h"
#include "Host/Audio/Audio_Host.h"

#include <algorithm>

void CAudioEmitter::AddVoice(CAudioVoice* voice)
{
    voice->emitter = this;
    voice->listenerMask = listenerMask;
    auto slot = std::find_if(voices.begin(), voices.end(),
                             [](const CAudioVoice* held) { return held == nullptr || !held->active; });
    if (slot != voices.end())
        *slot = voice;
    else
        voices.push_back(voice);
}

void CAudioEmitter::RemoveVoice(CAudioVoice* voice)
{
    std::replace(voices.begin(), voices.end(), voice, static_cast<CAudioVoice*>(nullptr));
    voice->emitter = nullptr;
}

void CAudioListener::Apply() const
{
    if (!HostAudio_IsOpen())
        return;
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
