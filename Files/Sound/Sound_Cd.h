// CD audio: each cd_* built-in is a short sequence of text commands to the
// "cdaudio" device of a drive. The machine's drive is one with no disc in
// it, so every query answers its neutral value; tests put a scripted drive
// in its place to check the sequences.
#pragma once

#include <cstdint>
#include <string>

/// A CD drive that takes media-control text commands.
class ICdDrive
{
public:
    virtual ~ICdDrive() = default;
    /// Carries out `command` and answers its reply text.
    virtual std::string Send(const std::string& command) = 0;
};

/// Puts `drive` in place of the machine's (tests); null restores it. The
/// caller keeps `drive` alive while it is set.
void Cd_SetDrive(ICdDrive* drive);

/// cd_init: closes and opens the device.
void Cd_Init();
/// cd_present: 1 when a disc is in the drive.
int32_t Cd_Present();
/// cd_number: the disc's track count (0 without a disc).
int32_t Cd_Number();
/// cd_playing, cd_paused ("paused" or "stopped"): 1 or 0.
int32_t Cd_Playing();
int32_t Cd_Paused();
/// cd_track: the track that plays (0 without a disc).
int32_t Cd_Track();
/// cd_length, cd_track_length(n), cd_position, cd_track_position:
/// milliseconds (0 without a disc).
int32_t Cd_Length();
int32_t Cd_TrackLength(int32_t track);
int32_t Cd_Position();
int32_t Cd_TrackPosition();
/// cd_play(first, last): plays tracks first..last (to the disc's end when
/// last is its last track or beyond).
void Cd_Play(int32_t first, int32_t last);
void Cd_Stop();
void Cd_Pause();
void Cd_Resume();
/// cd_set_position(ms): on the disc; cd_set_track_position(ms): in the
/// track that plays.
void Cd_SetPosition(int32_t milliseconds);
void Cd_SetTrackPosition(int32_t milliseconds);
void Cd_OpenDoor();
void Cd_CloseDoor();

/// MCI_command(text): this system has no media control interface to pass
/// the text to; the text is logged and the reply is empty.
std::string Mci_Command(const char* text);
