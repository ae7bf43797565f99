// The grid container: a two-dimensional array of stored values held by id
// in the grid table. Cell (x, y) is element x + y * width, so a row is
// contiguous; new cells are Real 0. Besides single cells a grid offers
// operations over rectangular regions and over disks, region copies
// between grids, row sorting by a column and shuffling. Marks on stored
// values have no effect here.
//
// Regions are given by two corners in any order and clipped to the grid;
// disks by a centre and a radius (Reals), a cell belonging to the disk when
// its distance from the centre is at most the radius. Both are visited
// column by column: x outer, y inner, both ascending.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsIdTable.h"

#include <cstdint>

class CByteStream;
class DsTextReader;

/// How a grid operation combines a value into a cell.
enum DsGridOp : int32_t
{
    DS_GRID_SET = 1,      // the cell becomes a copy of the value
    DS_GRID_ADD = 2,      // Reals add, Strings append; other pairs set
    DS_GRID_MULTIPLY = 3, // Reals multiply; other pairs leave the cell
};

/// Combines `value` into `cell` by `op`. Add: two plain Reals (kind word
/// exactly 0) add, two Strings append the value's text to the cell's, any
/// other pair sets. Multiply: two plain Reals multiply, anything else leaves
/// the cell as it is.
void DS_GridValueOp(int32_t op, ScriptValue* cell, const ScriptValue& value);

/// A rectangle of cells, inclusive; empty when a start exceeds its end.
struct DsGridArea
{
    int64_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

/// A disk: the cells of its candidate box that lie within `r` of the centre.
struct DsGridDisk
{
    double xm = 0.0, ym = 0.0, r = 0.0;
};

class CDS_Grid
{
public:
    /// width × height Real 0 cells; a negative size counts as 0 (no cells).
    CDS_Grid(int32_t width, int32_t height);
    /// Releases every cell.
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }

    /// The cell at (x, y), or null outside the grid. Valid until the grid is
    /// resized, copied over, read from text or destroyed.
    ScriptValue* Cell(int64_t x, int64_t y);
    const ScriptValue* Cell(int64_t x, int64_t y) const;

    /// Stores a copy of `value` in the cell; nothing outside the grid.
    void SetCell(int64_t x, int64_t y, const ScriptValue& value);
    /// DS_GridValueOp on the cell; nothing outside the grid.
    void ApplyOp(int32_t op, int64_t x, int64_t y, const ScriptValue& value);

    /// New size; the cells that lie in both the old and the new size keep
    /// their values, new cells are Real 0. Negative sizes count as 0.
    void Resize(int32_t width, int32_t height);
    /// Every cell becomes a copy of `value`.
    void Clear(const ScriptValue& value);
    /// This grid takes the size of `source` and a copy of every cell.
    void Copy(const CDS_Grid& source);

    /// The region between corners (x1, y1) and (x2, y2), clipped to the grid.
    DsGridArea Region(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;

    // Region operations: `op` over every cell; aggregates over the cells.
    void OpRegion(int32_t op, const DsGridArea& area, const ScriptValue& value);
    void OpDisk(int32_t op, const DsGridDisk& disk, const ScriptValue& value);

    /// Sum of the plain-Real cells (kind word exactly 0); others are ignored.
    double GetSum(const DsGridArea& area) const;
    double GetDiskSum(const DsGridDisk& disk) const;
    /// The same sum divided by the number of plain-Real cells; 0 when there
    /// is none.
    double GetMean(const DsGridArea& area) const;
    double GetDiskMean(const DsGridDisk& disk) const;
    /// The greatest (smallest) cell of the kind of the first cell visited:
    /// Reals by value, Strings by unsigned bytes; cells of another kind are
    /// ignored, and a first cell of any other kind is the answer. `result`
    /// (released first) receives a copy; it is left alone when the region
    /// has no cells.
    void GetMax(const DsGridArea& area, ScriptValue* result) const;
    void GetMin(const DsGridArea& area, ScriptValue* result) const;
    void GetDiskMax(const DsGridDisk& disk, ScriptValue* result) const;
    void GetDiskMin(const DsGridDisk& disk, ScriptValue* result) const;

    /// The first cell visited that equals `value` by DS_CompareValues: true
    /// and its coordinates, else false and (-1, -1).
    bool FindValue(const DsGridArea& area, const ScriptValue& value, int32_t* x, int32_t* y) const;
    bool FindDiskValue(const DsGridDisk& disk, const ScriptValue& value, int32_t* x, int32_t* y) const;

    /// Combines the cells of the source region into this grid at (xpos,
    /// ypos) onward by `op`. The source may be this grid: the cells are
    /// visited in the order that makes the copy act as if from an unchanged
    /// source.
    void OpGridRegion(int32_t op, const CDS_Grid& source, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t xpos,
                      int64_t ypos);

    /// Orders the rows by their cell in `column`, ascending for a positive
    /// `sign` and descending otherwise; nothing for a column outside the
    /// grid. Keys: Reals by value, Strings by unsigned bytes, and in
    /// ascending order every key of another kind first, then the Strings,
    /// then the Reals (NaN after every number). Rows with equal keys end in
    /// no particular order.
    void SortColumn(int32_t column, int32_t sign);
    /// width × height × 8 swaps of two cells drawn from the engine's
    /// generator (x1, x2, y1, y2 in that order).
    void Shuffle();

    /// The grid's text form (tag 601): width, height, then every cell
    /// column by column, as upper-case hex, in `result` (released first).
    void WriteText(ScriptValue* result) const;
    /// Rebuilds the grid from its text form (Support_DsText.h); false, and
    /// the grid unchanged, when the text is not a grid's or is malformed.
    bool ReadText(const char* text, bool legacy);

private:
    // Visits the cells of an area or disk in order; `visit` answers false to
    // stop.
    template <typename Visit> void Walk(const DsGridArea& area, Visit visit) const;
    template <typename Visit> void WalkDisk(const DsGridDisk& disk, Visit visit) const;
    // The box of a disk, clipped to the grid.
    DsGridArea DiskBox(const DsGridDisk& disk) const;
    // The shared aggregates over any visitor of cells.
    template <typename Walker> double SumOf(Walker walker, bool mean) const;
    template <typename Walker> void BestOf(Walker walker, int32_t order, ScriptValue* result) const;
    // Replaces this grid's cells by `cells` (an engine block of width ×
    // height values, or null).
    void TakeCells(ScriptValue* cells, int32_t width, int32_t height);
    int64_t Index(int64_t x, int64_t y) const { return x + y * m_width; }

    ScriptValue* m_cells = nullptr; // width × height values (engine block)
    int32_t m_width = 0;
    int32_t m_height = 0;
};

/// The grid id table.
DsIdTable<CDS_Grid>& DsGridTable();

/// A new grid of width × height Real 0 cells; returns its id.
int32_t DS_Grid_New(int32_t width, int32_t height);

/// Destroys the grid of `id`; a bad id or a free slot is reported.
void DS_Grid_Destroy(int32_t id);
