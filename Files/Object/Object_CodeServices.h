// What the world asks of the executors above it: the code objects of
// object events, timeline moments and rooms are made, compiled, run and
// freed by the executors, which the world only holds by pointer.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CCode;
class CInstance;

/// Without the executors no code object is made: null.
CCode* NullCode_FromText(const char* text);
/// Without the executors no code object is made: null.
CCode* NullCode_FromIndex(int32_t index);
/// Nothing was made, so nothing is freed.
void NullCode_Free(CCode* code);
/// Without the executors nothing compiles: false.
bool NullCode_Compile(CCode* code, const char* name);
/// Without the executors nothing is compiled: false.
bool NullCode_Compiled(const CCode* code);
/// Without the executors nothing runs: true (no error), the result
/// untouched.
bool NullCode_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);
/// Without the executors there is no code-object array: -1, no position.
int32_t NullCode_Create(int32_t index, bool expression);
/// Without the executors there is no code-object array: null.
CCode* NullCode_Get(int32_t position);

/// The code objects of the world, as the executors provide them.
struct CodeServicesRecord
{
    /// A code object of statements from source text, not compiled; owned by
    /// the caller (free it with `free`).
    CCode* (*fromText)(const char* text) = NullCode_FromText;
    /// A code object of statements bound to code entry `index` (compiled);
    /// owned by the caller.
    CCode* (*fromIndex)(int32_t index) = NullCode_FromIndex;
    /// Frees a code object made by `fromText` or `fromIndex` (null: nothing).
    void (*free)(CCode* code) = NullCode_Free;
    /// Compiles code made from text under `name`; false with the error left
    /// as the last error text (also for code already compiled).
    bool (*compile)(CCode* code, const char* name) = NullCode_Compile;
    /// Whether the code is compiled.
    bool (*compiled)(const CCode* code) = NullCode_Compiled;
    /// Runs the code (null: nothing) for self and other, reporting a failure
    /// as a non-fatal error; true on success.
    bool (*executeAndReport)(CInstance* self, CInstance* other, CCode* code, ScriptValue* result) = NullCode_Execute;
    /// Adds a code object for code entry `index` to the code-object array
    /// (Code_Create); its position.
    int32_t (*create)(int32_t index, bool expression) = NullCode_Create;
    /// The code object at a position of the array, or null.
    CCode* (*get)(int32_t position) = NullCode_Get;
};
extern CodeServicesRecord CodeServices;
