// The broadphase of the collision queries: a uniform grid beside each
// instance sequence the queries walk (an object's own instance list, its
// list with descendants, a room's active chain, and the solid instances of
// that chain), made when a query first asks for it. A grid holds exactly the instances of its sequence, filed
// with their bounding boxes in the cells the boxes cover, so that a query
// looks only at the instances near its shape and then tests them in the
// sequence's order: the first that passes is the one the plain walk of the
// sequence would have found.
//
// Boxes are not re-filed when they change but when a query next needs the
// grids: every change that marks a box for recomputation puts the instance
// on the stale list, and Broadphase_Refresh re-files the stale instances
// before a grid is asked. Main thread only.
#pragma once

#include "Files/Object/Broadphase_State.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
struct SLinkedList;

/// log2 of a grid cell's side in pixels.
constexpr int32_t GRID_CELL_SHIFT = 6;
/// An instance whose box covers more cells than this is kept in its grids'
/// list of wide instances (asked by every query) rather than in cells.
constexpr int64_t GRID_MAX_FILED_CELLS = 64;
/// A query region covering more cells than this is not asked of a grid:
/// the caller walks the sequence instead.
constexpr int64_t GRID_MAX_QUERY_CELLS = 64;

/// The places of an instance's entries kept for its first cells (row by
/// row), so that a moved instance finds its entries without a search.
constexpr int32_t GRID_KEPT_PLACES = 4;

/// Where an instance stands in the grids that hold it (the same cells in
/// every one of them).
struct GridFiling
{
    /// Not in any cell yet, in the cells of the range, or among the wide.
    enum State : uint8_t
    {
        UNFILED,
        CELLS,
        WIDE,
    };
    bool stale = false; // on the stale list: to be re-filed before the next query
    State state = UNFILED;
    int32_t gridCount = 0;  // grids that hold it
    int32_t staleSlot = -1; // its place on the stale list
    int32_t cellLeft = 0, cellTop = 0, cellRight = 0, cellBottom = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0; // the box it was filed with, edges in order
};

/// A region of the room in whole pixels, edges included; `everywhere` when
/// it cannot be bounded (a coordinate that is not a number).
struct GridRegion
{
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool everywhere = false;
};

/// The region an instance's box covers (either edge order).
inline GridRegion Region_OfBox(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom), false};
}
/// The region an instance's own box covers for a test against other
/// instances (the box recomputed first when marked dirty, as that test
/// does); everywhere for a skeleton, whose box follows its pose. Inline,
/// defined in Instance_Class.h: every instance query asks it.
inline GridRegion Region_OfInstance(CInstance* instance);
/// The pixels any instance holding the point must cover.
GridRegion Region_OfPoint(float x, float y);
/// The pixels any instance meeting the rectangle spanned by two corners
/// (in any order) must cover.
GridRegion Region_OfSpan(float x1, float y1, float x2, float y2);
/// A region no grid can narrow.
GridRegion Region_Everywhere();

/// One instance found near a region and its place in the sequence.
struct GridCandidate
{
    uint64_t order;
    CInstance* instance;
};

/// The grid of one instance sequence.
class CInstanceGrid
{
public:
    /// The grid of an object instance list, or of a room chain (null): of
    /// all its instances, or of its solid ones only (`solids`).
    explicit CInstanceGrid(const SLinkedList* list, bool solids = false);
    ~CInstanceGrid();
    CInstanceGrid(const CInstanceGrid&) = delete;
    CInstanceGrid& operator=(const CInstanceGrid&) = delete;

    /// The instance joins (leaves) the sequence.
    void Join(CInstance* instance);
    void Leave(CInstance* instance);

    /// Appends to `out`, sorted by their place in the sequence, the
    /// instances placed at `minimumOrder` or later whose filing meets the
    /// region (each once). False, with nothing appended, when the region is
    /// too wide to be worth narrowing. Broadphase_Refresh must have run
    /// since the last change of a box.
    bool Candidates(const GridRegion& region, uint64_t minimumOrder, std::vector<GridCandidate>* out);
    /// Whether any instance whose filing meets the region passes `test`
    /// (asked in no particular order, an instance perhaps more than once):
    /// 1 yes, 0 no, -1 when the region is too wide to be worth narrowing.
    template <typename Test> int AnyNear(const GridRegion& region, Test&& test);
    /// The instance's place in the sequence (ascending along it).
    uint64_t OrderOf(const CInstance* instance) const;
    /// Instances in the sequence.
    int32_t Count() const { return m_count; }
    /// The grid holds the instance where its filing says, once in each
    /// cell, with its filed box, and its remembered places are right
    /// (tests).
    bool Holds(CInstance* instance);

    /// Moves an instance between its old and new filing (every grid of the
    /// instance is asked by the broadphase).
    void Refile(CInstance* instance, const GridFiling& from, const GridFiling& to);

private:
    /// The cells a region covers; false when they are too many.
    bool CellRange(const GridRegion& region, int64_t* left, int64_t* top, int64_t* right, int64_t* bottom) const
    {
        if (region.everywhere)
            return false;
        // Regions and boxes lie within a few pixels of the 32-bit range,
        // so their cells need no bounds.
        *left = region.left >> GRID_CELL_SHIFT;
        *right = region.right >> GRID_CELL_SHIFT;
        *top = region.top >> GRID_CELL_SHIFT;
        *bottom = region.bottom >> GRID_CELL_SHIFT;
        return (*right - *left + 1) * (*bottom - *top + 1) <= GRID_MAX_QUERY_CELLS;
    }

    /// An instance in a cell with the box it was filed with and its place
    /// in an instance list (a chain's order values change, so those are
    /// read from the instance), so that a query passes over those beside
    /// its region without reading them.
    struct Entry
    {
        int32_t left, top, right, bottom;
        CInstance* instance;
        uint64_t order;
    };
    struct Cell
    {
        uint64_t key = 0;
        std::vector<Entry> items;
    };

    void Insert(CInstance* instance, const GridFiling& filing);
    void Erase(CInstance* instance, const GridFiling& filing);
    static uint64_t CellKey(int64_t cx, int64_t cy)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    static int64_t CellX(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32)); }
    static int64_t CellY(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }
    static size_t HashSlot(uint64_t key, size_t mask)
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    Cell* Find(uint64_t key)
    {
        if (m_slots.empty())
            return nullptr;
        size_t mask = m_slots.size() - 1;
        for (size_t at = HashSlot(key, mask);; at = (at + 1) & mask) {
            int32_t index = m_slots[at];
            if (index == 0)
                return nullptr;
            Cell& cell = m_cells[static_cast<size_t>(index - 1)];
            if (cell.key == key)
                return &cell;
        }
    }
    /// The cell at (cx, cy), or null: through the window when there is one.
    const Cell* FindAt(int64_t cx, int64_t cy)
    {
        if (!m_windowed)
            return Find(CellKey(cx, cy));
        auto column = static_cast<uint64_t>(cx - m_windowLeft), row = static_cast<uint64_t>(cy - m_windowTop);
        if (column >= m_windowWidth || row >= m_windowHeight)
            return nullptr;
        int32_t index = m_window[row * m_windowWidth + column];
        return index != 0 ? &m_cells[static_cast<size_t>(index - 1)] : nullptr;
    }
    /// Where the grid keeps the places of the instance's entries in its
    /// first GRID_KEPT_PLACES cells (null when nowhere).
    int32_t* SlotsOf(CInstance* instance) const;
    /// The instance's entry in the cell, `place` the index of the cell in
    /// its range (-1 beyond the kept places).
    Entry* EntryIn(Cell& cell, CInstance* instance, int32_t place);
    Cell& FindOrAdd(uint64_t key);
    void Rehash(size_t capacity);
    void DropEmptyCells();
    /// Lays the window over the cells in the table, or gives it up when
    /// they lie too far apart.
    void BuildWindow();

    const SLinkedList* m_list;
    bool m_solids;
    int32_t m_count = 0;
    std::vector<int32_t> m_slots; // open addressing: cell index + 1, 0 when free
    std::vector<Cell> m_cells;
    std::vector<int32_t> m_freeCells;
    int32_t m_usedCells = 0;  // cells in the table
    int32_t m_emptyCells = 0; // of them, cells without instances
    std::vector<CInstance*> m_wide;
    // The window: every cell of the table by its place, row by row (cell
    // index + 1, 0 for none), so that a query finds a cell without the
    // hash. Kept while the cells in use lie within a few thousand places.
    bool m_windowed = false;
    int64_t m_windowLeft = 0, m_windowTop = 0;
    uint64_t m_windowWidth = 0, m_windowHeight = 0;
    std::vector<int32_t> m_window;
};

template <typename Test> int CInstanceGrid::AnyNear(const GridRegion& region, Test&& test)
{
    int64_t left, top, right, bottom;
    if (!CellRange(region, &left, &top, &right, &bottom))
        return -1;
    auto passes = [&](const Cell* cell) {
        for (const Entry& entry : cell->items)
            if (entry.left <= region.right && region.left <= entry.right && entry.top <= region.bottom &&
                region.top <= entry.bottom && test(entry.instance))
                return true;
        return false;
    };
    if (m_usedCells > m_emptyCells) {
        if (left == right && top == bottom) {
            // A small box, in one cell: no walk.
            if (const Cell* cell = FindAt(left, top); cell != nullptr && passes(cell))
                return 1;
        } else {
            for (int64_t cy = top; cy <= bottom; cy++)
                for (int64_t cx = left; cx <= right; cx++)
                    if (const Cell* cell = FindAt(cx, cy); cell != nullptr && passes(cell))
                        return 1;
        }
    }
    for (CInstance* instance : m_wide)
        if (test(instance))
            return 1;
    return 0;
}

/// Puts the instance on the stale list (Broadphase.Stale, in
/// Files/Object/Broadphase_State.h) when a grid holds it.
void Broadphase_MarkStale(CInstance* instance);
/// Re-files the stale instances (Broadphase_Refresh's work).
void Broadphase_RefileStale(CInstance* keep);
/// Re-files every stale instance (its box recomputed when marked dirty)
/// but `keep`, which stays stale: the instance a query tests the others
/// against, which no test can find, is moved there for the query only.
inline void Broadphase_Refresh(CInstance* keep = nullptr)
{
    // Every query asks first: nothing to do is answered here.
    if (!Broadphase.Stale.empty() && !(Broadphase.Stale.size() == 1 && Broadphase.Stale.front() == keep))
        Broadphase_RefileStale(keep);
}
/// Instances on the stale list (tests).
size_t Broadphase_StaleCount();

/// A candidate list for one query, taken from a pool so that queries
/// nested in the events of an outer one have lists of their own.
class GridScratch
{
public:
    GridScratch() : list(Take()) {}
    ~GridScratch() { s_depth--; }
    GridScratch(const GridScratch&) = delete;
    GridScratch& operator=(const GridScratch&) = delete;
    std::vector<GridCandidate>& list;

private:
    // Inline: a query takes its list from the pool without a call once
    // the pool has one for its depth.
    static std::vector<GridCandidate>& Take()
    {
        if (s_depth == s_pool.size())
            return Grow();
        std::vector<GridCandidate>& taken = *s_pool[s_depth++];
        taken.clear();
        return taken;
    }
    /// Adds a list for one depth more and takes it.
    static std::vector<GridCandidate>& Grow();

    static inline std::vector<std::unique_ptr<std::vector<GridCandidate>>> s_pool;
    static inline size_t s_depth = 0; // lists taken
};
