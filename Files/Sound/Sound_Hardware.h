// The sound device and the sound module's life cycle: the device opens
// OpenAL for the whole engine in the prepare chain, ticks once a frame
// before the step, and closes at the end of a run.
//
// The engine's older sound layer (sound resources played on slots of four
// sources, and media-player music) plays through this device too; its
// tables are in Sound_Legacy.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct HardwareSound;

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

    // The older sound layer's playing (Sound_Legacy.cpp) -------------------

    /// Decodes a WAV file image into a sound of four sources sharing its
    /// buffer; null (logged) when it cannot be decoded.
    std::unique_ptr<HardwareSound> Load(const void* data, size_t size);
    /// Plays the sound's next source (the four are used in turn) at its
    /// volume times the master volume.
    void Play(HardwareSound* sound, bool loop);
    void Stop(HardwareSound* sound);
    /// True while any of its sources plays.
    bool Playing(const HardwareSound* sound);
    void SetMasterVolume(float volume);
    /// Fades the sound (null: the music) to `volume` over `milliseconds`
    /// counted in frames of the room speed, at least one: a change "at
    /// once" lands at the next tick.
    void SetVolume(HardwareSound* target, float volume, int32_t milliseconds);
    /// Stops the current music and plays the file as the music.
    void PlayMP3(const char* name, bool loop);
    /// The same for the ".mp3" of the same name as a ".mid" / ".midi".
    void PlayMIDI(const char* name, bool loop);
    void StopMusic();
    bool PlayingMP3();

    float masterVolume = 1.0f;

private:
    /// The tick's fades of the slots' sounds and of the music.
    void TickFades();

    bool m_initialised = false;
};

/// Logs a pending OpenAL error as "AL Error : %08x(%d)".
void SoundHardware_CheckError();

/// Start-up: installs the asset-name lookup of the sounds and the Ogg
/// player. The frame's sound slots (SoundTick, Sound_StopAllAtGameEnd) are
/// the wiring's.
void Sound_StartupHook();
/// Begins opening the device this run's settings ask for on a worker
/// (nothing with -noaudio), so that it opens while the game data loads;
/// Sound_InitSystem takes it. No sound call may come between.
void Sound_OpenDeviceAhead();
/// Makes the device and starts it, then starts the audio engine on it.
void Sound_InitSystem();
/// Prepares the older layer's sounds (their slots, for those preloaded);
/// answers true.
bool Sound_Prepare();
/// The sound step of the prepare chain: Sound_InitSystem, Sound_Prepare,
/// and on success the audio engine's Audio_Prepare.
bool Sound_PrepareStep();
/// Empties the sound tables before the game data is read.
void Sound_Clear();
/// The frame's sound step: the device's tick, then the audio engine's.
/// Nothing with "-noaudio".
void SoundTick();
/// The frame loop's end of a game: every sound stops.
void Sound_StopAllAtGameEnd();
/// End of a run: the device closes (the audio engine stops with it).
void Sound_Quit();
/// Engine shutdown: whatever the sound tables still hold is freed.
void Sound_Shutdown();
/// The device while it exists (null otherwise).
SoundHardware* Sound_Device();
