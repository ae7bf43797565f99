// The chunk walk over the game-data container (GameData_Container.h): the
// header scan made before the window exists, and the walk that hands every
// chunk to the reader of the module that owns it.
//
// A container is "FORM", a 32-bit length of what follows, then chunks back
// to back: a 4-character tag, a 32-bit body length, the body. Readers take
// the body by its offset and length; every offset inside a body counts
// from the first byte of "FORM".
#pragma once

#include "Files/GameData/GameData_Container.h"

#include <cstdint>

/// Reads one chunk body. Answers false when the body is malformed (a
/// count, offset or text outside the data); the load then fails.
using ChunkReader = bool (*)(const GameDataView& data, uint32_t offset, uint32_t length);

/// One row of the chunk dispatch table.
struct ChunkDispatchRow
{
    const char* tag;
    /// The reader; null while the owning module has none (the chunk is
    /// then passed over and logged).
    ChunkReader reader;
    /// For the sound chunks: the legacy sound layer's reader, used when the
    /// game options leave the audio engine off. Null otherwise.
    ChunkReader legacyAudioReader = nullptr;
    bool audio = false; // the reader depends on the NewAudio option
};

/// The dispatch row of a tag, or null for an unknown tag.
const ChunkDispatchRow* ChunkDispatch_Find(const char* tag);

/// A reader that reads nothing (chunks that are taken elsewhere or
/// skipped): answers true.
bool Chunk_Skip(const GameDataView& data, uint32_t offset, uint32_t length);

/// Empties every asset table before the chunks are read, in the fixed
/// order (tables whose module does not exist yet are passed over).
void ChunkDispatch_ResetTables();

/// First pass over the game data, before the window exists: the header,
/// the code table, the string table and the variable references; then the
/// built-in functions are registered. False (nothing registered) when the
/// container or one of those chunks is malformed; the load error says why.
[[nodiscard]] bool ScanGameHeader(const GameDataView& data);

/// Logs "LoadGameData()\n" and runs ProcessChunks over GameData, then
/// checks that the room order names rooms of the game (it may not be
/// empty). A failure is shown (Runner_ShowStartError) with the load error.
[[nodiscard]] bool LoadGameData();

/// Empties the tables, creates the global slots, hands every chunk to its
/// reader and binds the compiled game's names. False when a chunk was
/// unknown or malformed, the container is malformed, or the compiled game
/// names a built-in the engine does not have.
[[nodiscard]] bool ProcessChunks(const GameDataView& data);

/// Writes the engine's id into every name of the descriptor: variable
/// names get their variable id, built-in names their function id. False
/// (the load error names them) when a built-in name is unknown.
[[nodiscard]] bool BindDescriptorNames();
