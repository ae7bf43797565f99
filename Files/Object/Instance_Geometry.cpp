// Instance geometry: the bounding box from the collision mask and the
// collision tests of an instance against a point, a rectangle, an ellipse,
// a segment and another instance. Every test rejects on the integer box
// first; masks and skeletons are asked only for precise tests.
#include "Files/Object/Instance_Class.h"

#include "Files/Sprite/Sprite_Services.h"
#include "Platform/Maths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Box edges saturate one short of the 32-bit range, so that the edge
// arithmetic (right - 1, right + 1) never overflows for far-away or
// non-finite positions.
constexpr int32_t PIXEL_LOW = -2147483647;
constexpr int32_t PIXEL_HIGH = 2147483646;

// To the nearest whole pixel, ties to even. Every box edge comes here: the
// conversion's rounded value is the answer whenever it lies within the
// ends (rounding keeps the order), and NaN, the ends' neighbours beyond
// and the values out of the 32-bit range take the full rule. Most edges
// are worked out in single precision: such a value is rounded as it
// stands, one conversion sooner (widening it is exact, so the answer is
// the same).
template <typename Real> int32_t RoundPixel(Real value)
{
#if defined(__SSE2__)
    constexpr uint32_t SPAN = static_cast<uint32_t>(PIXEL_HIGH) - static_cast<uint32_t>(PIXEL_LOW);
    int32_t rounded;
    if constexpr (std::is_same_v<Real, float>)
        rounded = _mm_cvtss_si32(_mm_set_ss(value));
    else
        rounded = _mm_cvtsd_si32(_mm_set_sd(value));
    if (static_cast<uint32_t>(rounded) - static_cast<uint32_t>(PIXEL_LOW) <= SPAN)
        return rounded;
#endif
    return RoundClamped(static_cast<double>(value), PIXEL_LOW, PIXEL_HIGH);
}

// Towards zero to a whole pixel.
int32_t TruncatePixel(double value)
{
    return RoundClamped(std::trunc(value), PIXEL_LOW, PIXEL_HIGH);
}

int32_t MaskSprite(const CInstance& instance)
{
    return instance.maskIndex >= 0 ? instance.maskIndex : instance.spriteIndex;
}

// The mask sprite's facts when it exists and has frames.
bool MaskWithFrames(const CInstance& instance, SpriteMaskInfo* mask)
{
    return Sprite_GetMaskInfo(MaskSprite(instance), mask) && mask->frameCount > 0;
}

BoundingBox BoxOf(const CInstance& instance)
{
    return {instance.bboxLeft, instance.bboxTop, instance.bboxRight, instance.bboxBottom};
}

// The pose a skeleton is tested in: unrounded position.
SpritePose SkeletonPose(const CInstance& instance)
{
    return {TruncatePixel(instance.imageIndex),
            BoxOf(instance),
            instance.x,
            instance.y,
            instance.imageXScale,
            instance.imageYScale,
            instance.imageAngle};
}

// The pose a sprite mask is tested in: the position rounded to pixels.
SpritePose MaskPose(const CInstance& instance)
{
    SpritePose pose = SkeletonPose(instance);
    pose.x = static_cast<float>(RoundPixel(instance.x));
    pose.y = static_cast<float>(RoundPixel(instance.y));
    return pose;
}

// The rectangle spanned by two corners given in any order.
struct Span
{
    float xMin, yMin, xMax, yMax;
};

Span Order(float x1, float y1, float x2, float y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

BoundingBox RoundSpan(const Span& span)
{
    return {RoundPixel(span.xMin), RoundPixel(span.yMin), RoundPixel(span.xMax), RoundPixel(span.yMax)};
}

// What the rectangle, ellipse and segment tests do first: the box is
// refreshed, then the test fails when the box lies wholly beside the
// shape's rectangle (edges compared as reals) or the instance is marked for
// deletion.
bool RejectedByBox(CInstance& instance, const Span& span)
{
    instance.RefreshBoundingBox();
    return instance.bboxRight + 1.0 <= span.xMin || instance.bboxLeft > span.xMax ||
           instance.bboxBottom + 1.0 <= span.yMin || instance.bboxTop > span.yMax || instance.markedForDeletion;
}

bool BoxesOverlap(const CInstance& a, const CInstance& b)
{
    return int64_t{b.bboxLeft} < int64_t{a.bboxRight} + 1 && int64_t{a.bboxLeft} < int64_t{b.bboxRight} + 1 &&
           int64_t{b.bboxTop} < int64_t{a.bboxBottom} + 1 && int64_t{a.bboxTop} < int64_t{b.bboxBottom} + 1;
}

// Inside test of a point for the ellipse inscribed in an integer rectangle.
// The centre and radii are whole (halves truncated); a rectangle one pixel
// wide or high has a zero radius and holds no point.
bool InsideEllipse(int64_t px, int64_t py, const BoundingBox& e)
{
    int64_t cx = (int64_t{e.left} + e.right) / 2;
    int64_t cy = (int64_t{e.top} + e.bottom) / 2;
    int64_t rx = (int64_t{e.right} - e.left) / 2;
    int64_t ry = (int64_t{e.bottom} - e.top) / 2;
    if (rx == 0 || ry == 0)
        return false;
    double dx = static_cast<double>(px - cx) / static_cast<double>(rx);
    double dy = static_cast<double>(py - cy) / static_cast<double>(ry);
    return dx * dx + dy * dy <= 1.0;
}

// Instance against instance when `a` has a skeleton.
bool SkeletonCollision(CInstance& a, CInstance& b, bool precise)
{
    a.RefreshBoundingBox();
    b.RefreshBoundingBox();
    if (!BoxesOverlap(a, b))
        return false;
    SpriteMaskInfo maskB;
    if (!MaskWithFrames(b, &maskB))
        return false;
    SpriteMaskInfo spriteA;
    bool preciseA = Sprite_GetMaskInfo(a.spriteIndex, &spriteA) && spriteA.precise;
    if (!precise || (!preciseA && !maskB.precise))
        return true;
    ISpriteTable& table = Sprite_Table();
    if (b.skeleton != nullptr)
        return table.SkeletonCollisionSkeleton(a.skeleton, SkeletonPose(a), b.skeleton, SkeletonPose(b));
    return table.SkeletonCollisionSprite(a.skeleton, SkeletonPose(a), MaskSprite(b), MaskPose(b));
}

} // namespace

void CInstance::Compute_BoundingBox()
{
    SpriteMaskInfo mask;
    if (!Sprite_GetMaskInfo(MaskSprite(*this), &mask)) {
        bboxLeft = bboxRight = TruncatePixel(x);
        bboxTop = bboxBottom = TruncatePixel(y);
        precise = false;
        bboxDirty = false;
        return;
    }

    auto maskLeft = static_cast<float>(mask.left), maskRight = static_cast<float>(mask.right);
    auto maskTop = static_cast<float>(mask.top), maskBottom = static_cast<float>(mask.bottom);
    auto originX = static_cast<float>(mask.originX), originY = static_cast<float>(mask.originY);
    if (imageAngle == 0.0f) {
        float width = maskRight - maskLeft + 1.0f;
        float height = maskBottom - maskTop + 1.0f;
        int32_t left = RoundPixel((maskLeft - originX) * imageXScale + x);
        int32_t right = RoundPixel(width * imageXScale + static_cast<float>(left));
        if (left > right)
            std::swap(left, right);
        int32_t top = RoundPixel((maskTop - originY) * imageYScale + y);
        int32_t bottom = RoundPixel(height * imageYScale + static_cast<float>(top));
        if (top > bottom)
            std::swap(top, bottom);
        bboxLeft = left;
        bboxRight = right - 1;
        bboxTop = top;
        bboxBottom = bottom - 1;
    } else {
        // The four corners of the scaled mask box turned about the origin.
        float x0 = (std::min(maskLeft, maskRight) - originX) * imageXScale;
        float x1 = (std::max(maskLeft, maskRight) - originX + 1.0f) * imageXScale;
        float y0 = (std::min(maskTop, maskBottom) - originY) * imageYScale;
        float y1 = (std::max(maskTop, maskBottom) - originY + 1.0f) * imageYScale;
        double radians = Radians(imageAngle);
        double c = std::cos(radians);
        double s = std::sin(radians);
        bboxLeft = RoundPixel(x + std::min(c * x0, c * x1) + std::min(s * y0, s * y1));
        bboxRight = RoundPixel(x + std::max(c * x0, c * x1) + std::max(s * y0, s * y1)) - 1;
        bboxTop = RoundPixel(y + std::min(c * y0, c * y1) - std::max(s * x0, s * x1));
        bboxBottom = RoundPixel(y + std::max(c * y0, c * y1) - std::min(s * x0, s * x1)) - 1;
    }
    precise = mask.precise;
    bboxDirty = false;
}

void CInstance::RefreshBoundingBox()
{
    if (skeleton != nullptr) {
        BoundingBox box;
        if (Sprite_Table().SkeletonBoundingBox(skeleton, SkeletonPose(*this), &box)) {
            bboxLeft = box.left;
            bboxTop = box.top;
            bboxRight = box.right;
            bboxBottom = box.bottom;
            bboxDirty = false;
            precise = true;
        }
    }
    if (bboxDirty)
        Compute_BoundingBox();
}

CSkeletonInstance* CInstance::GetSkeleton()
{
    if (skeleton == nullptr && Sprite_IsSkeleton(spriteIndex)) {
        skeleton = Sprite_Table().CreateSkeletonInstance(spriteIndex);
        // Its box now follows the skeleton's pose.
        Broadphase_MarkStale(this);
    }
    return skeleton;
}

// NOTE: unlike the other tests this one looks at the mask sprite's own
// precise flag, and a missing mask fails it even without precision.
bool CInstance::CollisionPoint(float px, float py, bool preciseTest)
{
    RefreshBoundingBox();
    double left = bboxLeft, top = bboxTop;
    if (!(left <= px && px < bboxRight + 1.0 && top <= py && py < bboxBottom + 1.0))
        return false;
    if (markedForDeletion)
        return false;
    SpriteMaskInfo mask;
    if (!MaskWithFrames(*this, &mask))
        return false;
    if (!preciseTest || !mask.precise)
        return true;
    if (skeleton != nullptr)
        return Sprite_Table().SkeletonCollisionPoint(skeleton, SkeletonPose(*this), px, py);
    return Sprite_Table().PreciseCollisionPoint(MaskSprite(*this), MaskPose(*this), RoundPixel(px), RoundPixel(py));
}

bool CInstance::CollisionRectangle(float x1, float y1, float x2, float y2, bool preciseTest)
{
    Span span = Order(x1, y1, x2, y2);
    if (RejectedByBox(*this, span))
        return false;
    if (!preciseTest || !precise)
        return true;
    SpriteMaskInfo mask;
    if (!MaskWithFrames(*this, &mask))
        return false;
    if (skeleton != nullptr)
        return Sprite_Table().SkeletonCollisionRectangle(skeleton, SkeletonPose(*this), x1, y1, x2, y2);
    return Sprite_Table().PreciseCollisionRectangle(MaskSprite(*this), MaskPose(*this), RoundSpan(span));
}

bool CInstance::CollisionEllipse(float x1, float y1, float x2, float y2, bool preciseTest)
{
    Span span = Order(x1, y1, x2, y2);
    if (RejectedByBox(*this, span))
        return false;
    // A flat ellipse is its rectangle.
    if (RoundPixel(x1) == RoundPixel(x2) || RoundPixel(y1) == RoundPixel(y2))
        return CollisionRectangle(x1, y1, x2, y2, preciseTest);

    BoundingBox e = RoundSpan(span);
    double centreX = (double{x1} + x2) / 2.0;
    double centreY = (double{y1} + y2) / 2.0;
    bool meets = (bboxLeft <= centreX && centreX <= bboxRight) || (bboxTop <= centreY && centreY <= bboxBottom) ||
                 InsideEllipse(bboxLeft, bboxTop, e) || InsideEllipse(bboxLeft, bboxBottom, e) ||
                 InsideEllipse(bboxRight, bboxTop, e) || InsideEllipse(bboxRight, bboxBottom, e);
    if (!meets)
        return false;
    if (!preciseTest || !precise)
        return true;
    if (skeleton != nullptr) {
        SpritePose pose = SkeletonPose(*this);
        pose.x = static_cast<float>(RoundPixel(x));
        pose.y = static_cast<float>(RoundPixel(y));
        return Sprite_Table().SkeletonCollisionEllipse(skeleton, pose, e);
    }
    SpriteMaskInfo mask;
    if (!MaskWithFrames(*this, &mask))
        return false;
    return Sprite_Table().PreciseCollisionEllipse(MaskSprite(*this), MaskPose(*this), e);
}

bool CInstance::CollisionLine(float x1, float y1, float x2, float y2, bool preciseTest)
{
    if (RejectedByBox(*this, Order(x1, y1, x2, y2)))
        return false;

    // Clip the segment, ordered left to right, to the box's columns. The
    // rejection above keeps both divisions away from zero.
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    double left = bboxLeft;
    double rightEdge = bboxRight + 1.0;
    if (left > ax) {
        ay = (left - ax) * (by - ay) / (bx - ax) + ay;
        ax = left;
    }
    if (rightEdge < bx) {
        by = (rightEdge - bx) * (by - ay) / (bx - ax) + by;
        bx = rightEdge;
    }
    if ((ay < bboxTop && by < bboxTop) || (ay >= bboxBottom + 1.0 && by >= bboxBottom + 1.0))
        return false;

    if (!preciseTest || !precise)
        return true;
    if (skeleton != nullptr)
        return Sprite_Table().SkeletonCollisionLine(skeleton, SkeletonPose(*this), static_cast<float>(ax),
                                                    static_cast<float>(ay), static_cast<float>(bx),
                                                    static_cast<float>(by));
    SpriteMaskInfo mask;
    if (!MaskWithFrames(*this, &mask))
        return false;
    return Sprite_Table().PreciseCollisionLine(MaskSprite(*this), MaskPose(*this), RoundPixel(ax), RoundPixel(ay),
                                               RoundPixel(bx), RoundPixel(by));
}

bool CInstance::CollisionInstance(CInstance* other, bool preciseTest)
{
    if (other == nullptr || other == this || markedForDeletion || other->markedForDeletion)
        return false;
    if (skeleton != nullptr)
        return SkeletonCollision(*this, *other, preciseTest);
    if (other->skeleton != nullptr)
        return SkeletonCollision(*other, *this, preciseTest);

    if (other->bboxDirty)
        other->Compute_BoundingBox();
    if (bboxDirty)
        Compute_BoundingBox();
    if (!BoxesOverlap(*this, *other))
        return false;
    SpriteMaskInfo mask, otherMask;
    if (!MaskWithFrames(*this, &mask) || !MaskWithFrames(*other, &otherMask))
        return false;
    if (!preciseTest || (!mask.precise && !otherMask.precise))
        return true;
    return Sprite_Table().PreciseCollision(MaskSprite(*this), MaskPose(*this), MaskSprite(*other), MaskPose(*other));
}
