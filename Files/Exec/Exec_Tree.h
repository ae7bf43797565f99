// The tree interpreter: with "-oldexec" Code_Execute walks a code object's
// parse tree instead of running byte code. Expressions evaluate into
// ScriptValues, variables are read and written through the variable
// accessors, and calls go to built-ins, scripts and extension functions.
//
// Its errors are not fatal: each is stored as the last error text, placed
// like a compile error at the node's position, and unwinds the run, which
// answers false; the callers of Code_Execute report it or turn the result
// into "ERROR". Main thread only.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_State.h"

#include <cstdint>

class CCode;
class CInstance;
class CVariableList;
struct ParseNode;

/// The state of one interpreted run.
struct TreeContext
{
    CInstance* self = nullptr;       // changed inside with-statements
    CInstance* other = nullptr;      //
    CVariableList* locals = nullptr; // made on the first write to a local; deleted with the run
    const CCode* code = nullptr;     // for error positions
};

/// Completion codes of statements; expressions answer TREE_OK or TREE_FAILED.
constexpr int32_t TREE_OK = 0;
constexpr int32_t TREE_FAILED = -1;   // an error text was stored
constexpr int32_t TREE_EXIT = -2;     // exit or return: stop the code
constexpr int32_t TREE_BREAK = -3;    // leave the innermost loop, with or switch
constexpr int32_t TREE_CONTINUE = -4; // the innermost loop's next round

/// Runs a code object's tree for self and other; true on success (exit,
/// return, break and continue at the top count as success).
bool Code_ExecuteTree(CInstance* self, CInstance* other, CCode* code, ScriptValue* result);

/// Statement code from its root (an EmptyProgram or a Block).
int32_t Code_ExecProgram(TreeContext* ctx, const ParseNode& root, ScriptValue* result);
/// One statement, with the result slot its caller supplies.
int32_t Code_ExecStatement(TreeContext* ctx, const ParseNode& node, ScriptValue* result);
/// The body run once for an instance as self (other the old self).
int32_t Code_ExecWithInstance(TreeContext* ctx, CInstance* instance, const ParseNode& body, ScriptValue* result);
/// One expression into `result` (released first); TREE_OK or TREE_FAILED.
int32_t Code_EvalExpression(TreeContext* ctx, const ParseNode& node, ScriptValue* result);
/// A Call node: a built-in, a script, script_execute or an extension function.
int32_t CallCodeFunction(TreeContext* ctx, const ParseNode& node, ScriptValue* result);
/// The target, variable id and packed index (or ARRAY_NO_INDEX) of a
/// Variable node.
int32_t Code_ResolveVariable(TreeContext* ctx, const ParseNode& node, int32_t* target, int32_t* id, int32_t* index);
/// Reads a Variable or BoundVariable node's value into `result`.
int32_t Code_ReadVariable(TreeContext* ctx, const ParseNode& node, ScriptValue* result);

/// Writes "name    count" lines for the built-ins the interpreter called,
/// highest count first (ties in table order), to the debug output, and
/// marks each written entry as done.
void DumpCallCounts();
