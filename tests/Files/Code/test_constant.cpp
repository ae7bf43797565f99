/*
 * Tests the table that turns constant names into values: the entries Init registers, those added
 * one at a time and those defined from text. Two lookups are kept apart throughout. Find searches
 * the table alone and ignores case, while Resolve asks the asset tables first and then the table,
 * and wants the exact case. The table, the asset finders, the message hook and RunSettings are
 * global, so the Constants fixture sets them up and undoes them around its tests. Fake finders
 * backed by maps take the place of the game's assets.
 */
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Constant_Builtin.h"
#include "Files/Code/Code_Value.h"
#include "Platform/RunState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Init registers the built-in constants, then the 82 platform constants of
// the maker-service layer.
constexpr int32_t PLATFORM_CONSTANTS = 82;

// Global because the hook is a plain function that receives just the text, with no argument
// through which a test object could be reached.
std::vector<std::string> g_messages;

void RecordMessage(const char* text)
{
    // Stores a copy as a std::string, so the text need not outlive the call.
    g_messages.emplace_back(text);
}

// Fake asset tables: names[kind] maps a name to its index in that table.
std::map<std::string, int> g_assets[ASSET_KIND_COUNT];

// A finder is given a name but not its kind, so the kind is a template argument and each kind gets
// a function of its own. An index of 0 is valid, which is why a miss is answered with -1.
template <int Kind> int FakeFind(const char* name)
{
    auto found = g_assets[Kind].find(name);
    return found != g_assets[Kind].end() ? found->second : -1;
}

// The fold expression expands to one registration per number in the sequence, pairing each kind
// with the FakeFind made for it.
template <int... Kinds> void InstallFakes(std::integer_sequence<int, Kinds...>)
{
    (Code_Constant_SetAssetFind(static_cast<AssetKind>(Kinds), FakeFind<Kinds>), ...);
}

class Constants : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedNoDlls = RunSettings.NoExternalDlls;
        // Has to be set before Init runs, because Init decides from it whether the two dll_
        // constants are registered.
        RunSettings.NoExternalDlls = false;
        g_messages.clear();
        Code_Constant_SetMessageHook(RecordMessage);
        Code_Constant_Init();
    }

    void TearDown() override
    {
        // Every kind is reset whether or not the test installed a finder, so no fake and no fake
        // name carries over into the next test.
        for (int kind = 0; kind < ASSET_KIND_COUNT; kind++) {
            Code_Constant_SetAssetFind(static_cast<AssetKind>(kind), nullptr);
            g_assets[kind].clear();
        }
        Code_Constant_SetMessageHook(nullptr);
        Code_Constant_Free();
        RunSettings.NoExternalDlls = m_savedNoDlls;
    }

    // The resolved value as a Real; fails the test when the name does not
    // resolve or resolves to another kind.
    static double ResolveReal(const char* name)
    {
        // Starts as Undefined, so a value that was never filled in fails the kind check below.
        ScriptValue out = MakeUndefined();
        bool found = Code_Constant_Resolve(name, &out);
        // EXPECT and not ASSERT, since the fatal checks of GoogleTest work only in functions that
        // return void.
        EXPECT_TRUE(found) << name;
        EXPECT_EQ(out.Kind(), VALUE_REAL) << name;
        // The number is taken out before the value is released.
        double value = out.real;
        ReleaseValue(&out);
        return value;
    }

private:
    // The one setting these tests change, as it was before SetUp.
    bool m_savedNoDlls = false;
};

// The list of built-ins has 414 entries in any case. With external DLLs switched off, Init leaves
// out dll_cdecl and dll_stdcall, so the table shrinks from 414 + 82 = 496 to 412 + 82 = 494.
TEST_F(Constants, BuiltinCountDependsOnExternalDlls)
{
    EXPECT_EQ(Code_Constant_Builtins().size(), 414u);
    EXPECT_EQ(Code_Constant_Count(), 414 + PLATFORM_CONSTANTS);
    ASSERT_NE(Code_Constant_Find("dll_stdcall"), nullptr);
    EXPECT_EQ(Code_Constant_Find("dll_stdcall")->real, 1.0);

    RunSettings.NoExternalDlls = true;
    // Changing the setting does nothing to a table already filled, so Init has to run again.
    Code_Constant_Init();
    EXPECT_EQ(Code_Constant_Count(), 412 + PLATFORM_CONSTANTS);
    EXPECT_EQ(Code_Constant_Find("dll_cdecl"), nullptr);
    EXPECT_EQ(Code_Constant_Find("dll_stdcall"), nullptr);
    // The constants listed beside the two dll_ names must stay when those go.
    EXPECT_EQ(ResolveReal("ty_string"), 1.0);
    EXPECT_EQ(ResolveReal("fa_readonly"), 1.0);
}

// A second Init must not stack on the first: the count returns to 496, where appending would give
// 496 + 1 + 496 = 993.
TEST_F(Constants, InitStartsFromAnEmptyTable)
{
    Code_Constant_AddReal("MAX_LIVES", 3);
    Code_Constant_Init();
    EXPECT_EQ(Code_Constant_Count(), 414 + PLATFORM_CONSTANTS);
    EXPECT_EQ(Code_Constant_Find("MAX_LIVES"), nullptr);
}

TEST_F(Constants, BuiltinsAreRealsInTheirRegistrationOrder)
{
    auto builtins = Code_Constant_Builtins();
    EXPECT_STREQ(builtins.front().name, "self");
    EXPECT_STREQ(builtins.back().name, "timezone_utc");

    // Spot-check the order where values do not follow it.
    auto position = [&](const char* name) {
        // A linear search by exact name that gives the place in the list, or -1 for a name that is
        // not there.
        for (size_t i = 0; i < builtins.size(); i++) {
            if (std::strcmp(builtins[i].name, name) == 0)
                return static_cast<int>(i);
        }
        return -1;
    };
    // These neighbours show that the list is not sorted by value: phy_joint_angle is 8 and comes
    // right before phy_joint_motor_speed with 7, and ev_step is 3 right before ev_alarm with 2.
    EXPECT_EQ(position("phy_joint_angle") + 1, position("phy_joint_motor_speed"));
    EXPECT_EQ(position("ev_step") + 1, position("ev_alarm"));
    EXPECT_EQ(position("vk_ralt") + 1, position("gp_face1"));
    EXPECT_LT(position("pi"), position("pr_pointlist"));

    // Goes through the whole list and looks each name up in the table, so an entry that Init
    // failed to register is reported by name.
    for (const BuiltinConstant& constant : builtins) {
        ScriptValue* value = Code_Constant_Find(constant.name);
        ASSERT_NE(value, nullptr) << constant.name;
        EXPECT_EQ(value->Kind(), VALUE_REAL) << constant.name;
    }
}

TEST_F(Constants, BuiltinValuesAcrossEveryFamily)
{
    // Colours hold red in the lowest byte, then green, then blue: c_red is 255, c_blue is 255 *
    // 65536 = 16711680, and c_orange is 64 * 65536 + 160 * 256 + 255 = 4235519. Several names may
    // share one value, as c_silver and c_ltgray do, so a value does not identify a constant.
    const std::pair<const char*, double> cases[] = {
        {"self", -1},
        {"other", -2},
        {"all", -3},
        {"noone", -4},
        {"global", -5},
        {"local", -7},
        {"true", 1},
        {"false", 0},
        {"pr_pointlist", 1},
        {"pr_trianglefan", 6},
        {"c_aqua", 16776960},
        {"c_black", 0},
        {"c_blue", 16711680},
        {"c_red", 255},
        {"c_white", 16777215},
        {"c_orange", 4235519},
        {"c_silver", 12632256},
        {"c_ltgray", 12632256},
        {"c_dkgray", 4210752},
        {"bm_subtract", 3},
        {"bm_zero", 1},
        {"bm_src_colour", 3},
        {"bm_inv_dest_colour", 10},
        {"bm_src_alpha_sat", 11},
        {"se_none", 0},
        {"se_equalizer", 64},
        {"fa_center", 1},
        {"fa_bottom", 2},
        {"mb_any", -1},
        {"mb_middle", 3},
        {"vk_nokey", 0},
        {"vk_anykey", 1},
        {"vk_enter", 13},
        {"vk_return", 13},
        {"vk_backspace", 8},
        {"vk_printscreen", 44},
        {"vk_left", 37},
        {"vk_down", 40},
        {"vk_f1", 112},
        {"vk_f12", 123},
        {"vk_numpad0", 96},
        {"vk_numpad9", 105},
        {"vk_multiply", 106},
        {"vk_divide", 111},
        {"vk_lshift", 160},
        {"vk_rshift", 161},
        {"vk_lcontrol", 162},
        {"vk_ralt", 165},
        {"gp_face1", 32769},
        {"gp_select", 32777},
        {"gp_axisrv", 32788},
        {"ev_create", 0},
        {"ev_step", 3},
        {"ev_alarm", 2},
        {"ev_collision", 4},
        {"ev_keyrelease", 10},
        {"ev_global_release", 13},
        {"ev_joystick1_left", 16},
        {"ev_joystick1_button1", 21},
        {"ev_joystick2_down", 34},
        {"ev_joystick2_button8", 43},
        {"ev_global_left_button", 50},
        {"ev_global_middle_release", 58},
        {"ev_mouse_wheel_up", 60},
        {"ev_mouse_wheel_down", 61},
        {"ev_outside", 0},
        {"ev_no_more_health", 9},
        {"ev_user0", 10},
        {"ev_user15", 25},
        {"ev_close_button", 30},
        {"ev_step_end", 2},
        {"ev_gui", 64},
        {"ty_real", 0},
        {"ty_string", 1},
        {"dll_cdecl", 0},
        {"dll_stdcall", 1},
        {"fa_readonly", 1},
        {"fa_archive", 32},
        {"cr_default", 0},
        {"cr_beam", -4},
        {"cr_size_nesw", -6},
        {"cr_size_all", -22},
        {"pt_shape_pixel", 0},
        {"pt_shape_snow", 13},
        {"ps_distr_invgaussian", 2},
        {"ps_shape_line", 3},
        {"ps_deflect_horizontal", 1},
        {"ps_change_motion", 2},
        {"ef_explosion", 0},
        {"ef_snow", 11},
        {"display_portrait_flipped", 3},
        {"phy_joint_reaction_torque", 6},
        {"phy_joint_angle", 8},
        {"phy_joint_motor_speed", 7},
        {"phy_joint_motor_torque", 9},
        {"phy_joint_frequency", 18},
        {"phy_debug_render_shapes", 1},
        {"phy_debug_render_collision_pairs", 64},
        {"audio_falloff_exponent_distance_clamped", 6},
        {"audio_new_system", 1},
        {"audio_3d", 2},
        {"ov_achievements", 5},
        {"lb_sort_descending", 2},
        {"lb_disp_time_ms", 3},
        {"ugc_result_success", 1},
        {"ugc_filetype_microtrans", 1},
        {"ugc_visiblity_private", 2},
        {"ugc_query_RankedByTextSearch", 11},
        {"ugc_sortorder_ForModeration", 6},
        {"ugc_list_Followed", 8},
        {"ugc_match_ControllerBindings", 11},
        {"timezone_local", 0},
        {"timezone_utc", 1},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ResolveReal(name), expected) << name;

    // No constant stands for the unused cursor -5 or the target -6.
    for (const BuiltinConstant& constant : Code_Constant_Builtins()) {
        std::string name = constant.name;
        // Searching backwards from position 0 can match only at the front, which makes this a test
        // for the prefix.
        if (name.rfind("cr_", 0) == 0) {
            EXPECT_NE(constant.value, -5.0) << name;
        }
        if (constant.value == -6.0) {
            EXPECT_EQ(name, "cr_size_nesw");
        }
    }
}

// The value is pi rounded to a float and widened again, so it departs from M_PI in the eighth
// significant digit: 3.1415927 against 3.14159265. The comparisons are exact, and a more precise
// pi would fail them.
TEST_F(Constants, PiIsTheSinglePrecisionValue)
{
    double pi = ResolveReal("pi");
    EXPECT_EQ(pi, 3.1415927410125732);
    EXPECT_EQ(pi, static_cast<double>(static_cast<float>(M_PI)));
    EXPECT_NE(pi, M_PI);
}

TEST_F(Constants, FindIgnoresCaseResolveDoesNot)
{
    ScriptValue* found = Code_Constant_Find("VK_LEFT");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->real, 37.0);
    // The same pointer comes back, so both spellings reach one entry and not two equal ones.
    EXPECT_EQ(Code_Constant_Find("Vk_Left"), found);

    ScriptValue out = MakeUndefined();
    // A failed Resolve still writes its result: the Undefined value becomes the Real -1. Callers
    // have to go by the return value, as -1 is also what self resolves to.
    EXPECT_FALSE(Code_Constant_Resolve("VK_LEFT", &out));
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(out.real, -1.0);
    EXPECT_EQ(ResolveReal("vk_left"), 37.0);

    EXPECT_EQ(Code_Constant_Find("no_such_constant"), nullptr);
    EXPECT_EQ(Code_Constant_Find(nullptr), nullptr);
    EXPECT_FALSE(Code_Constant_Resolve(nullptr, &out));
    EXPECT_EQ(out.real, -1.0);
}

// Adding never replaces an entry, even for a name already present. The newest match wins because
// lookups prefer later entries.
TEST_F(Constants, LaterEntryHidesEarlier)
{
    Code_Constant_AddReal("speed", 1);
    Code_Constant_AddReal("SPEED", 2);
    Code_Constant_AddReal("c_red", 99);

    // Find takes the last entry whatever its case; Resolve the last exact one.
    EXPECT_EQ(Code_Constant_Find("speed")->real, 2.0);
    // SPEED was added later but differs in case, so Resolve passes over it and returns the 1
    // stored under the exact name.
    EXPECT_EQ(ResolveReal("speed"), 1.0);
    EXPECT_EQ(ResolveReal("SPEED"), 2.0);
    EXPECT_EQ(ResolveReal("c_red"), 99.0);
    EXPECT_EQ(Code_Constant_Find("C_RED")->real, 99.0);

    // An entry without a name is kept but never found.
    Code_Constant_AddReal(nullptr, 5);
    // 414 built-ins plus speed, SPEED, the second c_red and the nameless entry make 418.
    EXPECT_EQ(Code_Constant_Count(), 418 + PLATFORM_CONSTANTS);
    // The nameless entry must not answer to an empty name either.
    EXPECT_EQ(Code_Constant_Find(""), nullptr);
    ScriptValue out = MakeUndefined();
    EXPECT_FALSE(Code_Constant_Resolve("", &out));
}

TEST_F(Constants, StoredValuesAreTheTablesOwnCopies)
{
    char text[] = "hello";
    ScriptValue source = MakeString(text);
    Code_Constant_Add("greeting", source);
    // The source is released before the first lookup, so the text found later has to be the
    // table's own.
    ReleaseValue(&source);

    ScriptValue out = MakeUndefined();
    ASSERT_TRUE(Code_Constant_Resolve("greeting", &out));
    ASSERT_EQ(out.Kind(), VALUE_STRING);
    EXPECT_STREQ(out.str, "hello");
    // Resolve hands out a further copy. The caller can release it, as happens next, without
    // touching the text in the table.
    EXPECT_NE(out.str, Code_Constant_Find("greeting")->str);
    ReleaseValue(&out);
    EXPECT_STREQ(Code_Constant_Find("greeting")->str, "hello");

    // Adding a found value under a new name copies it before the table grows.
    for (int i = 0; i < 600; i++)
        Code_Constant_Add("greeting_copy", *Code_Constant_Find("greeting"));
    EXPECT_STREQ(Code_Constant_Find("greeting_copy")->str, "hello");
}

// Unlike a string, an array is shared between values and counted, and it points back to the value
// that owns it. The table must therefore correct that pointer when its entries move.
TEST_F(Constants, ArrayValuesStayOwnedByTheTableWhenItGrows)
{
    ScriptValue array = MakeUndefined();
    ScriptValue element = MakeReal(7);
    // Writing an element into an Undefined value turns it into an array, which the next check
    // confirms.
    ArraySet(&array, &element, 0);
    ASSERT_EQ(array.Kind(), VALUE_ARRAY);
    ScriptArray* shared = array.arr;

    // Give the array up first, so the table's entry becomes its owner.
    array.arr->owner = nullptr;
    Code_Constant_Add("table", array);
    ScriptValue* entry = Code_Constant_Find("table");
    // The owner is the address of the table's own entry, not that of the local value passed in.
    EXPECT_EQ(shared->owner, entry);
    // One reference is held by the local value and one by the table.
    EXPECT_EQ(shared->count, 2);

    // Enough entries to make the table outgrow its storage, after which the entries have new
    // addresses.
    for (int i = 0; i < 1200; i++)
        Code_Constant_AddReal("filler", i);
    // Looked up again because the pointer found earlier may refer to the old storage.
    entry = Code_Constant_Find("table");
    ASSERT_EQ(entry->arr, shared);
    EXPECT_EQ(shared->owner, entry) << "the owner must follow the entry when the table moves";

    // Letting go of the local value leaves the table's reference, so the array lives on with a
    // count of 1.
    ReleaseValue(&array);
    EXPECT_EQ(shared->count, 1);
}

// Installs a fake table for every asset kind; kind k answers k * 100 plus
// the index given here.
class AssetNames : public Constants
{
protected:
    void SetUp() override
    {
        // The base fixture goes first. No TearDown is needed here, since the inherited one removes
        // the finders and empties the maps.
        Constants::SetUp();
        InstallFakes(std::make_integer_sequence<int, ASSET_KIND_COUNT>{});
    }

    // The result shows which kind answered: sprites are kind 1, so a sprite with index 5 resolves
    // to 105.
    static void Know(AssetKind kind, const char* name, int index = 0) { g_assets[kind][name] = kind * 100 + index; }
};

TEST_F(AssetNames, EarlierKindWins)
{
    // The order must follow the AssetKind values, because the position in this array is used as
    // the kind.
    const char* kinds[ASSET_KIND_COUNT] = {"object", "sprite",   "sound",  "audio", "background", "path",
                                           "font",   "timeline", "script", "room",  "shader"};
    // "name_k" is known to every kind from k on: kind k must answer it.
    for (int k = 0; k < ASSET_KIND_COUNT; k++) {
        std::string name = std::string("name_") + kinds[k];
        // name_sound, for example, is known to sounds (kind 2) and to every later kind. The right
        // answer is 2 * 100 + 1 = 201, and audio answering first would give 301.
        for (int later = k; later < ASSET_KIND_COUNT; later++)
            Know(static_cast<AssetKind>(later), name.c_str(), 1);
    }
    // A separate loop, so that all names are known to the fakes before the first lookup.
    for (int k = 0; k < ASSET_KIND_COUNT; k++) {
        std::string name = std::string("name_") + kinds[k];
        EXPECT_EQ(ResolveReal(name.c_str()), k * 100 + 1) << kinds[k];
    }
}

TEST_F(AssetNames, AssetsComeBeforeConstants)
{
    Know(ASSET_OBJECT, "c_red", 4);
    Know(ASSET_SPRITE, "c_red", 5);
    Know(ASSET_ROOM, "rm_first", 0);
    // The object answers 0 * 100 + 4 = 4, ahead of both the sprite and the built-in colour of the
    // same name.
    EXPECT_EQ(ResolveReal("c_red"), 4.0);
    // Rooms are kind 9, so index 0 gives 900. It also shows that index 0 counts as found.
    EXPECT_EQ(ResolveReal("rm_first"), 900.0);

    // Asset names are exact and never reached through Find.
    ScriptValue out = MakeUndefined();
    EXPECT_FALSE(Code_Constant_Resolve("C_RED", &out));
    EXPECT_FALSE(Code_Constant_Resolve("RM_FIRST", &out));
    EXPECT_EQ(Code_Constant_Find("rm_first"), nullptr);
    // Find does not ask the assets, so it still sees the built-in value that Resolve hides.
    EXPECT_EQ(Code_Constant_Find("c_red")->real, 255.0);

    // A kind without a table is skipped.
    Code_Constant_SetAssetFind(ASSET_OBJECT, nullptr);
    // With the object finder gone, the search moves on to the sprite's 1 * 100 + 5 and does not
    // stop at the gap.
    EXPECT_EQ(ResolveReal("c_red"), 105.0);
    EXPECT_FALSE(Code_Constant_Resolve("nothing_by_this_name", &out));
    EXPECT_EQ(out.real, -1.0);
}

TEST(ConstantNames, Validity)
{
    // A valid name has ASCII letters, digits and underscores and does not start with a digit.
    // Nothing is trimmed at this level, so a leading blank is enough to refuse it, and null is
    // refused like an empty text.
    const std::pair<const char*, bool> cases[] = {
        {"MAX_LIVES", true}, {"_", true},      {"a1", true},  {"Z_9_z", true}, {"2fast", false},
        {"my-const", false}, {"", false},      {" a", false}, {"a b", false},  {"caf\xc3\xa9", false},
        {"$FF", false},      {nullptr, false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(Code_Constant_IsValidName(text), valid) << (text != nullptr ? text : "(null)");
}

TEST_F(Constants, DefineTrimsAndRefusesInvalidNames)
{
    EXPECT_TRUE(Code_Constant_Define("  MAX_LIVES \t", "3"));
    EXPECT_EQ(ResolveReal("MAX_LIVES"), 3.0);
    EXPECT_TRUE(g_messages.empty());

    // Taken before the refusals so that the check after the loop can show that none of them left
    // an entry behind.
    int count = Code_Constant_Count();
    // The message quotes the name after trimming, followed by two blanks: " bad name " is shown as
    // "bad name". A blank or null name leaves nothing between the words, hence the three blanks in
    // a row.
    const std::pair<const char*, const char*> refused[] = {
        {"2fast", "Constant name 2fast  is not valid."},
        {"my-const", "Constant name my-const  is not valid."},
        {"   ", "Constant name   is not valid."},
        {nullptr, "Constant name   is not valid."},
        {" bad name ", "Constant name bad name  is not valid."},
    };
    for (const auto& [name, message] : refused) {
        // Emptied each round, so that exactly one message per refused name can be required.
        g_messages.clear();
        EXPECT_FALSE(Code_Constant_Define(name, "1"));
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], message);
    }
    EXPECT_EQ(Code_Constant_Count(), count);

    // Bytes from 0x80 up count as blanks at the ends.
    EXPECT_TRUE(Code_Constant_Define("\xa0score\xff", "1"));
    // The entry is stored under the trimmed name. Inside a name such bytes make it invalid, as the
    // validity table shows.
    EXPECT_NE(Code_Constant_Find("score"), nullptr);
}

TEST_F(AssetNames, DefineReadsTheValueText)
{
    Know(ASSET_OBJECT, "obj_player", 12);
    // Defined first because one of the texts below names it, and a value text can refer only to
    // what already exists.
    ASSERT_TRUE(Code_Constant_Define("FIRST", "10"));

    // A text is a number, a hexadecimal number after `$`, or a name, with at most one minus sign
    // before it. "-$10" gives -(1 * 16 + 0) = -16, a lone "$" counts as 0, and leading zeros do
    // not mean octal. Names may be assets as well as constants: obj_player is kind 0 with index
    // 12.
    const std::pair<const char*, double> reals[] = {
        {"3", 3},
        {" 12.5 ", 12.5},
        {".5", 0.5},
        {"1.", 1},
        {"0.1", 0.1},
        {"$FF", 255},
        {"$ff", 255},
        {"$", 0},
        {"-1", -1},
        {"- 2", -2},
        {"-$10", -16},
        {"c_red", 255},
        {"-vk_left", -37},
        {"true", 1},
        {"pi", 3.1415927410125732},
        {"FIRST", 10},
        {"obj_player", 12},
        {"007", 7},
        {"123456789", 123456789},
    };
    for (const auto& [text, expected] : reals) {
        // VALUE is defined anew each round. The earlier entries stay in the table, and Find
        // returns the latest.
        ASSERT_TRUE(Code_Constant_Define("VALUE", text)) << text;
        ScriptValue* value = Code_Constant_Find("VALUE");
        ASSERT_EQ(value->Kind(), VALUE_REAL) << text;
        EXPECT_EQ(value->real, expected) << text;
    }

    // Either quote may enclose a string. The other quote and the backslash are plain characters
    // inside it, so the last text keeps its single backslash.
    const std::pair<const char*, const char*> strings[] = {
        {"\"hello\"", "hello"},           {"'it\"s'", "it\"s"}, {" \"a b\" ", "a b"}, {"\"\"", ""},
        {"'back\\slash'", "back\\slash"},
    };
    for (const auto& [text, expected] : strings) {
        ASSERT_TRUE(Code_Constant_Define("TEXT", text)) << text;
        ScriptValue* value = Code_Constant_Find("TEXT");
        ASSERT_EQ(value->Kind(), VALUE_STRING) << text;
        EXPECT_STREQ(value->str, expected);
    }

    // A constant naming a String constant takes its own copy.
    ASSERT_TRUE(Code_Constant_Define("TEXT2", "TEXT"));
    // TEXT was defined several times above, and the copy is taken from its latest definition.
    EXPECT_STREQ(Code_Constant_Find("TEXT2")->str, "back\\slash");
    EXPECT_NE(Code_Constant_Find("TEXT2")->str, Code_Constant_Find("TEXT")->str);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(Constants, UnreadableValueTextsKeepZeroWithAWarning)
{
    test::ConsoleCapture consoles;
    // Value texts are not evaluated as code, so "2*3" and "(1)" are refused, as are exponents, a
    // second sign and mismatched quotes. C_RED fails because names in a value need their exact
    // case.
    const char* unreadable[] = {
        "",      "   ",    "2*3", "1.2.3", "2e5", "1 2", "\"abc", "'a'b'", "\"x'", "unknown_name",
        "C_RED", "-\"x\"", "--1", "-",     ".",   "$G",  "0x10",  "(1)",
    };
    for (const char* text : unreadable) {
        consoles.debug.text.clear();
        g_messages.clear();
        // Only a bad name makes Define fail. A bad value still creates the constant, with the Real
        // 0.
        EXPECT_TRUE(Code_Constant_Define("LIMIT", text)) << text;
        // The warning goes to the debug console and not through the message hook, which reports
        // refused names.
        EXPECT_TRUE(g_messages.empty()) << text;
        // The warning shows the text after trimming, so three blanks appear as nothing. No other
        // text in the list has blanks at its ends.
        std::string shown = std::strcmp(text, "   ") == 0 ? "" : text;
        EXPECT_EQ(consoles.debug.text,
                  "WARNING: constant LIMIT has a value that is not valid: " + shown + " (using 0)\n");
        ScriptValue* value = Code_Constant_Find("LIMIT");
        ASSERT_NE(value, nullptr) << text;
        EXPECT_EQ(value->kind, VALUE_REAL) << text;
        EXPECT_EQ(value->real, 0.0) << text;
    }
    consoles.debug.text.clear();
    EXPECT_TRUE(Code_Constant_Define("NOTHING", nullptr));
    EXPECT_NE(consoles.debug.text.find("NOTHING"), std::string::npos);

    // A String constant cannot be negated.
    ASSERT_TRUE(Code_Constant_Define("WORD", "'w'"));
    EXPECT_TRUE(Code_Constant_Define("NEGATED", "-WORD"));
    EXPECT_EQ(Code_Constant_Find("NEGATED")->real, 0.0);
}

TEST_F(Constants, PrepareDefinesInOrderAndStopsAtTheFirstFailure)
{
    const char* names[] = {"VersionMajor", "VersionMinor", "BASE", "DOUBLE_BASE"};
    const char* values[] = {"2", "0", "$10", "BASE"};
    // DOUBLE_BASE takes its value from BASE, which works because BASE is defined before it: $10 is
    // 16, and so are both.
    EXPECT_TRUE(Code_Constant_Prepare(4, names, values));
    EXPECT_EQ(ResolveReal("VersionMajor"), 2.0);
    EXPECT_EQ(ResolveReal("VersionMinor"), 0.0);
    EXPECT_EQ(ResolveReal("DOUBLE_BASE"), 16.0);

    const char* badNames[] = {"A_OK", "2bad", "NEVER"};
    const char* badValues[] = {"1", "2", "3"};
    // What was defined before the failure stays, so A_OK is still there. The entries after it are
    // not tried, which leaves NEVER undefined and just one message.
    EXPECT_FALSE(Code_Constant_Prepare(3, badNames, badValues));
    EXPECT_NE(Code_Constant_Find("A_OK"), nullptr);
    EXPECT_EQ(Code_Constant_Find("NEVER"), nullptr);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Constant name 2bad  is not valid.");

    // An empty slot of the options chunk (no name) is refused the same way.
    const char* missing[] = {nullptr};
    const char* missingValues[] = {"1"};
    EXPECT_FALSE(Code_Constant_Prepare(1, missing, missingValues));
    // With a count of 0 the arrays are not read, so null is accepted for both.
    EXPECT_TRUE(Code_Constant_Prepare(0, nullptr, nullptr));
}

// Runs without the fixture, whose SetUp would install a hook. The console line ends in a line feed
// that the text given to a hook does not have.
TEST(ConstantMessages, GoToTheDebugConsoleUntilAHookIsInstalled)
{
    test::ConsoleCapture consoles;
    Code_Constant_SetMessageHook(nullptr);
    EXPECT_FALSE(Code_Constant_Define("my-const", "1"));
    EXPECT_EQ(consoles.debug.text, "Constant name my-const  is not valid.\n");
    // No TearDown does this here, so the table is freed by hand.
    Code_Constant_Free();
}

} // namespace
