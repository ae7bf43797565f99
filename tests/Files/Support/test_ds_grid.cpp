// The grid container: cells, value operations, regions and disks, region
// copies, sorting and shuffling.
#include "Files/Code/Code_Random.h"

#include "DsTestSupport.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using dstest::DsTest;
using dstest::Temp;

// A cell for assertions: Reals as %g, Strings quoted, other kinds by name.
std::string Brief(const ScriptValue& value)
{
    // %g keeps the expected texts short, as in 7 or 1.5. A null text shows as empty quotes, so the
    // two cannot be told apart here.
    char text[64];
    switch (value.kind) {
    case VALUE_REAL:
        std::snprintf(text, sizeof text, "%g", value.real);
        return text;
    case VALUE_STRING:
        return "'" + std::string(value.str != nullptr ? value.str : "") + "'";
    case VALUE_UNDEFINED:
        return "u";
    case VALUE_INT64:
        return "i" + std::to_string(value.i64);
    default:
        return "?";
    }
}

// The grid row by row: cells joined by ',', rows by '/'.
std::string Dump(const CDS_Grid& grid)
{
    std::string text;
    // Rows form the outer loop so the text reads like the grid. Every index lies inside the grid,
    // which is what allows the cell pointer to be used without a null check.
    for (int32_t y = 0; y < grid.Height(); y++) {
        if (y > 0)
            text += '/';
        for (int32_t x = 0; x < grid.Width(); x++) {
            if (x > 0)
                text += ',';
            text += Brief(*grid.Cell(x, y));
        }
    }
    return text;
}

// Fills the grid row by row; each cell a number, or a text when it starts
// with a letter.
void Fill(CDS_Grid* grid, const std::vector<std::vector<std::string>>& rows)
{
    for (size_t y = 0; y < rows.size(); y++) {
        for (size_t x = 0; x < rows[y].size(); x++) {
            const std::string& cell = rows[y][x];
            // Only the first character decides, so -2 is a number. Anything else must parse as
            // one, since std::stod throws on other text, an empty cell included.
            bool text = !cell.empty() && std::isalpha(static_cast<unsigned char>(cell[0]));
            // The temporary value is released at the end of this statement, so the grid has to
            // keep a text of its own.
            grid->SetCell(static_cast<int64_t>(x), static_cast<int64_t>(y),
                          text ? Temp(cell.c_str()) : Temp(std::stod(cell)));
        }
    }
}

TEST_F(DsTest, GridCellsStartAtZeroAndNothingOutsideIsTouched)
{
    // The table owns this grid and the fixture destroys it after the test; the local grids
    // elsewhere in this file do not enter the table.
    int32_t id = DS_Grid_New(3, 2);
    CDS_Grid* grid = DsGridTable().Get(id);
    ASSERT_NE(grid, nullptr);
    grid->SetCell(2, 1, Temp(7.0));
    EXPECT_EQ(Dump(*grid), "0,0,0/0,0,7");
    grid->SetCell(3, 0, Temp(1.0));
    grid->SetCell(-1, 0, Temp(1.0));
    // Row 2 is just below a grid of two rows. Operations ignore such a cell in the same way as
    // SetCell.
    grid->ApplyOp(DS_GRID_ADD, 0, 2, Temp(1.0));
    EXPECT_EQ(Dump(*grid), "0,0,0/0,0,7");
    EXPECT_EQ(grid->Cell(3, 0), nullptr);
    EXPECT_EQ(grid->Cell(0, -1), nullptr);

    // Only the negative side becomes zero; the height of 5 is kept although there are no cells.
    CDS_Grid negative(-4, 5);
    EXPECT_EQ(negative.Width(), 0);
    EXPECT_EQ(negative.Height(), 5);
    EXPECT_EQ(negative.Cell(0, 0), nullptr);
}

TEST_F(DsTest, GridValueOperations)
{
    struct Case
    {
        const char* cell;
        int32_t op;
        const char* value;
        const char* after;
    };
    const Case cases[] = {
        {"2", DS_GRID_ADD, "3", "5"},        {"2", DS_GRID_MULTIPLY, "3", "6"},
        {"2", DS_GRID_SET, "b", "'b'"},      {"2", DS_GRID_ADD, "b", "'b'"}, // another pair of kinds: set
        {"2", DS_GRID_MULTIPLY, "b", "2"},                                   // unchanged
        {"a", DS_GRID_ADD, "b", "'ab'"},                                     // texts join
        {"a", DS_GRID_ADD, "4", "4"},                                        // set
        {"a", DS_GRID_MULTIPLY, "4", "'a'"},                                 // unchanged
    };
    for (const Case& c : cases) {
        CDS_Grid grid(1, 1);
        // Both operands go through Fill, so a letter makes a text and a digit a number. This lets
        // the table cover the pairs of kinds with plain strings.
        Fill(&grid, {{c.cell}});
        CDS_Grid values(1, 1);
        Fill(&values, {{c.value}});
        grid.ApplyOp(c.op, 0, 0, *values.Cell(0, 0));
        EXPECT_EQ(Dump(grid), c.after) << c.cell << " op " << c.op << " " << c.value;
    }

    // Joined texts grow as far as they need to.
    CDS_Grid grid(1, 1);
    std::string part(700, 'x');
    grid.SetCell(0, 0, Temp(part.c_str()));
    grid.ApplyOp(DS_GRID_ADD, 0, 0, Temp(part.c_str()));
    // The value is the very cell being changed, so its text must be read before the old one is
    // released. 1400 characters join themselves to 2800.
    grid.ApplyOp(DS_GRID_ADD, 0, 0, *grid.Cell(0, 0)); // the cell onto itself
    EXPECT_EQ(std::string(grid.Cell(0, 0)->str), part + part + part + part);
}

TEST_F(DsTest, GridRegionsTakeCornersInAnyOrderAndClipToTheGrid)
{
    CDS_Grid grid(3, 3);
    // Both corners are swapped and outside: ordered they span -2 to 5, and clipping leaves 0 to 2
    // each way.
    grid.OpRegion(DS_GRID_SET, grid.Region(5, 5, -2, -2), Temp(1.0));
    EXPECT_EQ(Dump(grid), "1,1,1/1,1,1/1,1,1");
    // The corners give columns 1 to 2 and rows 0 to 1, both ends included, so four cells grow from
    // 1 to 11.
    grid.OpRegion(DS_GRID_ADD, grid.Region(2, 0, 1, 1), Temp(10.0));
    EXPECT_EQ(Dump(grid), "1,11,11/1,11,11/1,1,1");
    grid.OpRegion(DS_GRID_MULTIPLY, grid.Region(0, 2, 0, 2), Temp(5.0));
    EXPECT_EQ(Dump(grid), "1,11,11/1,11,11/5,1,1");
    // Wholly outside: nothing.
    grid.OpRegion(DS_GRID_SET, grid.Region(3, 0, 9, 9), Temp(0.0));
    grid.OpRegion(DS_GRID_SET, grid.Region(-5, -5, -1, -1), Temp(0.0));
    EXPECT_EQ(Dump(grid), "1,11,11/1,11,11/5,1,1");
    EXPECT_EQ(grid.GetSum(grid.Region(0, 0, 2, 2)), 53);
}

TEST_F(DsTest, GridAggregatesFollowTheKindOfTheirCells)
{
    CDS_Grid grid(3, 1);
    Fill(&grid, {{"1", "2", "s"}});
    // The text counts neither in the sum nor in the number of cells: 3 / 2 = 1.5, not 3 / 3.
    EXPECT_EQ(grid.GetMean(grid.Region(0, 0, 2, 0)), 1.5);
    EXPECT_EQ(grid.GetSum(grid.Region(0, 0, 2, 0)), 3);
    Fill(&grid, {{"a", "b", "c"}});
    // Without any number the mean is 0 instead of a division by zero.
    EXPECT_EQ(grid.GetMean(grid.Region(0, 0, 2, 0)), 0);

    // Maximum and minimum compare only cells of the first cell's kind.
    struct Case
    {
        std::vector<std::string> cells; // in visiting order (one column)
        const char* max;
        const char* min;
    };
    const Case cases[] = {
        {{"b", "5", "c"}, "'c'", "'b'"},
        {{"5", "c", "7"}, "7", "5"},
        {{"5", "-2", "c"}, "5", "-2"},
        {{"abc", "ab", "b"}, "'b'", "'ab'"}, // a proper prefix is smaller
    };
    for (const Case& c : cases) {
        CDS_Grid column(1, 3);
        Fill(&column, {{c.cells[0]}, {c.cells[1]}, {c.cells[2]}});
        // The address operator of Temp yields the value inside it, so the results below are
        // written into these and released with them.
        Temp max(MakeUndefined()), min(MakeUndefined());
        column.GetMax(column.Region(0, 0, 0, 2), &max);
        column.GetMin(column.Region(0, 0, 0, 2), &min);
        EXPECT_EQ(Brief(max), c.max);
        EXPECT_EQ(Brief(min), c.min);
    }

    // A first cell of another kind is the answer; an empty region leaves it.
    CDS_Grid odd(2, 1);
    // The first cell is neither a number nor a text, so it is returned although the 9 beside it is
    // larger. It holds no text and needs no release.
    odd.SetCell(0, 0, MakeInt64(4));
    odd.SetCell(1, 0, Temp(9.0));
    Temp answer(1.0);
    odd.GetMax(odd.Region(0, 0, 1, 0), &answer);
    EXPECT_EQ(Brief(answer), "i4");
    Temp untouched("kept");
    // An empty selection does not write the result, so a caller has to give it a starting value.
    odd.GetMax(odd.Region(5, 5, 6, 6), &untouched);
    odd.GetDiskMin(DsGridDisk{50, 50, 1}, &untouched);
    EXPECT_EQ(Brief(untouched), "'kept'");
}

TEST_F(DsTest, GridDisks)
{
    CDS_Grid grid(3, 3);
    grid.Clear(Temp(1.0));
    // Cells at exactly the radius count: the centre and its four neighbours make 5. The corners
    // are about 1.41 away, so a radius of 1.5 takes all 9.
    EXPECT_EQ(grid.GetDiskSum(DsGridDisk{1, 1, 1}), 5);
    EXPECT_EQ(grid.GetDiskSum(DsGridDisk{1, 1, 1.5}), 9);
    EXPECT_EQ(grid.GetDiskSum(DsGridDisk{0, 0, 0}), 1);
    EXPECT_EQ(grid.GetDiskSum(DsGridDisk{1, 1, -1}), 0);
    double nan = std::numeric_limits<double>::quiet_NaN();
    double inf = std::numeric_limits<double>::infinity();
    // NaN as centre or radius selects nothing, while an infinite radius takes the whole grid.
    // Values far beyond the integer range must also end as an empty selection.
    EXPECT_EQ(grid.GetDiskSum(DsGridDisk{nan, 1, 1}), 0);
    EXPECT_EQ(grid.GetDiskSum(DsGridDisk{1, 1, nan}), 0);
    EXPECT_EQ(grid.GetDiskSum(DsGridDisk{1, 1, inf}), 9);
    EXPECT_EQ(grid.GetDiskSum(DsGridDisk{1e300, -1e300, 1e10}), 0);

    // Only (0,0), (1,0) and (0,1) of this disk lie in the grid. They rise to 3, and the mean
    // divides by those three cells.
    grid.OpDisk(DS_GRID_ADD, DsGridDisk{0, 0, 1}, Temp(2.0));
    EXPECT_EQ(Dump(grid), "3,3,1/3,1,1/1,1,1");
    EXPECT_EQ(grid.GetDiskMean(DsGridDisk{0, 0, 1}), 3);
    Temp max(MakeUndefined());
    grid.GetDiskMax(DsGridDisk{2, 2, 1.5}, &max);
    EXPECT_EQ(Brief(max), "1");

    int32_t x, y;
    // (0,0) is about 2.83 from the centre and too far, while (0,1) is about 2.24 away. (1,0) is
    // equally near and also holds 3, but column 0 is searched first.
    EXPECT_TRUE(grid.FindDiskValue(DsGridDisk{2, 2, 2.5}, Temp(3.0), &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1); // (0,0) is outside that disk
    EXPECT_FALSE(grid.FindDiskValue(DsGridDisk{2, 2, 1}, Temp(3.0), &x, &y));
    // A failed search overwrites both outputs with -1, so the earlier hit does not remain.
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST_F(DsTest, GridValueSearchFindsTheLowestColumnFirst)
{
    CDS_Grid grid(3, 3);
    Fill(&grid, {{"0", "0", "7"}, {"0", "7", "0"}, {"7", "0", "0"}});
    int32_t x, y;
    // The sevens lie at (2,0), (1,1) and (0,2). Going down the columns finds (0,2) first; a search
    // by rows would give (2,0).
    EXPECT_TRUE(grid.FindValue(grid.Region(0, 0, 2, 2), Temp(7.0), &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 2);
    // The difference of 1e-10 is below the precision of 1e-08 that the fixture sets.
    EXPECT_TRUE(grid.FindValue(grid.Region(1, 0, 2, 2), Temp(7.0000000001), &x, &y)); // within the precision
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // A text does not match a number, even when it spells the same one.
    EXPECT_FALSE(grid.FindValue(grid.Region(0, 0, 2, 2), Temp("7"), &x, &y));
}

TEST_F(DsTest, GridRegionCopies)
{
    // Onto itself, one cell right and down: as if from an unchanged source.
    CDS_Grid grid(3, 3);
    Fill(&grid, {{"1", "2", "0"}, {"3", "4", "0"}, {"0", "0", "0"}});
    // Source and target share (1,1). Copying from the top left would put 1 there before its 4 had
    // been moved to (2,2); the 4 in the last corner shows that this does not happen.
    grid.OpGridRegion(DS_GRID_SET, grid, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(Dump(grid), "1,2,0/3,1,2/0,3,4");
    // And back up and left.
    grid.OpGridRegion(DS_GRID_SET, grid, 1, 1, 2, 2, 0, 0);
    EXPECT_EQ(Dump(grid), "1,2,0/3,4,2/0,3,4");

    // A 30 × 10 source, columns 0-5 and rows 0-2, at xpos 20.
    CDS_Grid source(30, 10), target(30, 10);
    source.Clear(Temp(1.0));
    // The last two numbers are the target position. Six columns and three rows make 18 cells, and
    // the equal sums show that nothing landed elsewhere.
    target.OpGridRegion(DS_GRID_SET, source, 0, 0, 5, 2, 20, 0);
    EXPECT_EQ(target.GetSum(target.Region(0, 0, 29, 9)), 18);
    EXPECT_EQ(target.GetSum(target.Region(20, 0, 25, 2)), 18);

    // Clipped at the far edge and shifted in from a negative position.
    CDS_Grid small(2, 2);
    // Source row 0 would land at -1 and is cut, and only source column 0 fits at column 1.
    small.OpGridRegion(DS_GRID_SET, source, 0, 0, 9, 9, 1, -1);
    EXPECT_EQ(Dump(small), "0,1/0,1");
    CDS_Grid labels(3, 1);
    Fill(&labels, {{"a", "b", "c"}});
    CDS_Grid row(3, 1);
    // The label a falls off at column -1, so b and c land in columns 0 and 1. Adding a text to the
    // number 0 sets it.
    row.OpGridRegion(DS_GRID_ADD, labels, 0, 0, 2, 0, -1, 0);
    EXPECT_EQ(Dump(row), "'b','c',0");
    // The source is all ones: multiplying leaves texts alone and keeps 0 at 0.
    row.OpGridRegion(DS_GRID_MULTIPLY, source, 0, 0, 9, 9, 0, 0);
    EXPECT_EQ(Dump(row), "'b','c',0");
}

TEST_F(DsTest, GridSortMovesWholeRows)
{
    CDS_Grid grid(2, 3);
    Fill(&grid, {{"3", "x"}, {"s", "y"}, {"1", "z"}});
    // A positive sign sorts upwards, with texts before numbers. A negative one reverses the whole
    // order, kinds included.
    grid.SortColumn(0, 1);
    EXPECT_EQ(Dump(grid), "'s','y'/1,'z'/3,'x'");
    grid.SortColumn(0, -1);
    EXPECT_EQ(Dump(grid), "3,'x'/1,'z'/'s','y'");
    grid.SortColumn(1, 1);
    EXPECT_EQ(Dump(grid), "3,'x'/'s','y'/1,'z'");
    // Columns outside the grid leave the rows as they are.
    grid.SortColumn(2, 1);
    grid.SortColumn(-1, 1);
    EXPECT_EQ(Dump(grid), "3,'x'/'s','y'/1,'z'");
}

TEST_F(DsTest, GridSortOfMixedKeysEndsInOrder)
{
    // Keys of every kind, NaN and equal values among them: the order stays
    // consistent, so the sort always ends in a sorted column.
    const int rows = 200;
    CDS_Grid grid(2, rows);
    Random_SetSeed(5);
    for (int y = 0; y < rows; y++) {
        // Picks 4 and 5 both give small whole numbers from ten values, so 200 rows are certain to
        // hold many equal keys.
        uint32_t pick = Random_IntMod(6);
        ScriptValue key;
        if (pick == 0)
            key = MakeReal(std::numeric_limits<double>::quiet_NaN());
        else if (pick == 1)
            key = MakeString(Random_IntMod(2) == 0 ? "a" : "b");
        else if (pick == 2)
            key = MakeInt64(y);
        else if (pick == 3)
            key = MakeString(nullptr);
        else
            key = MakeReal(Random_IntMod(10));
        grid.SetCell(0, y, key);
        grid.SetCell(1, y, Temp(static_cast<double>(y)));
        // The key's text is released before the sort, which has to work on what the cells hold.
        ReleaseValue(&key);
    }
    for (int sign : {1, -1}) {
        grid.SortColumn(0, sign);
        // The expected order of kinds, lowest first: other kinds, texts including null ones,
        // numbers, then NaN. Equal ranks are accepted in any order except for numbers.
        auto rank = [](const ScriptValue& v) {
            if (v.kind == VALUE_STRING)
                return 1;
            if (v.kind == VALUE_REAL)
                return std::isnan(v.real) ? 3 : 2;
            return 0;
        };
        double rowSum = 0;
        for (int y = 0; y < rows; y++) {
            rowSum += grid.Cell(1, y)->real;
            if (y == 0)
                continue;
            const ScriptValue& a = *grid.Cell(0, y - 1);
            const ScriptValue& b = *grid.Cell(0, y);
            // Multiplying by the sign turns the descending check into the same comparison: a step
            // from 3 to 2 gives -1 x 1, which passes.
            int order = sign * (rank(a) - rank(b));
            EXPECT_LE(order, 0) << "row " << y;
            // NaN has its own rank and stays out of this comparison, because a comparison with NaN
            // is false and would fail the check.
            if (rank(a) == 2 && rank(b) == 2) {
                EXPECT_LE(sign * (a.real - b.real), 0) << "row " << y;
            }
        }
        // The second column holds the original row numbers, 0 to 199, so the sum must be 19900
        // after each sort. It would change if a single row were lost or doubled.
        EXPECT_EQ(rowSum, rows * (rows - 1) / 2); // every row still there once
    }
}

TEST_F(DsTest, GridShuffleIsAPermutationRepeatedBySeed)
{
    auto shuffled = [](int32_t seed) {
        CDS_Grid grid(4, 3);
        for (int32_t i = 0; i < 12; i++)
            grid.SetCell(i % 4, i / 4, Temp(static_cast<double>(i)));
        // The seed is set right before the shuffle, on a freshly filled grid, so the seed alone
        // decides the order.
        Random_SetSeed(seed);
        grid.Shuffle();
        return Dump(grid);
    };
    std::string first = shuffled(42);
    EXPECT_EQ(first, shuffled(42));
    EXPECT_NE(first, shuffled(43));
    EXPECT_NE(first, "0,1,2,3/4,5,6,7/8,9,10,11");
    std::vector<int> seen(12, 0);
    // Reads the numbers back from the dump and counts each. After the last one the position
    // becomes npos, which is larger than any size and ends the loop.
    for (size_t at = 0; at < first.size();) {
        size_t end = first.find_first_of(",/", at);
        seen[static_cast<size_t>(std::stoi(first.substr(at, end - at)))]++;
        at = end == std::string::npos ? end : end + 1;
    }
    // Each of the 12 values occurs once, so the shuffle neither lost nor repeated a cell.
    EXPECT_EQ(seen, std::vector<int>(12, 1));
}

TEST_F(DsTest, GridResizeKeepsTheOverlapAndCopyTakesTheSize)
{
    CDS_Grid grid(2, 2);
    Fill(&grid, {{"1", "a"}, {"3", "4"}});
    // Width grows and height shrinks in one call: the second row goes and the new column starts at
    // 0.
    grid.Resize(3, 1);
    EXPECT_EQ(Dump(grid), "1,'a',0");
    grid.Resize(0, 4);
    EXPECT_EQ(grid.Width(), 0);
    EXPECT_EQ(grid.Height(), 4);

    CDS_Grid source(2, 1);
    Fill(&source, {{"x", "9"}});
    // The target is 0 by 4 here and takes the source's 2 by 1. Clearing the source afterwards
    // shows that the text was copied, not shared.
    grid.Copy(source);
    EXPECT_EQ(Dump(grid), "'x',9");
    source.Clear(Temp("y"));
    EXPECT_EQ(Dump(grid), "'x',9");
    // Copying a grid onto itself must not release the cells before they are read.
    grid.Copy(grid);
    EXPECT_EQ(Dump(grid), "'x',9");
}

TEST_F(DsTest, AGridWithoutCellsWalksNoColumns)
{
    // Two billion columns and no rows: nothing to visit, so nothing takes
    // time in proportion to the columns.
    CDS_Grid wide(2000000000, 0);
    // The region clips to no rows. Summing it must end at once instead of stepping through two
    // billion empty columns.
    EXPECT_EQ(wide.GetSum(wide.Region(0, 0, INT32_MAX, INT32_MAX)), 0);
    wide.OpRegion(DS_GRID_SET, wide.Region(0, 0, INT32_MAX, INT32_MAX), Temp(1.0));
    wide.OpDisk(DS_GRID_SET, DsGridDisk{0, 0, 1e12}, Temp(1.0));
    wide.Resize(2000000000, 0);
    CDS_Grid tall(0, 2000000000);
    // The mirrored shape, with rows but no columns, must be just as quick to resize and still
    // record its new height.
    tall.Resize(0, 2000000001);
    tall.OpGridRegion(DS_GRID_SET, wide, 0, 0, INT32_MAX, INT32_MAX, 0, 0);
    EXPECT_EQ(tall.Height(), 2000000001);
}

} // namespace
