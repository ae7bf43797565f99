// Registration table of the user vertex buffers, registered at the end of
// the "Buffers.." group. The writers, vertex_submit and vertex_freeze get
// their checked routines here; the release-mode switch rebinds them by name.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. A row whose routine is not written yet points
// at the placeholder that answers its built-in's neutral result; the
// real routine later replaces the routine only.
#include "Files/Function/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

const BuiltinRow g_vertexBufferRows[] = {
    // Buffers.
    {"vertex_create_buffer", F_Placeholder_MinusOne, 0},
    {"vertex_create_buffer_ext", F_Placeholder_MinusOne, 1},
    {"vertex_delete_buffer", F_Placeholder_MinusOne, 1},
    {"vertex_begin", F_Placeholder_Zero, 2},
    {"vertex_end", F_Placeholder_Zero, 1},

    // Vertex writers.
    {"vertex_position", F_Placeholder_Zero, 3},
    {"vertex_position_3d", F_Placeholder_Zero, 4},
    {"vertex_colour", F_Placeholder_Zero, 3},
    {"vertex_argb", F_Placeholder_Zero, 2},
    {"vertex_texcoord", F_Placeholder_Zero, 3},
    {"vertex_normal", F_Placeholder_Zero, 4},
    {"vertex_float1", F_Placeholder_Zero, 2},
    {"vertex_float2", F_Placeholder_Zero, 3},
    {"vertex_float3", F_Placeholder_Zero, 4},
    {"vertex_float4", F_Placeholder_Zero, 5},
    {"vertex_ubyte4", F_Placeholder_Zero, 5},
    {"vertex_submit", F_Placeholder_MinusOne, 3},
    {"vertex_freeze", F_Placeholder_MinusOne, 1},

    // Queries and buffers made from script buffers.
    {"vertex_get_number", F_Placeholder_Zero, 1},
    {"vertex_get_buffer_size", F_Placeholder_MinusOne, 1},
    {"vertex_create_buffer_from_buffer", F_Placeholder_MinusOne, 2},
    {"vertex_create_buffer_from_buffer_ext", F_Placeholder_MinusOne, 4},
};

} // namespace

void RegisterVertexBufferBuiltins()
{
    RegisterBuiltinRows(g_vertexBufferRows);
}
