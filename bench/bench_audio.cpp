// The audio engine on OpenAL Soft's loopback device: playing a sound when
// every one of the 128 voices is busy (a walk of the voice list and a
// steal), and mixing one frame's worth of samples (at 30 frames a second)
// with every voice playing, which is what the silent output costs a
// headless run.
//
// Also the Ogg player: 32 looping streams decoded at once by the four
// workers while the device renders 10 s at the pace of real time, one
// 60 Hz frame at a time. Reports the underruns (a
// stream's source found without a buffer to play after a frame's samples
// were rendered) and what the main thread's frame tick costs (mean and
// worst), which is where the player's messages and busy flags are read.
//   cmake --build build --target bench && build/bench/bench --benchmark_filter=Ogg
#include "Files/GameData/GameData_Container.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Writer/Writer_Sound.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/RunState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int32_t FREQUENCY = 44100;
constexpr int32_t STREAMS = 32;
constexpr int32_t SECONDS = 10;
constexpr int32_t FRAME_RATE = 60;

// Starts the engine on the loopback device with the given sounds; false
// when it cannot.
bool StartEngine(std::vector<uint8_t>& file, const std::vector<std::optional<writer::SoundRecord>>& sounds,
                 const std::vector<std::optional<std::vector<uint8_t>>>& files)
{
    writer::Container container;
    writer::WriteSounds(container, sounds);
    writer::WriteAudioGroups(container, {});
    writer::WriteAudio(container, files);
    file = container.Finish();

    HostAudio_ForceLoopback(FREQUENCY, 2);
    GameOptions.NewAudio = true;
    Sound_StartupHook();
    GameDataView view(file.data(), file.size());
    std::vector<GameDataChunk> chunks;
    if (!GameData_ListChunks(view, &chunks))
        return false;
    bool ok = true;
    for (const GameDataChunk& chunk : chunks) {
        if (std::strcmp(chunk.tag, "SOND") == 0)
            ok = Audio_Load(view, chunk.offset, chunk.length) && ok;
        else if (std::strcmp(chunk.tag, "AGRP") == 0)
            ok = AudioGroup_Load(view, chunk.offset, chunk.length) && ok;
        else if (std::strcmp(chunk.tag, "AUDO") == 0)
            ok = Audio_WAVs(view, chunk.offset, chunk.length, 0) && ok;
    }
    ok = ok && Sound_PrepareStep();
    return ok && HostAudio_IsOpen();
}

// Starts the engine with one second-long sound.
bool StartEngine(std::vector<uint8_t>& file)
{
    std::vector<int16_t> samples(FREQUENCY);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(i * 0.05));
    return StartEngine(file, {writer::SoundRecord{.name = "snd"}}, {writer::WaveFile(samples, 1, FREQUENCY)});
}

void StopEngine()
{
    Sound_Quit();
    Sound_Shutdown();
    HostAudio_ForceLoopback(0, 0);
    GameOptions.NewAudio = false;
}

void BM_PlayWithEveryVoiceBusy(benchmark::State& state)
{
    std::vector<uint8_t> file;
    if (!StartEngine(file)) {
        state.SkipWithError("no audio engine");
        return;
    }
    for (int32_t i = 0; i < AUDIO_DEFAULT_CHANNELS; i++)
        Audio_PlaySimpleSound(0, 0.0f, true);
    float priority = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Audio_PlaySimpleSound(0, priority, true));
        priority += 1.0f; // always above every voice: each play steals one
    }
    StopEngine();
}
BENCHMARK(BM_PlayWithEveryVoiceBusy);

void BM_MixOneFrameOfAllVoices(benchmark::State& state)
{
    std::vector<uint8_t> file;
    if (!StartEngine(file)) {
        state.SkipWithError("no audio engine");
        return;
    }
    for (int32_t i = 0; i < AUDIO_DEFAULT_CHANNELS; i++)
        Audio_PlaySimpleSound(0, 1.0f, true);
    std::vector<float> samples(FREQUENCY / 30 * 2);
    for (auto _ : state)
        HostAudio_Render(samples.data(), FREQUENCY / 30);
    StopEngine();
}
BENCHMARK(BM_MixOneFrameOfAllVoices)->Unit(benchmark::kMicrosecond);

void BM_OggThirtyTwoStreamsTenSeconds(benchmark::State& state)
{
    std::vector<uint8_t> file;
    std::ifstream in(BENCH_OGG_FIXTURE, std::ios::binary);
    std::vector<uint8_t> ogg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (ogg.empty() ||
        !StartEngine(file, {writer::SoundRecord{.name = "music", .kind = 102, .extension = ".ogg"}}, {ogg})) {
        state.SkipWithError("no audio engine or no Ogg fixture");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<uint32_t> sources;
    for (int32_t i = 0; i < STREAMS; i++) {
        int32_t voice = Audio_PlaySimpleSound(0, 1.0f, true);
        sources.push_back(Audio_SourceName(Audio_GetVoice(voice)->sourceIndex));
    }
    // Every worker has taken its commands once every source plays.
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline && std::any_of(sources.begin(), sources.end(), [](uint32_t source) {
               return HostAudio_SourceGetInt(source, HostSourceInt::State) != HOST_SOURCE_PLAYING;
           }))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const int32_t framesPerTick = FREQUENCY / FRAME_RATE;
    std::vector<float> samples(static_cast<size_t>(framesPerTick) * 2);
    int64_t underruns = 0;
    double tickTotal = 0.0, tickWorst = 0.0;
    int64_t ticks = 0;
    for (auto _ : state) {
        Clock::time_point next = Clock::now();
        for (int32_t t = 0; t < SECONDS * FRAME_RATE; t++) {
            next += std::chrono::microseconds(1000000 / FRAME_RATE);
            std::this_thread::sleep_until(next);
            HostAudio_Render(samples.data(), framesPerTick);
            for (uint32_t source : sources) {
                if (HostAudio_SourceGetInt(source, HostSourceInt::State) != HOST_SOURCE_PLAYING)
                    underruns++;
            }
            Clock::time_point start = Clock::now();
            Audio_Tick();
            double spent = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            tickTotal += spent;
            tickWorst = std::max(tickWorst, spent);
            ticks++;
        }
    }
    state.counters["underruns"] = static_cast<double>(underruns);
    state.counters["tick_mean_us"] = ticks > 0 ? tickTotal / static_cast<double>(ticks) : 0.0;
    state.counters["tick_worst_us"] = tickWorst;
    StopEngine();
}
BENCHMARK(BM_OggThirtyTwoStreamsTenSeconds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
