// Reading and patching the bytes of a game-data container in tests: its
// little-endian words and where its chunks lie. Header-only and free of
// the test framework, so the fuzz seed writer shares it. A word outside
// the file throws std::out_of_range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

/// The little-endian 32-bit word at byte `at` of memory that holds it.
inline uint32_t ReadU32(const uint8_t* bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes + at, 4);
    return value;
}

/// The little-endian 32-bit word at byte `at` of a file.
inline uint32_t ReadU32(const std::vector<uint8_t>& file, size_t at)
{
    if (at > file.size() || file.size() - at < 4)
        throw std::out_of_range("a word outside the file");
    return ReadU32(file.data(), at);
}

/// Overwrites the 32-bit word at byte `at` of a file.
inline void PutU32(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    if (at > file.size() || file.size() - at < 4)
        throw std::out_of_range("a word outside the file");
    std::memcpy(file.data() + at, &value, 4);
}

/// One chunk of a game-data container: its tag, and where its body lies.
struct ChunkPlace
{
    std::string tag;
    uint32_t offset = 0; // of the body, from the start of the file
    uint32_t length = 0;
};

/// The chunks of a container in file order, as far as whole chunk headers
/// reach (a body may run past the end of a damaged file).
inline std::vector<ChunkPlace> ListChunks(const std::vector<uint8_t>& file)
{
    std::vector<ChunkPlace> chunks;
    for (size_t at = 8; at + 8 <= file.size();) {
        ChunkPlace chunk;
        chunk.tag.assign(reinterpret_cast<const char*>(file.data() + at), 4);
        chunk.offset = static_cast<uint32_t>(at + 8);
        chunk.length = ReadU32(file.data(), at + 4);
        chunks.push_back(chunk);
        at += 8 + static_cast<size_t>(chunk.length);
    }
    return chunks;
}

/// Where the body of the first chunk `tag` lies in a game-data container
/// (false when the container has no such chunk).
inline bool FindChunk(const std::vector<uint8_t>& file, const char* tag, uint32_t* offset, uint32_t* length)
{
    for (const ChunkPlace& chunk : ListChunks(file)) {
        if (chunk.tag == tag) {
            *offset = chunk.offset;
            *length = chunk.length;
            return true;
        }
    }
    return false;
}

/// The body offset of the first chunk `tag`; 0 when there is none.
inline size_t ChunkBodyOffset(const std::vector<uint8_t>& file, const char* tag)
{
    uint32_t offset = 0, length = 0;
    return FindChunk(file, tag, &offset, &length) ? offset : 0;
}

/// Appends a chunk to a container and makes its length word cover it (the
/// writer keeps one chunk per tag; this makes a second one).
inline void AppendChunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& body)
{
    if (file.size() < 8)
        throw std::out_of_range("not a container");
    file.insert(file.end(), tag, tag + 4);
    const auto length = static_cast<uint32_t>(body.size());
    const auto* lengthBytes = reinterpret_cast<const uint8_t*>(&length);
    file.insert(file.end(), lengthBytes, lengthBytes + 4);
    file.insert(file.end(), body.begin(), body.end());
    PutU32(file, 4, static_cast<uint32_t>(file.size() - 8));
}

} // namespace test
