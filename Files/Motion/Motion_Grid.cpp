/*
 * Keeps a table of cell grids and answers script calls that mark cells, read them or search a
 * route across them. The functions taking an id look the grid up and forward to it, and do nothing
 * or answer a fallback when the id names none. Marking by rectangle or instance turns room
 * coordinates into a clipped block of cells first. A search writes distances into the very cells
 * that hold the free and forbidden marks, so the route must be built before those distances are
 * wiped. All grids share one queue and one route buffer.
 */
#include "Files/Motion/Motion_Grid.h"

#include "Files/Code/Code_Error.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Path/Path_Class.h"
#include "Files/Support/Support_DsGrid.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Route points are added at the path's own speed.
constexpr float ROUTE_SPEED = 100.0f;
// Entries the search queue takes at its first push.
constexpr size_t QUEUE_FIRST_CAPACITY = 4096;

// The queue every search uses; it lives for the whole run.
CGridQueue g_queue;
// The route of the latest search, goal first; kept for its storage.
std::vector<PathPoint> g_route;
// The grid table: a grid's id is its slot.
std::vector<std::unique_ptr<CGrid>> g_grids;

// A corner's column or row: its offset from the grid's edge divided by the
// cell size, truncated toward zero.
int64_t CellAlong(int64_t coordinate, int32_t origin, int32_t cellSize)
{
    // The subtraction is done in 64 bits, so far-apart coordinates cannot overflow. Truncation
    // means an offset of -5 with cells of 32 gives 0, not -1, while -40 gives -1.
    return (coordinate - origin) / cellSize;
}

} // namespace

// Called by Push when the ring is full, which includes the ring that has no storage yet. In that
// case the count is 0, so the copy loop does not run and the mask of an empty ring is never used.
void CGridQueue::Grow()
{
    // The size has to stay a power of two, because size - 1 serves as the wrap-around mask.
    std::vector<int32_t> larger(m_ring.empty() ? QUEUE_FIRST_CAPACITY : m_ring.size() * 2);
    // Unrolls the ring so the oldest entry lands in slot 0. With 4096 entries and the head at
    // 4000, slot 0 comes from 4000 and slot 96 from old index 0.
    for (size_t i = 0; i < m_count; i++)
        larger[i] = m_ring[(m_head + i) & (m_ring.size() - 1)];
    m_ring.swap(larger);
    // The head must follow the unrolled order, or the next Pop would take an entry from the
    // middle.
    m_head = 0;
}

// ---------------------------------------------------------------------------
// CGrid
// ---------------------------------------------------------------------------

CGrid::CGrid(int32_t left, int32_t top, int32_t hCells, int32_t vCells, int32_t cellWidth, int32_t cellHeight)
    : m_left(left), m_top(top), m_cellWidth(cellWidth), m_cellHeight(cellHeight), m_hCells(hCells), m_vCells(vCells)
{
    ENGINE_ASSERT(hCells >= 0 && vCells >= 0 && cellWidth > 0 && cellHeight > 0);
    // Cell indexes are int32_t, so the cell count must fit one. The product is widened first,
    // since 65536 by 65536 would already overflow in 32 bits.
    ENGINE_ASSERT(int64_t{hCells} * vCells <= INT32_MAX);
    m_cells.assign(static_cast<size_t>(hCells) * static_cast<size_t>(vCells), GRID_CELL_FREE);
}

void CGrid::ClearAll()
{
    std::fill(m_cells.begin(), m_cells.end(), GRID_CELL_FREE);
}

void CGrid::ClearCell(int32_t h, int32_t v)
{
    // A single cell is a block whose first and last indexes agree. SetBlock does the clipping, so
    // a cell outside the grid becomes an empty block.
    SetBlock({h, v, h, v}, GRID_CELL_FREE);
}

void CGrid::AddCell(int32_t h, int32_t v)
{
    SetBlock({h, v, h, v}, GRID_CELL_FORBIDDEN);
}

int32_t CGrid::GetCell(int32_t h, int32_t v) const
{
    // Outside counts as forbidden, so a caller probing past the edge sees a wall.
    if (h < 0 || h >= m_hCells || v < 0 || v >= m_vCells)
        return GRID_CELL_FORBIDDEN;
    return m_cells[static_cast<size_t>(Index(h, v))];
}

void CGrid::ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    SetBlock(BlockUnder(x1, y1, x2, y2), GRID_CELL_FREE);
}

void CGrid::AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    SetBlock(BlockUnder(x1, y1, x2, y2), GRID_CELL_FORBIDDEN);
}

// Only ever adds forbidden cells; cells the instance does not touch keep the value they had. A
// null instance changes nothing.
void CGrid::AddInstance(CInstance* instance, bool precise)
{
    if (instance == nullptr)
        return;
    // The box is read on the next line, so it has to be brought up to date first.
    instance->RefreshBoundingBox();
    CellBlock block = BlockUnder(instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom);
    if (!precise) {
        SetBlock(block, GRID_CELL_FORBIDDEN);
        return;
    }
    // Indexes the cells directly, without SetBlock, and so depends on BlockUnder having clipped
    // the block to the grid.
    for (int32_t h = block.h1; h <= block.h2; h++) {
        for (int32_t v = block.v1; v <= block.v2; v++) {
            int32_t& cell = m_cells[static_cast<size_t>(Index(h, v))];
            // A cell already forbidden cannot change here, which spares the collision test.
            if (cell == GRID_CELL_FORBIDDEN)
                continue;
            int64_t x1 = m_left + int64_t{h} * m_cellWidth;
            int64_t y1 = m_top + int64_t{v} * m_cellHeight;
            // The far edges are inclusive: a cell starting at 64 and 32 wide is tested as 64 to
            // 95, so it does not take in the first pixel of its neighbour.
            if (instance->CollisionRectangle(static_cast<float>(x1), static_cast<float>(y1),
                                             static_cast<float>(x1 + m_cellWidth - 1),
                                             static_cast<float>(y1 + m_cellHeight - 1), true))
                cell = GRID_CELL_FORBIDDEN;
        }
    }
}

// The flood gives every cell it reaches its distance from the start cell
// (the start 1), reaching each cell once: a cell is pushed only while it
// holds 0. Which neighbours hold 0 is read before any of them is written,
// so a diagonal step is taken only when both cells beside it were free
// and unreached before this cell's turn, and never past a forbidden
// corner.
bool CGrid::FindPath(CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal)
{
    // Must come before CellOf, whose index is valid only for a point inside the grid. A grid with
    // no cells contains no point, so the divisions by the column height below never see 0.
    if (path == nullptr || !Contains(xStart, yStart) || !Contains(xGoal, yGoal))
        return false;
    const int32_t start = CellOf(xStart, yStart);
    const int32_t goal = CellOf(xGoal, yGoal);
    if (m_cells[static_cast<size_t>(start)] == GRID_CELL_FORBIDDEN ||
        m_cells[static_cast<size_t>(goal)] == GRID_CELL_FORBIDDEN)
        return false;

    int32_t* cells = m_cells.data();
    const int32_t column = m_vCells; // index step to the next column
    // An earlier search that stopped at its goal may have left entries behind.
    g_queue.Clear();
    // Marked before it is pushed, so that no neighbour finds it at 0 and reaches it again.
    cells[start] = 1;
    g_queue.Push(start);
    bool found = false;
    while (!g_queue.Empty()) {
        const int32_t c = g_queue.Pop();
        // Tested when the cell is popped, not when it is reached. If start and goal share a cell,
        // the first pop ends the search and the route is just the two exact points.
        if (c == goal) {
            found = true;
            break;
        }
        const int32_t next = cells[c] + 1;
        // Undoes Index: with 10 rows, cell 37 is column 3, row 7, and the cell to its left is 27.
        const int32_t h = c / column;
        const int32_t v = c % column;
        // The edge tests guard the index arithmetic. In row 0, c - 1 would be the bottom cell of
        // the previous column, not a cell above.
        const bool hasLeft = h > 0, hasRight = h < m_hCells - 1;
        const bool hasUp = v > 0, hasDown = v < m_vCells - 1;
        const bool left = hasLeft && cells[c - column] == 0;
        const bool right = hasRight && cells[c + column] == 0;
        const bool up = hasUp && cells[c - 1] == 0;
        const bool down = hasDown && cells[c + 1] == 0;
        // Writing the distance and pushing go together: the nonzero value is what keeps a cell
        // from being queued twice.
        auto reach = [&](int32_t cell) {
            cells[cell] = next;
            g_queue.Push(cell);
        };
        if (left)
            reach(c - column);
        if (right)
            reach(c + column);
        if (up)
            reach(c - 1);
        if (down)
            reach(c + 1);
        if (!diagonal)
            continue;
        // The diagonal cell itself is read now, while its two side cells are judged by the flags
        // taken before this turn's writes.
        if (left && down && cells[c - column + 1] == 0)
            reach(c - column + 1);
        if (left && up && cells[c - column - 1] == 0)
            reach(c - column - 1);
        if (right && down && cells[c + column + 1] == 0)
            reach(c + column + 1);
        if (right && up && cells[c + column - 1] == 0)
            reach(c + column - 1);
    }

    // BuildRoute follows the distances in the cells, so it has to run before the loop below clears
    // them.
    if (found)
        BuildRoute(path, start, goal, xStart, yStart, xGoal, yGoal, diagonal);
    // Distances are 1 or more and forbidden is -1, so the sign tells search marks from walls. This
    // runs after a failed search too, since leftover distances would block the next flood.
    for (int32_t& cell : m_cells)
        if (cell > 0)
            cell = GRID_CELL_FREE;
    return found;
}

CGrid::CellBlock CGrid::BlockUnder(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    // The corners are sorted before dividing, so they may come in any order. In a grid of 10
    // columns, columns 12 to 12 clip to 10 and 9, and columns -3 to -2 clip to 0 and -1; both are
    // empty blocks that the loops skip.
    int64_t h1 = CellAlong(std::min(x1, x2), m_left, m_cellWidth);
    int64_t h2 = CellAlong(std::max(x1, x2), m_left, m_cellWidth);
    int64_t v1 = CellAlong(std::min(y1, y2), m_top, m_cellHeight);
    int64_t v2 = CellAlong(std::max(y1, y2), m_top, m_cellHeight);
    // Clipped to the grid; a block wholly outside it ends up empty.
    return {static_cast<int32_t>(std::clamp<int64_t>(h1, 0, m_hCells)),
            static_cast<int32_t>(std::clamp<int64_t>(v1, 0, m_vCells)),
            static_cast<int32_t>(std::clamp<int64_t>(h2, -1, m_hCells - 1)),
            static_cast<int32_t>(std::clamp<int64_t>(v2, -1, m_vCells - 1))};
}

void CGrid::SetBlock(const CellBlock& block, int32_t value)
{
    // Clips again, because ClearCell and AddCell pass their indexes straight in.
    int32_t h1 = std::max(block.h1, 0), v1 = std::max(block.v1, 0);
    int32_t h2 = std::min(block.h2, m_hCells - 1), v2 = std::min(block.v2, m_vCells - 1);
    for (int32_t h = h1; h <= h2; h++)
        for (int32_t v = v1; v <= v2; v++)
            m_cells[static_cast<size_t>(Index(h, v))] = value;
}

bool CGrid::Contains(int32_t x, int32_t y) const
{
    // The left and top edges belong to the grid, the right and bottom ones do not: with 10 columns
    // of 32 from x 0, 319 is inside and 320 is not.
    return x >= m_left && x < m_left + int64_t{m_cellWidth} * m_hCells && y >= m_top &&
           y < m_top + int64_t{m_cellHeight} * m_vCells;
}

int32_t CGrid::CellOf(int32_t x, int32_t y) const
{
    // The caller has checked Contains, so the offsets are not negative, truncation picks the right
    // cell and the results fit 32 bits.
    auto h = static_cast<int32_t>(CellAlong(x, m_left, m_cellWidth));
    auto v = static_cast<int32_t>(CellAlong(y, m_top, m_cellHeight));
    return Index(h, v);
}

// The route is walked back from the goal, each time to the first
// neighbour one step nearer the start, then turned round.
void CGrid::BuildRoute(CPath* path, int32_t start, int32_t goal, int32_t xStart, int32_t yStart, int32_t xGoal,
                       int32_t yGoal, bool diagonal) const
{
    const int32_t* cells = m_cells.data();
    const int32_t column = m_vCells;
    g_route.clear();
    // The exact goal point stands in for the centre of the goal cell, which is not added.
    g_route.push_back({static_cast<float>(xGoal), static_cast<float>(yGoal), ROUTE_SPEED});
    int32_t c = goal;
    while (c != start) {
        // A goal at distance 4 looks for a 3, then a 2, then the start's 1. Away from the start
        // this is at least 1, so free and forbidden cells never match.
        const int32_t nearer = cells[c] - 1;
        const int32_t h = c / column;
        const int32_t v = c % column;
        const bool hasLeft = h > 0, hasRight = h < m_hCells - 1;
        const bool hasUp = v > 0, hasDown = v < m_vCells - 1;
        int32_t step = -1;
        // The order of the tests settles ties: left, right, up, down, then the diagonals. Changing
        // it changes which of several equally long routes is written.
        if (hasLeft && cells[c - column] == nearer)
            step = c - column;
        else if (hasRight && cells[c + column] == nearer)
            step = c + column;
        else if (hasUp && cells[c - 1] == nearer)
            step = c - 1;
        else if (hasDown && cells[c + 1] == nearer)
            step = c + 1;
        else if (diagonal && hasLeft && hasDown && cells[c - column + 1] == nearer)
            step = c - column + 1;
        else if (diagonal && hasRight && hasDown && cells[c + column + 1] == nearer)
            step = c + column + 1;
        else if (diagonal && hasLeft && hasUp && cells[c - column - 1] == nearer)
            step = c - column - 1;
        else if (diagonal && hasRight && hasUp && cells[c + column - 1] == nearer)
            step = c + column - 1;
        // The cell it was reached from is always one step nearer.
        ENGINE_ASSERT(step >= 0);
        // Leaves before SetRoute, so the path keeps what it had.
        if (step < 0)
            return;
        c = step;
        // The start cell's centre is left out, as the exact start point is added after the loop.
        if (c != start) {
            // With a left edge of 0 and cells 32 wide, column 3 gives 3 * 32 + 16 = 112.
            int64_t x = m_left + int64_t{c / column} * m_cellWidth + m_cellWidth / 2;
            int64_t y = m_top + int64_t{c % column} * m_cellHeight + m_cellHeight / 2;
            g_route.push_back({static_cast<float>(x), static_cast<float>(y), ROUTE_SPEED});
        }
    }
    g_route.push_back({static_cast<float>(xStart), static_cast<float>(yStart), ROUTE_SPEED});
    std::reverse(g_route.begin(), g_route.end());
    path->SetRoute(g_route);
}

// ---------------------------------------------------------------------------
// The grid table
// ---------------------------------------------------------------------------

int32_t Motion_Grid_Create(int32_t left, int32_t top, int32_t hCells, int32_t vCells, int32_t cellWidth,
                           int32_t cellHeight)
{
    // NOTE: refused rather than made: the rectangle and route operations
    // divide by the cell sizes, and a negative or overflowing cell count
    // would size the cells wrongly.
    if (hCells < 0 || vCells < 0 || cellWidth <= 0 || cellHeight <= 0 || int64_t{hCells} * vCells > INT32_MAX) {
        ReportError("mp_grid_create: illegal cell count or cell size", false);
        return -1;
    }
    auto grid = std::make_unique<CGrid>(left, top, hCells, vCells, cellWidth, cellHeight);
    // Looks for a destroyed grid's slot before the table grows. After grids 0, 1 and 2 are made
    // and 1 is destroyed, the next one gets id 1, so an old id can come to name a new grid.
    auto empty = std::find(g_grids.begin(), g_grids.end(), nullptr);
    if (empty != g_grids.end()) {
        *empty = std::move(grid);
        return static_cast<int32_t>(empty - g_grids.begin());
    }
    g_grids.push_back(std::move(grid));
    return static_cast<int32_t>(g_grids.size() - 1);
}

void Motion_Grid_Destroy(int32_t id)
{
    // The slot is emptied, not erased, because erasing would shift the ids of the grids after it.
    if (Motion_Grid_Get(id) != nullptr)
        g_grids[static_cast<size_t>(id)].reset();
}

CGrid* Motion_Grid_Get(int32_t id)
{
    // The negative test comes first, as the cast would turn a negative id into a huge index.
    if (id < 0 || static_cast<size_t>(id) >= g_grids.size())
        return nullptr;
    // The table keeps ownership; the pointer is good until that grid is destroyed. Growing the
    // table does not move the grid itself.
    return g_grids[static_cast<size_t>(id)].get();
}

void Motion_Grid_ClearAll(int32_t id)
{
    if (CGrid* grid = Motion_Grid_Get(id))
        grid->ClearAll();
}

void Motion_Grid_ClearCell(int32_t id, int32_t h, int32_t v)
{
    if (CGrid* grid = Motion_Grid_Get(id))
        grid->ClearCell(h, v);
}

void Motion_Grid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (CGrid* grid = Motion_Grid_Get(id))
        grid->ClearRectangle(x1, y1, x2, y2);
}

void Motion_Grid_AddCell(int32_t id, int32_t h, int32_t v)
{
    if (CGrid* grid = Motion_Grid_Get(id))
        grid->AddCell(h, v);
}

int32_t Motion_Grid_GetCell(int32_t id, int32_t h, int32_t v)
{
    CGrid* grid = Motion_Grid_Get(id);
    return grid != nullptr ? grid->GetCell(h, v) : GRID_CELL_FORBIDDEN;
}

void Motion_Grid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (CGrid* grid = Motion_Grid_Get(id))
        grid->AddRectangle(x1, y1, x2, y2);
}

void Motion_Grid_AddInstance(int32_t id, CInstance* instance, bool precise)
{
    if (CGrid* grid = Motion_Grid_Get(id))
        grid->AddInstance(instance, precise);
}

bool Motion_Grid_FindPath(int32_t id, CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                          bool diagonal)
{
    CGrid* grid = Motion_Grid_Get(id);
    return grid != nullptr && grid->FindPath(path, xStart, yStart, xGoal, yGoal, diagonal);
}

void Motion_Grid_ToDSGrid(int32_t id, int32_t dsGrid)
{
    CGrid* grid = Motion_Grid_Get(id);
    CDS_Grid* target = DsGridTable().Get(dsGrid);
    if (grid == nullptr || target == nullptr) {
        ReportError("Invalid source or destination grid", false);
        return;
    }
    // Sizes must agree exactly, so the loop needs no clipping on either side.
    if (target->Width() != grid->HorizontalCells() || target->Height() != grid->VerticalCells()) {
        ReportError("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    for (int32_t v = 0; v < grid->VerticalCells(); v++)
        for (int32_t h = 0; h < grid->HorizontalCells(); h++)
            target->SetCell(h, v, MakeReal(grid->GetCell(h, v)));
}

void Motion_Grid_FreeAll()
{
    // The slots go too, so ids start from 0 again.
    g_grids.clear();
}
