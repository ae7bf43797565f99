// A built-in's routine replaced for a while: tests that watch what the game
// draws or plays put a recorder in the built-in's place, and the recorder
// usually goes on to the real routine.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <string>

namespace test {

class BuiltinSwap
{
public:
    /// Puts `routine` in the place of the built-in called `name`.
    BuiltinSwap(const char* name, BuiltinRoutine routine) : m_name(name)
    {
        for (int32_t id = 0; id < Builtin_Count() && m_original == nullptr; id++) {
            const BuiltinFunction* entry = Builtin_Get(id);
            if (entry != nullptr && m_name == entry->name)
                m_original = entry->routine;
        }
        SetBuiltinRoutine(name, routine);
    }
    ~BuiltinSwap() { SetBuiltinRoutine(m_name.c_str(), m_original); }

    BuiltinSwap(const BuiltinSwap&) = delete;
    BuiltinSwap& operator=(const BuiltinSwap&) = delete;

    /// The routine the built-in had before.
    BuiltinRoutine Original() const { return m_original; }

private:
    std::string m_name;
    BuiltinRoutine m_original = nullptr;
};

} // namespace test
