// The signals that ask a program to end: SIGINT (Ctrl-C), SIGTERM and
// SIGHUP (the terminal went away). The first ends the game as the window's
// close button does, headless or in a window: the frame loop stops at its
// next message pump, the room's and the game's end run, settings and high
// scores are saved, and the process exits with 0. A second one while that
// runs ends the process at once, unless it comes within a quarter of a
// second of the first: that is the same request sent twice.
#pragma once

/// Installs the handlers. The programs' entry point does, before SDL
/// starts (SDL leaves handlers it finds in place).
void Signals_Install();
/// True once one of the signals arrived.
bool Signals_EndRequested();
