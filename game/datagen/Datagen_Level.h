// Level maps: a room's instances laid out as an ASCII grid of 160 x 80
// cells, with the counts the map must hold stated in its header and the
// rules of a playable level checked.
#pragma once

#include "game/datagen/Datagen_Sources.h"

#include <functional>
#include <string>
#include <vector>

namespace datagen {

/// The size of a map cell in room pixels.
constexpr int32_t LEVEL_CELL_WIDTH = 160;
constexpr int32_t LEVEL_CELL_HEIGHT = 80;

/// The widest view a level must keep a demon spawner out of: 32:9 at the
/// view height the level controller sets (1152).
constexpr int32_t LEVEL_WIDEST_VIEW_WIDTH = 4096;
constexpr int32_t LEVEL_VIEW_HEIGHT = 1152;

/// Reads the map at `path` for a room of `roomWidth` x `roomHeight` and
/// answers its instances: the controller, the player spawner, the demon
/// spawners, the blocks and the ladder pieces, each kind in reading order.
/// `objectIndex` answers an object's index by name (-1 unknown). Throws
/// SourceError when the map is malformed, its counts differ from the ones
/// it states, or it breaks a level rule:
/// - ladder pieces (H over h) stand in columns on even rows (a 160 x 160
///   grid); a column's top piece has a
///   block beside it and nothing above it, its bottom piece stands on a
///   block with a free cell beside it;
/// - spawners (D over d, and P) stand on a block, in free cells;
/// - the player spawner is at least 1280 px from every corner of the room;
/// - wherever a 4096 x 1152 view lies in the room, some demon spawner lies
///   wholly outside it;
/// - the bottom row has gaps (pawns falling through come back at the top).
std::vector<InstanceSource> ReadLevelMap(const std::string& path, int32_t roomWidth, int32_t roomHeight,
                                         const std::function<int32_t(const std::string&)>& objectIndex);

} // namespace datagen
