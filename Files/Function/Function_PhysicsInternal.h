// What the physics built-ins of this folder share: the argument readers,
// the current room's world and the check of numbers before the library.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_LooseArgs.h"

#include <cstdint>

class CPhysicsWorld;

namespace physics_builtin {

/// A flag argument: true when the number is greater than 0.5.
inline bool Flag(int argc, const ScriptValue* args, int index)
{
    return LooseReal(argc, args, index) > 0.5;
}

/// A rounded flag: rounded first, then compared with 0.5.
inline bool RoundedFlag(int argc, const ScriptValue* args, int index)
{
    return LooseInt(argc, args, index) > 0;
}

/// Flags and type masks: rounded, kept as their 32 bits.
inline uint32_t Bits(int argc, const ScriptValue* args, int index)
{
    return static_cast<uint32_t>(LooseInt(argc, args, index));
}

/// Arguments first .. first + count - 1 are finite numbers; otherwise
/// "b2IsValid(value) " is reported and the answer is false.
bool FiniteArgs(int argc, const ScriptValue* args, int first, int count);

/// The world, or null after reporting "<name>() The current room does not
/// have a physics world representation".
CPhysicsWorld* WorldOrReport(const char* name);

} // namespace physics_builtin
