// Fuzz target: any bytes as byte code, through the verifier and, for the
// blocks it accepts, two runs (with up to three scripts the code may call):
// the first 10,000 instructions through the handlers (a debugger poll
// counts them), then the decoded form until its 12,288th branch (the
// message pump stops it; code without branches ends by itself). Refused
// code must be refused cleanly; accepted code must run without a crash, a
// read outside its memory or a leak, whatever it does.
#include "fuzz_quiet.h"
#include "fuzz_vm_common.h"

#include "VmTestGame.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/FrameClock.h"
#include "Platform/RunState.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int INSTRUCTION_BUDGET = 10000;

int g_steps = 0;

constexpr int PUMP_BUDGET = 3;
int g_pumps = 0;

void CountStep(VmContext* ctx)
{
    if (++g_steps > INSTRUCTION_BUDGET)
        VmStop(ctx);
}

bool CountPump()
{
    if (++g_pumps >= PUMP_BUDGET && Exec.CurrentVmContext != nullptr)
        VmStop(Exec.CurrentVmContext);
    return true;
}

void RunOnce(VMBuffer* main, bool handlers)
{
    CInstance self;
    self.id = 100001;
    self.variables = new CVariableList;
    ScriptValue result;
    g_steps = 0;
    g_pumps = 0;
    VmDebugHooks.poll = handlers ? CountStep : NullVmDebug_Poll;
    VmExecute("fuzz", &self, nullptr, main, &result, nullptr, nullptr);
    VmDebugHooks.poll = NullVmDebug_Poll;
    ReleaseValue(&result);
    ScriptError_Reset();
    MainLoop_Reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz::Silence();
    fuzzvm::Register();
    VmInit();
    MessagePumpServices.pump = CountPump;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint32_t>> blocks = fuzzvm::Split(data, size);
    // Fatal errors stop the run instead of the process.
    RunChain.ReturnOnExit = true;
    CreateGlobalVariables();
    {
        test::VmTestGame game;
        for (size_t i = 1; i < blocks.size(); i++) {
            std::string name = "script" + std::to_string(i - 1);
            game.AddScript(name, game.AddCodeWords(name, blocks[i]));
        }
        if (blocks.size() == 1 || game.Load()) {
            VMBuffer main(reinterpret_cast<uint8_t*>(blocks[0].data()), static_cast<int32_t>(blocks[0].size() * 4),
                          false);
            RunOnce(&main, true);
            RunOnce(&main, false);
        }
    }
    ScriptError_Reset();
    MainLoop_Reset();
    return 0;
}
