// The non-fatal argument check of the built-ins that report a wrong call
// and carry on (the audio, graphics and platform-service families, among
// others), in place of the fatal argument readers of Exec_Function.h.
#pragma once

#include "Files/Code/Code_Value.h"

#include <initializer_list>

/// True when exactly `kinds.size()` arguments came and the whole kind word
/// of each equals its expected kind (VALUE_REAL, VALUE_STRING, VALUE_ARRAY,
/// VALUE_INT64, ...): an Int32 is not a Real here, and a Real carrying a
/// list or map mark is not a Real either. Otherwise reports "Illegal
/// argument count" (checked first) or "Illegal argument type" as a
/// non-fatal error (ReportError) and answers false; the built-in then does
/// nothing more. Typical use:
///     if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_STRING}))
///         return;
bool Function_CheckArgs(int argc, const ScriptValue* args, std::initializer_list<ValueKind> kinds);
