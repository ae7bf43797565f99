// Starting other programs: always with an argument vector, never through a
// shell, so no text a program is given can change which program runs or
// what else happens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Starts `arguments[0]` (looked up in PATH when it holds no '/') with
/// `arguments` as its argument vector, in `folder` (empty: the current
/// folder). Answers the process id, or -1 when the program could not be
/// started.
int64_t System_StartProgram(const std::vector<std::string>& arguments, const std::string& folder);
/// True while the process runs; an ended process is reaped and answers
/// false, as does an id this layer did not start.
bool System_ProgramRunning(int64_t process);
/// Gives up waiting for a process: it is reaped once it has ended, at the
/// next start of a program or System_ReapPrograms.
void System_DetachProgram(int64_t process);
/// Reaps the detached processes that have ended.
void System_ReapPrograms();
