// What the program benches share: a seeded generator, their timing and
// entering a game written with the game-data writer.
#pragma once

#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runner/Runner_Chunks.h"
#include "Files/Runner/Runner_GameData.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

/// splitmix64: reals in [0, 1) from a seed, the same on every machine.
class Generator
{
public:
    explicit Generator(uint64_t seed) : m_state(seed) {}
    double Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    uint64_t m_state;
};

inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// Reads the objects and rooms of a written container (kept alive by the
/// caller) and enters its first room; false when either is missing or
/// unreadable, or no room was entered.
inline bool EnterWrittenGame(std::vector<uint8_t>& file)
{
    GameDataView view(file.data(), file.size());
    std::vector<GameDataChunk> chunks;
    if (!GameData_ListChunks(view, &chunks))
        return false;
    bool objectsRead = false, roomsRead = false;
    for (const GameDataChunk& chunk : chunks) {
        if (std::strcmp(chunk.tag, "OBJT") == 0)
            objectsRead = Object_Load(view, chunk.offset, chunk.length, 14);
        else if (std::strcmp(chunk.tag, "ROOM") == 0)
            roomsRead = Room_Load(view, chunk.offset, chunk.length, 14);
    }
    if (!objectsRead || !roomsRead)
        return false;
    int32_t order = 0;
    Room_SetOrder(&order, 1);
    Object_Lists_Build();
    Run_ResetRooms(Room_Count());
    StartRoom(0, true);
    return CurrentRoom != nullptr;
}

} // namespace bench
