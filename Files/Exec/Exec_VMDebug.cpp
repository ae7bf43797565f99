/*
 * Maps byte-code offsets back to script source and prints byte code as a text listing. A source
 * lookup takes two steps: DebugInfo_FindEntry picks the map entry that covers a code offset, then
 * DebugInfo_GetLine or DebugInfo_GetLineText turns that entry's source position into a line number
 * or the line's text. VM_ListCode walks a block by feeding the offset VM_ListInstruction returns
 * back into it. The line text sits in one static buffer, so a result must be used or copied before
 * the next call.
 */
#include "Files/Exec/Exec_VMDebug.h"

#include "Files/Code/Code_Console.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Exec/Exec_VMInternal.h"
#include "Files/Variable/Store/Variable_Names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char MARKER[] = "#line ";
constexpr size_t MARKER_LENGTH = sizeof MARKER - 1;
constexpr size_t LINE_TEXT_MAX = 255;
/// Columns of the listing: where the mnemonic and the operand start.
constexpr size_t MNEMONIC_COLUMN = 36;
constexpr size_t OPERAND_COLUMN = 46;

char g_lineText[LINE_TEXT_MAX + 1];

void PadTo(std::string* line, size_t column)
{
    if (line->size() < column)
        line->append(column - line->size(), ' ');
}

// A formatted piece is cut at 127 characters, so strings and variable names are added to the line
// directly instead.
template <typename... Args> void Append(std::string* line, const char* format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    *line += text;
}

// The bytes of a UTF-8 character that starts with `lead`.
size_t CharacterLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    // ASCII and stray continuation bytes both count as one byte, so a scan still moves forward on
    // malformed text.
    return 1;
}

} // namespace

// Gives the last entry that starts at or before the offset: with entries at 0, 8 and 20, offset 12
// finds the one at 8. Entries must be in ascending codeOffset order, because the scan stops at the
// first larger one. An offset below the first entry finds nothing.
std::optional<VmDebugEntry> DebugInfo_FindEntry(const VMBuffer* map, int32_t offset)
{
    if (map == nullptr || map->words == nullptr || map->length < static_cast<int32_t>(sizeof(VmDebugEntry)))
        return std::nullopt;
    std::optional<VmDebugEntry> found;
    int32_t count = map->length / static_cast<int32_t>(sizeof(VmDebugEntry));
    for (int32_t i = 0; i < count; i++) {
        VmDebugEntry entry = VmLoad<VmDebugEntry>(map->words + static_cast<size_t>(i) * sizeof(VmDebugEntry));
        if (entry.codeOffset > offset)
            break;
        found = entry;
    }
    return found;
}

// Walks backwards from the position, counting line feeds until a marker or the start of the text.
// Without a marker, lines count from 1. *name is written only when a marker is found, so the
// caller must initialise it.
int32_t DebugInfo_GetLine(const VmDebugEntry* entry, const char* text, char** name)
{
    if (entry == nullptr || text == nullptr)
        return -1;
    int64_t length = static_cast<int64_t>(std::strlen(text));
    int64_t position = entry->sourcePosition;
    if (position >= length)
        position = length - 1;
    // Only empty text or a negative position gets here below zero.
    if (position < 0)
        return -1;

    // Every line feed at or above the position is a line boundary; a
    // marker right after one fixes the number of the line below it.
    int32_t count = 0;
    for (int64_t at = position; at >= 0; at--) {
        if (text[at] != '\n')
            continue;
        const char* after = text + at + 1;
        if (std::strncmp(after, MARKER, MARKER_LENGTH) == 0) {
            const char* token = after + MARKER_LENGTH;
            size_t tokenLength = std::strcspn(token, " \t\r\n");
            if (name != nullptr) {
                std::string copy(token, tokenLength);
                *name = DuplicateString(copy.c_str());
            }
            // The marker's number belongs to the line below it, and the marker line's own line
            // feed is in count, hence the minus 1. Two lines below a marker numbered 10, count is
            // 2 and the result is 11.
            return std::atoi(token + tokenLength) + count - 1;
        }
        count++;
    }
    return count + 1;
}

const char* DebugInfo_GetLineText(const VmDebugEntry* entry, const char* text)
{
    if (entry == nullptr || text == nullptr)
        return "<unknown source line>";
    size_t length = std::strlen(text);
    int64_t position = entry->sourcePosition;
    if (position >= static_cast<int64_t>(length))
        position = static_cast<int64_t>(length) - 1;
    size_t start = 0;
    for (int64_t at = 0; at < position; at++)
        if (text[at] == '\n')
            start = static_cast<size_t>(at) + 1;

    size_t used = 0;
    for (size_t at = start; at < length && text[at] != '\r' && text[at] != '\n';) {
        size_t size = CharacterLength(static_cast<unsigned char>(text[at]));
        // Stops before a character that would not fit whole: with 254 bytes used, a two-byte
        // character is left out.
        if (at + size > length || used + size > LINE_TEXT_MAX)
            break;
        std::memcpy(g_lineText + used, text + at, size);
        used += size;
        at += size;
    }
    g_lineText[used] = '\0';
    return g_lineText;
}

// Prints one instruction and returns the offset of the next. Fewer than 4 bytes left gives length,
// which ends the caller's walk.
int32_t VM_ListInstruction(const uint8_t* code, int32_t length, int32_t offset, tagIConsole* console)
{
    if (offset < 0 || offset + 4 > length)
        return length;
    uint32_t word = VmLoad<uint32_t>(code + offset);
    uint32_t opcode = VM_Opcode(word);
    uint32_t t1 = VM_Type1(word);
    uint32_t t2 = VM_Type2(word);
    bool hasOperand = (opcode & VM_OPCODE_OPERAND) != 0;
    int32_t whole = VM_InstructionSize(word);
    // An instruction cut off by the end of the block shows the bytes it has, but its operand is
    // not decoded.
    int32_t size = std::min(whole, length - offset);
    const uint8_t* operand = code + offset + 4;

    std::string line;
    Append(&line, "%08x : ", static_cast<unsigned>(offset));
    for (int32_t i = 0; i < size; i++)
        Append(&line, "%02x", code[offset + i]);
    // Eleven columns of offset and 24 hex digits for a 12-byte instruction make 35, leaving one
    // blank.
    PadTo(&line, MNEMONIC_COLUMN);

    // The mnemonic, and the suffixes counted two columns each.
    line += VM_OpcodeName(opcode);
    size_t column = line.size();
    if ((opcode & VM_OPCODE_ONE_SUFFIX) != 0 && (opcode & VM_OPCODE_BRANCH) == 0) {
        line += VM_TypeSuffix(t1);
        column += 2;
    } else if ((opcode & (VM_OPCODE_ONE_SUFFIX | VM_OPCODE_BRANCH)) == 0) {
        line += VM_TypeSuffix(t1);
        line += VM_TypeSuffix(t2);
        column += 4;
    }
    line.append(column < OPERAND_COLUMN ? OPERAND_COLUMN - column : 0, ' ');

    if (hasOperand && size == whole) {
        switch (t1) {
        case VM_TYPE_DOUBLE:
            Append(&line, "%f", VmLoad<double>(operand));
            break;
        case VM_TYPE_FLOAT:
            Append(&line, "%f", static_cast<double>(VmLoad<float>(operand)));
            break;
        case VM_TYPE_INT: {
            int32_t value = VmLoad<int32_t>(operand);
            // Only call operands below the script base are looked up as built-ins; others print as
            // numbers.
            const BuiltinFunction* builtin =
                opcode == VM_OP_CALL && value < FUNCTION_ID_SCRIPT_BASE ? Builtin_Get(value) : nullptr;
            if (builtin != nullptr)
                Append(&line, "%s", builtin->name);
            else
                Append(&line, "%d", value);
            break;
        }
        case VM_TYPE_LONG:
            Append(&line, "%lld", static_cast<long long>(VmLoad<int64_t>(operand)));
            break;
        case VM_TYPE_BOOL:
            line += VmLoad<int32_t>(operand) == 1 ? "true" : "false";
            break;
        case VM_TYPE_VARIABLE:
            line += "$";
            line += Code_Variable_GetName(static_cast<int32_t>(VmLoad<uint32_t>(operand) & VM_REF_VARIABLE_MASK));
            line += "$";
            break;
        case VM_TYPE_STRING: {
            const char* text = VmStrings_Get(VmLoad<int32_t>(operand));
            line += "\"";
            line += text != nullptr ? text : "";
            line += "\"";
            break;
        }
        case VM_TYPE_NONE:
            // With this type the value comes from the instruction word itself, not the bytes after
            // it.
            Append(&line, "%d", VM_ImmediateSigned(word));
            break;
        default:
            break;
        }
    } else if (!hasOperand && (opcode & VM_OPCODE_BRANCH) != 0) {
        // Branch distances count 4-byte words from the branch itself: at 0x10, a distance of -2
        // prints 0x00000008.
        Append(&line, "0x%08x", static_cast<unsigned>(offset + VM_BranchOffset(word) * 4));
    }
    line += "\n";
    // Script strings may contain percent signs, so the line is passed as an argument, not as the
    // format.
    console->Output("%s", line.c_str());
    return offset + whole;
}

void VM_ListCode(const VMBuffer* block, tagIConsole* console)
{
    if (block == nullptr)
        return;
    for (int32_t offset = 0; offset < block->length;)
        offset = VM_ListInstruction(block->words, block->length, offset, console);
}
