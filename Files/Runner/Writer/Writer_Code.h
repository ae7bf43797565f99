// Writing the code chunks: the code table (CODE) and the variable and
// function reference chains (VARI, FUNC) that run through its byte code.
//
// A reference names an instruction of an entry by the index of its word;
// the word after it is the operand the loader writes the id into. The
// writer links every reference to a name into a chain: the first by its
// absolute offset from the VARI or FUNC entry, each next one by its
// distance from the previous, stored in the operand (a variable keeps the
// operand's top three bits and stores the distance in the low 29).
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

/// Opcodes of the instructions tests build most.
enum : uint8_t
{
    OPCODE_POP = 0x41,
    OPCODE_PUSH = 0xC0,
    OPCODE_CALL = 0xDA,
    OPCODE_RET = 0x9D,
};

/// Type codes of an instruction's type fields.
enum : uint8_t
{
    TYPE_DOUBLE = 0,
    TYPE_INT = 2,
    TYPE_VARIABLE = 5,
    TYPE_STRING = 6,
    TYPE_NONE = 15,
};

/// An instruction word: the opcode, its two type fields and its 16-bit
/// immediate.
uint32_t Instruction(uint8_t opcode, uint8_t firstType = 0, uint8_t secondType = 0, uint16_t immediate = 0);

struct CodeReference
{
    size_t word = 0;  // index of the instruction word in the entry's words
    std::string name; // the variable or function it uses
};

struct CodeEntryRecord
{
    std::string name;
    std::vector<uint32_t> words; // instructions and their operands
    std::vector<CodeReference> variables;
    std::vector<CodeReference> functions;
};

/// Writes CODE, VARI and FUNC. Without entries the three chunks are written
/// empty (length 0), as for a game whose code comes compiled.
void WriteCode(Container& container, const std::vector<CodeEntryRecord>& entries);

} // namespace writer
