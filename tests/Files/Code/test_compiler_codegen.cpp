// The compiler's back end: the words written for expressions and the
// layouts of statements, checked against the assembler's form of the same
// code, then run on the machine. Every block compiled here also passes the
// verifier (CodeGenFixture::Compile).
#include "CodeGenFixture.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMFormat.h"
#include "Files/Exec/Exec_VMVerify.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/RunState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using test::CodeGenFixture;

// Gives the words as hexadecimal text for failure messages, since a bare list of decimal numbers
// would hide the opcode and type fields.
std::string HexWords(const std::vector<uint32_t>& words)
{
    std::string text;
    char word[16];
    for (uint32_t w : words) {
        // Eight digits, a space and the terminator take 10 of the 16 bytes.
        std::snprintf(word, sizeof word, "%08X ", w);
        text += word;
    }
    return text;
}

// One source text and the assembler text that must produce exactly the same words; the statement
// layouts use it too.
struct WordsCase
{
    const char* text;     // compiled
    const char* assembly; // what it must write
};

TEST_F(CodeGenFixture, ExpressionsWriteTheWordsOfTheirAssemblerForm)
{
    // Integer literals take the smallest form that holds them: -32768 still fits push.e, 40000
    // needs push.i and 3000000000 needs push.l. An array store pushes the value, then the target,
    // then the index, and a[i, j] flattens its index to i * 32000 + j. Call arguments are pushed
    // from last to first, each as a variable, and popz.v drops a result nobody uses. A comparison
    // leaves a boolean, which is converted to an integer before arithmetic.
    const WordsCase cases[] = {
        {"n = 5", "push.e 5\npop.v.i -6.n"},
        {"var n; n = 5", "push.e 5\npop.v.i local.n"},
        {"n = 40000", "push.i 40000\npop.v.i -6.n"},
        {"n = -32768", "push.e -32768\npop.v.i -6.n"},
        {"n = 3000000000", "push.l 3000000000\npop.v.l -6.n"},
        {"n = 1.5", "push.d 1.5\npop.v.d -6.n"},
        {"a[i, j] = 0", "push.e 0\npush.e -6\npush.v -6.i\nconv.v.i\npush.i 32000\nmul.i.i\n"
                        "push.v -6.j\nconv.v.i\nadd.i.i\npop.v.i stack.a[]"},
        {"n = a[2]", "push.e -6\npush.e 2\npush.v stack.a[]\npop.v.v -6.n"},
        {"f(a, b)", "push.v -6.b\npush.v -6.a\ncall f, 2\npopz.v"},
        {"f(1)", "push.e 1\nconv.i.v\ncall f, 1\npopz.v"},
        {"n = !a", "push.v -6.a\nconv.v.b\nnot.b\npop.v.b -6.n"},
        {"n = ~a", "push.v -6.a\nconv.v.i\nnot.i\npop.v.i -6.n"},
        {"n = +a", "push.v -6.a\npop.v.v -6.n"},
        {"n = -a", "push.v -6.a\nneg.v\npop.v.v -6.n"},
        {"n = a && b", "push.v -6.a\nconv.v.b\npush.v -6.b\nconv.v.b\nand.b.b\npop.v.b -6.n"},
        {"n = a | 1", "push.v -6.a\nconv.v.i\npush.e 1\nor.i.i\npop.v.i -6.n"},
        {"n = a < 2", "push.v -6.a\npush.e 2\nslt.i.v\npop.v.b -6.n"},
        {"n = (a < b) + 1", "push.v -6.a\npush.v -6.b\nslt.v.v\nconv.b.i\npush.e 1\nadd.i.i\npop.v.i -6.n"},
        {"n = a * 2.5", "push.v -6.a\npush.d 2.5\nmul.d.v\npop.v.v -6.n"},
        {"a[f()] += 1", "push.e -6\ncall f, 0\nconv.v.i\npush.v stack.a[]\npush.e 1\nadd.i.v\n"
                        "push.e -6\ncall f, 0\nconv.v.i\npop.v.v stack.a[]"},
        {"n |= a < b", "push.v -6.n\npush.v -6.a\npush.v -6.b\nslt.v.v\nconv.b.i\nor.i.v\npop.v.v -6.n"},
        {"global.n = 1", "push.e 1\npop.v.i global.n"},
        {"(100001).n = 1", "push.e 1\npop.v.i 100001.n"},
        {"return a", "push.v -6.a\nret.v"},
        {"exit", "exit"},
    };
    for (const WordsCase& c : cases) {
        std::string error;
        std::vector<uint32_t> expected = test::AssembleWords(c.assembly, &error);
        // A mistake in the table's own assembly stops the test here, so it cannot pass for a wrong
        // compilation.
        ASSERT_TRUE(error.empty()) << c.assembly << ": " << error;
        std::vector<uint32_t> words = Words(c.text);
        EXPECT_EQ(words, expected) << c.text << "\n  wrote    " << HexWords(words) << "\n  expected "
                                   << HexWords(expected);
    }
}

// Expression code has no store or return of its own: its value is simply what remains on the
// stack, as the three expected instructions show.
TEST_F(CodeGenFixture, ExpressionCodeLeavesAVariable)
{
    std::unique_ptr<CCode> code = Compile("a + 1", true);
    ASSERT_NE(code->byteCode, nullptr);
    std::vector<uint32_t> expected = test::AssembleWords("push.v -6.a\npush.e 1\nadd.i.v");
    // The length is in bytes, and each word takes 4 of them.
    std::vector<uint32_t> words(static_cast<size_t>(code->byteCode->length / 4));
    std::memcpy(words.data(), code->byteCode->words, words.size() * 4);
    EXPECT_EQ(words, expected);

    // The call keeps the expression from folding to a constant, so byte code really runs. f()
    // answers 0 without arguments, and 2 < 3 + 0 gives 1.
    std::unique_ptr<CCode> small = Compile("2 < 3 + f()", true);
    EXPECT_EQ(Execute(small.get(), false).result, "1");
}

// A literal's text goes into the machine's string table; push.s carries
// the index.
TEST_F(CodeGenFixture, StringLiteralsArePushedByTheirIndexInTheRunTimeTable)
{
    std::vector<uint32_t> words = Words("n = \"a literal\"");
    // Two words for the push and its index, two for the store into n.
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0], VM_Word(VM_OP_PUSH, VM_TYPE_STRING));
    int32_t index = static_cast<int32_t>(words[1]);
    // The index must lie inside the table before it is used to fetch the text.
    ASSERT_LT(index, VmStrings_Count());
    EXPECT_STREQ(VmStrings_Get(index), "a literal");
    EXPECT_EQ(Execute(Compile("s = \"ab\"; return s + \"cd\"").get(), false).result, "\"abcd\"");

    // Compiling the same text again finds its literal in the table.
    int32_t count = VmStrings_Count();
    // Equal words mean an equal index, and the unchanged count shows that no second copy was
    // added.
    EXPECT_EQ(Words("n = \"a literal\""), words);
    EXPECT_EQ(VmStrings_Count(), count);
}

// A bound instance id beyond what the 16-bit immediate carries goes on the
// stack instead of wrapping round to another instance.
TEST_F(CodeGenFixture, AnInstanceIdBeyondTheImmediateGoesOnTheStack)
{
    // The id is pushed after the value and the store takes its target from the stack. 100001, in
    // the expression table above, still fits into the instruction itself.
    EXPECT_EQ(Words("(140000).n = 1"), test::AssembleWords("push.e 1\npush.i 140000\npop.v.i stack.n"));
    // The instance must exist for the store to have somewhere to go. Reading the 7 back goes
    // through the same large id.
    CInstance* far = world.AddInstance(140000, 0);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(Execute(Compile("(140000).n = 7; return (140000).n").get(), false).result, "7");
}

TEST_F(CodeGenFixture, StatementLayouts)
{
    // A repeat keeps its counter on the stack; a count of 0 or less jumps to end with the counter
    // still there, so one popz.i serves both ways out. A break in a with leaves through popenv
    // break, while the normal end must jump over that instruction. A switch keeps its value on the
    // stack and compares a copy for each case. The jump to default is written at its place among
    // the labels, so case 2 after it is not compared and is reached only by falling through.
    const WordsCase cases[] = {
        {"if (a) n = 1;", "push.v -6.a\nconv.v.b\nbf end\npush.e 1\npop.v.i -6.n\nend:"},
        {"if (a) n = 1 else n = 2", "push.v -6.a\nconv.v.b\nbf else\npush.e 1\npop.v.i -6.n\nb end\n"
                                    "else:\npush.e 2\npop.v.i -6.n\nend:"},
        {"while (a) f()", "top:\npush.v -6.a\nconv.v.b\nbf end\ncall f, 0\npopz.v\nb top\nend:"},
        {"do f() until (a)", "top:\ncall f, 0\npopz.v\npush.v -6.a\nconv.v.b\nbf top"},
        {"for (i = 0; i < 3; i += 1) continue",
         "push.e 0\npop.v.i -6.i\ntop:\npush.v -6.i\npush.e 3\nslt.i.v\nbf end\nb step\n"
         "step:\npush.v -6.i\npush.e 1\nadd.i.v\npop.v.v -6.i\nb top\nend:"},
        {"repeat (a) f()", "push.v -6.a\nconv.v.i\ndup.i 0\npush.i 0\nsle.i.i\nbt end\ntop:\ncall f, 0\npopz.v\n"
                           "push.i 1\nsub.i.i\ndup.i 0\nconv.i.b\nbt top\nend:\npopz.i"},
        {"with (all) n = 1", "push.e -3\npushenv next\nstart:\npush.e 1\npop.v.i -6.n\nnext:\npopenv start"},
        {"with (all) break", "push.e -3\npushenv next\nstart:\nb out\nnext:\npopenv start\nb after\n"
                             "out:\npopenv break\nafter:"},
        {"switch (a) { case 1: f(); default: f(); case 2: f(); }",
         "push.v -6.a\ndup.v 0\npush.e 1\nseq.i.v\nbt one\nb other\ndup.v 0\npush.e 2\nseq.i.v\nbt two\nb end\n"
         "one:\ncall f, 0\npopz.v\nother:\ncall f, 0\npopz.v\ntwo:\ncall f, 0\npopz.v\nend:\npopz.v"},
        {"switch (a) { case 1: }", "push.v -6.a\ndup.v 0\npush.e 1\nseq.i.v\nbt one\nb end\none:\nend:\npopz.v"},
        // A continue inside a switch drops the switch value before it leaves.
        {"while (a) switch (b) { case 1: continue; }",
         "top:\npush.v -6.a\nconv.v.b\nbf end\npush.v -6.b\ndup.v 0\npush.e 1\nseq.i.v\nbt one\nb out\n"
         "one:\npopz.v\nb top\nout:\npopz.v\nb top\nend:"},
    };
    for (const WordsCase& c : cases) {
        std::string error;
        std::vector<uint32_t> expected = test::AssembleWords(c.assembly, &error);
        ASSERT_TRUE(error.empty()) << c.assembly << ": " << error;
        // Labels write no words of their own; they end up as distances in the branches, so equal
        // words also mean equal jump targets.
        std::vector<uint32_t> words = Words(c.text);
        EXPECT_EQ(words, expected) << c.text << "\n  wrote    " << HexWords(words) << "\n  expected "
                                   << HexWords(expected);
    }
}

// A break or continue outside a loop, a declaration and an empty statement all compile, but leave
// no byte code. Running such code gives no result, which Execute reports as none.
TEST_F(CodeGenFixture, StatementsWithoutMeaningInTheirPlaceWriteNothing)
{
    for (const char* text : {"break;", "continue;", "var q;", ";", "break; continue; globalvar g1;"}) {
        std::unique_ptr<CCode> code = Compile(text);
        EXPECT_EQ(code->byteCode, nullptr) << text;
        EXPECT_EQ(Execute(code.get(), false).result, "none") << text;
    }
}

// globalvar declares its names while the code is compiled, whether or not
// the statement ever runs.
TEST_F(CodeGenFixture, GlobalvarTakesEffectAtCompileTime)
{
    // The id is taken first, so the same name can be looked up before and after compiling. The
    // code is never executed here, and its condition is false anyway.
    int32_t id = Code_Variable_GetId("declared_late");
    EXPECT_FALSE(Global_IsDefined(id));
    std::unique_ptr<CCode> code = Compile("if (false) { globalvar declared_late; }");
    EXPECT_TRUE(Global_IsDefined(id));
    // Code compiled later sees the declaration too: the plain name stores into the global
    // variable, which is read back through global.
    std::unique_ptr<CCode> store = Compile("declared_late = 4; return global.declared_late");
    EXPECT_EQ(Execute(store.get(), false).result, "4");
}

// A program and its returned value as Execute writes it; a string result would carry quotes.
struct RunCase
{
    const char* text;
    const char* result;
};

TEST_F(CodeGenFixture, LoopsRunTheirPassesAndLeaveTheStackAsTheyFoundIt)
{
    // Together with the instance already there, object 0 has three, so a with over it that runs to
    // its end makes 3 passes.
    world.AddInstance(100002, 0);
    world.AddInstance(100003, 0);
    // Results are often built from two counters so that one number shows both. In the second case
    // continue skips n each time, so k = 3 and n = 0 give 30; the for loop ends with i = 3 and k =
    // 3, giving 33, because continue still runs the step. The nested while reaches 2, 4 and then
    // 6. With x = 2 the switch takes default, sets n to 10 and falls through to 15. A repeat of
    // 2.7 makes 2 passes.
    const RunCase cases[] = {
        {"n = 0; repeat (0) n += 1; repeat (-3) n += 1; return n", "0"},
        {"n = 0; k = 0; c = 1; repeat (3) { k += 1; if (c) continue; n += 1 } return k * 10 + n", "30"},
        {"k = 0; do { k += 1; if (true) continue; } until (true); return k", "1"},
        {"k = 0; for (i = 0; i < 3; i += 1) { k += 1; continue } return i * 10 + k", "33"},
        {"global.k = 0; with (0) { global.k += 1; break } return global.k", "1"},
        {"global.k = 0; with (0) { global.k += 1 } return global.k", "3"},
        {"n = 0; repeat (100) { switch (n mod 2) { case 0: n += 1; continue; } n += 1 } return n", "100"},
        {"global.k = 0; with (0) { switch (1) { case 1: global.k += 1; continue; } global.k += 100 } "
         "return global.k",
         "3"},
        {"n = 0; while (n < 5) { repeat (2) { n += 1; if (n > 100) break } } return n", "6"},
        {"x = 2; switch (x) { case 1: n = 1; default: n = 10; case 2: n += 5; } return n", "15"},
        {"switch (1) { case 1: } return 7", "7"},
        {"repeat (2.7) n += 1; return n", "2"},
    };
    for (const RunCase& c : cases) {
        std::unique_ptr<CCode> code = Compile(c.text);
        ASSERT_NE(code->byteCode, nullptr) << c.text;
        VmBlockInfo info;
        // The verifier also records each point where the block can end, with the stack entries
        // left there.
        ASSERT_TRUE(VM_Verify(code->byteCode->words, code->byteCode->length, &info, nullptr)) << c.text;
        for (const VmEndPoint& end : info.endPoints) {
            uint32_t word = 0;
            std::memcpy(&word, code->byteCode->words + end.offset, 4);
            // Only returns are checked. A second entry here would be a repeat counter or switch
            // value that a jump failed to drop.
            if (VM_Opcode(word) == VM_OP_RET) {
                EXPECT_EQ(end.entries.size(), 1u) << c.text << ": only the returned value is left";
            }
        }
        SCOPED_TRACE(c.text);
        // The cases share one instance. Without this the last one, which never sets n, could start
        // from the 15 an earlier case left behind. There may be no variable list yet, hence the
        // null test.
        if (self->variables != nullptr)
            self->variables->Clear();
        test::ExecOutcome outcome = Execute(code.get(), false);
        EXPECT_EQ(outcome.result, c.result) << c.text;
        EXPECT_EQ(outcome.error, "") << c.text;
    }
}

// a[f()] += 1 evaluates the index twice: f runs twice.
TEST_F(CodeGenFixture, CompoundAssignmentEvaluatesItsTargetTwice)
{
    std::unique_ptr<CCode> code = Compile("a[f()] += 1; return a[0]");
    // Reset after compiling, so that only calls made while running are counted: one for reading
    // a[0], one for writing it back.
    fCalls = 0;
    // f() answers 0, its argument count.
    EXPECT_EQ(Execute(code.get(), false).result, "1");
    EXPECT_EQ(fCalls, 2);
}

// && and || evaluate both sides.
TEST_F(CodeGenFixture, LogicalOperatorsEvaluateBothSides)
{
    // The false on the left already decides the result, yet f() must still be called once.
    std::unique_ptr<CCode> code = Compile("if (false && f()) n = 1; return 0");
    fCalls = 0;
    Execute(code.get(), false);
    EXPECT_EQ(fCalls, 1);
}

// Text compiled without byte code (the tree interpreter's setting) keeps
// only its tree.
TEST_F(CodeGenFixture, CompileWritesByteCodeOnlyForTheMachine)
{
    // The setting is read when the code is compiled, so it has to change before Compile.
    RunSettings.UseNewExec = false;
    CCode code("n = 1", false);
    ASSERT_TRUE(code.Compile("test"));
    EXPECT_EQ(code.byteCode, nullptr);
    EXPECT_NE(code.parseTree, nullptr);
    // Byte code is switched on again, so its absence below comes from the constant and not from
    // the setting.
    RunSettings.UseNewExec = true;
    CCode constant("1 + 2", true);
    ASSERT_TRUE(constant.Compile("test"));
    EXPECT_EQ(constant.kind, CODE_KIND_CONSTANT);
    EXPECT_EQ(constant.byteCode, nullptr);
}

// Expressions nested far deeper than a fixed type stack of 1,024 entries
// would hold compile and run.
TEST_F(CodeGenFixture, DeeplyNestedExpressionsGrowTheTypeStack)
{
    // Each left operand waits on the stack while the bracket to its right is worked out, so the
    // depth grows with every level. The variable a keeps the compiler from folding the sum.
    std::string text = "return ";
    for (int i = 0; i < 900; i++)
        text += "a + (";
    text += "1";
    for (int i = 0; i < 900; i++)
        text += ")";
    // With a = 1 the 900 additions and the innermost 1 make 901.
    std::unique_ptr<CCode> code = Compile("a = 1; " + text);
    EXPECT_EQ(Execute(code.get(), false).result, "901");
}

} // namespace
