// Helpers of the built-in variable tests: the table registered for the
// life of a fixture, and reads and writes by name.
#pragma once

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Value.h"
#include "Files/Physics/Physics_Variables.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_Builtin.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace test {

/// Registers the built-in variables (and resets their run state) for the
/// life of the object.
class BuiltinTable
{
public:
    BuiltinTable() { RegisterBuiltinVariables(); }
    ~BuiltinTable()
    {
        BuiltinVariable_Free();
        BuiltinRunState_Reset();
        BuiltinVariableServices = BuiltinVariableServicesRecord{};
        PhysicsVariableServices = PhysicsVariableServicesRecord{};
    }
    BuiltinTable(const BuiltinTable&) = delete;
    BuiltinTable& operator=(const BuiltinTable&) = delete;
};

/// The id of a built-in variable (a failed expectation when there is none).
inline int32_t BuiltinId(const std::string& name)
{
    int32_t id = BuiltinVariable_Find(name.c_str());
    EXPECT_GE(id, 0) << "no built-in variable " << name;
    return id;
}

/// Reads a built-in variable; the getter's answer goes to `ok`.
inline ScriptValue ReadVariable(CInstance* self, const std::string& name, int32_t index = ARRAY_NO_INDEX,
                                bool* ok = nullptr)
{
    ScriptValue out;
    bool answer = GetVariable(self, BuiltinId(name), index, &out);
    if (ok != nullptr)
        *ok = answer;
    return out;
}

/// Reads a numeric built-in variable (NaN when it does not read a Real).
inline double ReadReal(CInstance* self, const std::string& name, int32_t index = ARRAY_NO_INDEX)
{
    ScriptValue out = ReadVariable(self, name, index);
    double value = out.Kind() == VALUE_REAL ? out.real : std::numeric_limits<double>::quiet_NaN();
    ReleaseValue(&out);
    return value;
}

/// Reads a string built-in variable ("<null>" for a null text, "<kind n>"
/// for another kind).
inline std::string ReadText(CInstance* self, const std::string& name, int32_t index = ARRAY_NO_INDEX)
{
    ScriptValue out = ReadVariable(self, name, index);
    std::string text;
    if (out.Kind() != VALUE_STRING)
        text = "<kind " + std::to_string(out.Kind()) + ">";
    else
        text = out.str != nullptr ? out.str : "<null>";
    ReleaseValue(&out);
    return text;
}

/// Writes a built-in variable; answers SetVariable's answer. The value
/// stays the caller's.
inline bool Write(CInstance* self, const std::string& name, ScriptValue value, int32_t index = ARRAY_NO_INDEX)
{
    bool answer = SetVariable(self, BuiltinId(name), index, &value);
    ReleaseValue(&value);
    return answer;
}

inline bool WriteReal(CInstance* self, const std::string& name, double value, int32_t index = ARRAY_NO_INDEX)
{
    return Write(self, name, MakeReal(value), index);
}

inline bool WriteText(CInstance* self, const std::string& name, const char* text, int32_t index = ARRAY_NO_INDEX)
{
    return Write(self, name, MakeString(text), index);
}

} // namespace test
