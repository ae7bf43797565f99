// What the other input parts add to the start-up, the step and the end of a
// run: the record and playback file, the on-screen virtual keys, the
// joysticks and the gamepads. Each part installs its routines here; an entry left null is
// skipped, and the input then runs as a run without that part would: live
// input only, no virtual keys, no gamepads.
#pragma once

struct InputServicesRecord
{
    /// Opens the "-record" or "-playback" file named on the command line,
    /// closing any open one first, and sets LiveInput.recording or
    /// LiveInput.playingBack when it opened (playback wins). Called by
    /// IO_Init only when a file was asked for.
    void (*openRecordFile)() = nullptr;
    /// Closes the record or playback file and clears both flags.
    void (*closeRecordFile)() = nullptr;
    /// Reads one playback frame into the live copy (nothing at the end of
    /// the file).
    void (*readRecordFrame)() = nullptr;
    /// Writes the live copy as one record frame.
    void (*writeRecordFrame)() = nullptr;

    /// Makes the virtual-key table (LiveInput.virtualKeys and its count).
    void (*allocateVirtualKeys)() = nullptr;
    /// Frees the virtual-key table.
    void (*freeVirtualKeys)() = nullptr;
    /// Turns the touch points of the frame into virtual-key presses of the
    /// live copy (live input only, after the pending copy was taken).
    void (*updateVirtualKeys)() = nullptr;

    /// Reads which joysticks are present again (a device came or went).
    void (*detectJoysticks)() = nullptr;
    /// Looks for the gamepads again (a device came or went).
    void (*rescanGamepads)() = nullptr;
    /// Polls the gamepads (live input only).
    void (*pollGamepads)() = nullptr;
    /// Shuts the gamepad back end down.
    void (*shutdownGamepads)() = nullptr;
};

/// The installed services; a null entry is a part not (yet) present.
extern InputServicesRecord InputServices;

/// Installs the record and playback file and the virtual keys (the table
/// taking the options file's buttons when it is made), the frame's drawing
/// of the virtual keys and the room end's clearing of them. Both programs
/// run it at start-up, before IO_Init; the gamepad entries stay as they
/// are.
void IO_InstallInputServices();
