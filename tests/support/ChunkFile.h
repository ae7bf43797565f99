// One chunk written alone into a game-data container by the writer, for the
// tests of that chunk's reader: the file, where the body lies, and the
// words of the file to read and damage.
#pragma once

#include "Files/GameData/GameData_Container.h"
#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace test {

class ChunkFile
{
public:
    /// Writes a container with `write` and finds its chunk `tag` (a fatal
    /// test failure when the container has none).
    void Write(const char* tag, const std::function<void(writer::Container&)>& write);
    /// The whole file as the readers take it (they may patch it).
    GameDataView View() { return GameDataView(file.data(), file.size()); }
    /// The 32-bit word at byte `at` of the file.
    uint32_t Word(size_t at) const;
    /// Overwrites the 32-bit word at byte `at` of the file.
    void Patch(size_t at, uint32_t value);
    /// Where the entry of slot `slot` of the chunk's list starts (the list is
    /// a count and one offset per slot at the start of the body).
    uint32_t Entry(uint32_t slot) const { return Word(offset + 4 + 4 * slot); }

    std::vector<uint8_t> file;
    uint32_t offset = 0; // of the chunk's body
    uint32_t length = 0; // of the chunk's body
};

} // namespace test
