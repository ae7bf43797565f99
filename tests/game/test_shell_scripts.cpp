// The game's shared scripts and menu-stack scripts run as the game runs
// them: called from compiled code with the start-up instance as self,
// inside a headless run of the game, against the engine's own stacks,
// lists and string built-ins.
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Random.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/Run/Run_Step.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/GameRunSupport.h"
#include "tests/game/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::CallScript;
using game::Context;
using game::Value;
namespace asset = game::asset;
namespace routines = game::routines;

using ShellScripts = test::StartUpRun;

// A horizontal flip turns the angle into 180 minus itself and a vertical one negates it; with
// both, 30 becomes 150, then -150, then 210. A negative result of a flip is raised by 360 a single
// time, and nothing brings a large angle down, so -400 flipped vertically stays at 400.
TEST_F(ShellScripts, MirrorAngle)
{
    struct Case
    {
        double angle, horizontal, vertical, expected;
    };
    const Case cases[] = {
        {30, 1, 0, 150},   {30, 0, 1, 330},  {30, 1, 1, 210},
        {400, 0, 0, 400},  {0, 0, 1, 0},     {270, 1, 0, 270}, // 180 - 270 = -90, brought up once
        {-30, 0, 0, -30},                                      // unchanged without flags, even negative
        {-400, 0, 1, 400}, {200, 1, 0, 340},
    };
    InStartUpRoom([&](Context& c) {
        for (const Case& k : cases) {
            Value result = CallScript(c, routines::kvl_Script_mirror_angle, k.angle, k.horizontal, k.vertical);
            EXPECT_TRUE(result.IsReal());
            EXPECT_DOUBLE_EQ(result.Real(), k.expected) << k.angle << " " << k.horizontal << " " << k.vertical;
        }
    });
}

// Seeding twice with the same number makes the script's own draw equal to the one taken here, so
// the expected index can be worked out from it. The weights act as running sums with inclusive
// upper ends: a draw of 25 gives index 0 for 30 and 70, but index 1 for 10, 20 and 70.
TEST_F(ShellScripts, ChancePicksTheWeightTheDrawFallsIn)
{
    InStartUpRoom([&](Context& c) {
        for (int32_t seed = 1; seed <= 40; seed++) {
            Random_SetSeed(seed);
            double draw = RandomReal(100);
            Random_SetSeed(seed);
            Value picked = CallScript(c, routines::kvl_Script_chance, 30, 70);
            EXPECT_EQ(picked.Real(), draw <= 30 ? 0 : 1) << "draw " << draw;
            // The working values are the caller's.
            EXPECT_DOUBLE_EQ(Context::RealOf(c.Slot(game::SLOT_rand)), draw);

            // Three weights: the running sums are 10, 30, 100.
            Random_SetSeed(seed);
            // The call above has used up a draw, so without the fresh seed this one would be
            // judged against the wrong number.
            picked = CallScript(c, routines::kvl_Script_chance, 10, 20, 70);
            EXPECT_EQ(picked.Real(), draw <= 10 ? 0 : draw <= 30 ? 1 : 2) << "draw " << draw;
        }
    });
}

// When no running sum reaches the draw, the script answers undefined rather than the last index.
TEST_F(ShellScripts, ChanceWhoseWeightsFallShortLeavesTheResult)
{
    InStartUpRoom([&](Context& c) {
        for (int32_t seed = 1; seed <= 20; seed++) {
            Random_SetSeed(seed);
            // A draw of 0 would satisfy draw <= 0 and rightly pick index 0, so a seed that gives
            // one cannot show the shortfall.
            if (RandomReal(100) <= 1e-6)
                continue;
            // Puts the generator back, so that the script meets the very draw that was just found
            // to be above zero.
            Random_SetSeed(seed);
            Value result = CallScript(c, routines::kvl_Script_chance, 0);
            EXPECT_TRUE(result.IsUndefined());
            // With no weights there is nothing to compare, so this holds whatever the next draw is
            // and needs no new seed.
            Value none = CallScript(c, routines::kvl_Script_chance);
            EXPECT_TRUE(none.IsUndefined());
        }
    });
}

TEST_F(ShellScripts, IsChild)
{
    InStartUpRoom([&](Context& c) {
        EXPECT_EQ(CallScript(c, routines::kvl_Script_is_child, -4, asset::obj_overlay).Real(), 0);
        Value setup = c.Get(game::VAR_id);
        if (CallScript(c, routines::kvl_Script_is_child, setup, asset::obj_overlay).Real() < 0)
            GTEST_SKIP() << "object_is_ancestor is still a stand-in";
        // obj_setup is a child of obj_overlay, a child of obj_screen.
        EXPECT_EQ(CallScript(c, routines::kvl_Script_is_child, setup, asset::obj_overlay).Real(), 1);
        EXPECT_EQ(CallScript(c, routines::kvl_Script_is_child, setup, asset::obj_screen).Real(), 1);
        // The relation is strict: an object does not count as its own child.
        EXPECT_EQ(CallScript(c, routines::kvl_Script_is_child, setup, asset::obj_setup).Real(), 0);
        EXPECT_EQ(CallScript(c, routines::kvl_Script_is_child, setup, asset::obj_menu).Real(), 0);
    });
}

// Pieces keep their order. An empty piece is kept at the front or in the middle unless skipEmpty
// is set, but a separator at the very end adds none: "<br>A" gives two pieces and "A<br>" one.
// Empty text gives an empty list.
TEST_F(ShellScripts, StringParse)
{
    struct Case
    {
        const char* text;
        const char* separator;
        double skipEmpty;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"A<br><br>B", "<br>", 1, {"A", "B"}},
        {"A<br><br>B", "<br>", 0, {"A", "", "B"}},
        {"", "<br>", 0, {}},
        {"A<br>", "<br>", 0, {"A"}},
        {"<br>A", "<br>", 0, {"", "A"}},
        {"<br>A", "<br>", 1, {"A"}},
        {"one two", " ", 0, {"one", "two"}},
        {"whole", ",", 0, {"whole"}},
    };
    InStartUpRoom([&](Context& c) {
        for (const Case& k : cases) {
            Value list = CallScript(c, routines::kvl_Script_string_parse, k.text, k.separator, k.skipEmpty);
            // ListOfGlobal reads a list through a global variable, so the script's answer is
            // parked in one first.
            Context::SetGlobal(game::GLOBAL_input, list);
            EXPECT_EQ(test::ListOfGlobal(game::GLOBAL_input), k.pieces) << k.text << " skip " << k.skipEmpty;
            // Each call makes a new list in the engine's table. It is taken out only after its
            // pieces have been read, since the id is of no use afterwards.
            DsListTable().Detach(static_cast<int32_t>(list.Real()));
        }
    });
}

TEST_F(ShellScripts, StringWrapBreaksAtSpacesUntilEveryLineFits)
{
    InStartUpRoom([&](Context& c) {
        const char* text = "one two three four five six seven";
        // Measured with the engine's current font, so the limits below follow the font instead of
        // fixed pixel counts. The text has 33 characters, so a third of it is room for about
        // eleven, well above the longest word's five.
        double width = c.Call(game::BI_string_width, text).Real();
        // Narrower than the width: unchanged.
        EXPECT_STREQ(CallScript(c, routines::kvl_Script_string_wrap, text, width + 1, "\n").Text(), text);
        // A third of the width: broken at spaces, every line fitting.
        Value wrapped = CallScript(c, routines::kvl_Script_string_wrap, text, width / 3, "\n");
        std::string result = wrapped.Text();
        EXPECT_NE(result.find('\n'), std::string::npos);
        std::string joined = result;
        for (char& ch : joined)
            if (ch == '\n')
                ch = ' ';
        // Getting the text back exactly shows that each break took the place of one space and that
        // no word was lost or split.
        EXPECT_EQ(joined, text);
        // string_width gives the width of the widest line, so this one comparison covers all of
        // them.
        EXPECT_LE(c.Call(game::BI_string_width, wrapped).Real(), width / 3);
    });
}

// The script leaves its working values in the caller's slots: the text and the top left corner,
// which is the given centre less half the measured size. A title 60 wide centred on 100 would
// start at 70.
TEST_F(ShellScripts, DrawTextCenterKeepsItsValuesInTheCaller)
{
    InStartUpRoom([&](Context& c) {
        CallScript(c, routines::kvl_Script_draw_text_center, 100, 50, "Title");
        double w = c.Call(game::BI_string_width, "Title").Real();
        double h = c.Call(game::BI_string_height, "Title").Real();
        EXPECT_STREQ(Value::CopyOf(c.Slot(game::SLOT_text)).Text(), "Title");
        EXPECT_DOUBLE_EQ(Context::RealOf(c.Slot(game::SLOT_x_center)), 100 - w * 0.5);
        EXPECT_DOUBLE_EQ(Context::RealOf(c.Slot(game::SLOT_y_center)), 50 - h * 0.5);
    });
}

TEST_F(ShellScripts, NoVoiceIsPlayingAtStartUp)
{
    InStartUpRoom([&](Context& c) {
        EXPECT_EQ(CallScript(c, routines::kvl_Script_audio_bm_playing).Real(), 0);
        // The array the script leaves in the caller's slot shows that it built its list of sounds;
        // an answer of 0 alone would not.
        Value sounds = Value::CopyOf(c.Slot(game::SLOT_sound));
        EXPECT_EQ(c.Call(game::BI_array_length_1d, sounds).Real(), 6);
    });
}

// ---------------------------------------------------------------------------
// The menu stack
// ---------------------------------------------------------------------------

struct StackCase
{
    const char* name;
    // Both stacks are written bottom first, so the last number is the top.
    std::vector<double> before;
    std::function<Value(const Context&)> operation;
    std::vector<double> after;
    double answer; // NAN when the script answers nothing
};

// Each row sets the stack afresh, runs one script and compares the whole stack, so the scripts
// that only ask must also leave it as it was.
TEST_F(ShellScripts, MenuStackOperations)
{
    // The room is captured by value because the returned function runs long after this call has
    // ended. It is a Value, not a double, so that a row can pass text: "7" must not match the
    // number 7.
    auto exists = [](Value room) {
        return [room](const Context& c) { return CallScript(c, routines::kvl_Script_menu_exists, room); };
    };
    // The room itself stays on the stack; if it is not there, everything is popped and the stack
    // ends empty.
    auto popTo = [](double room) {
        return [room](const Context& c) { return CallScript(c, routines::kvl_Script_menu_pop_to, room); };
    };
    auto popRoot = [](const Context& c) { return CallScript(c, routines::kvl_Script_menu_pop_root); };
    auto pop = [](const Context& c) { return CallScript(c, routines::kvl_Script_menu_pop); };
    // An empty stack answers 0, not undefined, which a caller cannot tell from a room numbered 0.
    auto top = [](const Context& c) { return CallScript(c, routines::kvl_Script_menu_top); };
    auto push = [](double room) {
        return [room](const Context& c) { return CallScript(c, routines::kvl_Script_menu_push, room); };
    };
    auto setRoot = [](double room) {
        return [room](const Context& c) { return CallScript(c, routines::kvl_Script_menu_set_root, room); };
    };
    const StackCase cases[] = {
        {"exists found", {11, 7, 9}, exists(7), {11, 7, 9}, 1},
        {"exists bottom", {11, 7, 9}, exists(11), {11, 7, 9}, 1},
        {"exists missing", {11, 7, 9}, exists(4), {11, 7, 9}, 0},
        {"exists text", {11, 7, 9}, exists(Value("7")), {11, 7, 9}, 0},
        {"exists empty", {}, exists(0), {}, 0},
        {"pop_root one", {11}, popRoot, {11}, NAN},
        {"pop_root three", {5, 4, 3}, popRoot, {5}, NAN},
        {"pop_to", {11, 7, 4}, popTo(7), {11, 7}, NAN},
        {"pop_to top", {11, 7, 4}, popTo(4), {11, 7, 4}, NAN},
        {"pop_to missing", {11, 7, 4}, popTo(3), {}, NAN},
        {"pop", {11, 7}, pop, {11}, NAN},
        {"pop empty", {}, pop, {}, NAN},
        {"top", {11, 7}, top, {11, 7}, 7},
        {"top empty", {}, top, {}, 0},
        {"push", {11}, push(7), {11, 7}, NAN},
        {"set_root", {11, 7, 9}, setRoot(5), {5}, NAN},
    };
    InStartUpRoom([&](Context& c) {
        // Counted before the first row, over the first 64 ids only, to be compared with the count
        // after the last.
        int32_t stacksBefore = 0;
        for (int32_t id = 0; id < 64; id++)
            stacksBefore += DsStackTable().Get(id) != nullptr ? 1 : 0;
        for (const StackCase& k : cases) {
            test::SetMenuStack(k.before);
            Value answer = k.operation(c);
            EXPECT_EQ(test::MenuStack(), k.after) << k.name;
            // NAN equals nothing, itself included, so it has to be recognised here and cannot be
            // left to EXPECT_EQ.
            if (std::isnan(k.answer))
                EXPECT_TRUE(answer.IsUndefined()) << k.name;
            else
                EXPECT_EQ(answer.Real(), k.answer) << k.name;
        }
        // menu_exists leaves no copy behind.
        int32_t stacksAfter = 0;
        for (int32_t id = 0; id < 64; id++)
            stacksAfter += DsStackTable().Get(id) != nullptr ? 1 : 0;
        EXPECT_EQ(stacksAfter, stacksBefore);
    });
}

} // namespace
