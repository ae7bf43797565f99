// The byte-code machine's core: runs and their contexts, the value stack,
// the dispatch loop, calls and returns, branches, discards and breaks, and
// the unwinding of a stopped run.
#include "Files/Code/Code_VM.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_VMDebug.h"
#include "Files/Code/Code_VMInternal.h"
#include "Files/Code/Code_VMVerify.h"
#include "Files/Extension/Extension_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_State.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_List.h"
#include "Host/Dialogs/Dialogs.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

VmContext* CurrentVmContext = nullptr;
VmDebugHooksRecord VmDebugHooks;
bool VmListCodeSwitch = false;

// The handler table, by the low five bits of the opcode (defined below the
// handlers).
extern const VmHandler VM_HANDLERS[VM_SLOT_COUNT];

namespace {

constexpr size_t VM_ERROR_MAX = 1023;
/// Every 4,096th branch empties the message queue.
constexpr uint32_t BRANCH_PUMP_MASK = 0xFFF;
constexpr char STACK_OVERFLOW_CAPTION[] = "Stack overflow...";
constexpr size_t MAX_SPARE_STACKS = 4;

uint32_t g_branchCount = 0;
int32_t g_runDepth = 0;

// The pools live for the whole process: they are never destroyed, so that
// nothing runs after the allocator and the variable nodes are gone.

// The local-variable pool: lists are made on first use and kept.
std::vector<CVariableList*>& LocalLists()
{
    static auto* lists = new std::vector<CVariableList*>;
    return *lists;
}
int32_t g_localsInUse = 0;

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
    return ctx->stackBase + ctx->stackSize;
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
// headroom, growing the block (doubling it, the entries keeping their
// distance from its end). False when the block would pass VM_STACK_MAX.
bool EnsureStack(VmContext* ctx, uint8_t** sp, int64_t need)
{
    int64_t free = *sp - ctx->stackBase;
    if (free >= need + VM_STACK_HEADROOM)
        return true;
    int64_t used = StackEnd(ctx) - *sp;
    int64_t size = ctx->stackSize;
    while (size - used < need + VM_STACK_HEADROOM)
        size *= 2;
    if (size > VM_STACK_MAX)
        return false;

    auto* block = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(size)));
    uint8_t* end = block + size;
    std::memcpy(end - used, *sp, static_cast<size_t>(used));
    int64_t frameDistance = StackEnd(ctx) - ctx->framePointer;
    GiveStackBlock(ctx->stackBase, ctx->stackSize);
    ctx->stackBase = block;
    ctx->stackSize = static_cast<int32_t>(size);
    ctx->framePointer = end - frameDistance;
    *sp = end - used;
    return true;
}

// The block's verdict, verifying it on its first run. A refused block is
// reported (VmError) and answers false.
bool EnsureVerified(VmContext* ctx, VMBuffer* block, const char* name)
{
    if (block->verdict > 0)
        return true;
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

// Leaves a nested script: the caller comes back from the frame, the
// callee's locals and argument registers go, and `value` takes the place
// of the call's arguments and frame (an array it owned at `from` names its
// new place). Answers the new stack pointer.
uint8_t* ReturnToCaller(VmContext* ctx, const ScriptValue& value, const uint8_t* from = nullptr)
{
    uint8_t* frame = ctx->framePointer;
    VmFrameHead record = VmLoad<VmFrameHead>(frame);

    ctx->callDepth--;
    ctx->self = record.self;
    ctx->other = record.other;
    ctx->pc = record.returnPc;
    ctx->codeBlock = record.codeBlock;
    ctx->debugMap = record.debugMap;
    ctx->source = record.source;
    ctx->name = record.name;
    ctx->reserved = record.reserved;
    ctx->framePointer = StackEnd(ctx) - record.frameDistance;
    if (ctx->locals->Count() > 0)
        ctx->locals->Clear();
    g_localsInUse--;
    ctx->locals = record.locals;
    ctx->code = record.codeBlock->words;
    ctx->codeLength = record.codeBlock->length;
    ArgumentCount = record.argumentCount;

    for (ScriptValue& reg : ArgumentRegisters)
        ReleaseOwned(&reg);
    // The caller's registers go back where they were taken from, so an
    // array they own names its owner rightly again.
    std::memcpy(static_cast<void*>(ArgumentRegisters), frame + sizeof(VmFrameHead), sizeof ArgumentRegisters);

    uint8_t* slot = frame + VM_FRAME_SIZE - sizeof(ScriptValue);
    VmStoreValue(slot, value);
    if (from != nullptr && value.Kind() == VALUE_ARRAY && value.arr != nullptr &&
        value.arr->owner == reinterpret_cast<const ScriptValue*>(from))
        value.arr->owner = reinterpret_cast<ScriptValue*>(slot);
    return slot;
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
// already consumed) whose code is `code`. Answers the new stack pointer.
uint8_t* EnterScript(uint8_t* sp, VmContext* ctx, CCode* code, int argc, int skip)
{
    VMBuffer* block = code->byteCode;
    int64_t argumentBytes = static_cast<int64_t>(argc) * static_cast<int64_t>(sizeof(ScriptValue));
    int64_t need = VM_FRAME_SIZE - argumentBytes + block->info->maxDepth;
    if (!EnsureStack(ctx, &sp, need)) {
        ShowStackOverflow(ctx->name);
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

    // The caller's registers, then the arguments moved in (the registers
    // take over what they own) and the rest Real 0.
    // The registers are kept in the frame as raw bytes and come back to the
    // same place, so arrays they own keep naming their owner.
    uint8_t saved[sizeof ArgumentRegisters];
    std::memcpy(saved, static_cast<const void*>(ArgumentRegisters), sizeof saved);
    int passed = argc - skip;
    VmMoveValues(reinterpret_cast<uint8_t*>(ArgumentRegisters), sp + skip * sizeof(ScriptValue), passed);
    // Real 0 is all zero bytes.
    static_assert(VALUE_REAL == 0);
    std::memset(static_cast<void*>(ArgumentRegisters + passed), 0,
                static_cast<size_t>(VM_MAX_CALL_ARGUMENTS - passed) * sizeof(ScriptValue));

    uint8_t* frame = sp + argumentBytes - VM_FRAME_SIZE;
    VmFrameHead record;
    record.returnPc = ctx->pc;
    record.reserved = ctx->reserved;
    record.argumentCount = ArgumentCount;
    record.frameDistance = static_cast<int32_t>(StackEnd(ctx) - ctx->framePointer);
    record.self = ctx->self;
    record.other = ctx->other;
    record.codeBlock = ctx->codeBlock;
    record.debugMap = ctx->debugMap;
    record.source = ctx->source;
    record.name = ctx->name;
    record.locals = ctx->locals;
    VmStore(frame, record);
    std::memcpy(frame + sizeof(VmFrameHead), saved, sizeof saved);

    ctx->pc = 0;
    ctx->codeBlock = block;
    ctx->code = block->words;
    ctx->codeLength = block->length;
    ctx->debugMap = code->debugInfo;
    ctx->source = code->text;
    ctx->name = code->name;
    ctx->reserved = 0;
    ctx->framePointer = frame;
    ArgumentCount = passed;
    ctx->locals = AcquireLocalVariableList();
    ctx->callDepth++;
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
        CurrentBuiltinName = builtin->name;
        if (RunSettings.TraceMode)
            DebugConsole->Output("func call = %s\n", builtin->name);
        return CallWithArguments(sp, argc, [&](ScriptValue* args, ScriptValue* result) {
            builtin->routine(result, ctx->self, ctx->other, argc, args);
        });
    }
    if (id >= FUNCTION_ID_EXTENSION_BASE) {
        return CallWithArguments(sp, argc, [&](ScriptValue* args, ScriptValue* result) {
            Extension_CallByIndex(id - FUNCTION_ID_EXTENSION_BASE, argc, args, result);
        });
    }

    int skip = 0;
    int32_t index = id - FUNCTION_ID_SCRIPT_BASE;
    if (id == FUNCTION_ID_SCRIPT_EXECUTE) {
        ScriptValue first = VmLoadValue(sp);
        index = ArgAsInt32(&first, 0);
        skip = 1;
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
    return EnterScript(sp, ctx, code, argc, skip);
}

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

void CountBranch()
{
    g_branchCount++;
    if ((g_branchCount & BRANCH_PUMP_MASK) == 0)
        ProcessMessages();
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    CountBranch();
    VmJump(ctx, word);
    return sp;
}

uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    CountBranch();
    if (VmLoad<int32_t>(sp) != 0)
        VmJump(ctx, word);
    return sp + 4;
}

uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    CountBranch();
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
    if (code != 0 || VmDebugHooks.pause == nullptr)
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
    const uint8_t* operand = ctx->code + ctx->pc;
    uint32_t opcode = VM_Opcode(covered);
    if ((opcode & VM_OPCODE_OPERAND) != 0) {
        ctx->operandSize = static_cast<int32_t>(VM_OperandSize(VM_Type1(covered)));
        ctx->pc += ctx->operandSize;
    }
    return VM_HANDLERS[opcode & VM_SLOT_MASK](covered, sp, operand, ctx);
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

int32_t VmLocalListsInUse()
{
    return g_localsInUse;
}

uint32_t VmBranchCount()
{
    return g_branchCount;
}

void VmError(VmContext* ctx, const char* format, ...)
{
    char message[VM_ERROR_MAX + 1];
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

bool VmGetFrame(const VmContext* ctx, int32_t level, VmFrame* frame)
{
    if (ctx == nullptr || level < 0 || level >= ctx->callDepth)
        return false;
    const uint8_t* at = ctx->framePointer;
    for (int32_t i = 0;; i++) {
        std::memcpy(static_cast<void*>(frame), at, sizeof(VmFrame));
        if (i == level)
            return true;
        at = StackEnd(ctx) - frame->head.frameDistance;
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
    int32_t savedArgumentCount = ArgumentCount;
    uint8_t* sp = ctx->framePointer;
    for (;;) {
        while (ctx->pc < ctx->codeLength) {
            int32_t offset = ctx->pc;
            ctx->instructionOffset = offset;
            uint32_t word = VmLoad<uint32_t>(ctx->code + offset);
            ctx->pc = offset + 4;
            if (VmDebugHooks.poll != nullptr) {
                VmDebugHooks.poll(ctx);
                if (ctx->stopped)
                    break;
            }
            CurrentVmContext = ctx;
            const uint8_t* operand = ctx->code + ctx->pc;
            uint32_t opcode = VM_Opcode(word);
            if ((opcode & VM_OPCODE_OPERAND) != 0) {
                ctx->operandSize = static_cast<int32_t>(VM_OperandSize(VM_Type1(word)));
                ctx->pc += ctx->operandSize;
            }
            sp = VM_HANDLERS[opcode & VM_SLOT_MASK](word, sp, operand, ctx);
        }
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
    ArgumentCount = savedArgumentCount;
    return result;
}

void VmExecute(const char* name, CInstance* self, CInstance* other, VMBuffer* code, ScriptValue* result,
               VMBuffer* debugMap, const char* source)
{
    if (RunSettings.TraceMode)
        DebugConsole->Output("script = %s\n", name != nullptr ? name : "");
    if (code == nullptr)
        return;
    if (VmListCodeSwitch)
        VM_ListCode(code, DebugConsole);
    if (g_runDepth >= VM_MAX_NESTED_RUNS) {
        ShowStackOverflow(name);
        return;
    }

    VmContext ctx;
    ctx.stackBase = TakeStackBlock();
    ctx.stackSize = VM_STACK_INITIAL;
    ctx.self = self;
    ctx.other = other;
    ctx.code = code->words;
    ctx.codeLength = code->length;
    ctx.codeBlock = code;
    ctx.framePointer = StackTop(&ctx);
    ctx.name = name;
    ctx.debugMap = debugMap;
    ctx.source = source;

    VmContext* outer = CurrentVmContext;
    CurrentVmContext = &ctx;
    ctx.locals = AcquireLocalVariableList();
    g_runDepth++;
    if (EnsureVerified(&ctx, code, name)) {
        uint8_t* sp = ctx.framePointer;
        if (EnsureStack(&ctx, &sp, code->info->maxDepth))
            VmRun(&ctx, result);
        else
            ShowStackOverflow(name);
    }
    g_runDepth--;
    ctx.locals->Clear();
    g_localsInUse--;
    GiveStackBlock(ctx.stackBase, ctx.stackSize);
    CurrentVmContext = outer;
}
