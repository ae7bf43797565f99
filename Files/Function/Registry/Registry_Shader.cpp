// Registration table of the shader built-ins, first in the "Shaders.." group,
// with the three texture built-ins that belong to shaders.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. A row whose routine is not written yet points
// at the placeholder that answers its built-in's neutral result; the
// real routine later replaces the routine only.
#include "Files/Function/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

const BuiltinRow g_shaderRows[] = {
    {"shader_set", F_Placeholder_MinusOne, 1},
    {"shader_reset", F_Placeholder_MinusOne, 0},
    {"shader_get_uniform", F_Placeholder_MinusOne, 2},
    {"shader_get_sampler_index", F_Placeholder_MinusOne, 2},
    {"shader_set_uniform_i", F_Placeholder_MinusOne, -1},
    {"shader_set_uniform_i_array", F_Placeholder_MinusOne, 2},
    {"shader_set_uniform_f", F_Placeholder_MinusOne, -1},
    {"shader_set_uniform_f_array", F_Placeholder_MinusOne, 2},
    {"shader_set_uniform_matrix", F_Placeholder_MinusOne, 1},
    {"shader_set_uniform_matrix_array", F_Placeholder_MinusOne, 2},
    {"shader_is_compiled", F_Placeholder_Zero, 1},
    {"shaders_are_supported", F_Placeholder_Zero, 0},
    {"texture_set_stage", F_Placeholder_MinusOne, 2},
    {"texture_get_texel_width", F_Placeholder_Zero, 1},
    {"texture_get_texel_height", F_Placeholder_Zero, 1},
};

} // namespace

void RegisterShaderBuiltins()
{
    RegisterBuiltinRows(g_shaderRows);
}
