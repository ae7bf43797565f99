// The instruction format of the byte-code machine, shared by the machine,
// its verifier and listing, the game-data loader's code scan and the
// producers of byte code.
//
// An instruction is one little-endian 32-bit word: the opcode in bits
// 31..24, the second type (T2) in bits 23..20, the first type (T1) in bits
// 19..16 and a 16-bit immediate. Opcode bit 6 says an operand follows the
// word (its size comes from T1); bit 5 marks the branch form, whose low 24
// bits are a signed offset in words counted from the branch word itself.
#pragma once

#include <cstdint>

/// Type codes of the type fields.
enum VmType : uint32_t
{
    VM_TYPE_DOUBLE = 0,       // .d
    VM_TYPE_FLOAT = 1,        // .f
    VM_TYPE_INT = 2,          // .i (also function ids, instances, indexes)
    VM_TYPE_LONG = 3,         // .l
    VM_TYPE_BOOL = 4,         // .b, a 32-bit word
    VM_TYPE_VARIABLE = 5,     // .v, a whole ScriptValue
    VM_TYPE_STRING = 6,       // .s, an owned text
    VM_TYPE_DEBUG_STRING = 7, // push only: a text of the debugger's own table
    VM_TYPE_NONE = 15,        // .e
};

/// The opcode bytes the producers write (every other byte is refused by
/// the verifier).
enum VmOpcode : uint32_t
{
    VM_OP_CONV = 0x03,
    VM_OP_MUL = 0x04,
    VM_OP_DIV = 0x05,
    VM_OP_REM = 0x06,
    VM_OP_MOD = 0x07,
    VM_OP_ADD = 0x08,
    VM_OP_SUB = 0x09,
    VM_OP_AND = 0x0A,
    VM_OP_OR = 0x0B,
    VM_OP_XOR = 0x0C,
    VM_OP_NEG = 0x0D,
    VM_OP_NOT = 0x0E,
    VM_OP_SHL = 0x0F,
    VM_OP_SHR = 0x10,
    VM_OP_SLT = 0x11,
    VM_OP_SLE = 0x12,
    VM_OP_SEQ = 0x13,
    VM_OP_SNE = 0x14,
    VM_OP_SGE = 0x15,
    VM_OP_SGT = 0x16,
    VM_OP_POP = 0x41,
    VM_OP_DUP = 0x82,
    VM_OP_RET = 0x9D,
    VM_OP_EXIT = 0x9E,
    VM_OP_POPZ = 0x9F,
    VM_OP_B = 0xB7,
    VM_OP_BT = 0xB8,
    VM_OP_BF = 0xB9,
    VM_OP_PUSHENV = 0xBB,
    VM_OP_POPENV = 0xBC,
    VM_OP_PUSH = 0xC0,
    VM_OP_CALL = 0xDA,
    VM_OP_BREAK = 0xFF,
};

/// Opcode bits.
constexpr uint32_t VM_OPCODE_OPERAND = 0x40; // an operand follows the word
constexpr uint32_t VM_OPCODE_BRANCH = 0x20;  // bits 23..0 are a branch offset
constexpr uint32_t VM_OPCODE_ONE_SUFFIX = 0x80;
/// Handler slots: the low five opcode bits.
constexpr uint32_t VM_SLOT_MASK = 0x1F;
constexpr int VM_SLOT_COUNT = 32;

/// Bits of a variable reference (the operand of push.v and pop).
constexpr uint32_t VM_REF_NO_INDEX = 0x80000000;      // no array index on the stack
constexpr uint32_t VM_REF_INSTANCE_ID = 0x40000000;   // 100000 added to the immediate
constexpr uint32_t VM_REF_IMMEDIATE = 0x20000000;     // the instance is the immediate
constexpr uint32_t VM_REF_VARIABLE_MASK = 0x1FFFFFFF; // the variable id
constexpr uint32_t VM_POPENV_BREAK_TYPES = 0xF0;      // byte 23..16 of the with-break popenv
constexpr uint32_t VM_BREAK_INDEX_CHECK = 0xFFFF;     // break code of the array-index check
constexpr int32_t VM_MAX_CALL_ARGUMENTS = 16;         // argument registers of a script

inline uint32_t VM_Opcode(uint32_t word)
{
    return word >> 24;
}
inline uint32_t VM_Type1(uint32_t word)
{
    return (word >> 16) & 0xF;
}
inline uint32_t VM_Type2(uint32_t word)
{
    return (word >> 20) & 0xF;
}
/// The whole type byte (bits 23..16), as dup and popenv read it.
inline uint32_t VM_TypeByte(uint32_t word)
{
    return (word >> 16) & 0xFF;
}
inline int32_t VM_ImmediateSigned(uint32_t word)
{
    return static_cast<int16_t>(word & 0xFFFF);
}
inline uint32_t VM_ImmediateUnsigned(uint32_t word)
{
    return word & 0xFFFF;
}
/// The signed 24-bit word offset of a branch.
inline int32_t VM_BranchOffset(uint32_t word)
{
    return static_cast<int32_t>(word << 8) >> 8;
}
/// Makes an instruction word.
constexpr uint32_t VM_Word(uint32_t opcode, uint32_t t1 = 0, uint32_t t2 = 0, uint32_t immediate = 0)
{
    return (opcode << 24) | ((t2 & 0xF) << 20) | ((t1 & 0xF) << 16) | (immediate & 0xFFFF);
}

/// Operand bytes after the word, by T1 (low four bits used): 8 for .d and
/// .l, 4 for .f, .i, .b, .v and .s, 0 for every other type (type 7 included:
/// its 4-byte operand is stepped over by push itself).
extern const uint8_t VM_OPERAND_SIZES[16];
inline uint32_t VM_OperandSize(uint32_t type)
{
    return VM_OPERAND_SIZES[type & 0xF];
}

/// Bytes an instruction takes in the code: its word, the operand its T1
/// gives, and for push of type 7 the 4-byte operand push steps over itself.
inline int32_t VM_InstructionSize(uint32_t word)
{
    uint32_t opcode = VM_Opcode(word);
    int32_t size = 4;
    if ((opcode & VM_OPCODE_OPERAND) != 0)
        size += static_cast<int32_t>(VM_OperandSize(VM_Type1(word)));
    if (opcode == VM_OP_PUSH && VM_Type1(word) == VM_TYPE_DEBUG_STRING)
        size += 4;
    return size;
}

/// Bytes an entry of a type takes on the value stack: .d 8, .f 4, .i 4,
/// .l 8, .b 4, .v 16, .s 8 (a text pointer), any other 0.
extern const uint8_t VM_STACK_SIZES[16];
inline int32_t VmStackSize(uint32_t type)
{
    return VM_STACK_SIZES[type & 0xF];
}

/// The mnemonic of an opcode byte ("push", "add", ...; "unknown" for bytes
/// the producers never write).
const char* VM_OpcodeName(uint32_t opcode);

/// The suffix of a type code (".d" ... ".s", ".e"; "" for the others).
const char* VM_TypeSuffix(uint32_t type);

/// True for the opcode bytes of the instruction table.
bool VM_IsKnownOpcode(uint32_t opcode);
