/*
 * Computes unary and binary script operators by switching on the operator's token.
 * Code_BinaryOperator does arithmetic, joining and repeating itself, and hands comparisons, logic
 * and bit work to Compare, Logical and Bitwise. Each path checks kinds and divisors before its
 * first write to the operand, which is how a refused operation leaves it intact. Failures go
 * through Fail, whose false becomes the operator's own answer. No state is kept between calls.
 */
#include "Files/Exec/Exec_TreeOperators.h"
#include "Platform/Maths.h"

#include "Files/Exec/Exec_Compiler.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstring>

namespace {

bool BothReal(const ScriptValue& left, const ScriptValue& right)
{
    return left.kind == VALUE_REAL && right.kind == VALUE_REAL;
}

// Answers false in every case, so a caller can report and leave in one return statement.
bool Fail(const CCode* code, int32_t position, const char* message)
{
    Code_ReportCompileError(code, position, message);
    return false;
}

// Releasing comes first because the old value may own a text, as the left side of a String
// comparison does; overwriting it directly would lose that text.
void SetReal(ScriptValue* value, double real)
{
    ReleaseValue(value);
    *value = MakeReal(real);
}

// -1, 0 or 1: texts compare as unsigned bytes; a null text is an empty one.
int CompareTexts(const char* left, const char* right)
{
    // strcmp promises only the sign of its answer, so the next line reduces it to -1, 0 or 1.
    int order = std::strcmp(left != nullptr ? left : "", right != nullptr ? right : "");
    return (order > 0) - (order < 0);
}

bool Compare(const CCode* code, int32_t position, int32_t op, ScriptValue* left, const ScriptValue& right)
{
    if (left->kind != right.kind)
        return Fail(code, position, "Cannot compare arguments.");
    // Both kinds reduce to one signed number that the switch tests against 0. For "abc" < "abd"
    // CompareTexts gives -1, so the result is 1. This has to be worked out before SetReal releases
    // the left text.
    double difference = left->kind == VALUE_STRING ? CompareTexts(left->str, right.str) : left->real - right.real;
    bool result = false;
    switch (op) {
    case TOKEN_LESS:
        result = difference < 0;
        break;
    case TOKEN_LESS_EQUAL:
        result = difference <= 0;
        break;
    case TOKEN_NOT_EQUAL:
        result = difference != 0;
        break;
    case TOKEN_GREATER_EQUAL:
        result = difference >= 0;
        break;
    case TOKEN_GREATER:
        result = difference > 0;
        break;
    default: // TOKEN_ASSIGN and TOKEN_EQUAL
        result = difference == 0;
        break;
    }
    SetReal(left, result ? 1.0 : 0.0);
    return true;
}

bool Logical(const CCode* code, int32_t position, int32_t op, ScriptValue* left, const ScriptValue& right)
{
    if (!BothReal(*left, right)) {
        const char* message = op == TOKEN_AND  ? "Wrong type of arguments for &&."
                              : op == TOKEN_OR ? "Wrong type of arguments for ||."
                                               : "Wrong type of arguments for ^^.";
        return Fail(code, position, message);
    }
    // A Real counts as true from 0.5 upwards: 0.5 is true, while 0.4 and -1 are false. Both
    // operands arrive already evaluated, so nothing is short-circuited here.
    bool a = left->real >= 0.5;
    bool b = right.real >= 0.5;
    bool result = op == TOKEN_AND ? (a && b) : op == TOKEN_OR ? (a || b) : (a != b);
    left->real = result ? 1.0 : 0.0;
    return true;
}

bool Bitwise(const CCode* code, int32_t position, int32_t op, ScriptValue* left, const ScriptValue& right)
{
    if (!BothReal(*left, right)) {
        const char* message = op == TOKEN_BIT_OR       ? "Wrong type of arguments for |."
                              : op == TOKEN_BIT_AND    ? "Wrong type of arguments for &."
                              : op == TOKEN_BIT_XOR    ? "Wrong type of arguments for ^."
                              : op == TOKEN_SHIFT_LEFT ? "Wrong type of arguments for <<."
                                                       : "Wrong type of arguments for >>.";
        return Fail(code, position, message);
    }
    // Operands are rounded to 32-bit integers, not truncated, and the result is stored back as a
    // Real.
    int32_t a = RoundToInt32(left->real);
    int32_t b = RoundToInt32(right.real);
    int32_t result = 0;
    switch (op) {
    case TOKEN_BIT_OR:
        result = a | b;
        break;
    case TOKEN_BIT_AND:
        result = a & b;
        break;
    case TOKEN_BIT_XOR:
        result = a ^ b;
        break;
    case TOKEN_SHIFT_LEFT:
        // The shift goes through unsigned so that a negative value or a bit reaching the sign is
        // well defined. Only the low five bits of the count matter: 1 << 33 shifts by 1 and gives
        // 2.
        result = static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31));
        break;
    default: // TOKEN_SHIFT_RIGHT, arithmetic
        // The sign is kept: -8 >> 1 gives -4.
        result = a >> (b & 31);
        break;
    }
    left->real = result;
    return true;
}

} // namespace

bool Code_UnaryOperator(const CCode* code, int32_t position, int32_t op, ScriptValue* value)
{
    if (value->kind != VALUE_REAL)
        return Fail(code, position, "Wrong type of arguments to unary operator.");
    switch (op) {
    case TOKEN_NOT:
        // Uses the same 0.5 threshold as Logical, so !x is 1 exactly where && would take x as
        // false, NaN aside.
        value->real = value->real < 0.5 ? 1.0 : 0.0;
        return true;
    case TOKEN_PLUS:
        return true;
    case TOKEN_MINUS:
        // Exact negation: the sign of a zero flips too.
        value->real = -0.0 - value->real;
        return true;
    case TOKEN_BIT_NOT:
        // Rounds first, then flips the bits: ~5 gives -6.
        value->real = ~RoundToInt32(value->real);
        return true;
    default:
        return Fail(code, position, "Internal error: unknown unary operator.");
    }
}

bool Code_BinaryOperator(const CCode* code, int32_t position, int32_t op, ScriptValue* left, const ScriptValue& right)
{
    switch (op) {
    // Inside an expression a single = is a comparison, handled just like ==.
    case TOKEN_ASSIGN:
    case TOKEN_EQUAL:
    case TOKEN_LESS:
    case TOKEN_LESS_EQUAL:
    case TOKEN_NOT_EQUAL:
    case TOKEN_GREATER_EQUAL:
    case TOKEN_GREATER:
        return Compare(code, position, op, left, right);
    case TOKEN_AND:
    case TOKEN_OR:
    case TOKEN_XOR:
        return Logical(code, position, op, left, right);
    case TOKEN_PLUS:
        if (BothReal(*left, right)) {
            left->real += right.real;
            return true;
        }
        if (left->kind == VALUE_STRING && right.kind == VALUE_STRING) {
            // With nothing to append, the left text stays as it is and no new one is allocated.
            if (right.str != nullptr && right.str[0] != '\0') {
                char* joined = ConcatStrings(left->str, right.str);
                // The old left text is freed only after ConcatStrings has read it; the right one
                // is left alone, since `right` is only read.
                FreeMemory(left->str);
                left->str = joined;
            }
            return true;
        }
        return Fail(code, position, "Wrong type of arguments to +.");
    case TOKEN_MINUS:
        if (!BothReal(*left, right))
            return Fail(code, position, "Wrong type of arguments to -.");
        left->real -= right.real;
        return true;
    case TOKEN_TIMES:
        if (BothReal(*left, right)) {
            left->real *= right.real;
            return true;
        }
        // Only this order is accepted: 3 * "ab" gives "ababab", while "ab" * 3 falls through to
        // the error below.
        if (left->kind == VALUE_REAL && right.kind == VALUE_STRING) {
            // The right text repeated as often as the left value rounds to.
            left->str = RepeatString(right.str, RoundToInt32(left->real));
            left->kind = VALUE_STRING;
            return true;
        }
        return Fail(code, position, "Wrong type of arguments to *.");
    case TOKEN_DIVIDE:
        if (!BothReal(*left, right))
            return Fail(code, position, "Wrong type of arguments to /.");
        // Tests the untruncated divisor, so 0.5 is allowed here although div refuses it.
        if (right.real == 0)
            return Fail(code, position, "Division by 0.");
        left->real /= right.real;
        return true;
    case TOKEN_DIV: {
        if (!BothReal(*left, right))
            return Fail(code, position, "Wrong type of arguments to div.");
        // Both operands lose their fraction before dividing: 7.9 div 2.9 is 7 / 2, giving 3. The
        // zero test must follow the truncation, because a divisor of 0.5 becomes 0 and would
        // otherwise reach an integer division by zero.
        int32_t divisor = TruncateToInt32(right.real);
        if (divisor == 0)
            return Fail(code, position, "Division by 0.");
        // In 64 bits: the most negative integer divided by -1 fits there.
        left->real = static_cast<double>(static_cast<int64_t>(TruncateToInt32(left->real)) / divisor);
        return true;
    }
    case TOKEN_MOD:
        if (!BothReal(*left, right))
            return Fail(code, position, "Wrong type of arguments to mod.");
        if (right.real == 0)
            return Fail(code, position, "Modulo by 0.");
        // The operands keep their fractions, and the result takes the sign of the left one: 5.5
        // mod 2 is 1.5, and -7 mod 3 is -7 - 3 * -2 = -1.
        left->real = left->real - right.real * std::trunc(left->real / right.real);
        return true;
    case TOKEN_BIT_OR:
    case TOKEN_BIT_AND:
    case TOKEN_BIT_XOR:
    case TOKEN_SHIFT_LEFT:
    case TOKEN_SHIFT_RIGHT:
        return Bitwise(code, position, op, left, right);
    default:
        return Fail(code, position, "Internal error: unknown binary operator.");
    }
}
