// Figures for the value layer: the operations every script statement pays.
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include <benchmark/benchmark.h>

// Each pass frees its block before the next allocation, so the figure is for a matched pair and at
// most one block is live.
static void BM_AllocFree(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* block = MEM_ALLOC(size);
        benchmark::DoNotOptimize(block);
        FreeMemory(block);
    }
}
BENCHMARK(BM_AllocFree)->Arg(16)->Arg(256)->Arg(4096);

static void BM_ShareString(benchmark::State& state)
{
    // Made once outside the loop, so only sharing and releasing the copy are timed.
    ScriptValue source = MakeString("a typical script text of moderate length");
    for (auto _ : state) {
        ScriptValue copy;
        ShareValue(&copy, source);
        benchmark::DoNotOptimize(copy.str);
        ReleaseValue(&copy);
    }
    ReleaseValue(&source);
}
BENCHMARK(BM_ShareString);

static void BM_AddReals(benchmark::State& state)
{
    // Both operands are reals, so only that case of the addition is timed: 1.5 + 2.25.
    ScriptValue a = MakeReal(1.5), b = MakeReal(2.25);
    for (auto _ : state) {
        ScriptValue sum = Value_Add(a, b);
        benchmark::DoNotOptimize(sum.real);
    }
}
BENCHMARK(BM_AddReals);

// Each pass starts from an unset value, so growing the array is timed along with the reads and the
// release. The time is per pass, not per element: Arg(100) makes 100 writes and 100 reads.
static void BM_ArrayFillAndRead(benchmark::State& state)
{
    int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        ScriptValue array;
        ScriptValue element = MakeReal(1.0);
        for (int32_t i = 0; i < count; i++)
            ArraySet(&array, &element, i);
        double total = 0;
        for (int32_t i = 0; i < count; i++)
            total += (*array[i]).real;
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(total);
        ReleaseValue(&array);
    }
}
BENCHMARK(BM_ArrayFillAndRead)->Arg(100)->Arg(10000);

static void BM_ValueToText(benchmark::State& state)
{
    ScriptValue value = MakeReal(1234.5678);
    for (auto _ : state) {
        TextBuffer buffer;
        ValueToText(&buffer, value);
        benchmark::DoNotOptimize(buffer.start);
        // Freed in every pass, since each one fills a new buffer.
        TextBuffer_Free(&buffer);
    }
}
BENCHMARK(BM_ValueToText);
