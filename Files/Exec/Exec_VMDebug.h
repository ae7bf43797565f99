// Debug information of byte code and the listing of code blocks.
//
// A debug map is a block of 8-byte entries in ascending code order, each
// {code offset of an instruction, source position}. The source position
// is a byte offset into the code object's source text (UTF-8): the unit
// the producers write. Both lookups below read it as bytes.
//
// In a source text, a line that starts with "#line ", a name, white space
// and a number N (recognised only after a line feed) says that the next
// line is line N of the code named there.
#pragma once

#include <cstdint>
#include <optional>

class VMBuffer;
class tagIConsole;

/// One entry of a debug map.
struct VmDebugEntry
{
    int32_t codeOffset;
    int32_t sourcePosition; // bytes into the source text
};

/// The last entry whose code offset is not above `offset`; none for a null
/// or empty map, or when the first entry already lies above it.
std::optional<VmDebugEntry> DebugInfo_FindEntry(const VMBuffer* map, int32_t offset);

/// The line number of an entry's position in `text` (1 for the first line;
/// a position on a line feed belongs to the next line), counting on from
/// the nearest "#line" marker above it, whose name is given back as a new
/// engine block in `name` when asked (the caller frees it). -1 without an
/// entry or text.
int32_t DebugInfo_GetLine(const VmDebugEntry* entry, const char* text, char** name = nullptr);

/// The text of the line that holds the entry's position (up to a carriage
/// return or line feed, at most 255 bytes of whole characters), in a
/// shared buffer valid until the next call; "<unknown source line>"
/// without an entry.
const char* DebugInfo_GetLineText(const VmDebugEntry* entry, const char* text);

/// Lists the instruction at byte `offset` of `code` (`length` bytes) on the
/// console as one line; answers the offset of the next instruction.
int32_t VM_ListInstruction(const uint8_t* code, int32_t length, int32_t offset, tagIConsole* console);

/// Lists every instruction of a block.
void VM_ListCode(const VMBuffer* block, tagIConsole* console);
