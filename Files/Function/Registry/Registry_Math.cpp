// Registration table of the maths, random, string, array and type-test built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Array.h"
#include "Files/Function/Function_Math.h"
#include "Files/Function/Function_String.h"
#include "Files/Function/Registry/Function_Registry.h"

namespace {

// 106 rows.
const BuiltinRow MATH_BUILTINS[] = {
    // Random values
    {"random", F_Random, 1},
    {"random_range", F_RandomRange, 2},
    {"irandom", F_IRandom, 1},
    {"irandom_range", F_IRandomRange, 2},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"randomize", F_Randomize, 0},
    {"choose", F_Choose, -1},

    // Numbers
    {"abs", F_Abs, 1},
    {"round", F_Round, 1},
    {"floor", F_Floor, 1},
    {"ceil", F_Ceil, 1},
    {"sign", F_Sign, 1},
    {"frac", F_Frac, 1},
    {"sqrt", F_Sqrt, 1},
    {"sqr", F_Sqr, 1},
    {"exp", F_Exp, 1},
    {"ln", F_Ln, 1},
    {"log10", F_Log10, 1},
    {"log2", F_Log2, 1},
    {"logn", F_LogN, 2},
    {"power", F_Power, 2},
    {"degtorad", F_DegToRad, 1},
    {"radtodeg", F_RadToDeg, 1},
    {"clamp", F_Clamp, 3},
    {"lerp", F_Lerp, 3},
    {"mean", F_Mean, -1},
    {"median", F_Median, -1},
    {"min", F_Min, -1},
    {"max", F_Max, -1},
    {"min3", F_Min, 3},
    {"max3", F_Max, 3},

    // Trigonometry in radians and degrees
    {"sin", F_Sin, 1},
    {"cos", F_Cos, 1},
    {"tan", F_Tan, 1},
    {"arcsin", F_ArcSin, 1},
    {"arccos", F_ArcCos, 1},
    {"arctan", F_ArcTan, 1},
    {"arctan2", F_ArcTan2, 2},
    {"dsin", F_DSin, 1},
    {"dcos", F_DCos, 1},
    {"dtan", F_DTan, 1},
    {"darcsin", F_DArcSin, 1},
    {"darccos", F_DArcCos, 1},
    {"darctan", F_DArcTan, 1},
    {"darctan2", F_DArcTan2, 2},

    // Geometry (degrees, y axis down)
    {"point_distance", F_PointDistance, 4},
    {"point_distance_3d", F_PointDistance3D, 6},
    {"point_direction", F_PointDirection, 4},
    {"lengthdir_x", F_LengthDirX, 2},
    {"lengthdir_y", F_LengthDirY, 2},
    {"dot_product", F_DotProduct, 4},
    {"dot_product_3d", F_DotProduct3D, 6},
    {"dot_product_normalised", F_DotProductNormalised, 4},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6},
    {"angle_difference", F_AngleDifference, 2},

    // Comparison tolerance and value conversions
    {"math_set_epsilon", F_MathSetEpsilon, 1},
    {"math_get_epsilon", F_MathGetEpsilon, 0},
    {"real", F_Real, 1},
    {"string", F_String, 1},
    {"int64", F_Int64, 1},
    {"ptr", F_Ptr, 1},

    // Strings
    {"string_length", F_StringLength, 1},
    {"string_byte_length", F_StringByteLength, 1},
    {"ord", F_Ord, 1},
    {"chr", F_Chr, 1},
    {"ansi_char", F_AnsiChar, 1},
    {"string_pos", F_StringPos, 2},
    {"string_count", F_StringCount, 2},
    {"string_copy", F_StringCopy, 3},
    {"string_char_at", F_StringCharAt, 2},
    {"string_ord_at", F_StringOrdAt, 2},
    {"string_byte_at", F_StringByteAt, 2},
    {"string_set_byte_at", F_StringSetByteAt, 3},
    {"string_delete", F_StringDelete, 3},
    {"string_insert", F_StringInsert, 3},
    {"string_lower", F_StringLower, 1},
    {"string_upper", F_StringUpper, 1},
    {"string_repeat", F_StringRepeat, 2},
    {"string_letters", F_StringLetters, 1},
    {"string_digits", F_StringDigits, 1},
    {"string_lettersdigits", F_StringLettersDigits, 1},
    {"string_replace", F_StringReplace, 3},
    {"string_replace_all", F_StringReplaceAll, 3},
    {"string_format", F_StringFormat, 3},

    // Type tests
    {"is_real", F_IsReal, 1},
    {"is_string", F_IsString, 1},
    {"is_array", F_IsArray, 1},
    {"is_int64", F_IsInt64, 1},
    {"is_int32", F_IsInt32, 1},
    {"is_undefined", F_IsUndefined, 1},
    {"is_ptr", F_IsPtr, 1},
    {"is_vec3", F_IsVec3, 1},
    {"is_matrix", F_IsMatrix, 1},
    {"is_vec4", F_IsVec4, 1},

    // Array sizes and element access
    {"array_length_1d", F_ArrayLength1D, 1},
    {"array_length_2d", F_ArrayLength2D, 2},
    {"array_height_2d", F_ArrayHeight2D, 1},
    {"array_get", F_ArrayGet, 2},
    {"array_set", F_ArraySet, 3},
    {"array_set_pre", F_ArraySetPre, 3},
    {"array_set_post", F_ArraySetPost, 3},
    {"array_get_2D", F_ArrayGet2D, 3},
    {"array_set_2D", F_ArraySet2D, 4},
    {"array_set_2D_pre", F_ArraySet2DPre, 4},
    {"array_set_2D_post", F_ArraySet2DPost, 4},
};

} // namespace

// Adds the 106 maths, string, type-test and array rows in the order they are written. If random
// gets id N, abs gets N + 8, sin N + 32, point_distance N + 46, math_set_epsilon N + 56,
// string_length N + 62, is_real N + 85 and array_length_1d N + 95. The last row,
// array_set_2D_post, gets N + 105. The section comments inside the table have no effect on the
// ids; only the count of rows above a row matters.
void RegisterMathBuiltins()
{
    // Five rows, choose, mean, median, min and max, carry -1 and so take any number of arguments;
    // the others have a fixed count. F_Min and F_Max each stand in two rows: min is row N + 28
    // with -1, and min3 is row N + 30 with 3. A change to F_Min therefore reaches both names, and
    // the routine has to work for three arguments as well as for other counts. The radian and
    // degree forms, such as sin and dsin, have separate routines, so a change to one does not
    // carry over to the other.
    RegisterBuiltinRows(MATH_BUILTINS);
}
