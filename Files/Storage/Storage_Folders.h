// The folders the file layer maps names into: the game-data folder, the
// save folder and working_directory. They are known once the game file's
// path and the game's name are; the save folder may also be handed over by
// the game that started this one. And the paths they come from: the
// program file's and the first game file's.
#pragma once

#include <cstdint>
#include <string>

/// The game-data folder with a trailing '/' (the program's folder for the
/// embedded game data).
std::string GetDataFileDirectory();
/// The save folder with a trailing '/': the game's folder under the user's
/// data folder (configuration folder for the roaming option bit), "" while
/// the game name is not known. Made on first use and logged once per run.
const std::string& GetSaveDirectory();
/// Makes `folder` (with its trailing '/') the save folder of this run, as a
/// run started by another game does with the folder it is given; "" forgets
/// it, so that the next use works it out again.
void SetSaveDirectory(const std::string& folder);
/// The save folder of a game named `gameName` with that option word,
/// without making it ("" when the user's data folder is unknown).
std::string SaveFolderOf(const std::string& gameName, uint32_t optionWord);

/// The folders' state that lives in engine blocks.
struct StorageFoldersRecord
{
    char* workingDirectory = nullptr; // owned; null until InitWorkingDirectory
};
extern StorageFoldersRecord StorageFolders;

/// Computes working_directory once from the game file's path (the folder
/// with its trailing separator, "" for a path without one) and logs it.
/// Nothing when it is already computed. Called when the game file is known.
void InitWorkingDirectory();

/// Frees working_directory (the save folder stays: a restart hands it on).
void StorageFolders_Reset();

/// Full path of the program file (computed once).
const std::string& GetProgramPath();
/// Replaces the program path (tests place a "data.win" beside a fake one).
void Storage_SetProgramPath(const std::string& path);

/// The game file of the first load of the process ("" before one): the
/// game to return to after another game was played.
const std::string& Storage_FirstGamePath();
/// Keeps `path` as the first load's game file unless one is kept already.
void Storage_NoteFirstGamePath(const std::string& path);
/// Test support: forgets the first load's game file, as in a fresh process.
void Storage_ForgetFirstGamePath();
