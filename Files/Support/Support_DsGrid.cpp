/*
 * Keeps a two-dimensional grid of script values in one flat engine block and provides edits,
 * searches, totals, region copies, sorting and shuffling over it. Region and disk calls turn their
 * bounds into a box, Walk visits its cells, and a small visitor does the work; WalkDisk adds the
 * distance test. SumOf and BestOf receive the walk as an argument, so rectangles and disks share
 * one body. Resize, Copy and SortColumn build a new block and hand it to TakeCells, which ends the
 * life of the old one. Grids made by id are owned by the table at the end.
 */
#include "Files/Support/Support_DsGrid.h"

#include "Files/Code/Code_Random.h"
#include "Files/Support/Support_DsValue.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// A new engine block of width × height Real 0 cells (null when empty).
ScriptValue* NewCells(int32_t width, int32_t height)
{
    // Both factors are widened before multiplying, since 65536 × 65536 already overflows a 32-bit
    // int. Neither may be negative.
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (count == 0)
        return nullptr;
    // A size no block can hold goes to the allocator's out-of-memory exit
    // as a size it refuses, never as a product that wrapped round.
    size_t bytes = count > MEMORY_MAX_BLOCK ? MEMORY_MAX_BLOCK + 1 : count * sizeof(ScriptValue);
    // Callers use the cells as Real 0 with no further set-up, so this relies on the allocator
    // handing back zeroed memory.
    return static_cast<ScriptValue*>(MEM_ALLOC(bytes));
}

// Strings compare by unsigned bytes; a String without text counts as empty.
int CompareTexts(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
}

// -1, 0 or 1: how `cell` compares with `best` of the same kind word for the
// maximum and minimum; 0 for kinds that are not compared.
int CompareSameKind(const ScriptValue& cell, const ScriptValue& best)
{
    switch (cell.Kind()) {
    case VALUE_REAL:
        // NaN fails both tests and gives 0, so BestOf never picks a later NaN and never replaces
        // one it started with.
        return cell.real > best.real ? 1 : (cell.real < best.real ? -1 : 0);
    case VALUE_STRING: {
        int order = CompareTexts(cell.str, best.str);
        return order > 0 ? 1 : (order < 0 ? -1 : 0);
    }
    default:
        return 0;
    }
}

// The rank of a sort key: other kinds, then Strings, then Reals, then NaN.
int KeyRank(const ScriptValue& key)
{
    if (key.kind == VALUE_STRING)
        return 1;
    // NaN needs a rank of its own: compared by value it would equal both 1 and 2 while 1 is less
    // than 2, which breaks the ordering std::sort requires.
    if (key.kind == VALUE_REAL)
        return std::isnan(key.real) ? 3 : 2;
    return 0;
}

// A strict weak order of the sort keys, ascending: within the Reals by
// value, within the Strings by unsigned bytes, everything else equal.
bool KeyBefore(const ScriptValue& a, const ScriptValue& b)
{
    int rankA = KeyRank(a);
    int rankB = KeyRank(b);
    if (rankA != rankB)
        return rankA < rankB;
    if (rankA == 1)
        return CompareTexts(a.str, b.str) < 0;
    if (rankA == 2)
        return a.real < b.real;
    // Two NaNs, or two keys of other kinds, count as equal.
    return false;
}

// The range of a clipped coordinate pair: max(0, min(a, b)) to
// min(limit - 1, max(a, b)).
void Clip(int64_t a, int64_t b, int32_t limit, int64_t* start, int64_t* end)
{
    *start = std::max<int64_t>(0, std::min(a, b));
    *end = std::min<int64_t>(static_cast<int64_t>(limit) - 1, std::max(a, b));
}

// floor or ceil of a double limited to [low, high]; NaN gives `nan`.
int64_t ClampToRange(double x, int64_t low, int64_t high, int64_t nan)
{
    // NaN has to be caught first: it fails both limit tests below, and converting it to an integer
    // is undefined.
    if (std::isnan(x))
        return nan;
    if (x <= static_cast<double>(low))
        return low;
    if (x >= static_cast<double>(high))
        return high;
    // In range by now, so the conversion is defined. It drops no fraction, because DiskBox passes
    // values already rounded by floor or ceil.
    return static_cast<int64_t>(x);
}

} // namespace

void DS_GridValueOp(int32_t op, ScriptValue* cell, const ScriptValue& value)
{
    bool bothReals = cell->kind == VALUE_REAL && value.kind == VALUE_REAL;
    // Adding Real 3 to Real 2 gives 5, while adding the String "a" to Real 2 replaces the cell
    // with "a". Multiplying Real 2 by "a" leaves 2.
    switch (op) {
    case DS_GRID_ADD:
        if (bothReals) {
            cell->real += value.real;
        } else if (cell->kind == VALUE_STRING && value.kind == VALUE_STRING) {
            // The joined text is made before the old one goes: `value` may
            // be this very cell.
            char* joined = ConcatStrings(cell->str, value.str);
            FreeMemory(cell->str);
            cell->str = joined;
        } else {
            DS_StoreValue(cell, value);
        }
        break;
    case DS_GRID_MULTIPLY:
        if (bothReals)
            cell->real *= value.real;
        break;
    case DS_GRID_SET:
        DS_StoreValue(cell, value);
        break;
    // An unknown op leaves the cell unchanged and reports nothing.
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// CDS_Grid
// ---------------------------------------------------------------------------

CDS_Grid::CDS_Grid(int32_t width, int32_t height)
{
    // Clamped before NewCells, where a negative size would turn into a huge unsigned count.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_cells = NewCells(m_width, m_height);
}

CDS_Grid::~CDS_Grid()
{
    DS_FreeValues(m_cells);
}

ScriptValue* CDS_Grid::Cell(int64_t x, int64_t y)
{
    // Both coordinates are checked, not just the index: in a 3 × 2 grid (1, 1) is element 1 + 1 *
    // 3 = 4, but (3, 0) would give element 3, which belongs to (0, 1).
    return Inside(x, y) ? &m_cells[Index(x, y)] : nullptr;
}

const ScriptValue* CDS_Grid::Cell(int64_t x, int64_t y) const
{
    return Inside(x, y) ? &m_cells[Index(x, y)] : nullptr;
}

void CDS_Grid::SetCell(int64_t x, int64_t y, const ScriptValue& value)
{
    if (ScriptValue* cell = Cell(x, y))
        DS_StoreValue(cell, value);
}

void CDS_Grid::ApplyOp(int32_t op, int64_t x, int64_t y, const ScriptValue& value)
{
    if (ScriptValue* cell = Cell(x, y))
        DS_GridValueOp(op, cell, value);
}

// Takes ownership of `cells` and frees the old block, so callers must have moved or copied out
// everything they still need. Pointers obtained from Cell are invalid afterwards.
void CDS_Grid::TakeCells(ScriptValue* cells, int32_t width, int32_t height)
{
    DS_FreeValues(m_cells);
    m_cells = cells;
    m_width = width;
    m_height = height;
}

void CDS_Grid::Resize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    ScriptValue* cells = NewCells(width, height);
    int32_t keepWidth = std::min(width, m_width);
    // With no column to keep, the height is set to 0 too, so a very tall grid does not loop over
    // rows without cells.
    int32_t keepHeight = keepWidth == 0 ? 0 : std::min(height, m_height);
    for (int64_t y = 0; y < keepHeight; y++) {
        for (int64_t x = 0; x < keepWidth; x++) {
            ScriptValue* from = &m_cells[Index(x, y)];
            // The target uses the new width while Index still uses the old one: going from 3 to 5
            // columns, (1, 1) moves from element 4 to element 6. The old cell is then reset, so
            // that freeing the old block does not release a value the new cell now holds.
            DS_MoveValue(&cells[x + y * width], from);
            *from = ScriptValue{};
        }
    }
    TakeCells(cells, width, height);
}

void CDS_Grid::Clear(const ScriptValue& value)
{
    // Copy first: `value` may be one of the cells.
    ScriptValue copy;
    ShareValue(&copy, value);
    int64_t count = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < count; i++)
        DS_StoreValue(&m_cells[i], copy);
    // Pairs with the ShareValue above; the cells have been given their own values by now.
    ReleaseValue(&copy);
}

void CDS_Grid::Copy(const CDS_Grid& source)
{
    // Copying a grid onto itself has nothing to do.
    if (&source == this)
        return;
    ScriptValue* cells = NewCells(source.m_width, source.m_height);
    int64_t count = static_cast<int64_t>(source.m_width) * source.m_height;
    // Both blocks have the same width and height, so one flat index reaches the same cell in each.
    for (int64_t i = 0; i < count; i++)
        DS_StoreValue(&cells[i], source.m_cells[i]);
    TakeCells(cells, source.m_width, source.m_height);
}

DsGridArea CDS_Grid::Region(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const
{
    DsGridArea area;
    // A region wholly outside the grid comes out empty: columns 6 to 8 of a grid 4 wide give start
    // 6 and end 3. Corners 5 and -2 give 0 to 3.
    Clip(x1, x2, m_width, &area.x1, &area.x2);
    Clip(y1, y2, m_height, &area.y1, &area.y2);
    return area;
}

DsGridArea CDS_Grid::DiskBox(const DsGridDisk& disk) const
{
    // NaN anywhere gives an empty box.
    DsGridArea box;
    // The fallbacks 1 for a start and -1 for an end keep a NaN box empty. Rounding outward makes
    // the box a little too large: centre 2.5 with radius 1 gives 1 to 4, and WalkDisk then drops
    // columns 1 and 4.
    box.x1 = std::max<int64_t>(0, ClampToRange(std::floor(disk.xm - disk.r), INT32_MIN, INT32_MAX, 1));
    box.x2 = std::min<int64_t>(m_width - 1, ClampToRange(std::ceil(disk.xm + disk.r), INT32_MIN, INT32_MAX, -1));
    box.y1 = std::max<int64_t>(0, ClampToRange(std::floor(disk.ym - disk.r), INT32_MIN, INT32_MAX, 1));
    box.y2 = std::min<int64_t>(m_height - 1, ClampToRange(std::ceil(disk.ym + disk.r), INT32_MIN, INT32_MAX, -1));
    return box;
}

template <typename Visit> void CDS_Grid::Walk(const DsGridArea& area, Visit visit) const
{
    // A grid may have many columns and no rows (or the reverse): an area
    // without cells must not walk its columns.
    if (area.x1 > area.x2 || area.y1 > area.y2)
        return;
    // FindValue's first match and BestOf's choice of kind depend on this visiting order. The
    // bounds are not clipped again here, and visitors index m_cells directly, so the area must
    // already lie within the grid.
    for (int64_t x = area.x1; x <= area.x2; x++) {
        for (int64_t y = area.y1; y <= area.y2; y++) {
            if (!visit(x, y))
                return;
        }
    }
}

template <typename Visit> void CDS_Grid::WalkDisk(const DsGridDisk& disk, Visit visit) const
{
    // Comparing squares avoids a square root per cell. For centre (2, 2) and radius 1, (3, 2)
    // gives 1 and is visited; (3, 3) gives 2 and is skipped, answering true so that the walk goes
    // on.
    double r2 = disk.r * disk.r;
    Walk(DiskBox(disk), [&](int64_t x, int64_t y) {
        double dx = static_cast<double>(x) - disk.xm;
        double dy = static_cast<double>(y) - disk.ym;
        return dx * dx + dy * dy <= r2 ? visit(x, y) : true;
    });
}

void CDS_Grid::OpRegion(int32_t op, const DsGridArea& area, const ScriptValue& value)
{
    ScriptValue copy; // `value` may be one of the cells
    ShareValue(&copy, value);
    // With cells 1, 2, 3 and the second one passed as `value`, adding gives 3, 4, 5. Without the
    // copy the last cell would gain the already changed 4 and become 7.
    Walk(area, [&](int64_t x, int64_t y) {
        DS_GridValueOp(op, &m_cells[Index(x, y)], copy);
        return true;
    });
    ReleaseValue(&copy);
}

void CDS_Grid::OpDisk(int32_t op, const DsGridDisk& disk, const ScriptValue& value)
{
    // Needed as in OpRegion, since `value` may lie inside the disk.
    ScriptValue copy;
    ShareValue(&copy, value);
    WalkDisk(disk, [&](int64_t x, int64_t y) {
        DS_GridValueOp(op, &m_cells[Index(x, y)], copy);
        return true;
    });
    ReleaseValue(&copy);
}

template <typename Walker> double CDS_Grid::SumOf(Walker walker, bool mean) const
{
    double sum = 0.0;
    int64_t reals = 0;
    // The walker already holds its area or disk and calls this visitor for each cell in it.
    walker([&](int64_t x, int64_t y) {
        const ScriptValue& cell = m_cells[Index(x, y)];
        if (cell.kind == VALUE_REAL) {
            sum += cell.real;
            reals++;
        }
        return true;
    });
    if (!mean)
        return sum;
    // Only the Reals are counted: cells 2, "a" and 4 have the mean 6 / 2 = 3. The test for none
    // avoids 0 / 0, which would give NaN.
    return reals == 0 ? 0.0 : sum / static_cast<double>(reals);
}

template <typename Walker> void CDS_Grid::BestOf(Walker walker, int32_t order, ScriptValue* result) const
{
    const ScriptValue* best = nullptr;
    walker([&](int64_t x, int64_t y) {
        const ScriptValue& cell = m_cells[Index(x, y)];
        // The first cell fixes the kind for the whole walk, and ties keep the earlier cell. For
        // the maximum, 5, "z", 9, 9 goes from 5 past the String to the first 9.
        if (best == nullptr)
            best = &cell;
        else if (cell.kind == best->kind && CompareSameKind(cell, *best) == order)
            best = &cell;
        return true;
    });
    if (best == nullptr)
        return;
    ReleaseValue(result);
    ShareValue(result, *best);
}

double CDS_Grid::GetSum(const DsGridArea& area) const
{
    // The generic lambda binds the area and leaves the visitor open, so SumOf need not know which
    // shape it is walking.
    return SumOf([&](auto visit) { Walk(area, visit); }, false);
}

double CDS_Grid::GetDiskSum(const DsGridDisk& disk) const
{
    return SumOf([&](auto visit) { WalkDisk(disk, visit); }, false);
}

double CDS_Grid::GetMean(const DsGridArea& area) const
{
    return SumOf([&](auto visit) { Walk(area, visit); }, true);
}

double CDS_Grid::GetDiskMean(const DsGridDisk& disk) const
{
    return SumOf([&](auto visit) { WalkDisk(disk, visit); }, true);
}

void CDS_Grid::GetMax(const DsGridArea& area, ScriptValue* result) const
{
    // An order of 1 keeps a cell that compares greater; the minimum passes -1 to keep one that
    // compares smaller.
    BestOf([&](auto visit) { Walk(area, visit); }, 1, result);
}

void CDS_Grid::GetMin(const DsGridArea& area, ScriptValue* result) const
{
    BestOf([&](auto visit) { Walk(area, visit); }, -1, result);
}

void CDS_Grid::GetDiskMax(const DsGridDisk& disk, ScriptValue* result) const
{
    BestOf([&](auto visit) { WalkDisk(disk, visit); }, 1, result);
}

void CDS_Grid::GetDiskMin(const DsGridDisk& disk, ScriptValue* result) const
{
    BestOf([&](auto visit) { WalkDisk(disk, visit); }, -1, result);
}

bool CDS_Grid::FindValue(const DsGridArea& area, const ScriptValue& value, int32_t* x, int32_t* y) const
{
    *x = -1;
    *y = -1;
    Walk(area, [&](int64_t cx, int64_t cy) {
        if (DS_CompareValues(m_cells[Index(cx, cy)], value) != 0)
            return true;
        *x = static_cast<int32_t>(cx);
        *y = static_cast<int32_t>(cy);
        // Ends the walk, so a later equal cell cannot replace the first match.
        return false;
    });
    // Visited coordinates are never negative, so the preset -1 doubles as the sign that nothing
    // matched.
    return *x >= 0;
}

bool CDS_Grid::FindDiskValue(const DsGridDisk& disk, const ScriptValue& value, int32_t* x, int32_t* y) const
{
    *x = -1;
    *y = -1;
    WalkDisk(disk, [&](int64_t cx, int64_t cy) {
        if (DS_CompareValues(m_cells[Index(cx, cy)], value) != 0)
            return true;
        *x = static_cast<int32_t>(cx);
        *y = static_cast<int32_t>(cy);
        return false;
    });
    return *x >= 0;
}

void CDS_Grid::OpGridRegion(int32_t op, const CDS_Grid& source, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                            int64_t xpos, int64_t ypos)
{
    int64_t sx, ex, sy, ey;
    Clip(x1, x2, source.m_width, &sx, &ex);
    Clip(y1, y2, source.m_height, &sy, &ey);
    // Columns that would land left of the grid are skipped in the source: with xpos -2 and sx 1,
    // copying starts from source column 3 at target column 0.
    if (xpos < 0) {
        sx -= xpos;
        xpos = 0;
    }
    if (ypos < 0) {
        sy -= ypos;
        ypos = 0;
    }
    // Cuts off what would pass the far edge. Source columns 0 to 4 placed at 3 in a grid 5 wide
    // leave ex = 4 - 3 + 0 = 1, so two columns land on 3 and 4. This relies on sx and xpos as
    // already adjusted above.
    if (ex - sx + xpos > static_cast<int64_t>(m_width) - 1)
        ex = static_cast<int64_t>(m_width) - 1 - xpos + sx;
    if (ey - sy + ypos > static_cast<int64_t>(m_height) - 1)
        ey = static_cast<int64_t>(m_height) - 1 - ypos + sy;
    if (sx > ex || sy > ey)
        return;

    // Within one grid, a copy toward higher coordinates runs downward so
    // that no cell is read after it was written.
    int64_t xStep = xpos > sx ? -1 : 1;
    int64_t yStep = ypos > sy ? -1 : 1;
    int64_t width = ex - sx + 1;
    int64_t height = ey - sy + 1;
    for (int64_t i = 0; i < width; i++) {
        int64_t x = xStep > 0 ? sx + i : ex - i;
        for (int64_t j = 0; j < height; j++) {
            int64_t y = yStep > 0 ? sy + j : ey - j;
            const ScriptValue* from = source.Cell(x, y);
            ScriptValue* to = Cell(xpos + x - sx, ypos + y - sy);
            if (from != nullptr && to != nullptr)
                DS_GridValueOp(op, to, *from);
        }
    }
}

void CDS_Grid::SortColumn(int32_t column, int32_t sign)
{
    if (column < 0 || column >= m_width)
        return;
    // Row numbers are sorted instead of rows, so each cell moves just once. Ascending keys 3, 1, 2
    // give the row order 1, 2, 0.
    std::vector<int32_t> rows(static_cast<size_t>(m_height));
    std::iota(rows.begin(), rows.end(), 0);
    // Shifted by the column, so that Index(0, row) reaches the key of that row.
    const ScriptValue* keys = m_cells + column;
    auto before = [&](int32_t a, int32_t b) {
        const ScriptValue& keyA = keys[Index(0, a)];
        const ScriptValue& keyB = keys[Index(0, b)];
        // Descending order swaps the arguments. Negating the result would place equal keys before
        // each other, which std::sort does not allow.
        return sign > 0 ? KeyBefore(keyA, keyB) : KeyBefore(keyB, keyA);
    };
    std::sort(rows.begin(), rows.end(), before);

    // Whole rows move into a new block in their new order.
    ScriptValue* cells = NewCells(m_width, m_height);
    for (int64_t y = 0; y < m_height; y++) {
        for (int64_t x = 0; x < m_width; x++) {
            ScriptValue* from = &m_cells[Index(x, rows[static_cast<size_t>(y)])];
            // Each old row appears once in `rows`, so no cell is moved twice. It is reset after
            // the move for the same reason as in Resize.
            DS_MoveValue(&cells[Index(x, y)], from);
            *from = ScriptValue{};
        }
    }
    TakeCells(cells, m_width, m_height);
}

void CDS_Grid::Shuffle()
{
    // Widened before multiplying. A 3 × 2 grid gets 48 rounds; a grid without cells gets none, so
    // no number is drawn with a limit of 0.
    int64_t rounds = static_cast<int64_t>(m_width) * m_height * 8;
    for (int64_t round = 0; round < rounds; round++) {
        int64_t x1 = Random_IntMod(m_width);
        int64_t x2 = Random_IntMod(m_width);
        int64_t y1 = Random_IntMod(m_height);
        int64_t y2 = Random_IntMod(m_height);
        // Drawing the same cell twice skips the swap, but the round and its four numbers are still
        // used up.
        if (x1 != x2 || y1 != y2)
            DS_SwapValues(&m_cells[Index(x1, y1)], &m_cells[Index(x2, y2)]);
    }
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

DsIdTable<CDS_Grid>& DsGridTable()
{
    // Lives for the whole process (see DsListTable).
    static auto* table = new DsIdTable<CDS_Grid>();
    return *table;
}

int32_t DS_Grid_New(int32_t width, int32_t height)
{
    // The table takes ownership of the grid, and the caller keeps only the id.
    return DsGridTable().Add(std::make_unique<CDS_Grid>(width, height));
}

void DS_Grid_Destroy(int32_t id)
{
    DsGridTable().Destroy(id, true);
}
