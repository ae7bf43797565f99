// What the other input parts add to the start-up, the step and the end of a
// run: the record and playback file, the on-screen virtual keys, the
// joysticks and the gamepads. Each part installs its routines here; an entry
// not installed is NullInput_Nothing, and the input then runs as a run
// without that part would: live input only, no virtual keys, no gamepads.
#pragma once

/// Every input service of a run without the part: does nothing.
void NullInput_Nothing();

struct InputServicesRecord
{
    /// Opens the "-record" or "-playback" file named on the command line,
    /// closing any open one first, and sets LiveInput.recording or
    /// LiveInput.playingBack when it opened (playback wins). Called by
    /// IO_Init only when a file was asked for.
    void (*openRecordFile)() = NullInput_Nothing;
    /// Closes the record or playback file and clears both flags.
    void (*closeRecordFile)() = NullInput_Nothing;
    /// Reads one playback frame into the live copy (nothing at the end of
    /// the file).
    void (*readRecordFrame)() = NullInput_Nothing;
    /// Writes the live copy as one record frame.
    void (*writeRecordFrame)() = NullInput_Nothing;

    /// Makes the virtual-key table (LiveInput.virtualKeys and its count).
    void (*allocateVirtualKeys)() = NullInput_Nothing;
    /// Frees the virtual-key table.
    void (*freeVirtualKeys)() = NullInput_Nothing;
    /// Turns the touch points of the frame into virtual-key presses of the
    /// live copy (live input only, after the pending copy was taken).
    void (*updateVirtualKeys)() = NullInput_Nothing;

    /// Reads which joysticks are present again (a device came or went).
    void (*detectJoysticks)() = NullInput_Nothing;
    /// Looks for the gamepads again (a device came or went).
    void (*rescanGamepads)() = NullInput_Nothing;
    /// Polls the gamepads (live input only).
    void (*pollGamepads)() = NullInput_Nothing;
    /// Shuts the gamepad back end down.
    void (*shutdownGamepads)() = NullInput_Nothing;
};

/// The installed services; a null entry is a part not (yet) present.
extern InputServicesRecord InputServices;

/// Installs the record and playback file and the virtual keys (the table
/// taking the options file's buttons when it is made) and the room end's
/// clearing of them (the frame's drawing of them is the wiring's). Both programs
/// run it at start-up, before IO_Init; the gamepad entries stay as they
/// are.
void IO_InstallInputServices();
