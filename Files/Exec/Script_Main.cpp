/*
 * Keeps the table of scripts and runs them by index. Script_Load builds the table from the data,
 * Script_Prepare readies each script through CScript::Compile, and Script_Run swaps the shared
 * argument registers, runs the code and puts the registers back. CompiledCodeMode and
 * GameCode.hasByteCode decide what a script holds: a compiled routine, byte code or source text.
 * They must be the same at load and prepare, because the load keeps only a code index or only the
 * text.
 */
#include "Files/Exec/Script_Main.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace {

CScript** g_scripts = nullptr;
// Own copies of the names, in step with g_scripts: both arrays share one index and are freed
// together.
char** g_names = nullptr;
int32_t g_count = 0;

constexpr size_t MESSAGE_MAX = 1023;

// Names the failed script before the last error text. Apart from the
// script run, whose frame every nested script call takes again.
[[gnu::noinline]] void WrapScriptError(int32_t index)
{
    char line[MESSAGE_MAX + 1];
    std::snprintf(line, sizeof line, "In script %s:", Script_GetName(index));
    WrapLastErrorText(line);
}

} // namespace

CScript::CScript(const char* scriptName) : name(scriptName) {}

// The name is not freed, because LoadFromChunk only borrows it from the game data.
CScript::~CScript()
{
    Exec_ScriptTableChanged();
    delete code;
    FreeMemory(source);
}

bool CScript::LoadFromChunk(const GameDataView& data, uint32_t offset)
{
    // The second word is a code index or the offset of the source text, depending on the mode.
    uint32_t nameOffset = 0, second = 0;
    if (!data.ReadU32(offset, &nameOffset) || !data.ReadU32(offset + 4, &second))
        return false;
    name = data.String(nameOffset);
    if (name == nullptr)
        return false;
    Exec_ScriptTableChanged();
    delete code;
    code = nullptr;
    FreeMemory(source);
    source = nullptr;
    if (CompiledCodeMode || GameCode.hasByteCode) {
        codeIndex = static_cast<int32_t>(second);
    } else {
        // Offset 0 means a script without source, which is loaded as an empty text.
        const char* text = second != 0 ? data.String(second) : "";
        if (text == nullptr)
            return false;
        source = DuplicateString(text);
    }
    return true;
}

bool CScript::Compile()
{
    Exec_ScriptTableChanged();
    if (CompiledCodeMode) {
        // The entry may be null or have no routine; Script_Run checks both and then runs nothing
        // but still answers true.
        compiledEntry = Compiled_GetEntry(codeIndex);
        return true;
    }
    if (GameCode.hasByteCode) {
        code = new CCode(codeIndex, false);
        return true;
    }
    code = new CCode(GetSource(), false);
    char codeName[256];
    std::snprintf(codeName, sizeof codeName, "Script.%s", name != nullptr ? name : "");
    return code->Compile(codeName);
}

const char* CScript::GetSource() const
{
    return source != nullptr ? source : "";
}

void Script_Init()
{
    // Lets the constant lookup resolve script names to indexes through Script_Find.
    Code_Constant_SetAssetFind(ASSET_SCRIPT, Script_Find);
    Script_Free();
}

bool Script_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    uint32_t count = 0;
    // The count word and one offset per script must fit: 3 scripts need 3 * 4 + 4 = 16 bytes. A
    // refused table returns before Script_Free, so the old one stays.
    if (length < 4 || !data.ReadList(offset, &count) || static_cast<size_t>(count) * 4 + 4 > length)
        return false;

    Script_Free();
    // One extra slot keeps the size above zero for an empty table. Skipped entries are never
    // written, so the null tests elsewhere count on MEM_ALLOC returning zeroed memory.
    g_scripts = static_cast<CScript**>(MEM_ALLOC(sizeof(CScript*) * (count + 1)));
    g_names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * (count + 1)));
    // Set before the loop, so that Script_Free can reach the scripts already stored if a later one
    // fails.
    g_count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = 0;
        data.ReadU32(offset + 4 + 4 * i, &entry);
        if (entry == 0)
            continue;
        auto* script = new CScript(nullptr);
        if (!script->LoadFromChunk(data, entry)) {
            delete script;
            return false;
        }
        g_scripts[i] = script;
        g_names[i] = DuplicateString(script->name);
    }
    return true;
}

bool Script_Prepare()
{
    for (int32_t i = 0; i < g_count; i++) {
        CScript* script = g_scripts[i];
        // Empty slots are passed over, and the first script that does not compile ends the walk.
        if (script == nullptr || script->Compile())
            continue;
        char message[MESSAGE_MAX + 1];
        std::snprintf(message, sizeof message, "COMPILATION ERROR in Script: %s\n%s", g_names[i],
                      ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "");
        ShowError(message, true);
        return false;
    }
    return true;
}

bool Script_Exists(int32_t index)
{
    return index >= 0 && index < g_count && g_scripts[index] != nullptr;
}

const char* Script_GetName(int32_t index)
{
    // Never answers null for a missing script, so callers can print the result directly.
    return Script_Exists(index) ? g_names[index] : "<undefined>";
}

int32_t Script_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // The match is exact and case-sensitive; of two scripts with one name the lower index wins.
    for (int32_t i = 0; i < g_count; i++)
        if (g_scripts[i] != nullptr && std::strcmp(g_names[i], name) == 0)
            return i;
    return -1;
}

CScript* Script_Get(int32_t index)
{
    return Script_Exists(index) ? g_scripts[index] : nullptr;
}

int32_t Script_Count()
{
    return g_count;
}

bool Script_Run(int32_t index, CInstance* self, CInstance* other, int argc, ScriptValue* result, ScriptValue* args)
{
    CScript* script = Script_Get(index);
    if (script == nullptr)
        return false;
    CCode* code = script->GetCode();
    // Empty byte code counts as success at once, before the registers are touched, and leaves the
    // result as it was.
    if (code != nullptr && code->byteCode != nullptr && code->byteCode->length == 0)
        return true;

    ScriptValue saved[SCRIPT_ARGUMENT_COUNT];
    // The bytes are moved aside without touching reference counts, so nested calls each keep their
    // caller's arguments in their own frame.
    std::memcpy(static_cast<void*>(saved), ScriptArguments.ArgumentRegisters, sizeof saved);
    int passed = argc < SCRIPT_ARGUMENT_COUNT ? argc : SCRIPT_ARGUMENT_COUNT;
    int32_t savedCount = ScriptArguments.ArgumentCount;
    // Holds the count clamped to the registers: with 16 of them, 20 arguments give 16 and -1 gives
    // 0.
    ScriptArguments.ArgumentCount = passed < 0 ? 0 : passed;
    for (int i = 0; i < SCRIPT_ARGUMENT_COUNT; i++) {
        // The slot is overwritten, not released, since its former value now belongs to the saved
        // copy.
        ScriptArguments.ArgumentRegisters[i] = ScriptValue{};
        if (i < passed)
            ShareValue(&ScriptArguments.ArgumentRegisters[i], args[i]);
        else
            ScriptArguments.ArgumentRegisters[i] = MakeReal(0.0);
    }

    bool ok = true;
    if (code != nullptr) {
        if (!Code_Execute(self, other, code, result)) {
            WrapScriptError(index);
            ok = false;
        }
    } else if (script->compiledEntry != nullptr && script->compiledEntry->routine != nullptr) {
        ScriptValue* registers[SCRIPT_ARGUMENT_COUNT];
        // The routine gets the addresses of the registers themselves, not copies of the values.
        for (int i = 0; i < SCRIPT_ARGUMENT_COUNT; i++)
            registers[i] = &ScriptArguments.ArgumentRegisters[i];
        script->compiledEntry->routine(self, other, result, argc, registers);
    }

    // The shared arguments are released before the saved bytes return, and this is done after a
    // failed run too.
    for (int i = 0; i < passed; i++)
        ReleaseValue(&ScriptArguments.ArgumentRegisters[i]);
    std::memcpy(static_cast<void*>(ScriptArguments.ArgumentRegisters), saved, sizeof saved);
    ScriptArguments.ArgumentCount = savedCount;
    return ok;
}

void Script_Free()
{
    Exec_ScriptTableChanged();
    for (int32_t i = 0; i < g_count; i++) {
        delete g_scripts[i];
        FreeMemory(g_names[i]);
    }
    FreeMemory(g_scripts);
    FreeMemory(g_names);
    // The pointers and the count are reset together, since the lookups bound an index by g_count
    // alone.
    g_scripts = nullptr;
    g_names = nullptr;
    g_count = 0;
}

void Script_Shutdown()
{
    Script_Free();
}

void FreeScriptArguments()
{
    // Reaches only what the registers hold now, not values a running call has set aside in its
    // frame.
    for (ScriptValue& reg : ScriptArguments.ArgumentRegisters)
        ReleaseValue(&reg);
}
