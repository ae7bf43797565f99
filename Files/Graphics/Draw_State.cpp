// The draw state and the 2D primitives.
#include "Files/Graphics/Draw_State.h"

#include "Files/Code/Code_Error.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Colour.h"
#include "Platform/Maths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr float WHOLE_EDGE_NUDGE = 0.01f;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t GREY = 0x808080;
constexpr uint32_t BLACK = 0x000000;
// Texture values from 0 to this are taken for texture ids.
constexpr int64_t TEXTURE_ID_LIMIT = 16384;

// The vertex builders V16 and V24 take positions as they are, so the draw offset applies only
// where a caller goes through OffsetX and OffsetY.
float OffsetX(float x)
{
    return static_cast<float>(static_cast<double>(x) + Render.DrawState.offsetX);
}

float OffsetY(float y)
{
    return static_cast<float>(static_cast<double>(y) + Render.DrawState.offsetY);
}

// Read anew for each vertex. A change of depth therefore affects vertices built afterwards, while
// those already in the batch keep their z.
float Depth()
{
    return Render.Render3DSettings.depth;
}

// Only the low byte counts: 1 and 0x101 ask for an outline, 0, 2 and 0x100 do not.
bool IsOutline(int32_t flag)
{
    return (flag & 0xFF) == 1;
}

// For script colours only. The colour in the draw state is already a device colour, and passing it
// through here would convert it a second time.
uint32_t Argb(uint32_t colour)
{
    return GR_ToARGBByte(colour, Render.DrawState.alphaByte);
}

// Reserves untextured vertices of 16 bytes, three floats and a colour. The caller has to write all
// n of them, as nothing here fills them in.
VertexPosColour* Reserve16(int32_t type, int32_t n)
{
    return static_cast<VertexPosColour*>(GR_Batch_Reserve(type, nullptr, VERTEX_POS_COLOUR, n));
}

// Like Reserve16, but with two texture coordinates per vertex, 24 bytes in all. The texture is
// still null; only GR_Draw_PrimitiveEnd reserves with a texture.
VertexPosColourUV* Reserve24(int32_t type, int32_t n)
{
    return static_cast<VertexPosColourUV*>(GR_Batch_Reserve(type, nullptr, VERTEX_POS_COLOUR_UV, n));
}

VertexPosColour V16(float x, float y, uint32_t colour)
{
    return {x, y, Depth(), colour};
}

// The texture coordinates stay zero because the vertices built here go into batches reserved
// without a texture.
VertexPosColourUV V24(float x, float y, uint32_t colour)
{
    return {x, y, Depth(), colour, 0.0f, 0.0f};
}

// A whole-numbered edge is moved a hundredth out.
float NudgeWhole(float value)
{
    return value == std::floor(value) ? value + WHOLE_EDGE_NUDGE : value;
}

// Two triangles that share the diagonal from the first corner to the opposite one. The corners are
// sorted first, so the order in which the caller names them does not matter. The colour is a
// device colour.
void FilledRectangle(float x1, float y1, float x2, float y2, uint32_t colour)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const float right = OffsetX(x2), bottom = OffsetY(y2);
    VertexPosColourUV* v = Reserve24(GFX_PT_TRIANGLELIST, 6);
    v[0] = V24(x1, y1, colour);
    v[1] = V24(right, y1, colour);
    v[2] = V24(right, bottom, colour);
    v[3] = V24(right, bottom, colour);
    v[4] = V24(x1, bottom, colour);
    v[5] = V24(x1, y1, colour);
}

// The wide line's four corners (P1, P2 with the offset).
void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2)
{
    x1 = OffsetX(x1), y1 = OffsetY(y1), x2 = OffsetX(x2), y2 = OffsetY(y2);
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Both ends coincide, so the line has no direction and the divisions below would be by zero.
    if (length == 0.0f)
        return;
    const float half = width * 0.5f;
    // (t, u) is the line's direction scaled to half the width, with its parts exchanged to step
    // sideways. From (0,0) to (10,0) with width 4, t is 0 and u is 2, which gives corners at y 2
    // and -2.
    const float t = dy * half / length;
    const float u = dx * half / length;
    VertexPosColour* v = Reserve16(GFX_PT_TRIANGLEFAN, 4);
    // The corners go round the edge of the quad, which a fan needs to cover it without crossing
    // itself. Both corners at one end take that end's colour, so the blend runs along the line.
    v[0] = V16(x1 - t, y1 + u, colour1);
    v[1] = V16(x2 - t, y2 + u, colour2);
    v[2] = V16(x2 + t, y2 - u, colour2);
    v[3] = V16(x1 + t, y1 - u, colour1);
}

// Shared by both triangle calls; the colours are device colours by now. An outline needs a fourth
// vertex equal to the first, since a line strip does not close itself.
void Triangle(const float (&x)[3], const float (&y)[3], const uint32_t (&colour)[3], int32_t outline)
{
    const bool strip = IsOutline(outline);
    VertexPosColourUV* v = Reserve24(strip ? GFX_PT_LINESTRIP : GFX_PT_TRIANGLELIST, strip ? 4 : 3);
    for (int i = 0; i < 3; ++i)
        v[i] = V24(x[i], y[i], colour[i]);
    if (strip)
        v[3] = v[0];
}

// Each axis is sorted on its own: (30,5) and (10,20) become (10,5) and (30,20), the same rectangle
// named from its smallest corner.
void SortCorners(float& x1, float& y1, float& x2, float& y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
}

// One vertex of the user primitive; texture coordinates are mapped into
// the page of a texture-page entry. At most 1001 are held.
void AddVertex(float x, float y, float u, float v, uint32_t colour, bool mapped)
{
    DrawStateRecord& s = Render.DrawState;
    // The vertex array has a fixed size, so vertices beyond it are dropped without an error and
    // the ones already held stay.
    if (s.primitiveCount >= USER_PRIMITIVE_VERTICES)
        return;
    // Coordinates from 0 to 1 span the entry's crop, not the whole page. With X 100, crop width 32
    // and a page 256 wide, u 0.5 gives texel 116 and then 116 / 256 = 0.453125. Without an entry,
    // u and v are passed on unchanged.
    if (const TPE* entry = s.primitiveEntry; entry != nullptr && mapped) {
        const auto uSum = static_cast<float>(entry->Get(TPE::X) + static_cast<double>(u) * entry->Get(TPE::CROP_WIDTH));
        const auto vSum =
            static_cast<float>(entry->Get(TPE::Y) + static_cast<double>(v) * entry->Get(TPE::CROP_HEIGHT));
        u = static_cast<float>(static_cast<double>(uSum) / s.primitiveTextureWidth);
        v = static_cast<float>(static_cast<double>(vSum) / s.primitiveTextureHeight);
    }
    s.primitiveVertices[s.primitiveCount++] = {x, y, Depth(), colour, u, v};
}

} // namespace

//----------------------------------------------------------------------------
// State

void GR_Draw_Init()
{
    // Fills the sine and cosine tables. Ellipses and rounded rectangles read them, so this has to
    // run before the first of those is drawn.
    GR_Draw_SetCirclePrecision(24);
}

void GR_Draw_SetColour(uint32_t colour)
{
    // The current alpha byte is baked into the stored colour, so primitives can use it directly
    // without converting it each time.
    Render.DrawState.colour = GR_ToARGBByte(colour, Render.DrawState.alphaByte);
}

void GR_Draw_SetAlpha(float alpha)
{
    Render.DrawState.alphaByte = GR_AlphaToByte(alpha);
    // The stored colour carries its own copy of the alpha, so it has to be updated along with the
    // byte. The red, green and blue set earlier remain.
    Render.DrawState.colour = GR_SetAlphaByte(Render.DrawState.colour, Render.DrawState.alphaByte);
}

uint32_t GR_Draw_GetColour()
{
    return GR_SwapRedBlue(Render.DrawState.colour);
}

float GR_Draw_GetAlpha()
{
    // Returns what the byte holds, not what was set: 0.5 is stored as 127 and comes back as about
    // 0.498.
    return static_cast<float>(Render.DrawState.alphaByte) / 255.0f;
}

void GR_Draw_SetCirclePrecision(int32_t n)
{
    n = std::clamp(n, CIRCLE_PRECISION_MIN, CIRCLE_PRECISION_MAX);
    // Integer division drops the remainder, so 30 becomes 28. A multiple of 4 puts the right
    // angles exactly on table entries, which the rounded rectangle relies on for its quarters.
    n = n / 4 * 4;
    Render.DrawState.circlePrecision = n;
    // One entry more than n: the last one is the full turn, so a loop can read entry i + 1 or
    // close an outline without wrapping its index.
    for (int32_t i = 0; i <= n; ++i) {
        const auto angle = static_cast<float>(2.0 * i * PI_SINGLE / n);
        Render.DrawState.cosTable[i] = static_cast<float>(std::cos(static_cast<double>(angle)));
        Render.DrawState.sinTable[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
    }
}

void GR_Draw_Clear(uint32_t colour)
{
    // The colour goes out without the red and blue swap or the current alpha; a caller that wants
    // an opaque clear has to set the top byte itself.
    GR_D3D_Clear(colour, 1.0f, 0, GR_CLEAR_COLOUR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL);
}

void GR_Draw_ClearAlpha(uint32_t colour, float alpha)
{
    // The alpha byte is combined by OR, so the top byte of the colour has to be zero; any bits set
    // there would mix with the alpha.
    GR_Draw_Clear(colour | (GR_AlphaToByte(alpha) << 24));
}

//----------------------------------------------------------------------------
// Points and lines

void GR_Draw_Point(float x, float y)
{
    VertexPosColour* v = Reserve16(GFX_PT_POINTLIST, 1);
    v[0] = V16(OffsetX(x), OffsetY(y), Render.DrawState.colour);
}

void GR_Draw_PointColour(float x, float y, uint32_t colour)
{
    VertexPosColour* v = Reserve16(GFX_PT_POINTLIST, 1);
    v[0] = V16(OffsetX(x), OffsetY(y), Argb(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2)
{
    VertexPosColour* v = Reserve16(GFX_PT_LINELIST, 2);
    v[0] = V16(OffsetX(x1), OffsetY(y1), Render.DrawState.colour);
    v[1] = V16(OffsetX(x2), OffsetY(y2), Render.DrawState.colour);
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2)
{
    VertexPosColour* v = Reserve16(GFX_PT_LINELIST, 2);
    v[0] = V16(OffsetX(x1), OffsetY(y1), Argb(colour1));
    v[1] = V16(OffsetX(x2), OffsetY(y2), Argb(colour2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    // The stored colour is already in device form, unlike the arguments of
    // GR_Draw_LineWidthColour, which go through Argb first.
    WideLine(x1, y1, x2, y2, width, Render.DrawState.colour, Render.DrawState.colour);
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2)
{
    WideLine(x1, y1, x2, y2, width, Argb(colour1), Argb(colour2));
}

//----------------------------------------------------------------------------
// Triangles and rectangles

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, int32_t outline)
{
    const uint32_t c = Render.DrawState.colour;
    Triangle({x1, x2, x3}, {y1, y2, y3}, {c, c, c}, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, int32_t outline)
{
    Triangle({x1, x2, x3}, {y1, y2, y3}, {Argb(colour1), Argb(colour2), Argb(colour3)}, outline);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, int32_t outline)
{
    const uint32_t c = Render.DrawState.colour;
    // Any non-zero low byte gives an outline here, so 2 outlines this rectangle, whereas
    // GR_Draw_RectangleColour fills for the same flag.
    if ((outline & 0xFF) == 0) {
        FilledRectangle(x1, y1, x2, y2, c);
        return;
    }
    SortCorners(x1, y1, x2, y2);
    const float left = OffsetX(x1), top = OffsetY(y1), right = OffsetX(x2), bottom = OffsetY(y2);
    // Five vertices for four sides; the last one returns to the start to close the strip.
    VertexPosColourUV* v = Reserve24(GFX_PT_LINESTRIP, 5);
    v[0] = V24(left, top, c);
    v[1] = V24(right, top, c);
    v[2] = V24(right, bottom, c);
    v[3] = V24(left, bottom, c);
    v[4] = V24(left, top, c);
    // The corners once more as points, so that the corner pixels are lit.
    v = Reserve24(GFX_PT_POINTLIST, 4);
    v[0] = V24(left, top, c);
    v[1] = V24(right, top, c);
    v[2] = V24(right, bottom, c);
    v[3] = V24(left, bottom, c);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, int32_t outline)
{
    // Both modes use the same five vertices. The repeated first corner closes the outline; in the
    // fan it only adds a triangle of zero area.
    VertexPosColourUV* v = Reserve24(IsOutline(outline) ? GFX_PT_LINESTRIP : GFX_PT_TRIANGLEFAN, 5);
    float right = OffsetX(x2), bottom = OffsetY(y2);
    SortCorners(x1, y1, right, bottom);
    // The nudge follows the sort, so that it moves the larger edge outwards and not whichever edge
    // the caller happened to name second.
    right = NudgeWhole(right);
    bottom = NudgeWhole(bottom);
    // Colours belong to places, not to the caller's corners: after sorting, colour1 is at the
    // smallest x and y, and the others follow round through right, bottom and left.
    v[0] = V24(x1, y1, Argb(colour1));
    v[1] = V24(right, y1, Argb(colour2));
    v[2] = V24(right, bottom, Argb(colour3));
    v[3] = V24(x1, bottom, Argb(colour4));
    v[4] = v[0];
}

//----------------------------------------------------------------------------
// Circles, ellipses and rounded rectangles

void GR_Draw_Circle(float x, float y, float r, int32_t outline)
{
    // The circle is handed over as its bounding box. For x 50 and r 10 that is 40 to 60, from
    // which the core gets back centre 50 and radius 10.
    GR_Draw_EllipseCore(x - r, y - r, x + r, y + r, Render.DrawState.colour, Render.DrawState.colour, outline);
}

void GR_Draw_CircleColour(float x, float y, float r, uint32_t colour1, uint32_t colour2, int32_t outline)
{
    GR_Draw_EllipseCore(x - r, y - r, x + r, y + r, Argb(colour1), Argb(colour2), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, int32_t outline)
{
    GR_Draw_EllipseCore(x1, y1, x2, y2, Render.DrawState.colour, Render.DrawState.colour, outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2, int32_t outline)
{
    GR_Draw_EllipseCore(x1, y1, x2, y2, Argb(colour1), Argb(colour2), outline);
}

// Both ellipse and circle calls end here. The draw offset is added to the box in this function, so
// callers pass positions without it.
void GR_Draw_EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, int32_t outline)
{
    x1 = OffsetX(x1), y1 = OffsetY(y1), x2 = OffsetX(x2), y2 = OffsetY(y2);
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    // The absolute value makes the order of the box corners irrelevant; a negative radius passed
    // by a circle call ends up as its positive counterpart.
    const float rx = std::fabs((x1 - x2) * 0.5f), ry = std::fabs((y1 - y2) * 0.5f);
    const int32_t n = Render.DrawState.circlePrecision;
    const float* cosTable = Render.DrawState.cosTable;
    const float* sinTable = Render.DrawState.sinTable;
    if (IsOutline(outline)) {
        // The outline walks table entries 0 to n; the last is the full turn and meets the first.
        // Only the edge colour is used.
        VertexPosColour* v = Reserve16(GFX_PT_LINESTRIP, n + 1);
        for (int32_t i = 0; i <= n; ++i)
            v[i] = V16(cx + cosTable[i] * rx, cy + sinTable[i] * ry, edge);
        return;
    }
    // A list of n separate triangles, 72 vertices at precision 24. Each has the centre and two
    // neighbouring edge points, so the colour blends from centre to edge.
    VertexPosColour* v = Reserve16(GFX_PT_TRIANGLELIST, 3 * n);
    for (int32_t i = 0; i < n; ++i) {
        v[3 * i] = V16(cx, cy, centre);
        v[3 * i + 1] = V16(cx + cosTable[i] * rx, cy + sinTable[i] * ry, edge);
        v[3 * i + 2] = V16(cx + cosTable[i + 1] * rx, cy + sinTable[i + 1] * ry, edge);
    }
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, int32_t outline)
{
    SortCorners(x1, y1, x2, y2);
    // The right and bottom edges are nudged before the core adds the draw offset, so whether an
    // edge is whole is judged on the caller's coordinates.
    GR_Draw_RoundRectCore(x1, y1, NudgeWhole(x2), NudgeWhole(y2), rx, ry, Render.DrawState.colour,
                          Render.DrawState.colour, outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t colour1,
                             uint32_t colour2, int32_t outline)
{
    SortCorners(x1, y1, x2, y2);
    GR_Draw_RoundRectCore(x1, y1, NudgeWhole(x2), NudgeWhole(y2), rx, ry, Argb(colour1), Argb(colour2), outline);
}

// Here rx and ry are the full width and height of the corner ellipses, hence the halving further
// down. The draw offset is added here as well.
void GR_Draw_RoundRectCore(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
                           int32_t outline)
{
    x1 = OffsetX(x1), y1 = OffsetY(y1), x2 = OffsetX(x2), y2 = OffsetY(y2);
    const float width = std::fabs(x2 - x1), height = std::fabs(y2 - y1);
    // A corner cannot be wider or higher than the rectangle. At the limit on both axes the four
    // corner centres fall together and the shape is an ellipse.
    rx = std::min(rx, width);
    ry = std::min(ry, height);
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    // Distance from the middle to the corner centres. A width of 100 with rx 20 gives 50 - 10 =
    // 40, and adding the corner's half width of 10 reaches the edge at 50.
    const float hx = width / 2 - rx / 2, hy = height / 2 - ry / 2;
    const int32_t n = Render.DrawState.circlePrecision, q = n / 4;
    const bool strip = IsOutline(outline);
    // One centre, four quarters of q + 1 points and one closing point: with n = 24 that is 1 + 28
    // + 1 = 30, which is n + 6.
    VertexPosColourUV* v = Reserve24(strip ? GFX_PT_LINESTRIP : GFX_PT_TRIANGLEFAN, n + 6);
    int32_t k = 0;
    v[k++] = V24(cx, cy, centre);
    // The corner ellipses, each a quarter; the angles where two meet are
    // written twice, which draws the straight sides.
    const float corners[4][2] = {{cx + hx, cy + hy}, {cx - hx, cy + hy}, {cx - hx, cy - hy}, {cx + hx, cy - hy}};
    for (int32_t corner = 0; corner < 4; ++corner) {
        for (int32_t i = corner * q; i <= (corner + 1) * q; ++i) {
            v[k++] = V24(corners[corner][0] + Render.DrawState.cosTable[i] * rx * 0.5f,
                         corners[corner][1] + Render.DrawState.sinTable[i] * ry * 0.5f, edge);
        }
    }
    // Repeats the first edge point to close the shape; index 0 is the centre, not part of the
    // edge.
    v[k] = v[1];
    // An outline must not start in the middle of the shape. Overwriting the centre with the first
    // edge point leaves a first segment of no length.
    if (strip)
        v[0] = v[1];
}

//----------------------------------------------------------------------------
// Arrow, button and health bar

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // An arrow without length has no direction for its head, and the divisions below would be by
    // zero. Its shaft is left out as well.
    if (length == 0.0f)
        return;
    // Keeps the base of the head from lying behind the start of the arrow.
    size = std::min(size, length);
    const uint32_t c = Render.DrawState.colour;
    VertexPosColour* shaft = Reserve16(GFX_PT_LINELIST, 2);
    shaft[0] = V16(OffsetX(x1), OffsetY(y1), c);
    shaft[1] = V16(OffsetX(x2), OffsetY(y2), c);
    // (hx, hy) runs back along the shaft over the length of the head, and a third of it turned
    // sideways gives each base corner. From (0,0) to (30,0) with size 9, the base corners are
    // (21,3) and (21,-3) and the tip is (30,0).
    const float hx = size * dx / length, hy = size * dy / length;
    VertexPosColourUV* head = Reserve24(GFX_PT_TRIANGLELIST, 3);
    head[0] = V24(x2 - hx - hy / 3, y2 - hy + hx / 3, c);
    head[1] = V24(x2, y2, c);
    head[2] = V24(x2 - hx + hy / 3, y2 - hy - hx / 3, c);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, int32_t raised)
{
    // A button that is not raised exchanges the two edge colours. Both take the current alpha
    // byte.
    const bool up = IsOutline(raised);
    const uint32_t light = Argb(up ? WHITE : GREY), dark = Argb(up ? GREY : WHITE);
    // The first triangle covers the half towards the first corner, the second the other half. The
    // face is drawn last over both, so only a frame two units wide remains of them.
    VertexPosColourUV* v = Reserve24(GFX_PT_TRIANGLELIST, 3);
    v[0] = V24(x1, y1, light);
    v[1] = V24(x2, y1, light);
    v[2] = V24(x1, y2, light);
    v = Reserve24(GFX_PT_TRIANGLELIST, 3);
    v[0] = V24(x1, y2, dark);
    v[1] = V24(x2, y1, dark);
    v[2] = V24(x2, y2, dark);
    FilledRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, Render.DrawState.colour);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t low,
                       uint32_t middle, uint32_t high, int32_t direction, bool showBack, bool showBorder)
{
    if (showBack) {
        GR_Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, 0);
        // This border goes round the full bar; the later one goes round the filled part only.
        if (showBorder)
            GR_Draw_RectangleColour(x1, y1, x2, y2, BLACK, BLACK, BLACK, BLACK, 1);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    // An empty bar stops here with just its background. Written as a negated test, it also stops
    // an amount that is not a number.
    if (!(amount > 0.0f))
        return;
    const float t = amount / 100.0f;
    float left = x1, top = y1, right = x2, bottom = y2;
    // Only the edge that moves is recalculated. With x from 100 to 200 and amount 25, direction 0
    // puts the right edge at 125 and direction 1 puts the left edge at 175. An unknown direction
    // fills like 0.
    switch (direction) {
    case 1:
        left = x2 - (x2 - x1) * t;
        break;
    case 2:
        bottom = y1 + (y2 - y1) * t;
        break;
    case 3:
        top = y2 - (y2 - y1) * t;
        break;
    default:
        right = x1 + (x2 - x1) * t;
        break;
    }
    // Two ramps meet at 50: amount 25 is half way between low and middle, 75 half way between
    // middle and high. At exactly 50 the first ramp has reached the middle colour.
    const uint32_t colour = amount <= 50.0f ? GR_MergeColour(low, middle, amount / 50.0)
                                            : GR_MergeColour(middle, high, (amount - 50.0) / 50.0);
    GR_Draw_RectangleColour(left, top, right, bottom, colour, colour, colour, colour, 0);
    if (showBorder)
        GR_Draw_RectangleColour(left, top, right, bottom, BLACK, BLACK, BLACK, BLACK, 1);
}

//----------------------------------------------------------------------------
// The user primitive

void GR_Draw_PrimitiveBegin(int32_t kind, int64_t texture)
{
    DrawStateRecord& s = Render.DrawState;
    // A new primitive drops the vertices of the last one. The entry is cleared too, or coordinates
    // would still be mapped into the previous primitive's page.
    s.primitiveCount = 0;
    s.primitiveKind = kind;
    s.primitiveEntry = nullptr;
    // Values that do not fit 32 bits become -1 instead of being cut down to some unrelated texture
    // id.
    s.primitiveTexture = texture >= INT32_MIN && texture <= INT32_MAX ? static_cast<int32_t>(texture) : -1;
    // No texture, or an id that exists: the value stored above is final, and texture coordinates
    // refer to the whole texture.
    if (texture == -1 || (texture >= 0 && texture <= INT32_MAX && GR_Texture_Exists(static_cast<int32_t>(texture))))
        return;
    // Small values are not tried as handles, so a missing id of 500 ends in the error below.
    TPE* entry = texture > TEXTURE_ID_LIMIT ? TPE_FromHandle(texture) : nullptr;
    if (entry == nullptr) {
        // NOTE: a value above the ids that is no live entry handle (made up,
        // or of an entry gone) is refused like a bad id; it never reaches
        // memory, and the primitive draws untextured.
        ReportError("Illegal texture supplied.", true);
        return;
    }
    s.primitiveEntry = entry;
    s.primitiveTexture = entry->Get(TPE::TEXTURE);
    CTexture* record = GR_Texture_GetRecord(s.primitiveTexture);
    // The page size turns texels into fractions in AddVertex. A missing record counts as size 1,
    // which keeps that division away from zero.
    s.primitiveTextureWidth = record != nullptr ? static_cast<float>(record->Width()) : 1.0f;
    s.primitiveTextureHeight = record != nullptr ? static_cast<float>(record->Height()) : 1.0f;
}

void GR_Draw_Vertex(float x, float y)
{
    AddVertex(x, y, 0.0f, 0.0f, Render.DrawState.colour, false);
}

void GR_Draw_VertexColour(float x, float y, uint32_t colour, float alpha)
{
    // The alpha argument replaces the current alpha byte for this vertex; the draw state is not
    // changed.
    AddVertex(x, y, 0.0f, 0.0f, GR_ToARGBByte(colour, GR_AlphaToByte(alpha)), false);
}

void GR_Draw_VertexTexture(float x, float y, float u, float v)
{
    // Asks for mapping, which has an effect only if the primitive was begun with a texture-page
    // entry.
    AddVertex(x, y, u, v, Render.DrawState.colour, true);
}

void GR_Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha)
{
    AddVertex(x, y, u, v, GR_ToARGBByte(colour, GR_AlphaToByte(alpha)), true);
}

void GR_Draw_PrimitiveEnd()
{
    const DrawStateRecord& s = Render.DrawState;
    const int32_t n = s.primitiveCount;
    int32_t primitives = 0;
    // Works out how many whole primitives the vertices make: 5 vertices give 2 lines, 4 strip
    // segments, 1 separate triangle or 3 strip or fan triangles. An unknown kind draws nothing.
    switch (s.primitiveKind) {
    case GFX_PT_POINTLIST:
        primitives = n;
        break;
    case GFX_PT_LINELIST:
        primitives = n / 2;
        break;
    case GFX_PT_LINESTRIP:
        primitives = n - 1;
        break;
    case GFX_PT_TRIANGLELIST:
        primitives = n / 3;
        break;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN:
        primitives = n - 2;
        break;
    default:
        return;
    }
    // Too few vertices for even one primitive. The strip and fan formulas go below zero for an
    // empty primitive, hence a test for less than one.
    if (primitives < 1)
        return;
    CTexture* record = GR_Texture_GetRecord(s.primitiveTexture);
    void* v = GR_Batch_Reserve(s.primitiveKind, record, VERTEX_POS_COLOUR_UV, n);
    // The held vertices are already finished, with depth, colour and mapped coordinates, so they
    // are copied as they are. A later change of depth or colour does not touch them.
    std::memcpy(v, s.primitiveVertices, sizeof(VertexPosColourUV) * static_cast<size_t>(n));
}
