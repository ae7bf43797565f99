// The game header: the GEN8 chunk (GEN7 and GENL are read the same way),
// taken apart once per load into a record that the rest of the engine
// reads. Where a field sits depends on the header's format version. The
// load applies it through Runner_Header.h.
#pragma once

#include "Files/GameData/GameData_Container.h"

#include <cstdint>
#include <string>
#include <vector>

/// Bits of the header's option word that the loader itself reads.
enum : uint32_t
{
    HEADER_OPTION_NO_EXTERNAL_DLLS = 0x1000, // no external DLL built-ins
    HEADER_OPTION_ROAMING_SAVES = 0x2000,    // the save folder lies in the roaming data folder
};

/// Bit of the header's feature bits that turns the gamepad poll on.
constexpr uint64_t HEADER_FEATURE_GAMEPADS = 0x4;

struct GameHeaderRecord
{
    bool present = false; // a header chunk was read
    uint32_t offset = 0;  // its body in the game data
    uint32_t length = 0;
    int32_t dataGeneration = 0; // 800, or 700 for GEN7 and GENL (0 before a header)
    uint8_t debuggerOff = 0;    // bit 0 clear: debug_mode reads 1
    int32_t formatVersion = 0;
    std::string overlayName;     // shown by the timing overlay
    std::string configName;      // os_get_config
    std::string gameName;        // game_project_name; names the save folder
    std::string displayName;     // game_display_name (version 10 and later)
    uint32_t lastInstanceId = 0; // ids of new instances count up from it
    uint32_t lastTileId = 0;     // ids of new tiles count up from it
    uint32_t gameId = 0;
    uint8_t identifier[16] = {};
    int32_t windowWidth = 0; // version 8 and later
    int32_t windowHeight = 0;
    uint32_t optionWord = 0;
    uint32_t reserved72 = 0; // kept, not read
    uint8_t reserved76[16] = {};
    int32_t reserved92 = 0;
    uint64_t reserved104 = 0;       // version 11 and later
    uint64_t featureBits = ~0ull;   // version 12 and later; older versions: all set
    uint32_t steamAppId = 0;        // version 13 and later
    uint32_t reserved124 = 0;       // version 14
    std::vector<int32_t> roomOrder; // room indices in play order
};

/// The header of the game being played (empty before a load).
extern GameHeaderRecord GameHeader;

/// Where the room count stands in a header body of this format version;
/// the room indices follow it.
uint32_t Header_RoomOrderOffset(int32_t formatVersion);

/// Reads a header body into `header`: every field its version has, the
/// texts copied, and the room order. False when a field or the room order
/// lies outside the body, a text offset names no text in the data, or a
/// side of the window is not 1 to 16384 pixels.
[[nodiscard]] bool Header_Read(const GameDataView& data, uint32_t offset, uint32_t length, GameHeaderRecord* header);

/// Forgets the header (a new load, or the end of the run).
void Header_Clear();
