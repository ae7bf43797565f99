/*
 * Implements the arithmetic of compiled game code on script values. Each operator tests the kinds
 * of its operands first, computes a Real or joins two texts when they fit, and otherwise falls
 * back to the left operand. Mismatches in multiplication and division, and numbers mixed with
 * Strings in addition, go through RunError first; subtraction falls back without a report.
 */
#include "Files/Code/Code_Operators.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr const char* ADD_TO_STRING = "unable to add a number to string";
constexpr const char* BAD_MULTIPLY = "invalid type for *=";
constexpr const char* BAD_DIVIDE = "invalid type for /=";

ScriptValue CopyOf(const ScriptValue& value)
{
    ScriptValue copy;
    ShareValue(&copy, value);
    return copy;
}

// The whole kind word must match, so a kind that carries further bits counts as neither Real nor
// String here.
bool IsPlainReal(const ScriptValue& value)
{
    return value.kind == VALUE_REAL;
}

bool IsInteger(const ScriptValue& value)
{
    return value.kind == VALUE_INT32 || value.kind == VALUE_INT64;
}

bool IsPlainString(const ScriptValue& value)
{
    return value.kind == VALUE_STRING;
}

} // namespace

ScriptValue Value_Add(const ScriptValue& left, const ScriptValue& right)
{
    if (IsPlainReal(left)) {
        if (IsPlainReal(right))
            return MakeReal(left.real + right.real);
        // Only the right operand may be an integer kind; an integer on the left ends in the copy
        // at the bottom.
        if (IsInteger(right))
            return MakeReal(left.real + ValueToReal(right));
        if (IsPlainString(right))
            RunError("%s", ADD_TO_STRING);
        return CopyOf(left);
    }
    if (IsPlainString(left)) {
        if (IsPlainString(right)) {
            ScriptValue joined;
            joined.kind = VALUE_STRING;
            joined.str = ConcatStrings(left.str, right.str);
            return joined;
        }
        // RunError can return, during a debugger watch for instance, so control falls through to
        // the copy and the caller still gets a value.
        RunError("%s", ADD_TO_STRING);
    }
    return CopyOf(left);
}

ScriptValue Value_Add(const ScriptValue& left, int32_t right)
{
    return Value_Add(left, static_cast<double>(right));
}

ScriptValue Value_Add(const ScriptValue& left, double right)
{
    if (IsPlainReal(left))
        return MakeReal(left.real + right);
    if (IsPlainString(left))
        RunError("%s", ADD_TO_STRING);
    return CopyOf(left);
}

ScriptValue Value_Add(double left, const ScriptValue& right)
{
    if (IsPlainReal(right))
        return MakeReal(left + right.real);
    if (IsPlainString(right))
        RunError("%s", ADD_TO_STRING);
    return MakeReal(left);
}

// A mismatch is silent: 5 - "a" answers 5.
ScriptValue Value_Sub(const ScriptValue& left, const ScriptValue& right)
{
    if (IsPlainReal(left) && IsPlainReal(right))
        return MakeReal(left.real - right.real);
    return CopyOf(left);
}

ScriptValue Value_Sub(const ScriptValue& left, int32_t right)
{
    if (IsPlainReal(left))
        return MakeReal(left.real - right);
    return CopyOf(left);
}

ScriptValue Value_Sub(double left, const ScriptValue& right)
{
    if (IsPlainReal(right))
        return MakeReal(left - right.real);
    return MakeReal(left);
}

ScriptValue Value_Mul(const ScriptValue& left, double right)
{
    if (IsPlainReal(left))
        return MakeReal(left.real * right);
    // The copy below serves the runs in which RunError returns.
    RunError("%s", BAD_MULTIPLY);
    return CopyOf(left);
}

ScriptValue Value_Mul(double left, const ScriptValue& right)
{
    if (IsPlainReal(right))
        return MakeReal(left * right.real);
    RunError("%s", BAD_MULTIPLY);
    return MakeReal(left);
}

ScriptValue Value_Div(const ScriptValue& left, double right)
{
    if (IsPlainReal(left))
        return MakeReal(left.real / right);
    RunError("%s", BAD_DIVIDE);
    return CopyOf(left);
}
