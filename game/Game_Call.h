// Calls of the compiled game besides built-ins: functions of its extension
// packages, and its own scripts, which compiled code calls as plain
// routines.
#pragma once

#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Game.h"

namespace game {

/// Calls the extension function a bound name names (an extension id) with
/// any number of arguments; answers its result (undefined when the
/// function has no code on this platform).
template <typename... Args> Value CallExtension(const Context& c, const BoundName& function, const Args&... args)
{
    Value values[] = {Value(), Value(args)...};
    ScriptValue* pointers[sizeof...(Args) + 1];
    for (size_t i = 0; i < sizeof...(Args); i++)
        pointers[i] = values[i + 1].Raw();
    Value result;
    ::CallExtension(c.self, c.other, result.Raw(), static_cast<int>(sizeof...(Args)), function.id, pointers);
    return result;
}

/// Runs a game script with the caller's self and other and any number of
/// arguments; answers what the script answered (undefined when nothing).
template <typename... Args> Value CallScript(const Context& c, ScriptRoutine script, const Args&... args)
{
    Value values[] = {Value(), Value(args)...};
    ScriptValue* pointers[sizeof...(Args) + 1];
    for (size_t i = 0; i < sizeof...(Args); i++)
        pointers[i] = values[i + 1].Raw();
    Value result;
    script(c.self, c.other, result.Raw(), static_cast<int>(sizeof...(Args)), pointers);
    return result;
}

/// A script's argument `index`; undefined when the caller gave fewer.
inline Value ScriptArgument(int argc, ScriptValue** args, int index)
{
    return argc > index ? Value::CopyOf(*args[index]) : Value();
}

/// Gives `value` to the script's caller as its result.
inline ScriptValue* ScriptResult(ScriptValue* result, const Value& value)
{
    ReleaseValue(result);
    ShareValue(result, value.Raw());
    return result;
}

} // namespace game
