// Global variables: one variable list for the whole game, with a defined
// flag per user variable position (set once the global was defined).
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CVariableList;
class IBuffer;
struct VariableNode;

/// Size of the defined-flag array of a fresh game.
constexpr int32_t GLOBAL_DEFINED_START = 10000;
/// Growth step of the defined-flag array.
constexpr int32_t GLOBAL_DEFINED_STEP = 1000;

/// The globals (null before the first game is prepared).
extern CVariableList* GlobalVariables;

/// Fresh empty globals and GLOBAL_DEFINED_START cleared defined flags.
void CreateGlobalVariables();
bool GetGlobalVariable(int32_t id, int32_t arrayIndex, ScriptValue* out);
void SetGlobalVariable(int32_t id, int32_t arrayIndex, ScriptValue* value);
/// The defined flag of a user variable id (false outside the array).
bool Global_IsDefined(int32_t id);
/// The globals' node for a user variable id, marking it defined (the
/// array grows in steps of 1,000); null for ids below 100,000.
VariableNode* Global_FindOrAdd(int32_t id);
/// Size of the defined-flag array.
int32_t Global_DefinedSize();
/// Makes the defined-flag array exactly `size` flags (0 frees it); flags
/// that come into use read as not defined.
void Global_SetDefinedSize(int32_t size);
/// Sets the defined flag of a user variable id inside the array.
void Global_SetDefined(int32_t id, bool defined);
/// Frees the built-in variable table, the globals and the defined flags.
void FreeVariables();
