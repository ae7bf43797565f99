// The audio and CD built-ins called by id through CallBuiltin, as compiled
// code calls them, on the audio engine playing into OpenAL Soft's loopback
// device: the game's own calls, the checked built-ins, emitters, the
// listener and its maps, and the built-ins that only answer.
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Support/Support_DsMap.h"

#include "BuiltinTestSupport.h"
#include "SoundTestSupport.h"

#include <vector>

namespace {

using test::AudioFixture;
using test::R;
using writer::SoundRecord;

// Builds the built-in table and starts the engine with two sounds for each test. The helpers call
// by name and release what they get, so a test can compare plain doubles and strings.
class SoundBuiltinTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
        {
            test::ConsoleCapture quiet; // the group names InitKVLFunctions writes
            // The table is emptied before it is filled, so registration does not depend on what
            // ran earlier. The capture lasts just for this block, which keeps the group names out
            // of the tests' text.
            FreeBuiltins();
            InitKVLFunctions();
        }
        // A looping sine at half scale (sound 0) and a second sound.
        ASSERT_TRUE(Read({.sounds = {SoundRecord{.name = "snd_hum", .audioIndex = 0},
                                     SoundRecord{.name = "snd_other", .volume = 0.5f, .audioIndex = 1}},
                          .files = {writer::WaveFile(test::Sine(4000, 40.0, 0.5), 1, test::TEST_FREQUENCY),
                                    writer::WaveFile(test::Sine(4000, 40.0, 0.5), 1, test::TEST_FREQUENCY)}}));
        // The engine starts after the sounds have been read. The sine's peak of 0.5 is the level
        // that the loudness checks scale.
        Start();
    }

    void TearDown() override
    {
        // The built-ins go before the audio fixture below them is taken down.
        FreeBuiltins();
        AudioFixture::TearDown();
    }

    // Calls a built-in by name through CallBuiltin; the arguments are
    // released afterwards and the result is owned by the caller.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args = {})
    {
        return test::CallBuiltinNamed(name, std::move(args));
    }

    // The Real a built-in answers (a failed expectation for another kind).
    static double Real(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue result = Call(name, std::move(args));
        EXPECT_EQ(result.kind, VALUE_REAL) << name;
        // The real is read just when the kind is right. Otherwise -12345 stands in, a value that
        // no test expects, so the caller's comparison fails as well.
        double value = result.Kind() == VALUE_REAL ? result.real : -12345.0;
        ReleaseValue(&result);
        return value;
    }

    // The text of the String a built-in answers.
    static std::string Text(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue result = Call(name, std::move(args));
        EXPECT_EQ(result.kind, VALUE_STRING) << name;
        // The text is copied before the result is released, because str belongs to the result. A
        // null str becomes "(none)", since a std::string must not be built from a null pointer.
        std::string text = result.Kind() == VALUE_STRING && result.str != nullptr ? result.str : "(none)";
        ReleaseValue(&result);
        return text;
    }

    // The Real under `key` of map `id`, NaN when there is none.
    static double MapReal(int32_t id, const char* key)
    {
        CDS_Map* map = DS_Map_Get(id);
        // NaN equals nothing, not even itself, so a missing map or key fails any EXPECT_EQ on the
        // answer.
        if (map == nullptr)
            return std::nan("");
        ScriptValue k = MakeString(key);
        const DsMapEntry* entry = map->Find(k);
        // The key was needed for the search alone; the entry found belongs to the map and stays
        // valid after this release.
        ReleaseValue(&k);
        return entry != nullptr && entry->value.Kind() == VALUE_REAL ? entry->value.real : std::nan("");
    }
};

// What the game calls: play, ask, fade and stop.
TEST_F(SoundBuiltinTest, TheGamesCallsPlayFadeAndStopASound)
{
    test::RunErrorCapture errors; // what the calls report
    // The last argument asks for looping, which keeps the voice sounding through the renders
    // below. The id lies above AUDIO_VOICE_BASE, and that is how one built-in can take either a
    // voice or a sound.
    double voice = Real("audio_play_sound", {R(0), R(10), R(1)});
    EXPECT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_EQ(Real("audio_is_playing", {R(voice)}), 1.0);
    EXPECT_EQ(Real("audio_is_playing", {R(0)}), 1.0) << "a sound plays while a voice of it plays";
    EXPECT_EQ(Real("audio_is_playing", {R(1)}), 0.0);
    EXPECT_NEAR(Loudest(Render(2000)), 0.5, 1e-3);

    EXPECT_EQ(Real("audio_sound_gain", {R(0), R(0.5), R(0)}), 0.0) << "no answer of its own";
    // A few frames are rendered and thrown away so that the change of level is over before the
    // peak is measured. The expected peak is then 0.5 * 0.5 = 0.25.
    Render(16);
    EXPECT_NEAR(Loudest(Render(2000)), 0.25, 1e-3);

    // Stopping has two steps: the voice is marked and its id no longer answers, then SoundTick
    // stops the source. That is why sound 0 is asked about after the tick.
    Call("audio_stop_sound", {R(voice)});
    EXPECT_EQ(Real("audio_is_playing", {R(voice)}), 0.0) << "a stopping voice is not found by its id";
    Render(16);
    EXPECT_EQ(Loudest(Render(2000)), 0.0);
    SoundTick();
    EXPECT_EQ(Real("audio_is_playing", {R(0)}), 0.0) << "the tick stopped its source";
    // A voice id ends with its voice, while the id of the sound stays valid.
    EXPECT_EQ(Real("audio_exists", {R(voice)}), 0.0);
    EXPECT_EQ(Real("audio_exists", {R(0)}), 1.0);
    EXPECT_FALSE(errors.Saw("Illegal"));
}

TEST_F(SoundBuiltinTest, CheckedBuiltinsReportAWrongCallAndDoNothing)
{
    test::RunErrorCapture errors; // what the calls report
    // args is not const because each case gives its values away: the call releases them, so a case
    // can be run once.
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* report;
        double result;
    };
    // Both checked built-ins want reals: a string is refused, and so is the int32 in the third
    // case although it is a number. On an error audio_play_sound answers -1 and
    // audio_group_set_gain answers 0.
    std::vector<Case> cases;
    cases.push_back({"audio_play_sound", {R(0), R(1)}, "Illegal argument count", -1.0});
    cases.push_back({"audio_play_sound", {R(0), MakeString("1"), R(0)}, "Illegal argument type", -1.0});
    cases.push_back({"audio_play_sound", {R(0), R(1), MakeInt32(0)}, "Illegal argument type", -1.0});
    cases.push_back({"audio_group_set_gain", {R(0), R(0.5)}, "Illegal argument count", 0.0});
    cases.push_back({"audio_group_set_gain", {R(0), MakeString("0.5"), R(0)}, "Illegal argument type", 0.0});
    for (Case& c : cases) {
        // Cleared for each case, so that an equal report from the case before cannot count.
        errors.Clear();
        EXPECT_EQ(Real(c.name, std::move(c.args)), c.result) << c.name;
        EXPECT_TRUE(errors.Saw(c.report)) << c.name << " " << c.report;
    }
    EXPECT_EQ(Audio_VoiceCount(), 0) << "nothing played";
    // The rejected calls asked for 0.5, so a gain still at 1 shows that they stopped before
    // changing anything.
    EXPECT_EQ(Audio_GetSound(0)->gain, 1.0f) << "no gain changed";

    errors.Clear();
    // A correct call follows, to show that the checks let it through. Sound 1 starts at 0.5, so
    // 0.25 on both sounds is a change for each.
    Real("audio_group_set_gain", {R(0), R(0.25), R(0)});
    EXPECT_EQ(Audio_GetSound(0)->gain, 0.25f);
    EXPECT_EQ(Audio_GetSound(1)->gain, 0.25f) << "every sound of group 0";
    EXPECT_FALSE(errors.Saw("Illegal"));
}

TEST_F(SoundBuiltinTest, UncheckedArgumentsReadAsNumbers)
{
    test::RunErrorCapture errors; // what the calls report
    // A string id is not checked: it reads as 0, and sound 0 changes.
    Call("audio_sound_gain", {MakeString("1"), R(0.75), R(0)});
    EXPECT_EQ(Audio_GetSound(0)->gain, 0.75f);
    // If the text "1" were turned into a number, this sound would have taken the 0.75.
    EXPECT_EQ(Audio_GetSound(1)->gain, 0.5f);
    // Ids are rounded to the nearest, halves to even.
    Call("audio_sound_pitch", {R(0.5), R(2)});
    // 0.5 is halfway between 0 and 1 and goes to the even 0, so the pitch lands on sound 0.
    EXPECT_EQ(Real("audio_sound_get_pitch", {R(0)}), 2.0);
    Call("audio_sound_pitch", {R(0.7), R(1000)});
    // 0.7 rounds to sound 1, and the pitch of 1000 is held to the upper limit of 256.
    EXPECT_EQ(Real("audio_sound_get_pitch", {R(1)}), 256.0);
    EXPECT_EQ(Real("audio_sound_get_pitch", {R(9)}), 1.0) << "no such sound";
    EXPECT_FALSE(errors.Saw("incorrect type"));
}

TEST_F(SoundBuiltinTest, QueriesOnSounds)
{
    EXPECT_EQ(Text("audio_get_name", {R(1)}), "snd_other");
    // No stream is open, so the first stream id names nothing.
    EXPECT_EQ(Text("audio_get_name", {R(AUDIO_STREAM_BASE)}), "<undefined>");
    EXPECT_EQ(Real("audio_get_type", {R(0)}), 0.0);
    EXPECT_EQ(Real("audio_get_type", {R(5)}), -1.0);
    // The length is samples over frequency: 4000 / 22050, about 0.18 seconds.
    EXPECT_NEAR(Real("audio_sound_length", {R(0)}), 4000.0 / 22050.0, 1e-6);
    EXPECT_EQ(Real("audio_sound_get_gain", {R(1)}), 0.5);
    EXPECT_EQ(Real("audio_system"), 1.0);

    double voice = Real("audio_play_sound", {R(1), R(1), R(0)});
    EXPECT_EQ(Text("audio_get_name", {R(voice)}), "snd_other") << "a voice stands for its sound";
    Call("audio_pause_sound", {R(voice)});
    EXPECT_EQ(Real("audio_is_paused", {R(voice)}), 1.0);
    Call("audio_resume_all");
    // Paused by voice but asked by sound, so the resumed state has to be visible through the sound
    // id too.
    EXPECT_EQ(Real("audio_is_paused", {R(1)}), 0.0);
    Call("audio_stop_all");
    EXPECT_EQ(Real("audio_is_playing", {R(voice)}), 0.0);

    Call("audio_channel_num", {R(1)});
    // The request for 1 is raised to the minimum of 2.
    EXPECT_EQ(Audio_GetChannelCount(), 2) << "at least two voices";
}

TEST_F(SoundBuiltinTest, EmittersAreReusedWithTheirSettings)
{
    // The first eight ids are handed out in order and fill the table without growing it.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(Real("audio_emitter_create"), i);
    EXPECT_EQ(AudioEngine.emitters.size(), 8u);
    EXPECT_EQ(Real("audio_emitter_create"), 8.0) << "the ninth grows the table";
    EXPECT_EQ(AudioEngine.emitters.size(), 16u);

    // Values that differ from the defaults are set before the free, so that the reused slot can be
    // seen to keep them.
    Call("audio_emitter_position", {R(0), R(10), R(20), R(30)});
    Call("audio_emitter_velocity", {R(0), R(1), R(2), R(3)});
    Call("audio_emitter_gain", {R(0), R(0.5)});
    Call("audio_emitter_free", {R(0)});
    EXPECT_EQ(Real("audio_emitter_exists", {R(0)}), 0.0);
    EXPECT_EQ(Real("audio_emitter_create"), 0.0) << "the freed slot comes first";
    EXPECT_EQ(Real("audio_emitter_exists", {R(0)}), 1.0);
    const std::pair<const char*, double> kept[] = {
        {"audio_emitter_get_x", 10},     {"audio_emitter_get_y", 20},    {"audio_emitter_get_z", 30},
        {"audio_emitter_get_vx", 1},     {"audio_emitter_get_vy", 2},    {"audio_emitter_get_vz", 3},
        {"audio_emitter_get_gain", 0.5}, {"audio_emitter_get_pitch", 1},
    };
    // The pitch was never set, so its 1 is the default; the other values come from before the
    // free.
    for (auto [name, value] : kept)
        EXPECT_EQ(Real(name, {R(0)}), value) << name;

    Call("audio_emitter_gain", {R(0), R(-1)});
    EXPECT_EQ(Real("audio_emitter_get_gain", {R(0)}), 0.5) << "a negative gain is ignored";
    // Ids that name no emitter answer the defaults.
    for (double id : {20.0, -1.0}) {
        EXPECT_EQ(Real("audio_emitter_get_gain", {R(id)}), 0.0);
        EXPECT_EQ(Real("audio_emitter_get_pitch", {R(id)}), 1.0);
        EXPECT_EQ(Real("audio_emitter_get_x", {R(id)}), 0.0);
        EXPECT_EQ(Real("audio_emitter_get_listener_mask", {R(id)}), 1.0);
        EXPECT_EQ(Real("audio_emitter_exists", {R(id)}), 0.0);
    }
    EXPECT_EQ(Real("audio_play_sound_on", {R(20), R(0), R(0), R(1)}), -1.0);
}

TEST_F(SoundBuiltinTest, ASoundPlayedOnAnEmitterIsPlacedByIt)
{
    double emitter = Real("audio_emitter_create");
    Call("audio_emitter_position", {R(emitter), R(0), R(0), R(400)});
    double voice = Real("audio_play_sound_on", {R(emitter), R(0), R(1), R(1)});
    EXPECT_GT(voice, AUDIO_VOICE_BASE);
    // The distance is 400 and the emitter's starting reference distance 100, so the inverse model
    // scales the peak by 100 / 400: 0.5 becomes 0.125.
    EXPECT_NEAR(Loudest(Render(2000)), 0.5 * 100.0 / 400.0, 1e-3);
    // With the reference distance raised to 400 the emitter stands exactly at it, so nothing is
    // taken off and the peak returns to 0.5. The voice already playing must follow the change.
    Call("audio_emitter_falloff", {R(emitter), R(400), R(100000), R(1)});
    Render(16);
    EXPECT_NEAR(Loudest(Render(2000)), 0.5, 1e-3);

    double at = Real("audio_play_sound_at", {R(1), R(0), R(0), R(200), R(100), R(100000), R(1), R(0), R(1)});
    EXPECT_GT(at, voice);
    // A missing sound answers 0 here, whereas audio_play_sound_on answers -1 for a missing
    // emitter.
    EXPECT_EQ(Real("audio_play_sound_at", {R(9), R(0), R(0), R(0), R(100), R(1000), R(1), R(0), R(1)}), 0.0);
}

TEST_F(SoundBuiltinTest, TheListenerAndItsMaps)
{
    Call("audio_listener_position", {R(1), R(2), R(3)});
    // Index 1 names no listener, so the 7s must not appear in the map read below.
    Call("audio_listener_set_position", {R(1), R(7), R(7), R(7)});
    Call("audio_listener_set_velocity", {R(0), R(4), R(5), R(6)});
    Call("audio_listener_orientation", {R(0), R(0), R(-1), R(0), R(1), R(0)});
    double data = Real("audio_listener_get_data", {R(0)});
    ASSERT_GE(data, 0.0);
    const std::pair<const char*, double> values[] = {
        {"x", 1},        {"y", 2},        {"z", 3},         {"vx", 4},   {"vy", 5},   {"vz", 6},
        {"lookat_x", 0}, {"lookat_y", 0}, {"lookat_z", -1}, {"up_x", 0}, {"up_y", 1}, {"up_z", 0},
    };
    for (auto [key, value] : values)
        EXPECT_EQ(MapReal(static_cast<int32_t>(data), key), value) << key;
    // Twelve entries match the twelve keys checked above, so the map holds no others.
    EXPECT_EQ(DS_Map_Get(static_cast<int32_t>(data))->Size(), 12);
    // The built-in makes a map that the caller owns, so the test destroys it.
    DS_Map_DestroyId(static_cast<int32_t>(data));
    EXPECT_EQ(Real("audio_listener_get_data", {R(1)}), -1.0);

    double info = Real("audio_get_listener_info", {R(0)});
    ASSERT_GE(info, 0.0);
    EXPECT_EQ(MapReal(static_cast<int32_t>(info), "mask"), 1.0);
    EXPECT_EQ(MapReal(static_cast<int32_t>(info), "index"), 0.0);
    ScriptValue key = MakeString("name");
    const DsMapEntry* name = DS_Map_Get(static_cast<int32_t>(info))->Find(key);
    // Released before the ASSERT, which would return from the test and leave the key behind.
    ReleaseValue(&key);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->value.str, "default");
    DS_Map_DestroyId(static_cast<int32_t>(info));
    EXPECT_EQ(Real("audio_get_listener_info", {R(1)}), -1.0);
    EXPECT_EQ(Real("audio_get_listener_count"), 1.0);

    Call("audio_master_gain", {R(-3)});
    EXPECT_EQ(Real("audio_get_master_gain", {R(0)}), 0.0) << "a negative gain becomes 0";
    Call("audio_set_master_gain", {R(0), R(0.5)});
    // There is no listener 1: its gain is dropped, listener 0 keeps 0.5, and asking for listener 1
    // gives 0.
    Call("audio_set_master_gain", {R(1), R(0.9)});
    EXPECT_EQ(Real("audio_get_master_gain", {R(0)}), 0.5);
    EXPECT_EQ(Real("audio_get_master_gain", {R(1)}), 0.0);
}

TEST_F(SoundBuiltinTest, FalloffModels)
{
    // Each model differs from the one before it, so a call that did nothing would be noticed. The
    // inverse model comes last and is what the unknown number 7 has to leave in place.
    const std::pair<double, HostDistanceModel> models[] = {
        {0, HOST_DISTANCE_NONE},
        {3, HOST_DISTANCE_LINEAR},
        {6, HOST_DISTANCE_EXPONENT_CLAMPED},
        {1, HOST_DISTANCE_INVERSE},
    };
    for (auto [model, expected] : models) {
        Call("audio_falloff_set_model", {R(model)});
        EXPECT_EQ(HostAudio_GetDistanceModel(), expected) << model;
    }
    Call("audio_falloff_set_model", {R(7)});
    EXPECT_NE(consoles.debug.text.find("Attempting to set audio falloff to unknown model\n"), std::string::npos);
    EXPECT_EQ(HostAudio_GetDistanceModel(), HOST_DISTANCE_INVERSE) << "an unknown model changes nothing";
}

TEST_F(SoundBuiltinTest, ListenerMasksAreKeptAndReported)
{
    EXPECT_EQ(Real("audio_get_listener_mask"), 1.0);
    Call("audio_set_listener_mask", {R(6)});
    EXPECT_EQ(Real("audio_get_listener_mask"), 6.0);
    double emitter = Real("audio_emitter_create");
    EXPECT_EQ(Real("audio_emitter_get_listener_mask", {R(emitter)}), 6.0) << "new emitters take the mask";
    // 3 differs from the listener's 6, so the voice's mask can be traced to the emitter and not to
    // the listener.
    Call("audio_emitter_set_listener_mask", {R(emitter), R(3)});
    double voice = Real("audio_play_sound_on", {R(emitter), R(0), R(0), R(1)});
    EXPECT_EQ(Real("audio_sound_get_listener_mask", {R(voice)}), 3.0) << "a voice on an emitter takes its mask";
    Call("audio_sound_set_listener_mask", {R(voice), R(9)});
    EXPECT_EQ(Real("audio_sound_get_listener_mask", {R(voice)}), 9.0);
    Call("audio_sound_set_listener_mask", {R(0), R(9)});
    EXPECT_EQ(Real("audio_sound_get_listener_mask", {R(0)}), 1.0) << "sound ids have no mask";
    // Puts the mask back to the 1 it had at the start.
    Call("audio_set_listener_mask", {R(1)});
}

TEST_F(SoundBuiltinTest, AudioGroupsWithoutGroupFiles)
{
    EXPECT_EQ(Real("audio_group_is_loaded", {R(0)}), 1.0);
    EXPECT_EQ(Real("audio_group_load", {R(0)}), 0.0);
    EXPECT_EQ(Real("audio_group_load_progress", {R(0)}), 100.0);
    EXPECT_EQ(Real("audio_group_unload", {R(0)}), 0.0);
    EXPECT_EQ(Text("audio_group_name", {R(4)}), "<undefined>");
    // Played looping, so the voice cannot run out by itself before the group is stopped.
    Real("audio_play_sound", {R(0), R(1), R(1)});
    Call("audio_group_stop_all", {R(0)});
    // No tick has run, so the voice still has its place in the list and is merely marked as
    // stopping.
    EXPECT_EQ(Audio_VoiceAt(0)->stopping, 1);
}

TEST_F(SoundBuiltinTest, BuiltinsThatOnlyAnswer)
{
    const char* music[] = {"audio_play_music",   "audio_stop_music",       "audio_pause_music",
                           "audio_resume_music", "audio_music_is_playing", "audio_music_gain"};
    for (const char* name : music) {
        EXPECT_EQ(Real(name), 0.0) << name;
        // The line must carry the built-in's own name, so each call is shown to have written its
        // own notice.
        EXPECT_NE(consoles.debug.text.find(std::string(name) + " :: deprecated function\n"), std::string::npos) << name;
    }

    // No CD drive: no disc is ever present.
    const char* cd[] = {"cd_init",  "cd_present", "cd_number",    "cd_playing",        "cd_paused",
                        "cd_track", "cd_length",  "cd_position",  "cd_track_position", "cd_stop",
                        "cd_pause", "cd_resume",  "cd_open_door", "cd_close_door"};
    // These are called without arguments; the CD built-ins that take some are called one by one
    // below.
    for (const char* name : cd)
        EXPECT_EQ(Real(name), 0.0) << name;
    EXPECT_EQ(Real("cd_track_length", {R(1)}), 0.0);
    EXPECT_EQ(Real("cd_play", {R(0), R(99)}), 0.0);
    EXPECT_EQ(Real("cd_set_position", {R(1000)}), 0.0);
    EXPECT_EQ(Real("cd_set_track_position", {R(125000)}), 0.0);
    EXPECT_EQ(Text("MCI_command", {MakeString("open cdaudio")}), "");
}

} // namespace
