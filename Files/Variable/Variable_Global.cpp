/*
 * Holds the global variables as one list next to a byte array of defined flags, indexed by id
 * minus VARIABLE_ID_USER_BASE. Reads, writes and Global_FindOrAdd create the list on first use,
 * and that creation also resets the flags, so flags set by hand belong after it. Plain reads and
 * writes leave the flags as they are, while Global_FindOrAdd raises the flag of the id it is
 * given.
 */
#include "Files/Variable/Variable_Global.h"

#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Platform/MemoryManager.h"

#include <cstring>

CVariableList* GlobalVariables = nullptr;

namespace {

uint8_t* g_defined = nullptr;
int32_t g_definedSize = 0;

// Sets the array's size; positions that come into use read as 0 even when
// the block kept bytes from a larger size it had before.
void ResizeDefined(int32_t size)
{
    if (size > g_definedSize) {
        MEM_REALLOC_REF(g_defined, static_cast<size_t>(size));
        std::memset(g_defined + g_definedSize, 0, static_cast<size_t>(size - g_definedSize));
    }
    // Shrinking only lowers the count, which puts the flags past it out of reach.
    g_definedSize = size;
}

} // namespace

void CreateGlobalVariables()
{
    delete GlobalVariables;
    GlobalVariables = new CVariableList;
    ResizeDefined(GLOBAL_DEFINED_START);
    // ResizeDefined clears only added positions, so flags of the previous globals would survive
    // without this.
    std::memset(g_defined, 0, static_cast<size_t>(g_definedSize));
}

bool GetGlobalVariable(int32_t id, int32_t arrayIndex, ScriptValue* out)
{
    if (GlobalVariables == nullptr)
        CreateGlobalVariables();
    return GlobalVariables->GetValue(id, arrayIndex, out);
}

void SetGlobalVariable(int32_t id, int32_t arrayIndex, ScriptValue* value)
{
    if (GlobalVariables == nullptr)
        CreateGlobalVariables();
    GlobalVariables->SetValue(id, arrayIndex, value);
}

bool Global_IsDefined(int32_t id)
{
    int32_t position = id - VARIABLE_ID_USER_BASE;
    return position >= 0 && position < g_definedSize && g_defined[position] != 0;
}

VariableNode* Global_FindOrAdd(int32_t id)
{
    if (id < VARIABLE_ID_USER_BASE)
        return nullptr;
    // Comes before the flag work, because creating the globals resets the array and would wipe a
    // flag raised earlier.
    if (GlobalVariables == nullptr)
        CreateGlobalVariables();
    int32_t position = id - VARIABLE_ID_USER_BASE;
    if (position >= g_definedSize) {
        int32_t size = g_definedSize;
        // Grows by whole steps: position 12345 with 10000 flags goes through 11000 and 12000 to
        // 13000.
        while (position >= size)
            size += GLOBAL_DEFINED_STEP;
        ResizeDefined(size);
    }
    g_defined[position] = 1;
    return GlobalVariables->FindOrAdd(id);
}

int32_t Global_DefinedSize()
{
    return g_definedSize;
}

void Global_SetDefinedSize(int32_t size)
{
    if (size <= 0) {
        FreeMemory(g_defined);
        g_defined = nullptr;
        g_definedSize = 0;
        return;
    }
    ResizeDefined(size);
}

void Global_SetDefined(int32_t id, bool defined)
{
    int32_t position = id - VARIABLE_ID_USER_BASE;
    if (position >= 0 && position < g_definedSize)
        g_defined[position] = defined ? 1 : 0;
}

void FreeVariables()
{
    BuiltinVariable_Free();
    delete GlobalVariables;
    GlobalVariables = nullptr;
    FreeMemory(g_defined);
    g_defined = nullptr;
    g_definedSize = 0;
}
