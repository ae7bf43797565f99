// Built-ins that reach outside the game's files: other programs, the
// desktop's default applications, the environment and the command line.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// execute_program(program, arguments, wait): starts the program with the
/// arguments (split at spaces outside double quotes, never given to a
/// shell), waiting for it to end when `wait` is 0.5 or more; 0, or -1 when
/// it could not be started.
void F_ExecuteProgram(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// execute_shell(file, arguments): opens the file or address with the
/// desktop's default application; 0, or -1 when that could not be started.
void F_ExecuteShell(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// environment_get_variable(name): the variable's value, or "".
void F_EnvironmentGetVariable(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// parameter_count(): the number of command-line tokens, the program first.
void F_ParameterCount(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// parameter_string(n): token n of the command line, or "" outside them.
void F_ParameterString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
