/*
 * Lets scripts start programs, open files through the desktop, and read the environment and the
 * command line. Text arguments come through LooseText, which can give null, so the routines test
 * for null where they use the text themselves. The two starting routines put 0 in the result first
 * and change it to -1 only on failure.
 */
#include "Files/Function/Function_Program.h"

#include "Files/Code/Code_Console.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_Program.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/System/System.h"
#include "Platform/CommandLine.h"
#include "Platform/Maths.h"

void F_ExecuteProgram(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    const char* program = LooseText(argc, args, 0);
    bool wait = LooseReal(argc, args, 2) >= 0.5;
    if (!ExecuteProgram(program, LooseText(argc, args, 1), GetWorkingFolder(), wait)) {
        // "%s" must not be given a null pointer, so a missing program name is logged as empty
        // text.
        DebugConsole->Output("Cannot execute %s\n", program != nullptr ? program : "");
        *result = MakeReal(-1);
    }
}

void F_ExecuteShell(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    const char* file = LooseText(argc, args, 0);
    // Without a file there is nothing to open: the result stays 0 and nothing is logged.
    if (file == nullptr || file[0] == '\0')
        return;
    if (!ShellOpen(file, LooseText(argc, args, 1), GetWorkingFolder())) {
        DebugConsole->Output("Cannot execute %s\n", file);
        *result = MakeReal(-1);
    }
}

void F_EnvironmentGetVariable(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    const char* value = name != nullptr ? System_GetEnvironment(name) : nullptr;
    *result = MakeString(value != nullptr ? value : "");
}

void F_ParameterCount(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(static_cast<double>(ParameterStrings.size()));
}

void F_ParameterString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    int32_t index = RoundToInt32(LooseReal(argc, args, 0));
    // With 3 tokens, 0 to 2 pass the test, while -1 and 3 answer "".
    bool inside = index >= 0 && static_cast<size_t>(index) < ParameterStrings.size();
    *result = MakeString(inside ? ParameterStrings[static_cast<size_t>(index)].c_str() : "");
}
