/*
 * Maps variable names to ids and back, in two separate tables. User names sit in an array that
 * grows by one per new name, and the id is the position plus 100000. Built-in variables sit in a
 * fixed array with their getter and setter, and the id is the position itself. Code_Variable_GetId
 * tries the built-in table first, so a built-in name hides a user name with the same spelling.
 */
#include "Files/Variable/Store/Variable_Names.h"

#include "Files/Code/Code_Util.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {

char** g_names = nullptr;
int32_t g_nameCount = 0;

BuiltinVariableEntry g_builtins[BUILTIN_VARIABLE_MAX];
int32_t g_builtinCount = 0;

// Copies `text` into `*slot`, reusing the block there when big enough; a
// null text leaves the slot as it is.
void StoreName(char** slot, const char* text)
{
    if (text == nullptr)
        return;
    // The length counts the terminator, so "score" needs 6 bytes and the copy below brings its own
    // end.
    size_t length = std::strlen(text) + 1;
    if (*slot == nullptr || MemoryManager::GetSize(*slot) < length) {
        FreeMemory(*slot);
        *slot = static_cast<char*>(MEM_ALLOC(length));
    }
    std::memcpy(*slot, text, length);
}

} // namespace

int32_t Code_Variable_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < g_nameCount; i++)
        if (g_names[i] != nullptr && std::strcmp(g_names[i], name) == 0)
            return VARIABLE_ID_USER_BASE + i;
    return -1;
}

int32_t Code_Variable_Add(const char* name)
{
    int32_t existing = Code_Variable_Find(name);
    if (existing >= 0)
        return existing;
    g_nameCount++;
    MEM_REALLOC_REF(g_names, sizeof(char*) * static_cast<size_t>(g_nameCount));
    StoreName(&g_names[g_nameCount - 1], name);
    // With two names known, a third new one gets position 2 and id 100002.
    return VARIABLE_ID_USER_BASE + g_nameCount - 1;
}

int32_t Code_Variable_GetId(const char* name)
{
    int32_t builtin = BuiltinVariable_Find(name);
    if (builtin >= 0)
        return builtin;
    return Code_Variable_Add(name);
}

const char* Code_Variable_GetName(int32_t id)
{
    if (id < VARIABLE_ID_USER_BASE)
        return BuiltinVariable_GetName(id);
    int32_t position = id - VARIABLE_ID_USER_BASE;
    if (position >= g_nameCount || g_names[position] == nullptr)
        return "<unknown variable>";
    // Growing the table moves only the pointers, not the texts, so a returned name outlasts later
    // additions.
    return g_names[position];
}

int32_t Code_Variable_Count()
{
    return g_nameCount;
}

void Code_Variable_Free() {}

void RegisterBuiltinVariable(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter)
{
    if (g_builtinCount >= BUILTIN_VARIABLE_MAX) {
        ShowMessageBox("INTERNAL ERROR: Adding too many variables");
        return;
    }
    // Registration order decides the id. A name registered twice takes two entries, and
    // BuiltinVariable_Find answers the first.
    BuiltinVariableEntry& entry = g_builtins[g_builtinCount++];
    StoreName(&entry.name, name);
    entry.getter = getter;
    entry.setter = setter;
    // SetVariable checks only this flag before calling the setter, so it must be true only with a
    // setter present.
    entry.settable = setter != nullptr;
}

int32_t BuiltinVariable_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < g_builtinCount; i++)
        if (g_builtins[i].name != nullptr && std::strcmp(g_builtins[i].name, name) == 0)
            return i;
    return -1;
}

const char* BuiltinVariable_GetName(int32_t index)
{
    if (index < 0 || index >= g_builtinCount || g_builtins[index].name == nullptr)
        return "<unknown built-in variable>";
    return g_builtins[index].name;
}

const BuiltinVariableEntry* BuiltinVariable_Get(int32_t index)
{
    if (index < 0 || index >= g_builtinCount)
        return nullptr;
    return &g_builtins[index];
}

int32_t BuiltinVariable_Count()
{
    return g_builtinCount;
}

void BuiltinVariable_Free()
{
    for (BuiltinVariableEntry& entry : g_builtins) {
        FreeMemory(entry.name);
        // Resetting the entry clears its name pointer, so a later registration does not take the
        // freed block for one it can reuse.
        entry = BuiltinVariableEntry{};
    }
    g_builtinCount = 0;
}
