// The start-up log: with BRIMBOLT_STARTUP_LOG naming a file, the program
// writes one line there as each start-up step is reached, the step's name
// and the wall clock in nanoseconds since 1970 ("window 1797475658195258000"),
// and a last line "present ..." at the first frame shown. A tool that notes
// the clock before it starts the program reads from it how long the start
// took and where the time went. Without the variable nothing is written.
#pragma once

/// Opens the log named by BRIMBOLT_STARTUP_LOG (emptied), once per process,
/// and watches the presents for the first one. Nothing without the variable.
void StartupLog_Open();
/// Writes the line of `step` when the log is open.
void StartupLog_Mark(const char* step);
