// The older sound layer on the loopback device: slots of four sources
// played in turn, volumes reached at the next tick, and the media player's
// MP3 music (a 0.6 s mono 22,050 Hz sine made once with sox and lame).
#include "SoundTestSupport.h"

#include "Files/Function/Function_ResourceMisc.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sound/Sound_Mp3.h"
#include "tests/Files/Function/BuiltinTestSupport.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace test;

namespace {

// Opened as binary, since text mode on Windows would alter line ends in the data. A missing file
// fails the test here by name and not later as a decoding problem.
std::vector<uint8_t> Fixture(const std::string& name)
{
    std::ifstream in(std::string(SOUND_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the fixture decodes to.
std::vector<int16_t> DecodeMp3(const std::vector<uint8_t>& bytes)
{
    // Gives the tests a reference: what the device renders is compared with these samples. The
    // rate and channel checks matter because a resampled or mixed-down signal would not match
    // sample by sample.
    Mp3Decoder decoder;
    std::string problem;
    EXPECT_TRUE(decoder.Open(bytes, &problem)) << problem;
    EXPECT_EQ(decoder.Rate(), TEST_FREQUENCY);
    EXPECT_EQ(decoder.Channels(), 1);
    std::vector<int16_t> samples;
    // Read counts in bytes: a full block is 2,000 bytes for 1,000 samples, hence the division by
    // 2. An answer of 0 ends the loop.
    int16_t block[1000];
    while (size_t got = decoder.Read(reinterpret_cast<uint8_t*>(block), sizeof block))
        samples.insert(samples.end(), block, block + got / 2);
    return samples;
}

// Calls a built-in with Real arguments; answers its Real result.
double Call(void (*builtin)(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*), std::vector<double> reals)
{
    std::vector<ScriptValue> args;
    for (double real : reals)
        args.push_back(MakeReal(real));
    // A value that the built-ins under test do not answer, so a call that leaves its result unset
    // is not mistaken for 0 or 1.
    ScriptValue result = MakeReal(-99.0);
    builtin(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result.real;
}

class LegacySoundTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // The older built-ins do nothing while the new-audio option is on, so it has to be off for
        // nearly every test here.
        GameOptions.NewAudio = false;
        RunSettings.HeadlessNoDialogs = true;
        // Both names hold the same bytes, so tests tell the two pieces of music apart by
        // Sound_MusicName and not by ear.
        WriteBytes(roots.game + "theme.mp3", mp3);
        WriteBytes(roots.game + "other.mp3", mp3);
    }

    // Reads the chunks with the legacy readers and starts the device.
    void Load(const std::vector<writer::SoundRecord>& sounds, const std::vector<std::vector<uint8_t>>& files)
    {
        // Builds a game file in memory and runs it through the real readers, first the sound
        // records, then the audio data, then the device. The bytes are kept in the fixture's file
        // member, so the view does not point at a local that ends with this call.
        SoundChunks chunks;
        for (const auto& sound : sounds)
            chunks.sounds.emplace_back(sound);
        for (const auto& bytes : files)
            chunks.files.emplace_back(bytes);
        writer::Container container;
        writer::WriteSounds(container, chunks.sounds);
        writer::WriteAudio(container, chunks.files);
        file = container.Finish();
        GameDataView view(file.data(), file.size());
        uint32_t offset = 0, length = 0;
        ASSERT_TRUE(FindChunk(file, "SOND", &offset, &length));
        ASSERT_TRUE(Sound_Init(view, offset, length));
        ASSERT_TRUE(FindChunk(file, "AUDO", &offset, &length));
        ASSERT_TRUE(Wave_Init(view, offset, length));
        Start();
    }

    // A sound holds only a slot number; the slot owns the hardware sound. The sound must have a
    // slot. The result is null when that slot has no sample data.
    HardwareSound* SoundOf(int32_t index) { return Sound_GetSlot(Sound_Get(index)->slot)->sound.get(); }

    static int32_t Offset(uint32_t source) { return HostAudio_SourceGetInt(source, HostSourceInt::SampleOffset); }
    static bool SourcePlaying(uint32_t source)
    {
        return HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PLAYING;
    }

    FileRoots roots;
    const std::vector<uint8_t> mp3 = Fixture("theme.mp3");
    const std::vector<int16_t> sine = Sine(11025, 40.0, 0.5);
};

// The record points at audio file 0, so the wave has to be the first file given to Load.
writer::SoundRecord Effect(const char* file, int32_t kind = 0)
{
    return {.name = file, .kind = kind, .fileName = file, .group = 1, .audioIndex = 0};
}

// No audio data is named: music is found by file name in the game directory. The extension is cut
// at the first dot, so theme.mid gives .mid.
writer::SoundRecord Music(const char* file, int32_t kind = 1)
{
    std::string name = file;
    return {.name = name, .kind = kind, .extension = name.substr(name.find('.')), .fileName = name, .group = 0};
}

TEST_F(LegacySoundTest, TheFifthPlayRestartsTheFirstSource)
{
    Load({Effect("shot.wav")}, {writer::WaveFile(sine, 1, TEST_FREQUENCY)});
    EXPECT_TRUE(consoles.debug.text.find("Sound_Init()\n") != std::string::npos);
    HardwareSound* sound = SoundOf(0);
    ASSERT_NE(sound, nullptr) << "a preloaded sound has its slot after the prepare chain";
    // After the loop the four sources stand at 4,000, 3,000, 2,000 and 1,000 frames. The sine has
    // 11,025, so none has ended, and the fifth play has to take a source that is still playing.
    for (int i = 0; i < 4; i++) {
        Call(F_SoundPlay, {0});
        Render(1000);
    }
    // Source i started 1000 × (4 - i) frames ago.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(Offset(sound->sources[i]), 1000 * (4 - i)) << i;
    Call(F_SoundPlay, {0});
    EXPECT_EQ(Offset(sound->sources[0]), 0) << "the fifth play restarts the first source";
    EXPECT_EQ(Offset(sound->sources[1]), 3000);
    EXPECT_EQ(sound->nextSource, 1);
    EXPECT_EQ(Call(F_SoundIsPlaying, {0}), 1.0);
    Call(F_SoundStop, {0});
    EXPECT_EQ(Call(F_SoundIsPlaying, {0}), 0.0);
}

TEST_F(LegacySoundTest, AVolumeIsReachedAtTheNextTick)
{
    Load({Effect("shot.wav")}, {writer::WaveFile(sine, 1, TEST_FREQUENCY)});
    HardwareSound* sound = SoundOf(0);
    Call(F_SoundLoop, {0});
    SoundTick();
    Call(F_SoundVolume, {0, 0.5});
    EXPECT_FLOAT_EQ(sound->volume, 1.0f) << "not at once";
    EXPECT_LT(Mismatch(Render(400), sine, 1.0), 1e-4);
    SoundTick();
    EXPECT_FLOAT_EQ(sound->volume, 0.5f);
    EXPECT_FLOAT_EQ(HostAudio_SourceGetFloat(sound->sources[0], HostSourceFloat::Gain), 0.5f);
    Render(1500); // OpenAL Soft moves to a new gain over 1,000 samples
    // A volume of 0.5 on a sine at half scale peaks at 0.25.
    EXPECT_NEAR(Loudest(Render(400)), 0.25, 1e-3);

    // A fade over 100 ms at 30 frames a second takes three ticks.
    Call(F_SoundFade, {0, 0.2, 100});
    SoundTick();
    SoundTick();
    EXPECT_NEAR(sound->volume, 0.3f, 1e-6);
    SoundTick();
    EXPECT_NEAR(sound->volume, 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(static_cast<float>(Sound_Get(0)->volume), 0.5f) << "a fade leaves the sound's own volume";

    // The global volume multiplies the sound's own: 0.5 × 1.0 gives a source gain of 0.5.
    Call(F_SoundGlobalVolume, {0.5});
    Call(F_SoundVolume, {0, 1.0});
    SoundTick();
    EXPECT_FLOAT_EQ(HostAudio_SourceGetFloat(sound->sources[0], HostSourceFloat::Gain), 0.5f);
}

TEST_F(LegacySoundTest, MidiPlaysTheMp3OfTheSameName)
{
    Load({Music("theme.mid"), Music("theme.MIDI"), Music("other.mp3")}, {});
    EXPECT_EQ(Sound_MusicAlias(), 0);
    Call(F_SoundPlay, {0});
    EXPECT_EQ(Sound_MusicName(), "theme.mp3");
    EXPECT_EQ(Sound_MusicAlias(), 1);
    EXPECT_EQ(Call(F_SoundIsPlaying, {0}), 1.0);
    EXPECT_EQ(Sound_MusicStatus(), "playing");
    std::vector<int16_t> decoded = DecodeMp3(mp3);
    // Only half of the file is rendered, so the music is still playing when the next play arrives.
    // Music that had ended would not be closed by it, and the alias number would go up.
    std::vector<float> out = Render(static_cast<int32_t>(decoded.size() / 2));
    EXPECT_LT(Mismatch(out, decoded, 1.0), 1e-4) << "the decoded MP3 plays";
    EXPECT_GT(Loudest(out), 0.4);

    // A second play stops and closes the first: the counter returns to 0
    // before the next file opens as MediaFile1.
    Call(F_SoundPlay, {1});
    EXPECT_EQ(Sound_MusicName(), "theme.mp3");
    EXPECT_EQ(Sound_MusicAlias(), 1);
    Call(F_SoundPlay, {2});
    EXPECT_EQ(Sound_MusicName(), "other.mp3");
    EXPECT_EQ(Sound_MusicAlias(), 1);
    EXPECT_EQ(Call(F_SoundIsPlaying, {1}), 0.0) << "the music is no longer theme.MIDI's";
    Call(F_SoundStop, {2});
    EXPECT_EQ(Sound_MusicAlias(), 0);
    EXPECT_EQ(Sound_MusicName(), "");
    EXPECT_EQ(Loudest(Render(2000)), 0.0);
}

TEST_F(LegacySoundTest, StoppingMusicThatHasEndedLeavesItsAliasOpen)
{
    Load({Music("theme.mp3"), Music("other.mp3", 3)}, {});
    Call(F_SoundPlay, {0});
    std::vector<int16_t> decoded = DecodeMp3(mp3);
    // The extra 4,000 frames carry playback beyond the end of the file, so the status turns to
    // stopped by itself, without a stop call.
    Render(static_cast<int32_t>(decoded.size()) + 4000);
    ASSERT_EQ(Sound_MusicStatus(), "stopped");
    EXPECT_EQ(Call(F_SoundIsPlaying, {0}), 0.0);
    // With nothing left to refill the worker has ended: at most the period
    // it was in when the music stopped is still counted.
    int64_t periods = Sound_MusicPeriods();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_LE(Sound_MusicPeriods(), periods + 1);
    Call(F_SoundStop, {0});
    EXPECT_EQ(Sound_MusicAlias(), 1) << "only playing or paused music is stopped and closed";
    Call(F_SoundPlay, {1});
    EXPECT_EQ(Sound_MusicAlias(), 2) << "the next play opens the next alias";
    EXPECT_EQ(Sound_MusicStatus(), "playing");
    // Although two aliases were opened, stopping everything brings the counter back to 0.
    Call(F_SoundStopAll, {});
    EXPECT_EQ(Sound_MusicAlias(), 0);
}

TEST_F(LegacySoundTest, LoopingMusicGoesOnWhileTheWorkerRefills)
{
    Load({Music("theme.mp3")}, {});
    Call(F_SoundLoop, {0});
    std::vector<int16_t> decoded = DecodeMp3(mp3);
    // Three times the file, rendered in pieces the worker keeps up with.
    std::vector<float> out;
    for (int piece = 0; piece < 40; piece++) {
        int64_t seen = Sound_MusicPeriods();
        // Rendering runs faster than real time, while the worker refills on its own thread. Each
        // piece therefore waits until two more periods have been counted, for at most 400 × 2 ms =
        // 0.8 s, so that a stuck worker fails the test and does not hang it.
        for (int wait = 0; wait < 400 && Sound_MusicPeriods() < seen + 2; wait++)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::vector<float> part = Render(1000);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(Sound_MusicStatus(), "playing");
    // Only whole copies of the file are compared. A gap where the loop joins would shift every
    // later copy and show as a mismatch.
    for (size_t from = 0; from + decoded.size() <= out.size(); from += decoded.size())
        EXPECT_LT(Mismatch(out, decoded, 1.0, from), 1e-4) << from;
}

TEST_F(LegacySoundTest, MissingOrDamagedMusicIsLogged)
{
    // An MP3 frame starts with eleven set bits. A run of 0x55 bytes never has two set bits side by
    // side, so the decoder finds no frame to open.
    WriteBytes(roots.game + "broken.mp3", std::vector<uint8_t>(3000, 0x55));
    Load({Music("absent.mp3"), Music("broken.mp3")}, {});
    Call(F_SoundPlay, {0});
    EXPECT_NE(consoles.debug.text.find("error opening mp3 file absent.mp3 - "), std::string::npos);
    Call(F_SoundPlay, {1});
    EXPECT_NE(consoles.debug.text.find("error opening mp3 file broken.mp3 - "), std::string::npos);
    EXPECT_EQ(Sound_MusicStatus(), "stopped");
}

TEST_F(LegacySoundTest, BackgroundWavFromTheDataHasNoDataButAddedFromAFileItHas)
{
    std::vector<uint8_t> wave = writer::WaveFile(sine, 1, TEST_FREQUENCY);
    Load({Effect("bgm.wav", 1)}, {wave});
    SoundSlot* slot = Sound_GetSlot(Sound_Get(0)->slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->kind, 1);
    // The slot exists and keeps its kind, but has no hardware sound. Code that reaches a sound
    // through its slot has to allow for null, and playing it is merely silent.
    EXPECT_EQ(slot->sound, nullptr);
    Call(F_SoundPlay, {0});
    EXPECT_EQ(Loudest(Render(500)), 0.0);

    WriteBytes(roots.game + "bgm.wav", wave);
    int32_t added = Sound_Add("bgm.wav", 1, true);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Sound_GetName(added), "bgm.wav");
    EXPECT_NE(Sound_GetSlot(Sound_Get(added)->slot)->sound, nullptr);
    Call(F_SoundPlay, {static_cast<double>(added)});
    EXPECT_LT(Mismatch(Render(500), sine, 1.0), 1e-4);
    // The failed add still uses up index 2, so later sounds do not move into its place;
    // Sound_Exists is what tells that nothing is there.
    EXPECT_EQ(Sound_Add("no_such.wav", 0, true), -1);
    EXPECT_EQ(Sound_GetName(2), "no_such.wav") << "a failed add keeps its index and name";
    EXPECT_FALSE(Sound_Exists(2));
}

TEST_F(LegacySoundTest, TheSoundResourceBuiltInsWorkOnTheOlderTable)
{
    std::vector<uint8_t> wave = writer::WaveFile(sine, 1, TEST_FREQUENCY);
    Load({Effect("shot.wav")}, {wave});
    WriteBytes(roots.game + "added.wav", wave);
    RunErrorCapture errors;
    EXPECT_EQ(CallRoutine(F_SoundAdd, {S("added.wav"), R(1), R(0.5)}).Real(), 1);
    EXPECT_EQ(CallRoutine(F_SoundGetName, {R(1)}).Text(), "added.wav");
    EXPECT_EQ(CallRoutine(F_SoundExists, {R(1)}).Real(), 1);
    EXPECT_EQ(CallRoutine(F_SoundGetKind, {R(1)}).Real(), 1);
    EXPECT_EQ(CallRoutine(F_SoundGetPreload, {R(1)}).Real(), 1) << "preload is on at 0.5";
    EXPECT_GE(Sound_Get(1)->slot, 0);
    (void)CallRoutine(F_SoundDiscard, {R(1)});
    // Discarding gives up the slot (-1) but keeps the sound's record, which is why restoring can
    // give it a slot again.
    EXPECT_EQ(Sound_Get(1)->slot, -1);
    (void)CallRoutine(F_SoundRestore, {R(1)});
    EXPECT_GE(Sound_Get(1)->slot, 0);

    // A file that cannot be found answers 0 and raises no script error; the error below is kept
    // for an index that does not exist.
    EXPECT_EQ(CallRoutine(F_SoundReplace, {R(1), S("no_such.wav"), R(0), R(0)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_SoundReplace, {R(0), S("added.wav"), R(0), R(0)}).Real(), 1);
    EXPECT_EQ(CallRoutine(F_SoundGetPreload, {R(0)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_SoundDelete, {R(0)}).Real(), 1);
    EXPECT_EQ(CallRoutine(F_SoundExists, {R(0)}).Real(), 0);
    // Asking about a deleted sound is allowed: the kind is -1 and nothing is reported. Deleting it
    // again is an error.
    EXPECT_EQ(CallRoutine(F_SoundGetKind, {R(0)}).Real(), -1);
    EXPECT_EQ(errors.Reported(), "");
    (void)CallRoutine(F_SoundDelete, {R(0)});
    EXPECT_TRUE(errors.Saw("Trying to delete non-existing sound."));
    (void)CallRoutine(F_SoundReplace, {R(7), S("added.wav"), R(0), R(0)});
    EXPECT_TRUE(errors.Saw("Trying to replace non-existing sound."));
}

TEST_F(LegacySoundTest, WithTheNewAudioOptionTheBuiltInsDoNothing)
{
    Load({Effect("shot.wav")}, {writer::WaveFile(sine, 1, TEST_FREQUENCY)});
    RunErrorCapture errors;
    GameOptions.NewAudio = true;
    Call(F_SoundPlay, {0});
    EXPECT_EQ(Loudest(Render(500)), 0.0);
    EXPECT_FALSE(errors.Saw("Sound does not exist."));
    // Index 7 does not exist, so the error shows that the built-in ran at all in spite of the
    // option.
    Call(F_Sound3dSetting, {7, 0, 0, 0});
    EXPECT_TRUE(errors.Saw("Sound does not exist.")) << "the 3d setters always run";
    GameOptions.NewAudio = false;
    // Without this the message from the 3D setter would still be there and spoil the next check.
    errors.Clear();
    // With the option off, asking whether a missing sound plays quietly answers 0, while setting
    // its volume reports the error.
    EXPECT_EQ(Call(F_SoundIsPlaying, {7}), 0.0);
    EXPECT_FALSE(errors.Saw("Sound does not exist."));
    Call(F_SoundVolume, {7, 0.5});
    EXPECT_TRUE(errors.Saw("Sound does not exist."));
}

} // namespace
