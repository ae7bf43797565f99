// The byte-code machine: instruction words, branches, calls and returns,
// frames and the growing value stack, discards and breaks, stopped runs.
#include "VmFixture.h"

#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMFormat.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/FrameClock.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::VmFixture;

double GlobalReal(const char* name)
{
    ScriptValue value;
    GetGlobalVariable(Code_Variable_GetId(name), ARRAY_NO_INDEX, &value);
    double real = value.Kind() == VALUE_REAL ? value.real : -999;
    ReleaseValue(&value);
    return real;
}

struct DecodedWord
{
    const char* source; // assembled
    uint32_t word;
    const char* mnemonic;
    uint32_t t1, t2;
    int32_t operandBytes;
};

TEST(VmFormat, InstructionWordsDecodeIntoTheirFields)
{
    const DecodedWord table[] = {
        {"push.e 5", 0xC00F0005, "push", VM_TYPE_NONE, 0, 0},
        {"push.d 0", 0xC0000000, "push", VM_TYPE_DOUBLE, 0, 8},
        {"add.d.i", 0x08200000, "add", VM_TYPE_DOUBLE, VM_TYPE_INT, 0},
        {"ret.v", 0x9D050000, "ret", VM_TYPE_VARIABLE, 0, 0},
        {"b -2", 0xB7FFFFFE, "b", 0xF, 0xF, 0},
        {"call 7, 3", 0xDA020003, "call", VM_TYPE_INT, 0, 4},
    };
    for (const DecodedWord& row : table) {
        std::vector<uint32_t> words = test::AssembleWords(row.source);
        ASSERT_FALSE(words.empty()) << row.source;
        EXPECT_EQ(words[0], row.word) << row.source;
        EXPECT_STREQ(VM_OpcodeName(VM_Opcode(row.word)), row.mnemonic) << row.source;
        EXPECT_EQ(VM_Type1(row.word), row.t1) << row.source;
        EXPECT_EQ(VM_Type2(row.word), row.t2) << row.source;
        bool operand = (VM_Opcode(row.word) & VM_OPCODE_OPERAND) != 0;
        EXPECT_EQ(operand ? static_cast<int32_t>(VM_OperandSize(VM_Type1(row.word))) : 0, row.operandBytes)
            << row.source;
        EXPECT_EQ(words.size() * 4, 4 + static_cast<size_t>(row.operandBytes)) << row.source;
    }
    EXPECT_EQ(VM_ImmediateSigned(0xC00F0005), 5);
    EXPECT_EQ(VM_BranchOffset(0xB7FFFFFE), -2);
    EXPECT_EQ(VM_ImmediateUnsigned(0xDA020003), 3u);
    EXPECT_EQ(test::AssembleWords("call 7, 3")[1], 7u);
}

TEST(VmFormat, OperandAndStackSizesComeFromOneTable)
{
    const uint32_t operands[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint32_t type = 0; type < 16; type++)
        EXPECT_EQ(VM_OperandSize(type), operands[type]) << type;
    EXPECT_EQ(VM_OperandSize(0x12), 4u) << "only the low four bits count";
    EXPECT_EQ(VmStackSize(VM_TYPE_VARIABLE), 16);
    EXPECT_EQ(VmStackSize(VM_TYPE_FLOAT), 4);
    EXPECT_EQ(VmStackSize(VM_TYPE_STRING), static_cast<int32_t>(sizeof(char*)));
    EXPECT_EQ(VmStackSize(VM_TYPE_NONE), 0);
}

TEST_F(VmFixture, BranchOffsetsCountFromTheBranchWord)
{
    EXPECT_EQ(RunReal("b 1\npush.e 7\n"), 7) << "offset 1 is the next word";
    EXPECT_EQ(RunReal("b 2\npush.e 7\npush.e 9\n"), 9) << "offset 2 skips one word";
    EXPECT_EQ(RunReal("push.e 1\nconv.i.b\nbt yes\npush.e 3\nb end\nyes:\npush.e 4\nend:\n"), 4);
    EXPECT_EQ(RunReal("push.e 0\nconv.i.b\nbt yes\npush.e 3\nb end\nyes:\npush.e 4\nend:\n"), 3);
    EXPECT_EQ(RunReal("push.e 0\nconv.i.b\nbf no\npush.e 3\nb end\nno:\npush.e 4\nend:\n"), 4);
}

TEST_F(VmFixture, ReturnAfterAThreeArgumentCallRestoresTheCaller)
{
    test::VmTestGame game;
    int32_t code = game.AddCode("script_third", "push.v self.argument2\nret.v\n");
    int32_t third = game.AddScript("third", code);
    std::string error;
    ASSERT_TRUE(game.Load(&error)) << error;

    ScriptArguments.ArgumentRegisters[0] = MakeReal(42);
    ScriptArguments.ArgumentCount = 1;
    std::string source = "push.e 77\n"           // lies under the call
                         "push.e 30\nconv.i.v\n" // argument 2 first
                         "push.e 20\nconv.i.v\n"
                         "push.e 10\nconv.i.v\n"
                         "call " +
                         std::to_string(third) +
                         ", 3\n"
                         "pop.v.v global.r\n"
                         "push.v self.argument0\npop.v.v global.a0\n"
                         "push.v self.argument_count\npop.v.v global.n\n";
    EXPECT_EQ(RunReal(source, self), 77) << "the result took the arguments' place, above the entry under them";
    EXPECT_EQ(GlobalReal("r"), 30);
    EXPECT_EQ(GlobalReal("a0"), 42) << "the caller's registers are back";
    EXPECT_EQ(GlobalReal("n"), 1) << "and its argument count";
    EXPECT_EQ(ScriptArguments.ArgumentRegisters[0].real, 42);
    EXPECT_EQ(ScriptArguments.ArgumentCount, 1);
    EXPECT_EQ(VmLocalListsInUse(), 0);
    ScriptArguments_Reset();
}

TEST_F(VmFixture, ExitAndTheEndOfANestedScriptAnswerRealZero)
{
    test::VmTestGame game;
    int32_t leaves = game.AddScript("leaves", game.AddCode("script_leaves", "push.e 5\nexit\n"));
    int32_t falls = game.AddScript("falls", game.AddCode("script_falls", "push.e 5\nconv.i.v\n"));
    ASSERT_TRUE(game.Load());

    for (int32_t id : {leaves, falls}) {
        ScriptValue result = Run("call " + std::to_string(id) + ", 0\n", self);
        EXPECT_EQ(result.Kind(), VALUE_REAL) << id;
        EXPECT_EQ(result.real, 0.0) << id;
    }
    // At depth 0 exit ends the run; with nothing on the stack the result
    // stays as it was.
    EXPECT_EQ(RunReal("exit\npush.e 3\n"), -12345);
    EXPECT_EQ(RunReal("push.e 3\nexit\npush.e 4\n"), 3);
}

TEST_F(VmFixture, AnArrayReturnedFromAScriptKeepsOneOwner)
{
    test::VmTestGame game;
    int32_t makes = game.AddScript("makes", game.AddCode("script_makes", "call vm_new_array, 0\nret.v\n"));
    ASSERT_TRUE(game.Load());
    Run("call " + std::to_string(makes) + ", 0\npop.v.v global.kept\n", self);
    ScriptValue* kept = &GlobalVariables->FindOrAdd(Code_Variable_GetId("kept"))->value;
    ASSERT_EQ(kept->Kind(), VALUE_ARRAY);
    EXPECT_EQ(kept->arr->count, 1) << "the stack's copies were all given up";
    EXPECT_EQ(kept->arr->rows[0].length, 2);
}

TEST_F(VmFixture, FunctionIdsNameScriptsScriptExecuteAndExtensions)
{
    test::VmTestGame game;
    std::string returnsArguments = "push.v self.argument0\npop.v.v global.got\n"
                                   "push.v self.argument_count\nret.v\n";
    for (int i = 0; i < 6; i++)
        game.AddScript("s" + std::to_string(i),
                       game.AddCode("script_s" + std::to_string(i), "push.e " + std::to_string(i) + "\nret.i\n"));
    game.AddScript("s6", game.AddCode("script_s6", returnsArguments));
    writer::ExtensionFileRecord file{.name = "lib", .finaliser = "", .initialiser = "", .kind = 1, .functions = {}};
    file.functions.push_back(writer::ExtensionFunctionRecord{.name = "ext_zero",
                                                             .id = 0,
                                                             .callingKind = 11,
                                                             .returnType = 2,
                                                             .externalName = "ext_zero",
                                                             .argumentTypes = {},
                                                             .argumentCount = -1});
    game.extensions.push_back(
        writer::ExtensionPackageRecord{.folder = "Native", .name = "p", .className = "", .files = {file}});
    std::string error;
    ASSERT_TRUE(game.Load(&error)) << error;

    EXPECT_EQ(RunReal("call 100000, 0\n", self), 0) << "100,000 is script 0";
    EXPECT_EQ(RunReal("call 100005, 0\n", self), 5);
    // script_execute: argument 0 names the script, the rest are its
    // arguments.
    EXPECT_EQ(RunReal("push.s \"q\"\nconv.s.v\npush.e 6\nconv.i.v\ncall 499999, 2\n", self), 1);
    ScriptValue got;
    GetGlobalVariable(Code_Variable_GetId("got"), ARRAY_NO_INDEX, &got);
    EXPECT_EQ(got.Kind(), VALUE_STRING);
    EXPECT_STREQ(got.str, "q");
    ReleaseValue(&got);
    // 500,000 is extension function 0 (a DLL function without a library
    // answers 0); the result replaces its argument.
    EXPECT_EQ(RunReal("push.e 9\npush.e 1\nconv.i.v\ncall 500000, 1\npopz.v\n"), 9);
}

TEST_F(VmFixture, TheIndexCheckBreakStopsIndexesOutsideARow)
{
    EXPECT_EQ(RunReal("push.i 31999\nbreak 0xFFFF\n"), 31999) << "the index stays on the stack";
    EXPECT_FALSE(errors.Saw("Array index"));
    Run("push.i 32000\nbreak 0xFFFF\n");
    EXPECT_TRUE(errors.Saw("Array index must be < 32000"));
    errors.Clear();
    Run("push.e -1\nbreak 0xFFFF\n");
    EXPECT_TRUE(errors.Saw("Array index must be +'ve"));
    errors.Clear();
    EXPECT_EQ(RunReal("push.e 4\nbreak 7\n"), 4) << "other codes do nothing";
}

TEST_F(VmFixture, AFatalErrorStopsTheRunAndEndsTheGame)
{
    // The machine's errors end like every fatal error: here the run stops
    // (a game started by another one) and the game ends.
    Run("push.e 5\npush.i 40000\nbreak 0xFFFF\ncall vm_record, 0\n");
    EXPECT_TRUE(errors.Saw("FATAL ERROR"));
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_END_GAME);
    EXPECT_TRUE(records.empty()) << "nothing after the error runs";
}

TEST_F(VmFixture, DeepCallsGrowTheStackAndKeepEveryFrame)
{
    // A chain of 60 scripts, each calling the next: more frames than the
    // first 16 KB hold.
    constexpr int DEPTH = 60;
    test::VmTestGame game;
    for (int i = 0; i < DEPTH; i++) {
        std::string body = i + 1 < DEPTH ? "push.v self.argument0\ncall " + std::to_string(100001 + i) + ", 1\nret.v\n"
                                         : "call vm_stack_size, 0\nret.v\n";
        game.AddScript("c" + std::to_string(i), game.AddCode("script_c" + std::to_string(i), body));
    }
    ASSERT_TRUE(game.Load());

    EXPECT_EQ(RunReal("push.e 1\nconv.i.v\ncall 100000, 1\n", self), 32768) << "grown to 32 KB";
    ASSERT_EQ(frameNames.size(), static_cast<size_t>(DEPTH));
    EXPECT_EQ(frameNames[0], "script_c58") << "the innermost frame names its caller";
    EXPECT_EQ(frameNames[DEPTH - 2], "script_c0");
    EXPECT_EQ(frameNames[DEPTH - 1], "test") << "the frames found by distance survived the move";
    EXPECT_EQ(VmLocalListsInUse(), 0);
}

TEST_F(VmFixture, RunawayRecursionStopsAtTheCallDepthLimit)
{
    test::VmTestGame game;
    game.AddScript("forever", game.AddCode("script_forever", "call 100000, 0\nret.v\n"));
    ASSERT_TRUE(game.Load());
    Run("exit\n"); // the first run's stack block is kept for the next
    int64_t blocks = MemoryManager::BlocksInUse();
    Run("call 100000, 0\npopz.v\n", self);
    EXPECT_TRUE(errors.Saw("FATAL ERROR")) << errors.Reported();
    EXPECT_TRUE(errors.Saw("\n\n\nCall depth limit reached: code nested more than 4096 calls deep\n"))
        << errors.Reported();
    EXPECT_TRUE(dialogs.messageBoxes.empty());
    EXPECT_EQ(VmLocalListsInUse(), 0) << "every level was unwound";
    errors.Clear(); // lets go of the text kept for error_last
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
}

TEST_F(VmFixture, RecursionThatFillsTheValueStackShowsTheStackOverflowBox)
{
    // Each level leaves 400 doubles on the stack before it calls again:
    // the stack reaches its largest size before the call-depth limit.
    std::string body;
    for (int i = 0; i < 400; i++)
        body += "push.d 1\n";
    body += "call 100000, 0\nret.v\n";
    test::VmTestGame game;
    game.AddScript("heavy", game.AddCode("script_heavy", body));
    ASSERT_TRUE(game.Load());
    Run("exit\n");
    int64_t blocks = MemoryManager::BlocksInUse();
    Run("call 100000, 0\npopz.v\n", self);
    ASSERT_EQ(dialogs.messageBoxes.size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes[0], "Stack overflow...|script_heavy");
    EXPECT_EQ(VmLocalListsInUse(), 0) << "every level was unwound";
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
}

TEST_F(VmFixture, PopzOfTheOnlyReferenceToAnArrayFreesIt)
{
    Run("exit\n"); // the first run's stack block is kept for the next
    int64_t blocks = MemoryManager::BlocksInUse();
    Run("call vm_new_array, 0\npopz.v\n");
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
    ScriptValue result = Run("call vm_new_array, 0\n");
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    EXPECT_EQ(result.arr->count, 1);
    ReleaseValue(&result);
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
}

int g_pumps = 0;
int g_polls = 0;

TEST_F(VmFixture, EveryFourThousandNinetySixthBranchPumpsMessages)
{
    MessagePumpServices.pump = [] {
        g_pumps++;
        return true;
    };
    // An endless loop, stopped from the debugger's poll after a push and
    // 10,000 branches.
    VmDebugHooks.poll = [](VmContext* ctx) {
        if (++g_polls > 10001)
            VmStop(ctx);
    };
    g_pumps = 0;
    g_polls = 0;
    uint32_t before = VmBranchCount();
    Run("push.s \"kept\"\ntop:\nb top\n");
    uint32_t after = VmBranchCount();
    VmDebugHooks.poll = NullVmDebug_Poll;
    MessagePumpServices = MessagePumpServicesRecord{};
    EXPECT_EQ(after - before, 10000u);
    EXPECT_EQ(g_pumps, static_cast<int>(after / 4096 - before / 4096)) << "one counter for the whole process";
    EXPECT_FALSE(errors.Saw("ERROR")) << "a stop is no error";
}

TEST_F(VmFixture, AStopAskedForWhileMessagesArePumpedEndsTheRun)
{
    // The pump stops the run (as a debugger could): an endless loop ends
    // at its next counted branch and what it kept on the stack is freed,
    // whether the code runs decoded or through the handlers.
    MessagePumpServices.pump = [] {
        g_pumps++;
        VmStop(Exec.CurrentVmContext);
        return true;
    };
    // The second loop is a script's: its argument compared and branched on.
    // The last two step a local and jump back to the head comparing it; the
    // stop falls on the jump in one and on the head's branch in the other
    // (each run starts with the count at a multiple of 4,096, where the
    // one before stopped; the last counts one branch more before its
    // loop).
    test::VmTestGame game;
    game.AddScript("spin", game.AddCode("script_spin", "push.s \"kept\"\ntop:\npush.v self.argument0\n"
                                                       "push.e 2\nslt.i.v\nbt top\n"));
    ASSERT_TRUE(game.Load());
    const char* loops[] = {
        "push.s \"kept\"\npush.e 1\nconv.i.b\ntop:\ndup.b 0\nbt top\n",
        "push.s \"kept\"\npush.e 1\nconv.i.v\ncall 100000, 1\n",
        "push.s \"kept\"\npush.e 0\npop.v.i local.i\ntop:\npush.v local.i\npush.i 100000\nslt.i.v\nbf done\n"
        "push.v local.i\npush.e 1\nadd.i.v\npop.v.v local.i\nb top\ndone:\n",
        "push.s \"kept\"\nb go\ngo:\npush.e 0\npop.v.i local.i\ntop:\npush.v local.i\npush.i 100000\nslt.i.v\n"
        "bf done\npush.v local.i\npush.e 1\nadd.i.v\npop.v.v local.i\nb top\ndone:\n",
    };
    void (*noPoll)(VmContext*) = [](VmContext*) {};
    Run("exit\n");                      // the first run's stack block is kept for the next
    Run("push.e 0\npop.v.i local.i\n"); // and the first list of locals and its node
    int64_t blocks = MemoryManager::BlocksInUse();
    for (const char* loop : loops) {
        for (bool handlers : {false, true}) {
            VmDebugHooks.poll = handlers ? noPoll : NullVmDebug_Poll;
            g_pumps = 0;
            uint32_t before = VmBranchCount();
            Run(loop, self);
            VmDebugHooks.poll = NullVmDebug_Poll;
            EXPECT_EQ(g_pumps, 1) << loop << handlers;
            EXPECT_LE(VmBranchCount() - before, 4096u) << loop << handlers;
            EXPECT_EQ(MemoryManager::BlocksInUse(), blocks) << loop << handlers;
            EXPECT_EQ(VmLocalListsInUse(), 0);
        }
    }
    MessagePumpServices = MessagePumpServicesRecord{};
    EXPECT_FALSE(errors.Saw("ERROR")) << "a stop is no error";
}

TEST_F(VmFixture, NestedRunsHaveTheirOwnContext)
{
    // vm_stack_size reads the context of the run it is called from.
    EXPECT_EQ(RunReal("call vm_stack_size, 0\n"), 16384);
    EXPECT_EQ(Exec.CurrentVmContext, nullptr) << "none outside the machine";
}

} // namespace
