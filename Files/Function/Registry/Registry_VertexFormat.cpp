// Registration table of the vertex-format built-ins, registered in the
// "Shaders.." group right after the shaders.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. A row whose routine is not written yet points
// at the placeholder that answers its built-in's neutral result; the
// real routine later replaces the routine only.
#include "Files/Function/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

const BuiltinRow g_vertexFormatRows[] = {
    {"vertex_format_begin", F_Placeholder_MinusOne, 0},
    {"vertex_format_delete", F_Placeholder_MinusOne, 1},
    {"vertex_format_end", F_Placeholder_MinusOne, 0},
    {"vertex_format_add_position", F_Placeholder_MinusOne, 0},
    {"vertex_format_add_position_3d", F_Placeholder_MinusOne, 0},
    {"vertex_format_add_colour", F_Placeholder_MinusOne, 0},
    {"vertex_format_add_normal", F_Placeholder_MinusOne, 0},
    {"vertex_format_add_textcoord", F_Placeholder_MinusOne, 0},
    {"vertex_format_add_custom", F_Placeholder_MinusOne, 2},
};

} // namespace

void RegisterVertexFormatBuiltins()
{
    RegisterBuiltinRows(g_vertexFormatRows);
}
