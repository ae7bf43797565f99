// The byte-code machine's core: runs and their contexts, the value stack,
// the dispatch loop, calls and returns, branches, discards and breaks, and
// the unwinding of a stopped run.
#include "Files/Exec/Exec_VM.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_VMDebug.h"
#include "Files/Exec/Exec_VMInternal.h"
#include "Files/Exec/Exec_VMVerify.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Host/Dialogs/Dialogs.h"
#include "Platform/FrameClock.h"
#include "Platform/MemoryManager.h"
#include "Platform/Profiler.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

ExecState Exec;
VmDebugHooksRecord VmDebugHooks;

void NullVmDebug_Poll(VmContext*) {}

bool NullVmDebug_Pause(VmContext*)
{
    return false;
}

int32_t NullVmDebug_StringCount()
{
    return 0;
}

const char* NullVmDebug_String(int32_t)
{
    return nullptr;
}
namespace {

constexpr char STACK_OVERFLOW_CAPTION[] = "Stack overflow...";
constexpr size_t MAX_SPARE_STACKS = 4;

// The pools live for the whole process: they are never destroyed, so that
// nothing runs after the allocator and the variable nodes are gone.

// The local-variable pool: lists are made on first use and kept. The pool
// itself is made on first use too (a plain test, where a function's static
// would take a guarded read on every script call).
std::vector<CVariableList*>* g_localLists = nullptr;
inline std::vector<CVariableList*>& LocalLists()
{
    if (g_localLists == nullptr)
        g_localLists = new std::vector<CVariableList*>;
    return *g_localLists;
}
int32_t g_localsInUse = 0;

// The next list of the pool when it exists already and is empty (the way
// of nearly every script call), else AcquireLocalVariableList.
inline CVariableList* TakeLocalVariableList()
{
    std::vector<CVariableList*>& lists = LocalLists();
    if (g_localsInUse < static_cast<int32_t>(lists.size())) {
        CVariableList* list = lists[static_cast<size_t>(g_localsInUse)];
        if (list != nullptr && list->Count() == 0) {
            g_localsInUse++;
            return list;
        }
    }
    return AcquireLocalVariableList();
}

// Value-stack blocks of the first size, kept for the next run.
std::vector<uint8_t*>& SpareStacks()
{
    static auto* blocks = new std::vector<uint8_t*>;
    return *blocks;
}

// Releases a value that owns something (most values own nothing).
inline void ReleaseOwned(ScriptValue* value)
{
    ValueKind kind = value->Kind();
    if (kind == VALUE_STRING || kind == VALUE_ARRAY)
        ReleaseValue(value);
}

uint8_t* StackEnd(const VmContext* ctx)
{
    return VmStackEnd(ctx);
}

uint8_t* StackTop(const VmContext* ctx)
{
    return StackEnd(ctx) - VM_STACK_TOP_SLACK;
}

uint8_t* TakeStackBlock()
{
    std::vector<uint8_t*>& spares = SpareStacks();
    if (!spares.empty()) {
        uint8_t* block = spares.back();
        spares.pop_back();
        return block;
    }
    return static_cast<uint8_t*>(MEM_ALLOC(VM_STACK_INITIAL));
}

void GiveStackBlock(uint8_t* block, int32_t size)
{
    std::vector<uint8_t*>& spares = SpareStacks();
    if (size == VM_STACK_INITIAL && spares.size() < MAX_SPARE_STACKS)
        spares.push_back(block);
    else
        FreeMemory(block);
}

void ShowStackOverflow(const char* name)
{
    IDialogHost* host = RunSettings.HeadlessNoDialogs ? Dialogs_HeadlessHost() : Dialogs_Host();
    DebugConsole->Output("%s %s\n", STACK_OVERFLOW_CAPTION, name != nullptr ? name : "");
    host->ShowMessageBox(STACK_OVERFLOW_CAPTION, name != nullptr ? name : "");
}

// Makes room for `need` more bytes below the stack pointer plus the
// headroom, growing the stack in steps of VM_STACK_INITIAL bytes, the
// entries keeping their distance from its end. The stack lies at the top of
// its memory block; a step moves the base down inside the block while the
// block has room, else the stack moves to a block twice as big, so that a
// deep recursion copies its stack a few times only. The verifier knows how
// deep each code block goes, so this is asked once per run and per script
// call, not per instruction. False when the stack would pass VM_STACK_MAX.
bool GrowStack(VmContext* ctx, uint8_t** sp, int64_t need)
{
    uint8_t* end = StackEnd(ctx);
    int64_t used = end - *sp;
    int64_t size = ctx->stackSize;
    while (size - used < need + VM_STACK_HEADROOM)
        size += VM_STACK_INITIAL;
    if (size > VM_STACK_MAX)
        return false;

    int64_t capacity = end - ctx->stackMemory;
    if (size > capacity) {
        capacity = std::min<int64_t>(std::max(size, 2 * capacity), VM_STACK_MAX);
        auto* block = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(capacity)));
        uint8_t* newEnd = block + capacity;
        std::memcpy(newEnd - used, *sp, static_cast<size_t>(used));
        int64_t frameDistance = end - ctx->framePointer;
        GiveStackBlock(ctx->stackMemory, static_cast<int32_t>(end - ctx->stackMemory));
        ctx->stackMemory = block;
        ctx->framePointer = newEnd - frameDistance;
        *sp = newEnd - used;
        end = newEnd;
    }
    ctx->stackSize = static_cast<int32_t>(size);
    ctx->stackBase = end - size;
    return true;
}

inline bool EnsureStack(VmContext* ctx, uint8_t** sp, int64_t need)
{
    return *sp - ctx->stackBase >= need + VM_STACK_HEADROOM || GrowStack(ctx, sp, need);
}

// The block's verdict, verifying it on its first run. A refused block is
// reported (VmError) and answers false.
bool Verify(VmContext* ctx, VMBuffer* block, const char* name)
{
    VmVerifyError error;
    if (block->verdict == 0) {
        auto* info = new VmBlockInfo;
        if (VM_Verify(block->words, block->length, info, &error)) {
            block->info = info;
            block->verdict = 1;
            return true;
        }
        delete info;
        block->verdict = -1;
    } else {
        VM_Verify(block->words, block->length, nullptr, &error);
    }
    VmError(ctx, "Byte code of %s refused at offset 0x%x: %s", name != nullptr ? name : "<unknown>", error.offset,
            error.reason.c_str());
    return false;
}

inline bool EnsureVerified(VmContext* ctx, VMBuffer* block, const char* name)
{
    return block->verdict > 0 || Verify(ctx, block, name);
}

// The value a stack entry of kind `kind` gives as a result (the conversion
// to a variable); false for a with-record, which gives none.
bool EntryToValue(uint8_t kind, const uint8_t* at, ScriptValue* value)
{
    switch (kind) {
    case VM_TYPE_DOUBLE:
        *value = MakeReal(VmLoad<double>(at));
        return true;
    case VM_TYPE_FLOAT:
        *value = MakeReal(VmLoad<float>(at));
        return true;
    case VM_TYPE_INT:
        *value = MakeReal(VmLoad<int32_t>(at));
        return true;
    case VM_TYPE_LONG:
        *value = MakeReal(static_cast<double>(VmLoad<int64_t>(at)));
        return true;
    case VM_TYPE_BOOL:
        *value = MakeReal(VmLoad<int32_t>(at) != 0 ? 1.0 : 0.0);
        return true;
    case VM_TYPE_STRING:
        *value = ScriptValue{};
        value->str = VmLoad<char*>(at);
        value->kind = VALUE_STRING;
        return true;
    case VM_TYPE_VARIABLE:
        *value = VmLoadValue(at);
        return true;
    default:
        return false;
    }
}

// Releases the entries a code block leaves between the stack pointer and
// `bottom` when it ends at `offset` (a ret or exit, or the block's length),
// keeping the top `keep` of them.
void ReleaseLeftovers(VmContext* ctx, uint8_t* sp, uint8_t* bottom, int32_t offset, size_t keep)
{
    if (sp == bottom)
        return;
    const VmEntryList* entries = VM_EndEntries(ctx->codeBlock->info, offset, ctx->codeLength);
    if (entries == nullptr || entries->size() < keep)
        return;
    size_t count = entries->size() - keep;
    uint8_t* at = sp;
    for (size_t i = entries->size(); i > count; i--)
        at += VM_EntrySize((*entries)[i - 1]);
    VmReleaseEntries(at, entries->data(), count);
}

// Leaves a nested script (VmLeaveFrame).
inline uint8_t* ReturnToCaller(VmContext* ctx, const ScriptValue& value, const uint8_t* from = nullptr)
{
#if BRIMBOLT_PROFILER_HOOKS
    if (ProfilerActive)
        Profiler.End();
#endif
    return VmDebuggerAttached() ? VmLeaveFrame<true>(ctx, value, from) : VmLeaveFrame<false>(ctx, value, from);
}

// The end of a nested script's code, or exit inside it: Real 0 is its
// result.
uint8_t* VmPopFrame(uint8_t* sp, VmContext* ctx, int32_t offset)
{
    ReleaseLeftovers(ctx, sp, ctx->framePointer, offset, 0);
    return ReturnToCaller(ctx, MakeReal(0.0));
}

// The arguments of a built-in or extension call, copied where a value may
// lie (the stack keeps entries at any 4-byte boundary), released after the
// call; the result replaces them. Answers the new stack pointer.
template <typename Call> uint8_t* CallWithArguments(uint8_t* sp, int argc, Call call)
{
    ScriptValue args[VM_MAX_CALL_ARGUMENTS];
    std::memcpy(static_cast<void*>(args), sp, static_cast<size_t>(argc) * sizeof(ScriptValue));
    ScriptValue result = MakeReal(0.0);
    call(args, &result);
    for (int i = 0; i < argc; i++)
        ReleaseValue(&args[i]);
    uint8_t* slot = sp + static_cast<size_t>(argc) * sizeof(ScriptValue) - sizeof(ScriptValue);
    VmStoreValue(slot, result);
    if (result.Kind() == VALUE_ARRAY && result.arr != nullptr && result.arr->owner == &result)
        result.arr->owner = reinterpret_cast<ScriptValue*>(slot);
    return slot;
}

// Enters a script called with `argc` arguments (the first `skip` of them
// already consumed) known as `callee`. Answers the new stack pointer.
[[gnu::always_inline]] inline uint8_t* EnterScript(uint8_t* sp, VmContext* ctx, const VmCallee& callee, int argc,
                                                   int skip)
{
    CCode* code = callee.code;
    int64_t argumentBytes = static_cast<int64_t>(argc) * static_cast<int64_t>(sizeof(ScriptValue));
    int64_t need = VM_FRAME_SIZE - argumentBytes + callee.maxDepth;
    if (!EnsureStack(ctx, &sp, need)) {
        ShowStackOverflow(VmCodeNamesOf(ctx, ctx->script).name);
        VmStop(ctx);
        return sp;
    }
    // script_execute's first argument named the script.
    if (skip == 1) {
        ScriptValue first = VmLoadValue(sp);
        ReleaseValue(&first);
    }
    if (RunSettings.TraceMode)
        DebugConsole->Output("script call = %s\n", code->name != nullptr ? code->name : "");

    VmReturnPoint returnTo = {ctx->pc, -1};
    uint8_t* frame = VmDebuggerAttached() ? VmPushFrame<true>(ctx, sp, callee, argc, skip, returnTo)
                                          : VmPushFrame<false>(ctx, sp, callee, argc, skip, returnTo);
#if BRIMBOLT_PROFILER_HOOKS
    if (ProfilerActive)
        Profiler.Begin(PROFILE_CODE, code->index);
#endif
    return frame;
}

// ---------------------------------------------------------------------------
// Handlers of the machine's own instructions
// ---------------------------------------------------------------------------

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx)
{
    if (VM_Type1(word) != VM_TYPE_INT) {
        VmError(ctx, "DoCall :: Execution Engine type error");
        return sp;
    }
    int argc = static_cast<int>(VM_ImmediateUnsigned(word));
    int32_t id = VmLoad<int32_t>(operand);

    if (id < FUNCTION_ID_SCRIPT_BASE) {
        const BuiltinFunction* builtin = Builtin_Get(id);
        ScriptError.CurrentBuiltinName = builtin->name;
        if (RunSettings.TraceMode)
            DebugConsole->Output("func call = %s\n", builtin->name);
        return CallWithArguments(sp, argc, [&](ScriptValue* args, ScriptValue* result) {
#if BRIMBOLT_PROFILER_HOOKS
            CProfileScope scope(PROFILE_BUILTIN, id);
#endif
            builtin->routine(result, ctx->self, ctx->other, argc, args);
        });
    }
    if (id >= FUNCTION_ID_EXTENSION_BASE) {
        return CallWithArguments(sp, argc, [&](ScriptValue* args, ScriptValue* result) {
            Extension_CallByIndex(id - FUNCTION_ID_EXTENSION_BASE, argc, args, result);
        });
    }

    if (id != FUNCTION_ID_SCRIPT_EXECUTE)
        return VmCallScript(ctx, sp, id - FUNCTION_ID_SCRIPT_BASE, argc, 0);
    ScriptValue first = VmLoadValue(sp);
    return VmCallScript(ctx, sp, ArgAsInt32(&first, 0), argc, 1);
}

} // namespace

uint8_t* VmCallScript(VmContext* ctx, uint8_t* sp, int32_t index, int argc, int skip)
{
    if (ctx->callDepth >= ctx->callDepthLimit) {
        VmError(ctx, CODE_CALL_DEPTH_TEXT, CODE_MAX_CALL_DEPTH);
        return sp;
    }
    CScript* script = Script_Get(index);
    if (script == nullptr) {
        VmError(ctx, "call to non-existent script\n");
        return sp;
    }
    CCode* code = script->GetCode();
    if (code == nullptr || code->byteCode == nullptr || code->byteCode->length == 0)
        return CallWithArguments(sp, argc, [](ScriptValue*, ScriptValue*) {});
    if (!EnsureVerified(ctx, code->byteCode, code->name))
        return sp;
    VmCallee callee;
    VmRememberCallee(&callee, code, argc);
    return EnterScript(sp, ctx, callee, argc, skip);
}

void VmRememberCallee(VmCallee* callee, CCode* code, int argc)
{
    callee->code = code;
    callee->block = code->byteCode;
    callee->maxDepth = code->byteCode->info->maxDepth;
    callee->writesRegisters = code->byteCode->info->writesRegisters;
    callee->touchesLocals = code->byteCode->info->touchesLocals;
    callee->stamp = Exec.ScriptTableStamp;
    callee->room =
        VM_FRAME_SIZE - argc * static_cast<int64_t>(sizeof(ScriptValue)) + callee->maxDepth + VM_STACK_HEADROOM;
}

uint8_t* VmEnterScript(VmContext* ctx, uint8_t* sp, const VmCallee& callee, int argc)
{
    if (ctx->callDepth >= ctx->callDepthLimit) {
        VmError(ctx, CODE_CALL_DEPTH_TEXT, CODE_MAX_CALL_DEPTH);
        return sp;
    }
    return EnterScript(sp, ctx, callee, argc, 0);
}

uint8_t* VmReturnValue(VmContext* ctx, uint8_t* sp)
{
    ScriptValue value = VmLoadValue(sp);
    // Usually the result is all the script left on the stack.
    if (sp + sizeof(ScriptValue) != ctx->framePointer)
        ReleaseLeftovers(ctx, sp, ctx->framePointer, ctx->instructionOffset, 1);
    return ReturnToCaller(ctx, value, sp);
}

namespace {

uint8_t* DoReturn(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    if (ctx->callDepth == 0) {
        ctx->endOffset = ctx->instructionOffset;
        ctx->pc = ctx->codeLength;
        return sp;
    }
    uint32_t type = VM_Type1(word);
    ScriptValue value = MakeReal(0.0);
    EntryToValue(static_cast<uint8_t>(type), sp, &value);
    // Usually the result is all the script left on the stack.
    if (sp + VmStackSize(type) != ctx->framePointer)
        ReleaseLeftovers(ctx, sp, ctx->framePointer, ctx->instructionOffset, type <= VM_TYPE_STRING ? 1 : 0);
    return ReturnToCaller(ctx, value, sp);
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    if (ctx->callDepth > 0)
        return VmPopFrame(sp, ctx, ctx->instructionOffset);
    ctx->endOffset = ctx->instructionOffset;
    ctx->pc = ctx->codeLength;
    return sp;
}

// A branch counts, and a stop asked for while the messages were pumped
// ends the run there (the branch taken no further, its operand left).
uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    if (!VmCountBranch(ctx))
        VmJump(ctx, word);
    return sp;
}

uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    if (VmCountBranch(ctx))
        return sp;
    if (VmLoad<int32_t>(sp) != 0)
        VmJump(ctx, word);
    return sp + 4;
}

uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    if (VmCountBranch(ctx))
        return sp;
    if (VmLoad<int32_t>(sp) == 0)
        VmJump(ctx, word);
    return sp + 4;
}

uint8_t* DoBreak(uint32_t code, uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    if (code == VM_BREAK_INDEX_CHECK) {
        int32_t index = VmLoad<int32_t>(sp);
        if (index < 0)
            VmError(ctx, "Array index must be +'ve");
        else if (index >= ARRAY_ROW_STRIDE)
            VmError(ctx, "Array index must be < %d", ARRAY_ROW_STRIDE);
        return sp;
    }
    if (code != 0)
        return sp;
    // The debugger's pause. When it took its breakpoint out of the code,
    // the instruction the breakpoint covered runs now. A break that is the
    // code's own word (no breakpoint under it) is passed over: running it
    // again would never end.
    if (!VmDebugHooks.pause(ctx) || ctx->stopped)
        return sp;
    int32_t offset = ctx->instructionOffset;
    uint32_t covered = VmLoad<uint32_t>(ctx->code + offset);
    if (covered == word)
        return sp;
    ctx->pc = offset + 4;
    return VmRunHandler(ctx, covered, sp);
}

uint8_t* DoDiscard(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx)
{
    if (VM_Opcode(word) == VM_OP_BREAK)
        return DoBreak(VM_ImmediateUnsigned(word), word, sp, operand, ctx);
    switch (VM_Type1(word)) {
    case VM_TYPE_STRING:
        FreeMemory(VmLoad<char*>(sp));
        return sp + VmStackSize(VM_TYPE_STRING);
    case VM_TYPE_VARIABLE: {
        ScriptValue value = VmLoadValue(sp);
        ReleaseValue(&value);
        return sp + sizeof(ScriptValue);
    }
    default:
        return sp + VmStackSize(VM_Type1(word));
    }
}

} // namespace

const VmHandler VM_HANDLERS[VM_SLOT_COUNT] = {
    Push,  Pop,      DoDup,        DoConv,        DoMul,  DoDiv,       DoRem,     DoMod,    DoAdd,  DoSub,     DoAnd,
    DoOr,  DoXor,    DoNeg,        DoNot,         DoShl,  DoShr,       DoSet,     DoSet,    DoSet,  DoSet,     DoSet,
    DoSet, DoBranch, DoBranchTrue, DoBranchFalse, DoCall, DoWithBegin, DoWithEnd, DoReturn, DoExit, DoDiscard,
};

void VmMoveValues(uint8_t* to, const uint8_t* from, int count)
{
    // One value at a time, each checked as it passes (the places may
    // overlap only when `to` lies below `from`).
    for (int i = 0; i < count; i++) {
        const uint8_t* old = from + static_cast<size_t>(i) * sizeof(ScriptValue);
        uint8_t* at = to + static_cast<size_t>(i) * sizeof(ScriptValue);
        ScriptValue value = VmLoadValue(old);
        VmStoreValue(at, value);
        if (value.Kind() == VALUE_ARRAY && value.arr != nullptr &&
            value.arr->owner == reinterpret_cast<const ScriptValue*>(old))
            value.arr->owner = reinterpret_cast<ScriptValue*>(at);
    }
}

void VmMoveValue(uint8_t* to, const uint8_t* from)
{
    std::memmove(to, from, sizeof(ScriptValue));
    ScriptValue value = VmLoadValue(to);
    if (value.Kind() == VALUE_ARRAY && value.arr != nullptr &&
        value.arr->owner == reinterpret_cast<const ScriptValue*>(from))
        value.arr->owner = reinterpret_cast<ScriptValue*>(to);
}

void VmReleaseEntries(uint8_t* sp, const uint8_t* kinds, size_t count)
{
    uint8_t* at = sp;
    for (size_t i = count; i > 0; i--) {
        uint8_t kind = kinds[i - 1];
        if (kind == VM_TYPE_STRING) {
            FreeMemory(VmLoad<char*>(at));
        } else if (kind == VM_TYPE_VARIABLE) {
            ScriptValue value = VmLoadValue(at);
            ReleaseValue(&value);
        } else if (kind == VM_ENTRY_WITH) {
            FreeMemory(VmLoad<VmWithRecord>(at).instances);
        }
        at += VM_EntrySize(kind);
    }
}

void VmInit()
{
    CreateWithInstanceList();
}

CVariableList* AcquireLocalVariableList()
{
    std::vector<CVariableList*>& lists = LocalLists();
    if (g_localsInUse == static_cast<int32_t>(lists.size()))
        lists.push_back(nullptr);
    CVariableList*& list = lists[static_cast<size_t>(g_localsInUse)];
    if (list == nullptr)
        list = new CVariableList;
    else if (list->Count() > 0)
        list->Clear();
    g_localsInUse++;
    return list;
}

CVariableList* const VmNoLocals = new CVariableList;

CVariableList* VmTakeLocals()
{
    return TakeLocalVariableList();
}

void VmGiveLocals(CVariableList* locals)
{
    if (locals->Count() > 0)
        locals->Clear();
    g_localsInUse--;
}

void VmReleaseRegisters(int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        ReleaseOwned(&ScriptArguments.ArgumentRegisters[i]);
}

void VmRenameOwner(const ScriptValue& value, const uint8_t* from, ScriptValue* to)
{
    if (value.Kind() == VALUE_ARRAY && value.arr != nullptr &&
        value.arr->owner == reinterpret_cast<const ScriptValue*>(from))
        value.arr->owner = to;
}

void VmRenameArgumentOwners(const uint8_t* from, int count)
{
    for (int i = 0; i < count; i++)
        VmRenameOwner(ScriptArguments.ArgumentRegisters[i], from + static_cast<size_t>(i) * sizeof(ScriptValue),
                      &ScriptArguments.ArgumentRegisters[i]);
}

int32_t VmLocalListsInUse()
{
    return g_localsInUse;
}

void Exec_Reset()
{
    Exec.VmBranchCounter = 0;
    Exec.CurrentVmContext = nullptr;
    Exec.VmListCodeSwitch = false;
    Exec.TreeCallCountSwitch = false;
}

uint32_t VmBranchCount()
{
    return Exec.VmBranchCounter;
}

void VmPumpMessages()
{
    ProcessMessages();
}

void VmError(VmContext* ctx, const char* format, ...)
{
    char message[ERROR_TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ReportFatalError(message);
    // Still here: a watch evaluation or a game started by another one.
    VmStop(ctx);
}

void VmStop(VmContext* ctx)
{
    ctx->stopped = true;
    ctx->pc = ctx->codeLength;
}

VmCodeNames VmCodeNamesOf(const VmContext* ctx, const CCode* script)
{
    if (script != nullptr)
        return {script->name, script->debugInfo, script->text};
    return {ctx->runName, ctx->runDebugMap, ctx->runSource};
}

bool VmGetFrame(const VmContext* ctx, int32_t level, VmFrame* frame)
{
    if (ctx == nullptr || level < 0 || level >= ctx->callDepth)
        return false;
    const uint8_t* at = ctx->framePointer;
    for (int32_t i = 0;; i++) {
        std::memcpy(static_cast<void*>(frame), at, sizeof(VmFrame));
        if (i == level) {
            // The registers the frame does not hold were Real 0.
            for (int32_t r = std::max(frame->head.registersUsed, 0); r < VM_MAX_CALL_ARGUMENTS; r++)
                frame->registers[r] = MakeReal(0.0);
            return true;
        }
        at += frame->head.frameDistance;
    }
}

namespace {

// A stopped run: every entry left on the stack is released and every
// script call unwound, level by level, from what the verifier knows of the
// instruction each level stopped at.
void Unwind(VmContext* ctx, uint8_t* sp)
{
    int32_t offset = ctx->instructionOffset;
    size_t consumed = 0; // arguments of the call a caller stopped at
    for (;;) {
        uint8_t* bottom = ctx->callDepth > 0 ? ctx->framePointer : StackTop(ctx);
        VmEntryList entries;
        if (sp < bottom && VM_EntriesAt(ctx->code, ctx->codeLength, offset, &entries) && entries.size() >= consumed) {
            entries.resize(entries.size() - consumed);
            int64_t bytes = 0;
            for (uint8_t kind : entries)
                bytes += VM_EntrySize(kind);
            if (bytes == bottom - sp)
                VmReleaseEntries(sp, entries.data(), entries.size());
        }
        if (ctx->callDepth == 0)
            return;
        uint8_t* frame = ctx->framePointer;
        ReturnToCaller(ctx, MakeUndefined());
        sp = frame + VM_FRAME_SIZE;
        // The caller stopped at its call, whose arguments the frame took.
        offset = ctx->pc - 8;
        consumed = VM_ImmediateUnsigned(VmLoad<uint32_t>(ctx->code + offset));
    }
}

} // namespace

ScriptValue* VmRun(VmContext* ctx, ScriptValue* result)
{
    int32_t savedArgumentCount = ScriptArguments.ArgumentCount;
    uint8_t* sp = ctx->framePointer;
    VmRefreshArgumentIds();
    Exec.CurrentVmContext = ctx;
    for (;;) {
        sp = VmDispatch(ctx, sp);
        if (ctx->stopped || ctx->callDepth == 0)
            break;
        sp = VmPopFrame(sp, ctx, ctx->codeLength);
    }

    if (ctx->stopped) {
        Unwind(ctx, sp);
    } else {
        uint8_t* top = StackTop(ctx);
        int32_t end = ctx->endOffset >= 0 ? ctx->endOffset : ctx->codeLength;
        const VmEntryList* entries = VM_EndEntries(ctx->codeBlock->info, end, ctx->codeLength);
        if (sp < top && entries != nullptr && !entries->empty()) {
            size_t keep = 0;
            ScriptValue value;
            if (result != nullptr && EntryToValue(entries->back(), sp, &value)) {
                *result = value;
                if (value.Kind() == VALUE_ARRAY && value.arr != nullptr &&
                    value.arr->owner == reinterpret_cast<ScriptValue*>(sp))
                    value.arr->owner = result;
                keep = 1;
            }
            ReleaseLeftovers(ctx, sp, top, end, keep);
        }
    }
    ScriptArguments.ArgumentCount = savedArgumentCount;
    return result;
}

void VmExecute(const char* name, CInstance* self, CInstance* other, VMBuffer* code, ScriptValue* result,
               VMBuffer* debugMap, const char* source)
{
    if (RunSettings.TraceMode)
        DebugConsole->Output("script = %s\n", name != nullptr ? name : "");
    if (code == nullptr)
        return;
    if (Exec.VmListCodeSwitch)
        VM_ListCode(code, DebugConsole);
    // A run started from inside another one (a built-in that runs code)
    // takes one of the levels the outer run has left; with none left, or
    // when the machine stack runs short, the outer run is stopped.
    VmContext* outer = Exec.CurrentVmContext;
    int32_t levelsLeft = outer != nullptr ? outer->callDepthLimit - outer->callDepth : CODE_MAX_CALL_DEPTH;
    if (outer != nullptr && levelsLeft < 1) {
        VmError(outer, CODE_CALL_DEPTH_TEXT, CODE_MAX_CALL_DEPTH);
        return;
    }
    if (outer != nullptr && Code_StackLow()) {
        VmError(outer, "%s", CODE_STACK_DEPTH_TEXT);
        return;
    }

    VmContext ctx;
    ctx.stackMemory = TakeStackBlock();
    ctx.stackBase = ctx.stackMemory;
    ctx.stackSize = VM_STACK_INITIAL;
    ctx.self = self;
    ctx.other = other;
    ctx.code = code->words;
    ctx.codeLength = code->length;
    ctx.codeBlock = code;
    ctx.framePointer = StackTop(&ctx);
    ctx.runName = name;
    ctx.runDebugMap = debugMap;
    ctx.runSource = source;
    ctx.callDepthLimit = levelsLeft - 1;

    Exec.CurrentVmContext = &ctx;
    ctx.locals = AcquireLocalVariableList();
    if (EnsureVerified(&ctx, code, name)) {
        uint8_t* sp = ctx.framePointer;
        if (EnsureStack(&ctx, &sp, code->info->maxDepth))
            VmRun(&ctx, result);
        else
            ShowStackOverflow(name);
    }
    ctx.locals->Clear();
    g_localsInUse--;
    GiveStackBlock(ctx.stackMemory, static_cast<int32_t>(StackEnd(&ctx) - ctx.stackMemory));
    Exec.CurrentVmContext = outer;
}
