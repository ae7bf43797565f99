// The grid built-ins (ds_grid_*).
#include "Files/Function/Function_Data_Structures.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Data_Structures_Internal.h"
#include "Files/Support/Support_DsGrid.h"

namespace {

// Gives scripts their grids: the routines turn call arguments into an id, coordinates and values,
// look up the CDS_Grid in the shared id table and leave the cell work to it. GetChecked is the
// gate, and a null from it ends the call before a cell is touched. Shared edits go through CellOp,
// RegionOp, DiskOp or GridRegionOp with an operation code, and searches through RegionSearch or
// DiskSearch with an Answer. A routine that presets no answer leaves `result` as the caller passed
// it when the id is bad.
CDS_Grid* GridOf(const DsArgs& given, int index = 0)
{
    return DsGridTable().GetChecked(given.Id(index));
}

// The line of a single-cell write outside the grid.
void ReportOutOfBounds(int32_t id, int32_t x, int32_t y, const CDS_Grid& grid)
{
    // The coordinates shown are those after rounding, so a script that wrote to 2.6, 1 sees [3,1].
    OutputConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, grid.Width(),
                          grid.Height());
}

// A single cell named by arguments 1 and 2 of a grid named by argument 0:
// the cell, or null after reporting a bad id or (with `report`) writing the
// out-of-bounds line.
ScriptValue* TargetCell(const DsArgs& given, bool report)
{
    int32_t id = given.Id(0);
    CDS_Grid* grid = DsGridTable().GetChecked(id);
    if (grid == nullptr)
        return nullptr;
    // Read after the grid is known, so a call with a bad id ends before a coordinate of the wrong
    // kind can raise the reader's fatal error.
    int32_t x = given.Coord(1);
    int32_t y = given.Coord(2);
    ScriptValue* cell = grid->Cell(x, y);
    // `report` changes the console line alone: an outside cell gives the caller null either way,
    // and nothing is written.
    if (cell == nullptr && report)
        ReportOutOfBounds(id, x, y, *grid);
    return cell;
}

// The region of arguments 1 to 4.
DsGridArea RegionOf(const CDS_Grid& grid, const DsArgs& given)
{
    // Coord rounds halves to even, so corners given as 0.5, 1.5, 2.5, 3.5 become 0, 2, 2, 4.
    return grid.Region(given.Coord(1), given.Coord(2), given.Coord(3), given.Coord(4));
}

// The disk of arguments 1 to 3.
DsGridDisk DiskOf(const DsArgs& given)
{
    // Kept as doubles, unlike the corners of a region: 2.5 stays 2.5 here, where Coord would make
    // it 2.
    return DsGridDisk{given.Real(1), given.Real(2), given.Real(3)};
}

// Applies `op` in place to one cell, with arguments id, x, y, value. A null from TargetCell has
// already been reported, so there is nothing more to say here.
void CellOp(int32_t op, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (ScriptValue* cell = TargetCell(given, true))
        DS_GridValueOp(op, cell, given[3]);
}

// The value follows the four corners, hence index 5. If the call left it out, OpRegion receives
// Undefined.
void RegionOp(int32_t op, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        grid->OpRegion(op, RegionOf(*grid, given), given[5]);
}

// A disk takes one number fewer than a region, so the value sits at index 4, not 5.
void DiskOp(int32_t op, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        grid->OpDisk(op, DiskOf(given), given[4]);
}

// Reads arguments 0 to 7, exactly the DsArgs::MAX of 8. One more argument would need that limit
// raised, since DsArgs drops what lies beyond it.
void GridRegionOp(int32_t op, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    // The destination is looked up first, so when both ids are bad the source is never checked.
    CDS_Grid* destination = GridOf(given, 0);
    if (destination == nullptr)
        return;
    if (CDS_Grid* source = GridOf(given, 1))
        destination->OpGridRegion(op, *source, given.Coord(2), given.Coord(3), given.Coord(4), given.Coord(5),
                                  given.Coord(6), given.Coord(7));
}

// Which coordinate of a found cell a search answers.
enum class Answer
{
    Exists,
    X,
    Y,
};

// Exists depends on `found` alone. X and Y do not look at `found` but pass on the stored
// coordinate, so a search has to fill both on a miss too.
void SetSearchResult(ScriptValue* result, Answer answer, bool found, int32_t x, int32_t y)
{
    switch (answer) {
    case Answer::Exists:
        DS_SetReal(result, found ? 1.0 : 0.0);
        break;
    case Answer::X:
        DS_SetReal(result, x);
        break;
    case Answer::Y:
        DS_SetReal(result, y);
        break;
    }
}

// One search serves three built-ins: the cell is found once per call and `answer` picks what is
// told about it. The value looked for is argument 5, after the corners.
void RegionSearch(ScriptValue* result, Answer answer, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    CDS_Grid* grid = GridOf(given);
    if (grid == nullptr)
        return;
    int32_t x, y;
    bool found = grid->FindValue(RegionOf(*grid, given), given[5], &x, &y);
    SetSearchResult(result, answer, found, x, y);
}

// The disk form of RegionSearch, with the value looked for at argument 4.
void DiskSearch(ScriptValue* result, Answer answer, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    CDS_Grid* grid = GridOf(given);
    if (grid == nullptr)
        return;
    int32_t x, y;
    bool found = grid->FindDiskValue(DiskOf(given), given[4], &x, &y);
    SetSearchResult(result, answer, found, x, y);
}

} // namespace

// Rebinds the built-in names to routines. `checked` decides whether an outside write prints a
// line; the write is skipped in both cases.
void SelectGridAccessors(bool checked)
{
    SetBuiltinRoutine("ds_grid_set", checked ? F_DsGridSet : F_DsGridSetPlain);
    // Bound to the same routine in both modes, since reading outside the grid prints no line.
    SetBuiltinRoutine("ds_grid_get", F_DsGridGet);
}

// Sizes are rounded with halves to even, so 2.5 by 3.5 asks for 2 by 4. The new grid's id is the
// result.
void F_DsGridCreate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    DS_SetReal(result, DS_Grid_New(given.Coord(0), given.Coord(1)));
}

void F_DsGridDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_Grid_Destroy(DsArgs(argc, args).Id(0));
}

// Argument 0 is overwritten from argument 1; a bad id for either leaves the destination as it was.
void F_DsGridCopy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_CopyIn(DsGridTable(), argc, args);
}

void F_DsGridResize(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    CDS_Grid* grid = GridOf(given);
    if (grid == nullptr)
        return;
    // The sizes are checked before they are rounded: 0.3 passes and gives 0.
    if (!(given.Real(1) > 0.0 && given.Real(2) > 0.0)) {
        // The negated test also brings NaN here, since NaN > 0.0 is false, together with zero and
        // negative sizes.
        ReportError("Error: Can not resize a grid with a dimension of 0\n", true);
        return;
    }
    grid->Resize(given.Coord(1), given.Coord(2));
}

// The preset 0 is what a bad id answers, unlike F_DsGridGet, which then leaves `result` alone.
void F_DsGridWidth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SetReal(result, 0.0);
    if (CDS_Grid* grid = GridOf(DsArgs(argc, args)))
        DS_SetReal(result, grid->Width());
}

void F_DsGridHeight(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SetReal(result, 0.0);
    if (CDS_Grid* grid = GridOf(DsArgs(argc, args)))
        DS_SetReal(result, grid->Height());
}

void F_DsGridClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        grid->Clear(given[1]);
}

void F_DsGridSet(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CellOp(DS_GRID_SET, argc, args);
}

// The quiet twin of F_DsGridSet, chosen by SelectGridAccessors(false).
void F_DsGridSetPlain(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (ScriptValue* cell = TargetCell(given, false))
        DS_GridValueOp(DS_GRID_SET, cell, given[3]);
}

// Answers the cell as it stands after the write, read back from the grid. With a bad id or an
// outside cell `result` is not touched.
void F_DsGridSetPre(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (ScriptValue* cell = TargetCell(given, true)) {
        DS_GridValueOp(DS_GRID_SET, cell, given[3]);
        DS_SetResult(result, *cell);
    }
}

void F_DsGridSetPost(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (ScriptValue* cell = TargetCell(given, true)) {
        // The old value must be copied out before the next line overwrites the cell. If the cell
        // held 4 and 9 is written, the answer is 4.
        DS_SetResult(result, *cell);
        DS_GridValueOp(DS_GRID_SET, cell, given[3]);
    }
}

// Tells two failures apart: outside the grid the answer is 0, while a bad id leaves `result`
// unchanged.
void F_DsGridGet(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    CDS_Grid* grid = GridOf(given);
    if (grid == nullptr)
        return;
    if (const ScriptValue* cell = grid->Cell(given.Coord(1), given.Coord(2)))
        DS_SetResult(result, *cell);
    else
        DS_SetReal(result, 0.0);
}

void F_DsGridAdd(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CellOp(DS_GRID_ADD, argc, args);
}

void F_DsGridMultiply(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CellOp(DS_GRID_MULTIPLY, argc, args);
}

void F_DsGridSetRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    RegionOp(DS_GRID_SET, argc, args);
}

void F_DsGridAddRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    RegionOp(DS_GRID_ADD, argc, args);
}

void F_DsGridMultiplyRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    RegionOp(DS_GRID_MULTIPLY, argc, args);
}

void F_DsGridSetDisk(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DiskOp(DS_GRID_SET, argc, args);
}

void F_DsGridAddDisk(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DiskOp(DS_GRID_ADD, argc, args);
}

void F_DsGridMultiplyDisk(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DiskOp(DS_GRID_MULTIPLY, argc, args);
}

void F_DsGridSetGridRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GridRegionOp(DS_GRID_SET, argc, args);
}

void F_DsGridAddGridRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GridRegionOp(DS_GRID_ADD, argc, args);
}

void F_DsGridMultiplyGridRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GridRegionOp(DS_GRID_MULTIPLY, argc, args);
}

// Sum and mean come back as numbers and are wrapped here, whereas GetMax and GetMin fill `result`
// themselves.
void F_DsGridGetSum(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        DS_SetReal(result, grid->GetSum(RegionOf(*grid, given)));
}

void F_DsGridGetMax(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        grid->GetMax(RegionOf(*grid, given), result);
}

void F_DsGridGetMin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        grid->GetMin(RegionOf(*grid, given), result);
}

void F_DsGridGetMean(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        DS_SetReal(result, grid->GetMean(RegionOf(*grid, given)));
}

void F_DsGridGetDiskSum(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        DS_SetReal(result, grid->GetDiskSum(DiskOf(given)));
}

// GetDiskMin stores its answer straight into `result`, so no DS_SetReal follows.
void F_DsGridGetDiskMin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        grid->GetDiskMin(DiskOf(given), result);
}

void F_DsGridGetDiskMax(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        grid->GetDiskMax(DiskOf(given), result);
}

void F_DsGridGetDiskMean(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Grid* grid = GridOf(given))
        DS_SetReal(result, grid->GetDiskMean(DiskOf(given)));
}

// Answers 1 or 0. The X and Y routines below repeat the search from scratch, so asking for all
// three costs three searches.
void F_DsGridValueExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    RegionSearch(result, Answer::Exists, argc, args);
}

void F_DsGridValueX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    RegionSearch(result, Answer::X, argc, args);
}

void F_DsGridValueY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    RegionSearch(result, Answer::Y, argc, args);
}

void F_DsGridValueDiskExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DiskSearch(result, Answer::Exists, argc, args);
}

void F_DsGridValueDiskX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DiskSearch(result, Answer::X, argc, args);
}

void F_DsGridValueDiskY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DiskSearch(result, Answer::Y, argc, args);
}

void F_DsGridShuffle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CDS_Grid* grid = GridOf(DsArgs(argc, args)))
        grid->Shuffle();
}

// Works on the raw arguments, with stricter rules than its neighbours: a wrong count or an
// argument that is not a Real makes the call do nothing.
void F_DsGridSort(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The count is tested first, so args[2] is not read when the call gave fewer than three.
    if (argc != 3 || args[0].Kind() != VALUE_REAL || args[1].Kind() != VALUE_REAL || args[2].Kind() != VALUE_REAL)
        return;
    // Id and column are truncated, not rounded: 2.7 names grid 2 here but grid 3 in F_DsGridGet.
    // The order is 1 above 0.5, else -1, so exactly 0.5 gives -1.
    if (CDS_Grid* grid = DsGridTable().GetChecked(DS_IdTruncate(args[0].real)))
        grid->SortColumn(DS_IdTruncate(args[1].real), args[2].real > 0.5 ? 1 : -1);
}

void F_DsGridWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_WriteIn(DsGridTable(), result, argc, args);
}

// The id goes through ArgAsInt32 and is truncated, while F_DsGridWrite rounds it: 2.7 writes grid
// 3 but reads into grid 2.
void F_DsGridRead(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_ReadIn(DsGridTable(), argc, args);
}
