// Drawing vector sprites: a frame's display list walked into the primitive
// batch, clipping entries masking the entries above them through the
// stencil buffer, every mesh turned into coloured, gradient-textured or
// bitmap-textured triangles under its entry's colour transform, with an
// optional anti-aliased fringe one AA level of screen pixels wide; and
// tiling a frame over an area.
//
// Drawing allocates nothing: points go into four fixed buffers kept for
// the run, and every part reserves its vertices in the batch at once.
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Vector.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Image/Image_Colour.h"
#include "Host/Graphics/Gfx_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Shared by all vector drawing: antiAlias decides whether visible entries get a fringe, and
// antiAliasLevel sets how wide FringeWidth makes it. Clipping masks ignore both.
VectorSettingsRecord VectorSettings;

namespace {

// Points of one mesh part that are transformed; a part with more uses its
// first ones only (its indices are 16-bit).
constexpr size_t POINT_LIMIT = 65536;
// Most vertices reserved at once: whole triangles within the batch's limit.
constexpr int32_t RESERVE_LIMIT = 65535;

// Scratch space that the next fill or line overwrites, so a part's vertices must be in the batch
// before another part of the same kind is transformed.
struct PointBuffers
{
    VectorPoint fill[POINT_LIMIT];
    VectorPoint fillFringe[POINT_LIMIT];
    VectorPoint line[POINT_LIMIT];
    VectorPoint lineFringe[POINT_LIMIT];
};

PointBuffers& Buffers()
{
    // Made on the first draw and never freed, so it stays valid until the process ends. It lives
    // on the heap because the arrays are far too large for the stack.
    static auto* buffers = new PointBuffers();
    return *buffers;
}

// The clipping entries active while a frame is drawn (their storage is
// kept between draws).
std::vector<const VectorDisplayEntry*>& ActiveClips()
{
    // The pointers refer to entries of the frame being drawn, so DrawVector empties the list at
    // its start and again once the last masks are removed.
    static auto* clips = new std::vector<const VectorDisplayEntry*>();
    return *clips;
}

// Elements are copied in order without conversion, so both matrix types must share one layout.
Matrix ToMatrix(const VectorMatrix& m)
{
    Matrix out;
    std::copy(m.begin(), m.end(), out.m);
    return out;
}

// Points are row vectors, so in the product `a` is applied first and `b` second. Swapping the
// arguments changes the result.
Matrix Multiplied(const Matrix& a, const Matrix& b)
{
    Matrix out;
    Matrix_Multiply(out, a, b);
    return out;
}

// The offset sits in elements 12 and 13, where Apply reads it.
Matrix Translation(float x, float y)
{
    Matrix m;
    Matrix_Identity(m);
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

Matrix Scaling(float x, float y)
{
    Matrix m;
    Matrix_Identity(m);
    m.m[0] = x;
    m.m[5] = y;
    return m;
}

// p x M in the plane (m00 x + m10 y + m30, m01 x + m11 y + m31).
VectorPoint Apply(const Matrix& m, VectorPoint p)
{
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[13]};
}

// The linear part of M applied to a direction.
VectorPoint ApplyLinear(const Matrix& m, VectorPoint d)
{
    return {m.m[0] * d.x + m.m[4] * d.y, m.m[1] * d.x + m.m[5] * d.y};
}

// Taking 64 bits lets callers pass sums that would overflow 32 bits, so that they saturate here
// instead of wrapping.
uint8_t Clamp255(int64_t v)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// Byte 0 is blue and byte 3 alpha, giving 0xAARRGGBB, the layout SolidColour takes apart.
uint32_t Pack(const uint8_t bgra[4])
{
    return (uint32_t{bgra[3]} << 24) | (uint32_t{bgra[2]} << 16) | (uint32_t{bgra[1]} << 8) | bgra[0];
}

// A solid or line colour s (0xAARRGGBB) under the draw bytes d and the
// entry's transform: ((((s x d) >> 8) x m) >> 8) + a per channel.
uint32_t SolidColour(uint32_t s, const uint8_t d[4], const VectorDisplayEntry& entry)
{
    uint8_t out[4];
    for (int32_t c = 0; c < 4; ++c) {
        // Channel 0 is the lowest byte, blue, and channel 3 is alpha, matching the order of the
        // draw bytes and of the entry's multiply and add.
        const int32_t sc = static_cast<int32_t>((s >> (8 * c)) & 0xFF);
        const int32_t scaled = (sc * d[c]) >> 8;
        // A multiply of 256 leaves a channel unchanged, but the first shift divides by 256 and not
        // 255: full source and draw bytes give 65025 >> 8, which is 254. The product is widened to
        // 64 bits before multiplying so that it cannot overflow.
        out[c] = Clamp255(((int64_t{scaled} * entry.multiply[c]) >> 8) + int64_t{entry.add[c]});
    }
    return Pack(out);
}

// A textured fill's vertex colour: ((d x m) >> 8) + a per channel, the
// product shifted as an unsigned 32-bit value.
uint32_t TexturedColour(const uint8_t d[4], const VectorDisplayEntry& entry)
{
    uint8_t out[4];
    for (int32_t c = 0; c < 4; ++c) {
        const uint32_t product = uint32_t{d[c]} * static_cast<uint32_t>(entry.multiply[c]);
        // There is no source colour here, as the texture supplies it, so only one shift takes
        // place: a draw byte of 255 with multiply 256 stays 255, and with multiply 128 becomes
        // 127.
        out[c] = Clamp255(int64_t{product >> 8} + entry.add[c]);
    }
    return Pack(out);
}

// How the vertices of one part are written.
struct PartStyle
{
    // This flag picks both the format reserved and the struct Put writes. The two must agree, or
    // the write position would drift from the batch's vertices.
    bool textured = false; // VertexPosColourUV
    CTexture* texture = nullptr;
    // The two colours differ only through the draw alpha, which is 0 for the fringe, and the batch
    // blends between them across the edge.
    uint32_t inner = 0, outer = 0; // vertex colours of inner and fringe points
    Matrix uv;                     // untransformed point to texture coordinates (textured fills)
    bool uvFromPoints = false;     // false: u = v = 0
};

// The points of one part: transformed, their fringe points and the
// untransformed ones with their normals for the texture coordinates.
struct PartPoints
{
    // All four pointers are borrowed: `inner` and `fringe` from the shared buffers, `source` and
    // `normals` from the mesh. One index reads the same point in each of them.
    const VectorPoint* inner;
    const VectorPoint* fringe;
    const VectorPoint* source;
    // Null means that no fringe points were made for this part, and `fringe` then still holds
    // whatever an earlier part left there.
    const VectorPoint* normals;
    float k;
};

// Holds references to the style and points, so it must not outlive them; both writers create it
// for a single part.
struct VertexWriter
{
    const PartStyle& style;
    const PartPoints& points;
    float z;

    // Writes one vertex and moves `out` past it, so calls must follow the triangle order and match
    // the number of vertices reserved.
    void Put(uint8_t*& out, uint16_t index, bool outer) const
    {
        const VectorPoint p = outer ? points.fringe[index] : points.inner[index];
        const uint32_t colour = outer ? style.outer : style.inner;
        if (!style.textured) {
            const VertexPosColour v{p.x, p.y, z, colour};
            // The batch memory is handled as bytes, and copying a finished struct avoids any
            // assumption about its alignment.
            std::memcpy(out, &v, sizeof v);
            out += sizeof v;
            return;
        }
        // `w` is the second texture coordinate. Solid parts drawn with a texture keep both at 0.
        float u = 0.0f, w = 0.0f;
        if (style.uvFromPoints) {
            VectorPoint s = points.source[index];
            // The fringe point is moved in shape units before mapping, by the same normal x k that
            // moved its position, so the texture carries on across the fringe instead of
            // stretching its edge.
            if (outer) {
                s.x += points.normals[index].x * points.k;
                s.y += points.normals[index].y * points.k;
            }
            const VectorPoint t = Apply(style.uv, s);
            u = t.x;
            w = t.y;
        }
        const VertexPosColourUV v{p.x, p.y, z, colour, u, w};
        std::memcpy(out, &v, sizeof v);
        out += sizeof v;
    }
};

// Every part reserves through here, so the vertex format always follows the same flag that Put
// tests.
uint8_t* Reserve(const PartStyle& style, int32_t vertices)
{
    return static_cast<uint8_t*>(
        GR_Batch_Reserve(4, style.texture, style.textured ? VERTEX_POS_COLOUR_UV : VERTEX_POS_COLOUR, vertices));
}

// Two triangles per fringe edge (i, j): (inner i, inner j, fringe i) and
// (fringe i, inner j, fringe j). Answers the triangles.
int32_t WriteFringe(const PartStyle& style, const PartPoints& points, const std::vector<VectorEdge>& edges, float z)
{
    const VertexWriter writer{style, points, z};
    // 65535 / 6 gives 10922 edges, or 65532 vertices, per reserve, so no edge's pair of triangles
    // is split. 20000 edges go out as 10922 and then 9078.
    constexpr size_t EDGES_PER_RESERVE = RESERVE_LIMIT / 6;
    for (size_t start = 0; start < edges.size(); start += EDGES_PER_RESERVE) {
        const size_t n = std::min(EDGES_PER_RESERVE, edges.size() - start);
        uint8_t* out = Reserve(style, static_cast<int32_t>(n * 6));
        // A failed reserve ends the part, and the count answered is then 0.
        if (out == nullptr)
            return 0;
        for (size_t e = start; e < start + n; ++e) {
            // Edges index the part's points, and both ends need fringe points as well. Callers
            // therefore check that `normals` is set before coming here.
            const uint16_t i = edges[e][0], j = edges[e][1];
            writer.Put(out, i, false);
            writer.Put(out, j, false);
            writer.Put(out, i, true);
            writer.Put(out, i, true);
            writer.Put(out, j, false);
            writer.Put(out, j, true);
        }
    }
    return static_cast<int32_t>(edges.size() * 2);
}

int32_t WriteTriangles(const PartStyle& style, const PartPoints& points, const std::vector<VectorTriangle>& triangles,
                       float z)
{
    const VertexWriter writer{style, points, z};
    // 65535 / 3 is exactly 21845, so a full reserve uses the whole limit and still ends on a
    // triangle boundary.
    constexpr size_t TRIANGLES_PER_RESERVE = RESERVE_LIMIT / 3;
    for (size_t start = 0; start < triangles.size(); start += TRIANGLES_PER_RESERVE) {
        const size_t n = std::min(TRIANGLES_PER_RESERVE, triangles.size() - start);
        uint8_t* out = Reserve(style, static_cast<int32_t>(n * 3));
        if (out == nullptr)
            return 0;
        for (size_t t = start; t < start + n; ++t)
            for (uint16_t index : triangles[t])
                writer.Put(out, index, false);
    }
    return static_cast<int32_t>(triangles.size());
}

// Transforms a part's points (the first POINT_LIMIT), and their fringe
// points when the fringe is drawn and the part has normals.
PartPoints TransformPoints(const Matrix& m, const std::vector<VectorPoint>& source,
                           const std::vector<VectorPoint>& normals, VectorPoint* inner, VectorPoint* fringe,
                           bool antiAlias, float k)
{
    // The cap keeps the writes inside the fixed buffers. A 16-bit index is at most 65535, so it
    // can never reach past their end, but it still has to be below the part's own point count.
    const size_t n = std::min(source.size(), POINT_LIMIT);
    for (size_t i = 0; i < n; ++i)
        inner[i] = Apply(m, source[i]);
    // There must be one normal per point; any other number turns the fringe off for this part.
    const bool withFringe = antiAlias && normals.size() == source.size();
    if (withFringe) {
        for (size_t i = 0; i < n; ++i) {
            // A normal is a direction, so it goes through the linear part only. Including the
            // translation would push every fringe point away by the position of the sprite.
            const VectorPoint d = ApplyLinear(m, {normals[i].x * k, normals[i].y * k});
            fringe[i] = {inner[i].x + d.x, inner[i].y + d.y};
        }
    }
    // The normals pointer doubles as the sign that fringe points exist, which the caller tests
    // before writing the fringe.
    return {inner, fringe, source.data(), withFringe ? normals.data() : nullptr, k};
}

// The fringe width in shape units: the AA level over half the larger
// screen length of M's unit vectors (the AA level when that is 0).
float FringeWidth(const Matrix& m)
{
    // The shape's matrix is joined with the current world, view and projection, so the fringe
    // keeps its screen width however the sprite or the camera is scaled.
    const Matrix full = Multiplied(m, Transform.TransformMatrices[MATRIX_WORLD_VIEW_PROJECTION]);
    const float z = Render.Render3DSettings.depth;
    auto screen = [&](float x, float y) {
        const float* f = full.m;
        const float sx = x * f[0] + y * f[4] + z * f[8] + f[12];
        const float sy = x * f[1] + y * f[5] + z * f[9] + f[13];
        float w = x * f[3] + y * f[7] + z * f[11] + f[15];
        // Replacing a zero w avoids dividing by zero.
        if (w == 0.0f)
            w = 1.0f;
        // Projected coordinates run from -1 to 1, two units across the viewport, so multiplying by
        // its full size gives twice the pixels. The 0.5 at the end makes up for this.
        return VectorPoint{sx / w * static_cast<float>(Transform.GR_ViewState.viewportWidth),
                           sy / w * static_cast<float>(Transform.GR_ViewState.viewportHeight)};
    };
    // Only differences between projected points are used, so where the shape lies on the screen
    // drops out when there is no perspective.
    const VectorPoint p0 = screen(0, 0), p1 = screen(1, 0), p2 = screen(0, 1);
    const float l1 = std::hypot(p1.x - p0.x, p1.y - p0.y);
    const float l2 = std::hypot(p2.x - p0.x, p2.y - p0.y);
    // The longer axis is used, so on a shape stretched unevenly the fringe is narrower than the AA
    // level along the shorter one.
    const float l = std::max(l1, l2);
    const float level = VectorSettings.antiAliasLevel;
    // If one shape unit covers 4 pixels, l is 8, and level 1 gives 1 / (0.5 x 8) = 0.25 units,
    // which is 1 pixel. A collapsed or non-finite matrix falls back to the level and avoids a
    // useless division.
    return l == 0.0f || !std::isfinite(l) ? level : level / (0.5f * l);
}

// Changes sampler 0 in both directions and leaves it so; DrawVector puts the old modes back after
// the last entry.
void SetAddress(bool clamp)
{
    Render.RenderStateCache.SetSamplerState(0, SAMPLER_ADDRESSU, clamp ? 1 : 0);
    Render.RenderStateCache.SetSamplerState(0, SAMPLER_ADDRESSV, clamp ? 1 : 0);
}

// The states a draw changes, saved at its start.
struct SavedStates
{
    // TestStencil also reads the saved write masks during the draw, to make colour and depth
    // visible again after a mask.
    uint32_t addressU, addressV;
    uint32_t stencilRef, stencilEnable, stencilFunc, stencilPass, colourWrite, depthWrite;
};

// Draws shapes into the stencil alone: the test always passes, the count goes up or down by
// `operation`, and colour and depth stay untouched. Stencilling must already be enabled.
void StencilOnly(uint32_t operation)
{
    Render.RenderStateCache.SetRenderState(RENDER_STENCILFUNC, GFX_CMP_ALWAYS);
    Render.RenderStateCache.SetRenderState(RENDER_STENCILPASS, operation);
    Render.RenderStateCache.SetRenderState(RENDER_COLORWRITEENABLE, 0);
    Render.RenderStateCache.SetRenderState(RENDER_ZWRITEENABLE, 0);
}

// Lets through only pixels whose count equals the number of active masks. With two masks, a pixel
// under both holds 2 and passes, while one under a single mask holds 1 and fails. This relies on
// the stencil being 0 there before the draw.
void TestStencil(uint32_t reference, const SavedStates& saved)
{
    Render.RenderStateCache.SetRenderState(RENDER_STENCILREF, reference);
    Render.RenderStateCache.SetRenderState(RENDER_STENCILFUNC, GFX_CMP_EQUAL);
    Render.RenderStateCache.SetRenderState(RENDER_STENCILPASS, GFX_STENCILOP_KEEP);
    Render.RenderStateCache.SetRenderState(RENDER_COLORWRITEENABLE, saved.colourWrite);
    Render.RenderStateCache.SetRenderState(RENDER_ZWRITEENABLE, saved.depthWrite);
}

} // namespace

//----------------------------------------------------------------------------
// Drawing

int32_t CSprite::RenderVectorFrame(const VectorDisplayEntry& entry, const Matrix& frameMatrix,
                                   const Matrix& gradientUnit, const uint8_t colour[4], const uint8_t fringe[4],
                                   bool antiAlias)
{
    // Entries that are absent, point outside the items or name something other than a shape draw
    // nothing and answer 0.
    if (vector == nullptr || entry.present == 0 || entry.item < 0 ||
        static_cast<size_t>(entry.item) >= vector->items.size())
        return 0;
    const VectorItem* item = vector->items[static_cast<size_t>(entry.item)].get();
    if (item == nullptr || item->kind != VECTOR_ITEM_SHAPE)
        return 0;
    // The entry's own placement comes first and the whole frame's second, so the entry moves
    // within the sprite before the sprite is scaled, turned and placed.
    const Matrix m = Multiplied(ToMatrix(entry.matrix), frameMatrix);
    const float k = antiAlias ? FringeWidth(m) : 0.0f;
    const float z = Render.Render3DSettings.depth;
    // With a shader set, solid parts use the same textured vertex format as gradients and bitmaps,
    // backed by the white texture, so the shader gets one layout for every part.
    const bool solidTextured = Shader.CurrentShader != nullptr && DeviceSettings.whiteTexture != nullptr;
    PointBuffers& buffers = Buffers();
    int32_t triangles = 0;

    // Fill and line style numbers count within their own group, so they must not be looked up in
    // another one.
    for (const VectorStyleGroup& group : item->groups) {
        for (const VectorMesh& mesh : group.meshes) {
            // Fill.
            const VectorFillStyle* style =
                mesh.fillStyle >= 0 && static_cast<size_t>(mesh.fillStyle) < group.fillStyles.size()
                    ? group.fillStyles[static_cast<size_t>(mesh.fillStyle)].get()
                    : nullptr;
            // A mesh without a valid fill style or fill triangles skips only its fill; its line is
            // still tried below.
            if (style != nullptr && !mesh.fillTriangles.empty()) {
                PartStyle part;
                bool draw = true;
                if (style->type == VECTOR_FILL_SOLID) {
                    part.textured = solidTextured;
                    part.texture = solidTextured ? DeviceSettings.whiteTexture : nullptr;
                    part.inner = SolidColour(style->colour, colour, entry);
                    // The fringe bytes have alpha 0, so unless the entry adds alpha the outer
                    // points are fully transparent and the edge fades out.
                    part.outer = SolidColour(style->colour, fringe, entry);
                } else if (style->type == VECTOR_FILL_GRADIENT) {
                    // A gradient whose texture is not there skips the fill rather than drawing it
                    // untextured.
                    draw = style->gradient.texture >= 0 && style->gradient.record != nullptr;
                    if (draw) {
                        SetAddress(true);
                        part.texture = style->gradient.record;
                        // Shape points pass through the gradient's matrix first and then through
                        // gradientUnit, which brings them into the 0 to 1 texture range.
                        part.uv = Multiplied(ToMatrix(style->gradient.matrix), gradientUnit);
                    }
                } else {
                    const VectorItem* bitmap =
                        style->bitmapItem >= 0 && static_cast<size_t>(style->bitmapItem) < vector->items.size()
                            ? vector->items[static_cast<size_t>(style->bitmapItem)].get()
                            : nullptr;
                    // Every type other than solid and gradient lands here as a bitmap, found by
                    // its index among the vector's own items. It is skipped unless its texture is
                    // present.
                    draw = bitmap != nullptr && bitmap->texture >= 0 && bitmap->record != nullptr;
                    if (draw) {
                        // Kinds 1 and 3 clamp at the bitmap's edges; the others use the other
                        // address mode.
                        SetAddress(style->fillKind == 1 || style->fillKind == 3);
                        part.texture = bitmap->record;
                        // The fill's matrix yields bitmap pixels, which the scaling turns into
                        // texture coordinates: pixel 32 of a bitmap 64 wide becomes 0.5.
                        part.uv = Multiplied(ToMatrix(style->matrix),
                                             Scaling(1.0f / static_cast<float>(bitmap->record->Width()),
                                                     1.0f / static_cast<float>(bitmap->record->Height())));
                    }
                }
                if (draw) {
                    // Solid fills have set their style above; the two textured kinds share these
                    // settings.
                    if (style->type != VECTOR_FILL_SOLID) {
                        part.textured = true;
                        part.uvFromPoints = true;
                        part.inner = TexturedColour(colour, entry);
                        part.outer = TexturedColour(fringe, entry);
                    }
                    const PartPoints points = TransformPoints(m, mesh.fillPoints, mesh.fillFringeNormals, buffers.fill,
                                                              buffers.fillFringe, antiAlias, k);
                    // Without normals the fringe buffer holds another part's points, so it must
                    // not be read. The fringe is submitted before the fill it surrounds.
                    if (points.normals != nullptr && !mesh.fillFringeEdges.empty())
                        triangles += WriteFringe(part, points, mesh.fillFringeEdges, z);
                    triangles += WriteTriangles(part, points, mesh.fillTriangles, z);
                }
            }

            // Line.
            if (mesh.lineStyle >= 0 && static_cast<size_t>(mesh.lineStyle) < group.lineColours.size() &&
                !mesh.lineTriangles.empty() && !mesh.linePoints.empty()) {
                // The line comes after the fill of the same mesh, so it is submitted over it.
                const uint32_t lineColour = group.lineColours[static_cast<size_t>(mesh.lineStyle)];
                PartStyle part;
                // Lines have a plain colour only, so they are styled like a solid fill and never
                // need texture coordinates from their points.
                part.textured = solidTextured;
                part.texture = solidTextured ? DeviceSettings.whiteTexture : nullptr;
                part.inner = SolidColour(lineColour, colour, entry);
                part.outer = SolidColour(lineColour, fringe, entry);
                const PartPoints points = TransformPoints(m, mesh.linePoints, mesh.lineFringeNormals, buffers.line,
                                                          buffers.lineFringe, antiAlias, k);
                if (points.normals != nullptr && !mesh.lineFringeEdges.empty())
                    triangles += WriteFringe(part, points, mesh.lineFringeEdges, z);
                triangles += WriteTriangles(part, points, mesh.lineTriangles, z);
            }
        }
    }
    // Counts the fringe triangles along with those of the fills and lines.
    return triangles;
}

void CSprite::DrawVector(int32_t frame, float ox, float oy, float x, float y, float xScale, float yScale, float angle,
                         uint32_t colour, float alpha)
{
    if (vector == nullptr || vector->items.empty() || vector->frames == nullptr || vector->frames->frames.empty())
        return;
    const auto count = static_cast<int32_t>(vector->frames->frames.size());
    // The second modulo brings negative frames into range: with 5 frames, -1 becomes 4 and 7
    // becomes 2. The count cannot be 0, as empty frame lists have returned above.
    const int32_t at = ((frame % count) + count) % count;
    const VectorFrame& drawn = vector->frames->frames[static_cast<size_t>(at)];

    const uint32_t argb = GR_ToARGB(colour, alpha);
    // Split into blue, green, red and alpha, the channel order that SolidColour and TexturedColour
    // loop over.
    const uint8_t draw[4] = {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 24)};
    // The same colour with no alpha, so that the fringe fades without shifting its hue.
    const uint8_t fringe[4] = {draw[0], draw[1], draw[2], 0};

    // T(-origin / scale) x S(scale x xs, scale x ys) x R(angle) x T(x, y).
    Matrix rotation;
    Matrix_RotationZ(rotation, angle);
    // The origin is divided by VECTOR_SCALE because it is taken off before the shape units are
    // scaled up. The origin therefore lands exactly on (x, y), and the sprite scales and turns
    // around it.
    const Matrix frameMatrix = Multiplied(Multiplied(Multiplied(Translation(-ox / VECTOR_SCALE, -oy / VECTOR_SCALE),
                                                                Scaling(VECTOR_SCALE * xScale, VECTOR_SCALE * yScale)),
                                                     rotation),
                                          Translation(x, y));
    // Maps gradient space to the texture as g / 32768 + 0.5: -16384 gives 0, 0 gives 0.5 and 16384
    // gives 1.
    Matrix gradientUnit = Scaling(1.0f / 32768.0f, 1.0f / 32768.0f);
    gradientUnit.m[12] = 0.5f;
    gradientUnit.m[13] = 0.5f;

    CRenderStateCache& cache = Render.RenderStateCache;
    // These must be read before the first mask or texture changes any of them, since the end of
    // the draw restores exactly these values.
    const SavedStates saved{cache.GetSamplerState(0, SAMPLER_ADDRESSU),    cache.GetSamplerState(0, SAMPLER_ADDRESSV),
                            cache.GetRenderState(RENDER_STENCILREF),       cache.GetRenderState(RENDER_STENCILENABLE),
                            cache.GetRenderState(RENDER_STENCILFUNC),      cache.GetRenderState(RENDER_STENCILPASS),
                            cache.GetRenderState(RENDER_COLORWRITEENABLE), cache.GetRenderState(RENDER_ZWRITEENABLE)};

    std::vector<const VectorDisplayEntry*>& active = ActiveClips();
    active.clear();
    // Relies on entries coming in rising depth order: a mask is dropped at the first entry beyond
    // its clipDepth and does not come back for a later, lower one.
    for (const VectorDisplayEntry& entry : drawn.entries) {
        // Masks that end below this entry are drawn back out of the stencil.
        for (size_t i = 0; i < active.size();) {
            // The clip depth is inclusive: a mask with clipDepth 5 still covers an entry at depth
            // 5 and ends at depth 6.
            if (active[i]->clipDepth >= entry.depth) {
                ++i;
                continue;
            }
            StencilOnly(GFX_STENCILOP_DECR);
            // Removing a mask draws the same shape again with the count going down, so the
            // matrices and the lack of a fringe must match the call that added it, or stray counts
            // would remain.
            RenderVectorFrame(*active[i], frameMatrix, gradientUnit, draw, fringe, false);
            // The mask is still in the list here, so the reference is one less than its size.
            TestStencil(static_cast<uint32_t>(active.size() - 1), saved);
            // `i` stays put, because the next mask has just moved into this place.
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (entry.clipDepth >= 1) {
            // Added before TestStencil, so the size used as reference already includes this mask.
            active.push_back(&entry);
            cache.SetRenderState(RENDER_STENCILENABLE, 1);
            StencilOnly(GFX_STENCILOP_INCR);
            RenderVectorFrame(entry, frameMatrix, gradientUnit, draw, fringe, false);
            TestStencil(static_cast<uint32_t>(active.size()), saved);
            // A mask only shapes what follows and is never drawn as a visible entry itself.
            continue;
        }
        // With no mask active nothing may be clipped, so the test is switched off instead of
        // comparing against a leftover reference.
        if (active.empty())
            cache.SetRenderState(RENDER_STENCILENABLE, 0);
        RenderVectorFrame(entry, frameMatrix, gradientUnit, draw, fringe, VectorSettings.antiAlias);
    }
    // Masks reaching past the last entry are still counted in the stencil. They are drawn back out
    // so that the next vector sprite starts from the same counts as this one did.
    if (!active.empty()) {
        StencilOnly(GFX_STENCILOP_DECR);
        for (const VectorDisplayEntry* clip : active)
            RenderVectorFrame(*clip, frameMatrix, gradientUnit, draw, fringe, false);
        active.clear();
    }

    cache.SetSamplerState(0, SAMPLER_ADDRESSU, saved.addressU);
    cache.SetSamplerState(0, SAMPLER_ADDRESSV, saved.addressV);
    cache.SetRenderState(RENDER_STENCILREF, saved.stencilRef);
    cache.SetRenderState(RENDER_STENCILENABLE, saved.stencilEnable);
    cache.SetRenderState(RENDER_STENCILFUNC, saved.stencilFunc);
    cache.SetRenderState(RENDER_STENCILPASS, saved.stencilPass);
    cache.SetRenderState(RENDER_COLORWRITEENABLE, saved.colourWrite);
    cache.SetRenderState(RENDER_ZWRITEENABLE, saved.depthWrite);
}

void CSprite::DrawVectorTiled(int32_t frame, float x, float y, float xScale, float yScale, float areaLeft,
                              float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha)
{
    // A zero scale would give tiles of no size, so nothing is drawn.
    if (xScale == 0.0f || yScale == 0.0f)
        return;
    const float tw = std::fabs(xScale) * static_cast<float>(width);
    const float th = std::fabs(yScale) * static_cast<float>(height);
    // A tile of no width or height would never cover the area.
    if (!(tw > 0.0f) || !(th > 0.0f))
        return;
    // A flipped tile reaches back from its position by a whole tile.
    const float ox = static_cast<float>(originX) * xScale + (xScale < 0.0f ? tw : 0.0f);
    // With origin 10, height 100 and scale -1, this is -10 + 100 = 90: placed there, the mirrored
    // tile covers 0 to 100 just as an unflipped one would.
    const float oy = static_cast<float>(originY) * yScale + (yScale < 0.0f ? th : 0.0f);
    float sx = Sprite_WrapCoordinate(x - areaLeft - ox, tw);
    // The first tile must start at or before the area's edge: an offset of 30 with tiles 100 wide
    // becomes -70, so no gap is left on the left.
    if (sx > 0.0f)
        sx -= tw;
    float sy = Sprite_WrapCoordinate(y - areaTop - oy, th);
    if (sy > 0.0f)
        sy -= th;
    // The extra column makes up for starting early. An area of 250 with tiles of 100 takes 3 + 1 =
    // 4 columns, which from -70 reach 330.
    const float columns = std::ceil(areaWidth / tw) + 1.0f;
    const float rows = std::ceil(areaHeight / th) + 1.0f;
    // An infinite count would never end the loops below, and a NaN has no meaning as one.
    if (!std::isfinite(columns) || !std::isfinite(rows))
        return;
    // The origin offset is added back because DrawVector places the sprite's origin, not its
    // corner, at the position given.
    const float firstX = ox + areaLeft + sx, firstY = oy + areaTop + sy;
    // The counts stay floats and the loop variables are converted for the comparison, which avoids
    // casting a count too large for an integer. Each tile is a complete DrawVector call that saves
    // and restores the states itself.
    for (int32_t row = 0; static_cast<float>(row) < rows; ++row)
        for (int32_t column = 0; static_cast<float>(column) < columns; ++column)
            DrawVector(frame, static_cast<float>(originX), static_cast<float>(originY),
                       firstX + static_cast<float>(column) * tw, firstY + static_cast<float>(row) * th, xScale, yScale,
                       0.0f, colour, alpha);
}
