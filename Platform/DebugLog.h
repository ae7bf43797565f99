// The debug log: where the debug console's lines go when no "-debugoutput"
// file was named. It is "debug.log" in the save folder, started afresh by
// each process; the lines written before the save folder is known (the
// banner, the loading of the game data) are held and written at its head
// once it is. Main thread only.
#pragma once

#include <cstddef>
#include <string>

/// The log's file name in the save folder.
constexpr char DEBUG_LOG_NAME[] = "debug.log";
/// Most bytes held while no folder is known; later lines are lost.
constexpr size_t DEBUG_LOG_HELD_MAX = 256 * 1024;

/// Writes one console text into the log (or holds it while there is none).
void DebugLog_Write(const char* text);
/// Makes the log the one in `folder` (with its trailing '/'): what is held
/// is written into it. The first log a process opens in a folder starts
/// empty; a folder met again (a game played again) is added to. An empty
/// folder closes the log and holds lines again.
void DebugLog_SetFolder(const std::string& folder);
/// The log's path ("" while none is open).
const std::string& DebugLog_Path();
