// Motion-planning grids: a rectangle of the room cut into equal cells, each
// free or forbidden, and the shortest cell route between two points found
// by a breadth-first flood fill and written into a path.
//
// Scripts hold grids by id: a grid's id is its slot in the grid table, a
// destroyed grid leaves its slot empty and the next grid made takes the
// first empty slot. Grids live until destroyed or until Motion_Grid_FreeAll
// at shutdown; room changes do not touch them. Main thread only: one search
// queue serves every grid, so searches are not re-entrant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;
class CPath;

/// Cell values outside a search. During a search, reached cells hold their
/// flood distance (the start cell 1); every search sets them back to free.
constexpr int32_t GRID_CELL_FREE = 0;
constexpr int32_t GRID_CELL_FORBIDDEN = -1;

/// Colours of the cells drawn by CGrid::Draw (0xBBGGRR).
constexpr uint32_t GRID_COLOUR_FORBIDDEN = 255;
constexpr uint32_t GRID_COLOUR_FREE = 32768;

/// A first-in first-out queue of cell indexes: a ring whose capacity is a
/// power of two, taking 4096 entries at its first push and doubling
/// (keeping the order) whenever it is full. It keeps its storage when
/// emptied, so the searches that share one allocate only while their
/// fronts outgrow every earlier one.
class CGridQueue
{
public:
    /// Empties the queue; the storage stays.
    void Clear()
    {
        m_head = 0;
        m_count = 0;
    }
    bool Empty() const { return m_count == 0; }
    size_t Count() const { return m_count; }
    size_t Capacity() const { return m_ring.size(); }
    void Push(int32_t cell)
    {
        if (m_count == m_ring.size())
            Grow();
        m_ring[(m_head + m_count) & (m_ring.size() - 1)] = cell;
        m_count++;
    }
    /// The oldest entry, taken out; the queue must not be empty.
    int32_t Pop()
    {
        int32_t cell = m_ring[m_head];
        m_head = (m_head + 1) & (m_ring.size() - 1);
        m_count--;
        return cell;
    }

private:
    void Grow();

    std::vector<int32_t> m_ring;
    size_t m_head = 0;
    size_t m_count = 0;
};

class CGrid
{
public:
    /// A grid with its top-left corner at (left, top) in the room, of
    /// `hCells` columns and `vCells` rows of cellWidth × cellHeight pixels,
    /// every cell free. The counts must not be negative, the cell sizes
    /// must be above 0 and hCells × vCells must fit in 32 bits (what
    /// Motion_Grid_Create checks).
    CGrid(int32_t left, int32_t top, int32_t hCells, int32_t vCells, int32_t cellWidth, int32_t cellHeight);

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t HorizontalCells() const { return m_hCells; }
    int32_t VerticalCells() const { return m_vCells; }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }

    /// Every cell free.
    void ClearAll();
    /// Cell (h, v) (column from the left, row from the top) free or
    /// forbidden; nothing outside the grid.
    void ClearCell(int32_t h, int32_t v);
    void AddCell(int32_t h, int32_t v);
    /// The value of cell (h, v); -1 outside the grid.
    int32_t GetCell(int32_t h, int32_t v) const;

    /// The cells under the room rectangle between the corners (in any
    /// order) free or forbidden. A corner's cell is its offset from the
    /// grid's corner divided by the cell size, truncated toward zero, and
    /// the block is then clipped to the grid.
    void ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    /// Forbids the cells under the instance's bounding box (as for a
    /// rectangle); with `precise`, only those whose rectangle meets the
    /// instance in its precise rectangle test.
    void AddInstance(CInstance* instance, bool precise);

    /// The shortest route of cells from the start point to the goal point,
    /// moving to the four neighbours and, with `diagonal`, to a diagonal
    /// neighbour when both cells beside the step are free too. When one is
    /// found the path becomes straight and open and runs from the exact
    /// start point through the centres of the cells between to the exact
    /// goal point (each at speed 100), and the answer is true. False, and
    /// the path untouched, for a null path, a point outside the grid, a
    /// forbidden start or goal cell, or no route. The cells are left as
    /// they were.
    bool FindPath(CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal);

    /// Draws every cell as a filled rectangle, red when forbidden and green
    /// otherwise.
    void Draw() const;

private:
    // An inclusive block of columns and rows; empty when first > last.
    struct CellBlock
    {
        int32_t h1 = 0, v1 = 0, h2 = -1, v2 = -1;
    };

    // The block of cells under the room rectangle (corners in any order).
    CellBlock BlockUnder(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void SetBlock(const CellBlock& block, int32_t value);
    bool Contains(int32_t x, int32_t y) const;
    // The index of the cell holding a point of the grid.
    int32_t CellOf(int32_t x, int32_t y) const;
    // The index of cell (h, v): columns are contiguous.
    int32_t Index(int32_t h, int32_t v) const { return v + h * m_vCells; }
    // Writes the route found (the goal cell holds its distance) into the
    // path.
    void BuildRoute(CPath* path, int32_t start, int32_t goal, int32_t xStart, int32_t yStart, int32_t xGoal,
                    int32_t yGoal, bool diagonal) const;

    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_cellWidth = 1;
    int32_t m_cellHeight = 1;
    int32_t m_hCells = 0;
    int32_t m_vCells = 0;
    std::vector<int32_t> m_cells; // m_hCells × m_vCells values, column by column
};

/// A new grid in the first empty slot of the table, else a new slot at the
/// end; answers its id. A negative cell count, a cell width or height of 0
/// or less, or more cells than fit in 32 bits reports "mp_grid_create:
/// illegal cell count or cell size" (non-fatal), makes nothing and answers
/// -1.
int32_t Motion_Grid_Create(int32_t left, int32_t top, int32_t hCells, int32_t vCells, int32_t cellWidth,
                           int32_t cellHeight);
/// Deletes the grid and empties its slot.
void Motion_Grid_Destroy(int32_t id);
/// The grid of an id, or null when the id is outside the table or its slot
/// is empty.
CGrid* Motion_Grid_Get(int32_t id);

// The operations by id: nothing for an id that names no grid.
void Motion_Grid_ClearAll(int32_t id);
void Motion_Grid_ClearCell(int32_t id, int32_t h, int32_t v);
void Motion_Grid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Motion_Grid_AddCell(int32_t id, int32_t h, int32_t v);
/// -1 for an id that names no grid.
int32_t Motion_Grid_GetCell(int32_t id, int32_t h, int32_t v);
void Motion_Grid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Motion_Grid_AddInstance(int32_t id, CInstance* instance, bool precise);
/// False for an id that names no grid.
bool Motion_Grid_FindPath(int32_t id, CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                          bool diagonal);
void Motion_Grid_Draw(int32_t id);

/// Copies the grid's cells, as Reals, into the ds grid of the same size.
/// A ds grid id outside the ds grid table or naming no grid, or a grid id
/// naming no grid, reports "Invalid source or destination grid"; a ds grid
/// of another size reports "Error, grid sizes do not match
/// (mp_grid_to_ds_grid) " (both non-fatal, nothing copied).
void Motion_Grid_ToDSGrid(int32_t id, int32_t dsGrid);

/// Deletes every grid and empties the table (shutdown).
void Motion_Grid_FreeAll();
