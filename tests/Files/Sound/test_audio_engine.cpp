// The audio engine heard through OpenAL Soft's loopback device: two WAVs
// made here, written into SOND and AUDO, read, decoded and played, come out
// as their own samples; gain, stops, pauses and start offsets change what
// is heard.
#include "Files/Sound/Sound_Internal.h"

#include "SoundTestSupport.h"

namespace {

using test::AudioFixture;
using test::Ramp;
using test::Sine;
using writer::SoundRecord;

// One second of a sine (sound 0, gain 1) and a short ramp (sound 1, whose
// SOND volume is 0.5).
//
// NOTE: the mixer moves to a new gain (and fades in a sound that starts
// part of the way in) over its next mixing pass; the tests render that pass
// on its own, short, and then listen to what follows.
class AudioEngineTest : public AudioFixture
{
protected:
    // Sets up the two-sound game every test here starts from. The base fixture must run first,
    // since it forces the loopback device and starts the engine. Start comes last because it opens
    // the device and makes group 0 playable from the chunks Read has just handed over.
    void SetUp() override
    {
        AudioFixture::SetUp();
        ASSERT_TRUE(Read({.sounds = {SoundRecord{.name = "snd_sine", .fileName = "snd_sine.wav", .audioIndex = 0},
                                     SoundRecord{.name = "snd_ramp", .volume = 0.5f, .audioIndex = 1}},
                          .files = {writer::WaveFile(sine, 1, test::TEST_FREQUENCY),
                                    writer::WaveFile(ramp, 1, test::TEST_FREQUENCY)}}));
        Start();
    }

    // A period of 40 samples puts the peaks on samples.
    const std::vector<int16_t> sine = Sine(22050, 40.0, 0.5);
    // Sample i is i × 37 modulo 20,000, less 10,000: it climbs from -10,000 to 9,980 at i = 540,
    // then wraps to -9,983 at i = 541.
    const std::vector<int16_t> ramp = Ramp(1000, 37);
};

// The base case the other tests build on: at gain 1 the mixer must pass samples through unchanged.
TEST_F(AudioEngineTest, RenderedSamplesAreTheWavSamples)
{
    int32_t voice = Audio_PlaySimpleSound(0, 1.0f, false);
    EXPECT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_TRUE(Audio_Exists(voice));
    // The 500 frames past the sound's 22,050 are there for the silence check. Mixing them also
    // takes the source past its end, which is what makes the voice count as no longer playing.
    std::vector<float> out = Render(22050 + 500);
    // One 16-bit step is 1/32768, about 3e-5, so a limit of 1e-6 fails on a single sample that is
    // off by one.
    EXPECT_LT(Mismatch(out, sine, 1.0), 1e-6);
    EXPECT_EQ(Loudest(out, 22050), 0.0) << "silence once the sound has ended";
    EXPECT_FALSE(Audio_IsPlaying(voice)) << "its source has stopped";
    EXPECT_FALSE(Audio_IsPlaying(0));

    int32_t second = Audio_PlaySimpleSound(1, 1.0f, false);
    EXPECT_EQ(second, voice + 1) << "voice ids rise by one";
    EXPECT_LT(Mismatch(Render(1200), ramp, 0.5), 1e-6) << "the SOND volume is the gain";
}

TEST_F(AudioEngineTest, TwoVoicesMix)
{
    Audio_PlaySimpleSound(0, 1.0f, false);
    Audio_PlaySimpleSound(1, 1.0f, false);
    std::vector<float> out = Render(2000);
    double worst = 0.0;
    for (size_t i = 0; i < 2000; i++) {
        // After its 1,000 samples the ramp adds nothing and the sine goes on alone. At i = 10 the
        // sine is 0.5 and the ramp -9,630, so 0.5 - 0.5 × 9,630 / 32,768, about 0.353, is
        // expected.
        double expected = sine[i] / 32768.0 + (i < ramp.size() ? 0.5 * ramp[i] / 32768.0 : 0.0);
        worst = std::max(worst, std::fabs(out[i] - expected));
    }
    EXPECT_LT(worst, 1e-6);
}

// Sets a gain first on the sound's id and then on the voice's id. The two are kept apart and
// multiplied, so neither call overwrites the other.
TEST_F(AudioEngineTest, AGainSetAtOnceChangesThePlayingVoice)
{
    int32_t voice = Audio_PlaySimpleSound(0, 1.0f, true);
    EXPECT_NEAR(Loudest(Render(1000)), 0.5, 1e-3);
    Audio_SetSoundGain(0, 0.25f, 0);
    EXPECT_EQ(Audio_GetSoundGain(0), 0.25f);
    // Takes up the mixing pass in which the gain is still sliding. Without it the louder first
    // samples would set the peak measured next.
    Render(16);
    // The sine peaks at 0.5, so a sound gain of 0.25 gives 0.125. The voice gain of 2 below
    // doubles that to 0.25.
    EXPECT_NEAR(Loudest(Render(2000)), 0.125, 1e-3);

    Audio_SetSoundGain(voice, 2.0f, 0);
    EXPECT_EQ(Audio_GetSoundGain(voice), 2.0f) << "gains set at once are not clamped";
    Render(16);
    EXPECT_NEAR(Loudest(Render(2000)), 0.25, 1e-3) << "voice gain times sound gain";
}

TEST_F(AudioEngineTest, AFadeIsCountedInFramesOfTheRoomSpeed)
{
    // No room: 30 frames a second, so 1000 ms is 1000 / (1000 / 30) = 30.
    Audio_SetSoundGain(0, 0.0f, 1000);
    const CAudioSound* sound = Audio_GetSound(0);
    EXPECT_EQ(sound->gainFadeFrames, 30);
    // The step is the distance to go over the number of frames: (0 - 1) / 30.
    EXPECT_FLOAT_EQ(sound->gainFadeStep, -1.0f / 30.0f);
    EXPECT_EQ(sound->gain, 1.0f) << "the tick moves it";
    Audio_SetSoundGain(0, 1.0f, 0);
    EXPECT_EQ(sound->gainFadeFrames, 0) << "a change at once ends the fade";
    // At 30 frames a second 5 ms is only 0.15 of a frame, which must not become a fade of no
    // frames.
    Audio_SetSoundGain(0, 0.5f, 5);
    EXPECT_EQ(sound->gainFadeFrames, 1) << "at least one frame";
}

TEST_F(AudioEngineTest, PitchIsClamped)
{
    // Each row is the pitch asked for and the pitch kept. The limits are 256 and 0.0039 (about
    // 1/256), zero and negative pitches land on the lower one, and 2 lies inside and stays.
    const std::pair<float, float> rows[] = {{1000.0f, 256.0f}, {0.0f, 0.0039f}, {-5.0f, 0.0039f}, {2.0f, 2.0f}};
    for (auto [asked, kept] : rows) {
        Audio_SetSoundPitch(0, asked);
        EXPECT_EQ(Audio_GetSoundPitch(0), kept) << asked;
    }
    EXPECT_EQ(Audio_GetSoundPitch(7), 1.0f) << "no such sound";
}

// A soft stop only mutes the voice and marks it as stopping. Nothing here runs the engine's tick,
// so the half-stopped state can be looked at before the hard stop ends it.
TEST_F(AudioEngineTest, ASoftStopSilencesAtOnceAndLeavesTheSourceToTheTick)
{
    int32_t voice = Audio_PlaySimpleSound(0, 1.0f, true);
    Render(500);
    Audio_StopSound(voice);
    Render(16);
    EXPECT_EQ(Loudest(Render(2000)), 0.0);
    EXPECT_FALSE(Audio_IsPlaying(voice)) << "a stopping voice is not found by its id";
    // The voice is fetched by its slot, as its id no longer finds it. The record outlives the hard
    // stop below, so the same pointer can be checked again afterwards.
    CAudioVoice* held = Audio_VoiceAt(0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->stopping, 1);
    EXPECT_TRUE(held->active);
    EXPECT_EQ(HostAudio_SourceGetInt(Audio_SourceName(0), HostSourceInt::State), HOST_SOURCE_PLAYING);

    // With true the voice is freed within the call, without waiting for a tick: its source stops
    // and gives up its buffer.
    Audio_StopAll(true);
    EXPECT_FALSE(held->active);
    EXPECT_EQ(HostAudio_SourceGetInt(Audio_SourceName(0), HostSourceInt::State), HOST_SOURCE_STOPPED);
    EXPECT_EQ(HostAudio_SourceGetInt(Audio_SourceName(0), HostSourceInt::Buffer), 0) << "the voice let go";
}

TEST_F(AudioEngineTest, APausedVoiceIsSilentAndResumesWhereItWas)
{
    int32_t voice = Audio_PlaySimpleSound(0, 1.0f, false);
    std::vector<float> first = Render(1000);
    // Pauses by the sound's id, which reaches the voice playing that sound.
    Audio_PauseSound(0);
    EXPECT_TRUE(Audio_IsPaused(voice));
    EXPECT_TRUE(Audio_IsPlaying(voice)) << "a paused voice counts as playing";
    EXPECT_EQ(Loudest(Render(3000)), 0.0);
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPaused(voice));
    // The 3,000 frames rendered during the pause must not move the source, so the sine goes on at
    // sample 1,000 and not at 4,000.
    std::vector<int16_t> rest(sine.begin() + 1000, sine.begin() + 3000);
    EXPECT_LT(Mismatch(Render(2000), rest, 1.0), 1e-6);
}

TEST_F(AudioEngineTest, LengthAndStartOffset)
{
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(0), 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(1), 1000.0f / 22050.0f);
    EXPECT_EQ(Audio_GetSoundLength(9), -1.0f);

    // The sound is exactly one second long, so this asks for a position at its very end, the first
    // value that is refused.
    Audio_SetTrackPos(0, 1.0f);
    EXPECT_EQ(Audio_GetTrackPos(0), 0.0f) << "at the length: no change";
    Audio_SetTrackPos(AUDIO_QUEUE_BASE, 0.5f);
    EXPECT_NE(consoles.debug.text.find("Error: audio_sound_set_track_position not supported on sound queues.\n"),
              std::string::npos);
    Audio_SetTrackPos(0, 0.5f);
    EXPECT_EQ(Audio_GetTrackPos(0), 0.5f);

    // Half a second is 11,025 samples: later plays start there.
    int32_t voice = Audio_PlaySimpleSound(0, 1.0f, false);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(voice), 1.0f) << "a voice stands for its sound";
    // Takes up the fade-in of a sound that starts part of the way in. These 64 frames are played
    // too, so the comparison below begins at sample 11,025 + 64 = 11,089.
    Render(64);
    std::vector<int16_t> rest(sine.begin() + 11025 + 64, sine.end());
    // From there 10,961 samples remain, so the last 1,039 of these frames must be silent.
    std::vector<float> out = Render(12000);
    EXPECT_LT(Mismatch(out, rest, 1.0), 1e-6);
    EXPECT_EQ(Loudest(out, rest.size()), 0.0);
}

// Each play path has its own answer for failure, and callers can tell them apart: 0 for a sound
// that doesn't exist, -1 for an emitter that doesn't.
TEST_F(AudioEngineTest, PlayingWhatIsNoSound)
{
    EXPECT_EQ(Audio_PlaySimpleSound(7, 1.0f, false), 0) << "no such sound answers 0";
    EXPECT_NE(consoles.debug.text.find("Error: no sound exists for soundid 7\n"), std::string::npos);
    EXPECT_EQ(Audio_PlaySimpleSound(-1, 1.0f, false), 0);
    EXPECT_EQ(Audio_PlaySoundAt(7, 0, 0, 0, 100, 1000, 1, false, 1), 0);
    EXPECT_EQ(Audio_PlaySound(0, 0, false, 1.0f), -1) << "no emitter";
    // One id from each special range, with nothing created in it. The lookups must answer with
    // their defaults and not reach into an empty table.
    for (int32_t id : {AUDIO_BUFFER_SOUND_BASE, AUDIO_QUEUE_BASE, AUDIO_STREAM_BASE, AUDIO_VOICE_BASE + 99999}) {
        EXPECT_STREQ(Audio_GetName(id), "<undefined>") << id;
        EXPECT_FALSE(Audio_Exists(id)) << id;
        EXPECT_EQ(Audio_GetType(id), -1) << id;
    }
    EXPECT_EQ(Audio_System(), 1);
}

TEST_F(AudioEngineTest, APlayAtAPlaceIsHeardThroughTheDistanceModel)
{
    EXPECT_EQ(HostAudio_GetDistanceModel(), HOST_DISTANCE_INVERSE) << "set when the engine starts";
    // Inverse distance: gain = reference / (reference + factor × (d - reference)).
    int32_t voice = Audio_PlaySoundAt(0, 0.0f, 0.0f, 400.0f, 100.0f, 100000.0f, 1.0f, false, 1.0f);
    EXPECT_GT(voice, AUDIO_VOICE_BASE);
    // At distance 400 with reference 100 and factor 1 the gain is 100 / (100 + 300) = 0.25, which
    // brings the sine's peak of 0.5 down to 0.125.
    EXPECT_NEAR(Loudest(Render(2000)), 0.5 * 100.0 / 400.0, 0.01);
}

TEST_F(AudioEngineTest, ASoundOnAnEmitterTakesItsGainAndLeavesItWhenFreed)
{
    // Puts the emitter straight into the engine's list. Its index there, 0, is the emitter id
    // passed to Audio_PlaySound.
    AudioEngine.emitters.push_back(std::make_unique<CAudioEmitter>());
    CAudioEmitter* emitter = AudioEngine.emitters.back().get();
    EXPECT_EQ(Audio_PlaySound(0, 0, false, 1.0f), -1) << "an emitter that is not active";
    EXPECT_NE(consoles.debug.text.find("Audio_PlaySound Attempting to play sound on inactive emitter 0\n"),
              std::string::npos);

    emitter->active = true;
    emitter->gain = 0.5f;
    emitter->falloffReference = 1.0f;
    int32_t voice = Audio_PlaySound(0, 0, true, 1.0f);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    ASSERT_EQ(emitter->voices.size(), 1u);
    CAudioVoice* held = emitter->voices[0];
    EXPECT_EQ(held->emitter, emitter);
    EXPECT_NEAR(Loudest(Render(2000)), 0.25, 1e-3) << "sound gain times emitter gain";

    Audio_StopAll(true);
    // Freeing the voice clears its entry and leaves the list's length alone, so index 0 can still
    // be read here.
    EXPECT_EQ(emitter->voices[0], nullptr) << "a freed voice leaves its emitter";
    EXPECT_EQ(held->emitter, nullptr);
    // Done only once the voice has let go, since clearing the list destroys the emitter that the
    // voice pointed to.
    AudioEngine.emitters.clear();
}

// Voice ids rise for the whole process: a new run of the engine goes on
// counting.
TEST_F(AudioEngineTest, VoiceIdsKeepRisingAcrossARestart)
{
    int32_t before = Audio_PlaySimpleSound(0, 1.0f, false);
    Audio_StopAll(true);
    // Closes the first run in the same order as the fixture's TearDown, which later closes the
    // second run.
    Sound_Quit();
    Sound_Shutdown();
    ASSERT_TRUE(Read({.sounds = {SoundRecord{.name = "again"}}, .files = {writer::WaveFile(ramp, 1, 22050)}}));
    Start();
    // Exactly one more: neither the hard stop nor the restart uses up an id.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0f, false), before + 1);
}

} // namespace
