// Shared by the files of the byte-code machine only: the handler form,
// unaligned access to the value stack and the code, and the rules both the
// handlers and the verifier follow.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Exec/Exec_VMFormat.h"
#include "Files/Variable/Variable_Builtin.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CCode;
class CInstance;
class CVariableList;

/// Instance codes of variable references and with-loops.
constexpr int32_t CODE_SELF = -1;
constexpr int32_t CODE_OTHER = -2;
constexpr int32_t CODE_ALL = -3;
constexpr int32_t CODE_NOONE = -4;
constexpr int32_t CODE_GLOBAL = -5;
constexpr int32_t CODE_GLOBAL_OR_SELF = -6;
constexpr int32_t CODE_LOCAL = -7;
constexpr int32_t CODE_LOCAL_OR_SELF = -8;
constexpr int32_t CODE_INSTANCE_BASE = 100000;

/// An instruction handler: the word, the stack pointer, the address after
/// the word (its operand) and the context; answers the new stack pointer.
/// A handler that reports an error returns the stack pointer it was given,
/// with every entry still in place.
using VmHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);

// Entries on the value stack lie at any 4-byte boundary, so every access
// copies bytes.
template <typename T> inline T VmLoad(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <typename T> inline void VmStore(uint8_t* at, const T& value)
{
    std::memcpy(static_cast<void*>(at), &value, sizeof(T));
}

/// A 4-byte word of a value at a 4-byte boundary, read by itself: the
/// compiler would join the reads of the middle and the kind word into one
/// wider read.
inline uint32_t VmLoadWord(const uint8_t* at)
{
    return *reinterpret_cast<const volatile uint32_t*>(at);
}

/// Reads a whole value field by field: entries are often written in parts
/// just before (a payload, then a kind word), and a read wider than each
/// part would wait for those writes to reach the cache. The value lies at a
/// 4-byte boundary.
inline ScriptValue VmLoadValue(const uint8_t* at)
{
    ScriptValue value;
    value.i64 = VmLoad<int64_t>(at);
    value.reserved = VmLoadWord(at + offsetof(ScriptValue, reserved));
    value.kind = VmLoadWord(at + offsetof(ScriptValue, kind));
    return value;
}

/// Writes a whole value field by field (the value is often made in parts
/// just before).
inline void VmStoreValue(uint8_t* at, const ScriptValue& value)
{
    VmStore(at, value.i64);
    VmStore(at + offsetof(ScriptValue, reserved), value.reserved);
    VmStore(at + offsetof(ScriptValue, kind), value.kind);
}

/// Moves a whole value from `from` to `to` as raw bytes; an array that
/// named the old place as its owner names the new one.
void VmMoveValue(uint8_t* to, const uint8_t* from);
/// VmMoveValue over `count` values lying back to back.
void VmMoveValues(uint8_t* to, const uint8_t* from, int count);

/// The with-record of a with-loop (VM_WITH_RECORD_SIZE bytes on the stack).
struct VmWithRecord
{
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance* next;       // one further instance to run, or null
    CInstance** instances; // engine block of further instances (entry 0 null), or null
    CInstance** cursor;    // one past the next entry of `instances` to take
};
static_assert(sizeof(VmWithRecord) == 40);

/// The declared result of a two-operand operator over (left T2, right T1):
/// a type code, or VM_TYPE_NONE where the machine reports an execution
/// error for every value of that pair.
uint32_t VM_OperatorResultType(uint32_t opcode, uint32_t left, uint32_t right);

/// Releases what the entries between `sp` and `end` own, the top one last
/// in the list (`kinds` holds `count` entries, bottom first, and the top
/// `count` entries of the stack are exactly these).
void VmReleaseEntries(uint8_t* sp, const uint8_t* kinds, size_t count);

/// The variable list that holds user variable `id` read or written through
/// instance code `code`: self (-1), global (-5) or the default target (-6:
/// the global when declared, else self). Null where there is none to read
/// or write in place: no self, a self whose variables lie in slots, or
/// another code.
CVariableList* VmTargetVariables(int32_t code, int32_t id, const VmContext* ctx);

// The handlers of the variable, conversion and with-loop instructions.
uint8_t* Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoWithBegin(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoWithEnd(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);

// The operator handlers.
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx);

/// The remote debugger's hooks are installed: it may poll, pause, write
/// breakpoints into the code and store into the argument registers.
inline bool VmDebuggerAttached()
{
    return VmDebugHooks.poll != NullVmDebug_Poll || VmDebugHooks.pause != NullVmDebug_Pause;
}

/// The handler table, by the low five bits of the opcode.
extern const VmHandler VM_HANDLERS[VM_SLOT_COUNT];

/// Runs one instruction through its handler: steps the context's pc over
/// the operand (recording its size) and calls the handler. The context's
/// pc is the instruction's own offset plus 4 on entry. Answers the stack
/// pointer.
inline uint8_t* VmRunHandler(VmContext* ctx, uint32_t word, uint8_t* sp)
{
    const uint8_t* operand = ctx->code + ctx->pc;
    uint32_t opcode = VM_Opcode(word);
    Exec.CurrentVmContext = ctx;
    if ((opcode & VM_OPCODE_OPERAND) != 0) {
        ctx->operandSize = static_cast<int32_t>(VM_OperandSize(VM_Type1(word)));
        ctx->pc += ctx->operandSize;
    }
    return VM_HANDLERS[opcode & VM_SLOT_MASK](word, sp, operand, ctx);
}

/// The dispatch loop: runs the context's code from its pc until the pc
/// reaches the code's length (the end of the code, a ret or exit at call
/// depth 0, or a stop). Answers the stack pointer.
uint8_t* VmDispatch(VmContext* ctx, uint8_t* sp);

/// Calls script `index` with the `argc` arguments on the stack, of which
/// the first `skip` (script_execute's script) are dropped: enters its code,
/// or for a script without byte code replaces the arguments by Real 0. The
/// context's pc is the one after the call. Answers the stack pointer.
uint8_t* VmCallScript(VmContext* ctx, uint8_t* sp, int32_t index, int argc, int skip);
/// What entering a script needs of it, as a call site remembers it: its
/// code, byte code that was verified and accepted and is not empty, and
/// what the verifier found of that. Good while the script table's stamp is
/// the one noted (Exec.ScriptTableStamp); stamp 0, which the table never
/// has, is not known yet (and the code null).
struct VmCallee
{
    CCode* code = nullptr;
    VMBuffer* block = nullptr;    // the code's byte code
    int32_t maxDepth = 0;         // the block's deepest stack, in bytes
    bool writesRegisters = false; // the block may change the argument registers
    bool touchesLocals = false;   // the block may read or write a local (else it runs on an empty list)
    uint32_t stamp = 0;
    /// The stack room a call with the call site's arguments needs below
    /// them: the frame less the arguments, the callee's deepest stack and
    /// the headroom.
    int64_t room = 0;
    /// Where the call site's return goes on, set when the call site is
    /// decoded (whatever the callee).
    VmReturnPoint returnTo = {0, -1};
};

/// Fills `callee` for script code `code` (byte code, verified and accepted,
/// not empty) called with `argc` arguments, at the current stamp.
void VmRememberCallee(VmCallee* callee, CCode* code, int argc);

/// VmCallScript for a script known as `callee`, without script_execute's
/// first argument.
uint8_t* VmEnterScript(VmContext* ctx, uint8_t* sp, const VmCallee& callee, int argc);
/// ret.v inside a called script (call depth above 0), the context's
/// instruction offset the ret's: the value on top replaces the call's
/// arguments in the caller. Answers the stack pointer.
uint8_t* VmReturnValue(VmContext* ctx, uint8_t* sp);

/// The locals of a script whose code touches none (the verifier proved it):
/// shared, never written, always empty, and taken from no pool.
extern CVariableList* const VmNoLocals;
/// A list of the local-variable pool for a script call, empty.
CVariableList* VmTakeLocals();
/// Gives the locals of a script that returns back to the pool.
void VmGiveLocals(CVariableList* locals);
/// Releases what the first `count` argument registers own.
void VmReleaseRegisters(int32_t count);
/// An array value whose owner is the place at `from` names `to` as its
/// owner (the value moved there); any other value is left alone.
void VmRenameOwner(const ScriptValue& value, const uint8_t* from, ScriptValue* to);
/// VmRenameOwner for the first `count` argument registers, which took the
/// values lying back to back at `from`.
void VmRenameArgumentOwners(const uint8_t* from, int count);

/// The end of the value-stack block (the stack grows away from it).
inline uint8_t* VmStackEnd(const VmContext* ctx)
{
    return ctx->stackBase + ctx->stackSize;
}

/// The registers a frame always holds: a call saves and a return restores
/// at least these, whose copy is one block of fixed size.
constexpr int32_t VM_FRAME_FIXED_REGISTERS = 2;

// Copies the first `count` registers as raw bytes between the registers
// and a frame, or the first VM_FRAME_FIXED_REGISTERS when `count` is
// fewer: the registers past the used ones are Real 0 while a script runs,
// so the frame holds them as Real 0 and a return puts back Real 0. The
// places never overlap.
inline void VmCopyRegisters(void* to, const void* from, int32_t count)
{
    auto* __restrict target = static_cast<uint8_t*>(to);
    const auto* __restrict source = static_cast<const uint8_t*>(from);
    if (count <= VM_FRAME_FIXED_REGISTERS) [[likely]] {
        std::memcpy(target, source, VM_FRAME_FIXED_REGISTERS * sizeof(ScriptValue));
        return;
    }
    for (int32_t i = 0; i < count; i++) {
        std::memcpy(target, source, sizeof(ScriptValue));
        target += sizeof(ScriptValue);
        source += sizeof(ScriptValue);
    }
}

// Makes the argument registers from `first` up to (not including) `end`
// Real 0, which is all zero bytes.
inline void VmZeroRegisters(int32_t first, int32_t end)
{
    static_assert(VALUE_REAL == 0);
    for (int32_t i = first; i < end; i++)
        std::memset(static_cast<void*>(&ScriptArguments.ArgumentRegisters[i]), 0, sizeof(ScriptValue));
}

/// Enters a script called with `argc` arguments on the stack (the first
/// `skip` of them consumed already) known as `callee`, the stack having
/// room for its frame and the callee's entries: writes the frame where the
/// arguments end (the caller's context, its used argument registers,
/// `returnTo`, where the return goes on in the caller), moves the
/// arguments into the registers and switches the context to the callee at
/// its first instruction. `Debugging`: the debugger's hooks are installed,
/// and it may have stored into any register. Answers the stack pointer.
template <bool Debugging>
[[gnu::always_inline]] inline uint8_t* VmPushFrame(VmContext* ctx, uint8_t* sp, const VmCallee& callee, int argc,
                                                   int skip, VmReturnPoint returnTo)
{
    // The caller's registers go into the frame as raw bytes and come back
    // to the same place, so arrays they own keep naming their owner; the
    // arguments move into the first registers (which take over what they
    // own) and the others become Real 0. The arguments are set aside first
    // when the saved registers cover their place (the frame ends where
    // they end, its registers part starting after the head).
    int passed = argc - skip;
    const uint8_t* arguments = sp + static_cast<size_t>(skip) * sizeof(ScriptValue);
    // The registers past the caller's used ones are Real 0 already.
    int32_t saved = Debugging ? VM_MAX_CALL_ARGUMENTS : ctx->registersUsed;
    alignas(ScriptValue) uint8_t moved[VM_MAX_CALL_ARGUMENTS * sizeof(ScriptValue)];
    const uint8_t* incoming = arguments;
    if (saved + passed > VM_MAX_CALL_ARGUMENTS) {
        // Field by field: the arguments were just pushed in parts.
        for (int i = 0; i < passed; i++) {
            size_t at = static_cast<size_t>(i) * sizeof(ScriptValue);
            VmStoreValue(moved + at, VmLoadValue(arguments + at));
        }
        incoming = moved;
    }

    // The frame's fields are written one by one where they lie.
    uint8_t* frame = sp + static_cast<size_t>(argc) * sizeof(ScriptValue) - VM_FRAME_SIZE;
    VmStore(frame + offsetof(VmFrameHead, returnPc), returnTo);
    VmStore(frame + offsetof(VmFrameHead, argumentCount), ScriptArguments.ArgumentCount);
    VmStore(frame + offsetof(VmFrameHead, frameDistance), static_cast<int32_t>(ctx->framePointer - frame));
    VmStore(frame + offsetof(VmFrameHead, self), ctx->self);
    VmStore(frame + offsetof(VmFrameHead, other), ctx->other);
    VmStore(frame + offsetof(VmFrameHead, codeBlock), ctx->codeBlock);
    VmStore(frame + offsetof(VmFrameHead, script), ctx->script);
    VmStore(frame + offsetof(VmFrameHead, locals), ctx->locals);
    VmStore<int32_t>(frame + offsetof(VmFrameHead, registersMayOwn), ctx->registersMayOwn);
    VmStore<int32_t>(frame + offsetof(VmFrameHead, registersUsed), saved);
    VmCopyRegisters(frame + sizeof(VmFrameHead), ScriptArguments.ArgumentRegisters, saved);
    VmZeroRegisters(passed, saved);

    // Each argument's kind is judged on the value read, not read again from
    // the register just written; arrays among them are renamed afterwards,
    // so that the copy calls nothing. A single argument, the most common
    // call, is moved without the loop.
    auto moveArgument = [incoming](int i) {
        ScriptValue value = VmLoadValue(incoming + static_cast<size_t>(i) * sizeof(ScriptValue));
        VmStoreValue(reinterpret_cast<uint8_t*>(&ScriptArguments.ArgumentRegisters[i]), value);
        ValueKind kind = value.Kind();
        return kind == VALUE_STRING || kind == VALUE_ARRAY;
    };
    bool owning = false;
    if (passed == 1) {
        owning = moveArgument(0);
    } else {
        for (int i = 0; i < passed; i++)
            owning |= moveArgument(i);
    }
    if (owning) [[unlikely]]
        VmRenameArgumentOwners(arguments, passed);
    owning |= callee.writesRegisters;

    VMBuffer* block = callee.block;
    ctx->pc = 0;
    ctx->codeBlock = block;
    ctx->code = block->words;
    ctx->codeLength = block->length;
    ctx->script = callee.code;
    ctx->framePointer = frame;
    ScriptArguments.ArgumentCount = passed;
    ctx->locals = callee.touchesLocals ? VmTakeLocals() : VmNoLocals;
    ctx->registersMayOwn = owning;
    ctx->registersUsed = callee.writesRegisters ? VM_MAX_CALL_ARGUMENTS : passed;
    ctx->callDepth++;
    return frame;
}

/// Leaves a nested script: the caller comes back from the frame, the
/// callee's locals and argument registers go, and `value` takes the place
/// of the call's arguments and frame (an array it owned at `from` names its
/// new place). `Debugging` as for VmPushFrame. Answers the new stack
/// pointer.
template <bool Debugging>
[[gnu::always_inline]] inline uint8_t* VmLeaveFrame(VmContext* ctx, const ScriptValue& value, const uint8_t* from)
{
    uint8_t* frame = ctx->framePointer;
    ctx->callDepth--;
    ctx->self = VmLoad<CInstance*>(frame + offsetof(VmFrameHead, self));
    ctx->other = VmLoad<CInstance*>(frame + offsetof(VmFrameHead, other));
    ctx->pc = VmLoad<int32_t>(frame + offsetof(VmFrameHead, returnPc));
    VMBuffer* block = VmLoad<VMBuffer*>(frame + offsetof(VmFrameHead, codeBlock));
    ctx->codeBlock = block;
    ctx->script = VmLoad<const CCode*>(frame + offsetof(VmFrameHead, script));
    ctx->framePointer = frame + VmLoad<int32_t>(frame + offsetof(VmFrameHead, frameDistance));
    if (ctx->locals != VmNoLocals) [[unlikely]]
        VmGiveLocals(ctx->locals);
    ctx->locals = VmLoad<CVariableList*>(frame + offsetof(VmFrameHead, locals));
    ctx->code = block->words;
    ctx->codeLength = block->length;
    ScriptArguments.ArgumentCount = VmLoad<int32_t>(frame + offsetof(VmFrameHead, argumentCount));

    // The callee's registers are released and the caller's come back where
    // they were taken from, so an array they own names its owner rightly
    // again; a debugger may have stored into any register.
    int32_t used = Debugging ? VM_MAX_CALL_ARGUMENTS : ctx->registersUsed;
    if (ctx->registersMayOwn || Debugging)
        VmReleaseRegisters(used);
    int32_t saved = VmLoad<int32_t>(frame + offsetof(VmFrameHead, registersUsed));
    VmCopyRegisters(ScriptArguments.ArgumentRegisters, frame + sizeof(VmFrameHead), saved);
    VmZeroRegisters(saved, used);
    ctx->registersUsed = saved;
    ctx->registersMayOwn = VmLoad<int32_t>(frame + offsetof(VmFrameHead, registersMayOwn));

    uint8_t* slot = frame + VM_FRAME_SIZE - sizeof(ScriptValue);
    VmStoreValue(slot, value);
    if (from != nullptr && value.Kind() == VALUE_ARRAY) [[unlikely]]
        VmRenameOwner(value, from, reinterpret_cast<ScriptValue*>(slot));
    return slot;
}

void VmPumpMessages();
/// Counts a branch of `ctx` in the process-wide branch counter; every
/// 4,096th branch empties the message queue (VmPumpMessages). True when the
/// run was stopped while the messages were pumped.
/// `afterPump` runs after the messages were pumped, before the answer.
template <typename AfterPump> inline bool VmCountBranch(const VmContext* ctx, AfterPump afterPump)
{
    Exec.VmBranchCounter++;
    if ((Exec.VmBranchCounter & 0xFFF) != 0) [[likely]]
        return false;
    VmPumpMessages();
    afterPump();
    return ctx->stopped;
}
inline bool VmCountBranch(const VmContext* ctx)
{
    return VmCountBranch(ctx, [] {});
}
/// True when the branch VmCountBranch just counted pumped the messages.
inline bool VmMessagesJustPumped()
{
    return (Exec.VmBranchCounter & 0xFFF) == 0;
}

/// Looks the ids of argument0 .. argument15 up again when the built-in
/// variable table changed size (at the start of every run).
void VmRefreshArgumentIds();
/// The argument register a built-in variable id reads, or -1.
inline int32_t VmArgumentRegister(int32_t id)
{
    int32_t first = Exec.VmArgumentIds[0];
    int32_t register_ = id - first;
    if (first >= 0 && register_ >= 0 && register_ < VM_MAX_CALL_ARGUMENTS && Exec.VmArgumentIds[register_] == id)
        return register_;
    return -1;
}

/// A comparison (slt .. sgt) of two operands: their difference judged with
/// the math epsilon.
inline bool VmJudge(uint32_t opcode, double difference)
{
    double e = MathEpsilon;
    // slt, the comparison of most loops and tests, is judged first.
    if (opcode == VM_OP_SLT) [[likely]]
        return difference < -e;
    switch (opcode) {
    case VM_OP_SLE:
        return difference <= e;
    case VM_OP_SEQ:
        return difference >= -e && difference <= e;
    case VM_OP_SNE:
        return difference < -e || difference > e;
    case VM_OP_SGE:
        return difference >= -e;
    default:
        return difference > e;
    }
}

/// Branches to the word offset of a branch instruction.
inline void VmJump(VmContext* ctx, uint32_t word)
{
    ctx->pc = ctx->instructionOffset + VM_BranchOffset(word) * 4;
}
