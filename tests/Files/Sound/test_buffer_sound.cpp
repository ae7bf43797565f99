// Buffer sounds and play queues on the loopback device: what a buffer sound
// is made of, which ranges are refused, the samples it plays, and the
// queue's buffers handed back through Audio Playback events in play order.
#include "PcmTestSupport.h"
#include "SoundTestSupport.h"

#include "Files/Sound/Sound_BufferSound.h"
#include "Files/Sound/Sound_Internal.h"

using namespace test;

namespace {

// No sounds are loaded from game data here: each test makes its own from script buffers, so the
// first id handed out is the base of its range. PlayQueueTest builds on the same setup.
class BufferSoundTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        RunSettings.HeadlessNoDialogs = true;
        Start();
    }

    // Posted events and script buffers live outside the audio fixture. Dropping them here keeps
    // one test's events and user counts out of the next.
    void TearDown() override
    {
        DropPostedEvents();
        Buffer_FreeAll();
        AudioFixture::TearDown();
    }

    // Answers what OpenAL holds for the sound's buffer, so the checks cover the format and size
    // that were uploaded, not only the sound's record.
    static HostBufferInfo Info(int32_t sound) { return HostAudio_GetBufferInfo(Audio_GetSound(sound)->alBuffer); }

    // Refusals come out in two places: lookups and ranges that fail are written to the debug
    // console, while a wrong format or layout is shown as an error in the output. A test has to
    // ask the one that fits.
    bool Logged(const std::string& text) const { return consoles.debug.text.find(text) != std::string::npos; }
    bool Shown(const std::string& text) const
    {
        return consoles.output.text.find("ERROR!!! :: " + text) != std::string::npos;
    }
};

TEST_F(BufferSoundTest, UnsupportedFormatsAndLayoutsAreShownAndRefused)
{
    std::vector<uint8_t> bytes(1000, 128);
    int32_t buffer = PcmBuffer(bytes.data(), 1000);
    // Each call is wrong in a single respect (data type 2, layout 3, an unknown id, an empty
    // buffer), so each message can only come from the check it names.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, 2, 1000, 0, 0, AUDIO_LAYOUT_MONO), -1);
    EXPECT_TRUE(Shown("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)"));
    EXPECT_EQ(Audio_CreateBufferSound(buffer, AUDIO_PCM_U8, 1000, 0, 0, 3), -1);
    EXPECT_TRUE(Shown("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d"));
    EXPECT_EQ(Audio_CreateBufferSound(buffer + 7, AUDIO_PCM_U8, 1000, 0, 0, AUDIO_LAYOUT_MONO), -1);
    EXPECT_TRUE(Logged("audio_create_buffer_sound: Invalid buffer id: " + std::to_string(buffer + 7) + "\n"));
    int32_t empty = Buffer_CreateEmpty();
    EXPECT_EQ(Audio_CreateBufferSound(empty, AUDIO_PCM_U8, 1000, 0, 0, AUDIO_LAYOUT_MONO), -1);
    EXPECT_TRUE(Logged("not queueing data, buffer " + std::to_string(empty) + " is empty\n"));
    // A refused sound must not count as a user, or the buffer would look in use with nothing left
    // to release it.
    EXPECT_EQ(Buffer_Get(buffer)->GetUserCount(), 0);
}

TEST_F(BufferSoundTest, RatesAreClampedAndLengthsCountTheFrameSize)
{
    std::vector<uint8_t> bytes(4000, 128);
    int32_t buffer = PcmBuffer(bytes.data(), 4000);
    struct Case
    {
        int32_t dataType, rate, layout;
        int32_t frequency, channels, bits;
        float seconds;
    };
    // The buffer has 4,000 bytes. As 16-bit stereo a frame takes 4 bytes, so 1,000 frames at 1,000
    // Hz last 1 s; as 8-bit mono it is 4,000 frames and 4 s. A rate of 500 is raised to 1,000 and
    // 96,000 lowered to 48,000, and the length follows the clamped rate. The 3D layout has one
    // channel, like mono.
    const Case cases[] = {
        {AUDIO_PCM_S16, 1000, AUDIO_LAYOUT_STEREO, 1000, 2, 16, 1.0f},
        {AUDIO_PCM_U8, 1000, AUDIO_LAYOUT_MONO, 1000, 1, 8, 4.0f},
        {AUDIO_PCM_U8, 1000, AUDIO_LAYOUT_3D, 1000, 1, 8, 4.0f},
        {AUDIO_PCM_U8, 1000, AUDIO_LAYOUT_STEREO, 1000, 2, 8, 2.0f},
        {AUDIO_PCM_S16, 500, AUDIO_LAYOUT_MONO, 1000, 1, 16, 2.0f},
        {AUDIO_PCM_S16, 96000, AUDIO_LAYOUT_MONO, 48000, 1, 16, 2000.0f / 48000.0f},
    };
    for (const Case& c : cases) {
        int32_t sound = Audio_CreateBufferSound(buffer, c.dataType, c.rate, 0, 0, c.layout);
        ASSERT_GE(sound, AUDIO_BUFFER_SOUND_BASE);
        HostBufferInfo info = Info(sound);
        EXPECT_EQ(info.frequency, c.frequency) << c.rate;
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_FLOAT_EQ(Audio_GetSoundLength(sound), c.seconds) << c.dataType << " " << c.layout;
    }
    EXPECT_EQ(Buffer_Get(buffer)->GetUserCount(), 6) << "each sound holds the buffer";
    Sound_Quit();
    EXPECT_EQ(Buffer_Get(buffer)->GetUserCount(), 0) << "the end of the engine gives the buffer back";
}

TEST_F(BufferSoundTest, RangesOutsideTheUsedDataAreRefused)
{
    std::vector<uint8_t> bytes(1000, 128);
    int32_t buffer = PcmBuffer(bytes.data(), 1000);
    struct Case
    {
        int32_t offset, length, madeBytes; // 0: refused
    };
    // A length of 0 means the rest of the buffer: from 100 that is 900 bytes. 100 + 900 just fits
    // the 1,000 used bytes and 100 + 901 does not. A negative offset counts as 0, but a negative
    // length is refused. The last row adds up to 4,000,000,000, which would wrap to a negative
    // number in 32 bits and must not pass as small.
    const Case cases[] = {
        {100, 0, 900}, {100, 900, 900}, {-20, 0, 1000}, {100, 901, 0},
        {0, -2, 0},    {1000, 0, 0},    {1200, 0, 0},   {2000000000, 2000000000, 0},
    };
    for (const Case& c : cases) {
        int32_t sound = Audio_CreateBufferSound(buffer, AUDIO_PCM_U8, 1000, c.offset, c.length, AUDIO_LAYOUT_MONO);
        if (c.madeBytes == 0) {
            EXPECT_EQ(sound, -1) << c.offset << " " << c.length;
            EXPECT_TRUE(Logged("not enough data in buffer to create sound with offset " + std::to_string(c.offset) +
                               " length " + std::to_string(c.length)));
        } else {
            ASSERT_GE(sound, AUDIO_BUFFER_SOUND_BASE);
            EXPECT_EQ(Info(sound).size, c.madeBytes) << c.offset << " " << c.length;
        }
    }
}

TEST_F(BufferSoundTest, TheBufferStaysInUseUntilItsSoundIsFreed)
{
    std::vector<int16_t> samples = Sine(2205, 40.0, 0.5);
    int32_t buffer = PcmBuffer(samples);
    int32_t sound = Audio_CreateBufferSound(buffer, AUDIO_PCM_S16, TEST_FREQUENCY, 0, 0, AUDIO_LAYOUT_MONO);
    EXPECT_EQ(sound, AUDIO_BUFFER_SOUND_BASE);
    EXPECT_EQ(Buffer_Get(buffer)->GetUserCount(), 1);

    int32_t voice = Audio_PlaySimpleSound(sound, 1.0f, false);
    EXPECT_LT(Mismatch(Render(2205), samples, 1.0), 1e-4) << "the buffer's samples play";
    // Freeing the sound also ends its voice and releases the buffer. A second free, or an id below
    // the range, answers 0 and changes nothing.
    EXPECT_EQ(Audio_FreeBufferSound(sound), 1);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Buffer_Get(buffer)->GetUserCount(), 0);
    EXPECT_EQ(Audio_FreeBufferSound(sound), 0);
    EXPECT_EQ(Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE - 1), 0);
    // The slot is reused, so an id kept after the free can later name a different sound.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, AUDIO_PCM_S16, 1000, 0, 0, AUDIO_LAYOUT_MONO), sound)
        << "the first empty slot is taken again";
}

class PlayQueueTest : public BufferSoundTest
{
protected:
    // Three buffers of 0.05 s, each a different signal.
    const std::vector<std::vector<int16_t>> parts = {Sine(1102, 40.0, 0.5), Ramp(1102, 37), Sine(1102, 25.0, 0.3)};

    // Makes one script buffer for each part, in order, and queues it whole (offset 0, length 0).
    // The ids go into buffers so that events can be matched to them; the result is that of the
    // last queue call.
    int32_t QueueParts(int32_t queue, std::vector<int32_t>* buffers)
    {
        int32_t voice = -1;
        for (const auto& part : parts) {
            buffers->push_back(PcmBuffer(part));
            voice = Audio_QueueBuffer(queue, buffers->back(), 0, 0);
        }
        return voice;
    }
};

TEST_F(PlayQueueTest, PlayedBuffersComeBackInPlayOrder)
{
    int32_t queue = Audio_CreatePlayQueue(AUDIO_PCM_S16, TEST_FREQUENCY, AUDIO_LAYOUT_MONO);
    EXPECT_EQ(queue, AUDIO_QUEUE_BASE);
    EXPECT_TRUE(Logged("create queue 200000\n"));
    std::vector<int32_t> buffers;
    int32_t voice = QueueParts(queue, &buffers);
    EXPECT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_EQ(Buffer_Get(buffers[0])->GetUserCount(), 1);
    // Time passes before the play call. If queuing had started the voice, these 500 frames would
    // be missing from the comparison below.
    Render(500);
    EXPECT_FALSE(Audio_IsPlaying(queue)) << "queuing does not start playback";

    int32_t played = Audio_PlaySimpleSound(queue, 1.0f, false);
    EXPECT_GT(played, AUDIO_VOICE_BASE);
    EXPECT_EQ(Audio_PlaySimpleSound(queue, 1.0f, false), -1) << "a queue that plays is not started again";
    // The parts take 3 × 1,102 = 3,306 frames. The extra 100 carry playback past the end of the
    // third, so that it too counts as played.
    std::vector<float> out = Render(3 * 1102 + 100);
    // Part i must start exactly at frame i × 1,102. A gap or an overlap between two buffers would
    // shift the later parts and show as a mismatch.
    for (size_t i = 0; i < parts.size(); i++)
        EXPECT_LT(Mismatch(out, parts[i], 1.0, i * 1102), 1e-4) << i;

    // Finished buffers are collected at the tick, not while rendering. One tick posts an event for
    // each of the three.
    Audio_Tick();
    std::vector<PostedEvent> events = PostedEvents();
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < events.size(); i++) {
        EXPECT_EQ(events[i].subtype, ASYNC_EVENT_AUDIO_PLAYBACK);
        EXPECT_EQ(MapReal(events[i].map, "queue_id"), queue);
        EXPECT_EQ(MapReal(events[i].map, "buffer_id"), buffers[i]) << i;
        EXPECT_EQ(MapReal(events[i].map, "queue_shutdown"), 0.0);
        EXPECT_EQ(Buffer_Get(buffers[i])->GetUserCount(), 0) << "the script gets its buffer back";
    }
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
}

TEST_F(PlayQueueTest, FreeingAQueueHandsBackWhatIsStillQueued)
{
    int32_t queue = Audio_CreatePlayQueue(AUDIO_PCM_S16, TEST_FREQUENCY, AUDIO_LAYOUT_MONO);
    std::vector<int32_t> buffers;
    QueueParts(queue, &buffers);
    Audio_PlaySimpleSound(queue, 1.0f, false);
    // Frame 1,302 lies 200 into the second part: the first has been played, the second is under
    // way and the third still waits.
    Render(1102 + 200);
    Audio_Tick();
    ASSERT_EQ(PostedEvents().size(), 1u);
    // Empties the list, so that what is read next was posted by the free alone.
    DropPostedEvents();

    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    std::vector<PostedEvent> events = PostedEvents();
    // The part that was playing comes back as well as the waiting one. These events are posted by
    // the free itself, without a tick, and queue_shutdown is 1 to tell them from buffers that were
    // played.
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < events.size(); i++) {
        EXPECT_EQ(MapReal(events[i].map, "buffer_id"), buffers[i + 1]);
        EXPECT_EQ(MapReal(events[i].map, "queue_shutdown"), 1.0);
    }
    EXPECT_EQ(Loudest(Render(500)), 0.0) << "the queue's voice is stopped";
    for (int32_t buffer : buffers)
        EXPECT_EQ(Buffer_Get(buffer)->GetUserCount(), 0);
}

TEST_F(PlayQueueTest, QueuesRefuseWhatTheyCannotPlay)
{
    EXPECT_EQ(Audio_CreatePlayQueue(AUDIO_PCM_S16, 22050, 5), -1);
    EXPECT_TRUE(Shown("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"));
    EXPECT_EQ(Audio_CreatePlayQueue(2, 22050, AUDIO_LAYOUT_MONO), -1);
    EXPECT_TRUE(Shown("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)"));

    int32_t buffer = PcmBuffer(parts[0]);
    EXPECT_EQ(Audio_QueueBuffer(AUDIO_QUEUE_BASE + 4, buffer, 0, 0), -1);
    EXPECT_TRUE(Logged("audio_queue_buffer_sound : Invalid queue id: 200004\n"));
    int32_t queue = Audio_CreatePlayQueue(AUDIO_PCM_U8, 500, AUDIO_LAYOUT_MONO);
    EXPECT_EQ(Audio_GetSound(queue)->sampleRate, 1000);
    // The buffer holds 1,102 samples of 2 bytes, 2,204 in all, so 5,000 bytes cannot be had.
    // Queuing goes through a buffer sound, and the message reports the -1 that its creation
    // answered.
    EXPECT_EQ(Audio_QueueBuffer(queue, buffer, 0, 5000), -1);
    EXPECT_TRUE(Logged("audio_queue_buffer_sound : Invalid buffer sound id: -1\n"));

    GameOptions.NewAudio = false;
    // The first queue has the base id, so this one gets the next.
    EXPECT_EQ(Audio_CreatePlayQueue(AUDIO_PCM_U8, 1000, AUDIO_LAYOUT_MONO), AUDIO_QUEUE_BASE + 1)
        << "queues are made without the new-audio flag";
    EXPECT_EQ(Audio_QueueBuffer(queue, buffer, 0, 0), -1) << "but nothing is queued";
    GameOptions.NewAudio = true;
    // Both failed attempts to queue must leave the buffer without a user.
    EXPECT_EQ(Buffer_Get(buffer)->GetUserCount(), 0);
}

} // namespace
