// Shared by the files of the byte-code machine only: the handler form,
// unaligned access to the value stack and the code, and the rules both the
// handlers and the verifier follow.
#pragma once

#include "Files/Code/Code_VM.h"
#include "Files/Code/Code_VMFormat.h"
#include "Files/Code/Code_Value.h"

#include <cstdint>
#include <cstring>

class CInstance;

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

inline ScriptValue VmLoadValue(const uint8_t* at)
{
    ScriptValue value;
    std::memcpy(static_cast<void*>(&value), at, sizeof value);
    return value;
}

inline void VmStoreValue(uint8_t* at, const ScriptValue& value)
{
    std::memcpy(at, static_cast<const void*>(&value), sizeof value);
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

/// Branches to the word offset of a branch instruction.
inline void VmJump(VmContext* ctx, uint32_t word)
{
    ctx->pc = ctx->instructionOffset + VM_BranchOffset(word) * 4;
}
