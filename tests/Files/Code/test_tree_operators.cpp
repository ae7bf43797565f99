// The operators of the tree interpreter and of constant folding, as a
// table of operands and results.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_TreeOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// An operand: a Real, a String (null text allowed) or nothing.
struct Operand
{
    // NONE comes first and is the default, so a bare Operand{} makes an undefined value, which the
    // tables use for operands the operators must refuse.
    enum Kind
    {
        NONE,
        REAL,
        TEXT,
    } kind = NONE;
    // Read only when kind is REAL; text is read only when kind is TEXT.
    double real = 0;
    const char* text = nullptr;

    // Builds a fresh value on every call, so Binary can call it a second time to get the untouched
    // left operand back for comparison. The caller releases what it gets.
    ScriptValue Make() const
    {
        if (kind == TEXT) {
            ScriptValue value = MakeString(text);
            return value;
        }
        return kind == REAL ? MakeReal(real) : MakeUndefined();
    }
};

Operand R(double x)
{
    return {Operand::REAL, x, nullptr};
}

// S(nullptr) is still a TEXT operand: it makes a string value whose text is null, which is not the
// same as the undefined value of Operand{}.
Operand S(const char* text)
{
    return {Operand::TEXT, 0, text};
}

// What an operator left: its text form ("1", "\"ab\"") or the error.
std::string Describe(bool ok, const ScriptValue& value)
{
    if (!ok) {
        std::string text = ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "";
        // Error texts carry a prefix that ends in a position and a colon. The search starts at the
        // last "position " and keeps what follows the next ": ", so the tables hold just the
        // message. Without such a prefix rfind gives npos, find then fails too, and the whole text
        // is returned.
        size_t at = text.find(": ", text.rfind("position "));
        return "error: " + (at != std::string::npos ? text.substr(at + 2) : text);
    }
    // Texts are put in quotes so that the text "1" cannot pass for the number 1. A null text looks
    // the same as an empty one here.
    if (value.kind == VALUE_STRING)
        return std::string("\"") + (value.str != nullptr ? value.str : "") + "\"";
    char text[64];
    // Seventeen significant digits show a result that is off in its last bits, where a shorter
    // format would round the difference away.
    std::snprintf(text, sizeof text, "%.17g", value.real);
    return text;
}

// Runs one operator and returns what Describe makes of it. The operator writes its result over the
// left value, so `a` is both input and output, while `b` is only read and is released here in
// either case.
std::string Binary(int32_t op, Operand left, Operand right)
{
    // The pending flag is shared state. It is cleared before and after the call so that an
    // expected error in one row does not reach the next row or another test.
    ScriptError.ErrorPending = false;
    ScriptValue a = left.Make();
    ScriptValue b = right.Make();
    bool ok = Code_BinaryOperator(nullptr, 0, op, &a, b);
    std::string result = Describe(ok, a);
    if (!ok) {
        // A failed operator leaves its left operand as it was.
        ScriptValue original = left.Make();
        // The kind is compared for every failure, the payload only for reals.
        EXPECT_EQ(a.kind, original.kind);
        if (a.kind == VALUE_REAL) {
            EXPECT_EQ(a.real, original.real);
        }
        ReleaseValue(&original);
    }
    ReleaseValue(&a);
    ReleaseValue(&b);
    ScriptError.ErrorPending = false;
    return result;
}

// The single operand is replaced by the result in place, so the same value is described and then
// released.
std::string Unary(int32_t op, Operand operand)
{
    ScriptError.ErrorPending = false;
    ScriptValue value = operand.Make();
    bool ok = Code_UnaryOperator(nullptr, 0, op, &value);
    std::string result = Describe(ok, value);
    ReleaseValue(&value);
    ScriptError.ErrorPending = false;
    return result;
}

// Each row pins one rule of Code_BinaryOperator. The comparison rows include TOKEN_ASSIGN, which
// compares here just as TOKEN_EQUAL does. Equality is exact, so 0.1 + 0.2, which is
// 0.30000000000000004 as a double, does not equal 0.3; ValueEquals, by contrast, allows for
// MathEpsilon.
TEST(TreeOperators, BinaryTable)
{
    struct Case
    {
        int32_t op;
        Operand left;
        Operand right;
        // The form Describe gives: a plain number, a quoted text, or "error: " and the message.
        const char* result;
    };
    // Some results need working out. 7 div 0.5 fails because 0.5 truncates to 0. -2147483648 div
    // -1 gives 2147483648, one more than a 32-bit integer holds, so the quotient needs a wider
    // type. 5 | 2.5 rounds 2.5 to 2 and gives 7; 6 & 3.5 rounds 3.5 to 4 and gives 4. Shift counts
    // wrap at 32: 1 << 33 shifts by 1, and 256 >> 36 shifts by 4 and gives 16. 1 << 31 lands on
    // the sign bit, hence the negative result.
    const Case cases[] = {
        // Comparisons are exact: no epsilon.
        {TOKEN_EQUAL, R(0.1 + 0.2), R(0.3), "0"},
        {TOKEN_ASSIGN, R(2), R(2), "1"},
        {TOKEN_NOT_EQUAL, R(0.1 + 0.2), R(0.3), "1"},
        {TOKEN_LESS, R(1), R(2), "1"},
        {TOKEN_LESS, R(2), R(2), "0"},
        {TOKEN_LESS_EQUAL, R(2), R(2), "1"},
        {TOKEN_GREATER, R(3), R(2), "1"},
        {TOKEN_GREATER_EQUAL, R(1), R(2), "0"},
        {TOKEN_EQUAL, S("ab"), S("ab"), "1"},
        {TOKEN_LESS, S("ab"), S("ac"), "1"},
        {TOKEN_GREATER, S("b"), S("abc"), "1"},
        // Texts compare as unsigned bytes.
        {TOKEN_GREATER, S("\xC3\xA9"), S("z"), "1"},
        // A null text is an empty one.
        {TOKEN_EQUAL, S(nullptr), S(""), "1"},
        {TOKEN_LESS, S(nullptr), S("a"), "1"},
        {TOKEN_GREATER, S("a"), S(nullptr), "1"},
        {TOKEN_EQUAL, R(1), S("1"), "error: Cannot compare arguments."},
        {TOKEN_LESS, S("1"), R(1), "error: Cannot compare arguments."},
        // Logical operators: true is 0.5 or more.
        {TOKEN_AND, R(1), R(0.5), "1"},
        {TOKEN_AND, R(1), R(0.4), "0"},
        {TOKEN_OR, R(0), R(0.5), "1"},
        {TOKEN_OR, R(0.4), R(-1), "0"},
        {TOKEN_XOR, R(1), R(1), "0"},
        {TOKEN_XOR, R(1), R(0), "1"},
        {TOKEN_AND, S("a"), R(1), "error: Wrong type of arguments for &&."},
        {TOKEN_OR, R(1), S("a"), "error: Wrong type of arguments for ||."},
        {TOKEN_XOR, R(1), S("a"), "error: Wrong type of arguments for ^^."},
        // Arithmetic.
        {TOKEN_PLUS, R(1.5), R(2), "3.5"},
        {TOKEN_PLUS, S("ab"), S("cd"), "\"abcd\""},
        {TOKEN_PLUS, S(nullptr), S("x"), "\"x\""},
        {TOKEN_PLUS, S("a"), S(nullptr), "\"a\""},
        {TOKEN_PLUS, S("a"), R(1), "error: Wrong type of arguments to +."},
        {TOKEN_PLUS, R(1), S("a"), "error: Wrong type of arguments to +."},
        {TOKEN_MINUS, R(1), R(3), "-2"},
        {TOKEN_MINUS, S("a"), S("a"), "error: Wrong type of arguments to -."},
        {TOKEN_TIMES, R(2), R(3.5), "7"},
        // A number times a text repeats it, rounding halves to even.
        {TOKEN_TIMES, R(3), S("ab"), "\"ababab\""},
        {TOKEN_TIMES, R(2.5), S("ab"), "\"abab\""},
        {TOKEN_TIMES, R(3.5), S("ab"), "\"abababab\""},
        {TOKEN_TIMES, R(0), S("ab"), "\"\""},
        {TOKEN_TIMES, R(-2), S("ab"), "\"\""},
        {TOKEN_TIMES, R(1e300), S("ab"), "\"\""},
        {TOKEN_TIMES, R(4), S(nullptr), "\"\""},
        {TOKEN_TIMES, S("ab"), R(3), "error: Wrong type of arguments to *."},
        {TOKEN_DIVIDE, R(1), R(4), "0.25"},
        {TOKEN_DIVIDE, R(1), R(0), "error: Division by 0."},
        {TOKEN_DIVIDE, R(1), S("a"), "error: Wrong type of arguments to /."},
        // div truncates both sides to 32-bit integers.
        {TOKEN_DIV, R(7), R(2), "3"},
        {TOKEN_DIV, R(-7), R(2), "-3"},
        {TOKEN_DIV, R(7.9), R(2.9), "3"},
        {TOKEN_DIV, R(7), R(0.5), "error: Division by 0."},
        {TOKEN_DIV, R(-2147483648.0), R(-1), "2147483648"},
        {TOKEN_DIV, R(1), S("a"), "error: Wrong type of arguments to div."},
        // mod takes the sign of the left value.
        {TOKEN_MOD, R(-7), R(3), "-1"},
        {TOKEN_MOD, R(7), R(-3), "1"},
        {TOKEN_MOD, R(7.5), R(2), "1.5"},
        {TOKEN_MOD, R(1), R(0), "error: Modulo by 0."},
        {TOKEN_MOD, S("a"), R(2), "error: Wrong type of arguments to mod."},
        // Bitwise operators round to the nearest 32-bit integer.
        {TOKEN_BIT_OR, R(5), R(2.5), "7"},
        {TOKEN_BIT_AND, R(6), R(3.5), "4"},
        {TOKEN_BIT_XOR, R(6), R(3), "5"},
        {TOKEN_BIT_OR, R(-1), R(0), "-1"},
        {TOKEN_SHIFT_LEFT, R(1), R(33), "2"},
        {TOKEN_SHIFT_LEFT, R(1), R(31), "-2147483648"},
        {TOKEN_SHIFT_RIGHT, R(-8), R(1), "-4"},
        {TOKEN_SHIFT_RIGHT, R(256), R(36), "16"},
        {TOKEN_BIT_OR, S("a"), R(1), "error: Wrong type of arguments for |."},
        {TOKEN_BIT_AND, R(1), S("a"), "error: Wrong type of arguments for &."},
        {TOKEN_BIT_XOR, R(1), S("a"), "error: Wrong type of arguments for ^."},
        {TOKEN_SHIFT_LEFT, R(1), S("a"), "error: Wrong type of arguments for <<."},
        {TOKEN_SHIFT_RIGHT, R(1), S("a"), "error: Wrong type of arguments for >>."},
        // Only Real and String operands are accepted.
        {TOKEN_PLUS, Operand{}, R(1), "error: Wrong type of arguments to +."},
        {TOKEN_COMMA, R(1), R(1), "error: Internal error: unknown binary operator."},
    };
    // EXPECT lets the remaining rows run after a mismatch. The operator number is printed because
    // the two result texts alone do not tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(Binary(c.op, c.left, c.right), c.result) << "operator " << c.op;
}

// Truth is a value of 0.5 or more, not any nonzero value, so !(-3) is 1. Bitwise not rounds halves
// to even first: 2.5 becomes 2 and ~2 is -3, while 3.5 becomes 4 and ~4 is -5. An undefined
// operand is refused even by TOKEN_NOT.
TEST(TreeOperators, UnaryTable)
{
    struct Case
    {
        int32_t op;
        Operand operand;
        const char* result;
    };
    const Case cases[] = {
        {TOKEN_NOT, R(0.4), "1"},
        {TOKEN_NOT, R(0.5), "0"},
        {TOKEN_NOT, R(-3), "1"},
        {TOKEN_PLUS, R(2.5), "2.5"},
        {TOKEN_MINUS, R(2.5), "-2.5"},
        {TOKEN_BIT_NOT, R(0), "-1"},
        {TOKEN_BIT_NOT, R(2.5), "-3"},
        {TOKEN_BIT_NOT, R(3.5), "-5"},
        {TOKEN_MINUS, S("a"), "error: Wrong type of arguments to unary operator."},
        {TOKEN_NOT, Operand{}, "error: Wrong type of arguments to unary operator."},
        {TOKEN_TIMES, R(1), "error: Internal error: unknown unary operator."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Unary(c.op, c.operand), c.result) << "operator " << c.op;

    // Negation is exact: the sign of a zero flips.
    ScriptValue zero = MakeReal(0);
    // Negative zero compares equal to zero, so only the sign bit can tell them apart. Computing 0
    // - x would give a positive zero and fail the first check; the second negation must bring the
    // positive sign back.
    ASSERT_TRUE(Code_UnaryOperator(nullptr, 0, TOKEN_MINUS, &zero));
    EXPECT_TRUE(std::signbit(zero.real));
    ASSERT_TRUE(Code_UnaryOperator(nullptr, 0, TOKEN_MINUS, &zero));
    EXPECT_FALSE(std::signbit(zero.real));
}

// The left value changes kind from string to real, as the result overwrites the text. The right
// value keeps its text and stays with the caller, which is why only it is released at the end.
TEST(TreeOperators, AComparisonReplacesATextWithItsResult)
{
    ScriptValue left = MakeString("abc");
    ScriptValue right = MakeString("abc");
    ASSERT_TRUE(Code_BinaryOperator(nullptr, 0, TOKEN_EQUAL, &left, right));
    EXPECT_EQ(left.kind, VALUE_REAL);
    EXPECT_EQ(left.real, 1.0);
    EXPECT_STREQ(right.str, "abc") << "the right value is only read";
    ReleaseValue(&right);
}

} // namespace
