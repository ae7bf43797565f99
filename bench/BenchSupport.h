// What the program benches share: a seeded generator, their timing and
// entering a game written with the game-data writer.
#pragma once

#include "Files/Exec/Exec_CodeServices.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_CodeServices.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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

/// The peers' sprite: a 32x32 soft-rimmed square with a red stripe on the
/// left, as 0xAARRGGBB texels, rows top first.
inline std::vector<uint32_t> PeerSpriteTexels()
{
    std::vector<uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = (x - 15.5) / 16, dy = (y - 15.5) / 16;
            const double edge = std::max(std::abs(dx), std::abs(dy));
            const double a = edge < 0.75 ? 1 : 1 - (edge - 0.75) * 4;
            double r = 1, g = 0.2, b = 0.2;
            if (x >= 8) {
                r = 0.3 + 0.7 * x / 31;
                g = 0.4 + 0.6 * y / 31;
                b = 1;
            }
            const auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
            pixels[static_cast<size_t>(y * 32 + x)] = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
        }
    }
    return pixels;
}

/// Median, tenth and ninetieth percentiles, extremes and mean of frame
/// times (the sample nearest to each quantile).
struct FrameSummary
{
    double med, p10, p90, min, max, mean;
};

inline FrameSummary SummariseFrames(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto q = [&](double p) {
        const size_t i = static_cast<size_t>(std::floor(p * static_cast<double>(values.size() - 1) + 0.5));
        return values[std::min(i, values.size() - 1)];
    };
    double sum = 0;
    for (double v : values)
        sum += v;
    return {q(0.5), q(0.1), q(0.9), values.front(), values.back(), sum / static_cast<double>(values.size())};
}

/// Gives the world its code and textures as the program's wiring does: a
/// bench that skips it runs no event code and makes no texture, and times
/// an empty game.
inline void WireWorld()
{
    CodeServices = Exec_CodeServices();
    TextureServices = Texture_Services();
}

/// Reads the objects and rooms of a written container (kept alive by the
/// caller), wires the world and enters the first room; false when either
/// is missing or unreadable, or no room was entered.
inline bool EnterWrittenGame(std::vector<uint8_t>& file)
{
    WireWorld();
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
