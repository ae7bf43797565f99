// The primitive batch: all drawing goes through one open batch of vertices.
// A drawing routine reserves room for n vertices of a primitive type, a
// texture and a vertex format and writes them there; reservations that
// agree in all three, with no render state pending, share one draw call.
// GraphicsFlush draws the open batch and sends the pending render states.
#pragma once

#include "Host/Graphics/Gfx_Types.h"

#include <cstdint>

struct CTexture;

/// Vertex formats of the engine's own drawing, by their sizes in bytes
/// (the vertices are VertexPosColour and the others of Gfx_Types.h).
enum : int32_t
{
    VERTEX_POS_COLOUR = 16,           // x, y, z, colour 0xAARRGGBB
    VERTEX_POS_COLOUR_UV = 24,        // x, y, z, colour, u, v
    VERTEX_POS_NORMAL_COLOUR_UV = 36, // x, y, z, nx, ny, nz, colour, u, v
};

/// Room for n vertices of the primitive type (the device numbering: 1
/// points, 2 lines, 3 line strip, 4 triangles, 5 strip, 6 fan), drawn with
/// the texture (none: null) in the format. The caller writes exactly n
/// vertices there before its next call into the batch.
void* GR_Batch_Reserve(int32_t type, CTexture* texture, int32_t format, int32_t n);
/// Draws the open batch and sends the pending render states. Everything
/// the batch depends on that the state cache does not hold (texture stage
/// settings, matrices, viewport, targets) changes only after a flush.
void GraphicsFlush();
/// End of frame: the vertex storage is recycled.
void GR_Batch_NewFrame();
/// Draw calls made through the batch (the debug overlay resets it).
extern int32_t BatchDrawCalls;
