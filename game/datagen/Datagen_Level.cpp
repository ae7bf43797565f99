/*
 * Turns an ASCII map into a room's instance list and rejects a map that breaks the level rules.
 * ReadLevelMap reads the header, collects the grid, checks its size and wraps it in a LevelMap,
 * which the check functions then query by cell. The size check has to come first, because the
 * lookups take row 0's width for the whole grid. One scan tests the cells and groups the instances
 * by kind; the counts, the bottom row and the view rule follow once the groups are complete. A
 * broken rule throws SourceError, so no partial list comes back.
 */
#include "game/datagen/Datagen_Level.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace datagen {

namespace {

/// The kinds of cell a map marks, in the order their instances are placed.
constexpr char KIND_ORDER[] = {'C', 'P', 'D', '#', 'H'};

/// Minimum distance of the player spawner from each corner of the room.
constexpr double SPAWN_CORNER_DISTANCE = 1280.0;

/// Step of the view positions tried for the out-of-view rule.
constexpr int32_t VIEW_PROBE_STEP = 16;

// The grid as read, with a lookup that is defined for any coordinate, so the rules can look at
// neighbours without testing the borders first. A cell past an edge is not a block and not half of
// a pair: a 'D' in the last row fails for want of its 'd', and nothing can stand on the room's
// lower edge.
class LevelMap
{
public:
    LevelMap(std::string path, std::vector<std::string> rows, int32_t gridLine)
        : m_path(std::move(path)), m_rows(std::move(rows)), m_gridLine(gridLine)
    {}

    // Needs at least one row. The others have the same width by the time ReadLevelMap builds the
    // map.
    int32_t Columns() const { return static_cast<int32_t>(m_rows[0].size()); }
    int32_t Rows() const { return static_cast<int32_t>(m_rows.size()); }

    /// The cell at (column, row); outside the map '.'.
    char At(int32_t column, int32_t row) const
    {
        if (column < 0 || row < 0 || column >= Columns() || row >= Rows())
            return '.';
        return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }

    bool Block(int32_t column, int32_t row) const { return At(column, row) == '#'; }
    bool Free(int32_t column, int32_t row) const { return At(column, row) == '.'; }

    [[noreturn]] void Fail(int32_t column, int32_t row, const std::string& what) const
    {
        throw SourceError(m_path + ":" + std::to_string(m_gridLine + 1 + row) + ": column " + std::to_string(column) +
                          ": " + what);
    }

    [[noreturn]] void Fail(const std::string& what) const { throw SourceError(m_path + ": " + what); }

private:
    std::string m_path;
    std::vector<std::string> m_rows;
    // The 1-based line of the "grid" keyword itself, not of the first row.
    int32_t m_gridLine;
};

// Tests both halves of a two-row piece, each from its own side, so a lone 'h' or 'd' is caught as
// well as a lone 'H' or 'D'. Later code can then place a piece from its upper cell alone.
void CheckCell(const LevelMap& map, int32_t column, int32_t row)
{
    char cell = map.At(column, row);
    switch (cell) {
    case 'H':
    case 'D':
        if (map.At(column, row + 1) != (cell == 'H' ? 'h' : 'd'))
            map.Fail(column, row,
                     std::string(1, cell) + " covers two rows: " + (cell == 'H' ? "h" : "d") + " stands below it");
        break;
    case 'h':
    case 'd':
        if (map.At(column, row - 1) != (cell == 'h' ? 'H' : 'D'))
            map.Fail(column, row, std::string(1, cell) + " without " + (cell == 'h' ? "H" : "D") + " above it");
        break;
    case '#':
    case '.':
    case 'C':
    case 'P':
        break;
    default:
        map.Fail(column, row, std::string("unknown cell '") + cell + "'");
    }
}

// Expects (column, row) to be an 'H' on an even row. Pieces are two rows high, so the next piece
// of the same column is exactly two rows away; the end rules apply just where that neighbour is
// missing. Of pieces at rows 4, 6 and 8, row 4 gets the top test, row 8 the bottom test and row 6
// neither. A single piece gets both.
void CheckLadder(const LevelMap& map, int32_t column, int32_t row)
{
    bool pieceAbove = map.At(column, row - 2) == 'H';
    bool pieceBelow = map.At(column, row + 2) == 'H';
    if (!pieceAbove) {
        // The top exit: the climber steps off onto a block beside the
        // piece's upper cell, into free space above.
        if (!map.Block(column - 1, row) && !map.Block(column + 1, row))
            map.Fail(column, row, "the ladder's top has no block beside it to step onto");
        if (!map.Free(column, row - 1))
            map.Fail(column, row, "the ladder's top is covered");
    }
    if (!pieceBelow) {
        if (!map.Block(column, row + 2))
            map.Fail(column, row, "the ladder's bottom piece does not stand on a block");
        if (!map.Free(column - 1, row + 1) && !map.Free(column + 1, row + 1))
            map.Fail(column, row, "the ladder's bottom has no free cell beside it");
    }
}

// Slides the largest view over the room and wants one spawner outside it at each stop. With no
// spawners at all, the first stop already fails.
void CheckOutOfView(const LevelMap& map, const std::vector<InstanceSource>& spawners, int32_t roomWidth,
                    int32_t roomHeight)
{
    // A room smaller than the view shrinks the view to fit, which leaves a single position, 0, on
    // that axis.
    int32_t viewWidth = std::min(LEVEL_WIDEST_VIEW_WIDTH, roomWidth);
    int32_t viewHeight = std::min(LEVEL_VIEW_HEIGHT, roomHeight);
    // Steps of 16 lose nothing: cell positions, the 160 pixel box and the full view size are
    // multiples of 16, and touching counts as inside. A view between two stops therefore overlaps
    // no spawner that the stop before it misses. Changing a cell or view size can break this.
    for (int32_t y = 0; y <= roomHeight - viewHeight; y += VIEW_PROBE_STEP) {
        for (int32_t x = 0; x <= roomWidth - viewWidth; x += VIEW_PROBE_STEP) {
            bool outside = false;
            for (const InstanceSource& spawner : spawners) {
                // The spawner's 160 x 160 box against the view, as the
                // level controller tests it (touching counts as inside).
                bool overlaps = spawner.x <= x + viewWidth && spawner.x + 160 >= x && spawner.y <= y + viewHeight &&
                                spawner.y + 160 >= y;
                if (!overlaps) {
                    outside = true;
                    break;
                }
            }
            if (!outside)
                map.Fail("a " + std::to_string(viewWidth) + " x " + std::to_string(viewHeight) + " view at (" +
                         std::to_string(x) + ", " + std::to_string(y) + ") sees every demon spawner");
        }
    }
}

} // namespace

std::vector<InstanceSource> ReadLevelMap(const std::string& path, int32_t roomWidth, int32_t roomHeight,
                                         const std::function<int32_t(const std::string&)>& objectIndex)
{
    std::ifstream in(path);
    if (!in)
        throw SourceError(path + ": cannot be read");
    std::map<char, int32_t> objects;
    std::map<char, int32_t> counts;
    std::vector<std::string> rows;
    int32_t gridLine = -1;
    std::string text;
    for (int32_t number = 1; std::getline(in, text); number++) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // After "grid" a leading '#' is a block, not a comment, so this test must stay ahead of
        // the comment test below.
        if (gridLine >= 0) {
            if (!text.empty())
                rows.push_back(text);
            continue;
        }
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string keyword, kind, value, extra;
        words >> keyword >> kind >> value;
        auto fail = [&](const std::string& what) {
            throw SourceError(path + ":" + std::to_string(number) + ": " + what);
        };
        // Handled before the shape check, which would refuse it for having no cell and value.
        if (keyword == "grid") {
            gridLine = number;
            continue;
        }
        if (kind.size() != 1 || std::string("CPD#H").find(kind[0]) == std::string::npos || value.empty() ||
            (words >> extra))
            fail("expected \"object <cell> <name>\", \"count <cell> <number>\" or \"grid\" (cells C P D # H)");
        if (keyword == "object") {
            int32_t index = objectIndex(value);
            if (index < 0)
                fail("unknown object " + value);
            if (!objects.emplace(kind[0], index).second)
                fail("cell " + kind + " named twice");
        } else if (keyword == "count") {
            // stoi stops at the first character that is no digit, so "12x" yields 12 with 2
            // characters used, and the length comparison rejects it. Text without a number, or one
            // too large for an int, throws and ends with 0 used, which fails the same comparison.
            size_t used = 0;
            int32_t count = -1;
            try {
                count = std::stoi(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != value.size() || count < 0)
                fail("\"" + value + "\" is not a count");
            if (!counts.emplace(kind[0], count).second)
                fail("cell " + kind + " counted twice");
        } else {
            fail("unknown keyword " + keyword);
        }
    }
    if (gridLine < 0)
        throw SourceError(path + ": no \"grid\" line");
    // Each kind needs both header lines, even a kind the map does not use, which states a count of
    // 0. The lookups by kind below rely on this.
    for (char kind : KIND_ORDER) {
        if (objects.count(kind) == 0)
            throw SourceError(path + ": no object for cell " + std::string(1, kind));
        if (counts.count(kind) == 0)
            throw SourceError(path + ": no count for cell " + std::string(1, kind));
    }
    // A room of 8000 x 2400 needs 50 columns and 30 rows.
    int32_t columns = roomWidth / LEVEL_CELL_WIDTH;
    int32_t rowCount = roomHeight / LEVEL_CELL_HEIGHT;
    if (static_cast<int32_t>(rows.size()) != rowCount)
        throw SourceError(path + ": " + std::to_string(rows.size()) + " rows, the room needs " +
                          std::to_string(rowCount));
    for (size_t row = 0; row < rows.size(); row++)
        if (static_cast<int32_t>(rows[row].size()) != columns)
            throw SourceError(path + ":" + std::to_string(gridLine + 1 + static_cast<int32_t>(row)) + ": " +
                              std::to_string(rows[row].size()) + " columns, the room needs " + std::to_string(columns));
    LevelMap map(path, rows, gridLine);

    std::map<char, std::vector<InstanceSource>> placed;
    for (int32_t row = 0; row < map.Rows(); row++) {
        for (int32_t column = 0; column < map.Columns(); column++) {
            CheckCell(map, column, row);
            char cell = map.At(column, row);
            // Skips '.', 'h' and 'd', which have no object, so a two-row piece yields one
            // instance, placed at its upper cell.
            if (objects.count(cell) == 0)
                continue;
            InstanceSource instance{column * LEVEL_CELL_WIDTH, row * LEVEL_CELL_HEIGHT, objects[cell]};
            switch (cell) {
            case 'H':
                if (row % 2 != 0)
                    map.Fail(column, row, "ladder pieces stand on the 160 x 160 grid (even rows)");
                CheckLadder(map, column, row);
                break;
            case 'D':
                // The spawner fills this row and the next, so its support is two rows down.
                if (!map.Block(column, row + 2))
                    map.Fail(column, row, "a demon spawner stands on a block");
                break;
            case 'P':
                // The player's centre: the middle of the cell's top edge;
                // he fills this cell and the one above, feet on the block.
                instance.x += LEVEL_CELL_WIDTH / 2;
                if (!map.Block(column, row + 1))
                    map.Fail(column, row, "the player spawner stands on a block");
                if (!map.Free(column, row - 1))
                    map.Fail(column, row, "the player spawner needs the cell above it free");
                // Measured from the shifted centre. Column 4, row 12 gives (720, 960), which is
                // 1200 from the top left corner and fails; column 5 gives (880, 960), about 1302
                // away, and passes that corner.
                for (int32_t cornerX : {0, roomWidth})
                    for (int32_t cornerY : {0, roomHeight})
                        if (std::hypot(instance.x - cornerX, instance.y - cornerY) < SPAWN_CORNER_DISTANCE)
                            map.Fail(column, row, "the player spawner lies near a corner of the room");
                break;
            default:
                break;
            }
            placed[cell].push_back(instance);
        }
    }
    // Compares with the stated counts so that a cell lost or added while editing the map is
    // noticed.
    for (char kind : KIND_ORDER) {
        int32_t found = static_cast<int32_t>(placed[kind].size());
        if (found != counts[kind])
            throw SourceError(path + ": " + std::to_string(found) + " cells '" + std::string(1, kind) +
                              "', the map states " + std::to_string(counts[kind]));
    }
    bool gap = false;
    for (int32_t column = 0; column < map.Columns(); column++)
        gap = gap || !map.Block(column, map.Rows() - 1);
    if (!gap)
        map.Fail("the bottom row has no gap");
    CheckOutOfView(map, placed['D'], roomWidth, roomHeight);

    // The scan met the kinds mixed together; joining the groups here gives the fixed kind order
    // and keeps reading order within each.
    std::vector<InstanceSource> instances;
    for (char kind : KIND_ORDER)
        instances.insert(instances.end(), placed[kind].begin(), placed[kind].end());
    return instances;
}

} // namespace datagen
