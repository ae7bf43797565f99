/*
 * Checks a built-in's arguments against a list of expected kinds, reporting a mismatch as a
 * non-fatal error, and builds script arrays from plain doubles.
 */
#include "Files/Exec/Exec_CheckArgs.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Platform/MemoryManager.h"

bool Function_CheckArgs(int argc, const ScriptValue* args, std::initializer_list<ValueKind> kinds)
{
    if (argc < 0 || static_cast<size_t>(argc) != kinds.size()) {
        ReportError("Illegal argument count", false);
        return false;
    }
    const ScriptValue* arg = args;
    for (ValueKind kind : kinds) {
        if (arg->kind != kind) {
            ReportError("Illegal argument type", false);
            return false;
        }
        arg++;
    }
    return true;
}

void ArrayFromReals(ScriptValue* result, const double* reals, int32_t count)
{
    result->kind = VALUE_ARRAY;
    result->arr = ScriptArray_New(result);
    ScriptArray* array = result->arr;
    array->rows = static_cast<ArrayRow*>(MEM_ALLOC(sizeof(ArrayRow)));
    array->rowCount = 1;
    // The array has one row even when count is zero or less, and reals is then not read. Otherwise
    // reals must hold count values, each stored as a Real element.
    if (count <= 0)
        return;
    ArrayRow& row = array->rows[0];
    row.elements = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(count)));
    row.length = count;
    for (int32_t i = 0; i < count; ++i)
        row.elements[i] = MakeReal(reals[i]);
}
