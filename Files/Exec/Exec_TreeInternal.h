// Helpers shared by the tree interpreter's statement and expression files.
#pragma once

#include "Files/Exec/Exec_Tree.h"

#include <cstdint>

/// The global target of a variable (the parser's own are in
/// Exec_ParseNode.h, the others in Variable_Access.h).
constexpr int32_t TARGET_GLOBAL = -5;

/// Reports that nesting deeper would leave too little of the machine stack
/// (a fatal error, CODE_STACK_DEPTH_TEXT); TREE_FAILED.
int32_t Tree_StackExhausted();

/// Stores `message` as the error at the node's position; TREE_FAILED.
int32_t Tree_Fail(TreeContext* ctx, const ParseNode& node, const char* message);

/// Evaluates an expression that must be a Real (a condition, count, target
/// or index) into `real`; TREE_FAILED after storing `message` when it is
/// not one.
int32_t Tree_EvalReal(TreeContext* ctx, const ParseNode& node, double* real, const char* message);

/// The copy a constant or an assigned value gives: a String's text
/// duplicated (an empty text becomes a null text), an array shared, other
/// kinds as they are.
void Tree_CopyValue(ScriptValue* target, const ScriptValue& source);

/// A switch's test: the same kind, and for numbers the same value, for
/// Strings the same text, for arrays the same array.
bool Tree_ValuesMatch(const ScriptValue& value, const ScriptValue& label);

/// Reads the variable `id` at a resolved target and index into `result`;
/// a failed read is Real 0 when unset variables are errors, else the
/// "Unknown variable" error at the node.
int32_t Tree_ReadTarget(TreeContext* ctx, const ParseNode& node, int32_t target, int32_t id, int32_t index,
                        ScriptValue* result);

/// Writes `value` into the variable at a resolved target; false when the
/// store failed.
bool Tree_WriteTarget(TreeContext* ctx, int32_t target, int32_t id, int32_t index, ScriptValue* value);
