// The compiler's checks: local names, bound variables, constant cases and
// folding; and CCode::Compile driving the phases.
#include "CompilerTestSupport.h"

#include "Files/Exec/Exec_Execute.h"

#include <string>

namespace {

using compiler_test::CompilerTest;
using compiler_test::Outcome;
using compiler_test::Shape;

TEST_F(CompilerTest, ChecksCompleteTheTree)
{
    const Shape cases[] = {
        // A plain name is bound to the default target; `var` makes it
        // local from the declaration on, in text order.
        {"a = 1; var a; a = 2;", "(block (= a@-6 1) (var a) (= a@-7 2))"},
        {"if (c) { var t; } t = 1;", "(block (if c@-6 (block (var t))) (= t@-7 1))"},
        {"if (t) { var t; }", "(block (if t@-6 (block (var t))))"},
        {"var i; for (i = 0; i < 2; i += 1) f(i)",
         "(block (var i) (for (= i@-7 0) (< i@-7 2) (+= i@-7 1) (call f i@-7)))"},
        {"globalvar g; g = 1", "(block (globalvar g) (= g@-6 1))"},
        // Every constant target binds.
        {"other.x = 1", "(block (= x@-2 1))"},
        {"global.score = 1", "(block (= score@-5 1))"},
        {"obj_player.x = 1", "(block (= x@0 1))"},
        {"(1 + 1).x = 0", "(block (= x@2 0))"},
        {"(2.5).x = 0", "(block (= x@2 0))"},
        {"(3.5).x = 0", "(block (= x@4 0))"},
        // ... but a variable with an index finds its target at run time.
        {"other.x[0] = 1", "(block (= (var x -2 0) 1))"},
        {"var a; a[1] = 0", "(block (var a) (= (var a -7 1) 0))"},
        {"a.b = 1", "(block (= (var b a@-6) 1))"},
        // Constant case labels.
        {"switch (k) { case 1 + 1: break; case j: break }",
         "(block (switch k@-6 (constcase 2) break (case j@-6) break))"},
        // Folding, bottom-up.
        {"a = 2 * (3 + 4)", "(block (= a@-6 14))"},
        {"a = -(1)", "(block (= a@-6 -1))"},
        {"a = !0.4 + ~0", "(block (= a@-6 0))"},
        {"a = 'ab' + 'cd'", "(block (= a@-6 \"abcd\"))"},
        {"a = 3 * 'ab'", "(block (= a@-6 \"ababab\"))"},
        {"a = 1 + b * 2", "(block (= a@-6 (+ 1 (* b@-6 2))))"},
        {"a = b + 1 + 2", "(block (= a@-6 (+ (+ b@-6 1) 2)))"},
        {"f(1 < 2, 'a' == 'a')", "(block (call f 1 1))"},
        // A huge text is made at run time, not by the compiler.
        {"a = 1000000 * 'ab'", "(block (= a@-6 (* 1000000 \"ab\")))"},
    };
    for (const Shape& c : cases) {
        Outcome outcome = compiler_test::Check(c.text);
        EXPECT_TRUE(outcome.ok) << c.text << ": " << outcome.message;
        EXPECT_EQ(outcome.tree, c.tree) << c.text;
    }
}

TEST_F(CompilerTest, ConstantOperatorsThatCannotBeComputedFailTheCompilation)
{
    struct Failure
    {
        const char* text;
        const char* message;
        int column;
    };
    const Failure cases[] = {
        // Reported at the right operand.
        {"x = 1 / 0", "Division by 0.", 9},
        {"x = 1 div 0.5", "Division by 0.", 11},
        {"x = 5 mod 0", "Modulo by 0.", 11},
        {"x = \"s\" + 1", "Wrong type of arguments to +.", 11},
        {"x = 1 < 's'", "Cannot compare arguments.", 10},
        {"x = 1 ^^ 's'", "Wrong type of arguments for ^^.", 11},
        // A unary operator at its operand.
        {"x = -'s'", "Wrong type of arguments to unary operator.", 7},
        // A text target cannot be bound.
        {"'s'.x = 1", "Left hand side must be a real value.", 2},
        {"greeting.x = 1", "Left hand side must be a real value.", 1},
        // Only the first error is kept.
        {"a = 1 / 0; b = 'a' - 1", "Division by 0.", 9},
    };
    for (const Failure& c : cases) {
        Outcome outcome = compiler_test::Check(c.text);
        EXPECT_FALSE(outcome.ok) << c.text;
        EXPECT_EQ(outcome.message, c.message) << c.text;
        EXPECT_EQ(outcome.column, c.column) << c.text;
    }
}

TEST_F(CompilerTest, ManyLocalNames)
{
    // More than 10,001 names: the list grows.
    std::string text = "var";
    for (int i = 0; i < 10100; i++)
        text += " v" + std::to_string(i);
    text += "; v0 = 1; v10099 = 2";
    Outcome outcome = compiler_test::Check(text.c_str());
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_NE(outcome.tree.find("(= v0@-7 1) (= v10099@-7 2)"), std::string::npos);

    // Each check starts with an empty list.
    EXPECT_EQ(compiler_test::Check("v0 = 1").tree, "(block (= v0@-6 1))");
}

// ---------------------------------------------------------------------------
// CCode::Compile
// ---------------------------------------------------------------------------

TEST_F(CompilerTest, AnExpressionThatFoldsWholeIsAConstantCode)
{
    CCode sum("2 + 3", true);
    ASSERT_TRUE(sum.Compile("sum"));
    EXPECT_EQ(sum.kind, CODE_KIND_CONSTANT);
    EXPECT_EQ(sum.compiled, 1);
    EXPECT_EQ(sum.constant.kind, VALUE_REAL);
    EXPECT_EQ(sum.constant.real, 5.0);

    CCode text("'a' + 'b'", true);
    ASSERT_TRUE(text.Compile("text"));
    EXPECT_EQ(text.kind, CODE_KIND_CONSTANT);
    ASSERT_EQ(text.constant.kind, VALUE_STRING);
    EXPECT_STREQ(text.constant.str, "ab");
    ASSERT_NE(text.parseTree, nullptr);
    EXPECT_NE(text.constant.str, text.parseTree->constant.str) << "the code holds its own copy";

    CCode empty(nullptr, true);
    ASSERT_TRUE(empty.Compile("empty"));
    EXPECT_EQ(empty.kind, CODE_KIND_CONSTANT);
    EXPECT_EQ(empty.constant.real, 0.0);

    CCode variable("a + 1", true);
    ASSERT_TRUE(variable.Compile("variable"));
    EXPECT_EQ(variable.kind, CODE_KIND_EXPRESSION);
    ASSERT_NE(variable.parseTree, nullptr);
    EXPECT_EQ(compiler_test::Sexp(*variable.parseTree), "(+ a@-6 1)");

    // Statement code never becomes a constant.
    CCode statement("a = 2 + 3", false);
    ASSERT_TRUE(statement.Compile("statement"));
    EXPECT_EQ(statement.kind, CODE_KIND_STATEMENTS);
}

TEST_F(CompilerTest, CompileKeepsTheTreeOrTheFirstError)
{
    CCode code("var n; n = 1 + 1", false);
    ASSERT_TRUE(code.Compile("my script"));
    EXPECT_STREQ(code.name, "my_script");
    EXPECT_EQ(code.compiled, 1);
    ASSERT_NE(code.parseTree, nullptr);
    EXPECT_EQ(compiler_test::Sexp(*code.parseTree), "(block (var n) (= n@-7 2))");

    // Compiling twice is refused.
    EXPECT_FALSE(code.Compile("again"));
    ASSERT_NE(ScriptError.LastErrorText, nullptr);
    EXPECT_NE(std::string(ScriptError.LastErrorText).find("Internal Error: Recompiling compiled code."),
              std::string::npos);
    ScriptError.ErrorPending = false;

    // A missing text compiles as an empty one.
    CCode missing(nullptr, false);
    ASSERT_TRUE(missing.Compile("missing"));
    ASSERT_NE(missing.parseTree, nullptr);
    EXPECT_EQ(missing.parseTree->kind, NODE_EMPTY_PROGRAM);

    // A failed compilation keeps no tree and stays uncompiled, with the
    // first error as the last error text.
    CCode bad("a = 1\nb = (2 +", false);
    EXPECT_FALSE(bad.Compile("bad"));
    EXPECT_EQ(bad.compiled, 0);
    EXPECT_EQ(bad.parseTree, nullptr);
    ASSERT_NE(ScriptError.LastErrorText, nullptr);
    EXPECT_STREQ(ScriptError.LastErrorText,
                 "Error in code at line 2:\n   b = (2 +\n\nat position 9: Unexpected symbol in expression.");
    ScriptError.ErrorPending = false;
}

// Text compiles to byte code for the machine; a program without
// statements writes none and runs nothing; a constant expression runs.
TEST_F(CompilerTest, CompiledTextCarriesByteCode)
{
    ScriptValue result = MakeReal(7);
    CCode statements("a = 1", false);
    ASSERT_TRUE(statements.Compile("statements"));
    EXPECT_NE(statements.byteCode, nullptr);

    CCode expression("a + 1", true);
    ASSERT_TRUE(expression.Compile("expression"));
    EXPECT_NE(expression.byteCode, nullptr);

    CCode empty(" // nothing", false);
    ASSERT_TRUE(empty.Compile("empty"));
    EXPECT_EQ(empty.byteCode, nullptr);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &empty, &result));

    CCode constant("2 + 3", true);
    ASSERT_TRUE(constant.Compile("constant"));
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &constant, &result));
    EXPECT_EQ(result.real, 5.0);
    ScriptError.ErrorPending = false;
}

} // namespace
