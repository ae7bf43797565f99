// Saved games: the whole running game written into a buffer of typed
// values (game_save, game_save_buffer), and such a buffer queued to replace
// the running game at the start of the next step (game_load,
// game_load_buffer).
//
// A saved game holds, in this order: the run globals, the global
// variables, every room working copy with its instances and tiles, the
// virtual keys, and the compiled game's global slots. Each of the run
// globals, virtual keys and slot sections starts with its mark. A saved
// game without the slots section (an older one) loads as before.
//
// Loading reads the whole saved game into new records first and puts them
// in place only when all of it was read: a damaged or hostile saved game
// leaves the running game as it was. Main thread only.
#pragma once

#include <cstdint>

class IBuffer;

/// The mark of the run globals and of the virtual keys.
constexpr int32_t GAME_SAVE_MARK = 851;
/// The mark of the global slots section.
constexpr int32_t GAME_SAVE_SLOTS_MARK = 852;

/// game_save_buffer: writes the saved game at the buffer's position with
/// the buffer's own type and alignment. False when the id names no buffer.
bool GameSaveBuffer(int32_t bufferId);
/// game_save: the saved game as the whole file `fileName` in the save
/// area. False when the name is refused or nothing was written.
bool GameSaveFile(const char* fileName);
/// game_load_buffer: queues the buffer (replacing a buffer queued before).
/// False, with a warning, while a file load is queued or when the id
/// names no buffer.
bool GameLoadBuffer(int32_t bufferId);
/// game_load: reads the file (save area first, then the game's folder)
/// into a new buffer and queues it. A null name or a missing file logs a
/// warning and queues nothing.
bool GameLoadFile(const char* fileName);
/// Applies the queued saved game, if any (early in every step), and frees
/// a buffer a file load made. True when a saved game was put in place.
bool ApplyQueuedGameLoad();

/// Writes every section at the buffer's position.
void GameSave_Write(IBuffer* buffer);
/// Reads every section from the buffer's position and, when all of it
/// read, puts it in place of the running game. False, with the game
/// unchanged, otherwise.
bool GameSave_Read(IBuffer* buffer);

/// Empties the load queue, freeing a buffer a file load made.
void GameSave_ClearQueue();
/// Installs the save and load services and the step's queued-load call.
void GameSave_Install();
