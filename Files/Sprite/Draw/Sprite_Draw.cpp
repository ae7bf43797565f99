// The drawing entry points every sprite draw goes through: the frame wraps,
// what lies wholly outside the view is skipped, and the frame's page entry
// (or texture) is drawn as a textured quad.
//
// Vector sprites draw through their vector model (Sprite_VectorDraw.cpp),
// skeleton sprites through their skeleton (Sprite_SkeletonDraw.cpp).
#include "Files/Sprite/Sprite_Class.h"

#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Sprite/Sprite_Skeleton.h"
#include "Platform/Maths.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees to radians as the quads take them (single precision).
float RadiansSingle(float degrees)
{
    return degrees * static_cast<float>(PI_SINGLE) / 180.0f;
}

// The cull rectangle, brought up to date first.
struct CullRect
{
    float left, top, right, bottom;
};

CullRect CurrentCullRect()
{
    GR_UpdateCullRect();
    return {static_cast<float>(Transform.GR_ViewState.cullLeft), static_cast<float>(Transform.GR_ViewState.cullTop),
            static_cast<float>(Transform.GR_ViewState.cullRight),
            static_cast<float>(Transform.GR_ViewState.cullBottom)};
}

// True when a sprite reaching `reachX` across and `reachY` down from (x, y)
// may touch the cull rectangle.
bool Reaches(float reachX, float reachY, float x, float y)
{
    const CullRect cull = CurrentCullRect();
    // Each comparison tests one edge, and touching counts as inside. With the left edge at 0 and x
    // at -10, a reach of 16 passes because 16 >= 10, while a reach of 8 fails and the sprite is
    // skipped. A NaN position fails every comparison and is skipped too.
    return reachY >= cull.top - y && reachY >= y - cull.bottom && reachX >= cull.left - x && reachX >= x - cull.right;
}

bool DrawingIntoSurface()
{
    // A current target of -1 means that no surface is being drawn into.
    return Surface_CurrentTarget(0) != -1;
}

// What a bitmap frame is drawn from.
struct FrameSource
{
    // `fromEntry` tells which of the two fields counts. The defaults, null and -1, stand for a
    // frame that has no picture.
    TPE* entry = nullptr;
    int32_t texture = -1;
    bool fromEntry = false;
};

// The wrapped frame's entry when the sprite has page entries, else its
// texture.
FrameSource SourceOf(const CSprite& sprite, int32_t frame)
{
    // Should the wrapped frame be negative, the cast turns it into a huge index, which the bounds
    // checks below reject.
    const auto at = static_cast<size_t>(sprite.WrapFrame(frame));
    FrameSource source;
    // The choice is made for the whole sprite, not for each frame: when page entries exist but
    // this frame's is missing, the result is a null entry and the textures are not tried.
    source.fromEntry = !sprite.pageEntries.empty();
    if (source.fromEntry)
        source.entry = at < sprite.pageEntries.size() ? sprite.pageEntries[at] : nullptr;
    else
        source.texture = at < sprite.textures.size() ? sprite.textures[at] : -1;
    return source;
}

// Callers pass the draw call itself as `drawn`, so the drawing is already done when this runs; it
// only reports a false result.
void LogFailure(const CSprite& sprite, bool drawn)
{
    if (!drawn)
        DebugConsole->Output("Error attempting to draw sprite %s\n", sprite.name.c_str());
}

} // namespace

// Draws one frame scaled, turned, tinted and blended. Culling comes first, then the sprite's kind
// picks the vector model, the skeleton or the textured quad. Other kinds draw nothing.
void CSprite::SpriteDraw(int32_t frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                         float alpha)
{
    if (frameCount <= 0)
        return;
    // Culling is left out in 3D mode, when the projection forbids it, and for skeletons.
    if (!Render.Render3DSettings.mode3D && !Transform.GR_Projection.noCull && kind != SPRITE_KIND_SKELETON) {
        const auto radius = static_cast<float>(boundingRadius);
        // A turned sprite can point its longer side in any direction, so the larger scaled radius
        // is used on both axes. The absolute values cover mirrored sprites: radius 32 with scales
        // -2 and 1 gives a reach of 64.
        const float reach = std::max(std::fabs(radius * xScale), std::fabs(radius * yScale));
        if (!Reaches(reach, reach, x, y))
            return;
    }
    if (kind == SPRITE_KIND_VECTOR) {
        // Vector and skeleton drawing take the angle in degrees as it came; only the quad routines
        // below get radians.
        DrawVector(frame, static_cast<float>(originX), static_cast<float>(originY), x, y, xScale, yScale, angle, colour,
                   alpha);
        return;
    }
    if (kind == SPRITE_KIND_SKELETON) {
        if (skeleton != nullptr)
            skeleton->Draw(frame, x, y, xScale, yScale, angle, colour, alpha);
        return;
    }
    if (kind != SPRITE_KIND_BITMAP)
        return;
    const FrameSource source = SourceOf(*this, frame);
    const float radians = RadiansSingle(angle);
    const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
    // The origin goes along with the position because the quad is scaled and turned around it.
    LogFailure(*this, source.fromEntry
                          ? GR_TPE_DrawExt(source.entry, ox, oy, x, y, xScale, yScale, radians, colour, alpha)
                          : GR_Texture_DrawExt(source.texture, ox, oy, x, y, xScale, yScale, radians, colour, alpha));
}

// Draws a frame unscaled, unturned, in plain white and fully opaque. It goes through the same
// steps as SpriteDraw, but for bitmaps it uses the simpler quad calls that take only a corner.
void CSprite::SpriteDrawSimple(int32_t frame, float x, float y)
{
    if (frameCount <= 0)
        return;
    // While a surface is the target the cull test is skipped; here that condition stands where
    // SpriteDraw tests for 3D mode.
    if (!DrawingIntoSurface() && !Transform.GR_Projection.noCull && kind != SPRITE_KIND_SKELETON) {
        const auto radius = static_cast<float>(boundingRadius);
        if (!Reaches(radius, radius, x, y))
            return;
    }
    if (kind == SPRITE_KIND_VECTOR) {
        DrawVector(frame, static_cast<float>(originX), static_cast<float>(originY), x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF,
                   1.0f);
        return;
    }
    if (kind == SPRITE_KIND_SKELETON) {
        if (skeleton != nullptr)
            skeleton->Draw(frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF, 1.0f);
        return;
    }
    if (kind != SPRITE_KIND_BITMAP)
        return;
    const FrameSource source = SourceOf(*this, frame);
    // The simple quad calls know no origin, so it is subtracted here: x = 100 with an origin of 16
    // puts the left edge at 84.
    const float left = x - static_cast<float>(originX);
    const float top = y - static_cast<float>(originY);
    LogFailure(*this,
               source.fromEntry ? GR_TPE_Draw(source.entry, left, top) : GR_Texture_Draw(source.texture, left, top));
}

// Draws a frame stretched over four given corners. The corners are final positions, so origin,
// scale and angle play no part, and no cull test is made.
void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha)
{
    if (frameCount <= 0)
        return;
    // Only page entries can be drawn this way. A sprite that has just textures draws nothing and
    // logs nothing.
    if (pageEntries.empty())
        return;
    const FrameSource source = SourceOf(*this, frame);
    LogFailure(*this, GR_TPE_DrawPos(source.entry, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha));
}

// Draws the rectangle `left`, `top`, `drawWidth`, `drawHeight` of a bitmap frame at (x, y). The
// sprite's origin is not applied, the angle is fixed at 0 and nothing is culled here. Vector and
// skeleton sprites are ignored.
void CSprite::DrawPart(int32_t frame, float left, float top, float drawWidth, float drawHeight, float x, float y,
                       float xScale, float yScale, uint32_t colour, float alpha)
{
    if (frameCount <= 0)
        return;
    if (kind != SPRITE_KIND_BITMAP)
        return;
    const FrameSource source = SourceOf(*this, frame);
    LogFailure(*this, source.fromEntry ? GR_TPE_DrawPart(source.entry, left, top, drawWidth, drawHeight, x, y, xScale,
                                                         yScale, 0.0f, colour, alpha)
                                       : GR_Texture_DrawPart(source.texture, left, top, drawWidth, drawHeight, x, y,
                                                             xScale, yScale, 0.0f, colour, alpha));
}

// Draws part of a bitmap frame with scale, angle and four separate colours. As in DrawPart, the
// origin is not passed on, so (x, y) places the part itself. Other kinds draw nothing.
void CSprite::DrawGeneral(int32_t frame, float left, float top, float drawWidth, float drawHeight, float x, float y,
                          float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                          uint32_t colour4, float alpha)
{
    if (frameCount <= 0)
        return;
    if (kind != SPRITE_KIND_BITMAP)
        return;
    // The cull test applies only when drawing goes to no surface and the projection allows it.
    if (!DrawingIntoSurface() && !Transform.GR_Projection.noCull) {
        const auto radius = static_cast<float>(boundingRadius);
        if (!Reaches(std::fabs(radius * xScale), std::fabs(radius * yScale), x, y))
            return;
    }
    const FrameSource source = SourceOf(*this, frame);
    const float radians = RadiansSingle(angle);
    LogFailure(*this, source.fromEntry
                          ? GR_TPE_DrawGeneral(source.entry, left, top, drawWidth, drawHeight, x, y, xScale, yScale,
                                               radians, colour1, colour2, colour3, colour4, alpha)
                          : GR_Texture_DrawGeneral(source.texture, left, top, drawWidth, drawHeight, x, y, xScale,
                                                   yScale, radians, colour1, colour2, colour3, colour4, alpha));
}

// Draws the whole frame at a wanted size by turning that size into scales. Skeleton sprites are
// not drawn.
void CSprite::DrawStretched(int32_t frame, float x, float y, float drawWidth, float drawHeight, uint32_t colour,
                            float alpha)
{
    if (frameCount <= 0)
        return;
    // Written as a negated "all positive" test so that a NaN size is refused along with zero and
    // negative ones. It also keeps the divisions below from dividing by zero.
    if (!(drawWidth > 0.0f && drawHeight > 0.0f && width > 0 && height > 0))
        return;
    // A sprite 64 wide drawn 160 wide gets a scale of 2.5.
    const float xScale = drawWidth / static_cast<float>(width);
    const float yScale = drawHeight / static_cast<float>(height);
    if (kind == SPRITE_KIND_VECTOR) {
        // The origin is passed as 0, 0, here and for bitmaps below, so (x, y) is the top left
        // corner whatever the sprite's own origin is.
        DrawVector(frame, 0.0f, 0.0f, x, y, xScale, yScale, 0.0f, colour, alpha);
        return;
    }
    if (kind != SPRITE_KIND_BITMAP)
        return;
    const FrameSource source = SourceOf(*this, frame);
    LogFailure(*this, source.fromEntry
                          ? GR_TPE_DrawExt(source.entry, 0.0f, 0.0f, x, y, xScale, yScale, 0.0f, colour, alpha)
                          : GR_Texture_DrawExt(source.texture, 0.0f, 0.0f, x, y, xScale, yScale, 0.0f, colour, alpha));
}

// Repeats the frame over the given area, with (x, y) as the place of one tile. There is no cull
// test, because that point can lie outside the view while the tiled area is inside it.
void CSprite::DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileAcross, bool tileDown,
                        float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha)
{
    if (frameCount <= 0)
        return;
    if (kind == SPRITE_KIND_VECTOR) {
        // The vector routine receives the area but not the two tiling flags, and the sprite's
        // origin is not handed to it either.
        DrawVectorTiled(frame, x, y, xScale, yScale, areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
        return;
    }
    if (kind != SPRITE_KIND_BITMAP)
        return;
    const FrameSource source = SourceOf(*this, frame);
    const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
    // For bitmaps the origin, both flags and the area are passed on whole; the quad routine does
    // the repeating.
    LogFailure(*this, source.fromEntry
                          ? GR_TPE_DrawTiled(source.entry, ox, oy, x, y, xScale, yScale, tileAcross, tileDown, areaLeft,
                                             areaTop, areaWidth, areaHeight, colour, alpha)
                          : GR_Texture_DrawTiled(source.texture, ox, oy, x, y, xScale, yScale, tileAcross, tileDown,
                                                 areaLeft, areaTop, areaWidth, areaHeight, colour, alpha));
}
