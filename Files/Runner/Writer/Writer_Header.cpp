/*
 * Writes the header chunk field by field in file order, so each write fixes the offset of those
 * after it. The fields below offset 100 are the same for each version; later ones are added by
 * version, and the room order follows the last of them.
 */
#include "Files/Runner/Writer/Writer_Header.h"

namespace writer {

void WriteHeader(Container& container, const HeaderRecord& header)
{
    ChunkBody& body = container.Chunk(header.tag);
    int version = header.formatVersion;
    body.U8(header.debuggerOff);
    body.U8(header.formatVersion);
    body.Bytes("\0\0", 2);
    body.StringOrNull(header.overlayName);
    body.StringOrNull(header.configName);
    body.U32(header.lastInstanceId);
    body.U32(header.lastTileId);
    body.U32(header.gameId);
    body.Bytes(header.identifier.data(), header.identifier.size());
    body.StringOrNull(header.gameName);
    const uint8_t reserved[16] = {};
    body.Bytes(reserved, sizeof reserved);
    // 60: version 8 and later.
    body.U32(header.windowWidth);
    body.U32(header.windowHeight);
    body.U32(header.optionWord);
    body.U32(0);                           // 72
    body.Bytes(reserved, sizeof reserved); // 76
    body.I32(0);                           // 92
    body.U32(0);                           // 96
    if (version >= 10)
        body.StringOrNull(header.displayName); // 100
    if (version >= 11)
        body.U64(0); // 104
    if (version >= 12)
        body.U64(header.featureBits); // 112
    if (version >= 13)
        body.U32(header.steamAppId); // 120
    if (version >= 14)
        body.U32(0); // 124
    // Comes directly after the last versioned field, so its offset moves: 100 for version 8, 104
    // for version 10, 128 for version 14.
    body.U32(static_cast<uint32_t>(header.roomOrder.size()));
    for (int32_t room : header.roomOrder)
        body.I32(room);
}

} // namespace writer
