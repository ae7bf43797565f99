// The audio overlays, drawn into a recording fake: a row per playing source
// with its figures and buffer bars, the sync-group overlay's header, queue
// and layer rows, and the built-ins that switch them.
#include "Files/Code/Code_Value.h"
#include "Files/Debug/Debug_TimingOverlay.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Sound_OggSync.h"
#include "OggTestSupport.h"
#include "Platform/RunState.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace test::ogg_sounds;

namespace {

// One call the overlay made to a drawing hook. A text has no width or height, and a quad has an
// empty text.
struct Drawn
{
    bool quad;
    float x, y, width, height;
    uint32_t colour;
    std::string text;
};

// The hooks are plain function pointers and carry no context, so they record into this global. It
// keeps the order of drawing, which the indices in the tests rely on.
std::vector<Drawn> g_drawn;

void RecordPrint(float x, float y, uint32_t colour, const char* text)
{
    g_drawn.push_back({false, x, y, 0.0f, 0.0f, colour, text});
}

void RecordQuad(float x, float y, float width, float height, uint32_t colour)
{
    g_drawn.push_back({true, x, y, width, height, colour, ""});
}

// Every character 7 pixels wide.
int32_t RecordWidth(const char* text)
{
    // A fixed width makes the columns easy to work out: 8 characters take 56 pixels, 5 take 35 and
    // 3 take 21.
    return 7 * static_cast<int32_t>(std::strlen(text));
}

// Keeps the order of drawing among the texts, so an index here is the place of a text in the
// overlay. Quads does the same for the bars and markers.
std::vector<Drawn> Texts()
{
    std::vector<Drawn> texts;
    for (const Drawn& d : g_drawn) {
        if (!d.quad)
            texts.push_back(d);
    }
    return texts;
}

std::vector<Drawn> Quads()
{
    std::vector<Drawn> quads;
    for (const Drawn& d : g_drawn) {
        if (d.quad)
            quads.push_back(d);
    }
    return quads;
}

class AudioOverlay : public test::OggGame
{
protected:
    void SetUp() override
    {
        // The hooks are swapped only after the game is up, and TearDown puts the saved ones back
        // before it closes the game.
        OggGame::SetUp();
        saved = AudioDebugDraw;
        AudioDebugDraw = {RecordPrint, RecordQuad, RecordWidth};
        g_drawn.clear();
    }

    void TearDown() override
    {
        AudioDebugDraw = saved;
        OggGame::TearDown();
    }

    // Calls a built-in as a script would with one Real argument. There is no calling instance, so
    // both instance pointers are null.
    static void Call(void (*builtin)(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*), double argument)
    {
        ScriptValue result = MakeReal(0.0);
        ScriptValue args[1] = {MakeReal(argument)};
        builtin(&result, nullptr, nullptr, 1, args);
    }

    AudioDebugDrawRecord saved;
};

TEST_F(AudioOverlay, WithNoPlayingSourceNothingIsDrawn)
{
    Audio_DrawDebug();
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(AudioOverlay, EachPlayingSourceGetsARowWithItsFiguresAndABarPerQueuedBuffer)
{
    int32_t stream = Audio_PlaySimpleSound(SOUND_LOOP, 1.0f, true);
    uint32_t streamSource = SourceOf(stream);
    // A streamed sound starts on its worker's thread, so its source may not be playing yet when
    // the call returns. The WAV below needs no such wait.
    ASSERT_TRUE(test::WaitPlaying(streamSource));
    int32_t wav = Audio_PlaySimpleSound(SOUND_WAV, 1.0f, false);
    uint32_t wavSource = SourceOf(wav);
    Render(1000);

    Audio_DrawDebug();
    std::vector<Drawn> texts = Texts();
    ASSERT_GE(texts.size(), 6u);
    // The stream's row: source, buffer, processed, queued, gain, offset.
    int32_t buffer = HostAudio_SourceGetInt(streamSource, HostSourceInt::Buffer);
    const float columns[6] = {10.0f,
                              10.0f + 56 + 10,
                              10.0f + 56 + 10 + 56,
                              10.0f + 56 + 10 + 56 + 21,
                              10.0f + 56 + 10 + 56 + 42,
                              10.0f + 56 + 10 + 56 + 42 + 35};
    // None of the stream's buffers is processed and two are queued. A gain of 1 is shown as 65536,
    // and the 1,000 frames rendered as hexadecimal 3e8.
    const std::string values[6] = {std::to_string(streamSource), std::to_string(buffer), "0", "2", "65536", "000003e8"};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(texts[static_cast<size_t>(i)].text, values[i]) << i;
        EXPECT_EQ(texts[static_cast<size_t>(i)].x, columns[i]) << i;
        EXPECT_EQ(texts[static_cast<size_t>(i)].y, 100.0f) << i;
    }
    // Its two bars, 105 apart, each with its index. (A queued source names
    // no current buffer here, so its bars get no marker.)
    float bars = columns[5] + 56;
    std::vector<Drawn> quads = Quads();
    // Two bars for the stream, then one bar and one marker for the WAV.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].x, bars);
    EXPECT_EQ(quads[0].y, 100.0f);
    EXPECT_EQ(quads[0].width, 100.0f);
    EXPECT_EQ(quads[0].height, 14.0f);
    EXPECT_EQ(quads[0].colour, 0xffffffffu);
    // Bars are 100 wide with a gap of 5.
    EXPECT_EQ(quads[1].x, bars + 105.0f);
    // The labels of the bars follow the six figures of their row, so they are texts 6 and 7.
    EXPECT_EQ(texts[6].text, "0");
    EXPECT_EQ(texts[6].x, bars + 40.0f);
    EXPECT_EQ(texts[6].colour, 0xff0000ffu);
    EXPECT_EQ(texts[7].text, "1");
    // The WAV's one buffer of 2,000 frames, with the marker at frame 1,000.
    EXPECT_EQ(quads[2].x, bars);
    // Rows are 14 apart, the height of a bar.
    EXPECT_EQ(quads[2].y, 114.0f);
    // Frame 1,000 of 2,000 is half of a bar 100 wide.
    EXPECT_NEAR(quads[3].x, bars + 50.0f, 1e-3);
    EXPECT_EQ(quads[3].width, 1.0f);
    EXPECT_EQ(quads[3].colour, 0xff0000ffu);

    // The WAV's row is the next one down, with its one buffer.
    bool found = false;
    // Looks for the row by its source number in the first column, so the check doesn't depend on
    // how many texts come before it.
    for (const Drawn& d : texts) {
        if (d.text == std::to_string(wavSource) && d.x == 10.0f) {
            EXPECT_EQ(d.y, 114.0f);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(AudioOverlay, TheSyncGroupOverlayShowsTheQueueAndEveryLayer)
{
    // Mutes the layer's sound before it joins the group, so that its row can be told from the
    // audible one by colour.
    Audio_SetSoundGain(SOUND_LAYER, 0.0f, 0);
    int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, SOUND_LOOP);
    Audio_PlayInSyncGroup(group, SOUND_LAYER);
    Audio_SetSyncGroupDebug(group);

    Audio_DrawSyncDebug();
    std::vector<Drawn> texts = Texts();
    // The header, the queue line and one row for each of the two layers.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "Audio Sync Debug " + std::to_string(group) + ", 2 channels, 0 fails");
    EXPECT_EQ(texts[1].text, "0 buffers queued");
    // Before the start every row is in the not-started colour.
    EXPECT_EQ(texts[2].colour, 0xff00ffffu);
    // The first 35 characters end within "0 byte", so this checks the name and the length of 0 and
    // leaves the rest of the row open.
    EXPECT_EQ(texts[2].text.substr(0, 35), "Channel 0 : loop_short.ogg : 0 byte");

    Audio_StartSyncGroup(group);
    ASSERT_TRUE(test::WaitPlaying(OggAudio.SyncGroup(group)->source));
    Render(1000);
    // Without this the texts of the first drawing would still come first and shift every index
    // below.
    g_drawn.clear();
    Audio_DrawSyncDebug();
    texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].text, "2 buffers queued");
    EXPECT_EQ(texts[1].y, 128.0f);
    // The position counts what has been decoded, not what has been heard: two blocks of 32,768
    // frames are queued though only 1,000 were rendered. It is shown modulo the layer's length, so
    // a loop of 11,025 samples would give 65,536 - 5 × 11,025 = 10,411.
    int64_t clock = 2 * BLOCK_FRAMES;
    EXPECT_EQ(texts[2].text, "Channel 0 : loop_short.ogg : " + std::to_string(loop.size()) +
                                 " bytes 1 channels 22050 hz synclen " + std::to_string(loop.size()) + " (" +
                                 std::to_string(clock % static_cast<int64_t>(loop.size())) + ")");
    EXPECT_EQ(texts[2].colour, 0xff00ff00u);
    EXPECT_EQ(texts[2].y, 156.0f);
    EXPECT_EQ(texts[3].colour, 0xff0000ffu) << "a muted layer";
    EXPECT_EQ(texts[3].y, 170.0f);
    std::vector<Drawn> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    // The marker is placed by bytes: 1,000 frames of 2 bytes in a buffer of 65,536 bytes come to
    // about 3.05 of the bar's 100 pixels. It is drawn right after the first bar, so the second bar
    // is quad 2.
    EXPECT_NEAR(quads[1].x, 10.0f + 1000.0f * 100.0f * 2.0f / 65536.0f, 1e-3);
    EXPECT_EQ(quads[2].x, 115.0f);

    // A destroyed group draws nothing.
    Audio_DestroySyncGroup(group);
    g_drawn.clear();
    // The debug setting was not changed after the group was destroyed, so the overlay has to cope
    // with an id whose group is gone.
    Audio_DrawSyncDebug();
    EXPECT_TRUE(g_drawn.empty());
}

TEST_F(AudioOverlay, EachSwitchReplacesTheWholeFlagWord)
{
    // Starts from a flag that neither switch owns, to show that it is lost as well.
    RunSettings.DebugFlags = 0x2;
    Call(F_AudioDebug, 1);
    EXPECT_EQ(RunSettings.DebugFlags, 0x10u);
    Call(F_AudioSyncGroupDebug, 3);
    EXPECT_EQ(RunSettings.DebugFlags, 0x20u);
    // The id is stored as given, though no sync group was created in this test.
    EXPECT_EQ(OggAudio.debugSyncGroup, 3);
    Call(F_AudioDebug, 0);
    EXPECT_EQ(RunSettings.DebugFlags, 0u);
    Call(F_AudioDebug, 1);
    // A negative id turns the overlay off and clears the flag that F_AudioDebug set just before,
    // as the whole word is replaced.
    Call(F_AudioSyncGroupDebug, -1);
    EXPECT_EQ(RunSettings.DebugFlags, 0u);
}

} // namespace
