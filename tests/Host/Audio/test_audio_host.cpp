// The sound device layer on OpenAL Soft: WAV images decoded by freealut
// play back as their samples through the loopback device, the silent
// output lets sources end in real time, and without a device every call
// is neutral.
#include "Files/Runner/Writer/Writer_Sound.h"
#include "Files/Sound/Sound_Audio.h"
#include "Host/Audio/Audio_Host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int32_t FREQUENCY = 44100;

class HostAudioTest : public testing::Test
{
protected:
    void TearDown() override
    {
        HostAudio_Close();
        HostAudio_ForceLoopback(0, 0);
    }

    static uint32_t PlayWave(const std::vector<int16_t>& samples, int32_t channels)
    {
        std::vector<uint8_t> wave = writer::WaveFile(samples, channels, FREQUENCY);
        std::string problem;
        uint32_t buffer = HostAudio_CreateBufferFromFileImage(wave.data(), wave.size(), &problem);
        EXPECT_NE(buffer, 0u) << problem;
        uint32_t source = 0;
        HostAudio_GenSources(1, &source);
        EXPECT_EQ(HostAudio_TakeError(), 0);
        HostAudio_SourceSetInt(source, HostSourceInt::Relative, 1);
        HostAudio_SourceSetInt(source, HostSourceInt::Buffer, static_cast<int32_t>(buffer));
        HostAudio_SourcePlay(source);
        return source;
    }
};

TEST_F(HostAudioTest, ALoopbackRendersTheDecodedSamples)
{
    HostAudioOpenResult result = HostAudio_Open({.output = HostAudioOutput::Loopback, .frequency = FREQUENCY});
    ASSERT_TRUE(result.open);
    EXPECT_EQ(result.output, HostAudioOutput::Loopback);
    EXPECT_EQ(result.problem, "");
    std::vector<int16_t> samples = {0, 16384, -16384, 32767, -32768, 100, -100, 0};
    uint32_t source = PlayWave(samples, 1);
    EXPECT_EQ(HostAudio_SourceGetInt(source, HostSourceInt::State), HOST_SOURCE_PLAYING);

    std::vector<float> out(16);
    ASSERT_TRUE(HostAudio_Render(out.data(), 16));
    for (size_t i = 0; i < samples.size(); i++)
        EXPECT_FLOAT_EQ(out[i], samples[i] / 32768.0f) << i;
    for (size_t i = samples.size(); i < out.size(); i++)
        EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(HostAudio_SourceGetInt(source, HostSourceInt::State), HOST_SOURCE_STOPPED);

    HostBufferInfo info = HostAudio_GetBufferInfo(HostAudio_SourceGetInt(source, HostSourceInt::Buffer));
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frequency, FREQUENCY);
    EXPECT_EQ(info.size, 16);
}

// As many sounds as the engine has voices by default are mixed at once:
// each adds its samples to the output.
TEST_F(HostAudioTest, EveryDefaultVoiceSoundsAtOnce)
{
    ASSERT_TRUE(HostAudio_Open({.output = HostAudioOutput::Loopback, .frequency = FREQUENCY}).open);
    std::vector<uint32_t> sources;
    for (int32_t i = 0; i < AUDIO_DEFAULT_CHANNELS; i++)
        sources.push_back(PlayWave(std::vector<int16_t>(64, 64), 1));
    std::vector<float> out(32);
    ASSERT_TRUE(HostAudio_Render(out.data(), 32));
    for (size_t i = 0; i < out.size(); i++)
        EXPECT_FLOAT_EQ(out[i], AUDIO_DEFAULT_CHANNELS * 64 / 32768.0f) << i;
    for (uint32_t source : sources)
        EXPECT_EQ(HostAudio_SourceGetInt(source, HostSourceInt::State), HOST_SOURCE_PLAYING) << source;
}

TEST_F(HostAudioTest, TheDecoderSaysWhyItRefusesAnImage)
{
    ASSERT_TRUE(HostAudio_Open({.output = HostAudioOutput::Loopback}).open);
    const char text[] = "RIFF but not a wave at all";
    std::string problem;
    EXPECT_EQ(HostAudio_CreateBufferFromFileImage(text, sizeof text, &problem), 0u);
    EXPECT_NE(problem, "");
    std::vector<uint8_t> wave = writer::WaveFile({1, 2, 3, 4}, 1, FREQUENCY);
    // A data chunk that claims more than follows it: the decoder would read
    // past the end of the image.
    for (size_t cut : {2, 6, 8}) {
        std::vector<uint8_t> shorter(wave.begin(), wave.end() - static_cast<std::ptrdiff_t>(cut));
        problem.clear();
        EXPECT_EQ(HostAudio_CreateBufferFromFileImage(shorter.data(), shorter.size(), &problem), 0u) << cut;
        EXPECT_NE(problem, "") << cut;
    }
    // A chunk before the data chunk that claims the rest of the file.
    std::vector<uint8_t> padded = wave;
    const uint8_t junk[] = {'J', 'U', 'N', 'K', 0xF0, 0xFF, 0, 0};
    padded.insert(padded.begin() + 36, std::begin(junk), std::end(junk));
    EXPECT_EQ(HostAudio_CreateBufferFromFileImage(padded.data(), padded.size(), &problem), 0u);
    EXPECT_NE(HostAudio_CreateBufferFromFileImage(wave.data(), wave.size(), &problem), 0u) << "the whole image";
}

// The silent output mixes on its own: a short sound ends by itself.
TEST_F(HostAudioTest, SilentSourcesEndInRealTime)
{
    HostAudioOpenResult result = HostAudio_Open({.output = HostAudioOutput::Silent});
    ASSERT_TRUE(result.open);
    EXPECT_EQ(result.output, HostAudioOutput::Silent);
    std::vector<float> out(4);
    EXPECT_FALSE(HostAudio_Render(out.data(), 4)) << "nothing to render by hand";
    uint32_t source = PlayWave(std::vector<int16_t>(FREQUENCY / 20, 1000), 1); // 50 ms
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PLAYING &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(HostAudio_SourceGetInt(source, HostSourceInt::State), HOST_SOURCE_STOPPED);
}

TEST_F(HostAudioTest, WithoutADeviceEveryCallIsNeutral)
{
    EXPECT_FALSE(HostAudio_IsOpen());
    uint32_t source = 7;
    HostAudio_GenSources(1, &source);
    EXPECT_EQ(source, 7u);
    EXPECT_EQ(HostAudio_TakeError(), 0);
    EXPECT_EQ(HostAudio_SourceGetInt(1, HostSourceInt::State), HOST_SOURCE_INITIAL);
    EXPECT_EQ(HostAudio_SourceGetFloat(1, HostSourceFloat::Gain), 0.0f);
    std::string problem;
    std::vector<uint8_t> wave = writer::WaveFile({1, 2}, 1, FREQUENCY);
    EXPECT_EQ(HostAudio_CreateBufferFromFileImage(wave.data(), wave.size(), &problem), 0u);
    EXPECT_EQ(problem, "no sound device");
    EXPECT_EQ(HostAudio_GetDistanceModel(), HOST_DISTANCE_INVERSE);
    HostAudio_Close(); // closing what is not open does nothing
}

TEST_F(HostAudioTest, DistanceModelsReadBack)
{
    ASSERT_TRUE(HostAudio_Open({.output = HostAudioOutput::Loopback}).open);
    for (int32_t model = HOST_DISTANCE_NONE; model <= HOST_DISTANCE_EXPONENT_CLAMPED; model++) {
        HostAudio_SetDistanceModel(static_cast<HostDistanceModel>(model));
        EXPECT_EQ(HostAudio_GetDistanceModel(), model);
    }
}

} // namespace

// An open begun ahead is the open asked for later when the requests match;
// a later request for another output gets that output; one never asked for
// is closed by the close.
TEST_F(HostAudioTest, AnOpenBegunAheadIsTakenOnlyForItsOwnRequest)
{
    const struct
    {
        HostAudioRequest ahead, asked;
    } cases[] = {
        {{.output = HostAudioOutput::Loopback, .frequency = FREQUENCY},
         {.output = HostAudioOutput::Loopback, .frequency = FREQUENCY}},
        {{.output = HostAudioOutput::Silent}, {.output = HostAudioOutput::Loopback, .frequency = FREQUENCY}},
        {{.output = HostAudioOutput::Loopback, .frequency = 22050},
         {.output = HostAudioOutput::Loopback, .frequency = FREQUENCY}},
    };
    for (const auto& c : cases) {
        HostAudio_OpenAhead(c.ahead);
        HostAudioOpenResult result = HostAudio_Open(c.asked);
        ASSERT_TRUE(result.open);
        EXPECT_EQ(result.output, HostAudioOutput::Loopback);
        EXPECT_EQ(result.problem, "");
        // The loopback plays at the frequency asked: 8 samples are 8 frames.
        std::vector<int16_t> samples = {0, 16384, -16384, 32767, -32768, 100, -100, 0};
        PlayWave(samples, 1);
        std::vector<float> out(8);
        ASSERT_TRUE(HostAudio_Render(out.data(), 8));
        for (size_t i = 0; i < samples.size(); i++)
            EXPECT_FLOAT_EQ(out[i], samples[i] / 32768.0f) << i;
        HostAudio_Close();
    }
    HostAudio_OpenAhead({.output = HostAudioOutput::Loopback});
    HostAudio_Close();
    EXPECT_FALSE(HostAudio_IsOpen());
}
