// Handing out voices: free and finished voices first, new ones up to the
// channel count, then the lowest priority below the new sound's, with ties
// going to the earlier voice and streamed voices given up only for
// streamed sounds.
#include "Files/Sound/Sound_Stream.h"

#include "SoundTestSupport.h"

namespace {

using test::AudioFixture;
using test::Sine;
using writer::SoundRecord;

// Sound 0 loops for long; sound 1 is 100 samples; sound 2 is streamed.
class VoiceStealingTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        std::vector<uint8_t> wave = writer::WaveFile(Sine(22050, 40.0, 0.3), 1, test::TEST_FREQUENCY);
        std::vector<uint8_t> blip = writer::WaveFile(Sine(100, 40.0, 0.3), 1, test::TEST_FREQUENCY);
        // Sounds 0 and 2 share wave entry 0; apart from the name, only the kind differs, so a
        // different outcome between them comes from streaming.
        ASSERT_TRUE(
            Read({.sounds = {SoundRecord{.name = "long", .audioIndex = 0}, SoundRecord{.name = "blip", .audioIndex = 1},
                             SoundRecord{.name = "stream", .kind = 102, .audioIndex = 0}},
                  .files = {wave, blip}}));
        Start();
    }

    void TearDown() override
    {
        // The table of stream services is global. It is emptied so that the functions one test
        // puts in do not serve the next.
        AudioStreamServices = AudioStreamServicesRecord{};
        AudioFixture::TearDown();
    }

    // The position in the voice list of the voice with that id (-1: none).
    static int32_t PositionOf(int32_t voiceId)
    {
        for (int32_t i = 0; i < Audio_VoiceCount(); i++) {
            // The id alone is not enough: a voice that is no longer active stays in the list and
            // is skipped here.
            if (Audio_VoiceAt(i)->active && Audio_VoiceAt(i)->voiceId == voiceId)
                return i;
        }
        return -1;
    }
};

TEST_F(VoiceStealingTest, TheLowestPriorityBelowTheNewSoundsIsStolen)
{
    struct Row
    {
        int32_t channels;
        std::vector<float> playing; // priorities, one voice each
        float priority;             // of the new sound
        int32_t stolen;             // position of the voice it takes, -1: none
    };
    // A voice is taken only if its priority is strictly below the new one. With {4, 2, 2} and a
    // new 3, positions 1 and 2 both qualify at 2 and the earlier is taken; with {7, 8, 9} and a
    // new 7 none is below, so the play is refused. The row with {0, -2} and a new -1 shows that
    // negative priorities are compared the same way.
    const Row rows[] = {
        {2, {5, 5}, 5, -1},   {2, {5, 5}, 6, 0},    {3, {3, 1, 2}, 2, 1}, {3, {1, 1, 1}, 2, 0},
        {3, {4, 2, 2}, 3, 1}, {3, {4, 2, 1}, 3, 2}, {2, {0, -2}, -1, 1},  {3, {7, 8, 9}, 7, -1},
    };
    for (const Row& row : rows) {
        Audio_SetChannelCount(row.channels);
        std::vector<int32_t> ids;
        for (float priority : row.playing)
            ids.push_back(Audio_PlaySimpleSound(0, priority, true));
        // Every voice must be busy, or the new sound would get a free one and nothing would be
        // stolen. The rows also count on voices being filled in play order, since `stolen` indexes
        // both the ids and the voice list.
        ASSERT_EQ(Audio_VoiceCount(), row.channels);

        int32_t voice = Audio_PlaySimpleSound(0, row.priority, true);
        if (row.stolen < 0) {
            EXPECT_EQ(voice, -1) << "row " << &row - rows;
        } else {
            EXPECT_EQ(PositionOf(voice), row.stolen) << "row " << &row - rows;
            EXPECT_EQ(Audio_GetVoice(ids[static_cast<size_t>(row.stolen)]), nullptr) << "its old id is gone";
        }
        for (size_t i = 0; i < ids.size(); i++) {
            // In a row that steals nothing `stolen` is -1, which matches no index, so all the
            // voices are checked.
            if (static_cast<int32_t>(i) != row.stolen) {
                EXPECT_TRUE(Audio_IsPlaying(ids[i])) << "row " << &row - rows << " voice " << i;
            }
        }
        // Two rows in succession may have the same channel count, and setting the same count again
        // stops nothing, so the voices are freed here.
        Audio_StopAll(true);
    }
}

TEST_F(VoiceStealingTest, AllOfTheDefaultVoicesBusy)
{
    EXPECT_EQ(Audio_GetChannelCount(), AUDIO_DEFAULT_CHANNELS);
    int32_t first = 0;
    for (int32_t i = 0; i < AUDIO_DEFAULT_CHANNELS; i++) {
        int32_t voice = Audio_PlaySimpleSound(0, 5.0f, true);
        ASSERT_GT(voice, AUDIO_VOICE_BASE);
        if (i == 0)
            first = voice;
    }
    // An equal priority is refused even with all voices busy; 6 over 5 then gets in, and of all
    // the equal voices it takes the one at position 0.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 5.0f, true), -1);
    int32_t stealer = Audio_PlaySimpleSound(0, 6.0f, true);
    EXPECT_EQ(PositionOf(stealer), 0);
    EXPECT_FALSE(Audio_IsPlaying(first));
}

TEST_F(VoiceStealingTest, AFinishedOrSoftStoppedVoiceGoesFirst)
{
    Audio_SetChannelCount(2);
    int32_t looping = Audio_PlaySimpleSound(0, 5.0f, true);
    int32_t blip = Audio_PlaySimpleSound(1, 5.0f, false);
    // 500 frames outlast the blip's 100 samples.
    Render(500); // the blip has ended; its voice stays active until reused
    EXPECT_TRUE(Audio_VoiceAt(1)->active);
    EXPECT_FALSE(Audio_IsPlaying(blip));
    // Priority 1 is below both voices' 5, so stealing could not have let this sound in; it gets
    // the place because the blip has finished.
    int32_t reuse = Audio_PlaySimpleSound(0, 1.0f, true);
    EXPECT_EQ(PositionOf(reuse), 1) << "a voice whose source stopped, at any priority";

    Audio_StopSound(reuse);
    // A soft stop marks the voice by dropping its priority to -1000000000, so even a sound at -5
    // outranks it. The looping voice at 5 is out of that sound's reach.
    EXPECT_EQ(Audio_VoiceAt(1)->priority, -1000000000.0f);
    int32_t low = Audio_PlaySimpleSound(0, -5.0f, true);
    EXPECT_EQ(PositionOf(low), 1) << "the soft-stopped voice is the first to be stolen";
    EXPECT_TRUE(Audio_IsPlaying(looping));
}

// A streaming player that accepts every play.
int32_t g_streamPlays = 0;
int32_t g_streamStops = 0;

TEST_F(VoiceStealingTest, StreamedVoicesGiveWayOnlyToStreamedSounds)
{
    // The counters live outside the fixture, so a repeated run would otherwise start from old
    // counts.
    g_streamPlays = g_streamStops = 0;
    // Each accepted play returns a new number, 1 and then 2.
    AudioStreamServices.play = [](int32_t, CAudioSound*, bool, float, int32_t) { return ++g_streamPlays; };
    AudioStreamServices.stop = [](int32_t) { ++g_streamStops; };
    Audio_SetChannelCount(2);
    int32_t streamed = Audio_PlaySimpleSound(2, 1.0f, true);
    int32_t plain = Audio_PlaySimpleSound(0, 1.0f, true);
    ASSERT_EQ(PositionOf(streamed), 0);
    EXPECT_TRUE(Audio_VoiceAt(0)->streamed);
    EXPECT_TRUE(Audio_IsPlaying(streamed)) << "a streamed voice plays while active";

    // Both voices have priority 1, so by the tie rule position 0 would be taken. Position 1 is
    // taken instead because position 0 is streamed.
    int32_t other = Audio_PlaySimpleSound(0, 9.0f, true);
    EXPECT_EQ(PositionOf(other), 1) << "the plain voice is stolen, the streamed one is passed over";
    EXPECT_FALSE(Audio_IsPlaying(plain));

    // The voices now stand at 1 (streamed) and 9 (plain). The new 9.5 is above both and takes the
    // lowest, which a streamed sound may do.
    int32_t stream = Audio_PlaySimpleSound(2, 9.5f, true);
    EXPECT_EQ(PositionOf(stream), 0) << "a streamed sound may take a streamed voice";
    EXPECT_EQ(g_streamStops, 1) << "the channel was told to stop";
    // Only the two streamed sounds went through the service; the plain ones did not.
    EXPECT_EQ(g_streamPlays, 2);
}

TEST_F(VoiceStealingTest, ChannelCounts)
{
    // One voice is in use beforehand, so that the change of count has something to drop.
    Audio_PlaySimpleSound(0, 1.0f, true);
    Audio_SetChannelCount(1);
    EXPECT_EQ(Audio_GetChannelCount(), 2) << "at least two";
    EXPECT_EQ(Audio_VoiceCount(), 0) << "every voice was stopped and forgotten";
    EXPECT_NE(consoles.debug.text.find("Audio setting channel count to 2\n"), std::string::npos);
    consoles.debug.text.clear();
    Audio_SetChannelCount(2);
    EXPECT_EQ(consoles.debug.text, "") << "the same count does nothing";
    // The emptied list fills up again to the new limit of two, and a third sound of equal priority
    // is refused.
    for (int32_t i = 0; i < 2; i++)
        EXPECT_GT(Audio_PlaySimpleSound(0, 1.0f, true), AUDIO_VOICE_BASE);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0f, true), -1);
}

} // namespace
