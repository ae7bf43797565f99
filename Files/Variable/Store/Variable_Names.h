// Variable names and ids. Ids below 10,000 are built-in variables (their
// index in the built-in variable table); user variable names get ids from
// 100,000 up, in the order they are first seen. Every id from 10,000 up is
// treated as a user variable.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CInstance;

constexpr int32_t VARIABLE_ID_USER_BASE = 100000;
constexpr int32_t VARIABLE_ID_BUILTIN_LIMIT = 10000;
/// Most entries the built-in variable table holds.
constexpr int32_t BUILTIN_VARIABLE_MAX = 500;

/// The id of a user variable name, adding the name when it is new.
int32_t Code_Variable_Add(const char* name);
/// The id of a known user variable name, or -1.
int32_t Code_Variable_Find(const char* name);
/// The built-in variable's index when the name is one, else Code_Variable_Add.
int32_t Code_Variable_GetId(const char* name);
/// The name of any variable id ("<unknown variable>" or
/// "<unknown built-in variable>" when there is none).
const char* Code_Variable_GetName(int32_t id);
/// Number of user variable names.
int32_t Code_Variable_Count();
/// The name table lives to the end of the process: nothing to do.
void Code_Variable_Free();

/// Reads a built-in variable of `self` (or its element) into `out`.
using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue* out);
/// Writes a built-in variable of `self`; false when the value is refused.
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue* value);

struct BuiltinVariableEntry
{
    char* name = nullptr; // engine block
    BuiltinVariableGetter getter = nullptr;
    BuiltinVariableSetter setter = nullptr;
    bool settable = false;
};

/// Adds the next built-in variable; its index is its id. A 501st variable
/// is refused with a message box.
void RegisterBuiltinVariable(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
/// Index of the first built-in variable with exactly this name, or -1.
int32_t BuiltinVariable_Find(const char* name);
/// The name of a built-in variable, or "<unknown built-in variable>".
const char* BuiltinVariable_GetName(int32_t index);
/// The entry of a built-in variable index, or null.
const BuiltinVariableEntry* BuiltinVariable_Get(int32_t index);
/// Number of built-in variables.
int32_t BuiltinVariable_Count();
/// Frees the built-in variable names and empties the table.
void BuiltinVariable_Free();
