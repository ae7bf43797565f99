// The code chunks of the game data: the code table (CODE) and the variable
// and function references patched into its byte code (VARI, FUNC). The
// string table the byte code pushes from (STRG) is GameData_Strings.h.
//
// A reference chain: an entry {name offset, reference count, offset of the
// first reference} names every instruction that uses one variable or
// function. Each reference is an instruction word followed by its operand
// word; before the load the operand holds the distance to the next
// reference, and the load writes the engine's id there. Instructions are
// walked with the byte-code machine's operand sizes (VM_OperandSize).
#pragma once

#include "Files/Exec/Exec_VMFormat.h"
#include "Files/GameData/GameData_Container.h"

#include <cstdint>

/// The CODE step of the header scan: sets the byte-code-present flag and
/// fills the code table (GameCode) from the chunk. False when an entry or
/// its name lies outside the data.
[[nodiscard]] bool Code_LoadTable(const GameDataView& data, uint32_t offset, uint32_t length);

/// The CODE reader of the chunk walk: walks every entry's instructions and
/// checks that each operand stays inside its entry. Changes nothing.
[[nodiscard]] bool CODE_Scan(const GameDataView& data, uint32_t offset, uint32_t length);

/// Patches every variable reference with the variable's id (its top three
/// bits kept). A name that has no id is a fatal error ("Unable to find
/// variable"), ending the process unless this run was started by another
/// game. False when a chain leaves the data.
[[nodiscard]] bool VARI_Load(const GameDataView& data, uint32_t offset, uint32_t length);

/// Patches every function reference with the function's id (the whole
/// operand). An unknown name is a fatal error ("Unable to find function"),
/// as for variables. False when a chain leaves the data.
[[nodiscard]] bool FUNC_Load(const GameDataView& data, uint32_t offset, uint32_t length);

/// Where the VARI body lies and how many 32-bit words it holds (kept for
/// the byte-code machine).
struct VariableChunkRecord
{
    uint32_t offset = 0;
    uint32_t words = 0;
};
extern VariableChunkRecord VariableChunk;

/// Forgets the code table, the string table and the VARI body.
void Code_UnloadTables();
