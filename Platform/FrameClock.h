// The frame loop's clock and message pump: the microsecond clock, the wait
// that holds the frame rate, and the pump the wait runs. They sit at the
// bottom because every layer reads the clock (the byte-code machine, the
// sockets, the sound streams, the renderer), and long waits pump the
// window's messages from wherever they run.
#pragma once

#include <cstdint>

/// Starts the microsecond clock.
void Timer_Init();
/// Microseconds since Timer_Init.
int64_t TimerMicroseconds();
/// A microsecond clock.
using DebugClock = int64_t (*)();
/// The clock the profiler and the timing markers read: TimerMicroseconds
/// unless another was set (tests step their own); null restores it.
void Debug_SetClock(DebugClock clock);
/// The current time of that clock.
int64_t Debug_Now();
/// Waits `microseconds` (at most 3,000,000): one sleep for all but the last
/// millisecond when at least 2,000 remain, then pumping messages until the
/// moment comes.
void WaitMicroseconds(int64_t microseconds);

/// The message pump the frame wait uses; false when a quit arrived. The
/// program installs its own (the window's pump, or nothing headless).
using MessagePump = bool (*)();
void Run_SetMessagePump(MessagePump pump);
/// Runs the installed pump; a quit clears the run flag.
void ProcessMessages();
