/*
 * Turns opcode bytes and type codes into names and holds the size tables by which instructions and
 * stack entries are measured. The opcode and name pairs are spread once, on first use, into a
 * 256-entry table that both the name lookup and the known-opcode test read. The type tables have
 * 16 entries, so a type code masked to four bits can't run past them.
 */
#include "Files/Exec/Exec_VMFormat.h"

namespace {

struct OpcodeName
{
    uint8_t opcode;
    const char* name;
};

constexpr OpcodeName OPCODE_NAMES[] = {
    {VM_OP_CONV, "conv"},       {VM_OP_MUL, "mul"},       {VM_OP_DIV, "div"},   {VM_OP_REM, "rem"},
    {VM_OP_MOD, "mod"},         {VM_OP_ADD, "add"},       {VM_OP_SUB, "sub"},   {VM_OP_AND, "and"},
    {VM_OP_OR, "or"},           {VM_OP_XOR, "xor"},       {VM_OP_NEG, "neg"},   {VM_OP_NOT, "not"},
    {VM_OP_SHL, "shl"},         {VM_OP_SHR, "shr"},       {VM_OP_SLT, "slt"},   {VM_OP_SLE, "sle"},
    {VM_OP_SEQ, "seq"},         {VM_OP_SNE, "sne"},       {VM_OP_SGE, "sge"},   {VM_OP_SGT, "sgt"},
    {VM_OP_POP, "pop"},         {VM_OP_DUP, "dup"},       {VM_OP_RET, "ret"},   {VM_OP_EXIT, "exit"},
    {VM_OP_POPZ, "popz"},       {VM_OP_B, "b"},           {VM_OP_BT, "bt"},     {VM_OP_BF, "bf"},
    {VM_OP_PUSHENV, "pushenv"}, {VM_OP_POPENV, "popenv"}, {VM_OP_PUSH, "push"}, {VM_OP_CALL, "call"},
    {VM_OP_BREAK, "break"},
};

// The name of every opcode byte, built once from the table above.
struct OpcodeNameTable
{
    const char* names[256];
    OpcodeNameTable()
    {
        for (const char*& name : names)
            name = nullptr;
        for (const OpcodeName& entry : OPCODE_NAMES)
            names[entry.opcode] = entry.name;
    }
};

const OpcodeNameTable& NameTable()
{
    // Built on the first call, which C++ makes thread-safe, so the table doesn't depend on the
    // start-up order of other globals.
    static const OpcodeNameTable table;
    return table;
}

constexpr const char* TYPE_SUFFIXES[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", "",
                                           "",   "",   "",   "",   "",   "",   "",   ".e"};

} // namespace

const uint8_t VM_OPERAND_SIZES[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t VM_STACK_SIZES[16] = {8, 4, 4, 8, 4, 16, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const char* VM_OpcodeName(uint32_t opcode)
{
    const char* name = NameTable().names[opcode & 0xFF];
    return name != nullptr ? name : "unknown";
}

const char* VM_TypeSuffix(uint32_t type)
{
    return TYPE_SUFFIXES[type & 0xF];
}

bool VM_IsKnownOpcode(uint32_t opcode)
{
    // Ranges are tested here instead of masked: 0x103 is unknown, while VM_OpcodeName masks it to
    // 0x03 and answers "conv".
    return opcode <= 0xFF && NameTable().names[opcode] != nullptr;
}
