// The tree interpreter: statements, loops, with, switch and assignments.
// Expressions, variables and calls are in Exec_TreeExpressions.cpp.
#include "Files/Exec/Exec_Tree.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Exec/Exec_TreeInternal.h"
#include "Files/Exec/Exec_TreeOperators.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/Maths.h"

#include <cstring>
#include <vector>

namespace {

// Interpreted runs nested inside one another (scripts calling scripts,
// events performed from code): each takes room on the machine's own stack.
int32_t g_nestedRuns = 0;

// Filters the instances a with-statement reaches by id or through a list. The current self and
// other skip this test: Code_ExecWith hands them straight to WithOnce.
bool Usable(const CInstance* instance)
{
    return instance != nullptr && !instance->markedForDeletion && !instance->deactivated;
}

// The loops' test: the condition in single precision, 0.5 or more.
bool LoopHolds(double condition)
{
    // Rounding to float lets a value just under the limit pass: 0.49999999 becomes 0.5f and the
    // test holds.
    return static_cast<float>(condition) >= 0.5f;
}

// Children are the condition, the statement for true and, optionally, the one for false. The
// chosen branch's completion code goes back unchanged, so a break or continue inside an if still
// reaches the loop around it.
int32_t Code_ExecIf(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    double real = 0.0;
    int32_t rc = Tree_EvalReal(ctx, node.children[0], &real, "Expression expected");
    if (rc != TREE_OK)
        return rc;
    // Strict and in double precision, unlike LoopHolds: a condition of exactly 0.5 takes the else
    // branch here but keeps a while loop running.
    if (real > 0.5)
        return Code_ExecStatement(ctx, node.children[1], result);
    if (node.count > 2)
        return Code_ExecStatement(ctx, node.children[2], result);
    return TREE_OK;
}

// Runs a loop body: false to leave the loop with `*code` as the answer.
bool LoopBody(TreeContext* ctx, const ParseNode& body, ScriptValue* result, int32_t* code)
{
    int32_t rc = Code_ExecStatement(ctx, body, result);
    // A continue has done its work once the body has stopped, so it counts like a normal end of
    // the body and the loop goes on to its next step.
    if (rc == TREE_OK || rc == TREE_CONTINUE)
        return true;
    *code = rc == TREE_BREAK ? TREE_OK : rc;
    // A break was turned into TREE_OK so that it ends this loop alone; TREE_EXIT and TREE_FAILED
    // are kept and unwind the outer loops too.
    return false;
}

int32_t Code_ExecWhile(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    for (;;) {
        double real = 0.0;
        int32_t rc = Tree_EvalReal(ctx, node.children[0], &real, "bool expression expected");
        if (rc != TREE_OK)
            return rc;
        if (!LoopHolds(real))
            return TREE_OK;
        // Emptied after the test, not before it, so the value left by the last round survives when
        // the loop ends.
        ReleaseValue(result);
        int32_t code = TREE_OK;
        if (!LoopBody(ctx, node.children[1], result, &code))
            return code;
    }
}

// The body is child 0 and runs before the first test. A continue in the body still leads to the
// test, because LoopBody answers true for it.
int32_t Code_ExecDoUntil(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    for (;;) {
        int32_t code = TREE_OK;
        if (!LoopBody(ctx, node.children[0], result, &code))
            return code;
        double real = 0.0;
        int32_t rc = Tree_EvalReal(ctx, node.children[1], &real, "bool expression expected");
        if (rc != TREE_OK)
            return rc;
        if (LoopHolds(real))
            return TREE_OK;
    }
}

// Children are the start statement, the condition, the step and the body, in that order; the body
// is child 3 although it runs before the step, child 2.
int32_t Code_ExecFor(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    int32_t rc = Code_ExecStatement(ctx, node.children[0], result);
    if (rc != TREE_OK)
        return rc;
    for (;;) {
        double real = 0.0;
        rc = Tree_EvalReal(ctx, node.children[1], &real, "Expression expected");
        if (rc != TREE_OK)
            return rc;
        if (!LoopHolds(real))
            return TREE_OK;
        int32_t code = TREE_OK;
        if (!LoopBody(ctx, node.children[3], result, &code))
            return code;
        // Reached after a continue as well, so a continue cannot skip the step and leave the loop
        // variable standing still.
        rc = Code_ExecStatement(ctx, node.children[2], result);
        if (rc != TREE_OK)
            return rc;
    }
}

// The count is evaluated once, before the first round: a body that changes the variable it came
// from does not change the number of rounds.
int32_t Code_ExecRepeat(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    double real = 0.0;
    int32_t rc = Tree_EvalReal(ctx, node.children[0], &real, "Repeat count must be a number");
    if (rc != TREE_OK)
        return rc;
    // A count that rounds to zero or below runs no round and still ends with TREE_OK.
    int32_t times = RoundToInt32(real);
    for (int32_t i = 0; i < times; i++) {
        int32_t code = TREE_OK;
        if (!LoopBody(ctx, node.children[1], result, &code))
            return code;
    }
    return TREE_OK;
}

// Runs the body for each usable instance of a list taken before the first
// run; break stops with TREE_OK.
int32_t WithEach(TreeContext* ctx, const std::vector<CInstance*>& instances, const ParseNode& body, ScriptValue* result)
{
    for (CInstance* instance : instances) {
        // Tested just before each run, not when the list is made, because an earlier run of the
        // body may have marked or deactivated an instance further on. The test reads the instance,
        // so the listed pointers must stay valid for the whole walk.
        if (!Usable(instance))
            continue;
        int32_t rc = Code_ExecWithInstance(ctx, instance, body, result);
        if (rc == TREE_BREAK)
            return TREE_OK;
        // A continue ends the body for this instance only; exit and failure end the whole
        // statement and go on to the caller.
        if (rc != TREE_OK && rc != TREE_CONTINUE)
            return rc;
    }
    return TREE_OK;
}

// The with-statement for a single instance. There is no next round, so break and continue both
// just end it; without the conversion they would act on a loop outside the with.
int32_t WithOnce(TreeContext* ctx, CInstance* instance, const ParseNode& body, ScriptValue* result)
{
    int32_t rc = Code_ExecWithInstance(ctx, instance, body, result);
    return rc == TREE_BREAK || rc == TREE_CONTINUE ? TREE_OK : rc;
}

int32_t Code_ExecWith(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    double real = 0.0;
    int32_t rc = Tree_EvalReal(ctx, node.children[0], &real, "Object id expected");
    if (rc != TREE_OK)
        return rc;
    // The special targets are sorted out first, then instance ids from TARGET_INSTANCE_BASE up;
    // what remains is TARGET_ALL or an object index.
    int32_t target = RoundToInt32(real);
    const ParseNode& body = node.children[1];
    switch (target) {
    case NODE_TARGET_LOCAL:
        return Tree_Fail(ctx, node.children[0], "Cannot use local in with statement.");
    case TARGET_GLOBAL:
        return Tree_Fail(ctx, node.children[0], "Cannot use global in with statement.");
    case TARGET_NOONE:
        return TREE_OK;
    case TARGET_OTHER:
        // Code_ExecWithInstance makes the old self the new other, so with (other) swaps the two
        // for the length of the body.
        return WithOnce(ctx, ctx->other, body, result);
    case TARGET_SELF:
    case NODE_TARGET_DEFAULT:
        // Here the body sees the same instance as self and as other, since the old self becomes
        // other.
        return WithOnce(ctx, ctx->self, body, result);
    default:
        break;
    }
    if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        // An id that finds no instance, or one that is not usable, skips the body without an
        // error.
        return Usable(instance) ? WithOnce(ctx, instance, body, result) : TREE_OK;
    }
    // TARGET_ALL is not an object index and must not be looked up as one. An object that does not
    // exist runs nothing and is no error.
    if (target != TARGET_ALL && Object_Get(target) == nullptr)
        return TREE_OK;
    // The shared list is reused by nested loops: take a copy of it.
    std::vector<CInstance*> instances = target == TARGET_ALL ? WithList_CollectAll() : WithList_CollectObject(target);
    // Emptied before the bodies run, so a with-statement inside them starts collecting into an
    // empty list.
    WithList_Clear();
    return WithEach(ctx, instances, body, result);
}

// Child 0 is the value; labels and statements follow as siblings in source order. The first loop
// finds the matching label, the second runs what comes after it. With children value, case 1, A,
// break, case 2, B, default, C and a value of 2, the label is child 4, so B runs from child 5, the
// default label is stepped over and C runs too.
int32_t Code_ExecSwitch(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    ScriptValue value;
    ScriptValue label;
    int32_t rc = Code_EvalExpression(ctx, node.children[0], &value);
    int32_t start = node.count; // the first child after the matching label
    for (int32_t i = 1; rc == TREE_OK && i < node.count; i++) {
        const ParseNode& child = node.children[i];
        // A default label ends the search where it stands: case labels behind it are not compared.
        if (child.kind == NODE_DEFAULT) {
            start = i + 1;
            break;
        }
        // The label's value was fixed at compile time and is compared in place, without a copy.
        if (child.kind == NODE_CONSTANT_CASE) {
            if (Tree_ValuesMatch(value, child.children[0].constant)) {
                start = i + 1;
                break;
            }
        } else if (child.kind == NODE_CASE) {
            // Other labels are evaluated in order until one matches, so calls in labels after the
            // match do not run.
            rc = Code_EvalExpression(ctx, child.children[0], &label);
            if (rc == TREE_OK && Tree_ValuesMatch(value, label)) {
                start = i + 1;
                break;
            }
        }
    }
    for (int32_t i = start; rc == TREE_OK && i < node.count; i++) {
        // Later labels are only markers here; handing one to Code_ExecStatement would fail the
        // run.
        if (ParseNode_IsCaseLabel(node.children[i]))
            continue;
        rc = Code_ExecStatement(ctx, node.children[i], result);
        // Only break is used up here. A continue leaves with its code and reaches the loop around
        // the switch.
        if (rc == TREE_BREAK) {
            rc = TREE_OK;
            break;
        }
    }
    // Failures come through here too instead of returning early, because both values have to be
    // released on every path.
    ReleaseValue(&value);
    ReleaseValue(&label);
    return rc;
}

// Each child's value is a variable id. The names are registered when control reaches the
// statement, not when the code is compiled.
int32_t Code_ExecGlobalVar(TreeContext*, const ParseNode& node, ScriptValue*)
{
    for (int32_t i = 0; i < node.count; i++)
        Global_FindOrAdd(node.children[i].value);
    return TREE_OK;
}

// The binary operator of a compound assignment token; 0 for none.
int32_t CompoundOperator(int32_t op)
{
    switch (op) {
    case TOKEN_ASSIGN_PLUS:
        return TOKEN_PLUS;
    case TOKEN_ASSIGN_MINUS:
        return TOKEN_MINUS;
    case TOKEN_ASSIGN_TIMES:
        return TOKEN_TIMES;
    case TOKEN_ASSIGN_DIVIDE:
        return TOKEN_DIVIDE;
    case TOKEN_ASSIGN_OR:
        return TOKEN_BIT_OR;
    case TOKEN_ASSIGN_AND:
        return TOKEN_BIT_AND;
    case TOKEN_ASSIGN_XOR:
        return TOKEN_BIT_XOR;
    default:
        return 0;
    }
}

// The target and its indexes are worked out first and once, then the right side, then the write.
// In a[f()] += 1 the call to f therefore happens a single time, and the read and the write use the
// same index. The assigned value stays in the result slot.
int32_t Code_ExecAssignment(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    const ParseNode& variable = node.children[0];
    int32_t target = 0;
    int32_t id = variable.value;
    int32_t index = ARRAY_NO_INDEX;
    // Code_Phase4_Check binds only variables without an index, so the id and ARRAY_NO_INDEX set
    // above already fit and just the target is missing.
    if (variable.kind == NODE_BOUND_VARIABLE)
        target = variable.target;
    else if (Code_ResolveVariable(ctx, variable, &target, &id, &index) != TREE_OK)
        return TREE_FAILED;

    ScriptValue value;
    if (Code_EvalExpression(ctx, node.children[1], &value) != TREE_OK) {
        ReleaseValue(&value);
        return TREE_FAILED;
    }
    if (node.value == TOKEN_ASSIGN) {
        // Tree_CopyValue overwrites its target without releasing it, so the old value must go
        // first.
        ReleaseValue(result);
        Tree_CopyValue(result, value);
    } else {
        // The old value is read into the result slot, where the operator then works in place: with
        // x at 5, x += 3 reads 5, adds 3 and writes back 8.
        if (Tree_ReadTarget(ctx, variable, target, id, index, result) != TREE_OK) {
            ReleaseValue(&value);
            return TREE_FAILED;
        }
        // An operator's failure is stored, and the variable keeps its value.
        int32_t op = CompoundOperator(node.value);
        if (op != 0)
            Code_BinaryOperator(ctx->code, node.children[1].position, op, result, value);
    }
    ReleaseValue(&value);
    if (!Tree_WriteTarget(ctx, target, id, index, result))
        return Tree_Fail(ctx, variable, "Cannot assign to the variable");
    return TREE_OK;
}

// Statements share one result slot, emptied before each, so what remains is from the last one run.
// The first code other than TREE_OK skips the rest and goes to the caller.
int32_t Code_ExecBlock(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    for (int32_t i = 0; i < node.count; i++) {
        ReleaseValue(result);
        int32_t rc = Code_ExecStatement(ctx, node.children[i], result);
        if (rc != TREE_OK)
            return rc;
    }
    return TREE_OK;
}

} // namespace

// Self and other are put back whatever the body answers, so there must be no return between the
// change and the restore. With self A and other B, running for C gives self C and other A, then A
// and B again.
int32_t Code_ExecWithInstance(TreeContext* ctx, CInstance* instance, const ParseNode& body, ScriptValue* result)
{
    CInstance* savedSelf = ctx->self;
    CInstance* savedOther = ctx->other;
    ctx->other = savedSelf;
    ctx->self = instance;
    int32_t rc = Code_ExecStatement(ctx, body, result);
    ctx->self = savedSelf;
    ctx->other = savedOther;
    return rc;
}

int32_t Code_ExecStatement(TreeContext* ctx, const ParseNode& node, ScriptValue* result)
{
    // Nested statements recurse through this function, so testing here catches deep nesting before
    // the machine's stack runs out.
    if (Code_StackLow())
        return Tree_StackExhausted();
    switch (node.kind) {
    case NODE_CALL:
        return CallCodeFunction(ctx, node, result);
    case NODE_IF:
        return Code_ExecIf(ctx, node, result);
    case NODE_WHILE:
        return Code_ExecWhile(ctx, node, result);
    case NODE_DO_UNTIL:
        return Code_ExecDoUntil(ctx, node, result);
    case NODE_FOR:
        return Code_ExecFor(ctx, node, result);
    case NODE_REPEAT:
        return Code_ExecRepeat(ctx, node, result);
    case NODE_WITH:
        return Code_ExecWith(ctx, node, result);
    case NODE_SWITCH:
        return Code_ExecSwitch(ctx, node, result);
    case NODE_ASSIGNMENT:
        return Code_ExecAssignment(ctx, node, result);
    case NODE_BLOCK:
        return Code_ExecBlock(ctx, node, result);
    case NODE_GLOBAL_VAR:
        return Code_ExecGlobalVar(ctx, node, result);
    case NODE_BREAK:
        return TREE_BREAK;
    case NODE_CONTINUE:
        return TREE_CONTINUE;
    case NODE_EXIT:
        return TREE_EXIT;
    case NODE_RETURN:
        // The value goes into the caller's result slot and the code is the same as for exit, which
        // loops, with and switch pass on unchanged. A return without a value leaves the slot as it
        // is.
        if (node.count > 0 && Code_EvalExpression(ctx, node.children[0], result) != TREE_OK)
            return TREE_FAILED;
        return TREE_EXIT;
    case NODE_VAR:
        return TREE_OK; // locals need no declaration at run time
    case NODE_CASE:
    // Code_ExecSwitch steps over the labels among its own children, so a label that arrives here
    // stands somewhere else, for instance in a block inside the switch.
    case NODE_CONSTANT_CASE:
        return Tree_Fail(ctx, node, "Case statement only allowed inside switch statement.");
    case NODE_DEFAULT:
        return Tree_Fail(ctx, node, "Default statement only allowed inside switch statement.");
    default:
        return Tree_Fail(ctx, node, "Statement expected.");
    }
}

int32_t Code_ExecProgram(TreeContext* ctx, const ParseNode& root, ScriptValue* result)
{
    if (root.kind == NODE_EMPTY_PROGRAM)
        return TREE_OK;
    // Goes to the block directly; Code_ExecuteTree has just made the stack test that
    // Code_ExecStatement would make.
    if (root.kind == NODE_BLOCK)
        return Code_ExecBlock(ctx, root, result);
    return Tree_Fail(ctx, root, "This is not a program.");
}

bool Code_ExecuteTree(CInstance* self, CInstance* other, CCode* code, ScriptValue* result)
{
    if (!code->compiled) {
        Code_ReportCompileError(code, 0, "Internal Error: Executing non-compiled code->");
        return false;
    }
    // Constant code is answered before the instance test, so it works without a self or other and
    // does not count as a nested run.
    if (code->kind == CODE_KIND_CONSTANT) {
        ReleaseValue(result);
        ShareValue(result, code->constant);
        return true;
    }
    if (self == nullptr || other == nullptr) {
        Code_ReportCompileError(code, 0, "Internal Error: Executing code for nil instance.");
        return false;
    }
    // Reaching the limit is fatal, as in the byte-code machine: one report
    // that says so, not one stored error wrapped by every level.
    if (g_nestedRuns >= CODE_MAX_CALL_DEPTH) {
        RunError(CODE_CALL_DEPTH_TEXT, CODE_MAX_CALL_DEPTH);
        return false;
    }
    // A separate test from the depth limit, since a few runs with deeply nested statements can use
    // up the stack long before the count is reached.
    if (Code_StackLow()) {
        Tree_StackExhausted();
        return false;
    }
    TreeContext ctx;
    ctx.self = self;
    ctx.other = other;
    ctx.code = code;
    // Code that sets no value then leaves an empty result instead of the caller's old one.
    ReleaseValue(result);
    // Code bound to a compiled routine has no tree: its root counts as an
    // all-zero node, which is no program.
    ParseNode none;
    none.kind = 0;
    const ParseNode& root = code->parseTree != nullptr ? *code->parseTree : none;
    // Counted after the last early return, so each increase is matched by the decrease below.
    g_nestedRuns++;
    int32_t rc = code->kind == CODE_KIND_EXPRESSION ? Code_EvalExpression(&ctx, root, result)
                                                    : Code_ExecProgram(&ctx, root, result);
    g_nestedRuns--;
    // The list exists only if Tree_WriteTarget made it for this run; otherwise the pointer is null
    // and delete does nothing. Scripts called from here have their own context and so their own
    // locals.
    delete ctx.locals;
    return rc != TREE_FAILED;
}
