// Finding and reading the game data: the compiled game's descriptor, the
// game file (the block embedded in the program, "-game", "data.win" beside
// the program, or the file the user picks), "options.ini" and the debug-
// information file beside it, and the private copy every load works on.
#pragma once

#include "Files/Exec/Exec_Compiled.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The compiled game's hand-over: fills the descriptor with the embedded
/// game data, the slot counts, the name tables and the compiled routines.
/// Each program defines its own (the game's in game/, the runner's empty
/// one in Linux/) and installs it with Runner_SetDescriptorFiller.
void FillGameDescriptor(GameDescriptor* descriptor);

using DescriptorFiller = void (*)(GameDescriptor* descriptor);

/// Installs the routine RunnerLoadGame fills the descriptor with (null: an
/// empty descriptor, a runner without a game).
void Runner_SetDescriptorFiller(DescriptorFiller filler);

/// Finds and reads the game data into GameData, a private writable copy
/// (the loader patches it, and a restart must start from the original);
/// data the program carries is a private view of the program file instead,
/// whose pages are copied only where they are written.
/// Without any game data it shows "Unable to find game!!: %s" and ends the
/// process with exit code 1, unless this run was started by another game:
/// then the game ends (PendingRoom) and the answer is false. A run without
/// dialogs that was given no game file says so before it ends the same way.
bool RunnerLoadGame();

/// Shows why this run cannot start in a message box (on standard error
/// when the run shows no dialogs) and keeps the text as the run's start
/// error, which the end of the run writes to the debug output.
void Runner_ShowStartError(const char* text);
/// Keeps `text` as the run's start error without showing it (the failing
/// layer showed its own message).
void Runner_NoteStartError(const char* text);
/// The run's start error: the first text kept since the last clear ("":
/// none).
const std::string& Runner_StartError();
/// Forgets the start error (each run starts without one).
void Runner_ClearStartError();

/// The game name and option word of the game data the program carries
/// (the installed descriptor's), read from its header without loading it.
/// False for a program that carries none, or a header that cannot be read.
bool Runner_EmbeddedGameHeader(std::string* gameName, uint32_t* optionWord);

/// "data.win" in the program's folder when something of that name exists
/// (a folder of that name is chosen too, and then fails to load), else "".
std::string Runner_DefaultGameFile();

/// The open-file dialog: the chosen path, or nothing when the user
/// cancelled or no dialog could be shown (a headless run, no display, no
/// zenity); `shown` tells which of the two.
std::optional<std::string> ChooseGameFile(bool* shown);

/// The debug-information file beside the game file: its data and where
/// its chunk bodies lie (each kept from its second word on).
struct DebugInfoRecord
{
    bool present = false;
    std::vector<uint8_t> data;
    uint32_t dbgiOffset = 0, dbgiLength = 0;
    uint32_t scptOffset = 0, scptLength = 0;
    uint32_t instOffset = 0, instLength = 0;
    uint32_t instCount = 0; // the INST body's first word
};
extern DebugInfoRecord DebugInfo;

/// Takes a debug-information file apart into DebugInfo; logs each chunk.
/// False (nothing kept) when the container does not hold together.
bool ScanDebugFile(std::vector<uint8_t> data);

/// Once the load has made its textures and sounds, gives back the memory of
/// the game data the program carries that the load did not write (its
/// images and sound files above all): it is read from the program file
/// again if anything reads it later. Data read from a file of its own is
/// kept as it is.
void Runner_ReleaseReadData();

/// Forgets the loaded game data and everything read from it in place: the
/// private copy is freed, the descriptor emptied, the debug information
/// dropped.
void UnloadGameData();
