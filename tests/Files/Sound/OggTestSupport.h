// Ogg streams in a test: the fixture files (small Ogg Vorbis files made once
// with oggenc, mono at 22,050 Hz like the loopback device), what they decode
// to, and rendering what a stream plays while its worker refills it.
#pragma once

#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Ogg.h"
#include "Host/Audio/Audio_Host.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace test {

/// The bytes of a fixture file of tests/Files/Sound/data.
inline std::vector<uint8_t> OggFixture(const std::string& name)
{
    std::ifstream in(std::string(SOUND_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The 16-bit samples the bytes decode to (Tremor, whole).
inline std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& bytes)
{
    OggMemoryDecoder decoder;
    EXPECT_EQ(decoder.Open(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    int64_t total = decoder.PcmTotal();
    EXPECT_GT(total, 0);
    std::vector<int16_t> samples(static_cast<size_t>(total * decoder.Channels()));
    int32_t error = 0;
    size_t got = decoder.Read(reinterpret_cast<uint8_t*>(samples.data()), samples.size() * 2, &error);
    EXPECT_EQ(got, samples.size() * 2);
    return samples;
}

inline void Pause(int32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

/// Waits (up to 2 s) until `done` holds; answers whether it did.
template <typename Done> bool WaitFor(Done done)
{
    for (int i = 0; i < 400; i++) {
        if (done())
            return true;
        Pause(5);
    }
    return done();
}

/// Waits until the source plays (its worker took the command).
inline bool WaitPlaying(uint32_t source)
{
    return WaitFor([&] { return HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PLAYING; });
}

/// Waits until the worker has refilled and queued again every buffer the
/// source played: no processed buffer is left after a whole period of the
/// worker that began once none was seen.
inline void WaitRefilled(const COggWorker& worker, uint32_t source)
{
    for (int tries = 0; tries < 400; tries++) {
        if (HostAudio_SourceGetInt(source, HostSourceInt::BuffersProcessed) == 0) {
            uint64_t seen = worker.periods.load();
            if (!WaitFor([&] { return worker.periods.load() >= seen + 2; }))
                break;
            if (HostAudio_SourceGetInt(source, HostSourceInt::BuffersProcessed) == 0)
                return;
        }
        Pause(5);
    }
    ADD_FAILURE() << "the worker did not refill the source";
}

/// Renders `frames` frames in steps of `step` (less than one buffer), each
/// once the worker feeding `source` has refilled what it played.
inline std::vector<float> RenderStreamed(const COggWorker& worker, uint32_t source, int32_t frames, int32_t step = 8192)
{
    std::vector<float> all;
    all.reserve(static_cast<size_t>(frames));
    while (static_cast<int32_t>(all.size()) < frames) {
        WaitRefilled(worker, source);
        int32_t n = std::min(step, frames - static_cast<int32_t>(all.size()));
        std::vector<float> part(static_cast<size_t>(n));
        EXPECT_TRUE(HostAudio_Render(part.data(), n));
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

/// The largest difference between rendered samples and `expected(i)`
/// (16-bit) over `count` samples from `from`.
template <typename Expected>
double MismatchWith(const std::vector<float>& rendered, size_t from, size_t count, Expected expected)
{
    double worst = 0.0;
    for (size_t i = from; i < from + count && i < rendered.size(); i++)
        worst = std::max(worst, std::fabs(rendered[i] - expected(i) / 32768.0));
    return worst;
}

/// Close enough to be the same 16-bit samples after the mixer.
constexpr double SAME_SAMPLES = 2e-3;

/// The sounds of the Ogg test game.
namespace ogg_sounds {
constexpr int32_t SOUND_LOOP = 0;       // loop_short.ogg (0.5 s), streamed from memory
constexpr int32_t SOUND_TONE = 1;       // tone_3s.ogg (3 s), streamed from memory
constexpr int32_t SOUND_LAYER = 2;      // layer_long.ogg (0.7 s), streamed from memory
constexpr int32_t SOUND_WHOLE = 3;      // loop_short.ogg, decoded whole at load
constexpr int32_t SOUND_WAV = 4;        // a WAV image, decoded whole
constexpr int32_t BLOCK_FRAMES = 32768; // one 64 KB buffer of mono 16-bit
} // namespace ogg_sounds

/// A game with the Ogg fixtures as its sounds, started on the loopback
/// device, and what each fixture decodes to.
class OggGame : public AudioFixture
{
protected:
    void SetUp() override
    {
        using writer::SoundRecord;
        AudioFixture::SetUp();
        loopBytes = OggFixture("loop_short.ogg");
        toneBytes = OggFixture("tone_3s.ogg");
        layerBytes = OggFixture("layer_long.ogg");
        std::vector<uint8_t> wave = writer::WaveFile(Sine(2000, 40.0, 0.3), 1, TEST_FREQUENCY);
        ASSERT_TRUE(Read(
            {.sounds =
                 {SoundRecord{
                      .name = "loop", .kind = 102, .extension = ".ogg", .fileName = "loop_short.ogg", .audioIndex = 0},
                  SoundRecord{
                      .name = "tone", .kind = 102, .extension = ".ogg", .fileName = "tone_3s.ogg", .audioIndex = 1},
                  SoundRecord{
                      .name = "layer", .kind = 102, .extension = ".ogg", .fileName = "layer_long.ogg", .audioIndex = 2},
                  SoundRecord{
                      .name = "whole", .kind = 103, .extension = ".ogg", .fileName = "loop_whole.ogg", .audioIndex = 0},
                  SoundRecord{.name = "wav", .kind = 101, .fileName = "wav.wav", .audioIndex = 3}},
             .files = {loopBytes, toneBytes, layerBytes, wave}}));
        Start();
        loop = DecodeOgg(loopBytes);
        tone = DecodeOgg(toneBytes);
        layer = DecodeOgg(layerBytes);
    }

    static uint32_t SourceOf(int32_t voiceId)
    {
        CAudioVoice* voice = Audio_GetVoice(voiceId);
        return voice != nullptr ? Audio_SourceName(voice->sourceIndex) : 0;
    }

    static int32_t SourceIndexOf(int32_t voiceId)
    {
        CAudioVoice* voice = Audio_GetVoice(voiceId);
        return voice != nullptr ? voice->sourceIndex : -1;
    }

    /// RenderStreamed for a streamed voice: its channel's worker feeds it.
    static std::vector<float> RenderVoice(int32_t voiceId, int32_t frames)
    {
        SOggChannel* channel = OggAudio.FindChannel(SourceIndexOf(voiceId));
        EXPECT_NE(channel, nullptr);
        if (channel == nullptr)
            return {};
        return RenderStreamed(*channel->owner, SourceOf(voiceId), frames);
    }

    std::vector<uint8_t> loopBytes, toneBytes, layerBytes;
    std::vector<int16_t> loop, tone, layer;
};

} // namespace test
