// What reaches outside the game's files: starting other programs, opening
// a file with the desktop's default application, and the run's private
// temporary folder.
#pragma once

#include <string>
#include <vector>

/// Splits a program's argument text into arguments: separated by spaces and
/// control characters outside double quotes; a double quote toggles quoting
/// and is dropped.
std::vector<std::string> SplitProgramArguments(const char* text);

/// Starts `program` with the arguments of `arguments` (split by
/// SplitProgramArguments) in `folder` (empty: the current folder); never
/// through a shell. With `wait`, returns once the program has ended,
/// keeping the window's messages flowing every 50 ms meanwhile; the game
/// does not step. False for no program, or one that could not be started.
bool ExecuteProgram(const char* program, const char* arguments, const std::string& folder, bool wait);

/// Opens `file` (a document, a folder or a web address) with the desktop's
/// default application through xdg-open, given the file as its one
/// argument. The parameters have no place on this desktop and are not
/// passed; `folder` is where xdg-open starts. False when xdg-open could not
/// be started or the file is empty.
bool ShellOpen(const char* file, const char* parameters, const std::string& folder);

/// Makes the run's temporary folder, "kv_ttt_" and six random characters,
/// readable by this user only, under $TMPDIR (or /tmp when that is unset or
/// unusable), and lets temp_directory read it. Logs and leaves no folder
/// when none can be made. A fatal-error exit deletes it too.
void CreateTempFolder();
/// Deletes the run's temporary folder with everything in it, following no
/// link inside it.
void DeleteTempFolder();
/// The temporary folder's path (without a trailing '/'), or null before
/// CreateTempFolder made one. It stays set after DeleteTempFolder.
const char* GetTempFolder();
