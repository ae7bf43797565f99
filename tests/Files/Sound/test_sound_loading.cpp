// The sound chunks through the real loader: the chunk walk hands SOND, AGRP
// and AUDO to the audio engine when the options ask for it, the prepare
// chain's sound step opens the device and decodes the sounds, and the
// sounds' names resolve as asset names.
#include "Files/Code/Code_Constant.h"
#include "Files/Runner/Runner_Prepare.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Sound/Sound_Legacy.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include "SoundTestSupport.h"

namespace {

using test::LoadedGame;
using test::Ramp;
using test::Sine;
using writer::SoundRecord;

const std::vector<int16_t> SINE = Sine(3000, 40.0, 0.5);
const std::vector<int16_t> RAMP = Ramp(800, 29);

// The two orders are crossed on purpose: sound 0, snd_sine, names wave entry 1, and sound 1,
// snd_ramp, names entry 0. A loader that used the sound's own index to find its wave would swap
// the two, and the length, mix and size checks below would show it.
writer::GameBuilder GameWithSounds()
{
    writer::GameBuilder game;
    game.extraChunks.push_back([](writer::Container& container) {
        writer::WriteSounds(container, {SoundRecord{.name = "snd_sine", .fileName = "snd_sine.wav", .audioIndex = 1},
                                        SoundRecord{.name = "snd_ramp", .fileName = "snd_ramp.wav", .audioIndex = 0}});
        writer::WriteAudioGroups(container, {});
        writer::WriteAudio(container, {writer::WaveFile(RAMP, 1, test::TEST_FREQUENCY),
                                       writer::WaveFile(SINE, 1, test::TEST_FREQUENCY)});
    });
    return game;
}

class SoundLoadingTest : public testing::Test
{
protected:
    // One channel at the waves' own frequency lets rendered floats be compared with the source
    // samples one to one.
    void SetUp() override { HostAudio_ForceLoopback(test::TEST_FREQUENCY, 1); }
    void TearDown() override
    {
        Sound_Quit();
        Sound_Shutdown();
        // The loopback setting outlives the fixture, so it is put back last, once the sound layer
        // has shut down.
        HostAudio_ForceLoopback(0, 0);
    }
};

TEST_F(SoundLoadingTest, TheGameDataSoundsPlayAfterThePrepareChain)
{
    LoadedGame game(GameWithSounds().Build());
    Sound_StartupHook();
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_TRUE(game.Logged("Audio_Load()\n"));
    EXPECT_TRUE(game.Logged("AudioGroup_Load()\n"));
    EXPECT_TRUE(game.Logged("Audio_WAVs()\n"));
    EXPECT_FALSE(game.Logged("not read: no reader for it yet"));
    ASSERT_EQ(Audio_SoundCount(), 2);

    ScriptValue value = MakeUndefined();
    ASSERT_TRUE(Code_Constant_Resolve("snd_ramp", &value));
    EXPECT_EQ(value.real, 1.0) << "a sound's name is its index";
    ReleaseValue(&value);

    ASSERT_TRUE(PrepareResources());
    EXPECT_TRUE(HostAudio_IsOpen());
    // The ramp's 800 samples, reached through audioIndex 0; the sine would give 3000.
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(1), 800.0f / test::TEST_FREQUENCY);

    // Both sounds are started before anything is rendered, so both begin at output frame 0.
    Audio_PlaySimpleSound(0, 1.0f, false);
    Audio_PlaySimpleSound(1, 1.0f, false);
    // 4000 frames run past the end of the longer sound, so the last 1000 must be silent.
    std::vector<float> out(4000);
    ASSERT_TRUE(HostAudio_Render(out.data(), 4000));
    double worst = 0.0;
    for (size_t i = 0; i < out.size(); i++) {
        // The mix is the plain sum of the 16-bit samples scaled by 1 / 32768, and a finished sound
        // adds 0: at i = 1000 only the sine is left, at i = 3500 neither.
        double expected = (i < SINE.size() ? SINE[i] : 0) / 32768.0 + (i < RAMP.size() ? RAMP[i] : 0) / 32768.0;
        worst = std::max(worst, std::fabs(out[i] - expected));
    }
    EXPECT_LT(worst, 1e-6);
}

TEST_F(SoundLoadingTest, WithoutTheNewAudioOptionTheChunksGoToTheOlderLayer)
{
    writer::GameBuilder builder = GameWithSounds();
    builder.options.flags &= ~OPTION_NEW_AUDIO;
    LoadedGame game(builder.Build());
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_TRUE(game.Logged("Sound_Init()\n"));
    EXPECT_TRUE(game.Logged("Wave_Init()\n"));
    EXPECT_FALSE(game.Logged("AudioGroup_Load()"));
    EXPECT_EQ(Audio_SoundCount(), 0);
    ASSERT_TRUE(Sound_Exists(0) && Sound_Exists(1));
    EXPECT_EQ(Sound_GetName(0), "snd_sine");
    // Each sound holds the bytes of its own wave entry (the sine is entry 1).
    EXPECT_EQ(Sound_Get(0)->audoSize, writer::WaveFile(SINE, 1, test::TEST_FREQUENCY).size());
    // The waves have different lengths, so the size alone tells which entry a sound was given.
    EXPECT_EQ(Sound_Get(1)->audoSize, writer::WaveFile(RAMP, 1, test::TEST_FREQUENCY).size());

    ASSERT_TRUE(PrepareResources());
    EXPECT_TRUE(HostAudio_IsOpen()) << "the device opens in every game";
    EXPECT_EQ(Audio_System(), 0);
    // An open device is not enough: the audio engine was handed no sounds, so index 0 names
    // nothing there and the play is refused.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0f, false), -1);
}

} // namespace
