// The script table: the game's named scripts, by index. A script's
// function id is 100,000 plus its index. Scripts receive their arguments
// through the 16 argument registers.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_State.h"
#include "Files/Variable/Variable_Builtin.h" // the argument registers

#include <cstdint>

class CCode;
class CInstance;
class GameDataView;
struct CompiledScriptEntry;

class CScript
{
public:
    explicit CScript(const char* name);
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    /// Reads the script's entry of the SCPT chunk at `offset`. False when the
    /// entry lies outside the data or its name is not a text in it.
    bool LoadFromChunk(const GameDataView& data, uint32_t offset);
    /// Binds the compiled routine, the byte code, or compiles the source.
    bool Compile();
    CCode* GetCode() const { return code; }
    /// The source text ("" when the script holds none).
    const char* GetSource() const;

    CCode* code = nullptr;
    const CompiledScriptEntry* compiledEntry = nullptr;
    int32_t codeIndex = -1;     // compiled and byte-code games
    char* source = nullptr;     // owned copy of the source text (other games)
    const char* name = nullptr; // inside the game data
};

/// Empties the script table (each game-data load); script names count as
/// constants from then on (Code_Constant_Resolve).
void Script_Init();
/// Reads the SCPT chunk body at `offset` (`length` bytes). False for a
/// malformed chunk.
bool Script_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Compiles every script; the first failure is shown as
/// "COMPILATION ERROR in Script: %s\n%s" and answers false.
bool Script_Prepare();
bool Script_Exists(int32_t index);
/// The script's name, or "<undefined>".
const char* Script_GetName(int32_t index);
/// Index of the first script with exactly this name, or -1.
int32_t Script_Find(const char* name);
/// The script at an index, or null.
CScript* Script_Get(int32_t index);
/// Number of script slots.
int32_t Script_Count();
/// Runs a script with arguments; each level saves and restores its
/// caller's argument registers. False when the script does not exist or
/// failed.
bool Script_Run(int32_t index, CInstance* self, CInstance* other, int argc, ScriptValue* result, ScriptValue* args);
/// Frees the table.
void Script_Free();
void Script_Shutdown();
/// Releases the argument registers (shutdown).
void FreeScriptArguments();
