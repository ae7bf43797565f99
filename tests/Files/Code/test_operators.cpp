/*
 * Checks the arithmetic operators that take script values, plain doubles or integers on either
 * side. Most tests list cases as small functions with an expected value and an expected error
 * text, and one helper runs them all the same way. The pattern they pin down is that an operation
 * on unsuitable kinds answers a copy of its left operand, and that the operator and the kinds
 * decide whether an error is reported too.
 */
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Value.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct OperatorCase
{
    const char* name;
    // Deferred so that the operator runs inside the error capture of its own case. The functions
    // capture operands by reference, which must outlive the RunCases call.
    std::function<ScriptValue()> apply;
    // Not released by RunCases: a text here still belongs to the test that built it and may serve
    // several cases.
    ScriptValue expected; // compared with ValueEquals
    const char* report;   // expected error text, or null for none
};

void RunCases(const std::vector<OperatorCase>& cases)
{
    for (const OperatorCase& c : cases) {
        // A new capture for each case keeps one case's report from counting for the next.
        test::RunErrorCapture errors;
        ScriptValue result = c.apply();
        EXPECT_TRUE(ValueEquals(result, c.expected)) << c.name;
        if (c.report != nullptr)
            EXPECT_TRUE(errors.Saw("FATAL ERROR in") && errors.Saw(std::string(":\n\n\n") + c.report + "\n"))
                << c.name << ": " << errors.Reported();
        else
            EXPECT_FALSE(errors.Saw("ERROR")) << c.name << ": " << errors.Reported();
        // The result is the helper's own, even when it is a copy of the left operand, so releasing
        // it leaves operands such as ab usable for later cases.
        ReleaseValue(&result);
    }
}

// Each answer is a Real, even with an integer operand: 2 plus an Int32 value of 7 gives Real 9.
TEST(CompiledOperators, Numbers)
{
    const ScriptValue two = MakeReal(2), three = MakeReal(3);
    RunCases({
        {"real+real", [&] { return Value_Add(two, three); }, MakeReal(5), nullptr},
        {"real+int32", [&] { return Value_Add(two, 4); }, MakeReal(6), nullptr},
        {"real+number", [&] { return Value_Add(two, 0.5); }, MakeReal(2.5), nullptr},
        {"number+real", [&] { return Value_Add(0.5, three); }, MakeReal(3.5), nullptr},
        {"real+Int32 value", [&] { return Value_Add(two, MakeInt32(7)); }, MakeReal(9), nullptr},
        {"real-real", [&] { return Value_Sub(two, three); }, MakeReal(-1), nullptr},
        {"real-int32", [&] { return Value_Sub(three, 1); }, MakeReal(2), nullptr},
        {"number-real", [&] { return Value_Sub(10.0, three); }, MakeReal(7), nullptr},
        {"real*number", [&] { return Value_Mul(three, 1.5); }, MakeReal(4.5), nullptr},
        {"number*real", [&] { return Value_Mul(1.5, two); }, MakeReal(3), nullptr},
        {"real/number", [&] { return Value_Div(three, 2.0); }, MakeReal(1.5), nullptr},
    });
}

// Mixing a text with a number in +, * or / reports an error and answers the left operand, so "ab"
// + 1 gives "ab" and 1.0 + "ab" gives Real 1. Subtraction answers the left operand too, but
// reports nothing.
TEST(CompiledOperators, StringsJoinAndRefuseNumbers)
{
    ScriptValue ab = MakeString("ab"), cd = MakeString("cd");
    ScriptValue abcd = MakeString("abcd");
    RunCases({
        {"string+string", [&] { return Value_Add(ab, cd); }, abcd, nullptr},
        {"string+int32", [&] { return Value_Add(ab, 1); }, ab, "unable to add a number to string"},
        {"string+number", [&] { return Value_Add(ab, 1.0); }, ab, "unable to add a number to string"},
        {"string+real value", [&] { return Value_Add(ab, MakeReal(1)); }, ab, "unable to add a number to string"},
        {"real value+string", [&] { return Value_Add(MakeReal(1), ab); }, MakeReal(1),
         "unable to add a number to string"},
        {"number+string", [&] { return Value_Add(1.0, ab); }, MakeReal(1), "unable to add a number to string"},
        {"string*number", [&] { return Value_Mul(ab, 2.0); }, ab, "invalid type for *="},
        {"number*string", [&] { return Value_Mul(2.0, ab); }, MakeReal(2), "invalid type for *="},
        {"string/number", [&] { return Value_Div(ab, 2.0); }, ab, "invalid type for /="},
        {"string-real", [&] { return Value_Sub(ab, MakeReal(1)); }, ab, nullptr},
        {"real-string", [&] { return Value_Sub(MakeReal(4), ab); }, MakeReal(4), nullptr},
        {"number-string", [&] { return Value_Sub(4.0, ab); }, MakeReal(4), nullptr},
    });
    ReleaseValue(&ab);
    ReleaseValue(&cd);
    ReleaseValue(&abcd);
}

TEST(CompiledOperators, NullTextsJoin)
{
    // A text value may hold a null pointer and still be of the string kind. It joins as if empty,
    // and two of them give null again, not an allocated empty text.
    ScriptValue none = MakeString(nullptr), ab = MakeString("ab");
    ScriptValue joined = Value_Add(none, ab);
    EXPECT_STREQ(joined.str, "ab");
    ScriptValue nothing = Value_Add(none, none);
    EXPECT_EQ(nothing.kind, VALUE_STRING);
    EXPECT_EQ(nothing.str, nullptr);
    // Only these two own memory; the other texts are null.
    ReleaseValue(&joined);
    ReleaseValue(&ab);
}

// Left operands that are neither plain Real nor text are not computed with: Int64 5 plus 1.0 stays
// Int64 5. Addition and subtraction do this silently, while multiplication reports the type.
TEST(CompiledOperators, OtherLeftKindsAnswerACopyOfLeft)
{
    ScriptValue marked = MakeReal(3);
    // The extra bit makes the kind differ from plain VALUE_REAL, so 3 - 1 answers 3 and not 2.
    marked.kind |= VALUE_MARK_LIST;
    RunCases({
        {"undefined+real", [] { return Value_Add(MakeUndefined(), MakeReal(1)); }, MakeUndefined(), nullptr},
        {"int64+number", [] { return Value_Add(MakeInt64(5), 1.0); }, MakeInt64(5), nullptr},
        {"marked real-real", [&] { return Value_Sub(marked, MakeReal(1)); }, MakeReal(3), nullptr},
        {"undefined*number", [] { return Value_Mul(MakeUndefined(), 2.0); }, MakeUndefined(), "invalid type for *="},
    });
}

TEST(CompiledOperators, ResultIsAPlainReal)
{
    ScriptValue marked = MakeReal(3);
    marked.kind |= VALUE_MARK_MAP;
    ScriptValue sum = Value_Add(MakeReal(1), MakeReal(2));
    // Compares the whole kind field, so a stray mark bit would fail even though the number is
    // right.
    EXPECT_EQ(sum.kind, VALUE_REAL);
    ScriptValue product = Value_Mul(2.0, MakeReal(2));
    EXPECT_EQ(product.kind, VALUE_REAL);
}

} // namespace
