// Phase 4 of the compiler: one post-order pass over the parsed tree that
// marks local names, binds variables to constant targets, turns constant
// case labels into their constant form and folds constant operators with
// the same operator routines the tree interpreter runs.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Exec/Exec_TreeOperators.h"
#include "Platform/Maths.h"

#include <cstring>
#include <unordered_set>

namespace {

// Texts longer than this are left to be made at run time instead of being
// folded into the tree: a few bytes of source ("1e9 * 'ab'") must not make
// the compiler build gigabytes.
constexpr size_t FOLD_TEXT_MAX = 64 * 1024;

// The variable ids declared with `var` so far in the code being checked
// (any number of them).
std::unordered_set<int32_t> g_locals;

bool IsConstant(const ParseNode& node)
{
    return node.kind == NODE_CONSTANT;
}

size_t TextLength(const ScriptValue& value)
{
    return value.str != nullptr ? std::strlen(value.str) : 0;
}

// True when the operator would make a text longer than FOLD_TEXT_MAX.
bool MakesLongText(int32_t op, const ScriptValue& left, const ScriptValue& right)
{
    if (op == TOKEN_PLUS && left.kind == VALUE_STRING && right.kind == VALUE_STRING)
        return TextLength(left) + TextLength(right) > FOLD_TEXT_MAX;
    if (op == TOKEN_TIMES && left.kind == VALUE_REAL && right.kind == VALUE_STRING) {
        int32_t times = RoundToInt32(left.real);
        return times > 0 && TextLength(right) * static_cast<size_t>(times) > FOLD_TEXT_MAX;
    }
    return false;
}

// Makes the node a constant holding `value` (taken over), without children.
void BecomeConstant(ParseNode* node, ScriptValue value)
{
    ParseNode_FreeChildren(node);
    ReleaseValue(&node->constant);
    node->kind = NODE_CONSTANT;
    node->value = 0;
    node->constant = value;
}

class Checker
{
public:
    explicit Checker(const CCode* code) : m_code(code) {}

    bool Check(ParseNode* root)
    {
        CheckNode(root);
        return !m_failed;
    }

private:
    void CheckNode(ParseNode* node);
    void CollectLocals(const ParseNode& node);
    void BindVariable(ParseNode* node);
    void FoldUnary(ParseNode* node);
    void FoldBinary(ParseNode* node);

    const CCode* m_code;
    bool m_failed = false;
};

void Checker::CheckNode(ParseNode* node)
{
    // The tree's depth was bounded by the parser.
    for (int32_t i = 0; i < node->count; i++) {
        CheckNode(&node->children[i]);
        if (m_failed)
            return;
    }
    switch (node->kind) {
    case NODE_VAR:
        CollectLocals(*node);
        break;
    case NODE_VARIABLE:
        BindVariable(node);
        break;
    case NODE_UNARY:
        if (IsConstant(node->children[0]))
            FoldUnary(node);
        break;
    case NODE_BINARY:
        if (IsConstant(node->children[0]) && IsConstant(node->children[1]))
            FoldBinary(node);
        break;
    case NODE_CASE:
        if (IsConstant(node->children[0]))
            node->kind = NODE_CONSTANT_CASE;
        break;
    default:
        break;
    }
}

void Checker::CollectLocals(const ParseNode& node)
{
    for (int32_t i = 0; i < node.count; i++)
        g_locals.insert(node.children[i].value);
}

void Checker::BindVariable(ParseNode* node)
{
    ParseNode& target = node->children[0];
    if (!IsConstant(target))
        return;
    // A plain name declared with `var` earlier in this code is local.
    if (target.constant.kind == VALUE_REAL && target.constant.real == NODE_TARGET_DEFAULT &&
        g_locals.count(node->value) != 0)
        target.constant.real = NODE_TARGET_LOCAL;
    // Variables with an index find their target at run time.
    if (node->count != 1)
        return;
    if (target.constant.kind != VALUE_REAL) {
        Code_ReportCompileError(m_code, target.position, "Left hand side must be a real value.");
        m_failed = true;
        return;
    }
    node->kind = NODE_BOUND_VARIABLE;
    node->target = RoundToInt32(target.constant.real);
}

void Checker::FoldUnary(ParseNode* node)
{
    int32_t op = node->value;
    ParseNode& operand = node->children[0];
    int32_t position = operand.position;
    ScriptValue value = operand.constant;
    operand.constant = ScriptValue{};
    BecomeConstant(node, value);
    if (!Code_UnaryOperator(m_code, position, op, &node->constant))
        m_failed = true;
}

void Checker::FoldBinary(ParseNode* node)
{
    ParseNode& left = node->children[0];
    const ParseNode& right = node->children[1];
    if (MakesLongText(node->value, left.constant, right.constant))
        return;
    if (!Code_BinaryOperator(m_code, right.position, node->value, &left.constant, right.constant)) {
        m_failed = true;
        return;
    }
    ScriptValue result = left.constant;
    left.constant = ScriptValue{};
    BecomeConstant(node, result);
}

} // namespace

bool Code_Phase4_Check(const CCode* code, ParseNode* root)
{
    g_locals.clear();
    ScriptError.ErrorPending = false;
    return Checker(code).Check(root);
}

void Code_Phase4_Free()
{
    g_locals = {};
}
