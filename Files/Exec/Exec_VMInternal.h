// Shared by the files of the byte-code machine only: the handler form,
// unaligned access to the value stack and the code, and the rules both the
// handlers and the verifier follow.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CCode;
class CInstance;
class CVariableList;
class VMBuffer;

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
    CurrentVmContext = ctx;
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
/// the one noted (ScriptTableStamp); a null code is not known yet.
struct VmCallee
{
    CCode* code = nullptr;
    VMBuffer* block = nullptr;    // the code's byte code
    int32_t maxDepth = 0;         // the block's deepest stack, in bytes
    bool writesRegisters = false; // the block may change the argument registers
    bool touchesLocals = false;   // the block may read or write a local (else it runs on an empty list)
    uint32_t stamp = 0;
};

/// Fills `callee` for script code `code` (byte code, verified and accepted,
/// not empty) at the current stamp.
void VmRememberCallee(VmCallee* callee, CCode* code);

/// VmCallScript for a script known as `callee`, without script_execute's
/// first argument.
uint8_t* VmEnterScript(VmContext* ctx, uint8_t* sp, const VmCallee& callee, int argc);
/// ret.v inside a called script (call depth above 0), the context's
/// instruction offset the ret's: the value on top replaces the call's
/// arguments in the caller. Answers the stack pointer.
uint8_t* VmReturnValue(VmContext* ctx, uint8_t* sp);

/// The process-wide branch counter; every 4,096th branch empties the
/// message queue (VmPumpMessages). Counts a branch of `ctx`; true when the
/// run was stopped while the messages were pumped.
extern uint32_t VmBranchCounter;
void VmPumpMessages();
inline bool VmCountBranch(const VmContext* ctx)
{
    VmBranchCounter++;
    if ((VmBranchCounter & 0xFFF) != 0)
        return false;
    VmPumpMessages();
    return ctx->stopped;
}

/// Ids of the built-in variables argument0 .. argument15 (-1 when not
/// registered), looked up again when the built-in variable table changed
/// size (VmRefreshArgumentIds, at the start of every run).
extern int32_t VmArgumentIds[VM_MAX_CALL_ARGUMENTS];
/// Counts the changes of VmArgumentIds (decoded blocks remember it).
extern uint32_t VmArgumentIdsStamp;
void VmRefreshArgumentIds();
/// The argument register a built-in variable id reads, or -1.
inline int32_t VmArgumentRegister(int32_t id)
{
    int32_t first = VmArgumentIds[0];
    int32_t register_ = id - first;
    if (first >= 0 && register_ >= 0 && register_ < VM_MAX_CALL_ARGUMENTS && VmArgumentIds[register_] == id)
        return register_;
    return -1;
}

/// A comparison (slt .. sgt) of two operands: their difference judged with
/// the math epsilon.
inline bool VmJudge(uint32_t opcode, double difference)
{
    double e = MathEpsilon;
    switch (opcode) {
    case VM_OP_SLT:
        return difference < -e;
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
