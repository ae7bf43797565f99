// The engine's compiler for the script language, front end: the text is
// lexed into tokens (phase 1), every name, number and string is resolved
// into a function, a variable or a constant (phase 2), the resolved tokens
// are parsed into a tree (phase 3, Exec_ParseNode.h), and the tree is
// checked, its local names marked and its constant operators folded
// (phase 4). CCode::Compile drives the phases.
//
// Every phase stops at its first error and reports it with
// Code_ReportCompileError at the byte position where it was found; only
// the first error of a compilation is kept. Main thread only: one
// compilation at a time.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>
#include <string>
#include <vector>

class CCode;
struct ParseNode;

/// Token kinds. The keyword, operator and punctuation codes double as the
/// operator codes of parse nodes.
enum TokenKind : int32_t
{
    TOKEN_END_OF_CODE = -2,
    TOKEN_BAD_SYMBOL = -1,
    TOKEN_IDENTIFIER = 0,
    TOKEN_NUMBER = 1,
    TOKEN_STRING = 2,
    // Kinds that name resolution gives.
    TOKEN_CONSTANT = 5,
    TOKEN_FUNCTION = 6,
    TOKEN_VARIABLE = 7,
    // Keywords and braces.
    TOKEN_BEGIN = 11, // "{" and "begin"
    TOKEN_END = 12,   // "}" and "end"
    TOKEN_IF = 13,
    TOKEN_THEN = 14,
    TOKEN_ELSE = 15,
    TOKEN_WHILE = 16,
    TOKEN_DO = 17,
    TOKEN_FOR = 18,
    TOKEN_UNTIL = 19,
    TOKEN_REPEAT = 20,
    TOKEN_EXIT = 21,
    TOKEN_BREAK = 22,
    TOKEN_CONTINUE = 23,
    TOKEN_WITH = 24,
    TOKEN_RETURN = 25,
    TOKEN_SWITCH = 26,
    TOKEN_CASE = 27,
    TOKEN_DEFAULT = 28,
    TOKEN_VAR = 29,
    TOKEN_GLOBALVAR = 30,
    // Assignments and punctuation.
    TOKEN_ASSIGN = 101, // "=" and ":="; a comparison inside expressions
    TOKEN_ASSIGN_PLUS = 102,
    TOKEN_ASSIGN_MINUS = 103,
    TOKEN_ASSIGN_TIMES = 104,
    TOKEN_ASSIGN_DIVIDE = 105,
    TOKEN_OPEN = 106,
    TOKEN_CLOSE = 107,
    TOKEN_SEMICOLON = 108,
    TOKEN_COMMA = 109,
    TOKEN_OPEN_BRACKET = 110,
    TOKEN_CLOSE_BRACKET = 111,
    TOKEN_DOT = 112,
    TOKEN_COLON = 113,
    TOKEN_ASSIGN_OR = 114,
    TOKEN_ASSIGN_AND = 115,
    TOKEN_ASSIGN_XOR = 116,
    // Expression operators.
    TOKEN_AND = 201, // "&&" and "and"
    TOKEN_OR = 202,  // "||" and "or"
    TOKEN_NOT = 203, // "!" and "not"
    TOKEN_LESS = 204,
    TOKEN_LESS_EQUAL = 205,
    TOKEN_EQUAL = 206,
    TOKEN_NOT_EQUAL = 207, // "!=" and "<>"
    TOKEN_GREATER_EQUAL = 208,
    TOKEN_GREATER = 209,
    TOKEN_PLUS = 210,
    TOKEN_MINUS = 211,
    TOKEN_TIMES = 212,
    TOKEN_DIVIDE = 213,
    TOKEN_DIV = 214,
    TOKEN_MOD = 215, // "mod" and "%"
    TOKEN_XOR = 216, // "^^" and "xor"
    TOKEN_BIT_OR = 217,
    TOKEN_BIT_AND = 218,
    TOKEN_BIT_XOR = 219,
    TOKEN_BIT_NOT = 220,
    TOKEN_SHIFT_LEFT = 221,
    TOKEN_SHIFT_RIGHT = 222,
};

/// Longest word (identifier or keyword) in bytes; a longer one is an error.
constexpr int32_t COMPILER_WORD_MAX = 511;
/// How deep statements and expressions may nest, and how deep the finished
/// tree may be; deeper code is an error (the executors walk the tree
/// recursively).
constexpr int32_t COMPILER_NESTING_MAX = 1000;

/// One lexeme.
struct Token
{
    int32_t kind = TOKEN_END_OF_CODE;
    std::string text;     // identifiers, keywords, numbers and strings; else empty
    int32_t position = 0; // byte offset in the source text
};

/// One token after name resolution.
struct ResolvedToken
{
    int32_t kind = TOKEN_END_OF_CODE; // an identifier becomes 5, 6 or 7; numbers and strings 5
    int32_t id = 0;                   // function id (6) or variable id (7)
    ScriptValue constant;             // owned; the value of a constant (5)
    int32_t position = 0;
};

using TokenList = std::vector<Token>;
using ResolvedTokenList = std::vector<ResolvedToken>;

/// Records the first compile error of a compilation at a byte position of
/// the code's text (SetCompileError with the code's text and kind; a null
/// code counts as statement code without text).
void Code_ReportCompileError(const CCode* code, int32_t position, const char* message);

// ---------------------------------------------------------------------------
// Phase 1: lexing
// ---------------------------------------------------------------------------

/// Lexes the code's text (a missing text as an empty one) into `tokens`,
/// which end with an EndOfCode token. Clears the compile-error flag first.
/// False after reporting "Unexpected symbol." or a word over
/// COMPILER_WORD_MAX bytes; `tokens` then holds the tokens made so far.
bool Code_Phase1_Tokenize(const CCode* code, TokenList* tokens);

/// Frees every token.
void Code_Phase1_FreeTokens(TokenList* tokens);

// ---------------------------------------------------------------------------
// Phase 2: name resolution
// ---------------------------------------------------------------------------

/// Resolves the tokens in order: an identifier followed by "(" is a
/// function (FindFunctionId); any other identifier an asset name or named
/// constant (Code_Constant_Resolve), else a variable (Code_Variable_GetId,
/// which adds a new name); numbers and strings constants. Clears the
/// compile-error flag first. False after "Unknown function or script: "
/// and the name; `resolved` then holds the records made so far.
bool Code_Phase2_Resolve(const CCode* code, const TokenList& tokens, ResolvedTokenList* resolved);

/// The Real a number token's text stands for: "$" switches to
/// hexadecimal, "." to the fraction; no sign, no exponent.
double Code_Phase2_NumberValue(const std::string& text);

/// Releases every record's constant and empties the list.
void Code_Phase2_FreeTokens(ResolvedTokenList* resolved);

// ---------------------------------------------------------------------------
// Phase 3: parsing (Exec_Phase3.cpp)
// ---------------------------------------------------------------------------

/// Parses statement code into `root` (initialised at the first token).
/// Clears the compile-error flag first; true when no error was reported.
bool Code_Phase3_ParseProgram(const CCode* code, const ResolvedTokenList& tokens, ParseNode* root);

/// Parses one expression into `root` (the tokens after it are not read);
/// no tokens give the constant Real 0. As Code_Phase3_ParseProgram.
bool Code_Phase3_ParseExpression(const CCode* code, const ResolvedTokenList& tokens, ParseNode* root);

// ---------------------------------------------------------------------------
// Phase 4: checks, local names and folding (Exec_Phase4.cpp)
// ---------------------------------------------------------------------------

/// Completes a parsed tree in place: marks names declared with `var` as
/// local from their declaration on, binds variables with a constant
/// target and no index (NODE_BOUND_VARIABLE), turns cases with a constant
/// into NODE_CONSTANT_CASE and folds operators on constants. Clears the
/// compile-error flag first; true when no error was reported.
bool Code_Phase4_Check(const CCode* code, ParseNode* root);

/// Frees what the checker keeps between compilations (shutdown).
void Code_Phase4_Free();
