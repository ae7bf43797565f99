// "-noaudio": no device opens, the new-audio flag is cleared, and every
// operation answers its neutral value.
#include "SoundTestSupport.h"

namespace {

using test::AudioFixture;
using writer::SoundRecord;

class NoAudioTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // The switch goes in after the fixture's own set-up and before Start(), so the engine
        // already finds it when it starts.
        RunSettings.NoAudio = true;
        // A real sound record is read so that id 0 is a valid sound. The neutral answers below
        // then come from the missing device and not from an unknown id.
        ASSERT_TRUE(Read({.sounds = {SoundRecord{.name = "snd_a", .audioIndex = 0}},
                          .files = {writer::WaveFile({1, 2, 3}, 1, test::TEST_FREQUENCY)}}));
        Start();
    }
};

TEST_F(NoAudioTest, EveryOperationAnswersItsNeutralValue)
{
    EXPECT_FALSE(HostAudio_IsOpen());
    EXPECT_FALSE(GameOptions.NewAudio) << "the engine's start cleared the flag";
    EXPECT_EQ(Audio_System(), 0);
    EXPECT_EQ(Audio_GetSound(0)->alBuffer, 0u) << "nothing was decoded";

    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0f, false), -1);
    EXPECT_EQ(Audio_PlaySoundAt(0, 0, 0, 0, 100, 1000, 1, false, 1), -1);
    EXPECT_EQ(Audio_PlaySound(0, 0, false, 1.0f), -1);
    EXPECT_EQ(AllocateVoice(0, 1.0f), nullptr);
    EXPECT_EQ(Audio_VoiceCount(), 0);
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_FALSE(Audio_IsPaused(0));
    EXPECT_FALSE(Audio_Exists(0));
    EXPECT_EQ(Audio_GetType(0), -1);
    EXPECT_STREQ(Audio_GetName(0), "<undefined>");
    EXPECT_EQ(Audio_GetSoundGain(0), 0.0f);
    EXPECT_EQ(Audio_GetSoundPitch(0), 1.0f);
    EXPECT_EQ(Audio_GetSoundLength(0), -1.0f);
    EXPECT_EQ(Audio_GetTrackPos(0), 0.0f);
    Audio_SetSoundGain(0, 0.5f, 0);
    Audio_SetSoundPitch(0, 2.0f);
    // Both setters above were given values other than 1, so reading 1 here shows that they left
    // the record untouched.
    EXPECT_EQ(Audio_GetSound(0)->gain, 1.0f);
    EXPECT_EQ(Audio_GetSound(0)->pitch, 1.0f);
    Audio_SetChannelCount(4);
    // The request for 4 channels has no effect: the count still reads as the default.
    EXPECT_EQ(Audio_GetChannelCount(), AUDIO_DEFAULT_CHANNELS);
    EXPECT_TRUE(IsAudioGroupLoaded(0));
    // No emitters and no listener: the engine never started.
    EXPECT_EQ(Audio_CreateEmitter(), -1);
    EXPECT_FALSE(Audio_EmitterExists(0));
    EXPECT_EQ(Audio_QueryEmitter(0), nullptr);
    Audio_SetListenerPosition(0, 1.0f, 2.0f, 3.0f);
    Audio_SetMasterGain(0, 0.5f);
    EXPECT_EQ(Audio_GetListenerData(0), -1);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
    EXPECT_EQ(Audio_GetVoiceListenerMask(AUDIO_VOICE_BASE + 1), 1);
    // A tick and a stop of everything must be harmless with no device behind them; the last check
    // shows that neither of them brought one up.
    SoundTick();
    Audio_StopAll(true);
    EXPECT_FALSE(Sound_Device()->Initialised());
}

} // namespace
