// Sync groups on the loopback device: layers mixed into one source on one
// clock, a muted layer coming back at the group's position, the group's
// capacity, and the requests and queries on groups that hold nothing or do
// not exist.
#include "Files/Sound/Sound_OggSync.h"
#include "Files/Sound/Sound_Stream.h"
#include "OggTestSupport.h"

#include <algorithm>

using test::MismatchWith;
using test::RenderStreamed;
using test::SAME_SAMPLES;
using namespace test::ogg_sounds;

namespace {

// Fixture for groups on the loopback device. GroupSource and RenderGroup look the group up by id
// and use the record straight away, so they are for groups that still exist; ids of destroyed
// groups go only to the Audio_ calls.
class SyncGroup : public test::OggGame
{
protected:
    static uint32_t GroupSource(int32_t group) { return OggAudio.SyncGroup(group)->source; }

    static std::vector<float> RenderGroup(int32_t group, int32_t frames)
    {
        return RenderStreamed(*OggAudio.SyncGroup(group), GroupSource(group), frames);
    }

    bool Logged(const std::string& line) const { return consoles.debug.text.find(line) != std::string::npos; }
};

TEST_F(SyncGroup, TwoLayersOfDifferentLengthsWrapEachAtItsOwnLengthOnTheOneClock)
{
    // The returned index of each added sound is its place in the group, counted from 0.
    int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, SOUND_LOOP), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, SOUND_LAYER), 1);
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    ASSERT_TRUE(test::WaitPlaying(GroupSource(group)));

    // More than three blocks are rendered, so the group has to mix and queue further blocks while
    // the test reads.
    std::vector<float> rendered = RenderGroup(group, 3 * BLOCK_FRAMES + 3000);
    size_t a = loop.size(), b = layer.size();
    // Output frame i must hold loop[i % a] + layer[i % b]. Wrapping both layers at one common
    // length would agree only until the shorter one ended.
    EXPECT_LT(MismatchWith(rendered, 0, rendered.size(), [&](size_t i) { return loop[i % a] + layer[i % b]; }),
              SAME_SAMPLES);
    float position = Audio_SyncGroupGetTrackPos(group);
    // The position is in seconds. Three whole blocks are asked for although 3000 frames more were
    // rendered, which leaves slack for how finely the position is kept.
    EXPECT_GT(position, static_cast<float>(3 * BLOCK_FRAMES) / test::TEST_FREQUENCY);
    EXPECT_EQ(OggAudio.SyncGroup(group)->failCount.load(), 0);
}

TEST_F(SyncGroup, AMutedLayerIsNotMixedAndComesBackAtTheGroupsPosition)
{
    // The gain goes to zero before the start, so the blocks mixed at the start already leave the
    // layer out.
    Audio_SetSoundGain(SOUND_LAYER, 0.0f, 0);
    int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, SOUND_LOOP);
    Audio_PlayInSyncGroup(group, SOUND_LAYER);
    Audio_StartSyncGroup(group);
    // The wait has to come before the gain is raised: raised earlier, the layer could get into the
    // first two blocks, which are expected to hold the loop alone.
    ASSERT_TRUE(test::WaitPlaying(GroupSource(group)));
    // The first two blocks were mixed at the start, without the layer; the
    // third ramps it in, the fourth has it whole, at the clock's place.
    Audio_SetSoundGain(SOUND_LAYER, 1.0f, 0);

    std::vector<float> rendered = RenderGroup(group, 4 * BLOCK_FRAMES);
    size_t a = loop.size(), b = layer.size();
    EXPECT_LT(MismatchWith(rendered, 0, 2 * BLOCK_FRAMES, [&](size_t i) { return loop[i % a]; }), SAME_SAMPLES);
    // The index into the layer counts from the group's start, not from the moment it was unmuted.
    // A layer that began again at its first sample would fail here.
    EXPECT_LT(
        MismatchWith(rendered, 3 * BLOCK_FRAMES, BLOCK_FRAMES, [&](size_t i) { return loop[i % a] + layer[i % b]; }),
        SAME_SAMPLES);
    // Halfway through the ramp the layer is heard at about half its gain.
    size_t mid = 2 * BLOCK_FRAMES + BLOCK_FRAMES / 2;
    // The ramp keeps rising over these 200 frames, so the gain is near 0.5 and not equal to it;
    // hence the tolerance of 0.01 in place of SAME_SAMPLES.
    EXPECT_LT(MismatchWith(rendered, mid, 200, [&](size_t i) { return loop[i % a] + 0.5 * layer[i % b]; }), 0.01);
}

TEST_F(SyncGroup, AGroupTakesAsManySoundsAsAWorkersChannels)
{
    int32_t group = Audio_CreateSyncGroup(false);
    // The same sound may join again and again, and each time it takes a channel of its own, 0 to
    // 31. The 33rd sound is refused and the count stays at 32.
    for (int32_t i = 0; i < 32; i++)
        ASSERT_EQ(Audio_PlayInSyncGroup(group, SOUND_LOOP), i);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, SOUND_LAYER), -1);
    EXPECT_TRUE(Logged("Too many sounds added to sync group, not adding this one.\n"));
    EXPECT_EQ(OggAudio.SyncGroup(group)->channelCount, 32);
}

TEST_F(SyncGroup, OnlyStreamedSoundsOfLoadedGroupsJoin)
{
    int32_t group = Audio_CreateSyncGroup(true);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, SOUND_WAV), -1);
    EXPECT_TRUE(Logged("Error: cannot play uncompressed sounds in a sync group\n"));
    EXPECT_EQ(Audio_PlayInSyncGroup(group, SOUND_WHOLE), -1);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 99), -1);
    EXPECT_TRUE(Logged("Error: no sound exists for soundid 99\n"));
    // A refused sound leaves no channel behind.
    EXPECT_EQ(OggAudio.SyncGroup(group)->channelCount, 0);
}

TEST_F(SyncGroup, AnEmptyGroupDoesNotStart)
{
    int32_t group = Audio_CreateSyncGroup(true);
    Audio_StartSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    // A condition cannot be awaited when nothing should happen, so the test gives a wrongly
    // started group time to show itself. The source must still be in the state of one that was
    // never played.
    test::Pause(50);
    EXPECT_EQ(HostAudio_SourceGetInt(GroupSource(group), HostSourceInt::State), HOST_SOURCE_INITIAL);
}

TEST_F(SyncGroup, StopPauseAndResumeActOnTheGroupsSource)
{
    int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, SOUND_LOOP);
    Audio_StartSyncGroup(group);
    // The source is looked up once, as the group keeps it through pause, stop and the second
    // start.
    uint32_t source = GroupSource(group);
    ASSERT_TRUE(test::WaitPlaying(source));
    Audio_PauseSyncGroup(group);
    // The request reaches the source some time after the call returns, so its state is waited for.
    ASSERT_TRUE(
        test::WaitFor([&] { return HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PAUSED; }));
    // A paused group still counts as playing; only the stop below ends that.
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    Audio_ResumeSyncGroup(group);
    ASSERT_TRUE(test::WaitPlaying(source));
    Audio_StopSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    // The group reports the stop at once, but its buffers leave the source later. The state is
    // read after the queue is empty.
    ASSERT_TRUE(test::WaitFor([&] { return HostAudio_SourceGetInt(source, HostSourceInt::BuffersQueued) == 0; }));
    EXPECT_EQ(HostAudio_SourceGetInt(source, HostSourceInt::State), HOST_SOURCE_STOPPED);

    // A second start begins again from the start.
    Audio_StartSyncGroup(group);
    ASSERT_TRUE(test::WaitPlaying(source));
    // The comparison begins at loop sample 0, so a position kept from the first run would show as
    // a mismatch.
    std::vector<float> rendered = RenderGroup(group, 12000);
    EXPECT_LT(MismatchWith(rendered, 0, rendered.size(), [&](size_t i) { return loop[i % loop.size()]; }),
              SAME_SAMPLES);
}

TEST_F(SyncGroup, IdsThatNameNoGroupDoNothing)
{
    int32_t first = Audio_CreateSyncGroup(true);
    int32_t second = Audio_CreateSyncGroup(true);
    EXPECT_EQ(second, first + 1);
    Audio_DestroySyncGroup(first);
    // An id below the range, one whose group was destroyed and one beyond the groups made. The
    // loop also destroys the emptied slot a second time, which must leave it fit for reuse.
    for (int32_t id : {-1, first, 99}) {
        Audio_StartSyncGroup(id);
        Audio_StopSyncGroup(id);
        Audio_PauseSyncGroup(id);
        Audio_ResumeSyncGroup(id);
        Audio_DestroySyncGroup(id);
        EXPECT_FALSE(Audio_SyncGroupIsPlaying(id)) << id;
        EXPECT_EQ(Audio_SyncGroupGetTrackPos(id), -1.0f) << id;
        EXPECT_EQ(Audio_PlayInSyncGroup(id, SOUND_LOOP), -1) << id;
    }
    // The emptied slot is the next group's.
    EXPECT_EQ(Audio_CreateSyncGroup(false), first);
}

} // namespace

TEST_F(SyncGroup, AStreamDestroyedWhileALayerPlaysOnUntilTheGroupGoes)
{
    test::FileRoots roots;
    // The file holds the bytes of the loop sound, so the stream must render the same samples as
    // that sound.
    test::WriteBytes(roots.save + "layer.ogg", loopBytes);
    int32_t stream = Audio_CreateStream("layer.ogg");
    ASSERT_GE(stream, AUDIO_STREAM_BASE);
    int32_t group = Audio_CreateSyncGroup(true);
    // A stream id is accepted where a sound index is.
    ASSERT_EQ(Audio_PlayInSyncGroup(group, stream), 0);
    Audio_StartSyncGroup(group);
    ASSERT_TRUE(test::WaitPlaying(GroupSource(group)));

    // The id is gone at once; the group's thread goes on reading the
    // layer's record (the sanitizer build sees any read of freed memory).
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    // The layer still holds the record, yet the id is already unknown to a second call.
    EXPECT_EQ(Audio_DestroyStream(stream), -1);
    std::vector<float> rendered = RenderGroup(group, 12000);
    EXPECT_LT(MismatchWith(rendered, 0, rendered.size(), [&](size_t i) { return loop[i % loop.size()]; }),
              SAME_SAMPLES);
    // The group must go first: while its layer uses the record the slot stays taken, and only
    // afterwards does a new stream get the same id.
    Audio_DestroySyncGroup(group);
    EXPECT_EQ(Audio_CreateStream("layer.ogg"), stream); // the slot is free again
}
