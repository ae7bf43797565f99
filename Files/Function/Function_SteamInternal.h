// The shared first steps of the Steam built-ins: the default answer, the
// exact argument check and the layer's state, and the readers of arguments
// the check has already vouched for.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Steam/Steam_Main.h"
#include "Platform/Maths.h"

#include <cstdint>
#include <initializer_list>

/// Sets the default answer, then checks the arguments (Function_CheckArgs)
/// and the layer: true when the built-in goes on.
inline bool SteamBuiltin_Begin(ScriptValue* result, ScriptValue answer, int argc, const ScriptValue* args,
                               std::initializer_list<ValueKind> kinds)
{
    *result = answer;
    return Function_CheckArgs(argc, args, kinds) && Steam_IsInitialised();
}

/// SteamBuiltin_Begin with the answer most Steam built-ins give when they
/// cannot go on: the Real -1.
inline bool SteamBuiltin_Begin(ScriptValue* result, int argc, const ScriptValue* args,
                               std::initializer_list<ValueKind> kinds)
{
    return SteamBuiltin_Begin(result, MakeReal(-1.0), argc, args, kinds);
}

/// A checked Real rounded to the nearest integer.
inline int32_t SteamArg_Int(const ScriptValue& arg)
{
    return RoundToInt32(arg.real);
}

/// A checked Real rounded, as an unsigned 32-bit id (application and
/// account ids, ages, pages): the whole unsigned range passes; other values
/// wrap as their 32-bit integer does.
inline uint32_t SteamArg_Id(const ScriptValue& arg)
{
    const double rounded = RoundHalfEven(arg.real);
    if (rounded >= 0.0 && rounded < 4294967296.0)
        return static_cast<uint32_t>(rounded);
    return static_cast<uint32_t>(RoundToInt32(arg.real));
}

/// A checked Real as a flag: its rounded value's truth.
inline bool SteamArg_Flag(const ScriptValue& arg)
{
    return RoundToInt32(arg.real) != 0;
}

/// A checked Int64 as the library's 64-bit id or handle.
inline uint64_t SteamArg_U64(const ScriptValue& arg)
{
    return static_cast<uint64_t>(arg.i64);
}

/// A checked String's text (a null text reads as empty).
inline const char* SteamArg_Text(const ScriptValue& arg)
{
    return arg.str != nullptr ? arg.str : "";
}
