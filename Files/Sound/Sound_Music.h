// The media player of the older sound layer: one music file at a time,
// opened under the alias "MediaFile<n>" (n counts up from 1 while files are
// open and returns to 0 when one is closed), MP3 decoded by libmpg123 on a
// worker thread and played through an OpenAL source of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CMp3Stream;

class CMediaPlayer
{
public:
    CMediaPlayer();
    ~CMediaPlayer();
    CMediaPlayer(const CMediaPlayer&) = delete;
    CMediaPlayer& operator=(const CMediaPlayer&) = delete;

    /// Opens the file (a name without a leading '/' or '\' lies in the game
    /// data's folder) under the next alias and plays it, from its start,
    /// at `volume`. Problems are logged; the alias is counted all the same.
    void Play(const std::string& name, bool loop, float volume);
    /// The mode of the open file: "playing", "stopped", or "" when none is
    /// open.
    std::string Status() const;
    bool IsPlaying() const { return Status() == "playing"; }
    /// Stops and closes the open file, but only while it plays (or is
    /// paused); the alias counter then returns to 0.
    void Stop();
    /// The volume (0..1) of the open file; nothing when none is open.
    void SetVolume(float volume);
    /// Closes whatever is open, whatever its mode (the end of the device).
    void Close();

    /// The alias counter: 0 when no file is open.
    int32_t Alias() const { return m_alias; }
    /// The OpenAL source of the open file (0 when none plays).
    uint32_t Source() const;
    /// Refill periods the worker has run (tests wait on it).
    int64_t Periods() const;

private:
    int32_t m_alias = 0;
    std::unique_ptr<CMp3Stream> m_stream;
};
