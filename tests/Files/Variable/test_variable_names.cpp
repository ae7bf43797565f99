/*
 * Checks how names become ids and how reads and writes are routed by id. Built-in variables take
 * their index in a registration table as id and go through getter and setter callbacks, while user
 * names get ids from VARIABLE_ID_USER_BASE upwards and live in the instance's variable list. The
 * built-in table is shared, so the fixture empties it around each test.
 */
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VariableNames, UserNamesGetStableIdsFromOneHundredThousand)
{
    int32_t id = Code_Variable_Add("names_hp");
    EXPECT_GE(id, VARIABLE_ID_USER_BASE);
    EXPECT_EQ(Code_Variable_Add("names_hp"), id);
    EXPECT_EQ(Code_Variable_Find("names_hp"), id);
    EXPECT_EQ(Code_Variable_Find("names_missing"), -1);
    EXPECT_STREQ(Code_Variable_GetName(id), "names_hp");
    // Ids are consecutive, so base plus count is the first one not yet given out. An unused id
    // below the base gets a different placeholder.
    EXPECT_STREQ(Code_Variable_GetName(VARIABLE_ID_USER_BASE + Code_Variable_Count()), "<unknown variable>");
    EXPECT_STREQ(Code_Variable_GetName(20000), "<unknown built-in variable>");
}

// A tiny built-in variable: "bv_speed" stores into the instance's speed.
bool GetSpeed(CInstance* self, int32_t, ScriptValue* out)
{
    *out = MakeReal(self->GetSpeed());
    return true;
}

bool SetSpeed(CInstance* self, int32_t, ScriptValue* value)
{
    self->SetSpeed(static_cast<float>(value->real));
    return true;
}

bool GetConstant(CInstance*, int32_t, ScriptValue* out)
{
    *out = MakeReal(77);
    return true;
}

class BuiltinVariables : public testing::Test
{
protected:
    // Ids follow registration order, so leftovers from another test would shift bv_speed away from
    // 0.
    void SetUp() override { BuiltinVariable_Free(); }
    void TearDown() override { BuiltinVariable_Free(); }
};

TEST_F(BuiltinVariables, IndexesAreIdsAndGettersAndSettersAreUsed)
{
    RegisterBuiltinVariable("bv_speed", GetSpeed, SetSpeed);
    RegisterBuiltinVariable("bv_constant", GetConstant, nullptr);
    EXPECT_EQ(BuiltinVariable_Find("bv_speed"), 0);
    EXPECT_EQ(BuiltinVariable_Find("bv_constant"), 1);
    EXPECT_EQ(Code_Variable_GetId("bv_constant"), 1) << "built-in names resolve to their index";
    EXPECT_GE(Code_Variable_GetId("bv_user"), VARIABLE_ID_USER_BASE);
    EXPECT_STREQ(Code_Variable_GetName(1), "bv_constant");

    CInstance instance;
    // Needed for bv_user further down, whose value is stored in this list and not through a
    // callback.
    instance.variables = new CVariableList; // the instance owns it
    ScriptValue value = MakeReal(4.5);
    EXPECT_TRUE(SetVariable(&instance, 0, ARRAY_NO_INDEX, &value));
    // 4.5 is exact in a float, so the value survives the narrowing in SetSpeed and compares equal
    // after the trip back.
    EXPECT_EQ(instance.GetSpeed(), 4.5f);
    ScriptValue out;
    EXPECT_TRUE(GetVariable(&instance, 0, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.real, 4.5);

    // The null setter makes the write fail, yet reading the same variable still works.
    EXPECT_FALSE(SetVariable(&instance, 1, ARRAY_NO_INDEX, &value)) << "no setter: read-only";
    EXPECT_TRUE(GetVariable(&instance, 1, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.real, 77.0);

    int32_t user = Code_Variable_Add("bv_user");
    EXPECT_TRUE(SetVariable(&instance, user, ARRAY_NO_INDEX, &value));
    EXPECT_TRUE(GetVariable(&instance, user, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.real, 4.5);
}

TEST_F(BuiltinVariables, TheFiveHundredAndFirstIsRefused)
{
    // Fills the table exactly to its limit, so the next registration must be reported on stderr
    // and leave the count unchanged.
    for (int i = 0; i < BUILTIN_VARIABLE_MAX; i++)
        RegisterBuiltinVariable(("bv_" + std::to_string(i)).c_str(), GetConstant, nullptr);
    EXPECT_EQ(BuiltinVariable_Count(), BUILTIN_VARIABLE_MAX);
    testing::internal::CaptureStderr();
    RegisterBuiltinVariable("bv_one_too_many", GetConstant, nullptr);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(BuiltinVariable_Count(), BUILTIN_VARIABLE_MAX);
    EXPECT_EQ(BuiltinVariable_Find("bv_one_too_many"), -1);
    EXPECT_NE(shown.find("INTERNAL ERROR: Adding too many variables"), std::string::npos) << shown;
}

} // namespace
