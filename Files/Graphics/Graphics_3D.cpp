// 3D primitives and shapes: staging, carry-over, colour tags, texture-page
// mapping, and the shapes built from them.
#include "Files/Graphics/Graphics_3D.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics3D_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

Graphics3DState Graphics3D;

void Graphics3D_Reset()
{
    // The whole record is replaced, so a batch still being recorded is let go of without being
    // freed. RecorderAddPrimitive lies outside the record and stays as installed.
    Graphics3D = Graphics3DState{};
}

// Receives each finished primitive while a batch is recorded. The vertices point into the staging
// buffer, which the next primitive overwrites, so a routine that keeps them must copy them. The
// texture is not passed.
void (*RecorderAddPrimitive)(RecorderBatch* batch, int32_t kind, int32_t count,
                             const VertexPosNormalColourUV* vertices) = Recorder_LosePrimitive;

// The start value of the pointer above: the primitive is dropped, so a call before a recorder is
// installed does no harm.
void Recorder_LosePrimitive(RecorderBatch*, int32_t, int32_t, const VertexPosNormalColourUV*) {}

namespace {

constexpr float PI = 3.1415927f;

// The texture argument resolved: the texture id and the entry mapping.
struct ShapeTexture
{
    // -1 stands for no texture; the entry and page fields count only while mapped is set.
    int32_t id = -1;
    bool mapped = false;
    float entryX = 0.0f, entryY = 0.0f, entryWidth = 0.0f, entryHeight = 0.0f;
    float pageWidth = 0.0f, pageHeight = 0.0f;
};

ShapeTexture ResolveTexture(int64_t value)
{
    ShapeTexture result;
    const TextureRef ref = GR_Texture_Resolve(value);
    if (!ref.valid || ref.id < 0)
        return result;
    // A plain texture without an entry: coordinates already run over the whole page, so nothing
    // has to be mapped.
    if (ref.entry == nullptr) {
        result.id = ref.id;
        return result;
    }
    // An entry whose page is not in use names no texture.
    if (!GR_Texture_Exists(ref.id))
        return result;
    result.id = ref.id;
    result.mapped = true;
    result.entryX = ref.entry->Get(TPE::X);
    result.entryY = ref.entry->Get(TPE::Y);
    result.entryWidth = ref.entry->Get(TPE::CROP_WIDTH);
    result.entryHeight = ref.entry->Get(TPE::CROP_HEIGHT);
    const CTexture* record = GR_Texture_GetRecord(ref.id);
    // MapTexture divides by the page size, so a page without a record gets 1 rather than 0.
    result.pageWidth = record != nullptr ? static_cast<float>(record->Width()) : 1.0f;
    result.pageHeight = record != nullptr ? static_cast<float>(record->Height()) : 1.0f;
    return result;
}

// The draw colour, tagged as taking it: bit 0 cleared.
uint32_t DrawColour()
{
    // Read when the vertex is staged, so a later change of the draw colour leaves vertices already
    // staged as they are.
    return Render.DrawState.colour & 0xFFFFFFFEu;
}

// A vertex's own colour, tagged as its own.
// NOTE: bit 0 of the script colour is set before the conversion, and bit 0
// of the device colour after it. Setting only the first (the red byte's low
// bit) would give an own colour with an odd red and an even blue (c_red,
// c_yellow ...) exactly the bits of the same draw colour with its tag
// cleared, and a model recoloured later would recolour those vertices too.
uint32_t OwnColour(uint32_t colour, float alpha)
{
    // Opaque c_red (255) becomes 0xFFFF0001, while the same draw colour is 0xFFFF0000; the two
    // differ in the tag alone.
    return GR_ToARGBByte(colour | 1u, GR_AlphaToByte(alpha)) | 1u;
}

void MapTexture(float& u, float& v)
{
    const Primitive3DStagingRecord& s = Graphics3D.Primitive3DStaging;
    if (!s.mapped)
        return;
    // Takes 0 to 1 across the entry to its place on the page: with entryX 64, entryWidth 32 and a
    // page 256 wide, u 0.5 gives (64 + 16) / 256 = 0.3125. Nothing wraps within the entry: u 2
    // gives 0.5, beyond its right edge at 0.375.
    u = (s.entryX + u * s.entryWidth) / s.pageWidth;
    v = (s.entryY + v * s.entryHeight) / s.pageHeight;
}

void Add(const VertexPosNormalColourUV& vertex)
{
    Primitive3DStagingRecord& s = Graphics3D.Primitive3DStaging;
    // The flush waits until one more vertex arrives, so a primitive that exactly fills the buffer
    // goes out once, through GR_3D_PrimitiveEnd. A kind out of range has capacity 0: each call
    // then flushes first, which discards the vertex before it.
    if (s.count >= s.capacity)
        GR_3D_FlushStaged();
    s.vertices[s.count++] = vertex;
}

// True when n staged vertices of a list end in a partial primitive.
bool EndsInPartialPrimitive(int32_t kind, int32_t n)
{
    // Four vertices of a triangle list leave 4 % 3 = 1 over, so the answer is true; strips and
    // fans have no such remainder.
    return (kind == GFX_PT_LINELIST && n % 2 != 0) || (kind == GFX_PT_TRIANGLELIST && n % 3 != 0);
}

// Every shape draws with texture repeat on, between two flushes, and puts
// the repeat setting of stage 0 back afterwards.
class RepeatOn
{
public:
    RepeatOn() : m_saved(GR_GetTextureRepeat())
    {
        // Queued drawing takes the repeat setting in force when it is flushed. Without this flush,
        // earlier primitives would be drawn with repeat on.
        GraphicsFlush();
        GR_SetTextureRepeat(true);
    }
    ~RepeatOn()
    {
        // The shape itself may still be queued here, so it has to go out before the old setting
        // returns. Shapes declare this object first, so this also runs when they return early.
        GraphicsFlush();
        GR_SetTextureRepeat(m_saved);
    }
    // A copy would flush and restore a second time.
    RepeatOn(const RepeatOn&) = delete;
    RepeatOn& operator=(const RepeatOn&) = delete;

private:
    bool m_saved;
};

// The ring of a round shape: steps + 1 points around the box's ellipse,
// the last equal to the first.
struct Ring
{
    int32_t steps = 0;
    float cx = 0.0f, cy = 0.0f, rx = 0.0f, ry = 0.0f;
    // One place more than the largest step count, because the closing point is stored too.
    float cosines[SHAPE_STEPS_MAX + 1] = {};
    float sines[SHAPE_STEPS_MAX + 1] = {};

    // The clamp keeps the loop within the arrays whatever count the caller gives. A box with x2
    // below x1 gives a negative rx, which mirrors the ring.
    Ring(float x1, float y1, float x2, float y2, int32_t stepCount)
        : steps(std::clamp(stepCount, SHAPE_STEPS_MIN, SHAPE_STEPS_MAX)), cx((x1 + x2) / 2.0f), cy((y1 + y2) / 2.0f),
          rx((x2 - x1) / 2.0f), ry((y2 - y1) / 2.0f)
    {
        for (int32_t i = 0; i <= steps; ++i) {
            // With 4 steps the angles are 0, 90, 180, 270 and 360 degrees. The closing point
            // repeats the first position but has its own U, the full hr instead of 0, so the
            // texture does not run backwards across the last segment.
            const float angle = static_cast<float>(i) * 2.0f * PI / static_cast<float>(steps);
            cosines[i] = std::cos(angle);
            sines[i] = std::sin(angle);
        }
    }
    float X(int32_t i) const { return cx + cosines[i] * rx; }
    float Y(int32_t i) const { return cy + sines[i] * ry; }
    // The texture coordinate across of point i.
    float U(float hr, int32_t i) const { return hr * static_cast<float>(i) / static_cast<float>(steps); }
};

// The closed base of a cylinder or cone: a fan facing down at z1.
void DrawBase(int64_t texture, const Ring& ring, float z1)
{
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, texture);
    GR_3D_VertexNormalTexture(ring.cx, ring.cy, z1, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    // Runs backwards, against the order of the cylinder's top cap, so that the winding matches the
    // normal facing down.
    for (int32_t i = ring.steps; i >= 0; --i)
        GR_3D_VertexNormalTexture(ring.X(i), ring.Y(i), z1, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    GR_3D_PrimitiveEnd();
}

// A wall or floor: a fan of four corners (position, u, v) sharing a normal.
struct QuadCorner
{
    float x, y, z, u, v;
};

void DrawFlatQuad(int64_t texture, const std::array<float, 3>& normal, const std::array<QuadCorner, 4>& corners)
{
    // The fan makes the triangles 0-1-2 and 0-2-3, so the corners must come in order around the
    // edge.
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, texture);
    for (const QuadCorner& c : corners)
        GR_3D_VertexNormalTexture(c.x, c.y, c.z, normal[0], normal[1], normal[2], c.u, c.v);
    GR_3D_PrimitiveEnd();
}

} // namespace

// How many vertices are staged before Add flushes. 999 is a multiple of 3 and 1000 is even, so a
// full list buffer ends on a whole triangle or line. A kind out of range gets 0, and
// GR_3D_PrimitiveEnd draws nothing for it.
int32_t PrimitiveCapacityByKind(int32_t kind)
{
    switch (kind) {
    case GFX_PT_POINTLIST:
    case GFX_PT_LINELIST:
    case GFX_PT_LINESTRIP:
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN:
        return 1000;
    case GFX_PT_TRIANGLELIST:
        return 999;
    default:
        return 0;
    }
}

//----------------------------------------------------------------------------
// The open primitive

void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture)
{
    Primitive3DStagingRecord& s = Graphics3D.Primitive3DStaging;
    const ShapeTexture resolved = ResolveTexture(texture);
    // Vertices of a primitive that was begun but not ended are discarded here.
    s.count = 0;
    s.kind = kind;
    s.texture = resolved.id;
    s.mapped = resolved.mapped;
    s.entryX = resolved.entryX;
    s.entryY = resolved.entryY;
    s.entryWidth = resolved.entryWidth;
    s.entryHeight = resolved.entryHeight;
    s.pageWidth = resolved.pageWidth;
    s.pageHeight = resolved.pageHeight;
    s.capacity = PrimitiveCapacityByKind(kind);
}

void GR_3D_Vertex(float x, float y, float z)
{
    Add({x, y, z, 0.0f, 0.0f, 0.0f, DrawColour(), 0.0f, 0.0f});
}

void GR_3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha)
{
    Add({x, y, z, 0.0f, 0.0f, 0.0f, OwnColour(colour, alpha), 0.0f, 0.0f});
}

void GR_3D_VertexTexture(float x, float y, float z, float u, float v)
{
    // Mapped before staging, so the buffer holds page coordinates and neither the device nor a
    // recorder needs to know the entry.
    MapTexture(u, v);
    Add({x, y, z, 0.0f, 0.0f, 0.0f, DrawColour(), u, v});
}

void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha)
{
    MapTexture(u, v);
    Add({x, y, z, 0.0f, 0.0f, 0.0f, OwnColour(colour, alpha), u, v});
}

void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz)
{
    Add({x, y, z, nx, ny, nz, DrawColour(), 0.0f, 0.0f});
}

void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha)
{
    Add({x, y, z, nx, ny, nz, OwnColour(colour, alpha), 0.0f, 0.0f});
}

void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    MapTexture(u, v);
    Add({x, y, z, nx, ny, nz, DrawColour(), u, v});
}

void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     uint32_t colour, float alpha)
{
    MapTexture(u, v);
    Add({x, y, z, nx, ny, nz, OwnColour(colour, alpha), u, v});
}

void GR_3D_PushVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    Primitive3DStagingRecord& s = Graphics3D.Primitive3DStaging;
    // Unlike Add, this does not flush: vertices beyond the buffer are dropped. It suits primitives
    // known to fit, such as the 36 vertices of a block.
    if (s.count >= PRIMITIVE_3D_VERTICES)
        return;
    MapTexture(u, v);
    s.vertices[s.count++] = {x, y, z, nx, ny, nz, DrawColour(), u, v};
}

void GR_3D_PrimitiveEnd()
{
    const Primitive3DStagingRecord& s = Graphics3D.Primitive3DStaging;
    // The range test relies on the kinds from GFX_PT_POINTLIST to GFX_PT_TRIANGLEFAN being
    // consecutive numbers. The count is not cleared by this function; GR_3D_PrimitiveBegin or
    // GR_3D_FlushStaged sets it.
    if (s.kind < GFX_PT_POINTLIST || s.kind > GFX_PT_TRIANGLEFAN || s.count <= 0)
        return;
    if (Graphics3D.RecorderTarget != nullptr) {
        RecorderAddPrimitive(Graphics3D.RecorderTarget, s.kind, s.count, s.vertices);
        return;
    }
    void* at = GR_Batch_Reserve(s.kind, GR_Texture_GetRecord(s.texture), VERTEX_POS_NORMAL_COLOUR_UV, s.count);
    std::memcpy(at, s.vertices, sizeof(VertexPosNormalColourUV) * static_cast<size_t>(s.count));
    // NOTE: lists of one texture share a draw call. The partial primitive at
    // the end of a list is not drawn, but it would shift every primitive
    // queued after it into the same call: the next drawing starts a new one.
    if (EndsInPartialPrimitive(s.kind, s.count))
        PrimitiveBatch.newBatchRequired = true;
}

// Sends what is staged and keeps the primitive open: the vertices that the next piece shares with
// this one are put back at the start of the buffer, so a long strip or fan continues without a
// gap.
void GR_3D_FlushStaged()
{
    Primitive3DStagingRecord& s = Graphics3D.Primitive3DStaging;
    const int32_t n = s.count;
    // Held apart because the copy at the end writes over the start of the buffer; three is the
    // most that is carried, for a triangle strip of odd length.
    VertexPosNormalColourUV carried[3];
    int32_t kept = 0;
    switch (s.kind) {
    case GFX_PT_LINESTRIP:
        if (n >= 1)
            carried[kept++] = s.vertices[n - 1];
        break;
    case GFX_PT_TRIANGLESTRIP:
        // Every second triangle of a strip has its winding reversed, so the new piece must start
        // on the same parity. With n = 5, vertices 3, 3, 4 are carried: the first triangle has no
        // area, and the next vertex makes 3-4-5 in second place, reversed as it was before.
        if (n >= 2) {
            carried[kept++] = s.vertices[n - 2];
            if (n % 2 != 0)
                carried[kept++] = s.vertices[n - 2];
            carried[kept++] = s.vertices[n - 1];
        }
        break;
    case GFX_PT_TRIANGLEFAN:
        // The hub and the last rim point: after 1000 vertices these are 0 and 999, and the next
        // vertex closes a triangle with both.
        if (n >= 2) {
            carried[kept++] = s.vertices[0];
            carried[kept++] = s.vertices[n - 1];
        }
        break;
    // Points and lists share no vertices between primitives, so nothing is carried.
    default:
        break;
    }
    GR_3D_PrimitiveEnd();
    // Must follow GR_3D_PrimitiveEnd, which still reads the old vertices from the buffer.
    std::copy(carried, carried + kept, s.vertices);
    s.count = kept;
}

//----------------------------------------------------------------------------
// Shapes

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr)
{
    const RepeatOn repeat;
    // Six faces of two triangles make 36 vertices, well under the capacity of a triangle list, so
    // GR_3D_PushVertex is enough.
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLELIST, texture);
    struct Corner
    {
        float x, y, z;
    };
    // The faces other than z = z2: corners P0..P3 and the normal.
    struct Face
    {
        // Given in order around the face; P0 gets texture corner (0, 0), P1 (0, vr), P2 (hr, vr)
        // and P3 (hr, 0).
        Corner p[4];
        float nx, ny, nz;
    };
    const auto face = [&](const Face& f) {
        const Corner& p0 = f.p[0];
        const Corner& p1 = f.p[1];
        const Corner& p2 = f.p[2];
        const Corner& p3 = f.p[3];
        // Two triangles, P0-P1-P2 and P2-P3-P0, sharing the diagonal.
        GR_3D_PushVertex(p0.x, p0.y, p0.z, f.nx, f.ny, f.nz, 0.0f, 0.0f);
        GR_3D_PushVertex(p1.x, p1.y, p1.z, f.nx, f.ny, f.nz, 0.0f, vr);
        GR_3D_PushVertex(p2.x, p2.y, p2.z, f.nx, f.ny, f.nz, hr, vr);
        GR_3D_PushVertex(p2.x, p2.y, p2.z, f.nx, f.ny, f.nz, hr, vr);
        GR_3D_PushVertex(p3.x, p3.y, p3.z, f.nx, f.ny, f.nz, hr, 0.0f);
        GR_3D_PushVertex(p0.x, p0.y, p0.z, f.nx, f.ny, f.nz, 0.0f, 0.0f);
    };
    face({{{x1, y1, z1}, {x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1}}, 0.0f, 0.0f, -1.0f});
    // Written out because this face winds the other way from the one at z1 while its texture still
    // runs hr along x and vr along y. The lambda would give the second corner (0, vr) where (hr,
    // 0) is needed.
    GR_3D_PushVertex(x1, y1, z2, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    GR_3D_PushVertex(x2, y1, z2, 0.0f, 0.0f, 1.0f, hr, 0.0f);
    GR_3D_PushVertex(x2, y2, z2, 0.0f, 0.0f, 1.0f, hr, vr);
    GR_3D_PushVertex(x2, y2, z2, 0.0f, 0.0f, 1.0f, hr, vr);
    GR_3D_PushVertex(x1, y2, z2, 0.0f, 0.0f, 1.0f, 0.0f, vr);
    GR_3D_PushVertex(x1, y1, z2, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    // The four sides follow one another around the block, each beginning at the edge where the
    // last ended; vr runs from z1 up to z2.
    face({{{x1, y2, z1}, {x1, y2, z2}, {x2, y2, z2}, {x2, y2, z1}}, 0.0f, 1.0f, 0.0f});
    face({{{x2, y2, z1}, {x2, y2, z2}, {x2, y1, z2}, {x2, y1, z1}}, 1.0f, 0.0f, 0.0f});
    face({{{x2, y1, z1}, {x2, y1, z2}, {x1, y1, z2}, {x1, y1, z1}}, 0.0f, -1.0f, 0.0f});
    face({{{x1, y1, z1}, {x1, y1, z2}, {x1, y2, z2}, {x1, y2, z1}}, -1.0f, 0.0f, 0.0f});
    GR_3D_PrimitiveEnd();
}

void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr,
                        bool closed, int32_t steps)
{
    const RepeatOn repeat;
    const Ring ring(x1, y1, x2, y2, steps);
    if (closed) {
        GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, texture);
        // The cap's points share one texture coordinate, so the texture is not spread over it: the
        // whole cap takes the colour at (0, vr).
        GR_3D_VertexNormalTexture(ring.cx, ring.cy, z2, 0.0f, 0.0f, 1.0f, 0.0f, vr);
        for (int32_t i = 0; i <= ring.steps; ++i)
            GR_3D_VertexNormalTexture(ring.X(i), ring.Y(i), z2, 0.0f, 0.0f, 1.0f, 0.0f, vr);
        GR_3D_PrimitiveEnd();
    }
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, texture);
    // Each step adds a top and a bottom point, so 24 steps give 50 vertices and 48 triangles.
    // Should a strip outgrow the buffer, Add flushes it and carries its end over.
    for (int32_t i = 0; i <= ring.steps; ++i) {
        const float u = ring.U(hr, i);
        // The normal is the direction on the unit circle, pointing outwards and level; the box's
        // proportions do not enter it.
        GR_3D_VertexNormalTexture(ring.X(i), ring.Y(i), z2, ring.cosines[i], ring.sines[i], 0.0f, u, vr);
        GR_3D_VertexNormalTexture(ring.X(i), ring.Y(i), z1, ring.cosines[i], ring.sines[i], 0.0f, u, 0.0f);
    }
    GR_3D_PrimitiveEnd();
    if (closed)
        DrawBase(texture, ring, z1);
}

void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr,
                    bool closed, int32_t steps)
{
    const RepeatOn repeat;
    const Ring ring(x1, y1, x2, y2, steps);
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, texture);
    for (int32_t i = 0; i <= ring.steps; ++i) {
        const float u = ring.U(hr, i);
        // The tip is repeated at each step to give every segment its own u. Triangles with two tip
        // points have no area, so one visible triangle per segment remains.
        GR_3D_VertexNormalTexture(ring.cx, ring.cy, z2, 0.0f, 0.0f, 1.0f, u, vr);
        GR_3D_VertexNormalTexture(ring.X(i), ring.Y(i), z1, ring.cosines[i], ring.sines[i], 0.0f, u, 0.0f);
    }
    GR_3D_PrimitiveEnd();
    if (closed)
        DrawBase(texture, ring, z1);
}

void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr,
                         float vr, int32_t steps)
{
    const RepeatOn repeat;
    const Ring ring(x1, y1, x2, y2, steps);
    const float cz = (z1 + z2) / 2.0f;
    const float rz = (z2 - z1) / 2.0f;
    // Half as many bands from pole to pole as steps around, rounded up: 24 steps give 12 bands, 25
    // give 13.
    const int32_t rings = (ring.steps + 1) / 2;
    for (int32_t k = 0; k < rings; ++k) {
        // The angles at the band's two edges, counted from the z2 pole: with 12 bands the first
        // runs from 0 to 15 degrees. Neighbouring bands compute their common edge by the same
        // formula, so they meet.
        const float polar[2] = {static_cast<float>(k) * PI / static_cast<float>(rings),
                                static_cast<float>(k + 1) * PI / static_cast<float>(rings)};
        // Runs from 0 at z2 to vr at z1, the opposite direction to the cylinder's wall.
        const float across[2] = {vr * static_cast<float>(k) / static_cast<float>(rings),
                                 vr * static_cast<float>(k + 1) / static_cast<float>(rings)};
        GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, texture);
        for (int32_t i = 0; i <= ring.steps; ++i) {
            for (int32_t edge = 0; edge < 2; ++edge) {
                const float sinA = std::sin(polar[edge]);
                const float cosA = std::cos(polar[edge]);
                const float nx = ring.cosines[i] * sinA;
                const float ny = ring.sines[i] * sinA;
                // nx, ny and cosA form a point on the unit sphere. It serves as the normal as it
                // stands, and scaled by the three radii it gives the position. At the poles sinA
                // is about 0, so that edge shrinks to a point.
                GR_3D_VertexNormalTexture(ring.cx + nx * ring.rx, ring.cy + ny * ring.ry, cz + cosA * rz, nx, ny, cosA,
                                          ring.U(hr, i), across[edge]);
            }
        }
        GR_3D_PrimitiveEnd();
    }
}

void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr)
{
    const RepeatOn repeat;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A wall without extent in x and y has no direction, and the normal would divide by 0. Its
    // height is not tested.
    if (length == 0.0f)
        return;
    // The normal is the wall's direction turned a quarter: from (0, 0) to (10, 0) it is (0, -1,
    // 0). Swapping the two ends turns it round.
    DrawFlatQuad(texture, {dy / length, -dx / length, 0.0f},
                 {{{x1, y1, z1, 0.0f, 0.0f}, {x2, y2, z1, hr, 0.0f}, {x2, y2, z2, hr, vr}, {x1, y1, z2, 0.0f, vr}}});
}

void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hr, float vr)
{
    const RepeatOn repeat;
    const float dx = x2 - x1;
    const float dz = z2 - z1;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Tests x and z only, the two lengths that the normal is divided by; the extent in y plays no
    // part.
    if (length == 0.0f)
        return;
    // The floor slopes along x: the edge at x1 lies at z1, the edge at x2 at z2. A level floor
    // with x2 above x1 has normal (0, 0, 1); a rise of 4 over 3 gives (-0.8, 0, 0.6).
    DrawFlatQuad(texture, {-dz / length, 0.0f, dx / length},
                 {{{x1, y1, z1, 0.0f, 0.0f}, {x1, y2, z1, 0.0f, vr}, {x2, y2, z2, hr, vr}, {x2, y1, z2, hr, 0.0f}}});
}
