// The media player's MP3 decoding: the sound tests' fixture (0.6 s of mono
// 22,050 Hz) decoded whole in the stream's blocks, as the worker does.
#include "Files/Sound/Sound_Mp3.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

void BM_Mp3DecodeInStreamBlocks(benchmark::State& state)
{
    std::ifstream in(BENCH_MP3_FIXTURE, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> block(4096 * 4);
    int64_t frames = 0;
    for (auto _ : state) {
        Mp3Decoder decoder;
        std::string problem;
        if (!decoder.Open(bytes, &problem)) {
            state.SkipWithError(problem.c_str());
            return;
        }
        while (size_t got = decoder.Read(block.data(), block.size()))
            frames += static_cast<int64_t>(got / 2);
    }
    // Items are decoded sample frames; 22,050 of them are a second of music.
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_Mp3DecodeInStreamBlocks)->Unit(benchmark::kMicrosecond);

} // namespace
