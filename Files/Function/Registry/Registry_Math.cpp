// Registration table of the maths, random, string, array and type-test built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row. Rows not written yet answer the built-in's neutral
// result through a placeholder.
#include "Files/Function/Registry/Registry_PiecesThreeFour.h"

#include "Files/Function/Function_Registry.h"

namespace {

// 106 rows.
const BuiltinRow MATH_BUILTINS[] = {
    // Random values
    {"random", F_Placeholder_Zero, 1},
    {"random_range", F_Placeholder_Zero, 2},
    {"irandom", F_Placeholder_Zero, 1},
    {"irandom_range", F_Placeholder_Zero, 2},
    {"random_set_seed", F_Placeholder_Zero, 1},
    {"random_get_seed", F_Placeholder_Zero, 0},
    {"randomize", F_Placeholder_Zero, 0},
    {"choose", F_Placeholder_Zero, -1},

    // Numbers
    {"abs", F_Placeholder_Zero, 1},
    {"round", F_Placeholder_Zero, 1},
    {"floor", F_Placeholder_Zero, 1},
    {"ceil", F_Placeholder_Zero, 1},
    {"sign", F_Placeholder_Zero, 1},
    {"frac", F_Placeholder_Zero, 1},
    {"sqrt", F_Placeholder_Zero, 1},
    {"sqr", F_Placeholder_Zero, 1},
    {"exp", F_Placeholder_Zero, 1},
    {"ln", F_Placeholder_Zero, 1},
    {"log10", F_Placeholder_Zero, 1},
    {"log2", F_Placeholder_Zero, 1},
    {"logn", F_Placeholder_Zero, 2},
    {"power", F_Placeholder_Zero, 2},
    {"degtorad", F_Placeholder_Zero, 1},
    {"radtodeg", F_Placeholder_Zero, 1},
    {"clamp", F_Placeholder_Zero, 3},
    {"lerp", F_Placeholder_Zero, 3},
    {"mean", F_Placeholder_Zero, -1},
    {"median", F_Placeholder_Zero, -1},
    {"min", F_Placeholder_Zero, -1},
    {"max", F_Placeholder_Zero, -1},
    {"min3", F_Placeholder_Zero, 3},
    {"max3", F_Placeholder_Zero, 3},

    // Trigonometry in radians and degrees
    {"sin", F_Placeholder_Zero, 1},
    {"cos", F_Placeholder_Zero, 1},
    {"tan", F_Placeholder_Zero, 1},
    {"arcsin", F_Placeholder_Zero, 1},
    {"arccos", F_Placeholder_Zero, 1},
    {"arctan", F_Placeholder_Zero, 1},
    {"arctan2", F_Placeholder_Zero, 2},
    {"dsin", F_Placeholder_Zero, 1},
    {"dcos", F_Placeholder_Zero, 1},
    {"dtan", F_Placeholder_Zero, 1},
    {"darcsin", F_Placeholder_Zero, 1},
    {"darccos", F_Placeholder_Zero, 1},
    {"darctan", F_Placeholder_Zero, 1},
    {"darctan2", F_Placeholder_Zero, 2},

    // Geometry (degrees, y axis down)
    {"point_distance", F_Placeholder_Zero, 4},
    {"point_distance_3d", F_Placeholder_Zero, 6},
    {"point_direction", F_Placeholder_Zero, 4},
    {"lengthdir_x", F_Placeholder_Zero, 2},
    {"lengthdir_y", F_Placeholder_Zero, 2},
    {"dot_product", F_Placeholder_Zero, 4},
    {"dot_product_3d", F_Placeholder_Zero, 6},
    {"dot_product_normalised", F_Placeholder_Zero, 4},
    {"dot_product_3d_normalised", F_Placeholder_Zero, 6},
    {"angle_difference", F_Placeholder_Zero, 2},

    // Comparison tolerance and value conversions
    {"math_set_epsilon", F_Placeholder_None, 1},
    {"math_get_epsilon", F_Placeholder_Zero, 0},
    {"real", F_Placeholder_Zero, 1},
    {"string", F_Placeholder_EmptyString, 1},
    {"int64", F_Placeholder_Zero, 1},
    {"ptr", F_Placeholder_Zero, 1},

    // Strings
    {"string_length", F_Placeholder_Zero, 1},
    {"string_byte_length", F_Placeholder_Zero, 1},
    {"ord", F_Placeholder_Zero, 1},
    {"chr", F_Placeholder_EmptyString, 1},
    {"ansi_char", F_Placeholder_EmptyString, 1},
    {"string_pos", F_Placeholder_Zero, 2},
    {"string_count", F_Placeholder_Zero, 2},
    {"string_copy", F_Placeholder_NullString, 3},
    {"string_char_at", F_Placeholder_NullString, 2},
    {"string_ord_at", F_Placeholder_MinusOne, 2},
    {"string_byte_at", F_Placeholder_Zero, 2},
    {"string_set_byte_at", F_Placeholder_EmptyString, 3},
    {"string_delete", F_Placeholder_NullString, 3},
    {"string_insert", F_Placeholder_NullString, 3},
    {"string_lower", F_Placeholder_NullString, 1},
    {"string_upper", F_Placeholder_NullString, 1},
    {"string_repeat", F_Placeholder_NullString, 2},
    {"string_letters", F_Placeholder_NullString, 1},
    {"string_digits", F_Placeholder_NullString, 1},
    {"string_lettersdigits", F_Placeholder_NullString, 1},
    {"string_replace", F_Placeholder_NullString, 3},
    {"string_replace_all", F_Placeholder_NullString, 3},
    {"string_format", F_Placeholder_EmptyString, 3},

    // Type tests
    {"is_real", F_Placeholder_Zero, 1},
    {"is_string", F_Placeholder_Zero, 1},
    {"is_array", F_Placeholder_Zero, 1},
    {"is_int64", F_Placeholder_Zero, 1},
    {"is_int32", F_Placeholder_Zero, 1},
    {"is_undefined", F_Placeholder_Zero, 1},
    {"is_ptr", F_Placeholder_Zero, 1},
    {"is_vec3", F_Placeholder_Zero, 1},
    {"is_matrix", F_Placeholder_Zero, 1},
    {"is_vec4", F_Placeholder_Zero, 1},

    // Array sizes and element access
    {"array_length_1d", F_Placeholder_Zero, 1},
    {"array_length_2d", F_Placeholder_Zero, 2},
    {"array_height_2d", F_Placeholder_Zero, 1},
    {"array_get", F_Placeholder_None, 2},
    {"array_set", F_Placeholder_None, 3},
    {"array_set_pre", F_Placeholder_None, 3},
    {"array_set_post", F_Placeholder_None, 3},
    {"array_get_2D", F_Placeholder_None, 3},
    {"array_set_2D", F_Placeholder_None, 4},
    {"array_set_2D_pre", F_Placeholder_None, 4},
    {"array_set_2D_post", F_Placeholder_None, 4},
};

} // namespace

void RegisterMathBuiltins()
{
    RegisterBuiltinRows(MATH_BUILTINS);
}
