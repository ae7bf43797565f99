// The game starting headless: "settings.ini" made, completed or replaced
// by defaults, the settings and high scores loaded, the first screen
// chosen; scores and pad positions written back and read at the next
// start; the menu fades frame by frame as the stack changes.
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Run/Run_Step.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Settings.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/GameRunSupport.h"
#include "tests/game/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using game::CallScript;
using game::Context;
using game::Value;
namespace asset = game::asset;
namespace routines = game::routines;

/// What start-up left, read in the first step of the start-up room.
struct StartState
{
    std::vector<double> stack;
    std::map<std::string, double> globals;
    std::string message;
    std::vector<std::string> names, scores;
    std::string saveFolder;
};

// Each call of Start is one complete run of the game, and the settings file carries over from one
// run to the next. Tests therefore write the file, start, and start again to see what was saved.
class StartUp : public test::GameRun
{
protected:
    /// Plays until the start-up room's first step, runs `body` there (self
    /// the start-up instance), reads the state and ends the game.
    StartState Start(const std::function<void(const Context&)>& body = nullptr)
    {
        StartState state;
        bool ran = false;
        int code = Play([&] {
            // Only the first step in the start-up room is recorded; the flag also tells the check
            // after the run that this room was reached at all.
            if (!ran && CurrentRoomIndex == asset::rm_setup) {
                ran = true;
                // The state is read before `body` runs, so whatever `body` changes is missing from
                // the returned state and shows up only at the next start.
                state.stack = test::MenuStack();
                auto g = [](int32_t slot) { return Context::GlobalReal(slot); };
                // Tests look values up with operator[], which adds a missing name with the value 0
                // instead of failing. A name has to be listed here before a test can check it.
                state.globals = {
                    {"ambient", g(game::GLOBAL_settings_audio_ambient)},
                    {"effects", g(game::GLOBAL_settings_audio_effects)},
                    {"gore", g(game::GLOBAL_settings_gore_show)},
                    {"identifier", g(game::GLOBAL_settings_team_identifier)},
                    {"show", g(game::GLOBAL_settings_team_show)},
                    {"full", g(game::GLOBAL_settings_screen_full)},
                    {"pad_left_x", g(game::GLOBAL_settings_interface_pad_left_x)},
                    {"pad_right_y", g(game::GLOBAL_settings_interface_pad_right_y)},
                    {"desktop", g(game::GLOBAL_dev_desktop)},
                    {"windows", g(game::GLOBAL_ops_windows)},
                    {"retina", g(game::GLOBAL_scr_retina)},
                    {"phone", g(game::GLOBAL_dev_phone)},
                    {"tablet", g(game::GLOBAL_dev_tablet)},
                    {"browser", g(game::GLOBAL_dev_browser)},
                    {"alpha", g(game::GLOBAL_screen_alpha)},
                    {"background", g(game::GLOBAL_screen_background)},
                };
                state.message = Value::CopyOf(Context::Global(game::GLOBAL_settings_team_message)).Text();
                state.names = test::ListOfGlobal(game::GLOBAL_highscores_names);
                state.scores = test::ListOfGlobal(game::GLOBAL_highscores_scores);
                state.saveFolder = GetSaveDirectory();
                if (body) {
                    // The instance is passed as both self and other, so scripts called from `body`
                    // run as if the start-up object had called them.
                    CInstance* setup = test::FirstInstanceOf(asset::obj_setup);
                    body(Context(setup, setup));
                }
            }
            // Requested at every call, even in another room. If the start-up room never came, the
            // run would still end and the check of `ran` would fail.
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(ran);
        return state;
    }

    /// The save folder, found by a first start (which makes the file).
    std::string SettingsPath()
    {
        // The path is kept, so only the first call costs a start. The file name is appended
        // directly, so the folder text has to end with a separator.
        if (m_settingsPath.empty())
            m_settingsPath = Start().saveFolder + "settings.ini";
        return m_settingsPath;
    }

    // Binary mode keeps "\r\n" and zero bytes exactly as given. The old content is replaced, and
    // the temporary stream closes at the end of the statement, so the next start sees the whole
    // text. The first use runs a start to find the path.
    void WriteSettings(const std::string& text) { std::ofstream(SettingsPath(), std::ios::binary) << text; }

    std::string SettingsText() { return test::ReadFile(SettingsPath()); }

private:
    std::string m_settingsPath;
};

// Section and key of the settings outside the high scores, which are numbered and checked
// separately.
const char* const SINGLE_KEYS[][2] = {
    {"audio", "ambient"},         {"audio", "effects"},         {"gore", "show"},
    {"team", "message"},          {"team", "identifier"},       {"team", "show"},
    {"screen", "full"},           {"interface", "pad_left_x"},  {"interface", "pad_left_y"},
    {"interface", "pad_right_x"}, {"interface", "pad_right_y"},
};

TEST_F(StartUp, FirstStartWritesEveryDefaultAndShowsTheSplashFirst)
{
    StartState state = Start([](const Context&) {
        // SettingsKey answers "<missing>" for an absent key, which keeps it apart from a key
        // stored with an empty value, as the default names below are.
        for (const auto& key : SINGLE_KEYS)
            EXPECT_NE(test::SettingsKey(key[0], key[1]), "<missing>") << key[0] << " " << key[1];
        for (int i = 0; i < 10; i++) {
            std::string place = std::to_string(i);
            // Numbers from the file are compared as numbers, so "0" and "0.00" would both pass.
            EXPECT_EQ(std::stod(test::SettingsKey("highscores", ("score_" + place).c_str())), 0);
            EXPECT_EQ(test::SettingsKey("highscores", ("name_" + place).c_str()), "");
        }
        EXPECT_EQ(test::SettingsKey("team", "message"), game::DEFAULT_NEWS_TEXT);
        EXPECT_EQ(std::stod(test::SettingsKey("team", "show")), 1);
        EXPECT_EQ(std::stod(test::SettingsKey("screen", "full")), 0);
        EXPECT_EQ(std::stod(test::SettingsKey("interface", "pad_left_x")), 0);
    });
    // The stack is listed from the bottom, so the last entry is the screen to be shown next.
    EXPECT_EQ(state.stack, (std::vector<double>{asset::rm_setup, asset::rm_splash}));
    EXPECT_EQ(state.globals["ambient"], 1);
    EXPECT_EQ(state.globals["effects"], 1);
    EXPECT_EQ(state.globals["gore"], 1);
    EXPECT_EQ(state.globals["show"], 1);
    EXPECT_EQ(state.globals["full"], 0);
    // The identifier has no fixed default to compare with. It must lie in 0 to 999999, and the
    // cast checks that it is whole: 12.5 would become 12 and differ.
    EXPECT_GE(state.globals["identifier"], 0);
    EXPECT_LE(state.globals["identifier"], 999999);
    EXPECT_EQ(state.globals["identifier"], static_cast<int64_t>(state.globals["identifier"]));
    // This platform: a desktop of the "other" kind at scale 1.
    EXPECT_EQ(state.globals["desktop"], 1);
    EXPECT_EQ(state.globals["windows"], 1);
    EXPECT_EQ(state.globals["retina"], 1);
    EXPECT_EQ(state.globals["phone"] + state.globals["tablet"] + state.globals["browser"], 0);
    EXPECT_EQ(state.globals["background"], -1);
    EXPECT_EQ(state.message.substr(0, 20), "Welcome to Brimbolt!");
    EXPECT_NE(state.message.find("<br>"), std::string::npos);
    // The two lists are read as text, so a default name is an empty string while a default score
    // is "0".
    EXPECT_EQ(state.names, std::vector<std::string>(10, ""));
    EXPECT_EQ(state.scores, std::vector<std::string>(10, "0"));
}

TEST_F(StartUp, SecondStartKeepsTheFileAndItsIdentifier)
{
    std::string path = SettingsPath();
    std::string first = test::ReadFile(path);
    StartState again = Start();
    // Compares the whole file byte for byte: a start that finds every key must leave nothing
    // rewritten, reordered or added.
    EXPECT_EQ(test::ReadFile(path), first);
    // The closing quote is left out of the search, so an identifier stored with decimals, such as
    // 1234.000000, is found too.
    EXPECT_NE(first.find("identifier=\"" + std::to_string(static_cast<int64_t>(again.globals["identifier"]))),
              std::string::npos);
}

TEST_F(StartUp, SplashTurnedOffStartsTheLevel)
{
    // Only this one key is given; start-up fills in the others and still has to respect the 0.
    WriteSettings("[team]\r\nshow=\"0\"\r\n");
    StartState state = Start();
    EXPECT_EQ(state.stack, (std::vector<double>{asset::rm_setup, asset::lvl_cement}));
    EXPECT_EQ(state.globals["show"], 0);
}

TEST_F(StartUp, MissingKeysAreAddedAndPresentOnesKept)
{
    // Each section here is incomplete in its own way: "audio" and "interface" lack keys that must
    // be added, while "highscores" has only its first place.
    WriteSettings("[audio]\r\nambient=\"0\"\r\n[interface]\r\npad_left_x=\"120\"\r\n"
                  "[highscores]\r\nscore_0=\"77\"\r\nname_0=\"Ada\"\r\n");
    StartState state = Start([](const Context&) {
        EXPECT_EQ(std::stod(test::SettingsKey("audio", "ambient")), 0);
        EXPECT_EQ(std::stod(test::SettingsKey("audio", "effects")), 1);
        EXPECT_EQ(std::stod(test::SettingsKey("interface", "pad_left_x")), 120);
        // The high-score section is there: it is not completed.
        EXPECT_EQ(test::SettingsKey("highscores", "score_1"), "<missing>");
    });
    EXPECT_EQ(state.globals["ambient"], 0);
    EXPECT_EQ(state.globals["effects"], 1);
    EXPECT_EQ(state.globals["pad_left_x"], 120);
    // Missing places read as 0 (a name as the text 0).
    EXPECT_EQ(state.names[0], "Ada");
    EXPECT_EQ(state.scores[0], "77");
    EXPECT_EQ(state.names[1], "0");
    EXPECT_EQ(state.scores[1], "0");
}

// A name longer than the name entry lets through (a file edited by hand)
// is cut at load to what an entry could have stored: the longest start
// that is no wider than 600 pixels (the on-screen keyboard's entry, the
// wider of the two) in the final score's font, and never more characters
// than the typed text holds.
TEST_F(StartUp, NamesLongerThanTheEntryTakesAreCutAtLoad)
{
    struct Case
    {
        const char* name;
        std::string stored;
    };
    std::string accents;
    // 3000 letters take 6000 bytes, so cutting by bytes instead of characters would give a
    // different result or split a letter.
    for (int i = 0; i < 3000; i++)
        accents += "\xC3\xA9"; // é, two bytes each
    // The three long names all exceed 1024 characters (1048576, 5000 and 3000), so each must be
    // cut whichever limit is met first. "Ada" must come through whole.
    const Case cases[] = {
        {"a name that fits", "Ada"},
        {"a megabyte of wide letters", std::string(1 << 20, 'W')},
        {"narrow marks", std::string(5000, '.')},
        {"two-byte letters", accents},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WriteSettings("[highscores]\r\nscore_0=\"5\"\r\nname_0=\"" + k.stored + "\"\r\n");
        double width = 0, widthWithOneMore = 0, characters = 0;
        std::string loaded;
        Start([&](const Context& setup) {
            Context c(setup.self, setup.other);
            loaded = test::ListOfGlobal(game::GLOBAL_highscores_names)[0];
            // Text is measured in the current font, so this must come before both width calls or
            // the 600-pixel limit would be tested against the wrong letters.
            GR_Text_SetFont(asset::fnt_score_final);
            width = c.Call(game::BI_string_width, loaded.c_str()).Real();
            characters = c.Call(game::BI_string_length, loaded.c_str()).Real();
            // Positions count from 1, so this takes the loaded name plus the character that
            // follows it in the stored one. For a name loaded whole there is no further character
            // and the copy is the same name.
            Value longer = c.Call(game::BI_string_copy, k.stored.c_str(), 1, characters + 1);
            widthWithOneMore = c.Call(game::BI_string_width, longer).Real();
        });
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(k.stored.rfind(loaded, 0), 0u) << "the start of the stored name";
        EXPECT_LE(width, 600);
        EXPECT_LE(characters, 1024);
        // Applies only to a name that was cut by width. A whole name has no next character, and
        // one stopped at 1024 characters may well have had room for more.
        if (loaded.size() < k.stored.size() && characters < 1024) {
            EXPECT_GT(widthWithOneMore, 600) << "the longest start that fits";
        }
        if (k.stored == "Ada") {
            EXPECT_EQ(loaded, "Ada");
        }
        // The cut happens in memory only; loading must not write the shortened name back.
        EXPECT_NE(test::ReadFile(SettingsPath()).find(k.stored), std::string::npos) << "the file keeps what it held";
    }
}

TEST_F(StartUp, DamagedFileGivesDefaults)
{
    // The first text begins with a zero byte, so its length of 16 is given explicitly; without it
    // the string would end before its first character.
    const std::string damaged[] = {
        std::string("\x00\xff\xfe garbage \x01[[[", 16),
        "[audio\r\nambient=\"0",
        "ambient=0\r\n=\r\n[]\r\n",
        "[team]\r\nmessage=\"@@@not base64@@@\"\r\nshow=\"yes\"\r\n",
        std::string(100000, '['),
    };
    for (const std::string& text : damaged) {
        WriteSettings(text);
        StartState state = Start();
        // Whatever was in the file, start-up adds exactly one screen to its own room. Which screen
        // it is stays unchecked.
        EXPECT_EQ(state.stack.size(), 2u);
        EXPECT_EQ(state.scores.size(), 10u);
        EXPECT_EQ(state.names.size(), 10u);
        // None of the damaged texts mentions these two, so their defaults are certain. "ambient"
        // does occur in two of the texts and is left out for that reason.
        for (const char* key : {"effects", "gore"})
            EXPECT_EQ(state.globals[key], 1) << key;
        // Whatever the file held, the keys are all there afterwards.
        std::string after = SettingsText();
        // Damaged content must not stop the missing keys from being added, not even 100000 open
        // brackets or a section line without its end.
        for (const auto& key : SINGLE_KEYS)
            EXPECT_NE(after.find(std::string(key[1]) + "="), std::string::npos) << key[1];
    }
}

// ---------------------------------------------------------------------------
// Writing back
// ---------------------------------------------------------------------------

TEST_F(StartUp, PadPositionsAreStoredAsNumbersAndReadAtTheNextStart)
{
    Start([](const Context& c) {
        // The first position is passed as text on purpose: the script must turn it into a number
        // in the global, not only in the file.
        CallScript(c, routines::kvl_Script_save_interface, "12", 34.5, 56, 78);
        EXPECT_TRUE(Value::CopyOf(Context::Global(game::GLOBAL_settings_interface_pad_left_x)).IsReal());
        EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_interface_pad_left_x), 12);
    });
    // A separate start, so these values can only have come from the file.
    StartState next = Start();
    EXPECT_EQ(next.globals["pad_left_x"], 12);
    EXPECT_EQ(next.globals["pad_right_y"], 78);
}

// One entry into a full list of ten. The old names are p0 to p9 by place, so the names afterwards
// show where each old entry went.
struct ScoreCase
{
    const char* name;
    std::vector<double> scores; // the ten places before
    const char* enteredName;
    // Also given in the "text points" case, where the call passes the same value as the string
    // "85" instead.
    double points;
    std::vector<std::string> namesAfter;  // the first three names after
    std::vector<std::string> scoresAfter; // the first three scores after
    // False when the points are below the tenth score: nothing is inserted and the file must stay
    // as it was.
    bool fileChanged;
};

TEST_F(StartUp, HighScoreEntries)
{
    // A new entry goes before the first score that is not higher. 75 passes 90 and 80 and lands
    // third; 50 among ten 50s lands first, as does 0 among zeros. Marks '#' and newlines are taken
    // out of the name, so "A#b\nc#" becomes "Abc", and a name with nothing left becomes "<Empty>".
    const ScoreCase cases[] = {
        {"tie goes ahead",
         {50, 50, 50, 50, 50, 50, 50, 50, 50, 50},
         "New",
         50,
         {"New", "p0", "p1"},
         {"50", "50", "50"},
         true},
        {"zero into empty", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Zed", 0, {"Zed", "p0", "p1"}, {"0", "0", "0"}, true},
        {"middle", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5}, "Mid", 75, {"p0", "p1", "Mid"}, {"90", "80", "75"}, true},
        {"text points",
         {90, 80, 70, 60, 50, 40, 30, 20, 10, 5},
         "Txt",
         85,
         {"p0", "Txt", "p1"},
         {"90", "85", "80"},
         true},
        {"too low", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5}, "Low", 1, {"p0", "p1", "p2"}, {"90", "80", "70"}, false},
        {"hash and newline",
         {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
         "A#b\nc#",
         100,
         {"Abc", "p0", "p1"},
         {"100", "9", "8"},
         true},
        {"empty name", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, "", 100, {"<Empty>", "p0", "p1"}, {"100", "9", "8"}, true},
        {"only marks", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, "#\n#", 100, {"<Empty>", "p0", "p1"}, {"100", "9", "8"}, true},
    };
    for (const ScoreCase& k : cases) {
        std::string text = "[highscores]\r\n";
        // Writes pairs such as score_0="90" and name_0="p0". All scores in the table are whole, so
        // the cast loses nothing.
        for (int i = 0; i < 10; i++)
            text += "score_" + std::to_string(i) + "=\"" + std::to_string(static_cast<int>(k.scores[i])) +
                    "\"\r\nname_" + std::to_string(i) + "=\"p" + std::to_string(i) + "\"\r\n";
        WriteSettings(text);
        std::string before;
        std::vector<std::string> names, scores;
        Start([&](const Context& c) {
            // Taken after start-up because it adds the keys this short text lacks. Compared with
            // the text as written, every case would look changed.
            before = SettingsText(); // as start-up completed it
            if (std::string(k.name) == "text points")
                CallScript(c, routines::kvl_Script_save_highscore, k.enteredName, "85");
            else
                CallScript(c, routines::kvl_Script_save_highscore, k.enteredName, k.points);
            // Read in the same step as the call, so the script must update the lists in memory
            // itself and not leave that to the next start.
            names = test::ListOfGlobal(game::GLOBAL_highscores_names);
            scores = test::ListOfGlobal(game::GLOBAL_highscores_scores);
        });
        // The slices below need at least three entries, and the list must stay at ten after an
        // insertion.
        ASSERT_EQ(names.size(), 10u) << k.name;
        ASSERT_EQ(scores.size(), 10u) << k.name;
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), k.namesAfter) << k.name;
        // With points passed as text, only the resulting order is checked here, through the names.
        if (std::string(k.name) != "text points") {
            EXPECT_EQ(std::vector<std::string>(scores.begin(), scores.begin() + 3), k.scoresAfter) << k.name;
        }
        EXPECT_EQ(SettingsText() != before, k.fileChanged) << k.name;
        // The next start reads what was written.
        StartState next = Start();
        EXPECT_EQ(next.names, names) << k.name;
        if (k.fileChanged) {
            // An insertion at whatever place moves everything below it down by one, so p8 ends up
            // tenth and p9 is gone.
            EXPECT_EQ(next.names[9], "p8") << k.name; // the old tenth dropped
        }
    }
}

// ---------------------------------------------------------------------------
// Fades and the room flow
// ---------------------------------------------------------------------------

struct Frame
{
    int32_t room;
    double alpha;
    // Compares alpha exactly, which works only because the recorded values are rounded first.
    bool operator==(const Frame&) const = default;
};

// The test library finds this function through the type's namespace, so it has to stay beside
// Frame; a failed comparison then prints readable frames.
void PrintTo(const Frame& f, std::ostream* os)
{
    *os << "{room " << f.room << ", alpha " << f.alpha << "}";
}

TEST_F(StartUp, MenusFadeInAndOutFourStepsEach)
{
    // Start-up leaves at once for the splash screen, which fades in and
    // settles; a push of the help screen fades the splash out, then the
    // help screen fades in; a pop goes back the same way.
    std::vector<Frame> frames;
    int step = 0;
    int code = Play([&] {
        double alpha = Context::GlobalReal(game::GLOBAL_screen_alpha);
        // Repeated steps of 0.2 gather small errors, such as 0.6000000000000001. Rounding to one
        // decimal gives the same double as the literal in the table: round(6.0) / 10 is 0.6.
        frames.push_back({CurrentRoomIndex, std::round(alpha * 10) / 10});
        // Counted after the frame is recorded and before the tests, so the push at step 8 comes
        // after the eighth frame was taken. That frame still shows 0.8 and the fall starts with
        // the ninth.
        step++;
        if (step == 8)
            CallScript(Context(nullptr, nullptr), routines::kvl_Script_menu_push, asset::rm_help);
        if (step == 20)
            CallScript(Context(nullptr, nullptr), routines::kvl_Script_menu_pop);
        // Ends the run after thirty recorded frames, the length of the table below.
        if (step == 30)
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
    });
    EXPECT_EQ(code, 0);
    const int32_t S = asset::rm_setup, P = asset::rm_splash, H = asset::rm_help;
    // Read at the start of each step: what the previous begin step left.
    const std::vector<Frame> expected = {
        {S, 0},
        {P, -0.2},
        {P, 0},
        {P, 0.2},
        {P, 0.4},
        {P, 0.6},
        {P, 0.8},
        {P, 0.8}, // the push, before this step's
                  // begin step
        {P, 0.6},
        {P, 0.4},
        {P, 0.2}, // the fourth fall asks for the room
        {H, 0},
        {H, 0.2},
        {H, 0.4},
        {H, 0.6},
        {H, 0.8},
        {H, 0.8},
        {H, 0.8},
        {H, 0.8},
        {H, 0.8}, // the pop
        {H, 0.6},
        {H, 0.4},
        {H, 0.2},
        {P, 0},
        {P, 0.2},
        {P, 0.4},
        {P, 0.6},
        {P, 0.8},
        {P, 0.8},
        {P, 0.8},
    };
    EXPECT_EQ(frames, expected);
}

TEST_F(StartUp, EnteringTheLevelMakesItTheOnlyEntry)
{
    std::vector<double> inLevel;
    int code = Play([&] {
        // The splash stays the current room while it fades out, so the room alone would let the
        // push repeat at every step. Once the level is on top of the stack, the second condition
        // stops that.
        if (CurrentRoomIndex == asset::rm_splash && test::MenuStack().back() == asset::rm_splash)
            CallScript(Context(nullptr, nullptr), routines::kvl_Script_menu_push, asset::lvl_cement);
        if (CurrentRoomIndex == asset::lvl_cement) {
            // Read from inside the level, since the older entries are still on the stack while the
            // splash is fading.
            inLevel = test::MenuStack();
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        }
    });
    EXPECT_EQ(code, 0);
    // Neither the start-up room nor the splash may remain below the level, so there is no earlier
    // screen left to go back to.
    EXPECT_EQ(inLevel, std::vector<double>{asset::lvl_cement});
}

} // namespace
