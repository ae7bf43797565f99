// The frame's audio tick heard through OpenAL Soft's loopback device: fades
// advance one step a tick (on the sound and on what is rendered), soft
// stops complete at the next tick, voices follow their emitters and leave
// them when they end, and the listener reaches OpenAL only at a tick.
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Stream.h"

#include "SoundTestSupport.h"

namespace {

using test::AudioFixture;
using test::Ramp;
using test::Sine;
using writer::SoundRecord;

// Whether the fake stream player's channel still plays.
bool g_channelBusy = true;

// One second of a sine at half scale (sound 0), a short ramp (sound 1) and
// a streamed sound (2) for a fake stream player.
//
// NOTE: the mixer moves to a new gain over its next mixing pass; the tests
// render that pass on its own, short, and then listen to what follows.
class AudioTickTest : public AudioFixture
{
protected:
    // Sounds 0 and 2 name the same audio file. Kind 102 sends sound 2 to the stream services, so
    // only the test that installs a fake player may play it. The records are read before Start
    // opens the device.
    void SetUp() override
    {
        AudioFixture::SetUp();
        ASSERT_TRUE(Read({.sounds = {SoundRecord{.name = "snd_sine", .audioIndex = 0},
                                     SoundRecord{.name = "snd_ramp", .audioIndex = 1},
                                     SoundRecord{.name = "snd_stream", .kind = 102, .audioIndex = 0}},
                          .files = {writer::WaveFile(sine, 1, test::TEST_FREQUENCY),
                                    writer::WaveFile(ramp, 1, test::TEST_FREQUENCY)}}));
        Start();
    }

    // AudioStreamServices is global, so the fake player one test installs would otherwise stay for
    // later tests. It is reset before the fixture's own teardown runs.
    void TearDown() override
    {
        AudioStreamServices = AudioStreamServicesRecord{};
        AudioFixture::TearDown();
    }

    // The loudest sample of what plays once the mixer has taken the latest
    // changes.
    static double Heard()
    {
        // These 16 frames take the gain change and are thrown away. The 2,000 after them hold 50
        // periods of the 40-sample sine, so its peak is among them. Each call moves playback on by
        // 2,016 frames, which is why tests that listen several times loop the sine.
        Render(16);
        return Loudest(Render(2000));
    }

    // Asks OpenAL for the value instead of the voice record, so a check proves that the gain has
    // arrived there. The index counts sources, not sounds: 0 is the source of the first voice,
    // whichever sound it plays.
    static float SourceGain(int32_t sourceIndex)
    {
        return HostAudio_SourceGetFloat(Audio_SourceName(sourceIndex), HostSourceFloat::Gain);
    }

    static int32_t SourceState(int32_t sourceIndex)
    {
        return HostAudio_SourceGetInt(Audio_SourceName(sourceIndex), HostSourceInt::State);
    }

    // An active emitter at (0, 0, z) whose falloff starts at 100.
    static CAudioEmitter* EmitterAt(float z)
    {
        // The tests name emitter 0 directly after this call, so they count on being the first to
        // create one. The returned pointer is borrowed: the engine's list keeps ownership.
        int32_t id = Audio_CreateEmitter();
        EXPECT_GE(id, 0);
        Audio_SetEmitterPosition(id, 0.0f, 0.0f, z);
        return AudioEngine.emitters[static_cast<size_t>(id)].get();
    }

    // A period of 40 samples puts the peaks on samples.
    const std::vector<int16_t> sine = Sine(22050, 40.0, 0.5);
    const std::vector<int16_t> ramp = Ramp(1000, 37);
};

TEST_F(AudioTickTest, AFadeOverThreeFramesIsHeardStepByStep)
{
    Audio_PlaySimpleSound(0, 1.0f, true);
    EXPECT_NEAR(Heard(), 0.5, 1e-3);
    // Room speed 30 (no room): 99 ms is 99 / 33 = 3 frames.
    Audio_SetSoundGain(0, 0.0f, 99);
    EXPECT_NEAR(Heard(), 0.5, 1e-3) << "only the tick moves a fade";

    const CAudioSound* sound = Audio_GetSound(0);
    // From 1 to 0 in 3 frames is a step of 1/3. The gains are 2/3, 1/3 and 0, and the half-scale
    // sine is heard at 0.333, 0.167 and 0.
    for (float expected : {2.0f / 3.0f, 1.0f / 3.0f, 0.0f}) {
        Audio_Tick();
        EXPECT_NEAR(sound->gain, expected, 1e-6);
        EXPECT_NEAR(SourceGain(0), expected, 1e-6) << "the voice follows in the same tick";
        EXPECT_NEAR(Heard(), 0.5 * expected, 1e-3);
    }
    // One tick more than the fade has frames: with the frame count at 0 the gain must not take a
    // further step below 0.
    Audio_Tick();
    EXPECT_EQ(sound->gain, 0.0f) << "the fade stays at its last value";
    EXPECT_EQ(sound->gainFadeFrames, 0);
}

TEST_F(AudioTickTest, FadesStopAtTheEndsOfZeroToOne)
{
    struct Case
    {
        float start, target;
        std::vector<float> gains; // after each tick
    };
    // The step comes from the target as given, and only the result is held to 0..1. From 0.5 to
    // 1.5 in 3 frames the step is 1/3: 0.833, then 1.167 held at 1. From 0.5 to -1 the step is
    // -0.5: 0 at once, then held. Clamping the target first would give 0.667 and 0.333 after the
    // first tick.
    const Case cases[] = {
        {0.5f, 1.5f, {0.5f + 1.0f / 3.0f, 1.0f, 1.0f}},
        {0.5f, -1.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        int32_t voice = Audio_PlaySimpleSound(0, 1.0f, true);
        // The voice's own gain fades, and the sound's gain multiplies it.
        Audio_SetSoundGain(0, 0.5f, 0);
        // A time of 0 sets the gain without a fade, so the 99 ms fade that follows starts exactly
        // at c.start.
        Audio_SetSoundGain(voice, c.start, 0);
        Audio_SetSoundGain(voice, c.target, 99);
        for (float expected : c.gains) {
            Audio_Tick();
            EXPECT_NEAR(Audio_GetSoundGain(voice), expected, 1e-6) << c.target;
            EXPECT_NEAR(SourceGain(0), 0.5f * expected, 1e-6) << c.target;
        }
        // Ends the looping voice so that the next case gets source 0 again, which SourceGain(0)
        // reads.
        Audio_StopAll(true);
        Audio_SetSoundGain(0, 1.0f, 0);
    }
}

TEST_F(AudioTickTest, ASoftStopStopsTheSourceAtTheNextTick)
{
    int32_t voice = Audio_PlaySimpleSound(0, 1.0f, true);
    Audio_StopSound(voice);
    // The voice record is fetched once and kept, because the test must look at the same slot after
    // the stop has freed it.
    CAudioVoice* held = Audio_VoiceAt(0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->stopping, 1);
    EXPECT_EQ(Heard(), 0.0) << "silent at once";
    // The voice is stopped again by its own id and then through its sound's index. Both ways reach
    // the same voice, and neither may restart or cut short the stop that is pending.
    Audio_StopSound(voice);
    Audio_StopSound(0);
    EXPECT_EQ(held->stopping, 1) << "a second stop before the tick changes nothing";
    // The stop is soft: the source still runs, only silent, until the tick stops it. Stopping and
    // muting are therefore checked separately.
    EXPECT_EQ(SourceState(0), HOST_SOURCE_PLAYING);

    Audio_Tick();
    EXPECT_EQ(SourceState(0), HOST_SOURCE_STOPPED);
    EXPECT_FALSE(held->active) << "the voice is free";
    EXPECT_EQ(held->stopping, 0);
    // Buffer 0 means that nothing is attached. OpenAL refuses to delete a buffer that a source
    // still holds, so a freed voice has to let go of it.
    EXPECT_EQ(HostAudio_SourceGetInt(Audio_SourceName(0), HostSourceInt::Buffer), 0);

    int32_t next = Audio_PlaySimpleSound(1, 1.0f, false);
    EXPECT_TRUE(Audio_IsPlaying(next));
    EXPECT_EQ(Audio_VoiceCount(), 1) << "the freed voice is taken again";
}

TEST_F(AudioTickTest, AStreamedVoiceIsFreedOnlyOnceItsChannelIsIdle)
{
    // The fake accepts each play with 0 and makes no sound. Its busy answer comes from the
    // namespace-level flag, since the lambda captures nothing, and the test sets that flag before
    // playing so that no earlier value counts.
    AudioStreamServices.play = [](int32_t, CAudioSound*, bool, float, int32_t) { return 0; };
    AudioStreamServices.busy = [](int32_t) { return g_channelBusy; };
    g_channelBusy = true;
    int32_t voice = Audio_PlaySimpleSound(2, 1.0f, true);
    CAudioVoice* held = Audio_VoiceAt(0);
    ASSERT_TRUE(held->streamed);

    Audio_StopSound(voice);
    Audio_Tick();
    EXPECT_TRUE(held->stopRequested) << "the stop is posted to the channel";
    EXPECT_TRUE(held->active);
    // By now the soft stop is over and stopping is 0, yet the voice stays active as long as busy
    // answers true. Freeing it earlier would let a new sound take a voice whose channel is still
    // in use.
    Audio_Tick();
    EXPECT_EQ(held->stopping, 0);
    EXPECT_TRUE(held->active) << "its channel still plays";
    g_channelBusy = false;
    Audio_Tick();
    EXPECT_FALSE(held->active);
}

TEST_F(AudioTickTest, AVoiceThatEndedIsRecycledByTheNextPlayNotByTheTick)
{
    Audio_PlaySimpleSound(1, 1.0f, false);
    Render(1500); // the ramp is 1,000 samples long
    Audio_Tick();
    CAudioVoice* held = Audio_VoiceAt(0);
    EXPECT_TRUE(held->active) << "an ended one-shot voice keeps its sound until it is needed";
    EXPECT_EQ(SourceState(0), HOST_SOURCE_STOPPED);
    // The new play takes the ended voice's slot and gives it a new id. The count stays at 1, and
    // the held record now carries the id of the sine.
    int32_t next = Audio_PlaySimpleSound(0, 1.0f, false);
    EXPECT_EQ(Audio_VoiceCount(), 1);
    EXPECT_EQ(held->voiceId, next);
    EXPECT_NEAR(Heard(), 0.5, 1e-3);
}

TEST_F(AudioTickTest, VoicesOnAnEmitterFollowItAtEachTick)
{
    // Inverse distance with reference 100: gain 100 / d.
    CAudioEmitter* emitter = EmitterAt(400.0f);
    // The first argument is the emitter, the second the sound. At distance 400 the falloff gives
    // 100 / 400 = 0.25, so the half-scale sine is heard at 0.125; at 200 it is 0.5 and 0.25.
    int32_t voice = Audio_PlaySound(0, 0, true, 1.0f);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_NEAR(Heard(), 0.5 * 0.25, 1e-3);

    Audio_SetEmitterPosition(0, 0.0f, 0.0f, 200.0f);
    EXPECT_NEAR(Heard(), 0.5 * 0.25, 1e-3) << "stored only";
    Audio_Tick();
    EXPECT_NEAR(Heard(), 0.5 * 0.5, 1e-3);

    Audio_SetEmitterGain(0, 0.5f);
    Audio_Tick();
    EXPECT_NEAR(SourceGain(0), 0.5f, 1e-6) << "voice gain x sound gain x emitter gain";
    EXPECT_NEAR(Heard(), 0.5 * 0.5 * 0.5, 1e-3);

    // With the reference distance raised to 200, the emitter at 200 is no longer attenuated. What
    // remains is 0.5 for the sine times 0.5 for the emitter gain, heard without a tick in between.
    Audio_SetEmitterFalloff(0, 200.0f, 100000.0f, 1.0f);
    EXPECT_NEAR(Heard(), 0.5 * 0.5, 1e-3) << "a new falloff applies at once";
    EXPECT_EQ(emitter->voices.size(), 1u);
}

TEST_F(AudioTickTest, AVoiceThatEndedLeavesItsEmitterAtTheNextTick)
{
    CAudioEmitter* emitter = EmitterAt(100.0f);
    int32_t looping = Audio_PlaySound(0, 0, true, 1.0f);
    int32_t once = Audio_PlaySound(0, 1, false, 1.0f);
    ASSERT_EQ(emitter->voices.size(), 2u);
    // Kept before the voice ends, because the tick clears the emitter's entry and the record could
    // not be reached through the list afterwards.
    CAudioVoice* ended = emitter->voices[1];
    EXPECT_EQ(ended->voiceId, once);

    Render(1500);
    EXPECT_EQ(emitter->voices[1], ended) << "still listed until the tick";
    Audio_Tick();
    // The entry is set to null and not erased, so the looping voice keeps index 0. Code that walks
    // the list has to expect null entries. Unlike a voice without an emitter, this one is freed by
    // the tick itself.
    EXPECT_EQ(emitter->voices[1], nullptr);
    EXPECT_FALSE(ended->active);
    EXPECT_EQ(ended->emitter, nullptr);
    ASSERT_NE(emitter->voices[0], nullptr);
    EXPECT_EQ(emitter->voices[0]->voiceId, looping) << "the playing voice stays";
}

TEST_F(AudioTickTest, FreeingAnEmitterSoftStopsItsVoices)
{
    CAudioEmitter* emitter = EmitterAt(100.0f);
    Audio_PlaySound(0, 0, true, 1.0f);
    CAudioVoice* voice = emitter->voices[0];
    // Freeing clears the emitter's active flag but leaves its record and voice list readable. The
    // next tick still needs them to finish the soft stop and clear the entry.
    Audio_FreeEmitter(0);
    EXPECT_FALSE(emitter->active);
    EXPECT_FALSE(Audio_EmitterExists(0));
    EXPECT_EQ(voice->stopping, 1);
    EXPECT_EQ(Heard(), 0.0);
    Audio_Tick();
    EXPECT_FALSE(voice->active);
    EXPECT_EQ(emitter->voices[0], nullptr);
    EXPECT_EQ(SourceState(0), HOST_SOURCE_STOPPED);
}

TEST_F(AudioTickTest, AnEmitterPitchMultipliesTheSoundPitch)
{
    EmitterAt(100.0f);
    Audio_SetSoundPitch(0, 0.5f);
    Audio_PlaySound(0, 0, true, 1.0f);
    EXPECT_FLOAT_EQ(HostAudio_SourceGetFloat(Audio_SourceName(0), HostSourceFloat::Pitch), 0.5f);
    // No tick runs in this test: the pitch reaches the playing source at once, as 0.5 for the
    // sound times 2 for the emitter.
    Audio_SetEmitterPitch(0, 2.0f);
    EXPECT_FLOAT_EQ(HostAudio_SourceGetFloat(Audio_SourceName(0), HostSourceFloat::Pitch), 1.0f);
    Audio_SetEmitterPitch(0, -1.0f);
    EXPECT_EQ(Audio_QueryEmitter(0)->pitch, 2.0f) << "a negative pitch is ignored";
}

TEST_F(AudioTickTest, TheListenerReachesOpenAlAtTheTick)
{
    Audio_PlaySoundAt(0, 0.0f, 0.0f, 400.0f, 100.0f, 100000.0f, 1.0f, true, 1.0f);
    EXPECT_NEAR(Heard(), 0.5 * 0.25, 1e-3);
    Audio_SetListenerPosition(0, 0.0f, 0.0f, 200.0f);
    // Had this position been taken, the listener would stand on the sound at z = 400 and hear it
    // unattenuated. The 0.5 expected after the tick belongs to listener 0, which is 200 away.
    Audio_SetListenerPosition(1, 0.0f, 0.0f, 400.0f);
    EXPECT_NEAR(Heard(), 0.5 * 0.25, 1e-3) << "stored only";
    Audio_Tick();
    EXPECT_NEAR(Heard(), 0.5 * 0.5, 1e-3) << "listener 1 does not exist: its position changed nothing";

    Audio_SetMasterGain(0, 0.5f);
    EXPECT_NEAR(Heard(), 0.5 * 0.5 * 0.5, 1e-3) << "the master gain applies at once";
}

TEST_F(AudioTickTest, WithTheEngineOffTheTickChangesNothing)
{
    Audio_PlaySimpleSound(0, 1.0f, true);
    Audio_SetSoundGain(0, 0.0f, 99);
    GameOptions.NewAudio = false;
    // SoundTick is called here in place of Audio_Tick because it heeds the option. A tick that got
    // through would have left a gain of 2/3 and 2 frames to go.
    SoundTick();
    GameOptions.NewAudio = true;
    EXPECT_EQ(Audio_GetSound(0)->gain, 1.0f);
    EXPECT_EQ(Audio_GetSound(0)->gainFadeFrames, 3);
}

} // namespace
