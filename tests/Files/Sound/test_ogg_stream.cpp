// Ogg streams on the loopback device: what a streamed voice plays, rendered
// sample by sample against what its file decodes to, across loop seams,
// buffer refills, seeks and a new stream on a busy channel; the tick that
// frees a finished voice; the failed-open line; decoding whole at load;
// the memory callbacks; streams made by scripts.
#include "Files/Sound/Sound_Ogg.h"
#include "Files/Sound/Sound_Stream.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "OggTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <optional>

using test::DecodeOgg;
using test::MismatchWith;
using test::OggFixture;
using test::SAME_SAMPLES;

namespace {

using OggStream = test::OggGame;
using namespace test::ogg_sounds;

TEST_F(OggStream, ALoopingStreamRunsOnWithoutAGapAcrossItsSeamsAndRefills)
{
    int32_t voice = Audio_PlaySimpleSound(SOUND_LOOP, 1.0f, true);
    uint32_t source = SourceOf(voice);
    // A worker fills the buffers, so the source starts some time after the play call returns.
    // Rendering before that would put silence at the front and shift each comparison.
    ASSERT_TRUE(test::WaitPlaying(source));
    // Three buffers' worth: the sound wraps several times inside each fill,
    // and the worker refills the played buffers twice.
    std::vector<float> rendered = RenderVoice(voice, 3 * BLOCK_FRAMES + 4000);
    size_t n = loop.size();
    // Output sample n must be loop[0] again, n + 1 must be loop[1], and so on. A single sample
    // dropped or repeated at a seam shifts everything after it, so the mismatch would show over
    // the rest of the render and not just at the seam.
    EXPECT_LT(MismatchWith(rendered, 0, rendered.size(), [&](size_t i) { return loop[i % n]; }), SAME_SAMPLES);
    EXPECT_TRUE(Audio_IsPlaying(voice));
}

TEST_F(OggStream, ANonLoopingVoiceIsFreedByTheTickAfterItsLastBuffer)
{
    int32_t voice = Audio_PlaySimpleSound(SOUND_TONE, 1.0f, false);
    int32_t sourceIndex = SourceIndexOf(voice);
    uint32_t source = SourceOf(voice);
    ASSERT_TRUE(test::WaitPlaying(source));
    std::vector<float> first = RenderVoice(voice, BLOCK_FRAMES);
    // Only the first block has been played here and the sound is longer, so this tick must leave
    // the voice alone.
    Audio_Tick();
    EXPECT_TRUE(Audio_IsPlaying(voice));

    // Together with the first block this renders tone.size() + 2000 frames, which runs 2000 frames
    // past the end. That tail is what the silence check below looks at.
    std::vector<float> rest = RenderVoice(voice, static_cast<int32_t>(tone.size()) - BLOCK_FRAMES + 2000);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_LT(MismatchWith(first, 0, tone.size(), [&](size_t i) { return tone[i]; }), SAME_SAMPLES);
    EXPECT_LT(Loudest(first, tone.size() + 10), 1e-4); // silence after the end

    // The channel turns idle on the worker's own time, so the test waits for that before it ticks.
    // A tick made while the channel is still busy would not free the voice and the last two checks
    // could fail by chance.
    ASSERT_TRUE(test::WaitFor([&] { return !OggAudio.Busy(sourceIndex); }));
    EXPECT_TRUE(Audio_IsPlaying(voice)) << "until the tick sees the idle channel";
    Audio_Tick();
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_FALSE(Audio_VoiceAt(sourceIndex)->active);
}

TEST_F(OggStream, ASeekOnAPausedStreamRefillsFromThereAndStaysPaused)
{
    int32_t voice = Audio_PlaySimpleSound(SOUND_TONE, 1.0f, false);
    uint32_t source = SourceOf(voice);
    ASSERT_TRUE(test::WaitPlaying(source));
    // Half a second at 22050 Hz, so the position before the seek is far from the 2 seconds asked
    // for below and cannot pass for it.
    RenderVoice(voice, 11025);
    Audio_PauseSound(voice);
    ASSERT_EQ(HostAudio_SourceGetInt(source, HostSourceInt::State), HOST_SOURCE_PAUSED);

    Audio_SetTrackPos(voice, 2.0f);
    // The worker takes the seek within a period; the source stays paused.
    ASSERT_TRUE(test::WaitFor([&] { return HostAudio_SourceGetInt(source, HostSourceInt::BuffersQueued) == 1; }));
    // The extra wait gives the worker time to restart the source by mistake; checking the state at
    // once could miss that.
    test::Pause(50);
    EXPECT_EQ(HostAudio_SourceGetInt(source, HostSourceInt::State), HOST_SOURCE_PAUSED);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 2.0f, 1e-3);
    EXPECT_NEAR(Audio_GetSoundLength(SOUND_TONE), 3.0f, 1e-3);

    Audio_ResumeSound(voice);
    std::vector<float> rendered = RenderVoice(voice, 8000);
    // The seek to 2 seconds lands on sample 2 * 22050 = 44100. The tone lasts 3 seconds, about
    // 66150 samples, so the last index read, 44100 + 7999, stays inside it.
    EXPECT_LT(MismatchWith(rendered, 0, rendered.size(), [&](size_t i) { return tone[44100 + i]; }), SAME_SAMPLES);
    // The position counts on from the seek target: 8000 frames are about 0.363 seconds, so about
    // 2.363 is expected.
    EXPECT_NEAR(Audio_GetTrackPos(voice), 2.0f + 8000.0f / 22050.0f, 1e-3);
}

TEST_F(OggStream, ANewStreamOnABusyChannelClosesTheOldOneFirst)
{
    int32_t first = Audio_PlaySimpleSound(SOUND_LOOP, 1.0f, true);
    int32_t sourceIndex = SourceIndexOf(first);
    ASSERT_TRUE(test::WaitPlaying(SourceOf(first)));
    RenderVoice(first, 4000);

    // Stopped at once, the voice waits for its channel; a streamed sound
    // may take it meanwhile, and its play replaces the pending stop.
    Audio_StopVoice(Audio_GetVoice(first), true);
    int32_t second = Audio_PlaySimpleSound(SOUND_LAYER, 1.0f, false);
    // The rest of the test means something only if the second sound really took the channel whose
    // stop is still pending.
    ASSERT_EQ(SourceIndexOf(second), sourceIndex);
    uint32_t source = Audio_SourceName(sourceIndex);
    // A playing source alone could still be the old loop. A queue of exactly one buffer is taken
    // as the sign that the worker has switched to the new stream, and only then is the playing
    // state checked.
    ASSERT_TRUE(test::WaitFor([&] { return HostAudio_SourceGetInt(source, HostSourceInt::BuffersQueued) == 1; }));
    ASSERT_TRUE(test::WaitPlaying(source));

    // The render stops 2000 samples before the layer ends, so the voice still has something to
    // play when the tick below looks at it. Starting the comparison at layer[0] also proves that
    // nothing of the old loop is left in front.
    std::vector<float> rendered = RenderVoice(second, static_cast<int32_t>(layer.size()) - 2000);
    EXPECT_LT(MismatchWith(rendered, 0, rendered.size(), [&](size_t i) { return layer[i]; }), SAME_SAMPLES);
    Audio_Tick();
    EXPECT_TRUE(Audio_IsPlaying(second));
    EXPECT_EQ(consoles.debug.text.find("error"), std::string::npos) << consoles.debug.text;
}

TEST_F(OggStream, AStreamThatCannotOpenIsReportedAndKeepsItsVoiceUntilStopped)
{
    test::FileRoots roots;
    std::string path = roots.save + "vanishing.ogg";
    // The file has to be there and decodable while the stream is created, because creation refuses
    // anything else. It is removed afterwards, so that the failure comes when the voice opens it.
    test::WriteBytes(path, toneBytes);
    int32_t stream = Audio_CreateStream("vanishing.ogg");
    ASSERT_GE(stream, AUDIO_STREAM_BASE);
    EXPECT_NE(consoles.debug.text.find("create stream " + std::to_string(stream) + "\n"), std::string::npos);
    std::remove(path.c_str());

    int32_t voice = Audio_PlaySimpleSound(stream, 1.0f, false);
    int32_t sourceIndex = SourceIndexOf(voice);
    ASSERT_GE(sourceIndex, 0);
    // The number in brackets is the source index modulo 4, so index 5 would be logged as "(1)".
    std::string line = "(" + std::to_string(sourceIndex % 4) + "): Could not open Ogg file " + path + "\n";
    // The play call has already returned a voice by the time the open fails, so the line is polled
    // for, with a tick on each try.
    ASSERT_TRUE(test::WaitFor([&] {
        Audio_Tick();
        return consoles.debug.text.find(line) != std::string::npos;
    })) << consoles.debug.text;
    EXPECT_TRUE(Audio_IsPlaying(voice));
    // Another wait and tick show that the failure does not free the voice a little later either.
    test::Pause(50);
    Audio_Tick();
    EXPECT_TRUE(Audio_IsPlaying(voice)) << "the voice stays until it is stopped";

    // Stopping takes three steps: the stop request, the channel turning idle, and the tick that
    // then frees the voice. Ticking before the channel is idle would leave the last check to
    // chance.
    Audio_StopVoice(Audio_GetVoice(voice), true);
    ASSERT_TRUE(test::WaitFor([&] { return !OggAudio.Busy(sourceIndex); }));
    Audio_Tick();
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

TEST_F(OggStream, ASoundDecodedAtLoadPlaysTheSamplesItsStreamPlays)
{
    EXPECT_NE(consoles.debug.text.find("Decoding ogg loop_whole.ogg ...\n"), std::string::npos);
    CAudioSound* whole = Audio_GetSound(SOUND_WHOLE);
    ASSERT_GT(static_cast<int32_t>(whole->alBuffer), 0);
    HostBufferInfo info = HostAudio_GetBufferInfo(whole->alBuffer);
    // Two bytes a sample: the buffer holds the whole sound as 16-bit mono, with nothing missing or
    // added at its ends.
    EXPECT_EQ(info.size, static_cast<int32_t>(loop.size() * 2));
    EXPECT_EQ(info.frequency, test::TEST_FREQUENCY);

    int32_t voice = Audio_PlaySimpleSound(SOUND_WHOLE, 1.0f, false);
    // The voice plays from the finished buffer and not through the stream worker, which is why no
    // wait for the source comes before the render.
    EXPECT_FALSE(Audio_GetVoice(voice)->streamed);
    std::vector<float> rendered = Render(static_cast<int32_t>(loop.size()));
    EXPECT_LT(MismatchWith(rendered, 0, loop.size(), [&](size_t i) { return loop[i]; }), SAME_SAMPLES);
}

TEST_F(OggStream, ScriptStreamsNameTheirFileAndLearnTheirLengthWhenProbed)
{
    EXPECT_EQ(Audio_CreateStream("no_such_file.ogg"), -1);
    EXPECT_NE(consoles.debug.text.find("audio_create_stream : could not file file 'no_such_file.ogg'\n"),
              std::string::npos);
    EXPECT_EQ(Audio_DestroyStream(299999), -1);
    EXPECT_NE(consoles.debug.text.find("audio_destroy_stream : Invalid stream id: 299999\n"), std::string::npos);

    test::FileRoots roots;
    test::WriteBytes(roots.save + "probe.ogg", loopBytes);
    int32_t stream = Audio_CreateStream("probe.ogg");
    // Creating the stream does not record a length; it reads 0 until the position query further
    // down probes the file.
    EXPECT_EQ(Audio_GetSoundLength(stream), 0.0f);
    int32_t voice = Audio_PlaySimpleSound(stream, 1.0f, true);
    ASSERT_TRUE(test::WaitPlaying(SourceOf(voice)));
    std::vector<float> rendered = RenderVoice(voice, 20000);
    EXPECT_LT(MismatchWith(rendered, 0, rendered.size(), [&](size_t i) { return loop[i % loop.size()]; }),
              SAME_SAMPLES);
    Audio_GetTrackPos(voice); // probes the file
    EXPECT_NEAR(Audio_GetSoundLength(stream), 0.5f, 1e-3);

    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    // The first call released the id, so the same id is now as invalid as one that never existed.
    EXPECT_EQ(Audio_DestroyStream(stream), -1);
    // The stream was destroyed under a voice that loops and would not end by itself. The voice
    // goes away over the following ticks, so the wait ticks until it is gone.
    ASSERT_TRUE(test::WaitFor([&] {
        Audio_Tick();
        return !Audio_IsPlaying(voice);
    }));
}

// A file that is no Ogg Vorbis stream makes no stream: a voice of it would
// report itself playing while it plays nothing.
TEST_F(OggStream, AStreamThatCannotBeOpenedAndDecodedIsRefusedWhenCreated)
{
    test::FileRoots roots;
    std::filesystem::create_directory(roots.save + "music");
    const std::vector<uint8_t> garbage(5000, 0x5A);
    // An Ogg page header with one segment takes 28 bytes and the Vorbis identification header 30,
    // so the first page ends at byte 58. Sixty bytes therefore hold that page and just two bytes
    // of the next, without the other headers a decoder needs.
    const std::vector<uint8_t> headerOnly(loopBytes.begin(), loopBytes.begin() + 60);
    std::vector<uint8_t> damagedHeaders = loopBytes;
    // Starting at 28 leaves the first page's own header intact, so the file still begins like an
    // Ogg stream and fails further in. XOR with a nonzero value changes each byte it touches.
    for (size_t i = 28; i < 200; i++)
        damagedHeaders[i] ^= 0xA5;
    struct Case
    {
        const char* name;
        const char* file;
        // An empty vector is not the same as none: it writes a file of zero bytes, while none
        // leaves the path as it is.
        std::optional<std::vector<uint8_t>> bytes; // none: nothing is written
        const char* logged;
    };
    const Case cases[] = {
        {"garbage", "garbage.ogg", garbage, "could not decode file 'garbage.ogg'"},
        {"an empty file", "empty.ogg", std::vector<uint8_t>{}, "could not decode file 'empty.ogg'"},
        {"the first page only", "cut.ogg", headerOnly, "could not decode file 'cut.ogg'"},
        {"damaged headers", "damaged.ogg", damagedHeaders, "could not decode file 'damaged.ogg'"},
        {"a folder", "music", std::nullopt, "audio_create_stream : could not"},
        {"a missing file", "no_such_file.ogg", std::nullopt, "could not file file 'no_such_file.ogg'"},
        {"no name", "", std::nullopt, "audio_create_stream : could not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes)
            test::WriteBytes(roots.save + c.file, *c.bytes);
        // Cleared for each case, so that a line logged by an earlier one cannot satisfy the
        // search.
        consoles.debug.text.clear();
        EXPECT_EQ(Audio_CreateStream(c.file), -1);
        EXPECT_NE(consoles.debug.text.find(c.logged), std::string::npos) << consoles.debug.text;
        // This is the line a successful creation logs. The refusals say "audio_create_stream" with
        // underscores, so they do not match it.
        EXPECT_EQ(consoles.debug.text.find("create stream"), std::string::npos);
    }
    test::WriteBytes(roots.save + "good.ogg", loopBytes);
    // Seven refusals came before, and the good file still gets the first stream id; a slot leaked
    // by one of them would push it higher.
    EXPECT_EQ(Audio_CreateStream("good.ogg"), AUDIO_STREAM_BASE) << "the refusals took no slot";
}

TEST(OggMemory, ReadsStopAtTheEndAndSeeksOutsideTheDataAreClamped)
{
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    OggMemorySource memory{bytes, 10, 0};
    uint8_t out[16] = {};
    EXPECT_EQ(OggMemory_Read(out, 1, 4, &memory), 4u);
    // Ten bytes less the four already read leaves six, so the request for 16 is cut to 6. This
    // read starts at bytes[4], which puts bytes[9] in out[5].
    EXPECT_EQ(OggMemory_Read(out, 1, 16, &memory), 6u);
    EXPECT_EQ(out[5], 9);
    EXPECT_EQ(OggMemory_Read(out, 1, 16, &memory), 0u);

    struct Case
    {
        int32_t from;
        int64_t offset;
        int whence;
        int answer;
        long position;
    };
    // A target outside 0 to 10 answers -1 and still moves to the nearer end: 5 + 6 = 11 goes to
    // 10, and 5 - 9 = -4 goes to 0. Position 10 itself is valid. An unknown whence answers -1 and
    // leaves the position at 5. In the last row 5 + INT64_MAX does not fit in 64 bits, so the
    // clamp must not depend on that sum.
    const Case cases[] = {
        {5, 3, SEEK_SET, 0, 3},    {5, 2, SEEK_CUR, 0, 7},   {5, 0, SEEK_END, 0, 10}, {5, 6, SEEK_CUR, -1, 10},
        {5, 99, SEEK_SET, -1, 10}, {5, -9, SEEK_CUR, -1, 0}, {5, 0, 7, -1, 5},        {5, INT64_MAX, SEEK_CUR, -1, 10},
    };
    for (const Case& c : cases) {
        // Set anew for each row, since the row before has moved it.
        memory.position = c.from;
        EXPECT_EQ(OggMemory_Seek(&memory, c.offset, c.whence), c.answer) << c.offset << " " << c.whence;
        EXPECT_EQ(OggMemory_Tell(&memory), c.position) << c.offset << " " << c.whence;
    }
}

} // namespace
