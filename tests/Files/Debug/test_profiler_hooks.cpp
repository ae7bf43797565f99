// The profiler's hooks in the byte-code machine and the frame loop: code
// objects, script calls and built-in calls become nodes of the call tree,
// and a frame of the loop is measured with its step.
#include "Files/Debug/Debug_Profiler.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/RunState.h"

#include "DebugTestClock.h"
#include "TestSupport.h"
#include "TestWorld.h"
#include "VmTestGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Outlives a single test, so SetUp puts it back to 0.
int32_t g_probeCalls = 0;

// A built-in that ignores its arguments and returns 7; its count shows that the byte code really
// reached it.
void F_Probe(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ++g_probeCalls;
    *result = MakeReal(7);
}

// Builds the id the profiler gives a node: the kind from bit 28 up and the index below. The kind
// is cast before the shift so that the shift is done in the id's own type.
ProfilerNodeId Id(int32_t kind, int32_t index)
{
    return static_cast<ProfilerNodeId>(kind) << 28 | static_cast<ProfilerNodeId>(index);
}

// Sets up just enough of a game to run byte code: the variables, one built-in, and an object with
// one instance to serve as self and other. The tests load a small game on top of this and then
// look at the profiler's tree.
class ProfilerHooks : public testing::Test
{
protected:
    void SetUp() override
    {
        // The whole record is saved because the tests switch UseNewExec on.
        saved = RunSettings;
        RegisterBuiltinVariables();
        CreateGlobalVariables();
        FreeBuiltins();
        // The table is emptied first so that the probe is the only built-in. The returned value
        // less one is the index that the byte code calls and that the node id carries.
        probeId = RegisterBuiltin("probe", F_Probe, 1, 0) - 1;
        world.AddObject(0);
        self = world.AddInstance(100001, 0);
        g_probeCalls = 0;
    }
    void TearDown() override
    {
        Profiler.Free();
        FreeBuiltins();
        FreeVariables();
        RunSettings = saved;
    }

    debugtest::Clock clock;
    test::ConsoleCapture consoles;
    test::TempDir dir;
    test::TestWorld world;
    CInstance* self = nullptr;
    int32_t probeId = -1;
    RunSettingsRecord saved;
};

TEST_F(ProfilerHooks, CodeObjectsScriptCallsAndBuiltinsAreNodesOfTheTree)
{
    test::VmTestGame game;
    const int32_t fib = game.AddCode("script_fib", test::VM_FIB_SCRIPT);
    game.AddScript("fib", fib);
    // Calls fib(4) and then probe(1), dropping each result with popz.v. The fib script was added
    // first, and 100000 is the number that reaches it.
    const int32_t caller = game.AddCode("object_caller", "push.e 4\nconv.i.v\ncall 100000, 1\npopz.v\npush.e 1\n"
                                                         "conv.i.v\ncall " +
                                                             std::to_string(probeId) + ", 1\npopz.v\n");
    const int32_t callerScript = game.AddScript("caller", caller);
    std::string error;
    ASSERT_TRUE(game.Load(&error)) << error;
    // Script ids are offset by FUNCTION_ID_SCRIPT_BASE, which has to come off before the script is
    // looked up.
    CCode* code = Script_Get(callerScript - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    ASSERT_NE(code, nullptr);
    // The code's index becomes part of its node id, so the checks below depend on it being the one
    // AddCode returned.
    ASSERT_EQ(code->index, caller);
    RunSettings.UseNewExec = true;

    Profiler.Start(dir.File("report.txt").c_str(), 0);
    Profiler.FrameStart();
    ScriptValue result;
    ASSERT_TRUE(Code_Execute(self, self, code, &result));
    ReleaseValue(&result);
    Profiler.FrameEnd();
    ASSERT_EQ(g_probeCalls, 1);

    const std::vector<ProfilerNode>& nodes = Profiler.Nodes();
    ASSERT_GE(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].id, Id(PROFILE_CODE, caller));
    EXPECT_EQ(nodes[1].calls, 1u);
    // A recursive call is a child of the call that made it, so fib is spread over several nodes
    // and their calls have to be added up.
    uint64_t fibCalls = 0;
    int32_t probeNodes = 0;
    for (size_t i = 1; i < nodes.size(); ++i) {
        const ProfilerNode& node = nodes[i];
        fibCalls += node.id == Id(PROFILE_CODE, fib) ? node.calls : 0;
        probeNodes += node.id == Id(PROFILE_BUILTIN, probeId) ? 1 : 0;
    }
    // A call with 0 or 1 is one run, so fib(2) takes 3, fib(3) takes 1 + 3 + 1 = 5 and fib(4)
    // takes 1 + 5 + 3 = 9.
    EXPECT_EQ(fibCalls, 9u) << "fib(4) runs nine times";
    EXPECT_EQ(probeNodes, 1);
    // The first fib call and the built-in are the caller's children.
    const ProfilerNode& first = nodes[nodes[1].firstChild];
    EXPECT_EQ(first.id, Id(PROFILE_CODE, fib));
    // Has to stop the test when there is no sibling, because -1 would be used as an index in the
    // next check.
    ASSERT_NE(first.nextSibling, -1);
    EXPECT_EQ(nodes[first.nextSibling].id, Id(PROFILE_BUILTIN, probeId));

    Profiler_Dump();
    const std::string report = test::ReadFile(dir.File("report.txt"));
    // The line break before the name and the space after it make sure that a whole name at the
    // start of a row is found, not part of another.
    EXPECT_NE(report.find("\nobject_caller "), std::string::npos) << report;
    EXPECT_NE(report.find("\nscript_fib "), std::string::npos);
    EXPECT_NE(report.find("\nprobe "), std::string::npos);
}

TEST_F(ProfilerHooks, WithTheProfilerOffNothingIsRecorded)
{
    test::VmTestGame game;
    game.AddScript("fib", game.AddCode("script_fib", test::VM_FIB_SCRIPT));
    const int32_t caller =
        game.AddScript("caller", game.AddCode("object_caller", "push.e 3\nconv.i.v\ncall 100000, 1\npopz.v\n"));
    ASSERT_TRUE(game.Load());
    RunSettings.UseNewExec = true;
    Profiler.Start(nullptr, 0); // debugger mode: off until enabled
    Profiler.FrameStart();
    ScriptValue result;
    ASSERT_TRUE(Code_Execute(self, self, Script_Get(caller - FUNCTION_ID_SCRIPT_BASE)->GetCode(), &result));
    ReleaseValue(&result);
    Profiler.FrameEnd();
    // The script did run, as Code_Execute returned true, yet the tree still holds nothing but the
    // root.
    EXPECT_EQ(Profiler.Nodes().size(), 1u);
}

TEST_F(ProfilerHooks, AFrameOfTheLoopIsMeasuredWithItsStep)
{
    // MainLoop is not among the settings the fixture saves, so this test puts back what it changes
    // itself.
    const bool sync = MainLoop.FrameSyncOn;
    MainLoop.FrameSyncOn = false;
    MainLoop.RunFlag = true;
    Profiler.Start(dir.File("report.txt").c_str(), 0);
    RunFrame();
    RunFrame();
    MainLoop.FrameSyncOn = sync;
    MainLoop.RunFlag = false;
    EXPECT_EQ(Profiler.FrameCount(), 2);
    // RunFrame both opens and closes the profiler's frame, so none may be left open after it
    // returns.
    EXPECT_FALSE(Profiler.InFrame());
    bool step = false;
    // The step is searched for by its id, as other sections of the loop may come before it in the
    // tree.
    for (const ProfilerNode& node : Profiler.Nodes())
        step = step || node.id == Id(PROFILE_SECTION, PROFILE_DO_A_STEP);
    EXPECT_TRUE(step);
}

} // namespace
