// The one entry through which the engine runs a code object for an
// instance: its compiled routine, else its byte code, else its constant.
#pragma once

#include "Files/Code/Code_Value.h"

class CCode;
class CInstance;

/// Runs `code` for self and other. True on success.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);
/// Code_Execute; a failure is reported as a non-fatal error (events).
bool Code_ExecuteAndReport(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);
/// Code_Execute; a failure leaves the String "ERROR" in the result (scripts
/// and extension functions).
bool Code_ExecuteValue(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);
