// Motion-planning grids: the cells under rectangles, the breadth-first
// routes as exact point lists, the grid table's ids and refusals, drawing
// (read from the batch) and the copy into a ds grid.
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Path/Path_Class.h"
#include "Files/Support/Support_DsGrid.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int32_t, int32_t>;

// Checks motion grids from the marking of cells, through the breadth-first search, to the points
// written into a path. Some tests use a CGrid directly; others go through the table of integer
// ids, which the fixture empties after each test. Routes are compared point by point, so the order
// in which the search tries neighbours is part of the expected result. The search leaves no marks
// of its own in the cells, and several tests sweep the grid afterwards to confirm it. The search's
// queue, the drawing and the copy into a ds grid are checked separately.
constexpr bool DIAGONAL = true, STRAIGHT = false;

// The control points of a path as (x, y) pairs; every speed must be 100.
std::vector<std::pair<float, float>> Points(const CPath& path)
{
    std::vector<std::pair<float, float>> points;
    for (int32_t i = 0; i < path.GetNumber(); i++) {
        PathPoint point = path.GetPoint(i);
        // EXPECT, not ASSERT: a fatal assertion can't be used in a function that returns a value.
        EXPECT_EQ(point.speed, 100.0f) << "point " << i;
        points.emplace_back(point.x, point.y);
    }
    return points;
}

// The route a grid of 10 x 10 pixel cells at (0, 0) should give: the
// start, the centres of `cells`, the goal.
std::vector<std::pair<float, float>> Route(Cell start, const std::vector<Cell>& cells, Cell goal)
{
    // The ends are the exact pixels asked for, not cell centres, so callers leave the start and
    // goal cells out of the list. Cell (1, 1) becomes the point (15, 15).
    std::vector<std::pair<float, float>> points{{float(start.first), float(start.second)}};
    for (const Cell& cell : cells)
        points.emplace_back(float(cell.first * 10 + 5), float(cell.second * 10 + 5));
    points.emplace_back(float(goal.first), float(goal.second));
    return points;
}

// Every cell holds 0 or -1.
void ExpectOnlyFreeOrForbidden(const CGrid& grid)
{
    // Run after a search, this catches any distance mark left behind. The loops stay inside the
    // grid because GetCell also answers -1 outside it.
    for (int32_t h = 0; h < grid.HorizontalCells(); h++)
        for (int32_t v = 0; v < grid.VerticalCells(); v++) {
            int32_t value = grid.GetCell(h, v);
            EXPECT_TRUE(value == GRID_CELL_FREE || value == GRID_CELL_FORBIDDEN) << h << "," << v << ": " << value;
        }
}

// The forbidden cells, column by column.
std::vector<Cell> Forbidden(const CGrid& grid)
{
    // Lists are compared in order, so expected cells must be written with the column as the outer
    // key.
    std::vector<Cell> cells;
    for (int32_t h = 0; h < grid.HorizontalCells(); h++)
        for (int32_t v = 0; v < grid.VerticalCells(); v++)
            if (grid.GetCell(h, v) == GRID_CELL_FORBIDDEN)
                cells.emplace_back(h, v);
    return cells;
}

class Grids : public testing::Test
{
protected:
    // Runs even when a fatal assertion ends a test early, so the next test again starts with ids
    // from 0.
    void TearDown() override { Motion_Grid_FreeAll(); }

    // Left, top, cells across, cells down, cell width, cell height: the grid covers pixels 0 to 99
    // both ways.
    CGrid grid{0, 0, 10, 10, 10, 10};
    CPath path;
};

TEST_F(Grids, AFreeGridRoutesDiagonallyOrDownTheLeftColumnThenAlongTheBottom)
{
    // (3, 4) lies in cell (0, 0) and (96, 97) in cell (9, 9), which leaves the eight centres
    // between them.
    ASSERT_TRUE(grid.FindPath(&path, 3, 4, 96, 97, DIAGONAL));
    EXPECT_EQ(Points(path), Route({3, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, {96, 97}));
    EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_FALSE(path.GetClosed());

    ASSERT_TRUE(grid.FindPath(&path, 3, 4, 96, 97, STRAIGHT));
    // Many straight routes have the same 18 steps; this one is fixed by the search's tie-breaking.
    // Changing the neighbour order would break the test although the length stayed right.
    std::vector<Cell> cells;
    for (int32_t v = 1; v <= 9; v++)
        cells.emplace_back(0, v);
    for (int32_t h = 1; h <= 8; h++)
        cells.emplace_back(h, 9);
    EXPECT_EQ(Points(path), Route({3, 4}, cells, {96, 97}));
    ExpectOnlyFreeOrForbidden(grid);
}

TEST_F(Grids, StartAndGoalInOneCellGiveJustTheTwoPoints)
{
    // 51 / 10 and 58 / 10 are both 5, so there is no cell in between to add.
    ASSERT_TRUE(grid.FindPath(&path, 51, 52, 58, 59, DIAGONAL));
    EXPECT_EQ(Points(path), Route({51, 52}, {}, {58, 59}));
}

TEST_F(Grids, NoRouteOrAPointOffTheGridLeavesThePathAlone)
{
    // The goal cell (5, 5) walled in on all eight sides.
    grid.AddRectangle(40, 40, 69, 69);
    // The rectangle covers columns and rows 4 to 6; freeing the middle leaves a ring of eight.
    grid.ClearCell(5, 5);
    // One point put in beforehand shows whether a failed search clears or extends the path.
    path.AddPoint(1, 2, 3);
    struct Case
    {
        int32_t xs, ys, xg, yg;
        const char* what;
    };
    const Case cases[] = {
        {5, 5, 55, 55, "an enclosed goal"},
        {100, 5, 5, 5, "a start at left + cell width x cells"},
        {5, 5, 5, 100, "a goal at top + cell height x cells"},
        {-1, 5, 5, 5, "a start left of the grid"},
        {45, 45, 5, 5, "a forbidden start cell"},
        {5, 5, 45, 45, "a forbidden goal cell"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(grid.FindPath(&path, c.xs, c.ys, c.xg, c.yg, DIAGONAL)) << c.what;
        EXPECT_EQ(path.GetNumber(), 1) << c.what;
        ExpectOnlyFreeOrForbidden(grid);
    }
    // Cells (0, 0) and (1, 1) are both free, so the null path is the only reason to refuse.
    EXPECT_FALSE(grid.FindPath(nullptr, 5, 5, 15, 15, DIAGONAL));
    EXPECT_TRUE(grid.FindPath(&path, 99, 99, 0, 0, STRAIGHT)) << "the last pixel is inside";
}

TEST_F(Grids, ADiagonalStepNeverCutsPastAForbiddenCell)
{
    // (1, 0) forbidden: (1, 1) is reached from (0, 0) only by way of (0, 1).
    grid.AddCell(1, 0);
    // A direct diagonal step would give just the two end points; the detour adds the centre (5,
    // 15).
    ASSERT_TRUE(grid.FindPath(&path, 5, 5, 15, 15, DIAGONAL));
    EXPECT_EQ(Points(path), Route({5, 5}, {{0, 1}}, {15, 15}));

    // A wall with a one-cell gap at (5, 9): the route passes the gap on
    // straight steps only.
    grid.ClearAll();
    // Fills column 5 from row 0 to row 8, leaving row 9 as the only way across.
    grid.AddRectangle(50, 0, 59, 89);
    ASSERT_TRUE(grid.FindPath(&path, 5, 5, 95, 5, DIAGONAL));
    std::vector<std::pair<float, float>> points = Points(path);
    for (size_t i = 1; i < points.size(); i++) {
        // A step is diagonal when both coordinates change. The start and goal here are themselves
        // cell centres, so the first and last steps obey the same test.
        bool diagonal = points[i].first != points[i - 1].first && points[i].second != points[i - 1].second;
        if (diagonal) {
            // Both cells beside a diagonal step are free.
            auto column = [](float x) { return int32_t(x) / 10; };
            EXPECT_NE(grid.GetCell(column(points[i].first), column(points[i - 1].second)), GRID_CELL_FORBIDDEN);
            EXPECT_NE(grid.GetCell(column(points[i - 1].first), column(points[i].second)), GRID_CELL_FORBIDDEN);
        }
    }
    // The points are small whole numbers, which floats hold exactly, so comparing for equality is
    // sound.
    EXPECT_NE(std::find(points.begin(), points.end(), std::make_pair(55.0f, 95.0f)), points.end()) << "through the gap";
    ExpectOnlyFreeOrForbidden(grid);
}

TEST_F(Grids, RectanglesCoverTheCellsOfTheirCornersClippedToTheGrid)
{
    CGrid offset{100, 50, 8, 6, 16, 16};
    // From the corner (100, 50): 30 / 16 = 1 and 50 / 16 = 3 give columns 1 to 3; 20 / 16 = 1 and
    // 45 / 16 = 2 give rows 1 to 2.
    offset.AddRectangle(130, 70, 150, 95);
    const std::vector<Cell> block{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
    EXPECT_EQ(Forbidden(offset), block);

    offset.ClearAll();
    offset.AddRectangle(150, 95, 130, 70);
    EXPECT_EQ(Forbidden(offset), block) << "swapped corners";
    // The corners fall in cells (3, 2) and (2, 1), so columns 2 and 3 are freed and column 1
    // stays.
    offset.ClearRectangle(150, 95, 140, 80);
    EXPECT_EQ(Forbidden(offset), (std::vector<Cell>{{1, 1}, {1, 2}})) << "cleared with swapped corners";

    offset.ClearAll();
    // INT32_MIN - 100 doesn't fit in 32 bits, so the offset must not wrap. The bottom edge, 50, is
    // offset 0 and names row 0, across all eight columns.
    offset.AddRectangle(INT32_MIN, INT32_MIN, INT32_MAX, 50);
    EXPECT_EQ(Forbidden(offset).size(), 8u) << "the top row, clipped";
    offset.ClearAll();
    offset.AddRectangle(0, 0, 50, 40);
    // Row offsets -50 to -10 truncate to rows -3 to 0 and do touch row 0; it is the columns, -6 to
    // -3, that keep the rectangle out.
    EXPECT_TRUE(Forbidden(offset).empty()) << "wholly above and left";
    // Offsets are divided truncating toward zero: up to a cell's width
    // left of the grid still names column 0.
    offset.AddRectangle(90, 60, 99, 60);
    // -10 / 16 and -1 / 16 both truncate to 0. Rounding down instead would give column -1 and mark
    // nothing.
    EXPECT_EQ(Forbidden(offset), (std::vector<Cell>{{0, 0}}));
}

TEST_F(Grids, SingleCellsOutsideTheGridAreIgnored)
{
    // AddCell takes cell indexes, not pixels, so 10 is one past the last column or row.
    grid.AddCell(-1, 0);
    grid.AddCell(10, 0);
    grid.AddCell(0, 10);
    EXPECT_TRUE(Forbidden(grid).empty());
    grid.AddCell(9, 9);
    EXPECT_EQ(grid.GetCell(9, 9), GRID_CELL_FORBIDDEN);
    grid.ClearCell(9, 9);
    EXPECT_EQ(grid.GetCell(9, 9), GRID_CELL_FREE);
    // This is the same value a forbidden cell has, so the result alone doesn't tell the two apart.
    EXPECT_EQ(grid.GetCell(10, 0), -1) << "outside";
    EXPECT_EQ(grid.GetCell(0, -1), -1);
}

TEST_F(Grids, IdsAreSlotsAndADestroyedSlotIsTakenFirst)
{
    int32_t a = Motion_Grid_Create(0, 0, 4, 4, 8, 8);
    int32_t b = Motion_Grid_Create(0, 0, 4, 4, 8, 8);
    int32_t c = Motion_Grid_Create(0, 0, 4, 4, 8, 8);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    Motion_Grid_AddCell(b, 1, 1);
    // Destroying the middle grid doesn't renumber the others: c keeps id 2.
    Motion_Grid_Destroy(b);
    EXPECT_EQ(Motion_Grid_Get(b), nullptr);
    EXPECT_EQ(Motion_Grid_GetCell(b, 0, 0), -1) << "a destroyed grid";
    EXPECT_EQ(Motion_Grid_Create(0, 0, 2, 2, 8, 8), b) << "the freed id";
    // Cell (1, 1) was forbidden in the grid that had this id before.
    EXPECT_EQ(Motion_Grid_GetCell(b, 1, 1), GRID_CELL_FREE) << "a new grid";
    // Slots 0 to 2 are all in use again, so the table grows.
    EXPECT_EQ(Motion_Grid_Create(0, 0, 2, 2, 8, 8), 3);

    // Ids that name no grid do nothing.
    for (int32_t id : {-1, 4, INT32_MIN}) {
        // Ids 0 to 3 exist at this point, so 4 is the first one past the end.
        Motion_Grid_AddCell(id, 0, 0);
        Motion_Grid_AddRectangle(id, 0, 0, 100, 100);
        Motion_Grid_ClearAll(id);
        Motion_Grid_Destroy(id);
        Motion_Grid_Draw(id);
        EXPECT_EQ(Motion_Grid_GetCell(id, 0, 0), -1);
        EXPECT_FALSE(Motion_Grid_FindPath(id, &path, 1, 1, 2, 2, DIAGONAL));
    }
}

TEST_F(Grids, BadSizesAreRefusedWithAReport)
{
    test::RunErrorCapture errors;
    struct Case
    {
        int32_t hCells, vCells, cellWidth, cellHeight;
    };
    // Zero sizes would be divisors when pixels are turned into cells. 65536 x 65536 is 2^32, which
    // wraps to 0 in 32 bits, and INT32_MAX x 2 doesn't fit a signed 32-bit count either.
    const Case refused[] = {
        {-1, 4, 8, 8}, {4, -1, 8, 8},        {4, 4, 0, 8},         {4, 4, 8, 0},
        {4, 4, -8, 8}, {65536, 65536, 1, 1}, {INT32_MAX, 2, 1, 1},
    };
    for (const Case& c : refused) {
        // Cleared for each case, so a report from an earlier one can't satisfy the check.
        errors.Clear();
        EXPECT_EQ(Motion_Grid_Create(0, 0, c.hCells, c.vCells, c.cellWidth, c.cellHeight), -1)
            << c.hCells << " x " << c.vCells << " of " << c.cellWidth << " x " << c.cellHeight;
        EXPECT_TRUE(errors.Saw("mp_grid_create: illegal cell count or cell size"));
    }

    // No cells in one direction: a grid without cells, where no search
    // finds anything.
    int32_t empty = Motion_Grid_Create(0, 0, 0, 5, 8, 8);
    // A count of zero is accepted, unlike a negative one, and gets a real id.
    ASSERT_GE(empty, 0);
    EXPECT_FALSE(Motion_Grid_FindPath(empty, &path, 0, 0, 0, 0, DIAGONAL));
    Motion_Grid_AddRectangle(empty, 0, 0, 100, 100);
    EXPECT_EQ(Motion_Grid_GetCell(empty, 0, 0), -1);
}

TEST_F(Grids, AMazeRouteStepsFromCellToFreeNeighbourCell)
{
    // Walls down every odd column, open at the bottom and the top by
    // turns: the route winds through every gap, and the search queue has
    // to grow well past its first size.
    CGrid maze{0, 0, 200, 200, 10, 10};
    for (int32_t h = 1; h < 200; h += 2) {
        // Columns 1, 5, 9 and so on stop at pixel 1989 and leave row 199 open; columns 3, 7, 11
        // start at pixel 10 and leave row 0 open.
        bool openBelow = h % 4 == 1;
        maze.AddRectangle(h * 10, openBelow ? 0 : 10, h * 10 + 9, openBelow ? 1989 : 1999);
    }
    // The goal column, 199, is itself a wall column, but 199 % 4 is 3, so its open cell is row 0,
    // exactly where the goal lies.
    ASSERT_TRUE(maze.FindPath(&path, 5, 5, 1995, 5, DIAGONAL));
    const auto points = Points(path);
    // The route runs the length of 100 free columns of 200 cells, about 20,000 points.
    EXPECT_GT(points.size(), 19000u);
    for (size_t i = 1; i < points.size(); i++) {
        int32_t h = int32_t(points[i].first) / 10, v = int32_t(points[i].second) / 10;
        int32_t dh = h - int32_t(points[i - 1].first) / 10, dv = v - int32_t(points[i - 1].second) / 10;
        // Fatal, so one broken step doesn't produce thousands of failures.
        ASSERT_TRUE(dh >= -1 && dh <= 1 && dv >= -1 && dv <= 1 && (dh != 0 || dv != 0)) << "point " << i;
        ASSERT_EQ(maze.GetCell(h, v), GRID_CELL_FREE) << "point " << i;
    }
    // Marks left by the first search would spoil this one, and the path must be replaced, not
    // appended to.
    ASSERT_TRUE(maze.FindPath(&path, 5, 5, 1995, 5, DIAGONAL));
    EXPECT_EQ(Points(path), points) << "the same route again";
    ExpectOnlyFreeOrForbidden(maze);
}

TEST(GridQueue, GrowsByDoublingFromAWrappedRingInOrder)
{
    CGridQueue queue;
    EXPECT_EQ(queue.Capacity(), 0u) << "no storage before the first push";
    // Each entry's value is its own serial number, so the next one out must equal `popped`.
    int32_t pushed = 0, popped = 0;
    // Keep about 3,000 entries while going round the ring, then fill it
    // past 4,096 twice, taking some out between the pushes: every entry
    // comes out in the order it went in.
    auto push = [&](int32_t n) {
        for (int32_t i = 0; i < n; i++)
            queue.Push(pushed++);
    };
    auto pop = [&](int32_t n) {
        for (int32_t i = 0; i < n; i++)
            ASSERT_EQ(queue.Pop(), popped++);
    };
    push(3000);
    EXPECT_EQ(queue.Capacity(), 4096u);
    for (int32_t round = 0; round < 5; round++) {
        // Taking out before putting in keeps the count at 3,000 or less while the ring positions
        // pass 4,096.
        pop(1000);
        push(1000);
    }
    EXPECT_EQ(queue.Capacity(), 4096u) << "wrapped, not grown";
    // 3,000 + 1,097 = 4,097, one more than the ring can hold, which forces the first doubling.
    push(1097);
    EXPECT_EQ(queue.Capacity(), 8192u);
    pop(10);
    // 4,097 - 10 + 4,200 = 8,287, past 8,192, so the ring doubles once more.
    push(4200);
    EXPECT_EQ(queue.Capacity(), 16384u);
    EXPECT_EQ(queue.Count(), size_t(pushed - popped));
    pop(pushed - popped);
    EXPECT_TRUE(queue.Empty());

    queue.Clear();
    push(5);
    pop(5);
    EXPECT_EQ(queue.Capacity(), 16384u) << "the storage stays";
}

TEST_F(Grids, AWideFrontGrowsTheQueueWithoutLosingItsOrder)
{
    // From the middle of a free 1101 x 1101 grid of 1-pixel cells the
    // flood's front grows to over 4,000 cells, past the queue's first size,
    // while the queue has wrapped round its ring.
    CGrid open{0, 0, 1101, 1101, 1, 1};
    // With one-pixel cells the half-cell offset comes out as 0, so each centre equals its cell
    // index and the diagonal is simply (k, k).
    ASSERT_TRUE(open.FindPath(&path, 550, 550, 0, 0, DIAGONAL));
    std::vector<std::pair<float, float>> expected{{550, 550}};
    for (float k = 549; k >= 1; k--)
        expected.emplace_back(k, k);
    expected.emplace_back(0, 0);
    EXPECT_EQ(Points(path), expected);

    ASSERT_TRUE(open.FindPath(&path, 550, 550, 0, 0, STRAIGHT));
    expected.assign({{550, 550}});
    // Down to 0 inclusive: the corner cell (550, 0) is an ordinary middle point. The row loop
    // stops at 1 because the goal adds (0, 0) itself.
    for (float v = 549; v >= 0; v--)
        expected.emplace_back(550, v);
    for (float h = 549; h >= 1; h--)
        expected.emplace_back(h, 0);
    expected.emplace_back(0, 0);
    EXPECT_EQ(Points(path), expected);
}

TEST_F(Grids, DrawingFillsEveryCellRedWhenForbiddenElseGreen)
{
    Render_Reset();
    GR_Draw_Init();
    // Full alpha gives the 0xFF top byte in the colours expected below.
    GR_Draw_SetAlpha(1.0f);
    std::vector<BatchReservation> captured;
    GR_Batch_Capture(&captured);
    int32_t id = Motion_Grid_Create(100, 50, 2, 3, 16, 8);
    Motion_Grid_AddCell(id, 1, 2);
    Motion_Grid_Draw(id);
    // Capture ends before the first fatal assertion, so an early return can't leave the batch
    // pointing at the destroyed local vector.
    GR_Batch_Capture(nullptr);
    ASSERT_EQ(captured.size(), 6u);

    // One filled rectangle a cell, column by column; each vertex's colour.
    int32_t n = 0;
    for (int32_t h = 0; h < 2; h++) {
        for (int32_t v = 0; v < 3; v++, n++) {
            const BatchReservation& r = captured[size_t(n)];
            // Also guards the division below against a count of zero.
            ASSERT_GT(r.count, 0);
            // The vertex size is worked out from the data; the test assumes only that x and y come
            // first as floats and that the colour is at byte 12.
            const size_t stride = r.bytes.size() / size_t(r.count);
            float first[2];
            std::memcpy(first, r.bytes.data(), sizeof first);
            EXPECT_EQ(first[0], 100.0f + 16.0f * h) << h << "," << v;
            EXPECT_EQ(first[1], 50.0f + 8.0f * v) << h << "," << v;
            for (int32_t i = 0; i < r.count; i++) {
                uint32_t colour = 0;
                std::memcpy(&colour, r.bytes.data() + size_t(i) * stride + 12, 4);
                EXPECT_EQ(colour, h == 1 && v == 2 ? 0xFFFF0000u : 0xFF008000u) << h << "," << v;
            }
        }
    }
    Render_Reset();
    GR_Draw_Init();
}

TEST_F(Grids, CopyIntoADsGridOfTheSameSize)
{
    test::RunErrorCapture errors;
    int32_t id = Motion_Grid_Create(0, 0, 3, 2, 8, 8);
    Motion_Grid_AddCell(id, 2, 1);
    // Two cells that don't mirror each other, in a grid that isn't square, would expose a copy
    // with columns and rows exchanged.
    Motion_Grid_AddCell(id, 0, 0);
    int32_t ds = DS_Grid_New(3, 2);
    Motion_Grid_ToDSGrid(id, ds);
    CDS_Grid* target = DsGridTable().Get(ds);
    ASSERT_NE(target, nullptr);
    for (int32_t h = 0; h < 3; h++)
        for (int32_t v = 0; v < 2; v++) {
            const ScriptValue* cell = target->Cell(h, v);
            // Checked first, and fatally, because `real` is meaningful only for a value of this
            // kind.
            ASSERT_EQ(cell->Kind(), VALUE_REAL);
            EXPECT_EQ(cell->real, (h == 2 && v == 1) || (h == 0 && v == 0) ? -1.0 : 0.0) << h << "," << v;
        }
    EXPECT_TRUE(errors.Reported().empty());

    // 2 x 3 has as many cells as 3 x 2, so comparing totals would not be enough.
    int32_t other = DS_Grid_New(2, 3);
    Motion_Grid_ToDSGrid(id, other);
    EXPECT_TRUE(errors.Saw("Error, grid sizes do not match (mp_grid_to_ds_grid) "));
    // The source's (0, 0) is forbidden, so a copy that had begun would have left -1 here.
    EXPECT_EQ(DsGridTable().Get(other)->Cell(0, 0)->real, 0.0) << "nothing copied";

    // The pairs cover a negative ds id, an unused one, and a motion grid id that was not created.
    // The names hide the fixture's own `grid`.
    for (auto [grid, dsGrid] : {std::pair{id, -1}, std::pair{id, 999}, std::pair{id + 1, ds}}) {
        errors.Clear();
        Motion_Grid_ToDSGrid(grid, dsGrid);
        EXPECT_TRUE(errors.Saw("Invalid source or destination grid")) << grid << " -> " << dsGrid;
    }
    // The fixture frees only motion grids, so the ds grids have to be destroyed here.
    DS_Grid_Destroy(ds);
    DS_Grid_Destroy(other);
}

} // namespace
