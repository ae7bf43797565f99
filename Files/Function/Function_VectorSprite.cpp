/*
 * Gives scripts access to two fields of the shared VectorSettings. Each built-in checks its
 * arguments before it touches anything, so a refused call changes neither the settings nor the
 * result.
 */
#include "Files/Function/Function_VectorSprite.h"

#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Sprite/Sprite_Vector.h"

#include <algorithm>

void F_DrawEnableSwfAa(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_CheckArgs(argc, args, {VALUE_REAL}))
        return;
    VectorSettings.antiAlias = args[0].real >= 0.5;
}

void F_DrawSetSwfAaLevel(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_CheckArgs(argc, args, {VALUE_REAL}))
        return;
    // NOTE: NaN stays out of the clamp's reach; it is taken as 0.
    const auto level = static_cast<float>(args[0].real);
    // A level of 2.5 is stored as 1 and -3 as 0.
    VectorSettings.antiAliasLevel = level >= 0.0f ? std::min(level, 1.0f) : 0.0f;
}

void F_DrawGetSwfAaLevel(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_CheckArgs(argc, args, {}))
        return;
    *result = MakeReal(static_cast<double>(VectorSettings.antiAliasLevel));
}
