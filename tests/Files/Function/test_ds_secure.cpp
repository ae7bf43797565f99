// Map files bound to the machine: the header made from the machine's
// identity (golden headers computed apart from the engine), round trips in
// a temporary save folder with an injected identity, and the files that
// must not load.
#include "Files/Function/Function_Data_Structures_Secure.h"
#include "Files/Function/Function_Json.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsValue.h"

#include "../Support/DsTestSupport.h"
#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using dstest::EmptyTable;
using test::CallRoutine;
using test::R;
using test::S;

// The identity that InjectedMachine returns. A test turns into another machine by assigning it,
// without touching the providers again.
std::string g_machine;

std::string InjectedMachine()
{
    return g_machine;
}

// Runs the secure save and load against a chosen machine identity. The providers and the settings
// are process-wide, so both are saved and put back around each test, and the tables are emptied on
// both sides.
class SecureMaps : public testing::Test
{
protected:
    void SetUp() override
    {
        // The copies must be taken before the provider is replaced, or TearDown would put the
        // injected one back.
        savedProviders = PlatformProviders;
        savedSettings = SecureMapSettings;
        PlatformProviders.machineId = InjectedMachine;
        g_machine = "0123456789abcdef0123456789abcdef";
        EmptyTable(DsMapTable());
        EmptyTable(DsListTable());
    }
    void TearDown() override
    {
        PlatformProviders = savedProviders;
        SecureMapSettings = savedSettings;
        EmptyTable(DsMapTable());
        EmptyTable(DsListTable());
    }

    double Save(int32_t map, const char* name) { return CallRoutine(F_DsMapSecureSave, {R(map), S(name)}).Real(); }
    double Load(const char* name) { return CallRoutine(F_DsMapSecureLoad, {S(name)}).Real(); }
    // The map's content as JSON text. Nested containers appear by content and not by id, which
    // makes maps comparable whose nested ids differ.
    std::string Json(int32_t map)
    {
        // Starts as a marker, so an encode that leaves the value alone cannot pass for JSON.
        ScriptValue text = MakeString("<no map>");
        JsonEncodeMap(map, &text);
        std::string result = text.str;
        ReleaseValue(&text);
        return result;
    }

    PlatformProvidersRecord savedProviders;
    SecureMapSettingsRecord savedSettings;
    test::FileRoots roots;
    test::RunErrorCapture errors;
};

TEST_F(SecureMaps, TheHeaderInterleavesTheTwoDigestsOfTheMachineIdentity)
{
    struct Case
    {
        const char* machine;
        const char* header;
    };
    // Position 21 (odd byte, "110"); position 2 (even byte, "197"); an index
    // past the end of a short identity (taken modulo its length, "220").
    const Case cases[] = {
        {"0123456789abcdef0123456789abcdef",
         "1ada47a071cd4ae254d6bd9cbbd3b5c5c9687570bf21f7a2cd1a634bdf800e72e61837283d636b3c"},
        {"abcdefghij", "2d7df0d8f10abc19c8d629b47816d0e697303f513e13e233c3c8823d223d6a36696c9554fb5503a2"},
        {"xyz", "a8665967271a0aa251eb3ef453f991868fe6b5276bc247f56f6dc1a683c2e31f7e321a1636228917"},
    };
    for (const Case& c : cases) {
        g_machine = c.machine;
        EXPECT_EQ(DS_SecureHeader(), c.header) << c.machine;
        // Only the start of the text is compared, so a body after the header does not matter.
        EXPECT_TRUE(DS_SecureHeaderMatches((std::string(c.header) + "rest").c_str()));
    }
    EXPECT_FALSE(DS_SecureHeaderMatches("a8665967")) << "shorter than a header";
    EXPECT_FALSE(DS_SecureHeaderMatches(nullptr));

    // Flipping a single bit of one setting must change the header. TearDown restores the settings.
    SecureMapSettings.oddByte ^= 1;
    g_machine = cases[0].machine;
    EXPECT_NE(DS_SecureHeader(), cases[0].header) << "the fixed values are part of the header";
}

// The nesting is map, list, map: "items" holds the list 3, inner, and inner holds "deep". The
// quotes inside the name also test the escaping.
TEST_F(SecureMaps, AMapComesBackWithItsNestedContainersUnderNewIds)
{
    int32_t map = DS_Map_New();
    DS_Map_AddString(map, "name", "Bo \"the\" player");
    DS_Map_AddReal(map, "level", 12.5);
    int32_t list = DS_List_New();
    DsListTable().Get(list)->Add(MakeReal(3));
    int32_t inner = DS_Map_New();
    DS_Map_AddString(inner, "deep", "yes");
    DS_List_AddMap(list, inner);
    ASSERT_TRUE(DS_Map_AddList(map, "items", list));

    EXPECT_EQ(Save(map, "slots/one.sav"), 0);
    const std::string bytes = test::ReadFile(roots.save + "slots/one.sav");
    // Must stop the test on failure, because the checks below split the file at 80 characters, the
    // length of the header.
    ASSERT_GT(bytes.size(), 80u);
    EXPECT_EQ(bytes.substr(0, 80), DS_SecureHeader());
    EXPECT_EQ(bytes.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=", 80),
              std::string::npos)
        << "no line breaks, no terminator";

    double loaded = Load("slots/one.sav");
    ASSERT_GE(loaded, 0);
    // The original map is still alive and keeps its id, so the loaded one must get another.
    EXPECT_NE(loaded, map);
    EXPECT_EQ(Json(static_cast<int32_t>(loaded)), Json(map));
    // The key belongs to the test and is released right after the lookup; the entry found belongs
    // to the map.
    ScriptValue name = MakeString("items");
    DsMapEntry* items = DS_Map_Get(static_cast<int32_t>(loaded))->Find(name);
    ReleaseValue(&name);
    ASSERT_NE(items, nullptr);
    // Compares the whole kind, so the mark must have been set again on loading.
    EXPECT_EQ(items->value.kind, VALUE_REAL | NestedListMark);
    EXPECT_NE(static_cast<int32_t>(items->value.real), list);
}

// SetUp emptied the tables, so 55 names no map. The save still answers 0, and the file it writes
// loads as a map of size 0.
TEST_F(SecureMaps, AnIdNamingNoMapWritesAnEmptyObject)
{
    EXPECT_EQ(Save(55, "empty.sav"), 0);
    EXPECT_EQ(test::ReadFile(roots.save + "empty.sav"), DS_SecureHeader() + "eyB9AA==") << "\"{ }\" and its zero";
    double loaded = Load("empty.sav");
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(DS_Map_Get(static_cast<int32_t>(loaded))->Size(), 0);
}

TEST_F(SecureMaps, FilesThatAreNotThisMachinesDoNotLoad)
{
    int32_t map = DS_Map_New();
    DS_Map_AddReal(map, "gold", 100);
    ASSERT_EQ(Save(map, "game.sav"), 0);
    const std::string good = test::ReadFile(roots.save + "game.sav");

    // The first, a middle and the last character of the 80, so a comparison that stops short at
    // either end is noticed.
    for (size_t at : {0u, 39u, 79u}) {
        std::string bad = good;
        // Picks a character that surely differs: a 0 becomes 1 and anything else becomes 0.
        bad[at] = bad[at] == '0' ? '1' : '0';
        test::WriteBytes(roots.save + "edited.sav", std::vector<uint8_t>(bad.begin(), bad.end()));
        EXPECT_EQ(Load("edited.sav"), -1) << "header character " << at;
    }

    // One character less than a header.
    test::WriteBytes(roots.save + "short.sav", std::vector<uint8_t>(good.begin(), good.begin() + 79));
    EXPECT_EQ(Load("short.sav"), -1);
    EXPECT_EQ(Load("missing.sav"), -1);

    g_machine = "another machine";
    EXPECT_EQ(Load("game.sav"), -1);
    g_machine = "0123456789abcdef0123456789abcdef";
    // The same file loads again under the old identity, so the refusal came from the machine and
    // not from damage to the file.
    EXPECT_GE(Load("game.sav"), 0);
    // Covers every load above: a refused file answers -1 and reports nothing.
    EXPECT_TRUE(errors.Reported().empty()) << errors.Reported();
}

TEST_F(SecureMaps, AChangedBodyGivesNoMapOrAnotherMap)
{
    int32_t map = DS_Map_New();
    DS_Map_AddReal(map, "gold", 100);
    ASSERT_EQ(Save(map, "game.sav"), 0);
    const std::string good = test::ReadFile(roots.save + "game.sav");
    const std::string original = Json(map);

    // The last base64 group holds the zero byte after the text: json-c
    // passes over what follows a complete object, so only the text's own
    // characters are changed.
    for (size_t at = 80; at + 4 < good.size(); at++) {
        std::string bad = good;
        // Both replacements are base64 characters, so the body still decodes and only its bytes
        // change.
        bad[at] = bad[at] == 'A' ? 'z' : 'A';
        test::WriteBytes(roots.save + "body.sav", std::vector<uint8_t>(bad.begin(), bad.end()));
        double loaded = Load("body.sav");
        // Either outcome is accepted, no map or a different one; what must not happen is the
        // original content coming back.
        if (loaded >= 0) {
            EXPECT_NE(Json(static_cast<int32_t>(loaded)), original) << "body character " << at;
        }
    }
    // Keeps the header and the first base64 group, three bytes of text, which cannot hold the
    // complete object.
    std::string cut = good.substr(0, 84) + "!!!!";
    test::WriteBytes(roots.save + "cut.sav", std::vector<uint8_t>(cut.begin(), cut.end()));
    EXPECT_EQ(Load("cut.sav"), -1) << "a body that is not a JSON object";
}

TEST_F(SecureMaps, NamesFollowTheSaveFolderRules)
{
    int32_t map = DS_Map_New();
    // The result is 0 whether or not a file was written, so only the look at the file system
    // tells.
    EXPECT_EQ(Save(map, "/etc/brimbolt-secure.sav"), 0) << "refused, and still 0";
    EXPECT_FALSE(std::filesystem::exists("/etc/brimbolt-secure.sav"));
    EXPECT_EQ(Save(map, "../outside.sav"), 0);
    // roots.save ends in a slash, so the first parent_path only removes that and the second
    // reaches the folder above, where "../outside.sav" would land.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(roots.save).parent_path().parent_path() / "outside.sav"));
}

} // namespace
