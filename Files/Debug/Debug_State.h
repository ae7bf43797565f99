// The microsecond clock of the profiler and the timing overlay.
#pragma once

#include <cstdint>

/// A microsecond clock.
using DebugClock = int64_t (*)();
/// The clock the profiler and the timing overlay read: TimerMicroseconds
/// unless another was set (tests step their own); null restores it.
void Debug_SetClock(DebugClock clock);
/// The current time of that clock.
int64_t Debug_Now();
