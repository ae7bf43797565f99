/*
 * Checks the global table of built-in functions, where a built-in's id is its position in
 * registration order. Families are registered one at a time into an emptied table and compared
 * with a fixed count, a listing file and hand-written positions. Then all nine are registered
 * together to check that names are unique, that spelling twins agree and that placeholders give
 * their neutral results. The fixture empties the table and switches CompiledCodeMode around each
 * of these tests, because both are global. The last test stands outside the fixture and runs the
 * complete start-up registration, checking its log and group order.
 */
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// One registration function with the number of rows it must add. The name ties it to the listing
// and to the hand-written cases, so a renamed family has to change in all three places.
struct Family
{
    const char* name; // as written in the listing file
    void (*registerRows)();
    int32_t count;
};

// In the order the start-up registration calls them.
const Family FAMILIES[] = {
    {"Game", RegisterGameBuiltins, 91},
    {"Graphics", RegisterGraphicsBuiltins, 282},
    {"Action", RegisterActionBuiltins, 136},
    {"Resource", RegisterResourceBuiltins, 184},
    {"3D", Register3DBuiltins, 95},
    {"Particle", RegisterParticleBuiltins, 61},
    {"VertexBuffer", RegisterVertexBufferBuiltins, 22},
    {"Shader", RegisterShaderBuiltins, 15},
    {"VertexFormat", RegisterVertexFormatBuiltins, 9},
};

// An unknown name marks the test as failed but still returns the first family, so the caller has a
// valid reference to go on with.
const Family& FamilyNamed(const std::string& name)
{
    for (const Family& family : FAMILIES)
        if (name == family.name)
            return family;
    ADD_FAILURE() << "no family " << name;
    return FAMILIES[0];
}

// One line of the listing without its family and position: the family is the map key and the
// position is the index in the vector. argCount may be -1, as it is for script_execute.
struct Row
{
    std::string name;
    int32_t argCount;
};

// The listing that documents the order: "family position name argc" per
// line, '#' lines are comments.
std::map<std::string, std::vector<Row>> ReadListing()
{
    std::map<std::string, std::vector<Row>> listing;
    std::ifstream file(REGISTRY_LISTING_WORLD_AND_DRAWING);
    // EXPECT is used because ASSERT needs a function returning void. If the file does not open,
    // the loop reads nothing and the empty map fails the caller's size check.
    EXPECT_TRUE(file.good()) << REGISTRY_LISTING_WORLD_AND_DRAWING;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string family, rest;
        size_t position = 0;
        Row row;
        fields >> family >> position >> row.name >> row.argCount;
        EXPECT_FALSE(fields.fail()) << line;
        // A successful fifth read means the line has too many fields. The check for a failed
        // stream has to stand before this one, since a stream that has already failed would pass
        // here as well.
        EXPECT_FALSE(fields >> rest) << "extra field in: " << line;
        // Compared before the row is added, so the size is the position expected next: 0 for a
        // family's first row, when operator[] creates the empty vector, and 2 for its third.
        EXPECT_EQ(position, listing[family].size()) << "positions must count up from 0: " << line;
        listing[family].push_back(row);
    }
    return listing;
}

class RegistryTest : public ::testing::Test
{
protected:
    // Built-ins are looked up as the compiled game binds them: with scripts
    // as compiled routines, script_execute is an ordinary built-in.
    void SetUp() override
    {
        // The table may still hold built-ins from an earlier test in the same program, and those
        // would shift the ids.
        FreeBuiltins();
        m_compiledCodeMode = CompiledCodeMode;
        CompiledCodeMode = true;
    }
    void TearDown() override
    {
        // Puts back the mode found in SetUp, whatever it was, so tests outside this fixture see it
        // unchanged.
        CompiledCodeMode = m_compiledCodeMode;
        FreeBuiltins();
    }

    // Registers one family alone into the empty table.
    void RegisterOnly(const Family& family)
    {
        // Emptying first makes the family's first row id 0, so ids equal the positions in the
        // listing and in the cases.
        FreeBuiltins();
        family.registerRows();
    }

    // Adds the families one after another and does not clear first, relying on SetUp for an empty
    // table. Game fills ids 0 to 90, so Graphics starts at 91.
    void RegisterAll()
    {
        for (const Family& family : FAMILIES)
            family.registerRows();
    }

    // Calls a registered built-in by name without arguments.
    ScriptValue Call(const char* name)
    {
        int32_t id = FUNCTION_ID_NONE;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        ScriptValue result;
        CallBuiltin(nullptr, nullptr, &result, 0, id, nullptr);
        // A String result has to be released by the caller with ReleaseValue.
        return result;
    }

private:
    bool m_compiledCodeMode = false;
};

TEST_F(RegistryTest, EachFamilyRegistersItsCount)
{
    for (const Family& family : FAMILIES) {
        RegisterOnly(family);
        EXPECT_EQ(Builtin_Count(), family.count) << family.name;
    }
}

TEST_F(RegistryTest, TablesRegisterExactlyTheListing)
{
    std::map<std::string, std::vector<Row>> listing = ReadListing();
    // Catches a family that is in the listing but not in FAMILIES. The opposite case shows up in
    // the loop, where operator[] gives an empty row list that cannot match the registered count.
    EXPECT_EQ(listing.size(), std::size(FAMILIES));
    for (const Family& family : FAMILIES) {
        SCOPED_TRACE(family.name);
        const std::vector<Row>& rows = listing[family.name];
        RegisterOnly(family);
        // Must stop the test on a mismatch, because the loop below uses the table's ids to index
        // the listing's rows.
        ASSERT_EQ(static_cast<size_t>(Builtin_Count()), rows.size());
        for (int32_t id = 0; id < Builtin_Count(); id++) {
            const BuiltinFunction* entry = Builtin_Get(id);
            EXPECT_EQ(entry->name, rows[id].name) << "position " << id;
            EXPECT_EQ(entry->argCount, rows[id].argCount) << entry->name;
            EXPECT_NE(entry->routine, nullptr) << entry->name;
        }
    }
}

// Positions, names and argument counts taken from the group descriptions,
// independently of the tables and the listing.
TEST_F(RegistryTest, NamesStandAtTheirPositions)
{
    struct Case
    {
        const char* family;
        int32_t position;
        const char* name;
        int32_t argCount;
    };
    // The first and last row of each family are among these, for example Game 0 and 90 of its 91
    // rows. A row added or dropped in the middle therefore moves the last one and is noticed.
    // Changing a table means changing its positions here, its count in FAMILIES and the listing.
    const Case cases[] = {
        {"Game", 0, "instance_create", 3},
        {"Game", 7, "instance_find", 2},
        {"Game", 34, "sleep", 1},
        {"Game", 35, "place_free", 2},
        {"Game", 58, "collision_rectangle", 7},
        {"Game", 68, "mp_linear_step", 4},
        {"Game", 79, "mp_grid_create", 6},
        {"Game", 90, "mp_grid_to_ds_grid", 2},
        {"Graphics", 0, "display_get_width", 0},
        {"Graphics", 14, "draw_enable_drawevent", 1},
        {"Graphics", 62, "draw_set_color", 1},
        {"Graphics", 63, "draw_set_colour", 1},
        {"Graphics", 109, "draw_healthbar", 11},
        {"Graphics", 173, "draw_text_ext_transformed_colour", 13},
        {"Graphics", 182, "draw_sprite_general", 16},
        {"Graphics", 194, "shader_enable_corner_id", 1},
        {"Graphics", 195, "tile_get_x", 1},
        {"Graphics", 230, "surface_create", 2},
        {"Graphics", 257, "skeleton_animation_get", 0},
        {"Graphics", 260, "skeleton_animation_get_ext", 1},
        {"Graphics", 281, "draw_get_swf_aa_level", 0},
        {"Action", 0, "action_set_relative", 1},
        {"Action", 27, "action_kill_object", 0},
        {"Action", 82, "action_highscore_show", 11},
        {"Action", 126, "action_execute_script", 6},
        {"Action", 135, "action_highscore", 0},
        {"Resource", 0, "sprite_name", 1},
        {"Resource", 20, "font_set_cache_size", 2},
        {"Resource", 41, "background_name", 1},
        {"Resource", 63, "sound_name", 1},
        {"Resource", 93, "script_execute", -1},
        {"Resource", 172, "room_set_view", 16},
        {"Resource", 183, "asset_get_type", 1},
        {"3D", 0, "Quor_EnableAlphaBlend", 1},
        {"3D", 1, "draw_enable_alphablend", 1},
        {"3D", 39, "matrix_get", 1},
        {"3D", 66, "d3d_light_define_direction", 5},
        {"3D", 77, "d3d_model_vertex", 4},
        {"3D", 89, "d3d_model_block", 9},
        {"3D", 94, "d3d_model_floor", 9},
        {"Particle", 0, "part_type_create", 0},
        {"Particle", 28, "part_type_color", 4},
        {"Particle", 50, "part_emitter_create", 1},
        {"Particle", 60, "effect_clear", 0},
        {"VertexBuffer", 0, "vertex_create_buffer", 0},
        {"VertexBuffer", 15, "vertex_ubyte4", 5},
        {"VertexBuffer", 21, "vertex_create_buffer_from_buffer_ext", 4},
        {"Shader", 0, "shader_set", 1},
        {"Shader", 4, "shader_set_uniform_i", -1},
        {"Shader", 14, "texture_get_texel_height", 1},
        {"VertexFormat", 0, "vertex_format_begin", 0},
        {"VertexFormat", 8, "vertex_format_add_custom", 2},
    };
    for (const Case& c : cases) {
        // Registers the family afresh for each case, so the position can be used directly as the
        // id.
        RegisterOnly(FamilyNamed(c.family));
        const BuiltinFunction* entry = Builtin_Get(c.position);
        ASSERT_NE(entry, nullptr) << c.family << " " << c.position;
        EXPECT_STREQ(entry->name, c.name) << c.family << " " << c.position;
        EXPECT_EQ(entry->argCount, c.argCount) << c.name;
    }
}

// Twins such as draw_set_color and draw_set_colour are separate names; no
// name is registered twice, so every name finds its own entry.
TEST_F(RegistryTest, NoNameIsRegisteredTwice)
{
    RegisterAll();
    std::set<std::string> seen;
    for (int32_t id = 0; id < Builtin_Count(); id++) {
        const char* name = Builtin_Get(id)->name;
        EXPECT_TRUE(seen.insert(name).second) << "registered twice: " << name;
        // Looking the name up must lead back to the id it was read from; a lookup that stopped at
        // another entry would give a different id.
        int32_t found = FUNCTION_ID_NONE;
        EXPECT_TRUE(FindFunctionId(name, &found));
        EXPECT_EQ(found, id) << name;
    }
}

// The second spelling (color, name) of a built-in has the same count and
// the same routine as the first (colour, get_name).
TEST_F(RegistryTest, TwinSpellingsShareCountAndRoutine)
{
    RegisterAll();
    std::map<std::string, const BuiltinFunction*> byName;
    for (int32_t id = 0; id < Builtin_Count(); id++)
        byName[Builtin_Get(id)->name] = Builtin_Get(id);

    // Rewrites the first occurrence of one spelling: "draw_set_colour" becomes "draw_set_color",
    // and "background_get_name" becomes "background_name". The name is taken by value, so the
    // map's key stays as it is. A name without that spelling gives an empty string, which the loop
    // skips.
    auto twin = [&](std::string name, const std::string& from, const std::string& to) {
        size_t at = name.find(from);
        return at == std::string::npos ? std::string() : name.replace(at, from.size(), to);
    };
    int pairs = 0;
    for (const auto& [name, entry] : byName) {
        for (const std::string& other : {twin(name, "colour", "color"), twin(name, "_get_name", "_name")}) {
            auto found = byName.find(other);
            if (other.empty() || found == byName.end())
                continue;
            // Counted from the colour or get_name side, so a pair counts once. The total guards
            // against the loop passing because it found nothing to compare, and it must change
            // when a pair is added or removed.
            pairs++;
            EXPECT_EQ(found->second->argCount, entry->argCount) << name << " / " << other;
            EXPECT_EQ(found->second->routine, entry->routine) << name << " / " << other;
        }
    }
    // make_color and make_colour are a pair too; vertex_colour has no twin.
    EXPECT_EQ(pairs, 62);
}

TEST_F(RegistryTest, PlaceholdersAnswerTheNeutralResults)
{
    RegisterAll();
    struct Case
    {
        const char* name;
        ValueKind kind;
        double real;
    };
    // Neutral does not mean one value: searches such as instance_find answer -4, others -1 or 0,
    // and some leave the result undefined. The number beside VALUE_UNDEFINED is a filler that is
    // not compared.
    const Case cases[] = {
        {"instance_find", VALUE_REAL, -4.0},       {"collision_line", VALUE_REAL, -4.0},
        {"instance_create", VALUE_REAL, -1.0},     {"instance_number", VALUE_REAL, 0.0},
        {"string_width", VALUE_REAL, -1.0},        {"sprite_get_width", VALUE_REAL, -1.0},
        {"sprite_exists", VALUE_REAL, 0.0},        {"shader_set", VALUE_REAL, -1.0},
        {"draw_set_colour", VALUE_UNDEFINED, 0.0}, {"tile_get_ids", VALUE_UNDEFINED, 0.0},
        {"script_execute", VALUE_UNDEFINED, 0.0},
    };
    for (const Case& c : cases) {
        ScriptValue result = Call(c.name);
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, c.real) << c.name;
        }
    }

    for (const char* name : {"skeleton_animation_get"}) {
        ScriptValue result = Call(name);
        ASSERT_EQ(result.Kind(), VALUE_STRING) << name;
        // An empty result must still have a text pointer; the string comparison below needs it, so
        // a null stops the test here.
        ASSERT_NE(result.str, nullptr) << name;
        EXPECT_STREQ(result.str, "") << name;
        ReleaseValue(&result);
    }
}

} // namespace

namespace {

// Does not use the fixture, so it empties the table itself before and after, and leaves
// CompiledCodeMode as it finds it.
TEST(InitKVLFunctions, RegistersEveryGroupInOrderAndLogsTheirNames)
{
    // Has to exist before the start-up call, as the log is read from this capture.
    test::ConsoleCapture consoles;
    FreeBuiltins();
    InitKVLFunctions();
    // The gamepad group's four slots each log where their values live; the
    // addresses differ from run to run, so those lines are counted apart.
    const std::regex slotLine("GAMEPAD: 4 axis values \\(last\\) at 0x[0-9a-f]+\n");
    const std::string& log = consoles.debug.text;
    // A default-constructed iterator marks the end of the matches, so the distance is the number
    // of slot lines.
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), slotLine), std::sregex_iterator()), 4);
    EXPECT_EQ(std::regex_replace(log, slotLine, ""),
              "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound.."
              "Physics..Gamepad..Buffers..Networking..Shaders..InitPushFunctions...Quor..Fini\n");
    // Groups follow one another: the first built-in of the game group is
    // id 0, and each group starts where the previous one ended.
    int32_t id = -1;
    ASSERT_TRUE(FindFunctionId("instance_create", &id));
    int32_t mathFirst = -1;
    ASSERT_TRUE(FindFunctionId("is_real", &mathFirst));
    // This compares order alone: the game group has to come before the math group.
    EXPECT_LT(id, mathFirst);
    // The nine families above add up to 895 rows, so passing 2000 takes the other start-up groups
    // as well.
    EXPECT_GT(Builtin_Count(), 2000);
    FreeBuiltins();
}

} // namespace
