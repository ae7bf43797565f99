// 3D primitives and shapes. One primitive is open at a time: it is begun
// with a primitive kind and a texture argument, vertices are added in one
// of eight forms (position, with or without colour, texture coordinates
// and normal), and ending it draws them through the primitive batch as
// VertexPosNormalColourUV vertices (format 36), or hands them to the batch
// of a 3D model being recorded.
//
// Vertices are staged in a fixed array. When it fills up in the middle of
// a primitive, what is staged is drawn and the vertices the kind needs are
// carried over, so strips and fans go on without a seam and lists never
// split a primitive. The shapes (block, cylinder, cone, ellipsoid, wall,
// floor) are built from the same calls.
//
// Vertex colours carry a tag in bit 0 that 3D models recolour by: a vertex
// that takes the draw colour has bit 0 of its device colour cleared, a
// vertex with its own colour has it set.
#pragma once

#include "Host/Graphics/Gfx_Types.h"

#include <cstdint>

/// Vertices the staging array holds.
constexpr int32_t PRIMITIVE_3D_VERTICES = 1001;
/// Tessellation limits of the round shapes.
constexpr int32_t SHAPE_STEPS_MIN = 3;
constexpr int32_t SHAPE_STEPS_MAX = 128;

/// The staging limit of a primitive kind: 1000 for points, lines, line
/// strips, triangle strips and fans; 999 for triangle lists (no triangle
/// is split); 0 for anything outside 1..6.
int32_t PrimitiveCapacityByKind(int32_t kind);

/// The one open 3D primitive.
struct Primitive3DStagingRecord
{
    int32_t kind = 0;     // 1 point list ... 6 triangle fan
    int32_t texture = -1; // texture id, -1 for none
    // The texture-page entry of the texture argument, kept as its source
    // position and drawn size, with the size of its page in texels.
    bool mapped = false;
    float entryX = 0.0f, entryY = 0.0f;
    float entryWidth = 0.0f, entryHeight = 0.0f;
    float pageWidth = 0.0f, pageHeight = 0.0f;
    int32_t count = 0;
    int32_t capacity = 0;
    VertexPosNormalColourUV vertices[PRIMITIVE_3D_VERTICES] = {};
};

/// The recording batch of a 3D model (the graphics recorder's).
class RecorderBatch;
/// How a finished primitive reaches a recording batch; the graphics
/// recorder installs it (until then, Recorder_LosePrimitive: recorded
/// primitives are lost).
extern void (*RecorderAddPrimitive)(RecorderBatch* batch, int32_t kind, int32_t count,
                                    const VertexPosNormalColourUV* vertices);
void Recorder_LosePrimitive(RecorderBatch* batch, int32_t kind, int32_t count, const VertexPosNormalColourUV* vertices);

/// Starts a primitive: nothing staged, the kind's capacity, and the texture
/// argument resolved: a texture id in use, -1 (none), or a texture-page
/// entry handle, whose page becomes the texture and whose rectangle the
/// texture coordinates are mapped into. Anything else, and an entry whose
/// page is not in use, means no texture.
void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture);

/// The eight vertex forms. Each first draws a full staging array (keeping
/// what the kind carries over), then appends one vertex. Without a normal
/// it is (0, 0, 0); without a colour the vertex takes the draw colour;
/// without texture coordinates they are (0, 0), else they are mapped into
/// the page entry's rectangle when there is one. Colours are script
/// colours (0xBBGGRR) with an alpha of 0..1.
void GR_3D_Vertex(float x, float y, float z);
void GR_3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void GR_3D_VertexTexture(float x, float y, float z, float u, float v);
void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha);
void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     uint32_t colour, float alpha);

/// Draws what is staged (kinds 1-6 only). The count is kept: vertices
/// added afterwards continue the primitive, and a second end draws the
/// staged vertices again.
void GR_3D_PrimitiveEnd();
/// Draws the staged vertices and stages again the ones the kind carries
/// over: a line strip its last vertex, a triangle strip its last two (the
/// second-to-last twice first when the count is odd, so the winding
/// holds), a fan its centre and its last vertex.
void GR_3D_FlushStaged();
/// Writes one vertex with the draw colour and mapped texture coordinates at
/// the next position, without a capacity check (the block stages its 36
/// vertices so).
void GR_3D_PushVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);

/// The shapes. Each resolves its texture argument as GR_3D_PrimitiveBegin
/// does, draws with texture repeat on and restores the repeat setting of
/// stage 0 afterwards; the open primitive is replaced. hr and vr are the
/// texture repeats across and down; steps is clamped to 3..128.
void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr);
void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr,
                        bool closed, int32_t steps);
void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr,
                    bool closed, int32_t steps);
/// (steps + 1) / 2 rings of steps segments, from the pole at z2.
void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr,
                         float vr, int32_t steps);
/// A vertical quad from (x1, y1) to (x2, y2), z1 to z2; nothing when the
/// two points are one.
void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr);
/// A quad from (x1, z1) to (x2, z2) across y1 to y2; nothing when the two
/// points are one.
void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr);
