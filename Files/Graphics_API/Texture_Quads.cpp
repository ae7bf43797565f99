// Textured quads of whole textures and texture-page entries.
#include "Files/Graphics_API/Texture_Quads.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_DrawState.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Image/Image_Colour.h"

#include <algorithm>
#include <cmath>

namespace {

// In radians, as Place hands the angle to std::cos and std::sin.
constexpr float ANGLE_BOUND = 0.001f;
// The two DrawGeneral drawers use this wider bound: an angle of 0.005 turns a quad of
// GR_TPE_DrawPart but leaves one of GR_TPE_DrawGeneral upright.
constexpr float GENERAL_ANGLE_BOUND = 0.01f;
constexpr float TILE_SCALE_MIN = 0.0001f;

// Corner order of a quad's four points.
enum : int
{
    // Clockwise on a screen whose y grows downwards. Place's offset tables and CORNER_CODES are
    // written out in this same order, so a change here must be made there too.
    TOP_LEFT = 0,
    TOP_RIGHT,
    BOTTOM_RIGHT,
    BOTTOM_LEFT,
};

// The corner's index in binary, its high bit in bit 16 and its low bit in bit 0: BOTTOM_RIGHT is
// 2, so 0x10000. Each is the lowest bit of a colour byte, so marking shifts that byte by one step
// at most.
constexpr uint32_t CORNER_CODES[4] = {0x00000, 0x00001, 0x10000, 0x10001};

// One quad before it becomes vertices: four free corner points and colours, but one upright
// texture rectangle. The zero defaults let whole-texture drawers set only u1 and v1.
struct Quad
{
    float x[4] = {}, y[4] = {};
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    uint32_t colour[4] = {};
};

// Null stands both for a null entry and for a texture that is not in use, so the entry drawers
// need one test for the two.
TextureEntry* EntrySlot(const TPE* tpe)
{
    return tpe != nullptr ? GR_Texture_InUse(tpe->Get(TPE::TEXTURE)) : nullptr;
}

// The alpha byte rounded to the nearest whole number (the drawers that do
// not truncate).
uint32_t RoundedAlpha(float alpha)
{
    // 0.5 gives 127.5 and so 128, where truncation would give 127. Values above 1 are held at 255;
    // negative ones, and NaN because it fails the comparison, give 0.
    const double value = std::nearbyint(static_cast<double>(alpha) * 255.0);
    return value > 0.0 ? static_cast<uint32_t>(std::min(value, 255.0)) : 0u;
}

uint32_t DrawWhite()
{
    // For the drawers that take no colour or alpha: an alphaByte of 128 gives 0x80FFFFFF.
    return 0x00FFFFFFu | (Render.DrawState.alphaByte << 24);
}

void Fill(Quad& q, uint32_t colour)
{
    std::fill(std::begin(q.colour), std::end(q.colour), colour);
}

// Corners (lx, ly) about the pivot: placed unrotated below the bound.
void Place(Quad& q, float x, float y, float left, float top, float right, float bottom, float angle, float bound)
{
    const float lx[4] = {left, right, right, left};
    const float ly[4] = {top, top, bottom, bottom};
    if (std::fabs(angle) < bound) {
        for (int i = 0; i < 4; ++i) {
            q.x[i] = x + lx[i];
            q.y[i] = y + ly[i];
        }
        return;
    }
    // A positive angle turns anticlockwise on screen: at a quarter turn the offset (10, 0) lands
    // 10 above the pivot, at (x, y - 10).
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(angle)));
    for (int i = 0; i < 4; ++i) {
        q.x[i] = x + lx[i] * c + ly[i] * s;
        q.y[i] = y - lx[i] * s + ly[i] * c;
    }
}

VertexPosColourUV Vertex(const Quad& q, int corner, bool codes)
{
    const float u = corner == TOP_RIGHT || corner == BOTTOM_RIGHT ? q.u1 : q.u0;
    const float v = corner == BOTTOM_RIGHT || corner == BOTTOM_LEFT ? q.v1 : q.v0;
    // With codes false the colour stays whole even while GR_CornerIds is set.
    const uint32_t colour = codes ? GR_CornerColour(q.colour[corner], corner) : q.colour[corner];
    return {q.x[corner], q.y[corner], Render.Render3DSettings.depth, colour, u, v};
}

// The six vertices of a quad at v.
void WriteQuad(VertexPosColourUV* v, const Quad& q, bool codes)
{
    // Two triangles sharing the diagonal from top-left to bottom-right, both wound the same way.
    static constexpr int ORDER[6] = {TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT, TOP_LEFT};
    for (int i = 0; i < 6; ++i)
        v[i] = Vertex(q, ORDER[i], codes);
}

// Writes straight into the batch's reserved vertices. Its result is always true, so a drawer can
// return it as its own success.
bool Queue(const TextureEntry& slot, const Quad& q, bool codes)
{
    auto* v =
        static_cast<VertexPosColourUV*>(GR_Batch_Reserve(GFX_PT_TRIANGLELIST, slot.record, VERTEX_POS_COLOUR_UV, 6));
    WriteQuad(v, q, codes);
    return true;
}

// A rectangle of the texture (in its pixels) as texels.
void PartTexels(Quad& q, const TextureEntry& slot, float left, float top, float width, float height)
{
    // texelWidth turns pixels into texture coordinates: at 1/64, a left of 16 and a width of 32
    // give u from 0.25 to 0.75.
    q.u0 = left * slot.texelWidth;
    q.v0 = top * slot.texelHeight;
    q.u1 = (left + width) * slot.texelWidth;
    q.v1 = (top + height) * slot.texelHeight;
}

// Colours 1-4 at top-left, top-right, bottom-right, bottom-left.
void FourColours(Quad& q, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4, uint32_t alpha)
{
    q.colour[TOP_LEFT] = GR_ToARGBByte(colour1, alpha);
    q.colour[TOP_RIGHT] = GR_ToARGBByte(colour2, alpha);
    q.colour[BOTTOM_RIGHT] = GR_ToARGBByte(colour3, alpha);
    q.colour[BOTTOM_LEFT] = GR_ToARGBByte(colour4, alpha);
}

// The entry's source rectangle as texels.
void SourceTexels(Quad& q, const TPE& tpe, const TextureEntry& slot)
{
    q.u0 = tpe.Get(TPE::X) * slot.texelWidth;
    q.v0 = tpe.Get(TPE::Y) * slot.texelHeight;
    q.u1 = (tpe.Get(TPE::X) + tpe.Get(TPE::W)) * slot.texelWidth;
    q.v1 = (tpe.Get(TPE::Y) + tpe.Get(TPE::H)) * slot.texelHeight;
}

// A drawn width or height of 0 becomes 1 in the entry itself.
void MendDrawnSize(TPE& tpe)
{
    // The change outlasts the call, so later draws of the same entry see the 1 as well.
    // GR_TPE_Draw and GR_TPE_DrawExt call this before they read the drawn size.
    if (tpe.Get(TPE::CROP_WIDTH) == 0)
        tpe.Set(TPE::CROP_WIDTH, 1);
    if (tpe.Get(TPE::CROP_HEIGHT) == 0)
        tpe.Set(TPE::CROP_HEIGHT, 1);
}

// The part of an entry given in full-frame coordinates, cropped to the
// drawn region: where it starts in the region and how large it is, with
// the pivot moved for what was skipped.
struct Crop
{
    // Measured from the region's own corner, unscaled, and left at 0 when the part begins before
    // the region.
    float column = 0.0f, row = 0.0f;
    float width = 0.0f, height = 0.0f;
    float x = 0.0f, y = 0.0f;
};

// With X_OFFSET 10 and CROP_WIDTH 30, a part at left 4 and 20 wide skips 6 empty pixels: column 0,
// width 14, and x moved by 12 at a scale of 2 and no angle. A part at left 15 has nothing to skip
// and starts at column 5.
Crop CropPart(const TPE& tpe, float left, float top, float width, float height, float x, float y, float xScale,
              float yScale, float angle)
{
    Crop crop{0.0f, 0.0f, width, height, x, y};
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    const float xOffset = tpe.Get(TPE::X_OFFSET), yOffset = tpe.Get(TPE::Y_OFFSET);
    if (xOffset > left) {
        const float skip = xOffset - left;
        crop.width -= skip;
        // The skipped stretch runs along the rotated x axis, with the same signs as in Place, so
        // the visible piece stays where the full part would have shown it. Truncation moves the
        // pivot by whole pixels only.
        crop.x += static_cast<float>(std::trunc(skip * c * xScale));
        crop.y -= static_cast<float>(std::trunc(skip * s * yScale));
    } else {
        crop.column = left - xOffset;
    }
    if (yOffset > top) {
        const float skip = yOffset - top;
        crop.height -= skip;
        // The same along the rotated y axis, whose direction in Place is (s, c).
        crop.x += static_cast<float>(std::trunc(skip * s * xScale));
        crop.y += static_cast<float>(std::trunc(skip * c * yScale));
    } else {
        crop.row = top - yOffset;
    }
    crop.width = std::min(crop.width, static_cast<float>(tpe.Get(TPE::CROP_WIDTH)));
    crop.height = std::min(crop.height, static_cast<float>(tpe.Get(TPE::CROP_HEIGHT)));
    return crop;
}

// The first tile position of a whole texture along one axis, and whether
// another tile follows.
int64_t FirstTile(float position, int64_t step, float viewStart, bool tiled)
{
    // Rounded to a whole pixel whether the axis tiles or not.
    const auto start = static_cast<int64_t>(std::nearbyint(static_cast<double>(position)));
    if (!tiled)
        return start;
    // The remainder takes the sign of start, so a positive one is moved back a step to begin at or
    // before 0: with a step of 32, 70 gives 6 and then -26, while -70 gives -6 at once.
    int64_t c = start % step;
    if (c > 0)
        c -= step;
    // NOTE: the steps up to the view are taken at once, not one by one: a
    // view far from the origin must not cost a loop as long as its distance.
    const double behind = static_cast<double>(viewStart) - static_cast<double>(c + step);
    // Moves on by the fewest steps that bring the tile's far edge to the view's start or beyond.
    // From -26 with a step of 32 and a view at 1000, behind is 994, so 32 steps lead to 998, and
    // that tile ends at 1030.
    if (behind > 0.0)
        c += static_cast<int64_t>(std::ceil(behind / static_cast<double>(step))) * step;
    return c;
}

} // namespace

uint32_t GR_CornerColour(uint32_t colour, int corner)
{
    // Both bits are cleared before the code is set, so none of the original colour remains in
    // them: 0x80FFFFFF at BOTTOM_RIGHT becomes 0x80FFFFFE. The corner must be 0 to 3, as it
    // indexes the table.
    return Render.GR_CornerIds ? (colour & ~0x10001u) | CORNER_CODES[corner] : colour;
}

bool GR_Texture_Draw(int32_t id, float x, float y)
{
    TextureEntry* slot = GR_Texture_InUse(id);
    if (slot == nullptr)
        return false;
    Quad q;
    // Stays below 1 when the image fills only part of its texture: 48 pixels at a texel width of
    // 1/64 end at 0.75.
    q.u1 = slot->imageWidth * slot->texelWidth;
    q.v1 = slot->imageHeight * slot->texelHeight;
    Place(q, x, y, 0.0f, 0.0f, slot->imageWidth, slot->imageHeight, 0.0f, ANGLE_BOUND);
    Fill(q, DrawWhite());
    return Queue(*slot, q, true);
}

bool GR_TPE_Draw(TPE* tpe, float x, float y)
{
    TextureEntry* slot = EntrySlot(tpe);
    if (slot == nullptr)
        return false;
    // Must come before the drawn size is read for Place, or a size of 0 would give a quad without
    // area.
    MendDrawnSize(*tpe);
    Quad q;
    SourceTexels(q, *tpe, *slot);
    const float left = tpe->Get(TPE::X_OFFSET), top = tpe->Get(TPE::Y_OFFSET);
    // The quad takes the drawn size while its texels cover W by H, so the source is stretched
    // wherever the two differ.
    Place(q, x, y, left, top, left + tpe->Get(TPE::CROP_WIDTH), top + tpe->Get(TPE::CROP_HEIGHT), 0.0f, ANGLE_BOUND);
    Fill(q, DrawWhite());
    return Queue(*slot, q, true);
}

bool GR_Texture_DrawExt(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                        float angle, uint32_t colour, float alpha)
{
    TextureEntry* slot = GR_Texture_InUse(id);
    if (slot == nullptr)
        return false;
    if (slot->imageWidth == 0 || slot->imageHeight == 0) {
        // A texture without a size is given one of 8 by 8 for good, in the table itself. The texel
        // size of 1/8 goes with it, so the quad spans the whole texture, from 0 to 1.
        slot->imageWidth = slot->imageHeight = 8;
        slot->texelWidth = slot->texelHeight = 0.125f;
    }
    Quad q;
    q.u1 = slot->imageWidth * slot->texelWidth;
    q.v1 = slot->imageHeight * slot->texelHeight;
    // Scaling the origin puts that point of the image on (x, y), which is also the point the quad
    // turns about: an origin of 16 at scale 2 starts the quad 32 to the left.
    const float left = -xOrigin * xScale, top = -yOrigin * yScale;
    Place(q, x, y, left, top, left + slot->imageWidth * xScale, top + slot->imageHeight * yScale, angle, ANGLE_BOUND);
    Fill(q, GR_ToARGB(colour, alpha));
    return Queue(*slot, q, false);
}

bool GR_TPE_DrawExt(TPE* tpe, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale, float angle,
                    uint32_t colour, float alpha)
{
    TextureEntry* slot = EntrySlot(tpe);
    if (slot == nullptr)
        return false;
    MendDrawnSize(*tpe);
    Quad q;
    SourceTexels(q, *tpe, *slot);
    // The origin counts from the full frame, not from the drawn region, so it is taken off the
    // offset before scaling: offset 4, origin 10 and scale 2 give -12.
    const float left = (tpe->Get(TPE::X_OFFSET) - xOrigin) * xScale;
    const float top = (tpe->Get(TPE::Y_OFFSET) - yOrigin) * yScale;
    Place(q, x, y, left, top, left + tpe->Get(TPE::CROP_WIDTH) * xScale, top + tpe->Get(TPE::CROP_HEIGHT) * yScale,
          angle, ANGLE_BOUND);
    Fill(q, GR_ToARGB(colour, alpha));
    return Queue(*slot, q, true);
}

bool GR_TPE_DrawPos(TPE* tpe, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    uint32_t colour, float alpha)
{
    TextureEntry* slot = EntrySlot(tpe);
    if (slot == nullptr)
        return false;
    Quad q;
    SourceTexels(q, *tpe, *slot);
    // The points are used as given and must come in the corner order, top-left first and
    // clockwise. The entry's offset and drawn size play no part here.
    q.x[TOP_LEFT] = x1, q.y[TOP_LEFT] = y1;
    q.x[TOP_RIGHT] = x2, q.y[TOP_RIGHT] = y2;
    q.x[BOTTOM_RIGHT] = x3, q.y[BOTTOM_RIGHT] = y3;
    q.x[BOTTOM_LEFT] = x4, q.y[BOTTOM_LEFT] = y4;
    Fill(q, GR_ToARGB(colour, alpha));
    return Queue(*slot, q, true);
}

bool GR_Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, uint32_t colour, float alpha)
{
    TextureEntry* slot = GR_Texture_InUse(id);
    if (slot == nullptr)
        return false;
    Quad q;
    PartTexels(q, *slot, left, top, width, height);
    // The pivot is the part's own top-left corner, since there is no origin to shift it.
    Place(q, x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, ANGLE_BOUND);
    Fill(q, GR_ToARGB(colour, alpha));
    return Queue(*slot, q, false);
}

bool GR_TPE_DrawPart(TPE* tpe, float left, float top, float width, float height, float x, float y, float xScale,
                     float yScale, float angle, uint32_t colour, float alpha)
{
    TextureEntry* slot = EntrySlot(tpe);
    if (slot == nullptr)
        return false;
    const Crop crop = CropPart(*tpe, left, top, width, height, x, y, xScale, yScale, angle);
    // NOTE: a drawn size of 0 counts as 1 here too: the ratio never
    // divides by it.
    const float rx = static_cast<float>(tpe->Get(TPE::W)) / std::max<float>(tpe->Get(TPE::CROP_WIDTH), 1.0f);
    const float ry = static_cast<float>(tpe->Get(TPE::H)) / std::max<float>(tpe->Get(TPE::CROP_HEIGHT), 1.0f);
    Quad q;
    // rx is source pixels per drawn pixel: with W 64 and CROP_WIDTH 32 it is 2, so column 5 of the
    // region begins 10 pixels into the source.
    const float sourceX = tpe->Get(TPE::X) + rx * crop.column;
    const float sourceY = tpe->Get(TPE::Y) + ry * crop.row;
    PartTexels(q, *slot, sourceX, sourceY, rx * crop.width, ry * crop.height);
    // Uses the pivot moved by CropPart; the original x and y would put the part where its skipped
    // margin began.
    Place(q, crop.x, crop.y, 0.0f, 0.0f, crop.width * xScale, crop.height * yScale, angle, ANGLE_BOUND);
    Fill(q, GR_ToARGB(colour, alpha));
    return Queue(*slot, q, true);
}

bool GR_Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha)
{
    TextureEntry* slot = GR_Texture_InUse(id);
    if (slot == nullptr)
        return false;
    Quad q;
    PartTexels(q, *slot, left, top, width, height);
    Place(q, x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, GENERAL_ANGLE_BOUND);
    const uint32_t a = GR_AlphaToByte(alpha);
    FourColours(q, colour1, colour2, colour3, colour4, a);
    return Queue(*slot, q, false);
}

bool GR_TPE_DrawGeneral(TPE* tpe, float left, float top, float width, float height, float x, float y, float xScale,
                        float yScale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                        uint32_t colour4, float alpha)
{
    TextureEntry* slot = EntrySlot(tpe);
    if (slot == nullptr)
        return false;
    const Crop crop = CropPart(*tpe, left, top, width, height, x, y, xScale, yScale, angle);
    Quad q;
    // Column and row count as source pixels one for one, without the ratio GR_TPE_DrawPart
    // applies, so the two pick different texels once W and CROP_WIDTH differ.
    const float sourceX = tpe->Get(TPE::X) + crop.column;
    const float sourceY = tpe->Get(TPE::Y) + crop.row;
    PartTexels(q, *slot, sourceX, sourceY, crop.width, crop.height);
    Place(q, crop.x, crop.y, 0.0f, 0.0f, crop.width * xScale, crop.height * yScale, angle, GENERAL_ANGLE_BOUND);
    // Rounds to the nearest byte, while GR_Texture_DrawGeneral goes through GR_AlphaToByte.
    const uint32_t a = RoundedAlpha(alpha);
    FourColours(q, colour1, colour2, colour3, colour4, a);
    return Queue(*slot, q, true);
}

bool GR_Texture_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          bool tileAcross, bool tileDown, float viewX, float viewY, float viewWidth, float viewHeight,
                          uint32_t colour, float alpha)
{
    TextureEntry* slot = GR_Texture_InUse(id);
    if (slot == nullptr)
        return false;
    const float tileWidth = slot->imageWidth * xScale, tileHeight = slot->imageHeight * yScale;
    const double truncatedWidth = std::trunc(static_cast<double>(tileWidth));
    const double truncatedHeight = std::trunc(static_cast<double>(tileHeight));
    // A tile under one pixel would give a step of 0 and a loop that never ends: 10 pixels at scale
    // 0.05 truncate to 0 and are refused. The negated comparisons refuse NaN too, and the upper
    // bound keeps the conversion to int64_t in range.
    if (!(truncatedWidth >= 1.0) || !(truncatedHeight >= 1.0) || truncatedWidth > 1.0e9 || truncatedHeight > 1.0e9)
        return false;
    // Tiles advance by whole pixels but keep their fractional size, so tiles 10.5 wide are placed
    // 10 apart and overlap by half a pixel.
    const auto stepX = static_cast<int64_t>(truncatedWidth), stepY = static_cast<int64_t>(truncatedHeight);
    const float uMax = slot->imageWidth * slot->texelWidth, vMax = slot->imageHeight * slot->texelHeight;
    const uint32_t argb = GR_ToARGBByte(colour, RoundedAlpha(alpha));
    const float xShift = xOrigin * xScale, yShift = yOrigin * yScale;

    for (int64_t column = FirstTile(x, stepX, viewX, tileAcross); column < viewX + viewWidth; column += stepX) {
        for (int64_t row = FirstTile(y, stepY, viewY, tileDown); row < viewY + viewHeight; row += stepY) {
            // The origin is taken off only here; the loops and their view tests work on positions
            // without it.
            const float left = static_cast<float>(column) - xShift, top = static_cast<float>(row) - yShift;
            const float right = left + tileWidth, bottom = top + tileHeight;
            const float depth = Render.Render3DSettings.depth;
            // Each tile is a reservation of its own, a fan of four corners in clockwise order, and
            // carries no corner codes.
            auto* v = static_cast<VertexPosColourUV*>(
                GR_Batch_Reserve(GFX_PT_TRIANGLEFAN, slot->record, VERTEX_POS_COLOUR_UV, 4));
            v[0] = {left, top, depth, argb, 0.0f, 0.0f};
            v[1] = {right, top, depth, argb, uMax, 0.0f};
            v[2] = {right, bottom, depth, argb, uMax, vMax};
            v[3] = {left, bottom, depth, argb, 0.0f, vMax};
            // An axis that does not tile gets one pass, and only if its position lies before the
            // view's far edge.
            if (!tileDown)
                break;
        }
        if (!tileAcross)
            break;
    }
    return true;
}

// The four unnamed parameters are the view given by the caller; the tiling covers the rectangle in
// Transform.GR_ViewState instead.
bool GR_TPE_DrawTiled(TPE* tpe, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                      bool tileAcross, bool tileDown, float, float, float, float, uint32_t colour, float alpha)
{
    TextureEntry* slot = EntrySlot(tpe);
    // NOTE: an entry whose bounding size is 0 would step by 0 and tile
    // without end: it is refused as a bad entry.
    if (slot == nullptr || xScale < TILE_SCALE_MIN || yScale < TILE_SCALE_MIN || tpe->Get(TPE::BOUND_WIDTH) <= 0 ||
        tpe->Get(TPE::BOUND_HEIGHT) <= 0) {
        return false;
    }
    if (!tileAcross && !tileDown)
        return GR_TPE_DrawExt(tpe, xOrigin, yOrigin, x, y, xScale, yScale, 0.0f, colour, alpha);

    const float across = tpe->Get(TPE::BOUND_WIDTH) * xScale;
    const float down = tpe->Get(TPE::BOUND_HEIGHT) * yScale;
    const ViewStateRecord& view = Transform.GR_ViewState;
    const auto left = static_cast<float>(view.left), top = static_cast<float>(view.top);
    const auto right = static_cast<float>(view.right), bottom = static_cast<float>(view.bottom);
    int64_t columns = 1, rows = 1;
    if (tileAcross) {
        // std::fmod keeps the sign of x - left, so the start falls at or before the view's edge,
        // less than two steps away: with left 0 and a step of 32, 70 gives -26 and -70 gives -38.
        x = left + std::fmod(x - left, across) - across;
        // Tiles to span the view, rounded up, plus two for a start that far ahead of it. A view
        // 100 wide with a step of 32 gives 131 / 32 + 2, so 6 tiles, which reach 166 from -26.
        columns = static_cast<int64_t>(std::trunc(((right - left) + across - 1.0f) / across + 2.0f));
    }
    if (tileDown) {
        y = top + std::fmod(y - top, down) - down;
        rows = static_cast<int64_t>(std::trunc(((bottom - top) + down - 1.0f) / down + 2.0f));
    }
    // A view turned inside out can bring the count below 1; drawing nothing then counts as
    // success.
    if (columns < 1 || rows < 1)
        return true;

    Quad q;
    SourceTexels(q, *tpe, *slot);
    Fill(q, GR_ToARGB(colour, alpha));
    // Tiles repeat at the bounding size, but each quad covers only the drawn region inside it, so
    // the entry's empty margins show as gaps.
    const float xStart = x + tpe->Get(TPE::X_OFFSET) * xScale, yStart = y + tpe->Get(TPE::Y_OFFSET) * yScale;
    const float width = tpe->Get(TPE::CROP_WIDTH) * xScale, height = tpe->Get(TPE::CROP_HEIGHT) * yScale;
    // Rows are reserved in groups that fit the largest reservation; a row
    // wider than that is split (NOTE: the one reservation of a row would
    // otherwise overflow it).
    const int64_t maxQuads = GR_Batch_MaxVertices() / 6;
    // With room for 100 quads and 30 columns, three whole rows or 90 quads go into each
    // reservation; with 250 columns it is 100, and rows are split.
    const int64_t perReservation = columns <= maxQuads ? (maxQuads / columns) * columns : maxQuads;
    const int64_t total = columns * rows;
    VertexPosColourUV* v = nullptr;
    for (int64_t t = 0; t < total; ++t) {
        if (t % perReservation == 0) {
            // The last group asks only for what is left, so that no reserved vertex stays
            // unwritten: 200 quads in groups of 90 go as 90, 90 and 20.
            const int64_t count = std::min(perReservation, total - t);
            v = static_cast<VertexPosColourUV*>(GR_Batch_Reserve(
                GFX_PT_TRIANGLELIST, slot->record, VERTEX_POS_COLOUR_UV, static_cast<int32_t>(count * 6)));
        }
        const int64_t i = t % columns, j = t / columns;
        // Worked out from the index rather than added up tile by tile, so rounding errors do not
        // grow along a row.
        const float tileX = xStart + static_cast<float>(i) * across;
        const float tileY = yStart + static_cast<float>(j) * down;
        // Replaces only the corner points; the texels and colours set before the loop serve for
        // each tile.
        Place(q, tileX, tileY, 0.0f, 0.0f, width, height, 0.0f, ANGLE_BOUND);
        WriteQuad(v, q, true);
        // After a group's last quad this points past its reservation, and the next pass reserves
        // anew before writing.
        v += 6;
    }
    return true;
}
