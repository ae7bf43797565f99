// Argument readers shared by the built-in families (Files/Function and
// the built-ins of the networking and store modules).
//
// Many built-ins take their arguments as they come, without a count or kind
// check and without a report. These readers give such built-ins a defined
// answer for every call: a missing argument, or one of a kind that is not a
// number (or text), reads as 0 (or no text). A string is never read as a
// number, nor a number as a text.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Platform/Maths.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

/// Argument `index` as a number: Real, Int32 and Int64 converted; anything
/// else, or an index at or past `argc`, gives 0.
inline double LooseReal(int argc, const ScriptValue* args, int index)
{
    if (index >= argc)
        return 0.0;
    const ScriptValue& arg = args[index];
    switch (arg.Kind()) {
    case VALUE_REAL:
        return arg.real;
    case VALUE_INT32:
        return arg.i32;
    case VALUE_INT64:
        return static_cast<double>(arg.i64);
    default:
        return 0.0;
    }
}

/// Argument `index` as a number rounded to the nearest integer (halves to
/// even): ids, indexes, counts, colours.
inline int32_t LooseInt(int argc, const ScriptValue* args, int index)
{
    return RoundToInt32(LooseReal(argc, args, index));
}

/// Argument `index` as a number truncated towards zero.
inline int32_t LooseTruncated(int argc, const ScriptValue* args, int index)
{
    return TruncateToInt32(LooseReal(argc, args, index));
}

/// Argument `index` as a single-precision real.
inline float LooseFloat(int argc, const ScriptValue* args, int index)
{
    return static_cast<float>(LooseReal(argc, args, index));
}

/// Argument `index` narrowed to single precision, then rounded to the
/// nearest integer (halves to even).
inline int32_t LooseRound32(int argc, const ScriptValue* args, int index)
{
    return RoundToInt32(static_cast<double>(LooseFloat(argc, args, index)));
}

/// Argument `index` rounded down; values outside the 32-bit range (NaN
/// included) give -2147483648.
inline int32_t LooseFloor(int argc, const ScriptValue* args, int index)
{
    return TruncateToInt32(std::floor(LooseReal(argc, args, index)));
}

/// Argument `index` narrowed to single precision, then rounded down.
inline int32_t LooseFloor32(int argc, const ScriptValue* args, int index)
{
    return TruncateToInt32(static_cast<double>(std::floor(LooseFloat(argc, args, index))));
}

/// Argument `index` as a switch tested in single precision: on at 0.5 or
/// more.
inline bool LooseFlag32(int argc, const ScriptValue* args, int index)
{
    return LooseFloat(argc, args, index) >= 0.5f;
}

/// Argument `index` as a switch: on at 0.5 or more.
inline bool LooseFlag(int argc, const ScriptValue* args, int index)
{
    return LooseReal(argc, args, index) >= 0.5;
}

/// A true/false answer as the Real 1 or 0.
inline void SetFlagResult(ScriptValue* result, bool flag)
{
    *result = MakeReal(flag ? 1.0 : 0.0);
}

/// A built-in's answer as a Real.
inline void SetReal(ScriptValue* result, double value)
{
    *result = MakeReal(value);
}

/// Argument `index` as a text: a String's text (null allowed); anything
/// else, or an index at or past `argc`, gives null.
inline const char* LooseText(int argc, const ScriptValue* args, int index)
{
    if (index >= argc || args[index].Kind() != VALUE_STRING)
        return nullptr;
    return args[index].str;
}

/// True when argument `index` exists and its whole kind word (marks
/// included) is `kind`.
inline bool ArgIsKind(int argc, const ScriptValue* args, int index, uint32_t kind)
{
    return index < argc && args[index].kind == kind;
}

/// Makes `result` a new array of one row holding `count` Reals, owned by
/// the result (count 0: one empty row). The result's old value is not
/// released: callers pass a result the call prepared.
void ArrayFromReals(ScriptValue* result, const double* reals, int32_t count);

/// ArrayFromReals of a list of reals.
inline void ArrayFromReals(ScriptValue* result, std::initializer_list<double> reals)
{
    ArrayFromReals(result, reals.begin(), static_cast<int32_t>(reals.size()));
}
