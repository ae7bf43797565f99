// Type-test and array built-ins.
//
// The type tests compare a value's whole kind word, marks included, so a
// marked value (a nested list or map of a container) passes none of them.
// The element built-ins read and write through the same routines as the
// array operators of scripts (ArrayGet, ArraySetElement): reads out of range
// give the Real 0 and fill the array-index error record, writes grow the
// array, and negative indexes store nothing.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define ARRAY_BUILTIN(name)                                                                                            \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

ARRAY_BUILTIN(F_IsReal);
ARRAY_BUILTIN(F_IsString);
ARRAY_BUILTIN(F_IsArray);
ARRAY_BUILTIN(F_IsInt64);
ARRAY_BUILTIN(F_IsInt32);
ARRAY_BUILTIN(F_IsUndefined);
ARRAY_BUILTIN(F_IsPtr);
ARRAY_BUILTIN(F_IsVec3);
ARRAY_BUILTIN(F_IsMatrix);
/// No value kind is a four-component vector: always 0.
ARRAY_BUILTIN(F_IsVec4);

ARRAY_BUILTIN(F_ArrayLength1D);
ARRAY_BUILTIN(F_ArrayLength2D);
ARRAY_BUILTIN(F_ArrayHeight2D);

ARRAY_BUILTIN(F_ArrayGet);
ARRAY_BUILTIN(F_ArraySet);
ARRAY_BUILTIN(F_ArraySetPre);
ARRAY_BUILTIN(F_ArraySetPost);
ARRAY_BUILTIN(F_ArrayGet2D);
ARRAY_BUILTIN(F_ArraySet2D);
ARRAY_BUILTIN(F_ArraySet2DPre);
ARRAY_BUILTIN(F_ArraySet2DPost);

#undef ARRAY_BUILTIN
