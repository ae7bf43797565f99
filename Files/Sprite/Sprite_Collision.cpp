// A sprite's bounding box and its mode, the collision masks of its frames,
// and the precise tests that look into them: two sprites against each
// other, and one sprite against a point, a rectangle, an ellipse or a
// segment, each under an instance's position, scale and rotation.
//
// A room pixel (X, Y) tested against an instance at (x, y) maps to the
// frame pixel (u, v): with dx = X - x, dy = Y - y and the angle turned
// back, u = (dy sin + dx cos) / xscale + origin x and v = (dy cos - dx sin)
// / yscale + origin y. A pixel outside the frame never collides; inside, it
// collides when the sprite has no masks or its mask byte is set.
#include "Files/Sprite/Sprite_Class.h"

#include "Platform/Maths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Degrees to radians with the engine's pi, in single precision.
constexpr float PI_FLOAT = static_cast<float>(PI_SINGLE);
// Angles and the point test's turn below this count as none.
constexpr float NO_TURN = 0.0001f;
// Mapped coordinates beyond this lie outside any frame (and stay exact in
// a double).
constexpr double FAR_PIXEL = 4.0e15;

// How room pixels are mapped into a frame.
enum class Mapping
{
    Integer, // unscaled and unturned: u = ox + X - x
    Scaled,  // unturned: u = (X - x) x (1 / xscale) + ox
    Turned,  // the full form
};

// A sprite under an instance's pose, ready to map room points.
struct Posed
{
    Posed(const CSprite& sprite_, int32_t frame, int32_t x_, int32_t y_, float xScale_, float yScale_, float angle)
        : sprite(sprite_), mask(sprite_.MaskOf(frame)), x(x_), y(y_), xScale(xScale_), yScale(yScale_),
          inverseX(1.0f / xScale_), inverseY(1.0f / yScale_)
    {
        const float theta = -angle * PI_FLOAT / 180.0f;
        sine = std::sin(theta);
        cosine = std::cos(theta);
    }

    const CSprite& sprite;
    const SpriteMask* mask;
    int32_t x, y;
    float xScale, yScale;
    float inverseX, inverseY; // 1 / scale, single precision
    float sine = 0.0f, cosine = 1.0f;

    // True when the frame pixel (u, v) collides.
    bool Hits(int64_t u, int64_t v) const
    {
        if (u < 0 || v < 0 || u >= sprite.width || v >= sprite.height)
            return false;
        if (mask == nullptr)
            return true;
        const auto at = static_cast<size_t>(v) * static_cast<size_t>(sprite.width) + static_cast<size_t>(u);
        return at < mask->size() && (*mask)[at] != 0;
    }

    // The frame coordinate of a mapped value, truncated or floored; false
    // for a value that names no pixel (not a number, or far outside).
    static bool Pixel(double value, bool floor, int64_t* out)
    {
        if (!(std::fabs(value) < FAR_PIXEL))
            return false;
        *out = static_cast<int64_t>(floor ? std::floor(value) : std::trunc(value));
        return true;
    }

    // The mask-against-mask forms: scale through the single-precision
    // inverse, the turned form in double precision, truncated toward zero.
    bool HitsRoomPixel(Mapping mapping, int64_t roomX, int64_t roomY) const
    {
        const int64_t dx = roomX - x, dy = roomY - y;
        if (mapping == Mapping::Integer)
            return Hits(sprite.originX + dx, sprite.originY + dy);
        double u, v;
        if (mapping == Mapping::Scaled) {
            u = static_cast<double>(dx) * inverseX + sprite.originX;
            v = static_cast<double>(dy) * inverseY + sprite.originY;
        } else {
            u = (static_cast<double>(dy) * sine + static_cast<double>(dx) * cosine) * inverseX + sprite.originX;
            v = (static_cast<double>(dy) * cosine - static_cast<double>(dx) * sine) * inverseY + sprite.originY;
        }
        int64_t pu, pv;
        return Pixel(u, false, &pu) && Pixel(v, false, &pv) && Hits(pu, pv);
    }

    // The single-sprite forms: divided by the scale and floored.
    bool HitsPoint(double roomX, double roomY, bool turned) const
    {
        const double dx = roomX - x, dy = roomY - y;
        double u, v;
        if (turned) {
            u = (dy * sine + dx * cosine) / xScale + sprite.originX;
            v = (dy * cosine - dx * sine) / yScale + sprite.originY;
        } else {
            u = dx / xScale + sprite.originX;
            v = dy / yScale + sprite.originY;
        }
        int64_t pu, pv;
        return Pixel(u, true, &pu) && Pixel(v, true, &pv) && Hits(pu, pv);
    }
};

// The overlap of two boxes (left > right or top > bottom when empty).
struct Area
{
    int64_t left, top, right, bottom;
};

Area Overlap(const BoundingBox& a, const BoundingBox& b)
{
    return {std::max<int64_t>(a.left, b.left), std::max<int64_t>(a.top, b.top), std::min<int64_t>(a.right, b.right),
            std::min<int64_t>(a.bottom, b.bottom)};
}

bool HasMasks(const CSprite& sprite)
{
    return sprite.masksPresent && !sprite.masks.empty();
}

} // namespace

//----------------------------------------------------------------------------
// Bounding box

void CSprite::SetBoundingBox(const BoundingBox& box)
{
    if (bboxMode == BBOX_MODE_MANUAL)
        bbox = box;
}

void CSprite::SetBBoxMode(int32_t mode)
{
    if (mode < BBOX_MODE_AUTOMATIC || mode > BBOX_MODE_MANUAL || mode == bboxMode)
        return;
    bboxMode = mode;
    ComputeBoundingBox();
}

void CSprite::ComputeBoundingBox()
{
    ComputeBoundingRadius();
    if (bboxMode == BBOX_MODE_MANUAL)
        return;
    if ((kind == SPRITE_KIND_BITMAP && bboxMode == BBOX_MODE_FULL_IMAGE) || !transparent) {
        bbox = {0, 0, width - 1, height - 1};
        return;
    }
    if (frameCount <= 0) {
        bbox = BoundingBox{};
        return;
    }
    // NOTE: a vector sprite's box comes from its vector data, a game-data
    // sprite keeps the box of its record: neither has frame bitmaps.
    if (kind != SPRITE_KIND_BITMAP || frames.empty())
        return;
    BoundingBox box{width - 1, height - 1, 0, 0};
    for (const CBitmap32& frame : frames) {
        const BitmapBounds opaque = frame.GetOpaqueBounds();
        box.left = std::min(box.left, opaque.left);
        box.top = std::min(box.top, opaque.top);
        box.right = std::max(box.right, opaque.right);
        box.bottom = std::max(box.bottom, opaque.bottom);
    }
    bbox = box;
}

//----------------------------------------------------------------------------
// Masks

const SpriteMask* CSprite::MaskOf(int32_t frame) const
{
    if (!HasMasks(*this))
        return nullptr;
    const auto count = static_cast<int64_t>(masks.size());
    int64_t at = frame % count;
    if (at < 0)
        at += count;
    return &masks[static_cast<size_t>(at)];
}

void CSprite::CreateMask()
{
    FreeMasks();
    if (!precise || !transparent || kind != SPRITE_KIND_BITMAP || frameCount <= 0 || frames.empty() ||
        HasGameDataFrames())
        return;
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    masks.assign(static_cast<size_t>(frameCount), SpriteMask(pixels));
    for (size_t i = 0; i < masks.size(); ++i)
        BuildMask(nullptr, masks[i], i < frames.size() ? &frames[i] : nullptr, MASK_KIND_PRECISE, 0);
    masksPresent = true;
}

void CSprite::SetPrecise(bool value)
{
    if (value == precise)
        return;
    precise = value;
    if (kind == SPRITE_KIND_BITMAP)
        CreateMask();
}

void CSprite::SetCollisionMask(bool separate, int32_t mode, const BoundingBox& rect, int32_t maskKind,
                               int32_t tolerance)
{
    if (kind != SPRITE_KIND_BITMAP)
        return;
    FreeMasks();
    if (HasGameDataFrames())
        return;
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    masks.assign(static_cast<size_t>(std::max(frameCount, 0)), SpriteMask(pixels));
    if (mode == BBOX_MODE_AUTOMATIC || mode == BBOX_MODE_FULL_IMAGE) {
        bbox = {0, 0, width - 1, height - 1};
    } else if (mode == BBOX_MODE_MANUAL) {
        bbox.left = std::clamp(rect.left, 0, std::max(width - 1, 0));
        bbox.right = std::clamp(rect.right, 0, std::max(width - 1, 0));
        bbox.top = std::clamp(rect.top, 0, std::max(height - 1, 0));
        bbox.bottom = std::clamp(rect.bottom, 0, std::max(height - 1, 0));
    }
    for (size_t i = 0; i < masks.size(); ++i) {
        const CBitmap32* frame = i < frames.size() ? &frames[i] : nullptr;
        const SpriteMask* unite = !separate && i > 0 ? &masks[0] : nullptr;
        BuildMask(unite, masks[i], frame, maskKind, tolerance);
    }
    masksPresent = true;
}

void CSprite::BuildMask(const SpriteMask* unite, SpriteMask& mask, const CBitmap32* frame, int32_t maskKind,
                        int32_t tolerance) const
{
    std::fill(mask.begin(), mask.end(), 0);
    const auto at = [this](int32_t x, int32_t y) {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    };
    if (maskKind == MASK_KIND_PRECISE) {
        const auto limit = static_cast<uint32_t>(tolerance);
        const int32_t w = frame != nullptr ? std::min(width, frame->GetWidth()) : 0;
        const int32_t h = frame != nullptr ? std::min(height, frame->GetHeight()) : 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t pixel = frame->GetPixels()[static_cast<size_t>(y) * frame->GetWidth() + x];
                mask[at(x, y)] = (pixel & 0xFF000000u) > limit ? 1 : 0;
            }
    } else if (maskKind >= MASK_KIND_RECTANGLE && maskKind <= MASK_KIND_DIAMOND) {
        // Only the box's pixels inside the frame.
        const int32_t left = std::max(bbox.left, 0), right = std::min(bbox.right, width - 1);
        const int32_t top = std::max(bbox.top, 0), bottom = std::min(bbox.bottom, height - 1);
        const auto cx = static_cast<float>((int64_t{bbox.left} + bbox.right) / 2);
        const auto cy = static_cast<float>((int64_t{bbox.top} + bbox.bottom) / 2);
        const float rx = cx - static_cast<float>(bbox.left) + 0.5f;
        const float ry = cy - static_cast<float>(bbox.top) + 0.5f;
        for (int32_t y = top; y <= bottom; ++y) {
            for (int32_t x = left; x <= right; ++x) {
                bool inside = maskKind == MASK_KIND_RECTANGLE;
                if (!inside && rx > 0.0f && ry > 0.0f) {
                    const float nx = (static_cast<float>(x) - cx) / rx;
                    const float ny = (static_cast<float>(y) - cy) / ry;
                    inside =
                        maskKind == MASK_KIND_ELLIPSE ? nx * nx + ny * ny < 1.0f : std::fabs(nx) + std::fabs(ny) < 1.0f;
                }
                mask[at(x, y)] = inside ? 1 : 0;
            }
        }
    }
    if (unite != nullptr) {
        for (size_t i = 0; i < mask.size() && i < unite->size(); ++i)
            if ((*unite)[i] != 0)
                mask[i] = 1;
    }
}

void CSprite::FreeMasks()
{
    masks.clear();
    masksPresent = false;
}

//----------------------------------------------------------------------------
// Precise tests

bool CSprite::PreciseCollision(int32_t frame1, const BoundingBox& box1, int32_t x1, int32_t y1, float xScale1,
                               float yScale1, float angle1, const CSprite& sprite2, int32_t frame2,
                               const BoundingBox& box2, int32_t x2, int32_t y2, float xScale2, float yScale2,
                               float angle2) const
{
    if (frameCount <= 0 || sprite2.frameCount <= 0)
        return false;
    const Posed a(*this, frame1, x1, y1, xScale1, yScale1, angle1);
    const Posed b(sprite2, frame2, x2, y2, xScale2, yScale2, angle2);
    Mapping mapping = Mapping::Scaled;
    if (angle1 != 0.0f || angle2 != 0.0f)
        mapping = Mapping::Turned;
    else if (xScale1 == 1.0f && yScale1 == 1.0f && xScale2 == 1.0f && yScale2 == 1.0f)
        mapping = Mapping::Integer;

    const Area area = Overlap(box1, box2);
    for (int64_t x = area.left; x <= area.right; ++x)
        for (int64_t y = area.top; y <= area.bottom; ++y)
            if (a.HitsRoomPixel(mapping, x, y) && b.HitsRoomPixel(mapping, x, y))
                return true;
    return false;
}

bool CSprite::PreciseCollisionPoint(int32_t frame, int32_t x, int32_t y, float xScale, float yScale, float angle,
                                    int32_t px, int32_t py) const
{
    if (!HasMasks(*this))
        return true;
    if (frameCount <= 0)
        return false;
    const Posed posed(*this, frame, x, y, xScale, yScale, angle);
    return posed.HitsPoint(px, py, std::fabs(angle) >= NO_TURN);
}

bool CSprite::PreciseCollisionRectangle(int32_t frame, const BoundingBox& box, int32_t x, int32_t y, float xScale,
                                        float yScale, float angle, const BoundingBox& rect) const
{
    if (!HasMasks(*this))
        return true;
    if (frameCount <= 0)
        return false;
    const Posed posed(*this, frame, x, y, xScale, yScale, angle);
    const bool integer = xScale == 1.0f && yScale == 1.0f && std::fabs(angle) < NO_TURN;
    const Area area = Overlap(box, rect);
    for (int64_t X = area.left; X <= area.right; ++X)
        for (int64_t Y = area.top; Y <= area.bottom; ++Y)
            if (integer ? posed.HitsRoomPixel(Mapping::Integer, X, Y)
                        : posed.HitsPoint(static_cast<double>(X), static_cast<double>(Y), true))
                return true;
    return false;
}

bool CSprite::PreciseCollisionEllipse(int32_t frame, const BoundingBox& box, int32_t x, int32_t y, float xScale,
                                      float yScale, float angle, const BoundingBox& rect) const
{
    if (!HasMasks(*this))
        return true;
    if (frameCount <= 0)
        return false;
    const Posed posed(*this, frame, x, y, xScale, yScale, angle);
    const bool integer = xScale == 1.0f && yScale == 1.0f && std::fabs(angle) < NO_TURN;
    const int64_t cx = (int64_t{rect.left} + rect.right) / 2, rx = (int64_t{rect.right} - rect.left) / 2;
    const int64_t cy = (int64_t{rect.top} + rect.bottom) / 2, ry = (int64_t{rect.bottom} - rect.top) / 2;
    const Area area = Overlap(box, rect);
    for (int64_t X = area.left; X <= area.right; ++X) {
        for (int64_t Y = area.top; Y <= area.bottom; ++Y) {
            // A zero radius makes the ratio not a number (outside) or
            // infinite (outside) except on the centre line.
            const double nx = static_cast<double>(X - cx) / static_cast<double>(rx);
            const double ny = static_cast<double>(Y - cy) / static_cast<double>(ry);
            if (!(nx * nx + ny * ny <= 1.0))
                continue;
            if (integer ? posed.HitsRoomPixel(Mapping::Integer, X, Y)
                        : posed.HitsPoint(static_cast<double>(X), static_cast<double>(Y), true))
                return true;
        }
    }
    return false;
}

bool CSprite::PreciseCollisionLine(int32_t frame, const BoundingBox& box, int32_t x, int32_t y, float xScale,
                                   float yScale, float angle, int32_t lx1, int32_t ly1, int32_t lx2, int32_t ly2) const
{
    if (!HasMasks(*this))
        return true;
    if (frameCount <= 0)
        return false;
    if (lx1 == lx2 || ly1 == ly2) {
        const BoundingBox span{std::min(lx1, lx2), std::min(ly1, ly2), std::max(lx1, lx2), std::max(ly1, ly2)};
        return PreciseCollisionRectangle(frame, box, x, y, xScale, yScale, angle, span);
    }
    const Posed posed(*this, frame, x, y, xScale, yScale, angle);
    const bool shallow = std::llabs(int64_t{lx2} - lx1) >= std::llabs(int64_t{ly2} - ly1);
    // Walk the longer axis: `a` is that axis, `b` the other.
    int64_t a1 = shallow ? lx1 : ly1, b1 = shallow ? ly1 : lx1;
    int64_t a2 = shallow ? lx2 : ly2, b2 = shallow ? ly2 : lx2;
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const double slope = static_cast<double>(b2 - b1) / static_cast<double>(a2 - a1);
    const int64_t from = std::max<int64_t>(a1, shallow ? box.left : box.top);
    const int64_t to = std::min<int64_t>(a2, shallow ? box.right : box.bottom);
    for (int64_t a = from; a <= to; ++a) {
        const double b = static_cast<double>(b1) + static_cast<double>(a - a1) * slope;
        const bool hit = shallow ? posed.HitsPoint(static_cast<double>(a), b, true)
                                 : posed.HitsPoint(b, static_cast<double>(a), true);
        if (hit)
            return true;
    }
    return false;
}
