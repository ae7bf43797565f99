/*
 * Registers tables of built-ins and supplies the neutral answers for rows whose routine is not
 * written yet.
 */
#include "Files/Function/Function_Registry.h"

void RegisterBuiltinRows(const BuiltinRow* rows, size_t count)
{
    // Ids follow the order of registration, so rows go in from first to last.
    for (size_t i = 0; i < count; i++)
        RegisterBuiltin(rows[i].name, rows[i].routine, rows[i].argCount, 0);
}

void F_Placeholder_Zero(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(0.0);
}

void F_Placeholder_MinusOne(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(-1.0);
}

void F_Placeholder_EmptyString(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString("");
}

void F_Placeholder_None(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
}
