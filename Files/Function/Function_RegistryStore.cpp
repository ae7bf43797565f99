/*
 * Connects the registry built-ins to a store that holds text under names. Numbers pass through it
 * as text: they are formatted when written and parsed when read, so a value can be written as a
 * Real and read as a String, or the other way round. The forms with an explicit key never reach
 * the store.
 */
#include "Files/Function/Function_RegistryStore.h"

#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_RegistryStore.h"

#include <cstdio>
#include <cstdlib>

void F_RegistryWriteString(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    RegistryStore_Write(LooseText(argc, args, 0), LooseText(argc, args, 1));
}

void F_RegistryWriteReal(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    if (name == nullptr)
        return;
    // "%f" of the largest doubles takes a little over 300 characters.
    char text[400];
    // "%f" keeps six decimals, so 0.1234567 is stored as "0.123457" and reads back as that.
    std::snprintf(text, sizeof text, "%f", LooseReal(argc, args, 1));
    RegistryStore_Write(name, text);
}

void F_RegistryReadString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* value = RegistryStore_Read(LooseText(argc, args, 0));
    *result = MakeString(value != nullptr ? value : "");
}

void F_RegistryReadReal(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // atof gives 0 for text that does not start with a number, the same answer as for a missing
    // name.
    const char* value = RegistryStore_Read(LooseText(argc, args, 0));
    *result = MakeReal(value != nullptr ? std::atof(value) : 0.0);
}

void F_RegistryExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(RegistryStore_Contains(LooseText(argc, args, 0)) ? 1 : 0);
}

void F_RegistryIgnored(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}

void F_RegistryReadStringExt(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeString("");
}

void F_RegistryZeroExt(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(0);
}
