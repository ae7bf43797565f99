// The byte-code machine's part of an error report: where the running code
// stands, its call stack and its variables. The wiring puts these in the
// report's lookups (ErrorLookups in Files/Code/Code_Error.h).
#pragma once

#include <cstdint>

class TErrStreamConsole;
class tagIConsole;

/// ErrorLookups.runningCode for the byte-code machine: the place of
/// Exec.CurrentVmContext's code (with its line and line text when the code has
/// debug information) and its callers, innermost first. A chain longer
/// than VM_ERROR_STACK_CALLERS_MAX callers shows its innermost and
/// outermost callers around one line that counts the others. The action
/// number comes from the current code's name and then each caller's that
/// is an object event's code ("kvl_Object..." ending in the number).
void VmError_RunningCode(TErrStreamConsole* place, TErrStreamConsole* stack, int32_t* actionNumber);

/// ErrorLookups.printRunningVariables for the byte-code machine: the local
/// variables of Exec.CurrentVmContext's code and its self instance's variables.
void VmError_PrintVariables(tagIConsole* console);

/// Callers a report's stack lists at most.
constexpr int32_t VM_ERROR_STACK_CALLERS_MAX = 20;
