// The sound device and the sound module's life cycle: the device opens
// OpenAL for the whole engine in the prepare chain, ticks once a frame
// before the step, and closes at the end of a run.
//
// The engine's older sound layer (sound resources played on slots of four
// sources, and media-player music) keeps no sounds here: its table stays
// empty, so what it would prepare, tick and free is nothing. The device it
// owns, which the audio engine plays through, is here.
#pragma once

/// The sound device. One exists from the prepare chain to the end of the
/// run; every operation does nothing with "-noaudio".
class SoundHardware
{
public:
    /// Opens the default playback device (silent when headless or when
    /// there is none) and makes its context current.
    void Init();
    /// Stops the audio engine and closes the device (only after Init).
    void Quit();
    /// The frame's device work, before the audio engine's.
    void Tick();

    bool Initialised() const { return m_initialised; }

    float masterVolume = 1.0f;

private:
    bool m_initialised = false;
};

/// Logs a pending OpenAL error as "AL Error : %08x(%d)".
void SoundHardware_CheckError();

/// Start-up: installs the frame's sound services (the tick and the stop of
/// every sound at game end), the asset-name lookup of the sounds, and the
/// Ogg player with the audio overlays.
void Sound_StartupHook();
/// Makes the device and starts it, then starts the audio engine on it.
void Sound_InitSystem();
/// Prepares the older layer's sounds (there are none); answers true.
bool Sound_Prepare();
/// The sound step of the prepare chain: Sound_InitSystem, Sound_Prepare,
/// and on success the audio engine's Audio_Prepare.
bool Sound_PrepareStep();
/// Empties the sound tables before the game data is read.
void Sound_Clear();
/// The frame's sound step: the device's tick, then the audio engine's.
/// Nothing with "-noaudio".
void SoundTick();
/// End of a run: the device closes (the audio engine stops with it).
void Sound_Quit();
/// Engine shutdown: whatever the sound tables still hold is freed.
void Sound_Shutdown();
/// The device while it exists (null otherwise).
SoundHardware* Sound_Device();
