// Shared by the files of the built-in variables: their row tables and the
// value rules every getter and setter follows.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Variable/Store/Variable_Names.h"

#include <cstddef>
#include <cstdint>

/// One built-in variable: its name and accessors (no setter: read-only).
struct BuiltinVariableRow
{
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};

/// The rows one family file defines, in any order; the registration takes
/// them by name in id order.
struct BuiltinVariableFamily
{
    const BuiltinVariableRow* rows;
    int32_t count;
};

template <size_t N> BuiltinVariableFamily FamilyOf(const BuiltinVariableRow (&rows)[N])
{
    return {rows, static_cast<int32_t>(N)};
}

BuiltinVariableFamily InstanceVariableRows();
BuiltinVariableFamily PhysicsVariableRows();
BuiltinVariableFamily RoomVariableRows();
BuiltinVariableFamily GlobalVariableRows();
BuiltinVariableFamily OSVariableRows();

// ---------------------------------------------------------------------------
// Value rules
// ---------------------------------------------------------------------------

/// Sets `out` (released first) to a Real.
void SetRealResult(ScriptValue* out, double value);
/// Sets `out` (released first) to a String holding a copy of `text` (null
/// gives a null text).
void SetStringResult(ScriptValue* out, const char* text);

/// The assigned value as a number: Real, Int32 and Int64 pass. Any other
/// kind is reported as a non-fatal error naming the variable whose setter
/// this is, and the answer is false.
bool AssignedReal(const ScriptValue* value, BuiltinVariableSetter setter, double* out);
/// The assigned value's text (null allowed): only a String passes; other
/// kinds are reported as above.
bool AssignedText(const ScriptValue* value, BuiltinVariableSetter setter, const char** out);

/// A getter of a number the engine keeps in a global of its own, widened
/// to a Real.
template <auto* Value> bool GV_Value(CInstance*, int32_t, ScriptValue* out)
{
    SetRealResult(out, static_cast<double>(*Value));
    return true;
}

/// The same for a field of a global record (a field of a field, and so on,
/// for records within it).
template <auto* Record, auto... Fields> bool GV_Member(CInstance*, int32_t, ScriptValue* out)
{
    SetRealResult(out, static_cast<double>(((*Record).*....*Fields)));
    return true;
}

/// A getter of a constant.
template <int Number> bool GV_Constant(CInstance*, int32_t, ScriptValue* out)
{
    SetRealResult(out, Number);
    return true;
}

/// A flag from an assigned number: set when the value rounded to the
/// nearest whole number (halves to even) is above 0.5.
bool RoundedFlag(double value);
