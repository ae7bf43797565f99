/*
 * Keeps the table of built-in functions, resolves function names to ids and calls built-ins with
 * their arguments. A built-in's id is its index in the table, while scripts and extension
 * functions get ids above their own base values. CallBuiltin records the routine's name before
 * running it, and the ArgAs readers, which routines use to convert their arguments, rely on that
 * name when they report a wrong kind.
 */
#include "Files/Exec/Exec_Function.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t TABLE_GROWTH = 500;
// Arguments of one call live on the stack up to this count.
constexpr int STACK_ARGUMENTS = 16;

BuiltinFunction* g_builtins = nullptr;
int32_t g_builtinCount = 0;
int32_t g_builtinCapacity = 0;

int32_t FindBuiltinIndex(const char* name)
{
    // The first match wins, so a second registration under the same name is not found by name.
    for (int32_t i = 0; i < g_builtinCount; i++)
        if (std::strcmp(g_builtins[i].name, name) == 0)
            return i;
    return -1;
}

// Reports a wrong argument kind as the fatal error of the reader's row.
void ReportArgumentKind(int index, const char* expecting)
{
    RunError("%s argument %d incorrect type expecting a %s", ScriptError.CurrentBuiltinName, index + 1, expecting);
}

} // namespace

int32_t Builtin_Count()
{
    return g_builtinCount;
}

void Builtin_CountCall(int32_t id)
{
    if (id >= 0 && id < g_builtinCount)
        g_builtins[id].callCount++;
}

void Builtin_SetCallCount(int32_t id, int32_t count)
{
    if (id >= 0 && id < g_builtinCount)
        g_builtins[id].callCount = count;
}

const BuiltinFunction* Builtin_Get(int32_t id)
{
    if (id < 0 || id >= g_builtinCount)
        return nullptr;
    return &g_builtins[id];
}

int32_t RegisterBuiltin(const char* name, BuiltinRoutine routine, int32_t argCount, uint8_t reserved)
{
    // Growing may move the table, so a pointer from Builtin_Get must not be kept across a
    // registration.
    if (g_builtinCount >= g_builtinCapacity) {
        g_builtinCapacity += TABLE_GROWTH;
        MEM_REALLOC_REF(g_builtins, sizeof(BuiltinFunction) * static_cast<size_t>(g_builtinCapacity));
    }
    BuiltinFunction& entry = g_builtins[g_builtinCount++];
    std::snprintf(entry.name, sizeof entry.name, "%s", name != nullptr ? name : "");
    entry.routine = routine;
    entry.argCount = argCount;
    entry.reserved = reserved;
    // Counting starts below zero: unless Builtin_SetCallCount comes first, one Builtin_CountCall
    // brings this to 0.
    entry.callCount = -1;
    // This is the new count, not the id: the first registration returns 1 and has id 0.
    return g_builtinCount;
}

void SetBuiltinRoutine(const char* name, BuiltinRoutine routine)
{
    int32_t index = FindBuiltinIndex(name);
    if (index >= 0)
        g_builtins[index].routine = routine;
}

bool FindFunctionId(const char* name, int32_t* id)
{
    *id = FUNCTION_ID_NONE;
    if (name == nullptr || name[0] == '\0')
        return false;

    // The order decides which function a shared name means: a script hides an extension function,
    // and both hide a built-in.
    int32_t script = Script_Find(name);
    if (script >= 0) {
        *id = FUNCTION_ID_SCRIPT_BASE + script;
        return true;
    }
    int32_t extension = Extension_FindFunction(name);
    if (extension >= 0) {
        *id = FUNCTION_ID_EXTENSION_BASE + extension;
        return true;
    }
    // In compiled mode this name gets no special id and is looked up in the table like the others.
    if (!CompiledCodeMode && std::strcmp(name, "script_execute") == 0) {
        *id = FUNCTION_ID_SCRIPT_EXECUTE;
        return true;
    }
    int32_t builtin = FindBuiltinIndex(name);
    if (builtin >= 0) {
        *id = builtin;
        return true;
    }
    return false;
}

int32_t FunctionArgCount(int32_t id)
{
    // The highest range is tested first, because extension ids would also pass the script test.
    if (id >= FUNCTION_ID_EXTENSION_BASE)
        return Extension_FunctionArgCount(id - FUNCTION_ID_EXTENSION_BASE);
    if (id >= FUNCTION_ID_SCRIPT_BASE)
        return -1;
    if (id >= 0 && id < g_builtinCount)
        return g_builtins[id].argCount;
    return -100;
}

ScriptValue* CallBuiltin(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t index,
                         ScriptValue** args)
{
    // This happens before the arguments are read, so result must not be one of the slots in args.
    ReleaseValue(result);
    // An unresolved name binds -1; indexing the table with it would read
    // outside it, so the call is refused with a report instead.
    if (index < 0 || index >= g_builtinCount || g_builtins[index].routine == nullptr) {
        ReportError("Call of an unknown built-in function", false);
        *result = MakeReal(0.0);
        return result;
    }

    BuiltinFunction& entry = g_builtins[index];
    ScriptError.CurrentBuiltinName = entry.name;

    // Borrowed copies: 16 bytes each, no text duplicated, no count changed.
    ScriptValue stackArgs[STACK_ARGUMENTS];
    ScriptValue* copies = stackArgs;
    // 16 arguments still fit on the stack; 17 take a heap block. It needs no clearing, as the loop
    // fills all argc elements.
    if (argc > STACK_ARGUMENTS)
        copies = static_cast<ScriptValue*>(MEM_ALLOC_NOZERO(sizeof(ScriptValue) * static_cast<size_t>(argc)));
    for (int i = 0; i < argc; i++)
        copies[i] = *args[i];

    entry.routine(result, self, other, argc, copies);

    // Only the block is freed. The values in it are borrowed, so neither this function nor the
    // routine may release them.
    if (copies != stackArgs)
        FreeMemory(copies);
    return result;
}

void FreeBuiltins()
{
    FreeMemory(g_builtins);
    g_builtins = nullptr;
    // Zeroing count and capacity makes lookups fail cleanly and lets a later RegisterBuiltin
    // allocate afresh.
    g_builtinCount = 0;
    g_builtinCapacity = 0;
}

double ArgAsReal(const ScriptValue* args, int index)
{
    const ScriptValue& arg = args[index];
    switch (arg.Kind()) {
    case VALUE_REAL:
        return arg.real;
    case VALUE_INT64:
        // A double holds integers exactly only up to 2^53, so larger values may be rounded.
        return static_cast<double>(arg.i64);
    case VALUE_INT32:
        return arg.i32;
    default:
        ReportArgumentKind(index, "Number");
        return 0.0;
    }
}

int32_t ArgAsInt32(const ScriptValue* args, int index)
{
    const ScriptValue& arg = args[index];
    switch (arg.Kind()) {
    case VALUE_REAL:
        // Written as a negated range so that NaN, which fails both comparisons, also gives
        // INT32_MIN. The bounds allow for truncation: 2147483647.9 passes and becomes 2147483647.
        if (!(arg.real > -2147483649.0 && arg.real < 2147483648.0))
            return INT32_MIN;
        return static_cast<int32_t>(arg.real);
    case VALUE_INT64:
        // Keeps the low 32 bits instead of clamping, so 4294967297 becomes 1.
        return static_cast<int32_t>(static_cast<uint32_t>(arg.i64));
    case VALUE_INT32:
        return arg.i32;
    default:
        ReportArgumentKind(index, "Number");
        return 0;
    }
}

int64_t ArgAsInt64(const ScriptValue* args, int index)
{
    const ScriptValue& arg = args[index];
    switch (arg.Kind()) {
    case VALUE_REAL:
        return TruncateToInt64(arg.real);
    case VALUE_INT64:
        return arg.i64;
    case VALUE_INT32:
        return arg.i32;
    default:
        ReportArgumentKind(index, "Number");
        return 0;
    }
}

ScriptHandle ArgAsPointer(const ScriptValue* args, int index)
{
    const ScriptValue& arg = args[index];
    switch (arg.Kind()) {
    case VALUE_REAL:
        // Going through 64 bits keeps the upper half of the 32-bit range usable: 4294967295.0 and
        // -1.0 give the same handle.
        return static_cast<ScriptHandle>(static_cast<uint32_t>(TruncateToInt64(arg.real)));
    case VALUE_INT64:
        return static_cast<ScriptHandle>(static_cast<uint32_t>(arg.i64));
    case VALUE_INT32:
        return arg.i32;
    case VALUE_PTR:
        return arg.handle;
    default:
        ReportArgumentKind(index, "Number or Pointer");
        return HANDLE_INVALID;
    }
}

void* ArgAsHandle(const ScriptValue* args, int index, HandleKind kind)
{
    return Handle_Get(ArgAsPointer(args, index), kind);
}

const char* ArgAsString(const ScriptValue* args, int index)
{
    const ScriptValue& arg = args[index];
    // Numbers are not converted to text here. The returned pointer belongs to the argument and is
    // good only as long as that value lives.
    if (arg.Kind() == VALUE_STRING)
        return arg.str;
    ReportArgumentKind(index, "String");
    return nullptr;
}
