// The tree interpreter: expressions, variables and calls, and the count of
// built-in calls.
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Exec/Exec_TreeInternal.h"
#include "Files/Exec/Exec_TreeOperators.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/Maths.h"

#include <cstring>
#include <string>

namespace {

// One array index: a Real, rounded, from 0 to 31,999.
int32_t EvalIndex(TreeContext* ctx, const ParseNode& node, int32_t* index)
{
    double real = 0.0;
    if (Tree_EvalReal(ctx, node, &real, "Wrong type of array index") != TREE_OK)
        return TREE_FAILED;
    // The limits are tested after rounding, so -0.4 becomes 0 and is accepted.
    int32_t rounded = RoundToInt32(real);
    if (rounded < 0)
        return Tree_Fail(ctx, node, "Negative array index");
    // Code_ResolveVariable packs two indexes as row * ARRAY_ROW_STRIDE + column, so a column of
    // 32000 would land on column 0 of the next row. The largest pair packs to 1,023,999,999, which
    // still fits an int32_t.
    if (rounded >= ARRAY_ROW_STRIDE)
        return Tree_Fail(ctx, node, "Array index >= 32000");
    *index = rounded;
    return TREE_OK;
}

// The operand is evaluated into the result slot and the operator changes it there. An operator
// error is placed at the operand, not at the operator.
int32_t Code_EvalUnary(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    const ParseNode& operand = node.children[0];
    if (Code_EvalExpression(ctx, operand, result) != TREE_OK)
        return TREE_FAILED;
    return Code_UnaryOperator(ctx->code, operand.position, node.value, result) ? TREE_OK : TREE_FAILED;
}

// The result slot holds the left operand and then the outcome: for 7 - 2 it goes from 7 to 5,
// while the right side has a value of its own.
int32_t Code_EvalBinary(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    // Both sides are always evaluated: && and || do not short-circuit.
    if (Code_EvalExpression(ctx, node.children[0], result) != TREE_OK)
        return TREE_FAILED;
    ScriptValue right;
    int32_t rc = Code_EvalExpression(ctx, node.children[1], &right);
    if (rc == TREE_OK && !Code_BinaryOperator(ctx->code, node.children[1].position, node.value, result, right))
        rc = TREE_FAILED;
    // Released whether or not the right side or the operator failed, which is why the failure is
    // kept in rc instead of returned at once.
    ReleaseValue(&right);
    return rc;
}

// Answers true on every path, so the interpreter does not learn of a failed built-in from this
// return value.
bool CallBuiltinFunction(TreeContext* ctx, int32_t id, int argc, ScriptValue* args, ScriptValue* result)
{
    // The result starts as real 0, which is the answer when the id is unknown, the entry has no
    // routine or the routine sets nothing.
    ReleaseValue(result);
    *result = MakeReal(0.0);
    const BuiltinFunction* entry = Builtin_Get(id);
    if (entry == nullptr)
        return true;
    Builtin_CountCall(id);
    if (entry->routine != nullptr) {
        ScriptError.CurrentBuiltinName = entry->name;
        entry->routine(result, ctx->self, ctx->other, argc, args);
    }
    if (Exec.TreeCallCountSwitch)
        DumpCallCounts();
    return true;
}

} // namespace

// Returns the failure code so that a caller can report and unwind in one return statement.
int32_t Tree_Fail(TreeContext* ctx, const ParseNode& node, const char* message)
{
    Code_ReportCompileError(ctx->code, node.position, message);
    return TREE_FAILED;
}

// Goes through RunError instead of storing a text at a node's position, as the depth limit in
// Code_ExecuteTree does.
int32_t Tree_StackExhausted()
{
    RunError("%s", CODE_STACK_DEPTH_TEXT);
    return TREE_FAILED;
}

// Shared by conditions, counts, targets and indexes; the message is the caller's own text for a
// value that is not a real. `*real` is written even on failure, so it counts only after TREE_OK.
int32_t Tree_EvalReal(TreeContext* ctx, const ParseNode& node, double* real, const char* message)
{
    ScriptValue value;
    int32_t rc = Code_EvalExpression(ctx, node, &value);
    // Kind and number are taken out before the value is released.
    bool isReal = value.Kind() == VALUE_REAL;
    *real = value.real;
    ReleaseValue(&value);
    // Tested before the kind, so a failed evaluation keeps its own error text instead of having it
    // replaced by the type message.
    if (rc != TREE_OK)
        return TREE_FAILED;
    if (!isReal)
        return Tree_Fail(ctx, node, message);
    return TREE_OK;
}

// Overwrites the target without releasing it: the caller must pass an empty or just released
// value.
void Tree_CopyValue(ScriptValue* target, const ScriptValue& source)
{
    if (source.Kind() == VALUE_STRING) {
        *target = source;
        // The assignment above copied the pointer too; a text of its own replaces it, so releasing
        // or changing the copy leaves the source, often a constant in the tree, intact. An empty
        // text is stored as null.
        target->str = source.str != nullptr && source.str[0] != '\0' ? DuplicateString(source.str) : nullptr;
        return;
    }
    ShareValue(target, source);
}

// Compares a switch value with a case label. Kinds must be equal first, so the real 1 matches
// neither the text "1" nor an int32 1.
bool Tree_ValuesMatch(const ScriptValue& value, const ScriptValue& label)
{
    if (value.kind != label.kind)
        return false;
    switch (value.Kind()) {
    case VALUE_REAL:
        // Exact, with no tolerance: a computed 0.1 + 0.2 does not match the label 0.3.
        return value.real == label.real;
    case VALUE_STRING: {
        if (value.str == label.str)
            return true;
        // Null stands for the empty text, the form Tree_CopyValue gives it, so both forms match
        // each other.
        const char* a = value.str != nullptr ? value.str : "";
        const char* b = label.str != nullptr ? label.str : "";
        return std::strcmp(a, b) == 0;
    }
    case VALUE_ARRAY:
        // Arrays match only when they are the same array; equal contents are not enough.
        return value.arr == label.arr;
    case VALUE_INT32:
        return value.i32 == label.i32;
    case VALUE_INT64:
        return value.i64 == label.i64;
    case VALUE_PTR:
        return value.handle == label.handle;
    default:
        return true;
    }
}

int32_t Tree_ReadTarget(TreeContext* ctx, const ParseNode& node, int32_t target, int32_t id, int32_t index,
                        ScriptValue* result)
{
    ReleaseValue(result);
    bool ok = false;
    switch (target) {
    case NODE_TARGET_LOCAL:
        // Without a list no local has been written in this run, so the read counts as unset.
        ok = ctx->locals != nullptr && ctx->locals->GetValue(id, index, result);
        break;
    case NODE_TARGET_DEFAULT:
        // A name defined as global goes before a variable of self. Tree_WriteTarget decides the
        // same way, so reads and writes of a plain name meet in one place.
        ok = Global_IsDefined(id) ? GetGlobalVariable(id, index, result) : GetVariable(ctx->self, id, index, result);
        break;
    case TARGET_GLOBAL:
        ok = GetGlobalVariable(id, index, result);
        break;
    case TARGET_NOONE:
        break;
    case TARGET_SELF:
        ok = GetVariable(ctx->self, id, index, result);
        break;
    case TARGET_OTHER:
        ok = GetVariable(ctx->other, id, index, result);
        break;
    default:
        ok = GetVariableOnTarget(target, id, index, result);
        break;
    }
    if (ok)
        return TREE_OK;
    ReleaseValue(result);
    // With this option set, a failed read gives 0 and the run goes on; without it the run stops
    // with the message below. This covers a bad array index and the target noone as well.
    if (GameOptions.UnsetVariablesAreErrors) {
        *result = MakeReal(0.0);
        return TREE_OK;
    }
    std::string message = std::string("Unknown variable ") + Code_Variable_GetName(id);
    // With an index given, a failed read does not tell a missing variable from a missing element,
    // so the text names both.
    if (index != static_cast<int32_t>(ARRAY_NO_INDEX))
        message += " or array index out of bounds";
    return Tree_Fail(ctx, node, message.c_str());
}

// False means nothing could be assigned, which Code_ExecAssignment turns into an error; local and
// global writes answer true.
bool Tree_WriteTarget(TreeContext* ctx, int32_t target, int32_t id, int32_t index, ScriptValue* value)
{
    switch (target) {
    case NODE_TARGET_LOCAL:
        if (ctx->locals == nullptr)
            ctx->locals = new CVariableList();
        ctx->locals->SetValue(id, index, value);
        return true;
    case NODE_TARGET_DEFAULT:
        if (Global_IsDefined(id)) {
            SetGlobalVariable(id, index, value);
            return true;
        }
        return SetVariable(ctx->self, id, index, value);
    case TARGET_GLOBAL:
        SetGlobalVariable(id, index, value);
        return true;
    case TARGET_NOONE:
        return false;
    case TARGET_OTHER:
        return SetVariable(ctx->other, id, index, value);
    case TARGET_SELF:
        return SetVariable(ctx->self, id, index, value);
    default:
        return SetVariableOnTarget(target, id, index, value);
    }
}

int32_t Code_EvalExpression(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    if (Code_StackLow())
        return Tree_StackExhausted();
    switch (node.kind) {
    case NODE_CONSTANT:
        ReleaseValue(result);
        // The constant belongs to the tree and is needed again on the next run, while operators
        // change the result in place, so a copy is handed out.
        Tree_CopyValue(result, node.constant);
        return TREE_OK;
    case NODE_CALL:
        return CallCodeFunction(ctx, node, result);
    case NODE_VARIABLE:
    case NODE_BOUND_VARIABLE:
        return Code_ReadVariable(ctx, node, result);
    case NODE_UNARY:
        return Code_EvalUnary(ctx, node, result);
    case NODE_BINARY:
        return Code_EvalBinary(ctx, node, result);
    default:
        return Tree_Fail(ctx, node, "(Sub-)expression expected.");
    }
}

// Child 0 gives the target; children 1 and 2, when present, are the indexes. A single index is
// stored as it is, so a[5] and a[0, 5] are the same element, and a[2, 3] packs to 2 * 32000 + 3 =
// 64003.
int32_t Code_ResolveVariable(TreeContext* ctx, const ParseNode& node, int32_t* target, int32_t* id, int32_t* index)
{
    double real = 0.0;
    if (Tree_EvalReal(ctx, node.children[0], &real, "Wrong type of variable index") != TREE_OK)
        return TREE_FAILED;
    *target = RoundToInt32(real);
    *id = node.value;
    *index = static_cast<int32_t>(ARRAY_NO_INDEX);
    if (node.count < 2)
        return TREE_OK;
    int32_t first = 0;
    if (EvalIndex(ctx, node.children[1], &first) != TREE_OK)
        return TREE_FAILED;
    *index = first;
    if (node.count < 3)
        return TREE_OK;
    int32_t second = 0;
    if (EvalIndex(ctx, node.children[2], &second) != TREE_OK)
        return TREE_FAILED;
    *index = first * ARRAY_ROW_STRIDE + second;
    return TREE_OK;
}

int32_t Code_ReadVariable(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    // The target was fixed at compile time, so child 0 is not evaluated again; a bound variable
    // has no index.
    if (node.kind == NODE_BOUND_VARIABLE)
        return Tree_ReadTarget(ctx, node, node.target, node.value, static_cast<int32_t>(ARRAY_NO_INDEX), result);
    int32_t target = 0;
    int32_t id = 0;
    int32_t index = 0;
    if (Code_ResolveVariable(ctx, node, &target, &id, &index) != TREE_OK)
        return TREE_FAILED;
    return Tree_ReadTarget(ctx, node, target, id, index, result);
}

int32_t CallCodeFunction(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    ScriptValue args[NODE_MAX_ARGUMENTS];
    // Arguments past NODE_MAX_ARGUMENTS are not evaluated. The others run from left to right, and
    // the first failure stops the rest and the call.
    int argc = node.count < NODE_MAX_ARGUMENTS ? node.count : NODE_MAX_ARGUMENTS;
    bool ok = true;
    for (int i = 0; i < argc && ok; i++)
        ok = Code_EvalExpression(ctx, node.children[i], &args[i]) == TREE_OK;

    int32_t id = node.value;
    if (!ok) {
        // the error is stored
    } else if (id >= FUNCTION_ID_EXTENSION_BASE) {
        ok = Extension_Invoke(id - FUNCTION_ID_EXTENSION_BASE, ctx->self, ctx->other, argc, args, result);
    } else if (id == FUNCTION_ID_SCRIPT_EXECUTE) {
        ScriptError.CurrentBuiltinName = "script_execute";
        int32_t script = ArgAsInt32(args, 0);
        // The first argument is the script, so the rest move down by one: for script_execute(s,
        // 10, 20) argc is 3, count is 2 and args + 1 points at the 10. With no arguments the count
        // is held at 0 instead of -1.
        int count = argc > 0 ? argc - 1 : 0;
        ok = Script_Run(script, ctx->self, ctx->other, count, result, args + 1);
    } else if (id >= FUNCTION_ID_SCRIPT_BASE) {
        ok = Script_Run(id - FUNCTION_ID_SCRIPT_BASE, ctx->self, ctx->other, argc, result, args);
    } else {
        ok = CallBuiltinFunction(ctx, id, argc, args, result);
    }
    // Covers the whole array, also after a failure: slots that were not reached are still empty
    // values.
    for (ScriptValue& arg : args)
        ReleaseValue(&arg);
    return ok ? TREE_OK : TREE_FAILED;
}

void DumpCallCounts()
{
    for (;;) {
        int32_t best = -1;
        int32_t bestCount = 0;
        for (int32_t id = 0; id < Builtin_Count(); id++) {
            int32_t count = Builtin_Get(id)->callCount;
            // Strictly greater, so the lowest id wins a tie, and entries at 0 or -1 are not
            // picked.
            if (count > bestCount) {
                best = id;
                bestCount = count;
            }
        }
        if (best < 0)
            return;
        if (DebugConsole != nullptr)
            DebugConsole->Output("%s    %d\n", Builtin_Get(best)->name, bestCount);
        // Taking the entry out of the search is what ends the outer loop: each pass removes one
        // positive count, with or without a console. Counts 3, 7, 7 are written as ids 1, 2, 0.
        Builtin_SetCallCount(best, -1);
    }
}
