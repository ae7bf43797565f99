// Maths, random and value-conversion built-ins, and the engine routines
// behind them that compiled game code calls directly.
//
// Angles are in degrees with the y axis pointing down (90 is up) unless a
// name says radians. Angles, distances and trigonometry go through single
// precision at fixed points so that results match bit for bit; each routine
// says where.
#pragma once

#include "Files/Exec/Exec_Function.h"
#include "Platform/Maths.h"

#include <cstdint>

/// Trigonometric results smaller than this in magnitude become exactly 0
/// (0.00001 in single precision).
constexpr double TRIG_SNAP_LIMIT = 9.999999747378752e-06;

// ---------------------------------------------------------------------------
// Engine routines (also called by compiled code)
// ---------------------------------------------------------------------------

/// A draw of the engine generator modulo |n| with the sign of n (n = 0
/// answers 0): two draws form a 63-bit value, so any 64-bit range is even.
int64_t Random_Int64Mod(int64_t n);

/// A uniform real in [0, x).
double RandomReal(double x);

/// A uniform real from min(a, b) up to, not including, max(a, b).
double RandomRange(double a, double b);

/// A whole number from 0 to n inclusive (n to 0 for negative n).
int32_t IRandomInt(int32_t n);

/// Sets `result` (released first) to a copy of one of the `count` values,
/// each with chance 1/count: a String duplicated, an array shared. No
/// values give the Real 0. Returns `result`.
ScriptValue* ChooseValue(ScriptValue* result, int count, ScriptValue** values);

/// Sets `result` (released first) to a copy of the first value whose number
/// is smaller than every earlier one. Numbers are read as ArgAsReal reads
/// them (a kind that is not a number is reported). No values give the Real
/// 0. Returns `result`.
ScriptValue* MinOfValues(ScriptValue* result, int count, ScriptValue** values);

/// As MinOfValues, for the first largest value.
ScriptValue* MaxOfValues(ScriptValue* result, int count, ScriptValue** values);

// PointDirection, the direction from one point to another, is in
// Platform/Maths.h.

/// The x part of a vector of `length` in `direction` degrees, in single
/// precision; a result within 0.0001 of a whole number past it (away from
/// zero) is cut to that whole number.
float LengthDirX(float length, float direction);

/// The y part (negative upwards) of the same vector, snapped the same way.
float LengthDirY(float length, float direction);

/// Cosine in double precision; magnitudes below TRIG_SNAP_LIMIT give 0.
double CosSnapped(double x);

/// Absolute value in double precision.
double AbsReal(double x);

/// -1 below 0 (and for NaN), 0 for 0, 1 above 0.
double SignReal(double x);

/// Floor in single precision (frame drawing).
float FloorFloat(float x);

/// The text form of a value as the string built-in makes it (whole reals
/// without decimals, other reals with two), in a new engine block that the
/// caller frees; never null.
char* ValueToString(const ScriptValue& value);

// ---------------------------------------------------------------------------
// Built-ins
// ---------------------------------------------------------------------------

#define MATH_BUILTIN(name)                                                                                             \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

MATH_BUILTIN(F_Random);
MATH_BUILTIN(F_RandomRange);
MATH_BUILTIN(F_IRandom);
MATH_BUILTIN(F_IRandomRange);
MATH_BUILTIN(F_RandomSetSeed);
MATH_BUILTIN(F_RandomGetSeed);
MATH_BUILTIN(F_Randomize);
MATH_BUILTIN(F_Choose);

MATH_BUILTIN(F_Abs);
MATH_BUILTIN(F_Round);
MATH_BUILTIN(F_Floor);
MATH_BUILTIN(F_Ceil);
MATH_BUILTIN(F_Sign);
MATH_BUILTIN(F_Frac);
MATH_BUILTIN(F_Sqrt);
MATH_BUILTIN(F_Sqr);
MATH_BUILTIN(F_Exp);
MATH_BUILTIN(F_Ln);
MATH_BUILTIN(F_Log10);
MATH_BUILTIN(F_Log2);
MATH_BUILTIN(F_LogN);
MATH_BUILTIN(F_Power);
MATH_BUILTIN(F_DegToRad);
MATH_BUILTIN(F_RadToDeg);
MATH_BUILTIN(F_Clamp);
MATH_BUILTIN(F_Lerp);
MATH_BUILTIN(F_Mean);
MATH_BUILTIN(F_Median);
MATH_BUILTIN(F_Min);
MATH_BUILTIN(F_Max);

MATH_BUILTIN(F_Sin);
MATH_BUILTIN(F_Cos);
MATH_BUILTIN(F_Tan);
MATH_BUILTIN(F_ArcSin);
MATH_BUILTIN(F_ArcCos);
MATH_BUILTIN(F_ArcTan);
MATH_BUILTIN(F_ArcTan2);
MATH_BUILTIN(F_DSin);
MATH_BUILTIN(F_DCos);
MATH_BUILTIN(F_DTan);
MATH_BUILTIN(F_DArcSin);
MATH_BUILTIN(F_DArcCos);
MATH_BUILTIN(F_DArcTan);
MATH_BUILTIN(F_DArcTan2);

MATH_BUILTIN(F_PointDistance);
MATH_BUILTIN(F_PointDistance3D);
MATH_BUILTIN(F_PointDirection);
MATH_BUILTIN(F_LengthDirX);
MATH_BUILTIN(F_LengthDirY);
MATH_BUILTIN(F_DotProduct);
MATH_BUILTIN(F_DotProduct3D);
MATH_BUILTIN(F_DotProductNormalised);
MATH_BUILTIN(F_DotProduct3DNormalised);
MATH_BUILTIN(F_AngleDifference);

MATH_BUILTIN(F_MathSetEpsilon);
MATH_BUILTIN(F_MathGetEpsilon);
MATH_BUILTIN(F_Real);
MATH_BUILTIN(F_String);
MATH_BUILTIN(F_Int64);
MATH_BUILTIN(F_Ptr);

#undef MATH_BUILTIN
