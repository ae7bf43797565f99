// Audio groups: the default group is always there; other groups load from
// "audiogroup<n>.dat" beside the game data on a thread, report progress,
// become Loaded at the next tick with event 72, and unload once none of
// their sounds plays.
#include "Files/Code/Code_Value.h"
#include "Files/IO/IO_Async.h"
#include "Files/Support/Support_DsMap.h"

#include "PcmTestSupport.h"
#include "SoundTestSupport.h"

#include <chrono>
#include <thread>

namespace {

using test::AudioFixture;
using test::Sine;
using writer::SoundRecord;

using test::PostedEvent;

// Group 1 ("effects") holds sounds 1 to 4 in its file; group 2's file is
// missing; group 3's file does not begin with AUDO.
class AudioGroupTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // The tests count the posted events, so any left in the shared request list by an earlier
        // test must go first.
        test::DropPostedEvents();
        std::vector<std::optional<writer::SoundRecord>> sounds = {SoundRecord{.name = "snd_0", .audioIndex = 0}};
        // The audio index counts within the group's own file and starts again at 0, so sound i + 1
        // plays entry i. Sound 3, for example, plays entry 2.
        for (int32_t i = 0; i < 4; i++)
            sounds.push_back(SoundRecord{.name = "snd_" + std::to_string(i + 1), .group = 1, .audioIndex = i});
        sounds.push_back(SoundRecord{.name = "snd_5", .group = 2, .audioIndex = 0});
        sounds.push_back(SoundRecord{.name = "snd_6", .group = 3, .audioIndex = 0});
        // The game data itself carries only the wave of sound 0. The other sounds have no samples
        // here until their group's file is loaded.
        ASSERT_TRUE(Read({.sounds = sounds,
                          .groups = {"audiogroup_default", "effects", "music", "broken"},
                          .files = {writer::WaveFile(Sine(100, 20.0, 0.5), 1, test::TEST_FREQUENCY)}}));
        Start();

        std::vector<std::optional<std::vector<uint8_t>>> entries;
        for (int32_t i = 0; i < 4; i++) {
            // Length, period and loudness all differ from entry to entry (300 samples at 0.2 up to
            // 600 at 0.5), so a sound playing the wrong entry can't match.
            waves.push_back(Sine(300 + 100 * static_cast<size_t>(i), 30.0 + i, 0.2 + 0.1 * i));
            entries.push_back(writer::WaveFile(waves.back(), 1, test::TEST_FREQUENCY));
        }
        test::WriteBytes(roots.game + "audiogroup1.dat", writer::AudioGroupFile(entries));
        std::vector<uint8_t> broken = writer::AudioGroupFile(entries);
        // Offset 8 holds the tag of the first chunk, after the 8-byte header of the file. Only the
        // tag changes, so the rest of the file stays well formed.
        std::memcpy(broken.data() + 8, "SOND", 4);
        test::WriteBytes(roots.game + "audiogroup3.dat", broken);
    }

    // Drops the events while the engine is still up, so their maps don't reach the next test.
    void TearDown() override
    {
        test::DropPostedEvents();
        AudioFixture::TearDown();
    }

    // Ticks until the group has left Loading, noting every progress seen.
    std::vector<int32_t> FinishLoading(int32_t g)
    {
        std::vector<int32_t> seen;
        // A loader that never finishes then fails the test's next check and doesn't hang the run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (AudioGroup_GetState(g) == AUDIO_GROUP_LOADING && std::chrono::steady_clock::now() < deadline) {
            // Progress is read before the tick, as the tick is what can move the group out of
            // Loading. The loop has to tick for itself, or the state would never change.
            seen.push_back(GetAudioGroupProgress(g));
            SoundTick();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return seen;
    }

    // The map must exist. The result points into the map's entry, so it holds only while the map
    // does, and is null when the key is missing.
    static const ScriptValue* MapValue(int map, const char* key)
    {
        ScriptValue text = MakeString(key);
        DsMapEntry* entry = DS_Map_Get(map)->Find(text);
        ReleaseValue(&text);
        return entry != nullptr ? &entry->value : nullptr;
    }

    test::FileRoots roots;
    // The samples of each entry in group 1's file: waves[i] belongs to sound i + 1.
    std::vector<std::vector<int16_t>> waves;
};

TEST_F(AudioGroupTest, TheDefaultGroupIsAlwaysLoaded)
{
    EXPECT_TRUE(IsAudioGroupLoaded(0));
    EXPECT_FALSE(LoadAudioGroup(0));
    EXPECT_FALSE(UnloadAudioGroup(0));
    EXPECT_EQ(GetAudioGroupProgress(0), 100);
    // Only groups 0 to 3 exist. An id past them reports no progress and refuses to load.
    EXPECT_EQ(GetAudioGroupProgress(9), 0);
    EXPECT_FALSE(LoadAudioGroup(9));
    EXPECT_STREQ(AudioGroup_GetName(1), "effects");
    EXPECT_GT(Audio_PlaySimpleSound(0, 1.0f, false), AUDIO_VOICE_BASE);
}

// Follows group 1 from refused plays through loading to its event, and then listens to one of its
// sounds.
TEST_F(AudioGroupTest, LoadingAGroupOnItsThread)
{
    EXPECT_EQ(Audio_PlaySimpleSound(2, 1.0f, false), -1);
    EXPECT_NE(consoles.debug.text.find("snd_2: Audio Group 1 is not loaded\n"), std::string::npos);
    EXPECT_EQ(Audio_PlaySoundAt(2, 0, 0, 0, 1, 1, 1, false, 1), 0) << "this path answers 0";

    ASSERT_TRUE(LoadAudioGroup(1));
    EXPECT_NE(consoles.debug.text.find("Audio group 1 -> Loading...\n"), std::string::npos);
    // No tick has run since the load began, so the group is still Loading even if its thread has
    // already finished.
    EXPECT_FALSE(LoadAudioGroup(1)) << "already loading";
    std::vector<int32_t> seen = FinishLoading(1);
    ASSERT_EQ(AudioGroup_GetState(1), AUDIO_GROUP_LOADED);
    for (size_t i = 0; i < seen.size(); i++) {
        // The file has four entries, so progress moves in quarters.
        EXPECT_TRUE(seen[i] == 0 || seen[i] == 25 || seen[i] == 50 || seen[i] == 75 || seen[i] == 100) << seen[i];
        if (i > 0) {
            EXPECT_GE(seen[i], seen[i - 1]);
        }
    }
    EXPECT_EQ(GetAudioGroupProgress(1), 100);
    EXPECT_TRUE(IsAudioGroupLoaded(1));
    EXPECT_FALSE(LoadAudioGroup(1)) << "already loaded";

    std::vector<PostedEvent> posted = test::PostedEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].subtype, 72);
    const ScriptValue* type = MapValue(posted[0].map, "type");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->str, "audiogroup_load");
    const ScriptValue* group = MapValue(posted[0].map, "group_id");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, VALUE_REAL);
    EXPECT_EQ(group->real, 1.0);

    // The group's sounds now play their entries of the group file.
    ASSERT_GT(Audio_PlaySimpleSound(3, 1.0f, false), AUDIO_VOICE_BASE);
    std::vector<float> out = Render(1000);
    // Sound 3 plays entry 2, which has 500 samples. The rest of the 1,000 frames must be silent.
    EXPECT_LT(Mismatch(out, waves[2], 1.0), 1e-6);
    EXPECT_EQ(Loudest(out, waves[2].size()), 0.0);
}

TEST_F(AudioGroupTest, FilesThatCannotBeLoaded)
{
    // A missing file is found out within the call: it answers false, and the group is back at
    // Unloaded with no tick needed.
    EXPECT_FALSE(LoadAudioGroup(2));
    EXPECT_NE(consoles.debug.text.find("Failed to load audiogroup2.dat\n"), std::string::npos);
    EXPECT_EQ(AudioGroup_GetState(2), AUDIO_GROUP_UNLOADED);
    EXPECT_FALSE(LoadAudioGroup(3));
    EXPECT_NE(consoles.debug.text.find("Format error loading audiogroup3.dat\n"), std::string::npos);
    EXPECT_EQ(AudioGroup_GetState(3), AUDIO_GROUP_UNLOADED);

    // An entry whose size runs past the end of the file is refused too.
    std::string text = test::ReadFile(roots.game + "audiogroup1.dat");
    std::vector<uint8_t> file(text.begin(), text.end());
    ASSERT_FALSE(file.empty());
    // The word at offset 20 is the file offset of the first entry, and the entry begins with its
    // size. The next line overwrites that size with the largest signed 32-bit value, far past the
    // end of the file.
    uint32_t entry = test::ReadU32(file, 16 + 4);
    test::PutU32(file, entry, 0x7FFFFFFF);
    test::WriteBytes(roots.game + "audiogroup1.dat", file);
    EXPECT_FALSE(LoadAudioGroup(1));
    EXPECT_NE(consoles.debug.text.find("Format error loading audiogroup1.dat\n"), std::string::npos);
    EXPECT_EQ(AudioGroup_GetState(1), AUDIO_GROUP_UNLOADED);
    EXPECT_EQ(Audio_GetSound(1)->data, nullptr) << "nothing points into the freed file";
}

TEST_F(AudioGroupTest, UnloadingWaitsUntilNoSoundOfTheGroupPlays)
{
    ASSERT_TRUE(LoadAudioGroup(1));
    FinishLoading(1);
    ASSERT_TRUE(IsAudioGroupLoaded(1));
    int32_t voice = Audio_PlaySimpleSound(1, 1.0f, false);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);

    EXPECT_TRUE(UnloadAudioGroup(1));
    EXPECT_FALSE(UnloadAudioGroup(1)) << "only a loaded group unloads";
    EXPECT_EQ(AudioGroup_GetState(1), AUDIO_GROUP_UNLOADING);
    EXPECT_NE(consoles.debug.text.find("Audio group 1 -> Unloading...\n"), std::string::npos);
    // Nothing has been mixed yet, so the source can't have reached its end. The tick must keep the
    // buffer while a source still uses it.
    SoundTick();
    EXPECT_EQ(AudioGroup_GetState(1), AUDIO_GROUP_UNLOADING) << "its voice's source still plays";
    EXPECT_NE(Audio_GetSound(1)->alBuffer, AUDIO_NO_BUFFER);

    // Sound 1 has only 300 samples, so mixing 2,000 frames runs its muted source to the end. That
    // lets the next tick finish the unloading.
    EXPECT_EQ(Loudest(Render(2000)), 0.0) << "silenced at once";
    SoundTick();
    EXPECT_EQ(AudioGroup_GetState(1), AUDIO_GROUP_UNLOADED);
    EXPECT_EQ(Audio_GetSound(1)->alBuffer, AUDIO_NO_BUFFER);
    EXPECT_EQ(Audio_PlaySimpleSound(1, 1.0f, false), -1);

    // The group loads again on the same thread record.
    ASSERT_TRUE(LoadAudioGroup(1));
    FinishLoading(1);
    EXPECT_TRUE(IsAudioGroupLoaded(1));
    // One event for each of the two loads; unloading posts none.
    EXPECT_EQ(test::PostedEvents().size(), 2u);
}

TEST_F(AudioGroupTest, AnEventNeverDeliveredTakesItsMapAlong)
{
    ASSERT_TRUE(LoadAudioGroup(1));
    FinishLoading(1);
    EXPECT_TRUE(IsAudioGroupLoaded(1));
    // Collecting the events runs their completions, which is how the map checked below comes to be
    // known.
    std::vector<PostedEvent> posted = test::PostedEvents();
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_NE(DS_Map_Get(posted[0].map), nullptr);
    test::DropPostedEvents(); // as at shutdown, before the next step
    EXPECT_EQ(DS_Map_Get(posted[0].map), nullptr);
}

} // namespace
