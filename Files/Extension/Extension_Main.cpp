#include "Files/Extension/Extension_Main.h"

// The package table is filled by the extension chunk reader; until game
// data is loaded there are no packages and no extension functions.

int32_t Extension_FindFunction(const char* /*name*/)
{
    return -1;
}

int32_t Extension_FunctionArgCount(int32_t /*extensionId*/)
{
    return -100;
}

void Extension_CallCompiled(int32_t /*extensionId*/, int /*argc*/, ScriptValue* /*args*/, ScriptValue* /*result*/)
{
}
