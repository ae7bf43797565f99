// Calling built-in routines in tests: arguments are made by the test, lent
// to the routine as a call lends them, and released afterwards; results are
// owned by a Result that releases them.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Function.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace test {

/// An owned result value.
class Result
{
public:
    explicit Result(ScriptValue value) : m_value(value) {}
    Result(Result&& other) noexcept : m_value(other.m_value) { other.m_value = MakeUndefined(); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { ReleaseValue(&m_value); }

    const ScriptValue& Value() const { return m_value; }
    uint32_t Kind() const { return m_value.kind; }

    /// The Real held (a failed expectation for any other kind).
    double Real() const
    {
        EXPECT_EQ(m_value.kind, VALUE_REAL);
        return m_value.kind == VALUE_REAL ? m_value.real : -12345.0;
    }

    /// The text of a String, or nothing for a String without text (a failed
    /// expectation for any other kind).
    std::optional<std::string> Text() const
    {
        EXPECT_EQ(m_value.kind, VALUE_STRING);
        if (m_value.kind != VALUE_STRING || m_value.str == nullptr)
            return std::nullopt;
        return std::string(m_value.str);
    }

private:
    ScriptValue m_value;
};

/// Calls `routine` with `args` as a call would (the values are lent; the
/// test's copies are released afterwards). `name` is the built-in's name in
/// reports.
inline Result CallRoutine(BuiltinRoutine routine, std::vector<ScriptValue> args, const char* name = "test_builtin")
{
    ScriptError.CurrentBuiltinName = name;
    ScriptValue result;
    routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    for (ScriptValue& arg : args)
        ReleaseValue(&arg);
    return Result(result);
}

/// A quiet NaN, for arguments and expected results.
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

/// "a", e acute (2 bytes), the euro sign (3 bytes).
inline constexpr const char* MIXED = "a\xc3\xa9\xe2\x82\xac";

/// Short makers for argument lists.
inline ScriptValue R(double value)
{
    return MakeReal(value);
}
inline ScriptValue S(const char* text)
{
    return MakeString(text);
}

} // namespace test

namespace test {

/// Calls `routine` with 16-byte copies of values the test keeps owning (and
/// releases itself).
inline Result CallLent(BuiltinRoutine routine, std::vector<ScriptValue> args, const char* name = "test_builtin")
{
    ScriptError.CurrentBuiltinName = name;
    ScriptValue result;
    routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return Result(result);
}

} // namespace test
