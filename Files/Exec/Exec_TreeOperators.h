// The script language's operators on Real and String values, as the tree
// interpreter applies them (and its compound assignments), and as the
// compiler folds constant expressions.
//
// Operators are named by their token kinds (Exec_Compiler.h). They work in
// place: the result replaces the left (or only) operand. Misuse records
// its text as the compile error at the given source position of the code
// (Code_ReportCompileError) and answers false, leaving the operand as it
// was; nothing here is fatal.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CCode;

/// Applies a prefix operator: "!"/not, "+", "-" or "~". Only a Real
/// operand (kind word 0) is accepted.
bool Code_UnaryOperator(const CCode* code, int32_t position, int32_t op, ScriptValue* value);

/// Applies an infix operator to `left` and `right`, leaving the result in
/// `left`; `right` is only read. Comparisons are exact (no epsilon).
bool Code_BinaryOperator(const CCode* code, int32_t position, int32_t op, ScriptValue* left, const ScriptValue& right);
