// Phase 3 of the compiler: a recursive-descent parser from the resolved
// tokens to the parse tree, one function per statement form and one per
// precedence level.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Variable/Store/Variable_Names.h"

#include <initializer_list>

namespace {

// Builds the parse tree for a program or a single expression out of resolved tokens. Each parse
// method takes the index of its first token and the node to fill, and answers the index after the
// last token it used. A failure is reported once through Fail, which sets m_failed; callers test
// that flag after a nested parse and unwind, since the returned index alone does not show an
// error. Depth is limited twice: Nesting bounds the recursion while parsing, and CheckDepth bounds
// the finished tree, which loops can make deeper than the recursion was.
constexpr char NESTING_MESSAGE[] = "Code nested too deeply (more than 1000 levels).";
static_assert(COMPILER_NESTING_MAX == 1000, "the message names the limit");

// What the parser reads past the end of a token list (or in an empty one).
const ResolvedToken END_OF_CODE{};

bool IsOneOf(int32_t kind, std::initializer_list<int32_t> kinds)
{
    for (int32_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

// Moves the node's contents into its new only child and makes the node a
// fresh `kind` node at `position`.
void Wrap(ParseNode* node, int32_t kind, int32_t value, int32_t position)
{
    // A plain copy that takes over the children and the constant. The node must be cleared before
    // ParseNode_Init, which frees what it finds and would otherwise free the children inner now
    // holds.
    ParseNode inner = *node;
    ParseNode_Clear(node);
    ParseNode_Init(node, position);
    node->kind = kind;
    node->value = value;
    *ParseNode_AddChild(node) = inner;
}

// Serves one parse: m_failed is never reset. The tokens are borrowed, so the list must outlive the
// parser and stay unchanged.
class Parser
{
public:
    Parser(const CCode* code, const ResolvedTokenList& tokens)
        : m_code(code), m_tokens(tokens.data()), m_count(tokens.size())
    {}

    bool Program(ParseNode* root);
    bool Expression(ParseNode* root);

private:
    // Counts a level of nesting for as long as it lives.
    class Nesting
    {
    public:
        // Made in ParseStatement and ParsePrimary. Every recursive path through the grammar passes
        // one of the two, so these counts are enough to bound the call stack. The destructor
        // undoes the count on each early return.
        explicit Nesting(Parser* parser) : m_parser(parser) { m_parser->m_depth++; }
        ~Nesting() { m_parser->m_depth--; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool TooDeep() const { return m_parser->m_depth > COMPILER_NESTING_MAX; }

    private:
        Parser* m_parser;
    };

    int32_t Kind(int32_t at) const { return At(at).kind; }
    int32_t Position(int32_t at) const { return At(at).position; }
    // An index past the end answers the last token, so lookahead such as Kind(at + 1) needs no
    // bounds check.
    const ResolvedToken& At(int32_t at) const
    {
        // The list ends with its EndOfCode token; nothing reads past it.
        size_t index = static_cast<size_t>(at);
        if (index < m_count)
            return m_tokens[index];
        return m_count == 0 ? END_OF_CODE : m_tokens[m_count - 1];
    }

    // Answers the index unchanged so that a parse method can report and return in one statement.
    int32_t Fail(int32_t at, const char* message)
    {
        Code_ReportCompileError(m_code, Position(at), message);
        m_failed = true;
        return at;
    }

    // Fails when the finished tree is deeper than the executors may walk.
    void CheckDepth(const ParseNode& root)
    {
        // The error is already reported, and a second report here would compete with it.
        if (m_failed)
            return;
        // Chains such as 1+1+1 add a tree level per operator inside a loop, without nesting, so a
        // long one passes the Nesting test and is caught only here.
        if (const ParseNode* deep = ParseNode_FindDeeperThan(root, COMPILER_NESTING_MAX)) {
            Code_ReportCompileError(m_code, deep->position, NESTING_MESSAGE);
            m_failed = true;
        }
    }

    int32_t ParseStatements(int32_t at, ParseNode* root);
    int32_t ParseStatement(int32_t at, ParseNode* node);
    int32_t ParseBlock(int32_t at, ParseNode* node);
    int32_t ParseIf(int32_t at, ParseNode* node);
    int32_t ParseExprDoStatement(int32_t at, ParseNode* node, int32_t kind);
    int32_t ParseDo(int32_t at, ParseNode* node);
    int32_t ParseFor(int32_t at, ParseNode* node);
    int32_t ParseRepeat(int32_t at, ParseNode* node);
    int32_t ParseReturn(int32_t at, ParseNode* node);
    int32_t ParseSwitch(int32_t at, ParseNode* node);
    int32_t ParseCase(int32_t at, ParseNode* node);
    int32_t ParseDefault(int32_t at, ParseNode* node);
    int32_t ParseVar(int32_t at, ParseNode* node, int32_t kind);
    int32_t ParseAssignment(int32_t at, ParseNode* node);
    int32_t ParseCall(int32_t at, ParseNode* node);
    int32_t ParseVariable(int32_t at, ParseNode* node);

    // From here the methods run from the loosest binding level to the tightest, each using the
    // next for its operands.
    int32_t ParseExpr(int32_t at, ParseNode* node);
    int32_t ParseComparison(int32_t at, ParseNode* node);
    int32_t ParseBitwise(int32_t at, ParseNode* node);
    int32_t ParseShift(int32_t at, ParseNode* node);
    int32_t ParseSum(int32_t at, ParseNode* node);
    int32_t ParseTerm(int32_t at, ParseNode* node);
    int32_t ParsePostfix(int32_t at, ParseNode* node);
    int32_t ParsePrimary(int32_t at, ParseNode* node);

    using Level = int32_t (Parser::*)(int32_t, ParseNode*);
    // One left-associative level: operands of the next level joined by
    // the level's operators into Binary nodes.
    int32_t ParseLevel(int32_t at, ParseNode* node, std::initializer_list<int32_t> operators, Level next);

    // Statements up to the closing brace, as children of `node`.
    int32_t ParseBody(int32_t at, ParseNode* node);

    // Used for error reports only; may be null, which Code_ReportCompileError handles.
    const CCode* m_code;
    const ResolvedToken* m_tokens;
    size_t m_count;
    // The number of Nesting objects alive now.
    int32_t m_depth = 0;
    bool m_failed = false;
};

// The root must be a valid node, as ParseNode_Init frees what it holds. After a failure the part
// built so far stays in it.
bool Parser::Program(ParseNode* root)
{
    ParseNode_Init(root, Position(0));
    ParseStatements(0, root);
    CheckDepth(*root);
    return !m_failed;
}

bool Parser::Expression(ParseNode* root)
{
    ParseNode_Init(root, Position(0));
    // An empty expression is not an error but the constant 0.
    if (Kind(0) == TOKEN_END_OF_CODE) {
        root->kind = NODE_CONSTANT;
        root->constant = MakeReal(0);
        return true;
    }
    ParseExpr(0, root);
    CheckDepth(*root);
    return !m_failed;
}

// A text without tokens becomes an empty program. One that opens with a brace must end at the
// matching brace, so { a = 1 } b = 2 fails. Anything else is a bare list of statements, gathered
// in a block as if braces stood around it.
int32_t Parser::ParseStatements(int32_t at, ParseNode* root)
{
    if (Kind(at) == TOKEN_END_OF_CODE) {
        root->kind = NODE_EMPTY_PROGRAM;
        return at;
    }
    if (Kind(at) == TOKEN_BEGIN) {
        at = ParseBlock(at, root);
        if (!m_failed && Kind(at) != TOKEN_END_OF_CODE)
            return Fail(at, "Program ends before end of the code.");
        return at;
    }
    root->kind = NODE_BLOCK;
    // The child's pointer is used only while that child is parsed; the root's block does not grow
    // until the next round, so it cannot go stale in between.
    while (!m_failed && Kind(at) != TOKEN_END_OF_CODE)
        at = ParseStatement(at, ParseNode_AddChild(root));
    return at;
}

// Picks the form by the first token and also takes the semicolons after the statement. They are
// not required: a = 1 b = 2 gives two statements.
int32_t Parser::ParseStatement(int32_t at, ParseNode* node)
{
    Nesting nesting(this);
    if (nesting.TooDeep())
        return Fail(at, NESTING_MESSAGE);
    switch (Kind(at)) {
    // A statement that starts with a function name is the call and nothing more; an assignment has
    // to start with something else.
    case TOKEN_FUNCTION:
        at = ParseCall(at, node);
        break;
    case TOKEN_BEGIN:
        at = ParseBlock(at, node);
        break;
    case TOKEN_IF:
        at = ParseIf(at, node);
        break;
    case TOKEN_WHILE:
        at = ParseExprDoStatement(at, node, NODE_WHILE);
        break;
    case TOKEN_DO:
        at = ParseDo(at, node);
        break;
    case TOKEN_FOR:
        at = ParseFor(at, node);
        break;
    case TOKEN_REPEAT:
        at = ParseRepeat(at, node);
        break;
    case TOKEN_WITH:
        at = ParseExprDoStatement(at, node, NODE_WITH);
        break;
    case TOKEN_EXIT:
    case TOKEN_BREAK:
    case TOKEN_CONTINUE:
        ParseNode_Init(node, Position(at));
        // The token kind is stored as the node kind, so the numbers of these three tokens must
        // equal NODE_EXIT, NODE_BREAK and NODE_CONTINUE.
        node->kind = Kind(at);
        at++;
        break;
    case TOKEN_RETURN:
        at = ParseReturn(at, node);
        break;
    case TOKEN_SWITCH:
        at = ParseSwitch(at, node);
        break;
    // Labels are statements of their own, so in a switch they stand as siblings of the statements
    // they head.
    case TOKEN_CASE:
        at = ParseCase(at, node);
        break;
    case TOKEN_DEFAULT:
        at = ParseDefault(at, node);
        break;
    case TOKEN_VAR:
        at = ParseVar(at, node, NODE_VAR);
        break;
    case TOKEN_GLOBALVAR:
        at = ParseVar(at, node, NODE_GLOBAL_VAR);
        break;
    case TOKEN_SEMICOLON:
        ParseNode_Init(node, Position(at)); // stays NODE_NO_STATEMENT
        at++;
        break;
    // Reached when a statement is still due, as after if (a) with nothing behind it.
    case TOKEN_END_OF_CODE:
        return Fail(at, "Unexpected end of code reached.");
    default:
        at = ParseAssignment(at, node);
        break;
    }
    if (m_failed)
        return at;
    // Semicolons separate statements, and several count as one.
    while (Kind(at) == TOKEN_SEMICOLON)
        at++;
    return at;
}

// Shared by blocks and switches. Starts after the opening brace and answers the index after the
// closing one; an empty body adds no children.
int32_t Parser::ParseBody(int32_t at, ParseNode* node)
{
    while (Kind(at) != TOKEN_END) {
        // Tested here so that a missing brace gets its own message instead of the general one from
        // ParseStatement.
        if (Kind(at) == TOKEN_END_OF_CODE)
            return Fail(at, "Symbol  } expected.");
        at = ParseStatement(at, ParseNode_AddChild(node));
        if (m_failed)
            return at;
    }
    return at + 1;
}

int32_t Parser::ParseBlock(int32_t at, ParseNode* node)
{
    // The position is that of the token after the brace. The statement forms that start with a
    // keyword likewise point behind it, except exit, break and continue.
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_BLOCK;
    return ParseBody(at + 1, node);
}

int32_t Parser::ParseIf(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_IF;
    at = ParseExpr(at + 1, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    if (Kind(at) == TOKEN_THEN)
        at++;
    at = ParseStatement(at, ParseNode_AddChild(node));
    // ParseStatement has already taken any semicolons, so if a b = 1; else b = 2 still finds its
    // else. With nested ifs the innermost one takes the else, as its parse ends first. Two
    // children mean no else, three mean there is one.
    if (m_failed || Kind(at) != TOKEN_ELSE)
        return at;
    return ParseStatement(at + 1, ParseNode_AddChild(node));
}

// while and with: the keyword, an expression, an optional do, a statement.
int32_t Parser::ParseExprDoStatement(int32_t at, ParseNode* node, int32_t kind)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = kind;
    at = ParseExpr(at + 1, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    // This do belongs to the loop header. A do-until loop as the direct body therefore needs a
    // second do, or braces around it.
    if (Kind(at) == TOKEN_DO)
        at++;
    return ParseStatement(at, ParseNode_AddChild(node));
}

// The body is a single statement, so several need braces. Semicolons after it are gone by the time
// until is looked for.
int32_t Parser::ParseDo(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_DO_UNTIL;
    at = ParseStatement(at + 1, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    if (Kind(at) != TOKEN_UNTIL)
        return Fail(at, "Keyword until expected.");
    return ParseExpr(at + 1, ParseNode_AddChild(node));
}

// In for (i = 0; i < 3; i += 1) the initial statement takes its own semicolon, so the condition
// starts right at the returned index.
int32_t Parser::ParseFor(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_FOR;
    if (Kind(at + 1) != TOKEN_OPEN)
        return Fail(at + 1, "Symbol ( expected.");
    at = ParseStatement(at + 2, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    at = ParseExpr(at, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    // Exactly one semicolon is skipped, as the condition is an expression and leaves it behind. An
    // empty step needs another one, which becomes a NODE_NO_STATEMENT child: for (; a; ;) parses.
    if (Kind(at) == TOKEN_SEMICOLON)
        at++;
    at = ParseStatement(at, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    if (Kind(at) != TOKEN_CLOSE)
        return Fail(at, "Symbol ) expected.");
    return ParseStatement(at + 1, ParseNode_AddChild(node));
}

int32_t Parser::ParseRepeat(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_REPEAT;
    at = ParseExpr(at + 1, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    return ParseStatement(at, ParseNode_AddChild(node));
}

// The value is required: return; fails in ParsePrimary on the semicolon.
int32_t Parser::ParseReturn(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_RETURN;
    return ParseExpr(at + 1, ParseNode_AddChild(node));
}

// The body stays flat: switch (a) { case 1: b = 2; break; default: c = 3 } gives six children,
// namely the value, the case, an assignment, the break, the default and an assignment.
int32_t Parser::ParseSwitch(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_SWITCH;
    at = ParseExpr(at + 1, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    if (Kind(at) != TOKEN_BEGIN)
        return Fail(at, "Symbol {  expected.");
    return ParseBody(at + 1, node);
}

// Takes any expression, not just a constant.
int32_t Parser::ParseCase(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_CASE;
    at = ParseExpr(at + 1, ParseNode_AddChild(node));
    if (m_failed)
        return at;
    if (Kind(at) != TOKEN_COLON)
        return Fail(at, "Symbol : expected.");
    return at + 1;
}

int32_t Parser::ParseDefault(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = NODE_DEFAULT;
    if (Kind(at + 1) != TOKEN_COLON)
        return Fail(at + 1, "Symbol : expected.");
    return at + 2;
}

// Line ends mean nothing here, so var a followed by b = 3 on the next line takes b as a second
// name and then fails on the =. A semicolon after a ends the list.
int32_t Parser::ParseVar(int32_t at, ParseNode* node, int32_t kind)
{
    ParseNode_Init(node, Position(at + 1));
    node->kind = kind;
    at++;
    // Names with optional commas between them, up to the first token that
    // is not a variable name.
    while (Kind(at) == TOKEN_VARIABLE) {
        // A name that resolved to a constant or a function has another token kind and ends the
        // loop, so the id is always a variable's.
        int32_t id = At(at).id;
        if (id < VARIABLE_ID_USER_BASE)
            return Fail(at, "Cannot redeclare a builtin variable.");
        ParseNode* name = ParseNode_AddChild(node);
        ParseNode_Init(name, Position(at));
        name->kind = NODE_CONSTANT;
        // The id goes into value; the node's constant stays unset although its kind is
        // NODE_CONSTANT.
        name->value = id;
        at++;
        if (Kind(at) == TOKEN_COMMA)
            at++;
    }
    return at;
}

// The target is read with ParsePostfix because ParseExpr would take the = as a comparison. Only
// the first = assigns: a = b = c stores the result of comparing b with c in a.
int32_t Parser::ParseAssignment(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at));
    node->kind = NODE_ASSIGNMENT;
    // This pointer holds until the next ParseNode_AddChild on node, which is the one for the
    // value; target must not be used after that.
    ParseNode* target = ParseNode_AddChild(node);
    at = ParsePostfix(at, target);
    if (m_failed)
        return at;
    // Parentheses leave no node, so (a) = 1 passes, while 3 = a fails here.
    if (target->kind != NODE_VARIABLE)
        return Fail(at, "Variable name expected.");
    if (!IsOneOf(Kind(at), {TOKEN_ASSIGN, TOKEN_ASSIGN_PLUS, TOKEN_ASSIGN_MINUS, TOKEN_ASSIGN_TIMES,
                            TOKEN_ASSIGN_DIVIDE, TOKEN_ASSIGN_OR, TOKEN_ASSIGN_AND, TOKEN_ASSIGN_XOR}))
        return Fail(at, "Assignment operator expected.");
    node->value = Kind(at);
    return ParseExpr(at + 1, ParseNode_AddChild(node));
}

int32_t Parser::ParseCall(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at));
    if (Kind(at) != TOKEN_FUNCTION)
        return Fail(at, "Function name expected.");
    node->kind = NODE_CALL;
    node->value = At(at).id;
    if (Kind(at + 1) != TOKEN_OPEN)
        return Fail(at + 1, "Symbol ( expected.");
    at += 2;
    // f(1,) counts one argument, but f(,) fails because ParseExpr finds no operand before the
    // comma.
    while (Kind(at) != TOKEN_CLOSE) {
        if (Kind(at) == TOKEN_END_OF_CODE)
            return Fail(at, "Symbol ) expected.");
        at = ParseExpr(at, ParseNode_AddChild(node));
        if (m_failed)
            return at;
        if (Kind(at) == TOKEN_COMMA) {
            at++; // a comma just before ")" is allowed
        } else if (Kind(at) == TOKEN_END_OF_CODE) {
            return Fail(at, "Symbol ) expected.");
        } else if (Kind(at) != TOKEN_CLOSE) {
            return Fail(at, "Symbol , or ) expected.");
        }
    }
    // Scripts (and ids the table does not know) take any count.
    int32_t expected = FunctionArgCount(node->value);
    // The upper limit also holds where expected is negative, so a script call with 17 arguments
    // fails.
    if (node->count > NODE_MAX_ARGUMENTS || (expected >= 0 && expected != node->count))
        return Fail(at, "Wrong number of arguments to function or script.");
    return at + 1;
}

int32_t Parser::ParseVariable(int32_t at, ParseNode* node)
{
    ParseNode_Init(node, Position(at));
    if (Kind(at) != TOKEN_VARIABLE)
        return Fail(at, "Variable name expected.");
    node->kind = NODE_VARIABLE;
    node->value = At(at).id;
    at++;
    // Added before the indexes so that the target is always children[0], the slot ParsePostfix
    // replaces.
    ParseNode* target = ParseNode_AddChild(node);
    ParseNode_Init(target, Position(at));
    target->kind = NODE_CONSTANT;
    target->constant = MakeReal(NODE_TARGET_DEFAULT);
    if (Kind(at) != TOKEN_OPEN_BRACKET)
        return at;
    at++;
    while (Kind(at) != TOKEN_CLOSE_BRACKET) {
        if (Kind(at) == TOKEN_END_OF_CODE)
            return Fail(at, "Symbol ] expected.");
        at = ParseExpr(at, ParseNode_AddChild(node));
        if (m_failed)
            return at;
        if (Kind(at) == TOKEN_COMMA) {
            at++; // a comma just before "]" is allowed
        } else if (Kind(at) == TOKEN_END_OF_CODE) {
            return Fail(at, "Symbol ] expected.");
        } else if (Kind(at) != TOKEN_CLOSE_BRACKET) {
            return Fail(at, "Symbol , or ] expected.");
        }
    }
    // The count includes the target: a[1,2] has 3 children and passes, a[1,2,3] has 4 and fails.
    // a[] has 1, the same as a plain a.
    if (node->count > 3)
        return Fail(at + 1, "Only 1- and 2-dimensional arrays are supported.");
    return at + 1;
}

// For 1 - 2 - 3 the node first holds 1, is wrapped and gets 2, then that whole difference is
// wrapped and gets 3, which gives (1 - 2) - 3. Parsing the right side with next, not with this
// level, is what keeps it left-associative.
int32_t Parser::ParseLevel(int32_t at, ParseNode* node, std::initializer_list<int32_t> operators, Level next)
{
    int32_t first = at;
    at = (this->*next)(at, node);
    while (!m_failed && IsOneOf(Kind(at), operators)) {
        // The new node takes the position of the first operand, not that of the operator.
        Wrap(node, NODE_BINARY, Kind(at), Position(first));
        at = (this->*next)(at + 1, ParseNode_AddChild(node));
    }
    return at;
}

// The three operators share one level, so a || b && c groups as (a || b) && c.
int32_t Parser::ParseExpr(int32_t at, ParseNode* node)
{
    return ParseLevel(at, node, {TOKEN_AND, TOKEN_OR, TOKEN_XOR}, &Parser::ParseComparison);
}

int32_t Parser::ParseComparison(int32_t at, ParseNode* node)
{
    // "=" and ":=" compare inside expressions.
    return ParseLevel(
        at, node,
        {TOKEN_LESS, TOKEN_LESS_EQUAL, TOKEN_EQUAL, TOKEN_ASSIGN, TOKEN_NOT_EQUAL, TOKEN_GREATER_EQUAL, TOKEN_GREATER},
        &Parser::ParseBitwise);
}

// Binds tighter than comparison, unlike in C: a & 1 == 0 groups as (a & 1) == 0. Within the level,
// a | b & c groups as (a | b) & c.
int32_t Parser::ParseBitwise(int32_t at, ParseNode* node)
{
    return ParseLevel(at, node, {TOKEN_BIT_OR, TOKEN_BIT_AND, TOKEN_BIT_XOR}, &Parser::ParseShift);
}

// Sums bind tighter: 1 << 2 + 1 shifts by 3 and gives 8.
int32_t Parser::ParseShift(int32_t at, ParseNode* node)
{
    return ParseLevel(at, node, {TOKEN_SHIFT_LEFT, TOKEN_SHIFT_RIGHT}, &Parser::ParseSum);
}

int32_t Parser::ParseSum(int32_t at, ParseNode* node)
{
    return ParseLevel(at, node, {TOKEN_PLUS, TOKEN_MINUS}, &Parser::ParseTerm);
}

int32_t Parser::ParseTerm(int32_t at, ParseNode* node)
{
    return ParseLevel(at, node, {TOKEN_TIMES, TOKEN_DIVIDE, TOKEN_DIV, TOKEN_MOD}, &Parser::ParsePostfix);
}

// Each point nests what was read so far as the target of the next variable: a.b.c becomes c with
// target b, which has target a.
int32_t Parser::ParsePostfix(int32_t at, ParseNode* node)
{
    at = ParsePrimary(at, node);
    while (!m_failed && Kind(at) == TOKEN_DOT) {
        if (Kind(at + 1) != TOKEN_VARIABLE)
            return Fail(at + 1, "Variable name expected.");
        ParseNode variable;
        at = ParseVariable(at + 1, &variable);
        if (m_failed) {
            // ParseNode has no destructor, so the partly built local node must be freed by hand;
            // node itself still holds the left side.
            ParseNode_Free(&variable, false);
            return at;
        }
        // What stands before the point becomes the target, in place of the
        // default one.
        ParseNode_Free(&variable.children[0], false);
        // Ownership moves by plain copies: the left side into variable, then variable into node.
        // Nothing may be freed between these steps, as two records briefly point at the same
        // blocks.
        variable.children[0] = *node;
        ParseNode_Clear(node);
        *node = variable;
    }
    return at;
}

int32_t Parser::ParsePrimary(int32_t at, ParseNode* node)
{
    Nesting nesting(this);
    if (nesting.TooDeep())
        return Fail(at, NESTING_MESSAGE);
    int32_t kind = Kind(at);
    switch (kind) {
    case TOKEN_CONSTANT:
        ParseNode_Init(node, Position(at));
        node->kind = NODE_CONSTANT;
        // The token list keeps its own constant, which Code_Phase2_FreeTokens releases later, so
        // the node needs a share of its own.
        ShareValue(&node->constant, At(at).constant);
        return at + 1;
    case TOKEN_FUNCTION:
        return ParseCall(at, node);
    case TOKEN_VARIABLE:
        return ParseVariable(at, node);
    // Parentheses add a level of nesting but none to the tree, so only the Nesting count limits a
    // long run of them.
    case TOKEN_OPEN:
        // The inner expression's node itself.
        at = ParseExpr(at + 1, node);
        if (m_failed)
            return at;
        if (Kind(at) != TOKEN_CLOSE)
            return Fail(at, "Symbol ) expected.");
        return at + 1;
    case TOKEN_NOT:
    case TOKEN_PLUS:
    case TOKEN_MINUS:
    case TOKEN_BIT_NOT:
        ParseNode_Init(node, Position(at));
        node->kind = NODE_UNARY;
        node->value = kind;
        // The operand takes its points but no binary operator: -a.b negates a.b, while -a + b
        // groups as (-a) + b and !a == b as (!a) == b.
        return ParsePostfix(at + 1, ParseNode_AddChild(node));
    default:
        return Fail(at, "Unexpected symbol in expression.");
    }
}

} // namespace

// Answers false once an error has been reported; the root then still holds a partial tree that has
// to be freed.
bool Code_Phase3_ParseProgram(const CCode* code, const ResolvedTokenList& tokens, ParseNode* root)
{
    ScriptError.ErrorPending = false;
    return Parser(code, tokens).Program(root);
}

// Same terms for the root as with a program, but the result is an expression node with no block
// around it.
bool Code_Phase3_ParseExpression(const CCode* code, const ResolvedTokenList& tokens, ParseNode* root)
{
    ScriptError.ErrorPending = false;
    return Parser(code, tokens).Expression(root);
}
