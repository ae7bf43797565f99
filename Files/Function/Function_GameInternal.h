// Argument readers and result writers of the "Game.." built-ins.
//
// These built-ins read their arguments as numbers without a kind check: a
// missing argument or one that is not a number reads as 0. Integers are
// rounded to the nearest (halves to even), flags are true at 0.5 or more,
// coordinates become single-precision reals: the shared loose readers'
// rules, under the short names these files use.
#pragma once

#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Variable_Access.h"

#include <cstdint>

namespace game_args {

/// No instance: the answer of a query that finds nothing.
constexpr double NOONE = -4.0;

inline int32_t Int(int argc, const ScriptValue* args, int index)
{
    return LooseInt(argc, args, index);
}

inline int32_t Truncated(int argc, const ScriptValue* args, int index)
{
    return LooseTruncated(argc, args, index);
}

inline bool Flag(int argc, const ScriptValue* args, int index)
{
    return LooseFlag(argc, args, index);
}

inline float Float(int argc, const ScriptValue* args, int index)
{
    return LooseFloat(argc, args, index);
}

/// The instance's id, or noone.
inline void SetInstance(ScriptValue* result, const CInstance* instance)
{
    *result = MakeReal(instance != nullptr ? instance->id : NOONE);
}

inline void SetFlag(ScriptValue* result, bool flag)
{
    SetFlagResult(result, flag);
}

/// Self (-1) and other (-2) as the ids of those instances when they are
/// there; any other target as it is.
inline int32_t SelfOrOtherAsId(int32_t target, CInstance* self, CInstance* other)
{
    if (target == TARGET_SELF && self != nullptr)
        return self->id;
    if (target == TARGET_OTHER && other != nullptr)
        return other->id;
    return target;
}

} // namespace game_args
