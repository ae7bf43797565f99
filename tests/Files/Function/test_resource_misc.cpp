// The sound, script, path, timeline, object, room and asset members of the
// resource built-ins, on writer-made game data loaded through the real
// loader, every call through CallBuiltin by name.
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Variable/Variable_Builtin.h"
#include "tests/Files/Function/BuiltinTestSupport.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

// What the probe script saw on its last run.
struct ProbeRun
{
    // Counts across calls: Probe adds to it and never clears it, so a test can show that a refused
    // call ran nothing by finding the count unchanged. SetUp starts it again at 0.
    int runs = 0;
    // Starts at -1, like argumentCount, so that "never ran" differs from "ran with no arguments".
    int argc = -1;
    int32_t argumentCount = -1;
    std::vector<std::string> texts; // each argument as text ("" for a non-String)
};
// A global because Probe is reached through a plain function pointer in the routine table and has
// no other way to hand its findings to the test. SetUp replaces it with a fresh value for each
// test.
ProbeRun g_probe;

// Overwrites the findings of the run before, except the run count, then answers with the String
// "probed" so that a test can tell the script's result from an untouched one.
ScriptValue* Probe(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args)
{
    ++g_probe.runs;
    g_probe.argc = argc;
    // Read while the script is running, since the value belongs to the current call; the test
    // compares it with argc.
    g_probe.argumentCount = ScriptArguments.ArgumentCount;
    // Without this, the texts of an earlier call would stay in front of the new ones.
    g_probe.texts.clear();
    for (int i = 0; i < argc; ++i)
        g_probe.texts.emplace_back(args[i]->Kind() == VALUE_STRING && args[i]->str != nullptr ? args[i]->str : "");
    *result = MakeString("probed");
    return result;
}

// Leaves the result as it was passed in. It backs the scripts that are only looked up by index or
// name and whose answer no test reads.
ScriptValue* Quiet(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return result;
}

// The entries stand in the order of the codeIndex values 0, 1 and 2 that MiscGame writes, and each
// name is the script's name behind a common prefix. A new script needs a change in both places and
// in the entry count in SetUp.
CompiledScriptEntry g_miscRoutines[] = {
    {"kvl_Script_scr_probe", Probe}, {"kvl_Script_scr_two", Quiet}, {"kvl_Script_shared", Quiet}};

// Builds the game data as bytes. Some names are shared between kinds of asset on purpose, so that
// a lookup by name has to choose one: "shared" is a script and a room, "__newsprite0" an object
// and later a sprite.
std::vector<uint8_t> MiscGame()
{
    writer::GameBuilder builder;
    // The nullopt leaves slot 1 empty, so script indexes and code indexes differ: scr_two is
    // script 2 with code 1, and shared is script 3 with code 2. The tests rely on the gap for
    // their missing script.
    builder.scripts = {writer::ScriptRecord{.name = "scr_probe", .codeIndex = 0, .source = std::nullopt}, std::nullopt,
                       writer::ScriptRecord{.name = "scr_two", .codeIndex = 1, .source = std::nullopt},
                       writer::ScriptRecord{.name = "shared", .codeIndex = 2, .source = std::nullopt}};
    builder.objects.resize(3);
    builder.objects[0].name = "obj_a";
    builder.objects[1].name = "obj_b";
    // Gives the solid getter a starting value of 1, so that the field test can see it change to 0.
    builder.objects[1].solid = true;
    builder.objects[2].name = "__newsprite0"; // the name of the first sprite added at run time
    // Room 0 gets no name here; the asset test finds it as "room0".
    builder.rooms.resize(2);
    builder.rooms[1].name = "shared";
    return builder.Build();
}

// Loads the same small game anew for each test and registers the built-ins. The tables behind it
// are global, so whatever a test adds or switches on has to be undone in TearDown.
class MiscResources : public testing::Test
{
protected:
    // Only the bytes are handed over here. Loading waits for SetUp, because a fatal gtest
    // assertion cannot be used in a constructor.
    MiscResources() : game(MiscGame()) {}

    void SetUp() override
    {
        // The routines are put in place before the data is loaded and the scripts are prepared.
        // The count must equal the number of entries in g_miscRoutines.
        test::TestDescriptor.compiledRoutines = g_miscRoutines;
        test::TestDescriptor.compiledEntryCount = 3;
        test::TestDescriptor.instanceSlotCount = 4;
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
        ASSERT_TRUE(Script_Prepare());
        {
            // Swallows the console output of the registration. The braces end the capture before
            // the test body, where some tests open a capture of their own and compare its whole
            // text.
            test::ConsoleCapture quiet;
            // Empties the function table first, so that registering again for the next test does
            // not add to the entries of the last one.
            FreeBuiltins();
            InitKVLFunctions();
        }
        // Tests compare the whole reported text with "", so nothing from loading may remain in it.
        errors.Clear();
        g_probe = ProbeRun{};
    }

    void TearDown() override
    {
        // The sound test turns this global option on. Resetting it here also covers a test that
        // stops early at a fatal assertion.
        GameOptions.NewAudio = false;
        // Sprites are kept in a global table, and the asset test needs its first sprite to get
        // index 0.
        Sprite_DeleteAll();
        // Unloading the data leaves the object and room tables to their owners.
        Object_Free();
        Room_Free();
    }

    // Takes the arguments by value and moves them on, so a caller can pass a list in braces or
    // give up a vector it has built.
    static test::Result Call(const char* name, std::vector<ScriptValue> args = {})
    {
        return test::Result(test::CallBuiltinNamed(name, std::move(args)));
    }
    // For members that answer with a number. Tests that care about the kind of the result, such as
    // undefined against a Real, use Call instead.
    static double Real(const char* name, std::vector<ScriptValue> args = {})
    {
        return Call(name, std::move(args)).Real();
    }

    // Declared before errors, so it is constructed first and destroyed last.
    test::LoadedGame game;
    test::RunErrorCapture errors;
};

TEST_F(MiscResources, ScriptExecutePassesAtMostFifteenArguments)
{
    // The first argument picks the script and is not passed on to it. The loop adds "a1" to "a19",
    // so 19 arguments are offered and 15 arrive.
    std::vector<ScriptValue> args = {R(0)};
    for (int i = 1; i < 20; ++i)
        args.push_back(S(("a" + std::to_string(i)).c_str()));
    const test::Result result = Call("script_execute", std::move(args));
    EXPECT_EQ(result.Text(), "probed") << "the script's answer";
    EXPECT_EQ(g_probe.runs, 1);
    EXPECT_EQ(g_probe.argc, 15);
    EXPECT_EQ(g_probe.argumentCount, 15) << "argument_count";
    ASSERT_EQ(g_probe.texts.size(), 15u);
    EXPECT_EQ(g_probe.texts.front(), "a1");
    EXPECT_EQ(g_probe.texts.back(), "a15") << "the 16th argument and later are dropped";
    EXPECT_EQ(errors.Reported(), "");

    (void)Call("script_execute", {R(0), S("x")});
    // A short call after the long one shows that the count and the texts come from this call, with
    // nothing left of the earlier 15.
    EXPECT_EQ(g_probe.argc, 1);
    EXPECT_EQ(g_probe.texts, (std::vector<std::string>{"x"}));

    // Not a Real, no arguments at all, an empty slot, outside the table:
    // refused with one message, nothing runs.
    std::vector<std::vector<ScriptValue>> refused;
    refused.push_back({S("scr_probe")});
    refused.push_back({});
    refused.push_back({R(1)});
    refused.push_back({R(-1)});
    // The loop variable is not const because each argument list is moved into its call and is used
    // up by it.
    for (std::vector<ScriptValue>& call : refused) {
        errors.Clear();
        EXPECT_EQ(Call("script_execute", std::move(call)).Kind(), VALUE_UNDEFINED);
        EXPECT_TRUE(errors.Saw("Trying to execute non-existing script.")) << errors.Reported();
    }
    // Still the two accepted calls from above; none of the four refused ones reached the probe.
    EXPECT_EQ(g_probe.runs, 2);
}

TEST_F(MiscResources, ScriptQueriesTruncateOrRoundAsEachMemberDoes)
{
    // script_exists truncates 1.7 to the empty slot 1; the names round it to 2.
    EXPECT_EQ(Real("script_exists", {R(1.7)}), 0);
    // Only the 1.7 case tells truncating from rounding: 2.7 would find a script either way,
    // scr_two at 2 or shared at 3.
    EXPECT_EQ(Real("script_exists", {R(2.7)}), 1);
    EXPECT_EQ(Call("script_get_name", {R(1.7)}).Text(), "scr_two");
    // Slot 1 is empty, and a missing script's name is this text rather than an empty String or an
    // error.
    EXPECT_EQ(Call("script_name", {R(1)}).Text(), "<undefined>");
    EXPECT_EQ(Call("script_get_text", {R(0)}).Text(), std::nullopt) << "compiled scripts carry no source";
    EXPECT_EQ(Call("script_get_text", {R(1)}).Text(), std::nullopt);
}

TEST_F(MiscResources, ObjectParentsRefuseCyclesAndMissingParents)
{
    // The objects are written in the order obj_a, obj_b, so a is 0 and b is 1.
    const int32_t a = Object_Find("obj_a"), b = Object_Find("obj_b");
    (void)Call("object_set_parent", {R(b), R(a + 0.9)}); // truncated to a
    // The parent was passed as 0.9. Rounded, it would be 1, which is b itself, and the call would
    // have done nothing.
    EXPECT_EQ(Real("object_get_parent", {R(b)}), a);
    EXPECT_EQ(Real("object_is_ancestor", {R(b), R(a)}), 1);
    EXPECT_EQ(Real("object_is_ancestor", {R(a), R(b)}), 0);
    EXPECT_EQ(Real("object_is_ancestor", {R(b), R(b)}), 0) << "an object is not its own ancestor";
    // A missing object gives -1, which keeps it apart from the 0 of an object that exists but has
    // no such ancestor.
    EXPECT_EQ(Real("object_is_ancestor", {R(99), R(a)}), -1);
    EXPECT_EQ(errors.Reported(), "");

    (void)Call("object_set_parent", {R(a), R(b)});
    // b already has a as its parent, so giving a the parent b would close a loop that a walk up
    // the parents could not leave.
    EXPECT_TRUE(errors.Saw("Creating a cycle in the parent relation.")) << errors.Reported();
    EXPECT_EQ(Real("object_get_parent", {R(a)}), -1) << "the cycle is not made";
    errors.Clear();
    (void)Call("object_set_parent", {R(a), R(77)});
    EXPECT_TRUE(errors.Saw("Setting a non-existing parent."));
    EXPECT_EQ(Real("object_get_parent", {R(a)}), -1);
    errors.Clear();
    (void)Call("object_set_parent", {R(a), R(a)});
    (void)Call("object_set_parent", {R(77), R(a)});
    EXPECT_EQ(errors.Reported(), "") << "the same object, a missing object: nothing";
    (void)Call("object_set_parent", {R(b), R(-5)});
    // A negative parent removes the relation, unlike the missing index 77 above, which is refused.
    // Both the built-in's answer and the object's own pointer are checked.
    EXPECT_EQ(Real("object_get_parent", {R(b)}), -1);
    EXPECT_EQ(Object_Get(b)->parent, nullptr);
}

TEST_F(MiscResources, ObjectFieldsAreReadAndWritten)
{
    const int32_t b = Object_Find("obj_b");
    // One getter and setter pair: the value read first, the value written, and the value then read
    // back after the setter's conversion.
    struct Case
    {
        const char* getter;
        const char* setter;
        double before, value, after;
    };
    // The written values show how each setter converts. Flags turn on at 0.5 (0.4 gives 0, 0.5
    // gives 1). Sprite and mask round halves to even (2.5 gives 2, 3.5 gives 4). Depth drops the
    // fraction towards zero (-3.9 gives -3, where rounding would give -4).
    const Case cases[] = {
        {"object_get_solid", "object_set_solid", 1, 0.4, 0},
        {"object_get_visible", "object_set_visible", 1, 0, 0},
        {"object_get_persistent", "object_set_persistent", 0, 0.5, 1},
        {"object_get_sprite", "object_set_sprite", -1, 2.5, 2},
        {"object_get_mask", "object_set_mask", -1, 3.5, 4},
        {"object_get_depth", "object_set_depth", 0, -3.9, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real(c.getter, {R(b)}), c.before) << c.getter;
        (void)Call(c.setter, {R(b), R(c.value)});
        EXPECT_EQ(Real(c.getter, {R(b)}), c.after) << c.getter;
        // Index 42 is past the loaded objects. For sprite and mask this -1 is the same number as
        // "none set", so the answer alone does not show that the object is missing.
        EXPECT_EQ(Real(c.getter, {R(42)}), -1) << c.getter;
    }
    EXPECT_EQ(Real("object_get_physics", {R(b)}), 0);
    EXPECT_EQ(Call("object_get_name", {R(b)}).Text(), "obj_b");

    const int32_t added = static_cast<int32_t>(Real("object_add"));
    EXPECT_EQ(Real("object_exists", {R(added)}), 1);
    EXPECT_EQ(Real("object_delete", {R(added)}), 1);
    EXPECT_EQ(Real("object_exists", {R(added)}), 0);
    // The second delete of the same index fails and reports, while object_exists just before it
    // answers 0.
    EXPECT_EQ(Real("object_delete", {R(added)}), 0);
    EXPECT_TRUE(errors.Saw("Trying to delete non-existing object."));

    test::ConsoleCapture log;
    (void)Call("object_event_add", {R(b), R(0), R(0), R(0)});
    (void)Call("timeline_moment_add", {R(0), R(0), R(0)});
    // Compared as a whole, so each deprecated member must log its line once, in call order, and
    // nothing else may be logged.
    EXPECT_EQ(log.debug.text, "object_event_add :: deprecated function\ntimeline_moment_add :: deprecated function\n");
}

TEST_F(MiscResources, RoomSettersFillTheTemplate)
{
    // The room named "shared" is room 1; Room_Find looks only among rooms, so the script of that
    // name does not get in the way.
    const int32_t room = Room_Find("shared");
    (void)Call("room_set_width", {R(room), R(800)});
    (void)Call("room_set_caption", {R(room), S("Caption")});
    (void)Call("room_set_code", {R(room), S("x = 1;")});
    (void)Call("room_set_persistent", {R(room), R(0.5)});
    (void)Call("room_set_background_colour", {R(room), R(0x123456), R(0)});
    (void)Call("room_set_view_enabled", {R(room), R(1)});
    // From the fourth argument on, each value is ten times its position, so a field shows which
    // argument filled it: xView is 30 from argument 3, hPort 100 from argument 10 and object 150
    // from argument 15, counted from 0.
    std::vector<ScriptValue> view = {R(room), R(2), R(1)};
    for (int i = 3; i < 16; ++i)
        view.push_back(R(i * 10));
    (void)Call("room_set_view", std::move(view));
    // View index 8 is one past the last view checked here, 7. The remaining arguments are 5, so a
    // write that landed in view 7 would show as hPort 5 instead of 480.
    std::vector<ScriptValue> ignored = {R(room), R(8), R(1)};
    ignored.resize(16, R(5));
    (void)Call("room_set_view", std::move(ignored));
    (void)Call("room_set_background",
               {R(room), R(7), R(1), R(1), R(3), R(1.5), R(2.5), R(0), R(1), R(0.25), R(-1), R(0.5)});

    const CRoom& r = *Room_Get(room);
    EXPECT_EQ(r.width, 800);
    EXPECT_STREQ(r.caption, "Caption");
    EXPECT_STREQ(r.creationCodeText, "x = 1;");
    // Passed as 0.5, which already counts as on.
    EXPECT_TRUE(r.persistent);
    EXPECT_EQ(r.colour, 0x123456);
    EXPECT_FALSE(r.showColour);
    EXPECT_TRUE(r.viewsEnabled);
    EXPECT_TRUE(r.views[2].visible);
    EXPECT_EQ(r.views[2].xView, 30.0f);
    EXPECT_EQ(r.views[2].hPort, 100);
    EXPECT_EQ(r.views[2].object, 150);
    EXPECT_FALSE(r.views[7].visible) << "view 8 changes nothing";
    EXPECT_EQ(r.views[7].hPort, 480);
    // The values passed for this layer differ enough that neighbouring arguments taken in the
    // wrong order would show, such as x 1.5 against y 2.5, or speeds 0.25 and -1.
    const RoomBackground& layer = r.backgrounds[7];
    EXPECT_TRUE(layer.visible && layer.foreground);
    EXPECT_EQ(layer.backgroundIndex, 3);
    EXPECT_EQ(layer.y, 2.5f);
    EXPECT_FALSE(layer.hTiled);
    EXPECT_EQ(layer.vSpeed, -1.0f);
    EXPECT_EQ(layer.alpha, 0.5f);

    EXPECT_EQ(Call("room_get_name", {R(room)}).Text(), "shared");
    const int32_t added = static_cast<int32_t>(Real("room_add"));
    EXPECT_EQ(Real("room_exists", {R(added)}), 1);
    const int32_t copy = static_cast<int32_t>(Real("room_duplicate", {R(room)}));
    // The width was set at run time, so finding 800 in the copy shows that the duplicate takes the
    // room's present state.
    EXPECT_EQ(Room_Get(copy)->width, 800);
    EXPECT_EQ(errors.Reported(), "");
    // The answer 0 is also the index of a room that exists, so only the reported message tells
    // this failure from a result.
    EXPECT_EQ(Real("room_duplicate", {R(99)}), 0);
    EXPECT_TRUE(errors.Saw("Trying to duplicate non-existing room."));
    errors.Clear();
    (void)Call("room_assign", {R(room), R(99)});
    EXPECT_TRUE(errors.Saw("Error assigning a room."));
}

TEST_F(MiscResources, RoomTilesAndInstancesAreAddedAsRecords)
{
    const int32_t room = 0;
    // An empty background is enough: adding a tile needs the index to exist, and the last part of
    // the test shows the refusal when it does not.
    const int32_t background = Background_AddEmpty();
    struct Case
    {
        double alpha;
        uint32_t colour;
    };
    // Alpha is limited to 0 to 1 and stored in the top byte above white: 2 becomes FF, -1 becomes
    // 00, and 0.5 of 255 is 127.5, stored as 80 (128).
    const Case cases[] = {{2, 0xFFFFFFFF}, {-1, 0x00FFFFFF}, {0.5, 0x80FFFFFF}};
    for (const Case& c : cases) {
        const double id = Real("room_tile_add_ext", {R(room), R(background), R(1), R(2), R(3), R(4), R(5), R(6), R(7),
                                                     R(2), R(0.5), R(c.alpha)});
        // Has to be fatal: a failed add gives -1, and the line below would read the record at
        // count - 1 even with no record there.
        ASSERT_GE(id, 0) << c.alpha;
        const CRoom& r = *Room_Get(room);
        // New tiles go to the end of the records, so the last one belongs to the call just made.
        const RoomTileRecord tile = RoomRecord_ReadTile(r.tileRecords.records[r.tileRecords.count - 1]);
        EXPECT_EQ(tile.colour, c.colour) << c.alpha;
        EXPECT_EQ(tile.xScale, 2.0f);
        EXPECT_EQ(tile.yScale, 0.5f);
        EXPECT_EQ(tile.id, static_cast<int32_t>(id));
    }
    const double plain = Real("room_tile_add", {R(room), R(background), R(0), R(0), R(8), R(8), R(16), R(32), R(5)});
    const CRoom& r = *Room_Get(room);
    const RoomTileRecord tile = RoomRecord_ReadTile(r.tileRecords.records[r.tileRecords.count - 1]);
    EXPECT_EQ(tile.id, static_cast<int32_t>(plain));
    // The plain form takes neither scale nor alpha, and its tile is opaque white.
    EXPECT_EQ(tile.colour, 0xFFFFFFFFu);
    EXPECT_EQ(tile.y, 32);
    EXPECT_EQ(errors.Reported(), "");

    EXPECT_EQ(Real("room_tile_add", {R(room), R(background + 4), R(0), R(0), R(8), R(8), R(0), R(0), R(0)}), -1);
    EXPECT_TRUE(errors.Saw("Background does not exist."));
    (void)Call("room_tile_clear", {R(room)});
    // Four tiles were added before this, three in the loop and one by the plain form.
    EXPECT_EQ(Room_Get(room)->tileRecords.count, 0);

    const double instance = Real("room_instance_add", {R(room), R(10.5), R(20.25), R(1.9)});
    ASSERT_GE(instance, 0);
    const CRoom& after = *Room_Get(room);
    const RoomInstanceRecord record =
        RoomRecord_ReadInstance(after.instanceRecords.records[after.instanceRecords.count - 1]);
    // Object 2 exists as well, so rounding 1.9 up would also have succeeded; only the stored index
    // shows the difference.
    EXPECT_EQ(record.object, 1) << "the object is truncated";
    EXPECT_EQ(record.id, static_cast<int32_t>(instance));
    EXPECT_EQ(Real("room_instance_add", {R(42), R(0), R(0), R(0)}), -1);
}

TEST_F(MiscResources, PathsAndTimelines)
{
    const int32_t path = static_cast<int32_t>(Real("path_add"));
    (void)Call("path_add_point", {R(path), R(0), R(0), R(100)});
    (void)Call("path_add_point", {R(path), R(30), R(40), R(50)});
    (void)Call("path_set_kind", {R(path), R(0)});
    (void)Call("path_set_closed", {R(path), R(0.5)});
    EXPECT_EQ(Real("path_get_closed", {R(path)}), 1) << "closed at 0.5";
    (void)Call("path_set_closed", {R(path), R(0.4)});
    // Setting closed to 0.4 just before has opened the path again. The length and position checks
    // below need it open.
    EXPECT_EQ(Real("path_get_number", {R(path)}), 2);
    EXPECT_EQ(Real("path_get_point_x", {R(path), R(1)}), 30);
    EXPECT_EQ(Real("path_get_point_speed", {R(path), R(1)}), 50);
    // The straight line from (0, 0) to (30, 40) is the root of 900 + 1600, which is 50. A closed
    // path would add the way back.
    EXPECT_EQ(Real("path_get_length", {R(path)}), 50);
    // Position 1 is the end of the path. On a closed path it would be the start again, with x at
    // 0.
    EXPECT_EQ(Real("path_get_x", {R(path), R(1)}), 30);
    (void)Call("path_shift", {R(path), R(1), R(2)});
    EXPECT_EQ(Real("path_get_point_y", {R(path), R(0)}), 2);
    const int32_t copy = static_cast<int32_t>(Real("path_duplicate", {R(path)}));
    (void)Call("path_append", {R(path), R(copy)});
    // Two points of its own and two from the copy.
    EXPECT_EQ(Real("path_get_number", {R(path)}), 4);
    EXPECT_EQ(Real("path_get_number", {R(path + 9)}), -1);
    EXPECT_EQ(errors.Reported(), "");

    // A call that must fail and the message it must report. The arguments are moved out when the
    // call is made, so each entry can be used only once.
    struct Refusal
    {
        const char* builtin;
        std::vector<ScriptValue> args;
        const char* message;
    };
    std::vector<Refusal> refusals;
    refusals.push_back({"path_duplicate", {R(99)}, "Trying to duplicate non-existing path."});
    refusals.push_back({"path_assign", {R(path), R(99)}, "Error assigning a path."});
    refusals.push_back({"path_append", {R(99), R(path)}, "Appending to non-existing path."});
    refusals.push_back({"path_append", {R(path), R(99)}, "Appending a non-existing path."});
    refusals.push_back({"path_delete", {R(99)}, "Trying to delete non-existing path."});
    refusals.push_back({"timeline_delete", {R(99)}, "Trying to delete non-existing timeline."});
    for (Refusal& refusal : refusals) {
        errors.Clear();
        (void)Call(refusal.builtin, std::move(refusal.args));
        EXPECT_TRUE(errors.Saw(refusal.message)) << refusal.builtin << ": " << errors.Reported();
    }
    errors.Clear();
    EXPECT_EQ(Real("path_delete", {R(copy)}), 1);
    EXPECT_EQ(Real("path_exists", {R(copy)}), 0);

    const int32_t timeline = static_cast<int32_t>(Real("timeline_add"));
    EXPECT_EQ(Real("timeline_size", {R(timeline)}), 0);
    EXPECT_EQ(Real("timeline_max_moment", {R(timeline)}), 0) << "empty";
    (void)Call("timeline_moment_add_script", {R(timeline), R(5), R(0)});
    (void)Call("timeline_moment_add_script", {R(timeline), R(2), R(0)});
    (void)Call("timeline_moment_add_script", {R(timeline), R(5), R(2)}); // replaces the script
    // Three adds but two moments, at 5 and 2, because the third add names step 5 again.
    EXPECT_EQ(Real("timeline_size", {R(timeline)}), 2);
    // The largest step, not the last one added: 5 went in before 2.
    EXPECT_EQ(Real("timeline_max_moment", {R(timeline)}), 5);
    (void)Call("timeline_moment_clear", {R(timeline), R(5)});
    EXPECT_EQ(Real("timeline_max_moment", {R(timeline)}), 2);
    (void)Call("timeline_clear", {R(timeline)});
    EXPECT_EQ(Real("timeline_size", {R(timeline)}), 0);
    EXPECT_EQ(Call("timeline_size", {R(timeline + 4)}).Kind(), VALUE_REAL) << "a Real even when missing";
    EXPECT_EQ(Real("timeline_delete", {R(timeline)}), 1);
    EXPECT_EQ(Call("timeline_get_name", {R(timeline)}).Text(), "<undefined>");
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(MiscResources, AssetLookupsFollowTheirTableOrder)
{
    // Index 0 gives the sprite its default name "__newsprite0", the name MiscGame gave to object
    // 2. The table below depends on that clash.
    ASSERT_EQ(Sprite_AddEmpty(), 0); // "__newsprite0", also an object's name
    // The type is a number for the kind of asset; type and index are both -1 when nothing has the
    // name.
    struct Case
    {
        const char* name;
        double type, index;
    };
    // Two rows settle a clash of names. "__newsprite0" answers as object 2 although sprite 0 has
    // the name too, and "shared" answers as script 3 although room 1 does.
    const Case cases[] = {
        {"obj_b", 0, 1},   {"__newsprite0", 0, 2}, {"shared", 6, 3},
        {"scr_two", 6, 2}, {"room0", 3, 0},        {"nothing", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real("asset_get_type", {S(c.name)}), c.type) << c.name;
        EXPECT_EQ(Real("asset_get_index", {S(c.name)}), c.index) << c.name;
    }
    EXPECT_EQ(Real("asset_get_type", {R(5)}), -1) << "not a String";
    EXPECT_EQ(Real("asset_get_index", {S("obj_b"), S("obj_b")}), -1) << "exactly one argument";
    EXPECT_EQ(Real("asset_get_index", {S("")}), -1);
    // Called only now, after the lookups that must find nothing, so those ran before this test
    // filled in the constants.
    Code_Constant_Init();
    EXPECT_EQ(Real("asset_get_index", {S("c_red")}), 255) << "constants resolve too";
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(MiscResources, MissingLegacySoundsAnswerAsMissingAndTheAudioEngineShutsTheirMembersOff)
{
    GameOptions.NewAudio = false;
    EXPECT_EQ(Real("sound_exists", {R(0)}), 0);
    EXPECT_EQ(Call("sound_get_name", {R(0)}).Text(), "<undefined>");
    EXPECT_EQ(Real("sound_get_kind", {R(0)}), -1);
    // The add fails, yet it uses up index 0. The checks after it need that state: a sound that has
    // a name but does not exist.
    EXPECT_EQ(Real("sound_add", {S("a.wav"), R(0), R(1)}), -1) << "no such file";
    EXPECT_EQ(Call("sound_get_name", {R(0)}).Text(), "a.wav") << "a failed add keeps its index and name";
    EXPECT_EQ(Real("sound_exists", {R(0)}), 0);
    (void)Call("sound_replace", {R(0), S("a.wav"), R(0), R(1)});
    EXPECT_TRUE(errors.Saw("Trying to replace non-existing sound."));
    errors.Clear();
    (void)Call("sound_delete", {R(0)});
    EXPECT_TRUE(errors.Saw("Trying to delete non-existing sound."));

    errors.Clear();
    GameOptions.NewAudio = true;
    // With the new audio on, replacing the same missing sound reports nothing, whereas the call
    // above reported an error.
    EXPECT_EQ(Call("sound_replace", {R(0), S("a.wav"), R(0), R(1)}).Kind(), VALUE_REAL);
    EXPECT_EQ(Call("sound_add", {S("a.wav"), R(0), R(1)}).Kind(), VALUE_UNDEFINED) << "leaves the result as passed";
    EXPECT_EQ(Real("sound_exists", {R(0)}), 0);
    EXPECT_EQ(errors.Reported(), "");
}

} // namespace
