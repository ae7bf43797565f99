// Extension packages: bundles of functions the game data declares, reached
// from scripts as function id 500,000 plus the function's extension id.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

/// Extension id of the first function with exactly this name over the kept
/// packages, or -1.
int32_t Extension_FindFunction(const char* name);

/// Argument count of the first function with this extension id, or -100.
int32_t Extension_FunctionArgCount(int32_t extensionId);

/// Compiled code's call of an extension function: functions bound to an
/// external library are called; functions without code on this platform
/// (and unknown ids) leave the result as it was.
void Extension_CallCompiled(int32_t extensionId, int argc, ScriptValue* args, ScriptValue* result);
