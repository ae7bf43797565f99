// The frame loop: the run state, the microsecond clock, the wait that holds
// the frame rate to the room speed, one frame (RunFrame), and the start and
// end of a game.
#pragma once

#include <cstdint>

/// 1 while the frame loop runs.
extern bool RunFlag;
/// The frame wait runs (only the remote debugger clears it).
extern bool FrameSyncOn;
/// The remote debugger holds the game: no step runs.
extern bool DebuggerPaused;
/// Frames counted in the last whole second (fps).
extern int32_t Fps;
/// The wait computed for the current frame, in microseconds.
extern int64_t NextWait;
/// The moment the current frame interval is counted from.
extern int64_t FrameReference;
/// Steps run since the game started.
extern int32_t StepCount;
/// Clock value of the previous game step.
extern int64_t LastStepTime;
/// Frames until a pending window resize completes (set by the window).
extern int32_t ResizeCountdown;
/// Draw events run (draw_enable_drawevent).
extern bool DrawEventsEnabled;

/// Starts the microsecond clock.
void Timer_Init();
/// Microseconds since Timer_Init.
int64_t TimerMicroseconds();
/// Waits `microseconds` (at most 3,000,000): one sleep for all but the last
/// millisecond when at least 2,000 remain, then pumping messages until the
/// moment comes.
void WaitMicroseconds(int64_t microseconds);

/// Resets the run state (RunGlobals_Init).
void RunGlobals_Init();
/// Sets the run flag and starts the game (first room). The program enters
/// the main loop afterwards.
void Run_Start();
/// Starts the frame clock afresh: the frame interval and the fps second
/// count from now, and so does the last step time.
void Run_ResetFrameClock();
/// The main loop: starts the frame clock, pumps messages, logs "Entering
/// main loop.", then plays frames (the touch state copied for the frame,
/// RunFrame, ProcessMessages) while the run flag is set.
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

/// The message pump the frame wait uses; false when a quit arrived. The
/// program installs its own (the window's pump, or nothing headless).
using MessagePump = bool (*)();
void Run_SetMessagePump(MessagePump pump);
/// Runs the installed pump; a quit clears the run flag.
void ProcessMessages();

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
