// The frame loop's clock and message pump: the microsecond clock, the wait
// that holds the frame rate, and the pump slot the wait runs. They sit at the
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

/// The message pump of a run without a window: nothing arrives; answers
/// true (no quit).
bool NullMessagePump_Continue();

/// A message pump: empties the window's queue once; false when a quit
/// arrived.
using MessagePump = bool (*)();

/// The pump that the frame loop, the frame wait and long-running byte code
/// run. It sits here, below the window and the input that it reaches, so the
/// program's wiring fills it (the window's pump with the input's procedure,
/// the end signals and the programs the game started).
struct MessagePumpServicesRecord
{
    MessagePump pump = NullMessagePump_Continue;
};

extern MessagePumpServicesRecord MessagePumpServices;

/// Runs the installed pump; a quit clears the run flag.
void ProcessMessages();
