/*
 * Do-nothing defaults for the code services record, so that the world can call through its
 * function pointers even when no executor has filled them in.
 */
#include "Files/Object/Object_CodeServices.h"

CCode* NullCode_FromText(const char*)
{
    return nullptr;
}

CCode* NullCode_FromIndex(int32_t)
{
    return nullptr;
}

void NullCode_Free(CCode*) {}

bool NullCode_Compile(CCode*, const char*)
{
    return false;
}

bool NullCode_Compiled(const CCode*)
{
    return false;
}

bool NullCode_Execute(CInstance*, CInstance*, CCode*, ScriptValue*)
{
    return true;
}

int32_t NullCode_Create(int32_t, bool)
{
    return -1;
}

CCode* NullCode_Get(int32_t)
{
    return nullptr;
}

CodeServicesRecord CodeServices;
