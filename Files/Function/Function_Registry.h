// Registration of the built-in function groups.
//
// Every family of built-ins has one registration table (in Registry/) that
// lists its names in the fixed order that gives them their ids. A row whose
// routine is not written yet points at a placeholder that answers the
// family's neutral result; writing the real routine changes the row's
// routine only, never the order, so ids do not move.
#pragma once

#include "Files/Code/Code_Function.h"

#include <cstddef>
#include <cstdint>

/// One row of a registration table.
struct BuiltinRow
{
    const char* name;
    BuiltinRoutine routine;
    int32_t argCount; // -1: any number
};

/// Registers every built-in group in the fixed order that gives the
/// built-ins their ids, writing each group's name on the DebugConsole
/// before it (no line breaks between them), then "Fini\n".
void InitKVLFunctions();

/// Registers `count` rows in order.
void RegisterBuiltinRows(const BuiltinRow* rows, size_t count);

template <size_t N> void RegisterBuiltinRows(const BuiltinRow (&rows)[N])
{
    RegisterBuiltinRows(rows, N);
}

// Placeholders for built-ins whose routine is not written yet. Each leaves
// the neutral result the built-in gives when it cannot do its work.

/// Answers the Real 0.
void F_Placeholder_Zero(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// Answers the Real -1.
void F_Placeholder_MinusOne(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// Answers the empty String.
void F_Placeholder_EmptyString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// Leaves the result Undefined (built-ins without a result).
void F_Placeholder_None(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// Answers the Real -4 (noone): the neutral result of the queries that
/// name an instance.
void F_Placeholder_Noone(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// Answers a String without text.
void F_Placeholder_NullString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// Answers a Pointer without address.
void F_Placeholder_NullPointer(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// Answers the Int64 -1.
void F_Placeholder_Int64MinusOne(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
