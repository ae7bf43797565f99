// The frame loop: one frame (RunFrame), the main loop, and the start and
// end of a game. The main loop's state (MainLoop: RunFlag, Fps, StepCount,
// ...) is in Platform/RunState.h, and the microsecond clock, the wait that
// holds the frame rate to the room speed and the message pump in
// Platform/FrameClock.h, where every layer reads them.
#pragma once

#include "Platform/FrameClock.h"
#include "Platform/RunState.h"

#include <cstdint>

/// Sets the run flag and starts the game (first room). The program enters
/// the main loop afterwards.
void Run_Start();
/// Starts the frame clock afresh: the frame interval and the fps second
/// count from now, and so does the last step time.
void Run_ResetFrameClock();
/// The main loop: starts the frame clock with its first frame due at once,
/// pumps messages, logs "Entering main loop.", then plays frames (the touch
/// state copied for the frame, RunFrame, ProcessMessages) while the run flag
/// is set.
void EnterMainLoop();
/// One frame: the wait, the sound tick, the step, the present, the pending
/// room change. Answers the current room's speed (60 without a room).
int32_t RunFrame();
/// Starts a game: per-event lists, extensions, working copies, the first
/// room (and a room change asked for while it started).
void StartGame();
/// Ends a game: the room ends with Game End, the working copies go, the
/// extensions are finalised.
void EndGame();

// The frame without a device, a sound card or virtual keys: each does
// nothing, and a device frame "went well".
bool NullFrame_Went();
bool NullFrame_EndFrame(bool present);
void NullFrame_Nothing();

/// What the frame needs of the renderer, the sound and the input: beginning
/// and ending the device frame, the sound tick, and the on-screen virtual
/// keys drawn after the step. Every slot starts as the null routine above.
struct FrameServicesRecord
{
    bool (*startFrame)() = NullFrame_Went;
    bool (*endFrame)(bool present) = NullFrame_EndFrame;
    void (*soundTick)() = NullFrame_Nothing;
    void (*applyWindowSize)() = NullFrame_Nothing;
    bool (*resetDevice)() = NullFrame_Went;
    void (*stopAllSounds)() = NullFrame_Nothing;
    void (*drawVirtualKeys)() = NullFrame_Nothing;
};
extern FrameServicesRecord FrameServices;
