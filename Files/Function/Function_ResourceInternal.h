// Argument marks and result forms shared by the resource built-ins
// (Function_ResourceSprite, Function_ResourceBackground and
// Function_ResourceMisc). The members read their arguments as they come,
// without a count or kind check: an index is the argument's number rounded
// to the nearest integer (halves to even), a switch is on at 0.5 or more or
// only above 0.5 as each member says, and a missing argument reads as 0.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_LooseArgs.h"

/// Argument `index` as a switch that is on only above 0.5.
inline bool LooseFlagAbove(int argc, const ScriptValue* args, int index)
{
    return LooseReal(argc, args, index) > 0.5;
}

/// A name answer: a String holding a copy of `text` (a String without text
/// for null).
inline void SetTextResult(ScriptValue* result, const char* text)
{
    *result = MakeString(text);
}

/// The result made a Real while its payload stays as the caller passed it
/// (0 for a result the call prepared as Undefined).
inline void SetRealKindOnly(ScriptValue* result)
{
    if (result->Kind() == VALUE_STRING || result->Kind() == VALUE_ARRAY)
        ReleaseValue(result);
    result->kind = VALUE_REAL;
}

/// Writes the log line of a built-in this platform keeps only by name.
void Resource_LogUnsupported();
