/*
 * Turns assembly text into byte code in one pass over the lines, followed by a patch step. Run
 * hands each line to Line, which strips the comment, records a label's offset or passes the
 * mnemonic and operands to Instruction to write the words. A branch to a label is written with a
 * zero distance and noted as a fixup, so labels may come after their use. The first error stops
 * the run and travels back as false, with the line and reason kept in the assembler. Assemble
 * wraps this for one source, and AssembleWords turns the resulting bytes into words.
 */
#include "VmAssembler.h"

#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMFormat.h"
#include "Files/Variable/Store/Variable_Names.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace test {

namespace {

// A branch whose label may not be placed yet. The line is kept so that a missing label can be
// reported where it was used.
struct Fixup
{
    int32_t offset; // of the branch word
    std::string label;
    int line;
};

// Serves one source only: labels, fixups and the line counter are not reset between runs.
class Assembler
{
public:
    bool Run(const std::string& source);

    std::unique_ptr<VMWriteBuffer> code = std::make_unique<VMWriteBuffer>(16);
    std::string error;

private:
    // Returns false so that a caller can record the reason and leave in one statement.
    bool Fail(const std::string& reason)
    {
        error = "line " + std::to_string(m_line) + ": " + reason;
        return false;
    }
    bool Line(std::string text);
    bool Instruction(const std::string& mnemonic, const std::string& operands);
    std::optional<uint32_t> Reference(const std::string& text, uint32_t* immediate);

    std::map<std::string, int32_t> m_labels;
    std::vector<Fixup> m_fixups;
    int m_line = 0;
};

std::string Trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// Splits at commas outside quotes and keeps the quotes, which push.s needs later. An empty part in
// the middle stays but one at the end is dropped: "a,,b" gives three parts, "a," gives one.
std::vector<std::string> SplitOperands(const std::string& text)
{
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            parts.push_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!Trim(current).empty())
        parts.push_back(Trim(current));
    return parts;
}

// The whole text must be a number. Base 0 lets the prefix choose the base, so "0x10" is 16 and
// "010" is 8.
std::optional<int64_t> Integer(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0') {
        unsigned long long unsignedValue = std::strtoull(text.c_str(), &end, 0);
        if (*end != '\0')
            return std::nullopt;
        value = static_cast<long long>(unsignedValue);
    }
    return value;
}

std::optional<uint32_t> OpcodeNamed(const std::string& name)
{
    for (uint32_t opcode = 0; opcode < 256; opcode++)
        if (VM_IsKnownOpcode(opcode) && name == VM_OpcodeName(opcode))
            return opcode;
    return std::nullopt;
}

// The suffix includes its dot. Type numbers without a suffix are skipped, so an empty text matches
// none of them.
std::optional<uint32_t> TypeNamed(const std::string& suffix)
{
    for (uint32_t type = 0; type < 16; type++)
        if (*VM_TypeSuffix(type) != '\0' && suffix == VM_TypeSuffix(type))
            return type;
    return std::nullopt;
}

std::optional<int32_t> InstanceCode(const std::string& name)
{
    static const std::map<std::string, int32_t> names = {{"self", -1},  {"other", -2},  {"all", -3},
                                                         {"noone", -4}, {"global", -5}, {"local", -7}};
    auto found = names.find(name);
    if (found != names.end())
        return found->second;
    // Other codes, object indexes and instance ids are given as plain numbers.
    std::optional<int64_t> number = Integer(name);
    if (!number)
        return std::nullopt;
    return static_cast<int32_t>(*number);
}

// Returns the reference word and puts the instance in the low 16 bits of `immediate`. For "self.x"
// the code -1 becomes 0xFFFF; for "stack.x" the immediate stays 0 and VM_REF_IMMEDIATE is left
// out.
std::optional<uint32_t> Assembler::Reference(const std::string& text, uint32_t* immediate)
{
    size_t dot = text.find('.');
    if (dot == std::string::npos)
        return std::nullopt;
    std::string instance = text.substr(0, dot);
    std::string name = text.substr(dot + 1);
    uint32_t reference = VM_REF_NO_INDEX;
    // With "[]" the no-index flag is dropped, since the index is on the stack. The size test keeps
    // a bare "[]" from becoming an empty name.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
        reference = 0;
        name.resize(name.size() - 2);
    }
    int32_t id = 0;
    if (!name.empty() && name[0] == '$') {
        std::optional<int64_t> number = Integer(name.substr(1));
        if (!number)
            return std::nullopt;
        id = static_cast<int32_t>(*number);
    } else {
        id = Code_Variable_GetId(name.c_str());
    }
    reference |= static_cast<uint32_t>(id) & VM_REF_VARIABLE_MASK;
    *immediate = 0;
    if (instance != "stack") {
        std::optional<int32_t> code = InstanceCode(instance);
        if (!code)
            return std::nullopt;
        reference |= VM_REF_IMMEDIATE;
        int32_t value = *code;
        // Instance ids start at 100000, too large for 16 bits, so the flag stands for that base:
        // 100005 is stored as 5 with VM_REF_INSTANCE_ID set.
        if (value >= 100000) {
            reference |= VM_REF_INSTANCE_ID;
            value -= 100000;
        }
        *immediate = static_cast<uint32_t>(value) & 0xFFFF;
    }
    return reference;
}

bool Assembler::Instruction(const std::string& mnemonic, const std::string& text)
{
    std::vector<std::string> operands = SplitOperands(text);
    // Handled before the suffix parsing, which would take the leading dot for the start of a type
    // suffix.
    if (mnemonic == ".word") {
        for (const std::string& operand : operands) {
            std::optional<int64_t> value = Integer(operand);
            if (!value)
                return Fail("not a word: " + operand);
            code->WriteWords({static_cast<uint32_t>(*value)});
        }
        return true;
    }

    // name, then up to two suffixes: T1, then T2.
    std::string name = mnemonic;
    uint32_t types[2] = {0, 0};
    // A missing suffix leaves type 0 in `types`, so instructions with another default test this
    // count and not the type.
    int suffixes = 0;
    size_t dot = mnemonic.find('.');
    if (dot != std::string::npos) {
        name = mnemonic.substr(0, dot);
        std::string rest = mnemonic.substr(dot);
        while (!rest.empty()) {
            // The search starts at 1 to step over the suffix's own dot: ".i.d" gives ".i" and
            // leaves ".d" for the next turn.
            size_t next = rest.find('.', 1);
            std::string suffix = rest.substr(0, next);
            std::optional<uint32_t> type = TypeNamed(suffix);
            if (!type || suffixes == 2)
                return Fail("unknown type suffix in " + mnemonic);
            types[suffixes++] = *type;
            rest = next == std::string::npos ? "" : rest.substr(next);
        }
    }
    std::optional<uint32_t> opcode = OpcodeNamed(name);
    if (!opcode)
        return Fail("unknown mnemonic " + name);
    uint32_t t1 = types[0];
    uint32_t t2 = types[1];
    // A missing operand reads as empty text, which Integer refuses, so leaving out a required
    // number is reported as an error.
    auto operand = [&](size_t i) { return i < operands.size() ? operands[i] : std::string(); };
    auto number = [&](size_t i, int64_t* value) {
        std::optional<int64_t> parsed = Integer(operand(i));
        if (!parsed)
            return Fail("a number is expected, not \"" + operand(i) + "\"");
        *value = *parsed;
        return true;
    };

    switch (*opcode) {
    // Three layouts: .e holds its value in the instruction word, .v adds a reference word, and the
    // other types are followed by a literal. A word already written when the operand turns out bad
    // does no harm, because Assemble drops the buffer on failure.
    case VM_OP_PUSH: {
        if (suffixes != 1)
            return Fail("push takes one type suffix");
        if (t1 == VM_TYPE_NONE) {
            int64_t value = 0;
            if (!number(0, &value))
                return false;
            code->WriteWords({VM_Word(*opcode, t1, 0, static_cast<uint32_t>(value))});
            return true;
        }
        if (t1 == VM_TYPE_VARIABLE) {
            uint32_t immediate = 0;
            std::optional<uint32_t> reference = Reference(operand(0), &immediate);
            if (!reference)
                return Fail("not a variable reference: " + operand(0));
            code->WriteWords({VM_Word(*opcode, t1, 0, immediate), *reference});
            return true;
        }
        code->WriteWords({VM_Word(*opcode, t1)});
        std::string value = operand(0);
        switch (t1) {
        case VM_TYPE_DOUBLE:
            code->WriteDouble(std::strtod(value.c_str(), nullptr));
            return true;
        case VM_TYPE_FLOAT:
            code->WriteFloat(std::strtof(value.c_str(), nullptr));
            return true;
        // Besides true and false, push.b takes a number, which is written through the integer case
        // below.
        case VM_TYPE_BOOL:
            if (value == "true" || value == "false") {
                code->WriteBool(value == "true");
                return true;
            }
            [[fallthrough]];
        case VM_TYPE_INT: {
            int64_t parsed = 0;
            if (!number(0, &parsed))
                return false;
            code->WriteInt(static_cast<int32_t>(parsed));
            return true;
        }
        case VM_TYPE_LONG: {
            int64_t parsed = 0;
            if (!number(0, &parsed))
                return false;
            code->WriteInt64(parsed);
            return true;
        }
        // Quoted text is added to the string table as it stands, without escapes, and its index is
        // written. "#3" writes index 3 and adds nothing.
        case VM_TYPE_STRING:
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                code->WriteInt(VmStrings_Add(value.substr(1, value.size() - 2).c_str()));
                return true;
            }
            if (!value.empty() && value[0] == '#') {
                std::optional<int64_t> index = Integer(value.substr(1));
                if (!index)
                    return Fail("not a string index: " + value);
                code->WriteInt(static_cast<int32_t>(*index));
                return true;
            }
            return Fail("push.s takes \"text\" or #index");
        default:
            return Fail("push takes no operand of this type");
        }
    }
    case VM_OP_POP: {
        // This form names no variable: its number goes into the immediate and no operand word
        // follows.
        if (t1 == VM_TYPE_NONE) {
            int64_t value = 0;
            if (!number(0, &value))
                return false;
            code->WriteWords({VM_Word(*opcode, t1, t2, static_cast<uint32_t>(value))});
            return true;
        }
        uint32_t immediate = 0;
        std::optional<uint32_t> reference = Reference(operand(0), &immediate);
        if (!reference)
            return Fail("not a variable reference: " + operand(0));
        code->WriteWords({VM_Word(*opcode, t1, t2, immediate)});
        // The operand's size follows T1, as the machine reads it.
        uint32_t size = VM_OperandSize(t1);
        // An eight-byte operand holds the reference in its first word and zero in the second, so
        // that the next instruction starts where the machine expects it.
        if (size == 4)
            code->WriteWords({*reference});
        else if (size == 8)
            code->WriteWords({*reference, 0});
        return true;
    }
    // The argument count goes into the immediate and the function id into the operand: "call
    // 100000, 1" has 1 in the first word and 100000 in the second. A numeric id is taken without a
    // lookup, so a script can be called before it exists.
    case VM_OP_CALL: {
        if (suffixes == 0)
            t1 = VM_TYPE_INT;
        int32_t id = 0;
        std::optional<int64_t> given = Integer(operand(0));
        if (given)
            id = static_cast<int32_t>(*given);
        else if (!FindFunctionId(operand(0).c_str(), &id))
            return Fail("unknown function " + operand(0));
        int64_t argc = 0;
        if (!number(1, &argc))
            return false;
        code->WriteWords({VM_Word(*opcode, t1, 0, static_cast<uint32_t>(argc))});
        uint32_t size = VM_OperandSize(t1);
        if (size >= 4)
            code->WriteInt(id);
        if (size == 8)
            code->WriteWords({0});
        return true;
    }
    case VM_OP_B:
    case VM_OP_BT:
    case VM_OP_BF:
    case VM_OP_PUSHENV:
    case VM_OP_POPENV: {
        // Checked before labels, so popenv cannot branch to a label called "break".
        if (*opcode == VM_OP_POPENV && operand(0) == "break") {
            code->WriteWords({VM_Word(*opcode, 0, 0) | (VM_POPENV_BREAK_TYPES << 16)});
            return true;
        }
        // A number is a distance in words, cut to 24 bits: -3 becomes 0xFFFFFD. A label that reads
        // as a number is therefore taken as a distance.
        std::optional<int64_t> offset = Integer(operand(0));
        if (offset) {
            code->WriteWords({(*opcode << 24) | (static_cast<uint32_t>(*offset) & 0xFFFFFF)});
            return true;
        }
        if (operand(0).empty())
            return Fail("a branch needs a label or an offset");
        // The size is read before the branch word is written, so the fixup points at that word
        // itself.
        m_fixups.push_back({code->Size(), operand(0), m_line});
        code->WriteWords({*opcode << 24});
        return true;
    }
    case VM_OP_DUP: {
        // The count may be left out and is then 0, but text that is not a number is still an
        // error.
        int64_t count = 0;
        if (!operand(0).empty() && !number(0, &count))
            return false;
        // dup reads its type from the whole byte 23..16.
        code->WriteWords({(*opcode << 24) | ((t1 & 0xFF) << 16) | (static_cast<uint32_t>(count) & 0xFFFF)});
        return true;
    }
    case VM_OP_EXIT:
        if (suffixes == 0)
            t1 = VM_TYPE_INT;
        code->WriteWords({VM_Word(*opcode, t1, t2)});
        return true;
    case VM_OP_BREAK: {
        int64_t value = 0;
        if (!number(0, &value))
            return false;
        if (suffixes == 0)
            t1 = VM_TYPE_NONE;
        code->WriteWords({VM_Word(*opcode, t1, t2, static_cast<uint32_t>(value))});
        return true;
    }
    // The remaining instructions work on the stack alone, so an operand here is reported as a
    // mistake.
    default:
        if (!operands.empty())
            return Fail(name + " takes no operand");
        code->WriteWords({VM_Word(*opcode, t1, t2)});
        return true;
    }
}

bool Assembler::Line(std::string text)
{
    // Tracks quotes so that a semicolon inside a push.s text does not start a comment.
    bool quoted = false;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '"')
            quoted = !quoted;
        if (text[i] == ';' && !quoted) {
            text.resize(i);
            break;
        }
    }
    text = Trim(text);
    if (text.empty())
        return true;
    // A label needs a line of its own. It stands for the current end of the code, which is where
    // the next instruction will begin.
    if (text.back() == ':') {
        std::string label = Trim(text.substr(0, text.size() - 1));
        if (m_labels.count(label) != 0)
            return Fail("label placed twice: " + label);
        m_labels[label] = code->Size();
        return true;
    }
    size_t space = text.find_first_of(" \t");
    std::string mnemonic = text.substr(0, space);
    std::string operands = space == std::string::npos ? "" : Trim(text.substr(space));
    return Instruction(mnemonic, operands);
}

bool Assembler::Run(const std::string& source)
{
    std::istringstream lines(source);
    std::string text;
    while (std::getline(lines, text)) {
        m_line++;
        if (!Line(text))
            return false;
    }
    // Distances count words from the branch itself: a branch at byte 8 to a label at byte 20 gets
    // (20 - 8) / 4 = 3, and one back to byte 0 gets -2, or 0xFFFFFE. Only the three low bytes are
    // written, which keeps the opcode in the fourth.
    for (const Fixup& fixup : m_fixups) {
        auto found = m_labels.find(fixup.label);
        if (found == m_labels.end()) {
            // The counter stands at the last line by now, so it is set back to the branch's line
            // for the message.
            m_line = fixup.line;
            return Fail("no label " + fixup.label);
        }
        uint8_t* at = code->words + fixup.offset;
        uint32_t distance = static_cast<uint32_t>((found->second - fixup.offset) / 4) & 0xFFFFFF;
        at[0] = static_cast<uint8_t>(distance);
        at[1] = static_cast<uint8_t>(distance >> 8);
        at[2] = static_cast<uint8_t>(distance >> 16);
    }
    return true;
}

} // namespace

std::unique_ptr<VMWriteBuffer> Assemble(const std::string& source, std::string* error)
{
    Assembler assembler;
    if (!assembler.Run(source)) {
        if (error != nullptr)
            *error = assembler.error;
        return nullptr;
    }
    // The move is needed because a member of a local object is not moved on return by itself, and
    // a unique_ptr cannot be copied.
    return std::move(assembler.code);
}

std::vector<uint32_t> AssembleWords(const std::string& source, std::string* error)
{
    std::unique_ptr<VMWriteBuffer> code = Assemble(source, error);
    std::vector<uint32_t> words;
    // Source without instructions also gives an empty vector, so only `error` tells the two apart.
    if (code == nullptr)
        return words;
    for (int32_t at = 0; at < code->Size(); at += 4) {
        const uint8_t* p = code->Data() + at;
        // Bytes are joined lowest first. The top byte is made unsigned before the shift, since a
        // value from 0x80 up would not fit a signed int.
        words.push_back(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    return words;
}

} // namespace test
