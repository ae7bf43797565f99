// Shared set-up of the compiler tests: a small world of names (built-ins,
// built-in variables, objects, named constants), the phases run on a text,
// and parse trees written as compact s-expressions.
//
// Trees print as: a constant as its number or its text in quotes; a plain
// variable (default target, no index) as its name; any other variable as
// (var name target index...); a bound variable as name@target; a call as
// (call name args...); operators as (op operands...); statements as
// (block ...), (if ...), (while ...), (do ...), (for ...), (repeat ...),
// (with ...), (return ...), (switch ...), (case ...), (constcase ...),
// (var names...), (globalvar names...), and the leaves exit, break,
// continue, default, ; (no statement) and empty (an empty program).
#pragma once

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiler.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_ParseNode.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace compiler_test {

/// Objects the tests know by name.
inline int FindObject(const char* name)
{
    if (std::strcmp(name, "obj_player") == 0)
        return 0;
    if (std::strcmp(name, "obj_wall") == 0)
        return 3;
    return -1;
}

/// Built-ins: f (any count), two (2 arguments), none (0), show (1);
/// built-in variables x, y, hspeed; objects obj_player (0) and obj_wall
/// (3); the built-in constants and the String constant greeting ("hi").
class CompilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FreeBuiltins();
        RegisterBuiltin("f", nullptr, -1, 0);
        RegisterBuiltin("two", nullptr, 2, 0);
        RegisterBuiltin("none", nullptr, 0, 0);
        RegisterBuiltin("show", nullptr, 1, 0);
        BuiltinVariable_Free();
        for (const char* name : {"x", "y", "hspeed"})
            RegisterBuiltinVariable(name, nullptr, nullptr);
        Code_Constant_Init();
        ScriptValue greeting = MakeString("hi");
        Code_Constant_Add("greeting", greeting);
        ReleaseValue(&greeting);
        Code_Constant_SetAssetFind(ASSET_OBJECT, FindObject);
        ScriptError_Reset();
    }

    void TearDown() override
    {
        Code_Constant_SetAssetFind(ASSET_OBJECT, nullptr);
        Code_Constant_Free();
        BuiltinVariable_Free();
        FreeBuiltins();
        ScriptError_Reset();
    }
};

inline std::string OperatorName(int32_t op)
{
    switch (op) {
    case TOKEN_AND:
        return "&&";
    case TOKEN_OR:
        return "||";
    case TOKEN_XOR:
        return "^^";
    case TOKEN_NOT:
        return "!";
    case TOKEN_LESS:
        return "<";
    case TOKEN_LESS_EQUAL:
        return "<=";
    case TOKEN_EQUAL:
        return "==";
    case TOKEN_ASSIGN:
        return "=";
    case TOKEN_NOT_EQUAL:
        return "!=";
    case TOKEN_GREATER_EQUAL:
        return ">=";
    case TOKEN_GREATER:
        return ">";
    case TOKEN_BIT_OR:
        return "|";
    case TOKEN_BIT_AND:
        return "&";
    case TOKEN_BIT_XOR:
        return "^";
    case TOKEN_BIT_NOT:
        return "~";
    case TOKEN_SHIFT_LEFT:
        return "<<";
    case TOKEN_SHIFT_RIGHT:
        return ">>";
    case TOKEN_PLUS:
        return "+";
    case TOKEN_MINUS:
        return "-";
    case TOKEN_TIMES:
        return "*";
    case TOKEN_DIVIDE:
        return "/";
    case TOKEN_DIV:
        return "div";
    case TOKEN_MOD:
        return "mod";
    case TOKEN_ASSIGN_PLUS:
        return "+=";
    case TOKEN_ASSIGN_MINUS:
        return "-=";
    case TOKEN_ASSIGN_TIMES:
        return "*=";
    case TOKEN_ASSIGN_DIVIDE:
        return "/=";
    case TOKEN_ASSIGN_OR:
        return "|=";
    case TOKEN_ASSIGN_AND:
        return "&=";
    case TOKEN_ASSIGN_XOR:
        return "^=";
    default:
        return "op" + std::to_string(op);
    }
}

inline std::string FunctionName(int32_t id)
{
    if (id == FUNCTION_ID_SCRIPT_EXECUTE)
        return "script_execute";
    if (id >= FUNCTION_ID_SCRIPT_BASE && id < FUNCTION_ID_EXTENSION_BASE)
        return Script_GetName(id - FUNCTION_ID_SCRIPT_BASE);
    const BuiltinFunction* builtin = Builtin_Get(id);
    return builtin != nullptr ? builtin->name : "?" + std::to_string(id);
}

inline std::string ValueText(const ScriptValue& value)
{
    if (value.kind == VALUE_STRING)
        return std::string("\"") + (value.str != nullptr ? value.str : "") + "\"";
    if (value.kind != VALUE_REAL)
        return "kind" + std::to_string(value.kind);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value.real);
    return text;
}

inline std::string Sexp(const ParseNode& node);

inline std::string List(const std::string& head, const ParseNode& node, int32_t from = 0)
{
    std::string text = "(" + head;
    for (int32_t i = from; i < node.count; i++)
        text += " " + Sexp(node.children[i]);
    return text + ")";
}

inline std::string Sexp(const ParseNode& node)
{
    switch (node.kind) {
    case NODE_EMPTY_PROGRAM:
        return "empty";
    case NODE_NO_STATEMENT:
        return ";";
    case NODE_CONSTANT:
        return ValueText(node.constant);
    case NODE_CALL:
        return List("call " + FunctionName(node.value), node);
    case NODE_VARIABLE: {
        std::string name = Code_Variable_GetName(node.value);
        const ParseNode& target = node.children[0];
        if (node.count == 1 && target.kind == NODE_CONSTANT && target.constant.kind == VALUE_REAL &&
            target.constant.real == NODE_TARGET_DEFAULT)
            return name;
        return List("var " + name, node);
    }
    case NODE_BOUND_VARIABLE:
        return std::string(Code_Variable_GetName(node.value)) + "@" + std::to_string(node.target);
    case NODE_IF:
        return List("if", node);
    case NODE_WHILE:
        return List("while", node);
    case NODE_DO_UNTIL:
        return List("do", node);
    case NODE_FOR:
        return List("for", node);
    case NODE_REPEAT:
        return List("repeat", node);
    case NODE_EXIT:
        return "exit";
    case NODE_BREAK:
        return "break";
    case NODE_CONTINUE:
        return "continue";
    case NODE_WITH:
        return List("with", node);
    case NODE_RETURN:
        return List("return", node);
    case NODE_SWITCH:
        return List("switch", node);
    case NODE_CASE:
        return List("case", node);
    case NODE_DEFAULT:
        return "default";
    case NODE_VAR:
    case NODE_GLOBAL_VAR: {
        std::string text = node.kind == NODE_VAR ? "(var" : "(globalvar";
        for (int32_t i = 0; i < node.count; i++)
            text += std::string(" ") + Code_Variable_GetName(node.children[i].value);
        return text + ")";
    }
    case NODE_CONSTANT_CASE:
        return List("constcase", node);
    case NODE_ASSIGNMENT:
        return List(OperatorName(node.value), node);
    case NODE_BLOCK:
        return List("block", node);
    case NODE_UNARY:
    case NODE_BINARY:
        return List(OperatorName(node.value), node);
    default:
        return "?" + std::to_string(node.kind);
    }
}

/// A row of the tree-shape tables: a text and the tree it compiles to.
struct Shape
{
    const char* text;
    const char* tree;
};

/// What a compilation left: the tree (when it got that far) and the first
/// error with its line and column.
struct Outcome
{
    bool ok = false;
    std::string tree;
    std::string message;
    int line = 0;
    int column = 0;
};

/// The message, line and column of the last compile error.
inline void ReadError(Outcome* outcome)
{
    if (ScriptError.LastErrorText == nullptr)
        return;
    std::string text = ScriptError.LastErrorText;
    size_t at = text.find("at line ");
    if (at != std::string::npos)
        outcome->line = std::atoi(text.c_str() + at + 8);
    at = text.rfind("position ");
    if (at == std::string::npos)
        return;
    outcome->column = std::atoi(text.c_str() + at + 9);
    size_t colon = text.find(": ", at);
    if (colon != std::string::npos)
        outcome->message = text.substr(colon + 2);
}

/// Runs phases 1 to 3 (and 4 with `check`) on `text`.
inline Outcome RunPhases(const char* text, bool expression, bool check)
{
    CCode code(text, expression);
    TokenList tokens;
    ResolvedTokenList resolved;
    ParseNode root;
    Outcome outcome;
    outcome.ok = Code_Phase1_Tokenize(&code, &tokens) && Code_Phase2_Resolve(&code, tokens, &resolved);
    if (outcome.ok) {
        outcome.ok = expression ? Code_Phase3_ParseExpression(&code, resolved, &root)
                                : Code_Phase3_ParseProgram(&code, resolved, &root);
        if (outcome.ok && check)
            outcome.ok = Code_Phase4_Check(&code, &root);
        if (outcome.ok)
            outcome.tree = Sexp(root);
    }
    if (!outcome.ok)
        ReadError(&outcome);
    ParseNode_Free(&root, false);
    Code_Phase1_FreeTokens(&tokens);
    Code_Phase2_FreeTokens(&resolved);
    ScriptError.ErrorPending = false;
    return outcome;
}

inline Outcome Parse(const char* text)
{
    return RunPhases(text, false, false);
}
inline Outcome ParseExpr(const char* text)
{
    return RunPhases(text, true, false);
}
inline Outcome Check(const char* text)
{
    return RunPhases(text, false, true);
}
inline Outcome CheckExpr(const char* text)
{
    return RunPhases(text, true, true);
}

} // namespace compiler_test
