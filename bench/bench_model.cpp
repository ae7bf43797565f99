// A 3D model against the same shape drawn immediately: a closed cylinder
// of 32 steps drawn N times a frame at N places, on the headless 640x480
// device. The model records once and replays its own vertex buffer (one
// draw call, no vertices written); the immediate shape builds and writes
// its 134 vertices into the primitive batch at every draw (three draw
// calls).
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "bench/bench_device.h"

#include <benchmark/benchmark.h>

namespace {

using bench::StartEngineDevice;
using bench::StopEngineDevice;

constexpr int32_t STEPS = 32;

// The place of draw i: a grid over the frame.
float X(int64_t i)
{
    return static_cast<float>((i * 37) % 600);
}
float Y(int64_t i)
{
    return static_cast<float>((i * 53) % 440);
}

void BM_ModelReplay(benchmark::State& state)
{
    if (!StartEngineDevice()) {
        state.SkipWithError("no headless graphics context");
        return;
    }
    const int32_t id = Model_Create();
    Model_AddCommand(id, ModelCommand_Make(MODEL_CYLINDER, {0, 0, 0, 20, 20, 10, 1, 1, 1, STEPS}));
    int32_t drawCalls = 0;
    for (auto _ : state) {
        Start_Frame();
        const int32_t before = PrimitiveBatch.drawCalls;
        for (int64_t i = 0; i < state.range(0); ++i)
            Model_Draw(id, X(i), Y(i), 0, -1);
        GraphicsFlush();
        drawCalls = PrimitiveBatch.drawCalls - before;
        End_Frame(false);
    }
    state.counters["draw_calls_per_frame"] = drawCalls;
    Model_FreeAll();
    StopEngineDevice();
}
BENCHMARK(BM_ModelReplay)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ShapeImmediate(benchmark::State& state)
{
    if (!StartEngineDevice()) {
        state.SkipWithError("no headless graphics context");
        return;
    }
    int32_t drawCalls = 0;
    for (auto _ : state) {
        Start_Frame();
        const int32_t before = PrimitiveBatch.drawCalls;
        for (int64_t i = 0; i < state.range(0); ++i)
            GR_3D_DrawCylinder(X(i), Y(i), 0, X(i) + 20, Y(i) + 20, 10, -1, 1, 1, true, STEPS);
        GraphicsFlush();
        drawCalls = PrimitiveBatch.drawCalls - before;
        End_Frame(false);
    }
    state.counters["draw_calls_per_frame"] = drawCalls;
    StopEngineDevice();
}
BENCHMARK(BM_ShapeImmediate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
