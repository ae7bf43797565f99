// Applying the game header (GameData_Header.h) while the game data loads:
// what must be known before the window exists, and the id counters and
// room order of the chunk walk.
#pragma once

#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Header.h"

#include <cstdint>

/// The header pass of ScanGameHeader: reads the header into GameHeader and
/// applies what must be known before the window exists (NoExternalDlls,
/// the window settings). `legacy` is set for the GEN7 and GENL tags. False
/// for a malformed header.
[[nodiscard]] bool Header_Scan(const GameDataView& data, uint32_t offset, uint32_t length, bool legacy);

/// The GEN8 reader of the chunk walk: the instance and tile id counters,
/// and the room order for the room table.
[[nodiscard]] bool ReadGeneralChunk(const GameDataView& data, uint32_t offset, uint32_t length);
/// The same for the GEN7 and GENL tags (data-format generation 700).
[[nodiscard]] bool ReadLegacyGeneralChunk(const GameDataView& data, uint32_t offset, uint32_t length);
