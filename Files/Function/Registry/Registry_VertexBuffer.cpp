// Registration table of the user vertex buffers, registered at the end of
// the "Buffers.." group. The writers, vertex_submit and vertex_freeze get
// their checked routines here; the release-mode switch rebinds them by name.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row.
#include "Files/Function/Function_Vertex.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

const BuiltinRow g_vertexBufferRows[] = {
    // Buffers.
    {"vertex_create_buffer", F_VertexCreateBuffer, 0},
    {"vertex_create_buffer_ext", F_VertexCreateBufferExt, 1},
    {"vertex_delete_buffer", F_VertexDeleteBuffer, 1},
    {"vertex_begin", F_VertexBegin, 2},
    {"vertex_end", F_VertexEnd, 1},

    // Vertex writers.
    {"vertex_position", F_VertexPosition, 3},
    {"vertex_position_3d", F_VertexPosition3D, 4},
    {"vertex_colour", F_VertexColour, 3},
    {"vertex_argb", F_VertexArgb, 2},
    {"vertex_texcoord", F_VertexTexcoord, 3},
    {"vertex_normal", F_VertexNormal, 4},
    {"vertex_float1", F_VertexFloat1, 2},
    {"vertex_float2", F_VertexFloat2, 3},
    {"vertex_float3", F_VertexFloat3, 4},
    {"vertex_float4", F_VertexFloat4, 5},
    {"vertex_ubyte4", F_VertexUbyte4, 5},
    {"vertex_submit", F_VertexSubmit, 3},
    {"vertex_freeze", F_VertexFreeze, 1},

    // Queries and buffers made from script buffers.
    {"vertex_get_number", F_VertexGetNumber, 1},
    {"vertex_get_buffer_size", F_VertexGetBufferSize, 1},
    {"vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2},
    {"vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4},
};

} // namespace

void RegisterVertexBufferBuiltins()
{
    RegisterBuiltinRows(g_vertexBufferRows);
}
