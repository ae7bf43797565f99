// The audio engine in a test: sound chunks written by the writer and read
// by the engine's readers, the device opened as OpenAL Soft's loopback
// device (mono floats at 22,050 Hz) so that what plays can be rendered and
// compared sample by sample, and everything closed again afterwards.
#pragma once

#include "Files/GameData/GameData_Container.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Writer/Writer_Sound.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/RunState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

constexpr int32_t TEST_FREQUENCY = 22050;

/// `count` samples of a sine of `period` samples at `amplitude` (of 32767).
inline std::vector<int16_t> Sine(size_t count, double period, double amplitude)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; i++)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(6.283185307179586 * i / period)));
    return samples;
}

/// A rising ramp that wraps, distinct from any sine.
inline std::vector<int16_t> Ramp(size_t count, int16_t step)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; i++)
        samples[i] = static_cast<int16_t>(static_cast<int32_t>(i * step % 20000) - 10000);
    return samples;
}

/// The sound chunks of a test game.
struct SoundChunks
{
    std::vector<std::optional<writer::SoundRecord>> sounds{};
    std::vector<std::string> groups{};
    std::vector<std::optional<std::vector<uint8_t>>> files{};
};

class AudioFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        HostAudio_ForceLoopback(TEST_FREQUENCY, 1);
        RunSettings.NoAudio = false;
        GameOptions.NewAudio = true;
        Sound_StartupHook();
    }

    void TearDown() override
    {
        // The channel count outlives a run, as in a restarted game.
        Audio_SetChannelCount(AUDIO_DEFAULT_CHANNELS);
        Sound_Quit();
        Sound_Shutdown();
        HostAudio_ForceLoopback(0, 0);
        RunSettings = RunSettingsRecord{};
        GameOptions.NewAudio = false;
    }

    /// Writes the chunks into a container and reads them with the engine's
    /// readers, in the file's order; true when every reader took its chunk.
    bool Read(const SoundChunks& chunks)
    {
        writer::Container container;
        writer::WriteSounds(container, chunks.sounds);
        writer::WriteAudioGroups(container, chunks.groups);
        writer::WriteAudio(container, chunks.files);
        file = container.Finish();
        return ReadFile();
    }

    /// Reads `file` as it stands (tests damage it first).
    bool ReadFile()
    {
        GameDataView view(file.data(), file.size());
        uint32_t offset = 0, length = 0;
        bool ok = true;
        if (FindChunk(file, "SOND", &offset, &length))
            ok = Audio_Load(view, offset, length) && ok;
        if (FindChunk(file, "AGRP", &offset, &length))
            ok = AudioGroup_Load(view, offset, length) && ok;
        if (FindChunk(file, "AUDO", &offset, &length))
            ok = Audio_WAVs(view, offset, length, 0) && ok;
        return ok;
    }

    /// The prepare chain's sound step: the device opens and group 0 becomes
    /// playable.
    void Start() { ASSERT_TRUE(Sound_PrepareStep()); }

    /// Mixes `frames` frames of what plays.
    static std::vector<float> Render(int32_t frames)
    {
        std::vector<float> samples(static_cast<size_t>(frames));
        EXPECT_TRUE(HostAudio_Render(samples.data(), frames));
        return samples;
    }

    /// The largest difference between rendered samples and `gain` times
    /// the 16-bit samples, from `from` on in the rendered ones.
    static double Mismatch(const std::vector<float>& rendered, const std::vector<int16_t>& samples, double gain,
                           size_t from = 0)
    {
        double worst = 0.0;
        for (size_t i = 0; i < samples.size() && from + i < rendered.size(); i++)
            worst = std::max(worst, std::fabs(rendered[from + i] - gain * samples[i] / 32768.0));
        return worst;
    }

    static double Loudest(const std::vector<float>& rendered, size_t from = 0)
    {
        double loudest = 0.0;
        for (size_t i = from; i < rendered.size(); i++)
            loudest = std::max(loudest, static_cast<double>(std::fabs(rendered[i])));
        return loudest;
    }

    std::vector<uint8_t> file;
    ConsoleCapture consoles;
};

} // namespace test
