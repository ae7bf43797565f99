// Figures for the motion-planning grids: one route search across a 256 x
// 256 grid through a maze of forbidden cells, and the allocations a search
// makes once the first one has run (the search queue and the route's
// storage are kept, and the path keeps its points' storage).
#include "Files/Motion/Motion_Grid.h"
#include "Files/Path/Path_Class.h"

#include "bench/BenchAllocations.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t CELLS = 256, CELL_SIZE = 8;

// Walls down every odd column, open by turns at the bottom and the top:
// the route winds through all of them (about 33,000 cells), and the flood
// reaches every free cell.
void BuildSerpentine(CGrid* grid)
{
    for (int32_t h = 1; h < CELLS; h += 2) {
        bool openBelow = h % 4 == 1;
        int32_t top = openBelow ? 0 : CELL_SIZE;
        int32_t bottom = openBelow ? (CELLS - 1) * CELL_SIZE - 1 : CELLS * CELL_SIZE - 1;
        grid->AddRectangle(h * CELL_SIZE, top, h * CELL_SIZE + CELL_SIZE - 1, bottom);
    }
}

// A maze of short walls: every other cell of every other row forbidden,
// with each wall run broken at seeded places.
void BuildMaze(CGrid* grid)
{
    uint32_t seed = 12345;
    for (int32_t v = 1; v < CELLS; v += 2) {
        for (int32_t h = 0; h < CELLS; h++) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 8 != 0)
                grid->AddCell(h, v);
        }
    }
}

void RouteSearch(benchmark::State& state, void (*build)(CGrid*))
{
    CGrid grid(0, 0, CELLS, CELLS, CELL_SIZE, CELL_SIZE);
    build(&grid);
    CPath path;
    const int32_t far = CELLS * CELL_SIZE - CELL_SIZE / 2;
    bool found = grid.FindPath(&path, 4, 4, far, 4, true); // the first search takes its storage
    long allocations = 0;
    for (auto _ : state) {
        long before = bench::Allocations();
        found = grid.FindPath(&path, 4, 4, far, 4, true);
        allocations += bench::Allocations() - before;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found ? 1 : 0;
    state.counters["route_points"] = path.GetNumber();
    state.counters["allocations_per_search"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

} // namespace

static void BM_GridRouteSerpentine(benchmark::State& state)
{
    RouteSearch(state, BuildSerpentine);
}
BENCHMARK(BM_GridRouteSerpentine)->Unit(benchmark::kMillisecond);

static void BM_GridRouteMaze(benchmark::State& state)
{
    RouteSearch(state, BuildMaze);
}
BENCHMARK(BM_GridRouteMaze)->Unit(benchmark::kMillisecond);
