// Registration table of the vertex-format built-ins, registered in the
// "Shaders.." group right after the shaders.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row.
#include "Files/Function/Function_Vertex.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

const BuiltinRow g_vertexFormatRows[] = {
    {"vertex_format_begin", F_VertexFormatBegin, 0},
    {"vertex_format_delete", F_VertexFormatDelete, 1},
    {"vertex_format_end", F_VertexFormatEnd, 0},
    {"vertex_format_add_position", F_VertexFormatAddPosition, 0},
    {"vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0},
    {"vertex_format_add_colour", F_VertexFormatAddColour, 0},
    {"vertex_format_add_normal", F_VertexFormatAddNormal, 0},
    {"vertex_format_add_textcoord", F_VertexFormatAddTextcoord, 0},
    {"vertex_format_add_custom", F_VertexFormatAddCustom, 2},
};

} // namespace

void RegisterVertexFormatBuiltins()
{
    RegisterBuiltinRows(g_vertexFormatRows);
}
