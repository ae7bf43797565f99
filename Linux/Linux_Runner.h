// The program's spine from entry to exit: the restart loop, module
// start-up in its fixed order, the logged start-up sequence, the frame
// loop, and the ordered shutdown.
#pragma once

#include "Platform/RunState.h"

#include <string>
#include <vector>

/// Exit code of a process whose game could not start: no game file, a
/// command line without it, a malformed or refused game file, no graphics
/// device, or a failed prepare step.
constexpr int START_FAILURE_EXIT_CODE = 1;

/// Runs the program with its command-line tokens (the program name first).
/// Answers the process exit code: 0 when the last run played and ended,
/// START_FAILURE_EXIT_CODE when it could not start (having said why: a
/// message box, standard error without dialogs, and the debug output).
/// Fatal errors end the process earlier, with exit code 1.
int Runner_Main(const std::vector<std::string>& arguments);

/// Initialises the modules in their start-up order. Always true.
bool InitRunner();
/// The logged start-up sequence, from finding the game data to preparing
/// the game. False, with the run flag left at 0, when a step fails; the
/// failure has been shown.
bool StartupSequence();
/// Loads and prepares the game, then starts it (the first room entered).
/// False when a step failed; the step showed why.
bool PrepareGame();
/// The end of a run: input and sound shut down.
void EndRun();
/// Frees the modules in their shutdown order.
void ShutdownRunner();
/// Decides whether the restart loop runs again (another game requested, or
/// back to the game that started this one). Answers the next run's
/// command line, or nothing.
bool PrepareRestart(std::vector<std::string>* nextArguments);
