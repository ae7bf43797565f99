// State of the remote-debugger link that the script runtime reads, and the
// microsecond clock of the profiler and the timing overlay.
#pragma once

#include <cstdint>

/// Set while the debugger evaluates a watch expression: run-time errors
/// then only mark themselves pending and nothing is shown or logged.
extern bool Debug_WatchEvaluating;

/// Every console line is handed here before it is written: while a
/// debugger is connected it collects them; otherwise Debug_NoOutputForward
/// drops them.
extern void (*Debug_OutputForward)(const char* line);
void Debug_NoOutputForward(const char* line);

/// A microsecond clock.
using DebugClock = int64_t (*)();
/// The clock the profiler and the timing overlay read: TimerMicroseconds
/// unless another was set (tests step their own); null restores it.
void Debug_SetClock(DebugClock clock);
/// The current time of that clock.
int64_t Debug_Now();
