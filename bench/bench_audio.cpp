// The audio engine on OpenAL Soft's loopback device: playing a sound when
// every one of the 128 voices is busy (a walk of the voice list and a
// steal), and mixing one frame's worth of samples (at 30 frames a second)
// with every voice playing, which is what the silent output costs a
// headless run.
#include "Files/Option/Option_Main.h"
#include "Files/Run/Run_State.h"
#include "Files/Runner/Runner_Chunks.h"
#include "Files/Runner/Runner_GameData.h"
#include "Files/Runner/Writer/Writer_Sound.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Host/Audio/Audio_Host.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t FREQUENCY = 44100;

// Starts the engine with one second-long sound; false when it cannot.
bool StartEngine(std::vector<uint8_t>& file)
{
    std::vector<int16_t> samples(FREQUENCY);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(i * 0.05));
    writer::Container container;
    writer::WriteSounds(container, {writer::SoundRecord{.name = "snd"}});
    writer::WriteAudioGroups(container, {});
    writer::WriteAudio(container, {writer::WaveFile(samples, 1, FREQUENCY)});
    file = container.Finish();

    HostAudio_ForceLoopback(FREQUENCY, 2);
    GameOptions.NewAudio = true;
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

} // namespace
