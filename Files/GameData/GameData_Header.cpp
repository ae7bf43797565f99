#include "Files/GameData/GameData_Header.h"

#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"

#include <string>
#include <utility>

GameHeaderRecord GameHeader;

namespace {

// The versions whose layout we know. Older and newer headers put their
// fields elsewhere; reading them with this layout would take room indices
// for text offsets, so they are refused with a message instead.
constexpr int32_t OLDEST_VERSION = 8;
constexpr int32_t NEWEST_VERSION = 14;
// The window (and the back buffer made with its size) may have sides of
// 1 to this many pixels: the largest render target OpenGL drivers commonly
// make. Sizes outside are damaged data, refused before a window exists.
constexpr int32_t WINDOW_SIDE_MAX = 16384;

std::string TextAt(GameDataReader& reader, size_t at)
{
    const char* text = reader.String(at);
    return text != nullptr ? text : "";
}

} // namespace

uint32_t Header_RoomOrderOffset(int32_t formatVersion)
{
    switch (formatVersion) {
    case 10:
        return 0x68;
    case 11:
        return 0x70;
    case 12:
        return 0x78;
    case 13:
        return 0x7C;
    case 14:
        return 0x80;
    default:
        return formatVersion < 8 ? 0x24 : 0x64;
    }
}

bool Header_Read(const GameDataView& data, uint32_t offset, uint32_t length, GameHeaderRecord* out)
{
    GameDataReader reader(data, offset, length);
    GameHeaderRecord header;
    header.present = true;
    header.offset = offset;
    header.length = length;
    header.debuggerOff = reader.U8(0);
    header.formatVersion = reader.U8(1);
    if (reader.Failed())
        return GameData_Fail("the game header is %u bytes long", length);
    int32_t version = header.formatVersion;
    if (version < OLDEST_VERSION || version > NEWEST_VERSION)
        return GameData_Fail("the game header has format version %d; versions %d to %d are supported", version,
                             OLDEST_VERSION, NEWEST_VERSION);

    header.overlayName = TextAt(reader, 4);
    header.configName = TextAt(reader, 8);
    header.lastInstanceId = reader.U32(12);
    header.lastTileId = reader.U32(16);
    header.gameId = reader.U32(20);
    for (size_t i = 0; i < sizeof header.identifier; i++)
        header.identifier[i] = reader.U8(24 + i);
    header.gameName = TextAt(reader, 40);
    header.windowWidth = reader.I32(60);
    header.windowHeight = reader.I32(64);
    header.optionWord = reader.U32(68);
    header.reserved72 = reader.U32(72);
    for (size_t i = 0; i < sizeof header.reserved76; i++)
        header.reserved76[i] = reader.U8(76 + i);
    header.reserved92 = reader.I32(92);
    if (version >= 10)
        header.displayName = TextAt(reader, 100);
    if (version >= 11)
        header.reserved104 = reader.U64(104);
    if (version >= 12)
        header.featureBits = reader.U64(112);
    if (version >= 13)
        header.steamAppId = reader.U32(120);
    if (version >= 14)
        header.reserved124 = reader.U32(124);

    if (!reader.Failed() && (header.windowWidth < 1 || header.windowWidth > WINDOW_SIDE_MAX ||
                             header.windowHeight < 1 || header.windowHeight > WINDOW_SIDE_MAX))
        return GameData_Fail("the game header asks for a window of %d x %d pixels; each side must be 1 to %d",
                             header.windowWidth, header.windowHeight, WINDOW_SIDE_MAX);

    uint32_t at = Header_RoomOrderOffset(version);
    uint32_t roomCount = reader.List(at);
    header.roomOrder.reserve(roomCount);
    for (uint32_t i = 0; i < roomCount && !reader.Failed(); i++)
        header.roomOrder.push_back(reader.I32(at + 4 + 4 * static_cast<size_t>(i)));
    if (reader.Failed())
        return GameData_Fail("the game header (format version %d, %u bytes) does not hold its fields and room order",
                             version, length);
    *out = std::move(header);
    return true;
}

void Header_Clear()
{
    GameHeader = GameHeaderRecord{};
}
