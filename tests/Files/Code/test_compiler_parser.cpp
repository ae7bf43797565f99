// The compiler's parser: tree shapes of statements and expressions, and
// every error with the place where it is reported.
#include "CompilerTestSupport.h"

#include "Files/Exec/Exec_Compiled.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Runner/Writer/Writer_Container.h"

#include "TestSupport.h"

#include <string>

namespace {

using compiler_test::CompilerTest;
using compiler_test::Outcome;
using compiler_test::Shape;

// Each text goes through the parser and comes back as a bracketed tree, so one string comparison
// pins node kinds, child order and the grouping of statements.
TEST_F(CompilerTest, StatementShapes)
{
    // In an expected tree an array variable lists its name, its target and then its indexes. `a[1,
    // 2,] = 0` becomes (var a -6 1 2), where -6 is the target used when none is written and the
    // trailing comma adds no index. `a[]` has no index at all and comes out as plain a. `obj_wall`
    // is already the number 3 here, because names are resolved before parsing.
    const Shape cases[] = {
        {"", "empty"},
        {" // nothing\n", "empty"},
        {"a = 1", "(block (= a 1))"},
        {"{ a = 1 }", "(block (= a 1))"},
        {"begin a = 1 end", "(block (= a 1))"},
        // Semicolons are optional separators; several count as one.
        {"a = 1 b = 2", "(block (= a 1) (= b 2))"},
        {"a = 1;;; b := 2;", "(block (= a 1) (= b 2))"},
        {";", "(block ;)"},
        {"{ ; a = 1 }", "(block ; (= a 1))"},
        {"a += 1 b -= 2 c *= 3 d /= 4 e |= 5 g &= 6 h ^= 7",
         "(block (+= a 1) (-= b 2) (*= c 3) (/= d 4) (|= e 5) (&= g 6) (^= h 7))"},
        // Neither parentheses nor `then` are needed.
        {"if x a = 1 else b = 2", "(block (if x (= a 1) (= b 2)))"},
        {"if (x) then a = 1;", "(block (if x (= a 1)))"},
        {"if x; else b = 2", "(block (if x ; (= b 2)))"},
        {"if a if b c = 1 else d = 2", "(block (if a (if b (= c 1) (= d 2))))"},
        {"while (x) do y = 1", "(block (while x (= y 1)))"},
        {"while x ;", "(block (while x ;))"},
        {"with (obj_wall) do z = 0", "(block (with 3 (= z 0)))"},
        {"do a += 1 until a > 3", "(block (do (+= a 1) (> a 3)))"},
        {"repeat 3 f()", "(block (repeat 3 (call f)))"},
        {"for (i = 0; i < 3; i += 1) f(i)", "(block (for (= i 0) (< i 3) (+= i 1) (call f i)))"},
        {"for (i = 0 i < 3 i += 1) ;", "(block (for (= i 0) (< i 3) (+= i 1) ;))"},
        {"exit; break continue", "(block exit break continue)"},
        {"return a + 1", "(block (return (+ a 1)))"},
        {"switch (k) { case 1: f(); break; default: f() }",
         "(block (switch k (case 1) (call f) break default (call f)))"},
        {"switch k {}", "(block (switch k))"},
        {"var a b, c;", "(block (var a b c))"},
        {"var a, b,; c = 1", "(block (var a b) (= c 1))"},
        {"globalvar g;", "(block (globalvar g))"},
        {"var;", "(block (var))"},
        // A parenthesised variable can be assigned.
        {"(a) = 1", "(block (= a 1))"},
        {"a[1] = 2", "(block (= (var a -6 1) 2))"},
        {"a[1, 2,] = 0", "(block (= (var a -6 1 2) 0))"},
        {"a[] = 0", "(block (= a 0))"},
        {"other.x = 1", "(block (= (var x -2) 1))"},
        {"a.b.c = 1", "(block (= (var c (var b a)) 1))"},
        {"f(1,)", "(block (call f 1))"},
        {"f(two(1, 2), none())", "(block (call f (call two 1 2) (call none)))"},
        // Inside expressions `=` and `:=` compare.
        {"if (a := 1) b = 2", "(block (if (= a 1) (= b 2)))"},
        {"a = b = c", "(block (= a (= b c)))"},
    };
    for (const Shape& c : cases) {
        Outcome outcome = compiler_test::Parse(c.text);
        // The parser's message is printed with a failure, so a rejected text shows its reason and
        // not just a tree that differs.
        EXPECT_TRUE(outcome.ok) << c.text << ": " << outcome.message;
        EXPECT_EQ(outcome.tree, c.tree) << c.text;
    }
}

// Expressions are parsed on their own here, without a surrounding block. An empty text yields the
// constant 0, and parsing stops after the first complete expression, so `1 2` gives 1 and the rest
// is no error.
TEST_F(CompilerTest, ExpressionShapes)
{
    // An operator that binds tighter ends up deeper in the tree. In `1 + 2 * 3 << 1` the product
    // is grouped first, then the sum, then the shift, which would evaluate to 7 << 1 = 14.
    // Operators of one level group from the left whatever their mix, so `a | b & c ^ d` is ((a |
    // b) & c) ^ d, unlike in C.
    const Shape cases[] = {
        {"", "0"},
        {"1 2", "1"},
        // Precedence, loosest first: logical, comparison, bitwise, shift,
        // sum, product; every level left-associative.
        {"1 + 2 * 3 << 1", "(<< (+ 1 (* 2 3)) 1)"},
        {"a - b - c", "(- (- a b) c)"},
        {"a mod b div c % d / e", "(/ (mod (div (mod a b) c) d) e)"},
        {"a && b || c ^^ d", "(^^ (|| (&& a b) c) d)"},
        {"not a and b xor c", "(^^ (&& (! a) b) c)"},
        {"a < b | c", "(< a (| b c))"},
        {"a | b & c ^ d", "(^ (& (| a b) c) d)"},
        {"a == b != c <> d", "(!= (!= (== a b) c) d)"},
        {"a <= b >= c < d > e = f", "(= (> (< (>= (<= a b) c) d) e) f)"},
        {"a >> 1 + 2", "(>> a (+ 1 2))"},
        {"a = b && c", "(&& (= a b) c)"},
        // Prefix operators bind tighter than infix ones but take a whole
        // point chain.
        {"-a.b", "(- (var b a))"},
        {"!a == b", "(== (! a) b)"},
        {"~-+!a", "(~ (- (+ (! a))))"},
        {"-(a + b) * c", "(* (- (+ a b)) c)"},
        // Any primary stands before a point.
        {"obj_wall.x", "(var x 3)"},
        {"f().x", "(var x (call f))"},
        {"(1 + 2).x", "(var x (+ 1 2))"},
        {"a[1].b[2, 3]", "(var b (var a -6 1) 2 3)"},
        {"greeting + 'x'", "(+ \"hi\" \"x\")"},
        {"((((1))))", "1"},
    };
    for (const Shape& c : cases) {
        Outcome outcome = compiler_test::ParseExpr(c.text);
        EXPECT_TRUE(outcome.ok) << c.text << ": " << outcome.message;
        EXPECT_EQ(outcome.tree, c.tree) << c.text;
    }
}

// The tree text used by the other tests carries no positions, so this one runs the three phases by
// hand and looks at the nodes themselves.
TEST_F(CompilerTest, NodePositions)
{
    // Positions are byte offsets from 0: `(` is at 3, `b` at 7, `[` at 8, the minus sign at 14,
    // `+` at 17 and the final 2 at 19.
    CCode code("if (a) b[1] = -c + 2", false);
    TokenList tokens;
    ResolvedTokenList resolved;
    ParseNode root;
    // Each phase reads what the one before it filled in, so the order is fixed, and a failed phase
    // ends the test before its output is used.
    ASSERT_TRUE(Code_Phase1_Tokenize(&code, &tokens));
    ASSERT_TRUE(Code_Phase2_Resolve(&code, tokens, &resolved));
    ASSERT_TRUE(Code_Phase3_ParseProgram(&code, resolved, &root));
    ASSERT_EQ(root.count, 1);
    EXPECT_EQ(root.position, 0);
    const ParseNode& ifNode = root.children[0];
    EXPECT_EQ(ifNode.position, 3) << "the token after the keyword";
    const ParseNode& assignment = ifNode.children[1];
    EXPECT_EQ(assignment.position, 7) << "its first token";
    const ParseNode& variable = assignment.children[0];
    EXPECT_EQ(variable.position, 7);
    // No target is written before `b`, so the node added for it has no token of its own and takes
    // the offset of the bracket that follows the name.
    EXPECT_EQ(variable.children[0].position, 8) << "the default target sits at the next token";
    const ParseNode& sum = assignment.children[1];
    EXPECT_EQ(sum.kind, NODE_BINARY);
    // The sum does not sit at its `+` (17). It shares offset 14 with the unary minus that begins
    // its left operand.
    EXPECT_EQ(sum.position, 14) << "the left operand's first token";
    EXPECT_EQ(sum.children[0].kind, NODE_UNARY);
    EXPECT_EQ(sum.children[0].position, 14);
    EXPECT_EQ(sum.children[1].position, 19);
    ParseNode_Free(&root, false);
    Code_Phase1_FreeTokens(&tokens);
    Code_Phase2_FreeTokens(&resolved);
}

// One rejected text with the exact message and place expected for it. Lines and columns count from
// 1, so a column is the byte offset within the line plus one.
struct Failure
{
    const char* text;
    const char* message;
    int line;
    int column;
};

// Runs the rows of the half-open range [begin, end) as programs or as single expressions. The
// pointer pair lets tables of different lengths share the loop.
void ExpectFailures(const Failure* begin, const Failure* end, bool expression)
{
    for (const Failure* c = begin; c != end; c++) {
        Outcome outcome = expression ? compiler_test::ParseExpr(c->text) : compiler_test::Parse(c->text);
        EXPECT_FALSE(outcome.ok) << c->text;
        EXPECT_EQ(outcome.message, c->message) << c->text;
        // For expressions only the column is compared, so the line given in their rows has no
        // effect.
        if (!expression) {
            EXPECT_EQ(outcome.line, c->line) << c->text;
        }
        EXPECT_EQ(outcome.column, c->column) << c->text;
    }
}

TEST_F(CompilerTest, StatementErrorsAndWhereTheyAreReported)
{
    // Kept in a named string because the table below stores only its c_str() pointer, which must
    // stay valid until the rows have run. Columns 3 to 20 hold 1 to 9 with their commas, 21 to 41
    // hold 10 to 16, and 42 to 43 hold 17, so the error at column 44 is at the closing
    // parenthesis.
    const std::string seventeen = "f(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)";
    // The place is where the parser could not go on, not where the faulty construct began.
    // `two(1)` is reported at column 6, its closing parenthesis, since only there is the argument
    // count known. `5 = 1` is reported at column 3, once the assignment operator shows that the 5
    // was meant as a target.
    const Failure cases[] = {
        {"{ a = 1 } b = 2", "Program ends before end of the code.", 1, 11},
        {"{ a = 1 };", "Program ends before end of the code.", 1, 10},
        // At the end of the text the column is the one after its last byte.
        {"if (x)", "Unexpected end of code reached.", 1, 7},
        {"{ a = 1", "Symbol  } expected.", 1, 8},
        {"switch (k) case 1: f()", "Symbol {  expected.", 1, 12},
        {"switch (k) { case 1: f()", "Symbol  } expected.", 1, 25},
        {"for a = 1", "Symbol ( expected.", 1, 5},
        {"for (i = 0; i < 1; i += 1 f()", "Symbol ) expected.", 1, 27},
        // All three parts of a for header are required.
        {"for (;;) f()", "Unexpected symbol in expression.", 1, 8},
        {"f(1 2)", "Symbol , or ) expected.", 1, 5},
        {"f(1,", "Symbol ) expected.", 1, 5},
        {"f(", "Symbol ) expected.", 1, 3},
        {"f(,)", "Unexpected symbol in expression.", 1, 3},
        {"two(1)", "Wrong number of arguments to function or script.", 1, 6},
        {"none(1)", "Wrong number of arguments to function or script.", 1, 7},
        {"show()", "Wrong number of arguments to function or script.", 1, 6},
        // More than 16 arguments fail even where any count is taken.
        {seventeen.c_str(), "Wrong number of arguments to function or script.", 1, 44},
        {"a[1", "Symbol ] expected.", 1, 4},
        {"a[1 2] = 0", "Symbol , or ] expected.", 1, 5},
        {"a[1,2,3] = 0", "Only 1- and 2-dimensional arrays are supported.", 1, 10},
        {"case 1 f()", "Symbol : expected.", 1, 8},
        {"default f()", "Symbol : expected.", 1, 9},
        {"do a = 1 while x", "Keyword until expected.", 1, 10},
        // Only variables can be assigned.
        {"5 = 1", "Variable name expected.", 1, 3},
        {"obj_wall = 1", "Variable name expected.", 1, 10},
        {"-a = 1", "Variable name expected.", 1, 4},
        // A statement that starts with a function is a call.
        {"f() = 1", "Unexpected symbol in expression.", 1, 5},
        // No method calls.
        {"a.f()", "Variable name expected.", 1, 3},
        {"a.1 = 2", "Assignment operator expected.", 1, 2},
        {"a 1", "Assignment operator expected.", 1, 3},
        {"a == 1", "Assignment operator expected.", 1, 3},
        {"var v = 5;", "Unexpected symbol in expression.", 1, 7},
        {"var a, hspeed;", "Cannot redeclare a builtin variable.", 1, 8},
        {"globalvar x", "Cannot redeclare a builtin variable.", 1, 11},
        {"return;", "Unexpected symbol in expression.", 1, 7},
        {"x = (1", "Symbol ) expected.", 1, 7},
        {"a = 1 +", "Unexpected symbol in expression.", 1, 8},
        {"a = 1;\n\n  }", "Unexpected symbol in expression.", 3, 3},
        {"a = 1\r\nb = )", "Unexpected symbol in expression.", 2, 5},
    };
    ExpectFailures(std::begin(cases), std::end(cases), false);
}

TEST_F(CompilerTest, ExpressionErrorsAndWhereTheyAreReported)
{
    // As with programs, a text that ends too early is reported one column past its last byte: `1
    // +` has three bytes and fails at column 4.
    const Failure cases[] = {
        {"1 +", "Unexpected symbol in expression.", 1, 4},
        {"(1", "Symbol ) expected.", 1, 3},
        {"a.", "Variable name expected.", 1, 3},
        {")", "Unexpected symbol in expression.", 1, 1},
    };
    ExpectFailures(std::begin(cases), std::end(cases), true);

    // The report names the expression and the position in it.
    CCode code("1 + ", true);
    // The blank after the plus counts, so the text is four bytes long and the position reported is
    // 5. The name passed to Compile does not appear in the report.
    EXPECT_FALSE(code.Compile("e"));
    ASSERT_NE(ScriptError.LastErrorText, nullptr);
    EXPECT_STREQ(ScriptError.LastErrorText, "Error in expression: 1 + \n position 5: Unexpected symbol in expression.");
    // ScriptError is global, so the flag is cleared here to keep this error from reaching a later
    // test.
    ScriptError.ErrorPending = false;
}

// A script takes any number of arguments.
TEST_F(CompilerTest, ScriptsTakeAnyArgumentCount)
{
    // Builds a small data file in memory holding one script entry, so that the script name comes
    // from a real load and not from a registration made by the test.
    writer::Container container;
    writer::ChunkBody& scpt = container.Chunk("SCPT");
    // The label is referred to before its place is known. Bind then ties it to the spot right
    // after the reference, where the entry's name and number are written.
    writer::Label entry = container.NewLabel();
    scpt.U32(1);
    scpt.Ref(entry);
    scpt.Bind(entry);
    scpt.String("scr_move");
    scpt.U32(0);
    std::vector<uint8_t> file = container.Finish();
    uint32_t offset = 0, length = 0;
    ASSERT_TRUE(test::FindChunk(file, "SCPT", &offset, &length));
    // This switch is global too. It is on just for the load and off again before any source text
    // is parsed.
    CompiledCodeMode = true;
    ASSERT_TRUE(Script_Load(GameDataView(file.data(), file.size()), offset, length));
    CompiledCodeMode = false;

    // The same name is called with no argument and with three. Functions with a fixed count, such
    // as two, are refused in the error table above when the number differs.
    Outcome outcome = compiler_test::Parse("scr_move() scr_move(1, 2, 3)");
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.tree, "(block (call scr_move) (call scr_move 1 2 3))");
    // Script_Load was given no object to fill, so what it loaded is shared state and is released
    // before the next test.
    Script_Free();
}

// Nesting is bounded so that neither the parser nor the executors that
// walk the tree run out of machine stack.
TEST_F(CompilerTest, DeepNestingIsAnErrorNotACrash)
{
    const char* message = "Code nested too deeply (more than 1000 levels).";
    // Writes open depth times, middle once and close depth times: a depth of 3 with "(", "1" and
    // ")" gives (((1))). An empty close suits prefix forms, which have nothing to shut.
    auto nested = [](int depth, const std::string& open, const std::string& middle, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; i++)
            text += open;
        text += middle;
        for (int i = 0; i < depth; i++)
            text += close;
        return text;
    };

    // Every way of nesting, just inside the limit (checked too, as the
    // checks walk the tree recursively) and far beyond it.
    struct Form
    {
        // Written once ahead of the repeated part. A chain needs it because its link cannot start
        // an expression: "1" followed by three times "+a" gives 1+a+a+a.
        const char* first;
        const char* open;
        const char* middle;
        const char* close;
        bool expression;
    };
    // In the `+a` and `.a` chains each link wraps the whole tree built so far, so the tree gains a
    // level per link. A limit that counted only the parser's own recursion would miss them.
    const Form forms[] = {
        {"", "(", "1", ")", true},
        {"", "{", "a = 1", "}", false},
        {"", "if a ", "b = 1", "", false},
        {"", "-", "1", "", true},
        {"", "f(", "1", ")", true},
        {"", "a[", "1", "]", true},
        // Chains build deep trees without deep parsing.
        {"1", "+a", "", "", true},
        {"a", ".a", "", "", true},
        {"", "if a b = 1 else ", "c = 1", "", false},
    };
    for (const Form& form : forms) {
        // A depth of 990 leaves ten levels for what a form adds around its repeated part, such as
        // the enclosing block and the assignment.
        for (int depth : {990, 5000}) {
            std::string text = form.first + nested(depth, form.open, form.middle, form.close);
            Outcome outcome =
                form.expression ? compiler_test::CheckExpr(text.c_str()) : compiler_test::Check(text.c_str());
            // Both depths share this body, and 1000 separates them: 990 must be accepted, 5000
            // refused with the same message for every form. Only the first 20 bytes are printed on
            // failure, since the else-if text alone runs to 80,005 bytes.
            if (depth < 1000) {
                EXPECT_TRUE(outcome.ok) << text.substr(0, 20) << ": " << outcome.message;
            } else {
                EXPECT_FALSE(outcome.ok) << text.substr(0, 20);
                EXPECT_EQ(outcome.message, message) << text.substr(0, 20);
            }
        }
    }
    // The parser has to give up at the limit while still descending. Following all 100,000
    // parentheses first could exhaust the stack and end the whole test program.
    Outcome parens = compiler_test::ParseExpr(nested(100000, "(", "1", ")").c_str());
    EXPECT_EQ(parens.message, message);
    // A long program is not a deep one.
    std::string statements;
    // The 20,000 assignments are siblings in one block, so they add width and no depth, and the
    // limit must not count them.
    for (int i = 0; i < 20000; i++)
        statements += "a = 1;";
    EXPECT_TRUE(compiler_test::Parse(statements.c_str()).ok);
}

} // namespace
