// The built-in function table and its calling forms.
//
// Every built-in has an id: its index in the table, fixed by the order of
// registration for the whole run. Compiled game code calls built-ins by the
// ids its bound names received at load; scripts and extension functions
// share the same id space (see FUNCTION_ID_*).
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CInstance;

/// The form of every built-in: sets `result` (Undefined on entry) from the
/// `argc` arguments, which are borrowed copies it must neither release nor
/// keep.
using BuiltinRoutine = void (*)(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

/// Longest built-in name (without its terminator).
constexpr int BUILTIN_NAME_MAX = 63;

/// One entry of the built-in function table.
struct BuiltinFunction
{
    char name[BUILTIN_NAME_MAX + 1];
    BuiltinRoutine routine;
    int32_t argCount;  // -1: any number
    uint8_t reserved;  // kept from registration, not read here
    int32_t callCount; // -1 at registration; counted by the tree interpreter
};

/// Function ids: one space for built-ins, scripts and extension functions.
constexpr int32_t FUNCTION_ID_NONE = -1;
constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_SCRIPT_EXECUTE = 499999;
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;

/// Number of registered built-ins (ids 0 .. count - 1).
int32_t Builtin_Count();

/// The entry of a built-in id, or null when the id is not in the table.
const BuiltinFunction* Builtin_Get(int32_t id);

/// Appends a built-in (duplicates are allowed; lookups find the first).
/// The table grows 500 entries at a time. Returns the new count.
int32_t RegisterBuiltin(const char* name, BuiltinRoutine routine, int32_t argCount, uint8_t reserved);

/// Replaces the routine of the first built-in with that exact name.
void SetBuiltinRoutine(const char* name, BuiltinRoutine routine);

/// The id a script name calls: a script, else an extension function, else
/// (when scripts are not compiled routines) script_execute's 499,999, else
/// a built-in. False and FUNCTION_ID_NONE when the name is unknown.
bool FindFunctionId(const char* name, int32_t* id);

/// Argument count of a function id: -1 for any (scripts), -100 for an
/// unknown id.
int32_t FunctionArgCount(int32_t id);

/// Compiled code's call of built-in `index`: releases `result`, names the
/// built-in, and calls it with borrowed 16-byte copies of the arguments.
/// An index outside the table (an unresolved name) is reported and answers
/// Real 0 without calling anything. Returns `result`.
ScriptValue* CallBuiltin(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t index,
                         ScriptValue** args);

/// Counts one call of built-in `id` by the tree interpreter (ids outside
/// the table are ignored).
void Builtin_CountCall(int32_t id);
/// Sets the call counter of built-in `id`.
void Builtin_SetCallCount(int32_t id, int32_t count);

/// Empties the table (shutdown).
void FreeBuiltins();

// ---------------------------------------------------------------------------
// Argument readers: a wrong kind is a fatal run-time error naming the
// built-in and the argument's position (counting from 1).
// ---------------------------------------------------------------------------

double ArgAsReal(const ScriptValue* args, int index);
int32_t ArgAsInt32(const ScriptValue* args, int index);
int64_t ArgAsInt64(const ScriptValue* args, int index);
/// The argument as a 32-bit pointer value: a Real truncated, an Int64's
/// low 32 bits, an Int32 or a Pointer as it is; any other kind reports and
/// answers HANDLE_INVALID (-1). The answer is a number, never an address:
/// what it names is found through Handle_Get (or ArgAsHandle), or, where a
/// built-in also takes ids, by comparing it with them.
ScriptHandle ArgAsPointer(const ScriptValue* args, int index);
/// The target of the live handle of `kind` that the argument holds (read
/// as ArgAsPointer reads it, reporting the same wrong kinds); null for
/// anything else: a made-up number, a freed handle, a handle of another
/// kind. The built-in reports the refusal in its own words.
void* ArgAsHandle(const ScriptValue* args, int index, HandleKind kind);
/// Only a String passes (its text, null allowed); otherwise null.
const char* ArgAsString(const ScriptValue* args, int index);
