// Access to the variables of an instance, and to a variable or slot of
// every instance a target names.
//
// Targets: -3 all instances of the current room; 0 to 99,999 an object's
// instances (with those of its descendants); 100,000 and up one instance
// id. Self (-1) and other (-2) never reach these: callers use their own
// instance pointers for them.
#pragma once

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Value.h"

#include <cstdint>

class CInstance;

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_INSTANCE_BASE = 100000;

/// Reads a variable of an instance: built-in ids through their getter,
/// others from the instance's variable list.
bool GetVariable(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue* out);
/// Writes a variable of an instance; false for a read-only built-in.
bool SetVariable(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue* value);

/// Reads the variable from the first usable instance of the target; false
/// (and VariableNoInstance set) when there is none.
bool GetVariableOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out);
/// Writes the variable in every usable instance of the target; reports
/// "Unable to find any instance for object index '%d'" when none was found.
bool SetVariableOnTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* value);
/// Reads slot `slot` of the first usable instance of the target.
bool GetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* out);
/// Writes slot `slot` in every usable instance of the target (silently
/// nothing when there is none).
bool SetSlotOnTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* value);
