/*
 * Chooses how a code object runs: the tree interpreter when UseNewExec is off, else by the code's
 * kind its compiled routine, its byte code or its constant. Code_ExecuteAndReport and
 * Code_ExecuteValue wrap that choice and differ only in what they do with a failure.
 */
#include "Files/Exec/Exec_Execute.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_Tree.h"
#include "Files/Exec/Exec_VM.h"
#include "Host/System/System.h"
#include "Platform/MemoryManager.h"
#include "Platform/Profiler.h"
#include "Platform/RunState.h"

namespace {

// The lowest address nested code may reach on this thread; 0 until first
// asked, 1 when the system does not tell the stack's extent.
thread_local uintptr_t t_stackFloor = 0;

} // namespace

bool Code_StackLow()
{
    // Worked out once per thread, as each thread has its own stack. A floor of 0x10000 plus the
    // 0x80000 reserve gives 0x90000, and frames below that count as low. The fallback of 1 lies
    // below any real frame address, so the answer is then false.
    if (t_stackFloor == 0) {
        uintptr_t floor = System_StackFloor();
        t_stackFloor = floor != 0 ? floor + CODE_STACK_RESERVE : 1;
    }
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < t_stackFloor;
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result)
{
    ScriptError.ErrorPending = false;
    if (code == nullptr)
        return true;

    if (!RunSettings.UseNewExec)
        return Code_ExecuteTree(self, other, code, result);

    switch (code->kind) {
    case CODE_KIND_STATEMENTS:
    case CODE_KIND_EXPRESSION:
        if (code->compiledEntry != nullptr && code->compiledEntry->routine != nullptr) {
            code->compiledEntry->routine(self, other, result, 0, nullptr);
            return true;
        }
        if (code->byteCode != nullptr && code->byteCode->length > 0) {
#if BRIMBOLT_PROFILER_HOOKS
            CProfileScope scope(PROFILE_CODE, code->index);
#endif
            VmExecute(code->name, self, other, code->byteCode, result, code->debugInfo, code->text);
        }
        return true;
    case CODE_KIND_CONSTANT:
        // The old value is released first because ShareValue's target is about to be overwritten.
        ReleaseValue(result);
        ShareValue(result, code->constant);
        return true;
    default:
        return true;
    }
}

bool Code_ExecuteAndReport(CInstance* self, CInstance* other, CCode* code, ScriptValue* result)
{
    bool ok = Code_Execute(self, other, code, result);
    if (!ok) {
        ReportError(ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "", false);
        // The error has been reported, so it must not stay pending for later code;
        // Code_ExecuteValue leaves the flag alone.
        ScriptError.ErrorPending = false;
    }
    return ok;
}

bool Code_ExecuteValue(CInstance* self, CInstance* other, CCode* code, ScriptValue* result)
{
    bool ok = Code_Execute(self, other, code, result);
    if (!ok) {
        ReleaseValue(result);
        *result = MakeString("ERROR");
    }
    return ok;
}
