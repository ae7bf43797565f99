// The sound device, the sound module's life cycle and the frame's sound
// step.
#include "Files/Sound/Sound_Hardware.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_BufferSound.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sound/Sound_Ogg.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/RunState.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::unique_ptr<SoundHardware> g_device;

} // namespace

namespace {

// The device this run's settings ask for.
HostAudioRequest DeviceRequest()
{
    HostAudioRequest request;
    request.output = RunSettings.Headless ? HostAudioOutput::Silent : HostAudioOutput::Device;
    // A run that records or plays back its input mixes its sounds by the
    // frames: a sound lasts the same steps in every run, and a game that
    // asks whether one still plays gets the same answers when it is played
    // again.
    if (RunSettings.RecordInput || RunSettings.PlaybackInput)
        request.output = HostAudioOutput::Stepped;
    return request;
}

} // namespace

void SoundHardware::Init()
{
    if (RunSettings.NoAudio)
        return;
    m_initialised = true;
    const HostAudioRequest request = DeviceRequest();
    HostAudioOpenResult result = HostAudio_Open(request);
    std::string line;
    if (!result.open)
        line = "AUDIO: no sound device (" + result.problem + "); the game plays silent\n";
    else if (!result.problem.empty())
        line = "AUDIO: " + result.problem + "; sounds play silently\n";
    if (!line.empty()) {
        DebugConsole->Output("%s", line.c_str());
        // That sound is off is said on standard error too, once (a run that
        // asked for no device needs no word).
        if (request.output == HostAudioOutput::Device)
            std::fputs(line.c_str(), stderr);
    }
    SoundHardware_CheckError();
}

void SoundHardware::Quit()
{
    if (!m_initialised)
        return;
    Audio_Quit();
    // The music and the slots play on the device: they go before it.
    StopMusic();
    Sound_ClearSlots();
    HostAudio_Close();
    m_initialised = false;
}

void SoundHardware::Tick()
{
    if (RunSettings.NoAudio)
        return;
    Audio_CheckError("SoundHardware::Tick");
    TickFades();
}

void SoundHardware_CheckError()
{
    int32_t error = HostAudio_TakeError();
    if (error != 0)
        DebugConsole->Output("AL Error : %08x(%d)\n", static_cast<uint32_t>(error), error);
}

void Sound_StopAllAtGameEnd()
{
    Audio_StopAll(true);
}

void Sound_StartupHook()
{
    Code_Constant_SetAssetFind(ASSET_AUDIO, Audio_Find);
    Ogg_InstallServices();
}

void Sound_InitSystem()
{
    if (g_device == nullptr)
        g_device = std::make_unique<SoundHardware>();
    g_device->masterVolume = 1.0f;
    g_device->Init();
    Sound_ClearSlots();
    Audio_Init(g_device.get());
}

bool Sound_Prepare()
{
    return Sound_PrepareTable();
}

bool Sound_PrepareStep()
{
    Sound_InitSystem();
    if (!Sound_Prepare())
        return false;
    Audio_Prepare();
    return true;
}

void Sound_Clear()
{
    Audio_StopAll(true);
    Audio_FreeSounds();
    Sound_ClearTable();
}

void SoundTick()
{
    if (RunSettings.NoAudio)
        return;
    // A stepped output mixes one frame's sound: a frame lasts a second
    // divided by the room's speed.
    HostAudio_Advance(1.0 / (CurrentRoom != nullptr && CurrentRoom->GetSpeed() > 0 ? CurrentRoom->GetSpeed() : 60));
    if (g_device != nullptr)
        g_device->Tick();
    Audio_Tick();
}

void Sound_OpenDeviceAhead()
{
    if (!RunSettings.NoAudio)
        HostAudio_OpenAhead(DeviceRequest());
}

void Sound_Quit()
{
    if (g_device != nullptr)
        g_device->Quit();
    HostAudio_Close(); // a device opened ahead for a game that did not start
}

void Sound_Shutdown()
{
    Audio_FreeRecorders();
    Sound_ClearTable();
    Audio_FreeSounds();
    Audio_FreeEmitters();
    g_device.reset();
}

SoundHardware* Sound_Device()
{
    return g_device.get();
}
