// The input's life cycle: start-up of a run, the step that joins the
// pending input into the live input (with the record or playback file, the
// gamepads and the virtual keys), and the end of the run. The state itself,
// its handlers, accessors and checks are in Files/Input/Input_State.h, which
// this header brings along for the input's users.
//
// Everything here runs on the main thread.
#pragma once

#include "Files/Input/Input_State.h"

/// Start-up of the input of a run: zeroes the frame's touch copy, empties
/// the state (IO_Clear), makes the key map the identity, opens the record
/// or playback file when the command line asked for one, makes the
/// virtual-key table, and installs the runtime's clear-input hook.
void IO_Init();
/// Once per step, first thing: clears the per-step flags of the live copy,
/// then takes one playback frame or the pending input (with gamepads and
/// virtual keys), then writes a record frame when recording.
void IO_StartStep();
/// Takes the pending input into the live copy and empties the pending
/// per-step flags (part of IO_StartStep).
void IO_CopyPendingInput();
/// End of the run: gamepads shut down, the record file closed, the virtual
/// keys freed.
void IO_Shutdown();
