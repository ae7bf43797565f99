// action_execute_script on writer-made game data with compiled scripts: the
// five arguments, the script's answer, and an error the run leaves pending.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/MemoryManager.h"
#include "tests/Files/Function/BuiltinTestSupport.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

std::vector<std::string> g_seen; // the argument registers as text, last run

std::string AsText(const ScriptValue& value)
{
    if (value.Kind() == VALUE_STRING)
        return value.str != nullptr ? value.str : "";
    if (value.Kind() == VALUE_REAL)
        return std::to_string(static_cast<int>(value.real));
    return "?";
}

// Answers "done" and keeps what it was given.
ScriptValue* Record(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    g_seen.clear();
    for (int i = 0; i < 6; i++)
        g_seen.push_back(AsText(ScriptArguments.ArgumentRegisters[i]));
    g_seen.push_back(std::to_string(ScriptArguments.ArgumentCount));
    ReleaseValue(result);
    *result = MakeString("done");
    return result;
}

// Leaves an error pending, as a run stopped under the debugger's watch does.
ScriptValue* Fail(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    FreeMemory(ScriptError.LastErrorText);
    ScriptError.LastErrorText = DuplicateString("the script went wrong");
    ScriptError.ErrorPending = true;
    return result;
}

CompiledScriptEntry g_routines[] = {{"kvl_Script_scr_record", Record}, {"kvl_Script_scr_fail", Fail}};

std::vector<uint8_t> Game()
{
    writer::GameBuilder builder;
    builder.scripts = {writer::ScriptRecord{.name = "scr_record", .codeIndex = 0, .source = std::nullopt},
                       writer::ScriptRecord{.name = "scr_fail", .codeIndex = 1, .source = std::nullopt}};
    builder.objects.resize(1);
    builder.objects[0].name = "obj";
    builder.rooms.resize(1);
    return builder.Build();
}

class ActionScript : public testing::Test
{
protected:
    ActionScript() : game(Game()) {}

    void SetUp() override
    {
        test::TestDescriptor.compiledRoutines = g_routines;
        test::TestDescriptor.compiledEntryCount = 2;
        test::TestDescriptor.instanceSlotCount = 4;
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
        ASSERT_TRUE(Script_Prepare());
        {
            test::ConsoleCapture quiet;
            FreeBuiltins();
            InitKVLFunctions();
        }
        errors.Clear();
        g_seen.clear();
    }

    void TearDown() override
    {
        // Unloading the data leaves the object and room tables to their owners.
        Object_Free();
        Room_Free();
    }

    static test::Result Call(const char* name, std::vector<ScriptValue> args = {})
    {
        return test::Result(test::CallBuiltinNamed(name, std::move(args)));
    }

    test::LoadedGame game;
    test::RunErrorCapture errors;
};

TEST_F(ActionScript, RunsTheScriptWithFiveArgumentsAndAnswersItsResult)
{
    const test::Result result = Call("action_execute_script", {R(0), S("a"), R(2), S("c")});
    EXPECT_EQ(result.Text(), "done");
    EXPECT_EQ(g_seen, (std::vector<std::string>{"a", "2", "c", "0", "0", "0", "5"}))
        << "the missing ones are 0, and always five are passed";
    EXPECT_EQ(errors.Reported(), "");

    // A script that does not exist runs nothing and answers 0.
    g_seen.clear();
    EXPECT_EQ(Call("action_execute_script", {R(7), R(1)}).Real(), 0.0);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(ActionScript, AnErrorLeftPendingIsReportedAndCleared)
{
    (void)Call("action_execute_script", {R(1)});
    EXPECT_TRUE(errors.Saw("the script went wrong"));
    EXPECT_FALSE(ScriptError.ErrorPending);
}

} // namespace
