// The one entry through which the engine runs a code object for an
// instance: its compiled routine, else its byte code, else its constant.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstddef>
#include <cstdint>

class CCode;
class CInstance;

/// Runs `code` for self and other. True on success.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);
/// Code_Execute; a failure is reported as a non-fatal error (events).
bool Code_ExecuteAndReport(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);
/// Code_Execute; a failure leaves the String "ERROR" in the result (scripts
/// and extension functions).
bool Code_ExecuteValue(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);

/// Script calls and code runs that may be active inside one another (a
/// script calling a script, an event performed from running code), counted
/// alike by the byte-code machine and the tree interpreter. One more is
/// refused with the fatal error CODE_CALL_DEPTH_TEXT.
constexpr int32_t CODE_MAX_CALL_DEPTH = 4096;
/// The printf format of that error; its argument is CODE_MAX_CALL_DEPTH.
constexpr char CODE_CALL_DEPTH_TEXT[] = "Call depth limit reached: code nested more than %d calls deep";
/// The fatal error when nesting deeper would leave less than
/// CODE_STACK_RESERVE bytes of the machine stack (code that takes unusual
/// room on each level meets it before the count).
constexpr char CODE_STACK_DEPTH_TEXT[] = "Call depth limit reached: code nested too deeply for the machine stack";
constexpr size_t CODE_STACK_RESERVE = 512 * 1024;

/// True when less than CODE_STACK_RESERVE bytes of the calling thread's
/// stack are left below the caller: room kept for what a built-in or an
/// error report needs at the deepest level.
bool Code_StackLow();
