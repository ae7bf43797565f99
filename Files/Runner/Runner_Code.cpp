/*
 * Builds the table that locates byte code inside the game data, checks that byte code, and turns
 * the variable and function names it refers to into engine ids. The table points into the data and
 * the ids are written into that same data, so the data must outlive the table. Patching uses up
 * the chains: an id replaces the distance that led to the next reference, so one copy of the data
 * can go through VARI_Load or FUNC_Load once.
 */
#include "Files/Runner/Runner_Code.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/GameData/GameData_Strings.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Platform/RunState.h"
#include "Platform/TextEscape.h"

#include <cstdio>
#include <cstring>

VariableChunkRecord VariableChunk;

namespace {

constexpr uint32_t VARIABLE_KIND_BITS = 0xE0000000; // kept when a variable id is written
constexpr uint32_t VARIABLE_ID_BITS = 0x1FFFFFFF;
constexpr size_t REFERENCE_ENTRY_SIZE = 12;
constexpr size_t MESSAGE_MAX = 1023;

// Clears the fields as well as freeing the array, so a repeated call is harmless. The zeroed count
// is also why RunnerLoadGame stores the compiled entry count after its unload, not before.
void FreeCodeTable()
{
    delete[] GameCode.entries;
    GameCode.entries = nullptr;
    GameCode.count = 0;
    GameCode.hasByteCode = false;
}

// A name of VARI or FUNC that has no id: a fatal error, as a game that
// calls something the engine lacks cannot run. A run started by another
// game ends that game instead and the walk goes on. The error report shows
// nothing without dialogs, so the text also goes where a start-up failure
// goes (standard error when headless, and the debug output).
void ReportUnresolved(const char* kind, const char* name)
{
    char message[MESSAGE_MAX + 1];
    std::snprintf(message, sizeof message, "Error on load\nUnable to find %s %s", kind, Text_Escape(name).c_str());
    DebugConsole->Output("%s\n", message);
    if (RunSettings.HeadlessNoDialogs)
        Runner_ShowStartError(message);
    // The newline comes after the outputs above have used the text. A message already cut to 1023
    // characters leaves no room and gets nothing appended.
    std::strncat(message, "\n", sizeof message - std::strlen(message) - 1);
    ShowError(message, true);
    if (!RunChain.ReturnOnExit)
        ExitAfterFatalError(FATAL_ERROR_EXIT_CODE);
    MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
}

// The sign-extended distance kept in the low 29 bits of a variable operand.
int64_t VariableDistance(uint32_t operand)
{
    // Bit 28 is the sign: 0x1FFFFFF8 becomes -8, while 0x14 stays 20. The top three bits are
    // masked off first because they are not part of the distance.
    uint32_t bits = operand & VARIABLE_ID_BITS;
    return (bits & 0x10000000) != 0 ? static_cast<int64_t>(bits) - 0x20000000 : static_cast<int64_t>(bits);
}

// Walks the reference chains of a VARI or FUNC body and writes the ids.
bool PatchChains(const GameDataView& data, uint32_t offset, uint32_t length, bool variables)
{
    const char* kind = variables ? "variable" : "function";
    GameDataReader body(data, offset, length);
    size_t entryCount = length / REFERENCE_ENTRY_SIZE;
    // Every reference is an instruction and its operand (8 bytes), and no
    // two references share one: the data bounds their number.
    uint64_t references = 0;
    for (size_t e = 0; e < entryCount; e++) {
        size_t at = e * REFERENCE_ENTRY_SIZE;
        const char* name = body.String(at);
        uint32_t count = body.U32(at + 4);
        uint32_t reference = body.U32(at + 8);
        if (body.Failed())
            return GameData_Fail("the %s reference entry %zu names no text", kind, e);
        if (name == nullptr)
            return GameData_Fail("the %s reference entry %zu has no name", kind, e);
        // The total runs across the entries of the body, so 800 bytes of data allow 100 references
        // altogether. A huge count is stopped here, before the inner loop starts walking.
        references += count;
        if (references > data.Size() / 8)
            return GameData_Fail("the %s %s claims %u references", kind, name, count);

        int32_t id = -1;
        if (variables)
            id = Code_Variable_GetId(name);
        else
            FindFunctionId(name, &id);
        // When this returns, the negative id is still written below: for -1 a variable operand
        // gets 0x1FFFFFFF in its low 29 bits, a function operand 0xFFFFFFFF.
        if (id < 0)
            ReportUnresolved(kind, name);

        int64_t position = reference;
        for (uint32_t i = 0; i < count; i++) {
            uint32_t old = 0;
            if (position < 0 || !data.ReadU32(static_cast<size_t>(position) + 4, &old))
                return GameData_Fail("a reference to the %s %s lies outside the data", kind, name);
            // The old operand was read first because it also holds the way on. A variable
            // reference at 0x100 with operand 0xA0000014 and id 5 becomes 0xA0000005, and the next
            // position is 0x114.
            uint32_t patched = variables ? (old & VARIABLE_KIND_BITS) | (static_cast<uint32_t>(id) & VARIABLE_ID_BITS)
                                         : static_cast<uint32_t>(id);
            data.WriteU32(static_cast<size_t>(position) + 4, patched);
            position += variables ? VariableDistance(old) : static_cast<int64_t>(static_cast<int32_t>(old));
        }
    }
    return true;
}

} // namespace

bool Code_LoadTable(const GameDataView& data, uint32_t offset, uint32_t length)
{
    FreeCodeTable();
    GameCode.hasByteCode = true;
    GameDataReader body(data, offset, length);
    uint32_t count = body.List(0);
    if (body.Failed())
        return GameData_Fail("the code table does not fit its chunk");

    GameCode.entries = new GameCodeEntry[count];
    GameCode.count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entryOffset = body.U32(4 + 4 * static_cast<size_t>(i));
        // A zero offset leaves the slot as constructed, and the entries after it keep their index.
        if (entryOffset == 0)
            continue;
        GameDataReader entry = GameDataReader::Record(data, entryOffset);
        const char* name = entry.String(0);
        uint32_t codeLength = entry.U32(4);
        if (entry.Failed() || !entry.Covers(8, codeLength))
            return GameData_Fail("code entry %u lies outside the data", i);
        GameCode.entries[i].name = name;
        // An entry is a name offset, a length, then the code: at offset 0x200 with length 24, the
        // code runs from 0x208 up to 0x220.
        GameCode.entries[i].byteCode = data.Base() + entryOffset + 8;
        GameCode.entries[i].length = static_cast<int32_t>(codeLength);
    }
    return true;
}

bool CODE_Scan(const GameDataView& data, uint32_t offset, uint32_t length)
{
    GameDataReader body(data, offset, length);
    uint32_t count = body.List(0);
    if (body.Failed())
        return GameData_Fail("the code table does not fit its chunk");
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entryOffset = body.U32(4 + 4 * static_cast<size_t>(i));
        if (entryOffset == 0)
            continue;
        GameDataReader entry = GameDataReader::Record(data, entryOffset);
        uint32_t codeLength = entry.U32(4);
        if (entry.Failed() || !entry.Covers(8, codeLength))
            return GameData_Fail("code entry %u lies outside the data", i);
        size_t end = 8 + static_cast<size_t>(codeLength);
        // With 12 bytes of code, end is 20: a word at 8 with a 4-byte operand moves on to 16, and
        // a bare word there finishes exactly at 20. An 8-byte operand on that second word would
        // give 28 and fail.
        for (size_t at = 8; at < end;) {
            if (end - at < 4)
                return GameData_Fail("code entry %u ends inside an instruction", i);
            uint32_t word = entry.U32(at);
            size_t next = at + 4;
            if ((VM_Opcode(word) & VM_OPCODE_OPERAND) != 0)
                next += VM_OperandSize(word >> 16);
            if (next > end)
                return GameData_Fail("an operand of code entry %u runs past its end", i);
            at = next;
        }
    }
    return true;
}

bool VARI_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    if (!PatchChains(data, offset, length, true))
        return false;
    // Recorded after the patching has succeeded, so a failed load leaves the previous record in
    // place.
    VariableChunk.offset = offset;
    VariableChunk.words = length / 4;
    return true;
}

bool FUNC_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    return PatchChains(data, offset, length, false);
}

void Code_UnloadTables()
{
    FreeCodeTable();
    GameStrings_Unload();
    VariableChunk = VariableChunkRecord{};
}
