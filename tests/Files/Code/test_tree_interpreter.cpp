// The tree interpreter, and code compiled from text run through both
// executors: each snippet is compiled once (tree and byte code) and run by
// the byte-code machine and by the tree interpreter ("-oldexec").
#include "CodeGenFixture.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_Tree.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Platform/RunState.h"
#include "TestSupport.h"
#include "VmTestGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::CodeGenFixture;
using test::ExecOutcome;

/// A snippet and what each executor gives: the result, and a part of the
/// error text ("" for none). Where the executors differ by design the tree's
/// expectations are given apart.
struct DiffCase
{
    const char* text;
    const char* result;
    const char* error;
    const char* treeResult = nullptr; // when it differs from `result`
    const char* treeError = nullptr;  // when it differs from `error`
};

void ExpectOutcome(const ExecOutcome& outcome, const char* result, const char* error, const char* text,
                   const char* executor)
{
    EXPECT_EQ(outcome.result, result) << executor << ": " << text;
    if (*error == '\0') {
        EXPECT_EQ(outcome.error, "") << executor << ": " << text;
        return;
    }
    EXPECT_NE(outcome.error.find(error), std::string::npos)
        << executor << ": " << text << "\n  expected an error with: " << error << "\n  reported: " << outcome.error;
}

TEST_F(CodeGenFixture, BothExecutorsGiveTheSameResults)
{
    world.AddInstance(100002, 0);
    world.AddInstance(100003, 0);
    const DiffCase cases[] = {
        {"if (0.5) return 1; return 2", "2", ""},
        {"if (0.6) return 1; return 2", "1", ""},
        {"n = 0; while (n < 0.5) { n += 0.25 } return n", "0.5", ""},
        {"global.k = 0; with (0) { global.k += 1; break } return global.k * 1000000 + id", "1100001", ""},
        {"global.k = 0; with (all) { global.k += 1 } return global.k", "3", ""},
        {"with (noone) return 1; return 2", "2", ""},
        {"x = 2; switch (x) { case 1: n = 1; default: n = 10; case 2: n += 5; } return n", "15", ""},
        {"x = 2; switch (x) { default: n = 10; case 2: n += 5; } return n", "15", ""},
        {"t = \"a\"; t += \"b\"; switch (t) { case \"ab\": return 1; } return 0", "1", ""},
        {"switch (3) { case 1: return 1; case 2: return 2; } return 0", "0", ""},
        {"switch (2) { case 2: n = 1; break; default: n = 2; } return n", "1", ""},
        {"n = 0; repeat (3) switch (n) { case 1: n += 10; break; default: n += 1; } return n", "12", ""},
        {"s = \"ab\"; s += \"cd\"; return s", "\"abcd\"", ""},
        {"a[1, 2] = 5; a[0] = 1; return a[1, 2] * 10 + a[0]", "51", ""},
        {"n = 0; for (i = 0; i < 10; i += 1) { if (i mod 2) continue; n += i } return n", "20", ""},
        {"n = 0; do { n += 1 } until (n >= 4); return n", "4", ""},
        {"n = 1; n *= 3; n -= 1; n /= 4; return n", "0.5", ""},
        {"n = 6; n |= 1; n &= 3; n ^= 1; return n", "2", ""},
        {"return 7 div 2 * 10 + 7 mod 4", "33", ""},
        {"return (1 < 2) + (2 <= 2) + (3 == 3) + (3 != 3) + !0", "4", ""},
        {"return f(1, 2, 3) + f()", "3", ""},
        {"var n; n = 4; n += 1; return n", "5", ""},
        {"globalvar gx; gx = 3; return global.gx", "3", ""},
        {"return 4; n = 1", "4", ""},
        {"n = 3; exit; n = 4", "none", "", "undefined"},
        // Differences the executors have by design: an if tests above 0.5,
        // the loops 0.5 or more; the machine truncates a repeat count where
        // the interpreter rounds it (ties to even); a continue at the top
        // writes no code, where the interpreter ends the code.
        {"n = 0; while (0.5) { n += 1; if (n >= 3) break } return n", "0", "", "3"},
        {"n = 0; repeat (2.5) n += 1; return n", "2", ""},
        {"n = 0; repeat (3.5) n += 1; return n", "3", "", "4"},
        {"n = 1; continue; n = 2; return n", "2", "", "undefined"},
        // Errors: the machine's are fatal and stop the run, the
        // interpreter's end the code with the text stored.
        {"s = \"ab\"; s += 1; return s", "none", "DoAdd :: Execution Error", "\"ab\"", "Wrong type of arguments to +."},
        {"a[0] = 1; return a[-1]", "none", "Variable Index [0,-1] out of range", "undefined", "Negative array index"},
        {"a[0] = 1; return a[32000]", "none", "Variable Index [1,0] out of range", "undefined", "Array index >= 32000"},
        {"with (global) n = 1", "none", "Cannot use global in with statement", "undefined",
         "Cannot use global in with statement."},
    };
    for (const DiffCase& c : cases) {
        std::unique_ptr<CCode> code = Compile(c.text);
        for (bool tree : {false, true}) {
            if (self->variables != nullptr)
                self->variables->Clear();
            ExecOutcome outcome = Execute(code.get(), tree);
            const char* result = tree && c.treeResult != nullptr ? c.treeResult : c.result;
            const char* error = tree && c.treeError != nullptr ? c.treeError : c.error;
            ExpectOutcome(outcome, result, error, c.text, tree ? "tree" : "machine");
        }
    }
}

TEST_F(CodeGenFixture, ScriptsAndScriptExecuteRunFromTextInBothExecutors)
{
    test::VmTestGame game;
    for (int i = 0; i < 5; i++)
        game.AddTextScript("scr_" + std::to_string(i), "return " + std::to_string(i));
    game.AddTextScript("scr_args", "return argument_count * 100 + argument0");
    game.AddTextScript("scr_fib", "if (argument0 < 2) return argument0; "
                                  "return scr_fib(argument0 - 1) + scr_fib(argument0 - 2)");
    game.AddTextScript("scr_deep", "return scr_deep(argument0 + 1)");
    std::string error;
    ASSERT_TRUE(game.Load(&error)) << error;
    const DiffCase cases[] = {
        {"return script_execute(5, 7)", "107", ""},
        {"return script_execute(3)", "3", ""},
        {"return scr_args(1, 2)", "201", ""},
        {"return scr_fib(15)", "610", ""},
    };
    for (const DiffCase& c : cases) {
        std::unique_ptr<CCode> code = Compile(c.text);
        for (bool tree : {false, true})
            ExpectOutcome(Execute(code.get(), tree), c.result, c.error, c.text, tree ? "tree" : "machine");
    }
    // Runaway recursion ends the interpreted run with an error instead of
    // overflowing the machine's own stack.
    std::unique_ptr<CCode> deep = Compile("return scr_deep(1)");
    ExecOutcome outcome = Execute(deep.get(), true);
    EXPECT_EQ(outcome.error.rfind("In script scr_deep:", 0), 0u) << outcome.error;
}

TEST_F(CodeGenFixture, TheInterpreterRefusesCodeItCannotRun)
{
    RunSettings.UseNewExec = false;
    ScriptValue result;

    CCode notCompiled("n = 1", false);
    EXPECT_FALSE(Code_Execute(self, self, &notCompiled, &result));
    EXPECT_NE(std::string(ScriptError.LastErrorText).find("Internal Error: Executing non-compiled code->"),
              std::string::npos);

    // Code bound to a compiled routine holds no tree.
    CCode bound("", false);
    bound.compiled = 1;
    EXPECT_FALSE(Code_Execute(self, self, &bound, &result));
    EXPECT_NE(std::string(ScriptError.LastErrorText).find("This is not a program."), std::string::npos);

    std::unique_ptr<CCode> empty = Compile("");
    RunSettings.UseNewExec = false;
    EXPECT_TRUE(Code_Execute(self, self, empty.get(), &result));

    std::unique_ptr<CCode> code = Compile("n = 1");
    RunSettings.UseNewExec = false;
    EXPECT_FALSE(Code_Execute(nullptr, self, code.get(), &result));
    EXPECT_NE(std::string(ScriptError.LastErrorText).find("Internal Error: Executing code for nil instance."),
              std::string::npos);

    std::unique_ptr<CCode> failing = Compile("a[0] = 1; return a[-1]");
    RunSettings.UseNewExec = false;
    EXPECT_FALSE(Code_ExecuteValue(self, self, failing.get(), &result));
    EXPECT_EQ(test::ValueAsText(result), "\"ERROR\"");
    errors.Clear();
    EXPECT_FALSE(Code_ExecuteAndReport(self, self, failing.get(), &result));
    EXPECT_TRUE(errors.Saw("Negative array index")) << errors.Reported();
    EXPECT_FALSE(ScriptError.ErrorPending);
    ReleaseValue(&result);
    errors.Clear();
    RunSettings.UseNewExec = true;
}

TEST_F(CodeGenFixture, CallCountsAreDumpedHighestFirst)
{
    std::unique_ptr<CCode> code = Compile("repeat (4) f(); vm_record(1); vm_record(2); vm_int32(1)");
    test::ConsoleCapture consoles;
    Execute(code.get(), true);
    DumpCallCounts();
    // Counters start at -1: a built-in called once counts 0 and is not listed.
    EXPECT_EQ(consoles.debug.text, "f    3\nvm_record    1\n");
    consoles.debug.text.clear();
    DumpCallCounts();
    EXPECT_EQ(consoles.debug.text, "") << "written counters are done";
}

} // namespace
