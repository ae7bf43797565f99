// The parse tree of a code object: what the parser builds from the resolved
// tokens, what the checks complete, and what the tree interpreter runs and
// the byte-code generator walks.
//
// A node holds its children in one contiguous engine block. Trees are
// plain records: nodes move by value (a moved-from node must be reset with
// ParseNode_Clear or it would free the same block twice).
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

/// Node kinds, with their children.
enum NodeKind : int32_t
{
    NODE_EMPTY_PROGRAM = -2, // statement code without tokens; none
    NODE_NO_STATEMENT = -1,  // a lone ";"; none
    NODE_CONSTANT = 5,       // none; `constant` holds the value
    NODE_CALL = 6,           // the arguments in order (at most 16); value = function id
    NODE_VARIABLE = 7,       // target, then 0 to 2 indexes; value = variable id
    NODE_BOUND_VARIABLE = 8, // the target constant; value = variable id, `target` = the instance target
    NODE_IF = 13,            // condition, then-statement, optional else-statement
    NODE_WHILE = 16,         // condition, body
    NODE_DO_UNTIL = 17,      // body, condition
    NODE_FOR = 18,           // initial statement, condition, step statement, body
    NODE_REPEAT = 20,        // count, body
    NODE_EXIT = 21,
    NODE_BREAK = 22,
    NODE_CONTINUE = 23,
    NODE_WITH = 24,          // target expression, body
    NODE_RETURN = 25,        // value
    NODE_SWITCH = 26,        // value, then the statements of the body
    NODE_CASE = 27,          // the case expression
    NODE_DEFAULT = 28,       // none
    NODE_VAR = 29,           // one Constant node per name, its value the variable id
    NODE_GLOBAL_VAR = 30,    // as NODE_VAR
    NODE_CONSTANT_CASE = 31, // the constant of a case whose expression folded
    NODE_ASSIGNMENT = 101,   // the variable, the value; value = assignment token kind
    NODE_BLOCK = 1000,       // the statements in order
    NODE_UNARY = 1010,       // the operand; value = operator token kind
    NODE_BINARY = 1011,      // left, right; value = operator token kind
};

/// Instance targets a variable's target constant can hold besides self
/// (-1), other (-2), all (-3), noone (-4), global (-5), object indexes and
/// instance ids: the parser's default for a plain name, and a name
/// declared with `var` earlier in the same code.
constexpr int32_t NODE_TARGET_DEFAULT = -6;
constexpr int32_t NODE_TARGET_LOCAL = -7;

/// The most children a call may have.
constexpr int32_t NODE_MAX_ARGUMENTS = 16;

struct ParseNode
{
    int32_t kind = NODE_NO_STATEMENT;
    int32_t value = 0;             // operator token, function id or variable id (see NodeKind)
    int32_t target = 0;            // instance target of a NODE_BOUND_VARIABLE
    int32_t count = 0;             // number of children
    int32_t position = 0;          // byte offset in the source text, for error messages
    ScriptValue constant;          // owned; the value of a NODE_CONSTANT
    ParseNode* children = nullptr; // engine block of `count` nodes (room for more)
};

/// A switch's case or default label (a plain case, a folded one, default).
inline bool ParseNode_IsCaseLabel(const ParseNode& node)
{
    return node.kind == NODE_CASE || node.kind == NODE_CONSTANT_CASE || node.kind == NODE_DEFAULT;
}

/// Frees the node's children and constant, then makes it an empty node
/// (kind NODE_NO_STATEMENT, no children) at `position`.
void ParseNode_Init(ParseNode* node, int32_t position);

/// Frees the whole subtree below the node and the node's constant; the
/// node itself too (an engine block or one made by ParseNode_New) when
/// `freeSelf` is set. Works without recursion: any tree can be freed.
void ParseNode_Free(ParseNode* node, bool freeSelf);

/// Forgets the node's children and constant without freeing them (after
/// they were moved elsewhere).
void ParseNode_Clear(ParseNode* node);

/// A new empty node in an engine block, for a tree root.
ParseNode* ParseNode_New();

/// Deep copy of `source` into `target`, which holds nothing (freshly made
/// or cleared): every field, every child, constants copied as values are
/// (texts duplicated, arrays shared).
void ParseNode_Copy(ParseNode* target, const ParseNode& source);

/// Appends a zeroed child (kind 0, Real 0 constant) and answers it. The
/// block grows by doubling; pointers to earlier children are then stale.
ParseNode* ParseNode_AddChild(ParseNode* node);

/// Drops every child of the node (freeing their subtrees).
void ParseNode_FreeChildren(ParseNode* node);

/// The first node, in text order of a depth-first walk, that lies more
/// than `depth` levels below `root` (the root's children are one level
/// below it), or null when the tree is no deeper. Works without recursion.
const ParseNode* ParseNode_FindDeeperThan(const ParseNode& root, int32_t depth);
