// The event, variable-by-name and debug-output built-ins. They are thin:
// events run through the event dispatch, variables through the variable
// access, and text goes to the OutputConsole. None checks its argument
// count or kinds; a missing number reads as 0.
//
// Variables by name reach the variables the runtime keeps by name: the
// globals' list and the variable list of an instance that has one. The
// compiled game's own variables live in numbered slots that no name leads
// to, so these built-ins neither see nor change them: for an instance that
// keeps slots the exists forms answer 0, the get forms 0 and the set forms
// do nothing.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>

/// The largest row or column index the array forms take.
constexpr int32_t VARIABLE_ARRAY_INDEX_MAX = 31999;

#define QUOR_EVENT_BUILTIN(name)                                                                                       \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// event_perform(type, number): that event of self's object (or the
/// nearest ancestor that has it).
QUOR_EVENT_BUILTIN(F_EventPerform);
/// event_user(n): other event n + 10 of self's object.
QUOR_EVENT_BUILTIN(F_EventUser);
/// event_perform_object(object, type, number): the event as the given
/// object (or its nearest ancestor) defines it, for self and other.
QUOR_EVENT_BUILTIN(F_EventPerformObject);
/// event_inherited(): the running event as the parent of the object whose
/// handler runs defines it (or the parent's nearest ancestor); nothing
/// outside an event or without a parent.
QUOR_EVENT_BUILTIN(F_EventInherited);

// variable_global_* and variable_local_* (self's variables): the name as a
// String (any other kind: the call does nothing, exists answers 0); array
// indexes rounded, and an index above VARIABLE_ARRAY_INDEX_MAX reports
// "Array index >= 32000" (not fatal) and does nothing; a new name is added
// to the name table. The value to set is the last argument.
QUOR_EVENT_BUILTIN(F_VariableGlobalExists);
QUOR_EVENT_BUILTIN(F_VariableGlobalGet);
QUOR_EVENT_BUILTIN(F_VariableGlobalArrayGet);
QUOR_EVENT_BUILTIN(F_VariableGlobalArray2Get);
QUOR_EVENT_BUILTIN(F_VariableGlobalSet);
QUOR_EVENT_BUILTIN(F_VariableGlobalArraySet);
QUOR_EVENT_BUILTIN(F_VariableGlobalArray2Set);
QUOR_EVENT_BUILTIN(F_VariableLocalExists);
QUOR_EVENT_BUILTIN(F_VariableLocalGet);
QUOR_EVENT_BUILTIN(F_VariableLocalArrayGet);
QUOR_EVENT_BUILTIN(F_VariableLocalArray2Get);
QUOR_EVENT_BUILTIN(F_VariableLocalSet);
QUOR_EVENT_BUILTIN(F_VariableLocalArraySet);
QUOR_EVENT_BUILTIN(F_VariableLocalArray2Set);

/// show_debug_message(value): the value as text and a line end on the
/// OutputConsole (a String's text as it is).
QUOR_EVENT_BUILTIN(F_ShowDebugMessage);
/// show_debug_overlay(flag): with one Real, sets (above 0.5) or clears the
/// timing-overlay bit of the debug-display flags; other calls do nothing.
QUOR_EVENT_BUILTIN(F_ShowDebugOverlay);
