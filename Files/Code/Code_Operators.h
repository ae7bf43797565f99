// The arithmetic operators that compiled game code applies to values.
//
// Each operator decides by the whole kind word of its left operand (0 Real,
// 1 String) and answers a new value that the caller owns. Operands of kinds
// that do not go together are reported through RunError and the left
// operand is answered unchanged; the right operand is never read as a kind
// it is not.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

/// Real + Real (or an integer kind); String + String joins the texts.
/// A number added to a String (either way round) reports
/// "unable to add a number to string". Other left kinds: a copy of left.
ScriptValue Value_Add(const ScriptValue& left, const ScriptValue& right);
/// Real + integer; a String left reports "unable to add a number to string".
ScriptValue Value_Add(const ScriptValue& left, int32_t right);
/// Real + number; a String left reports "unable to add a number to string".
ScriptValue Value_Add(const ScriptValue& left, double right);
/// number + Real; a String right reports "unable to add a number to string".
ScriptValue Value_Add(double left, const ScriptValue& right);

/// Real - Real when both whole kind words are 0; otherwise a copy of left.
ScriptValue Value_Sub(const ScriptValue& left, const ScriptValue& right);
/// Real - integer; otherwise a copy of left.
ScriptValue Value_Sub(const ScriptValue& left, int32_t right);
/// number - Real; otherwise the number.
ScriptValue Value_Sub(double left, const ScriptValue& right);

/// Real * number; any other left reports "invalid type for *=".
ScriptValue Value_Mul(const ScriptValue& left, double right);
/// number * Real; any other right reports "invalid type for *=".
ScriptValue Value_Mul(double left, const ScriptValue& right);

/// Real / number; any other left reports "invalid type for /=".
ScriptValue Value_Div(const ScriptValue& left, double right);
