// Writing the game header (GEN8). Fields that a format version does not
// have are left out, and the room order stands where that version keeps
// it.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct HeaderRecord
{
    std::string tag = "GEN8"; // GEN7 and GENL are read the same way
    uint8_t debuggerOff = 1;
    uint8_t formatVersion = 14; // 8 to 14
    std::string overlayName = "Brimbolt";
    std::string configName = "Default";
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::array<uint8_t, 16> identifier{};
    std::string gameName = "Brimbolt";
    uint32_t windowWidth = 1280;
    uint32_t windowHeight = 768;
    uint32_t optionWord = 0x60;           // the cursor may be shown, sizeable
    std::string displayName = "Brimbolt"; // version 10 and later
    uint64_t featureBits = ~0ull;         // version 12 and later
    uint32_t steamAppId = 0;              // version 13 and later
    std::vector<int32_t> roomOrder = {0};
};

/// Writes the header chunk.
void WriteHeader(Container& container, const HeaderRecord& header);

} // namespace writer
