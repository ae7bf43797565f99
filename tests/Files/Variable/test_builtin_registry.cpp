/*
 * Checks the table of built-in variables as a whole against two sources: a listing file that
 * documents each id, name and access, and the row families the table is built from. Constructing
 * the BuiltinTable helper leaves the table registered, and each test then looks entries up by id
 * or by name. The tests pin the ids, the pairing of names with accessors, repeated registration
 * and the refusal of writes to read-only variables.
 */
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Variable_BuiltinInternal.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ListedVariable
{
    int32_t id;
    std::string name;
    bool settable;
};

// The listing that documents the ids: "id name rw|ro" per line, '#' lines
// are comments.
std::vector<ListedVariable> ReadListing()
{
    std::vector<ListedVariable> listing;
    std::ifstream file(BUILTIN_VARIABLE_LISTING);
    // A fatal assertion cannot be used in a function that returns a value. If the file cannot be
    // opened, the listing comes back empty and the size check in the calling test stops it.
    EXPECT_TRUE(file.good()) << BUILTIN_VARIABLE_LISTING;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        ListedVariable variable;
        std::string access;
        fields >> variable.id >> variable.name >> access;
        EXPECT_TRUE(access == "rw" || access == "ro") << line;
        variable.settable = access == "rw";
        listing.push_back(variable);
    }
    return listing;
}

TEST(BuiltinRegistry, TheTableHoldsTheListedVariablesInIdOrder)
{
    test::BuiltinTable table;
    std::vector<ListedVariable> listing = ReadListing();
    ASSERT_EQ(listing.size(), 205u);
    ASSERT_EQ(BuiltinVariable_Count(), static_cast<int32_t>(listing.size()));
    for (size_t i = 0; i < listing.size(); i++) {
        const ListedVariable& listed = listing[i];
        // An id doubles as a position in the table, so the listing must run from 0 to 204 without
        // gaps or reordering.
        ASSERT_EQ(listed.id, static_cast<int32_t>(i)) << "the listing skips an id";
        const BuiltinVariableEntry* entry = BuiltinVariable_Get(listed.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, listed.name.c_str()) << "id " << listed.id;
        EXPECT_EQ(entry->settable, listed.settable) << listed.name;
        // The settable flag and the setter must agree: a read-only entry has no setter, and a
        // settable one must have one.
        EXPECT_EQ(entry->setter != nullptr, listed.settable) << listed.name;
        EXPECT_NE(entry->getter, nullptr) << listed.name;
        EXPECT_EQ(Code_Variable_GetId(listed.name.c_str()), listed.id) << "scripts find " << listed.name;
    }
}

TEST(BuiltinRegistry, EveryRowOfEveryFamilyIsRegisteredOnce)
{
    test::BuiltinTable table;
    int32_t rows = 0;
    // Looking up each name proves that no row is left out, but a duplicate row would also be
    // found. Comparing the sum of the rows with the table's count catches that case.
    for (auto family :
         {InstanceVariableRows, PhysicsVariableRows, RoomVariableRows, GlobalVariableRows, OSVariableRows}) {
        BuiltinVariableFamily listed = family();
        rows += listed.count;
        for (int32_t i = 0; i < listed.count; i++)
            EXPECT_GE(BuiltinVariable_Find(listed.rows[i].name), 0) << listed.rows[i].name << " is never registered";
    }
    EXPECT_EQ(rows, BuiltinVariable_Count()) << "a row is registered twice or a name has no row";
}

TEST(BuiltinRegistry, TheColourSpellingsShareTheirAccessors)
{
    test::BuiltinTable table;
    for (auto [color, colour] : {std::pair{"background_color", "background_colour"},
                                 std::pair{"background_showcolor", "background_showcolour"}}) {
        // Each spelling has an entry of its own, and both point to the same functions, so the two
        // names cannot drift apart in behaviour.
        const BuiltinVariableEntry* a = BuiltinVariable_Get(test::BuiltinId(color));
        const BuiltinVariableEntry* b = BuiltinVariable_Get(test::BuiltinId(colour));
        EXPECT_EQ(a->getter, b->getter) << colour;
        EXPECT_EQ(a->setter, b->setter) << colour;
    }
}

TEST(BuiltinRegistry, RegisteringAgainStartsFromAnEmptyTable)
{
    test::BuiltinTable table;
    // The helper has already registered the table once. If the second call appended, the count
    // would be 410 instead of 205.
    RegisterBuiltinVariables();
    EXPECT_EQ(BuiltinVariable_Count(), 205);
    EXPECT_EQ(BuiltinVariable_Find("x"), 0);
}

TEST(BuiltinRegistry, ReadOnlyVariablesRefuseWrites)
{
    test::BuiltinTable table;
    std::vector<ListedVariable> listing = ReadListing();
    test::RunErrorCapture errors;
    CInstance self;
    for (const ListedVariable& listed : listing) {
        if (listed.settable)
            continue;
        ScriptValue before = test::ReadVariable(&self, listed.name);
        EXPECT_FALSE(test::WriteReal(&self, listed.name, 7.0)) << listed.name;
        ScriptValue after = test::ReadVariable(&self, listed.name);
        EXPECT_EQ(before.Kind(), after.Kind()) << listed.name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Such values may differ between the two reads without a write having happened.
        bool clock = listed.name.rfind("current_", 0) == 0; // the clock moves on
        // The real member is compared only when the value is of the real kind; for other kinds the
        // check above that the kind stayed the same has to do.
        if (before.Kind() == VALUE_REAL && !clock) {
            EXPECT_EQ(before.real, after.real) << listed.name << " changed";
        }
        // The reads hand their values to this loop, so both are released on each pass.
        ReleaseValue(&before);
        ReleaseValue(&after);
    }
    EXPECT_EQ(errors.Reported(), "") << "a refused write of a read-only variable reports nothing itself";
}

} // namespace
