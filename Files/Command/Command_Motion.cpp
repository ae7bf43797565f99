/*
 * Answers whether an instance would collide at some place, moves instances by rules built on those
 * answers, and measures distances and shapes. A place test sets the instance at the trial
 * position, takes the region of its box there, and runs the instance's own collision test on
 * candidates near it. The movers repeat such tests and commit a place through the position setter,
 * so the next test starts from the committed position. The collision queries share one helper that
 * combines target, region and shape test, while the plain shape tests at the end use only their
 * numbers.
 */
#include "Files/Command/Command_Motion.h"

#include "Files/Code/Code_Random.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Command/Command_Internal.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Platform/Maths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using command::FirstOfTarget;
using command::TestPlacement;
using command::Usable;
using command::WalkActive;
using command::WalkObject;

// Step limit of the contact and outside moves without a distance.
constexpr int32_t UNLIMITED_STEPS = 1000;
// The precise bounce scans this many 10-degree steps on each side.
constexpr int32_t BOUNCE_SCAN_STEPS = 35;
// Distance answered when there is nothing to measure to.
constexpr float NO_DISTANCE = 1000000.0f;

// One pixel in `direction`, in single precision.
void UnitStep(float direction, float* dx, float* dy)
{
    // Screen y grows downward, hence the negated sine: direction 90 gives roughly (0, -1).
    double radians = Radians(direction);
    *dx = static_cast<float>(std::cos(radians));
    *dy = static_cast<float>(-std::sin(radians));
}

int32_t StepLimit(float maxDistance)
{
    // A small distance above 0 is not unlimited: 0.3 rounds to 0 steps, while 0 itself gives 1000.
    return maxDistance <= 0.0f ? UNLIMITED_STEPS : RoundToInt32(maxDistance);
}

// The instance placed at (x, y) meets a usable instance (a solid one when
// `solidOnly`).
bool MeetsAnyAt(CInstance* instance, float x, float y, bool solidOnly)
{
    // The placement must come before Region_OfInstance below. Taken the other way round, the
    // region would cover where the instance stands rather than the trial place.
    TestPlacement placement(instance, x, y);
    auto meets = [&](CInstance* candidate) {
        // Solidity is tested here as well as by the choice of grid, because the WalkActive walk
        // handed to AnyNear carries no solid filter.
        return !candidate->deactivated && (!solidOnly || candidate->solid) &&
               instance->CollisionInstance(candidate, true);
    };
    // Without a room nothing can be met, so the place counts as free.
    if (CurrentRoom == nullptr)
        return false;
    // Only whether one exists is asked: the order does not matter.
    GridRegion region = Region_OfInstance(instance);
    CInstanceGrid* grid = solidOnly ? CurrentRoom->active.SolidGrid() : CurrentRoom->active.Grid();
    return command::AnyNear(
        grid, region, [](auto& visit) { return WalkActive(visit); }, meets, instance);
}

bool FreeAt(CInstance* instance, float x, float y, bool all)
{
    return all ? Command_PlaceEmpty(instance, x, y) : Command_PlaceFree(instance, x, y);
}

// Free-place tests of one instance at places a few pixels from where it
// stands (a bounce's): the instances near all of those places are
// gathered once from the active chain's grid (of its solid instances when
// only those count), and each test looks at those only, as FreeAt would
// find them. Without a grid, or when the places lie too far apart, each
// test asks the room as FreeAt does. The tests must not run events.
class NearbyPlaceTests
{
public:
    /// Places up to `reachX` and `reachY` pixels away either way.
    NearbyPlaceTests(CInstance* instance, double reachX, double reachY, bool all) : m_instance(instance), m_all(all)
    {
        // A reach of this size or more on either axis gives up the gathering and leaves each test
        // to FreeAt.
        constexpr double MAX_REACH = 256.0;
        CInstanceGrid* grid = nullptr;
        if (CurrentRoom != nullptr)
            grid = all ? CurrentRoom->active.Grid() : CurrentRoom->active.SolidGrid();
        // Written as a negated less-than so that a NaN reach, from a NaN speed or position, also
        // ends in the fallback.
        if (grid == nullptr || !(reachX < MAX_REACH && reachY < MAX_REACH))
            return;
        // Measured from where the instance stands now, so the object has to be built before the
        // caller moves the instance.
        GridRegion region = Region_OfInstance(instance);
        if (region.everywhere)
            return;
        // Box edges move with the place, give or take their rounding, and
        // far from the origin that of single-precision coordinates.
        auto slack = [](double reach, int64_t edge) {
            // The 2^-22 factor grows the margin with the size of the coordinate. A reach of 5 at
            // edge 100 gives 5.00002, rounded up to 6, plus 2 makes 8; at edge 4194304 the factor
            // alone adds a whole pixel.
            return static_cast<int64_t>(std::ceil(reach + static_cast<double>(std::llabs(edge)) * 0x1.0p-22)) + 2;
        };
        region.left -= slack(reachX, region.left);
        region.right += slack(reachX, region.right);
        region.top -= slack(reachY, region.top);
        region.bottom += slack(reachY, region.bottom);
        Broadphase_Refresh(instance);
        // Only whether one of them is met is asked, so they are kept in
        // no particular order (one filed in several cells perhaps twice),
        // and only those the tests can find.
        std::vector<GridCandidate>& list = m_scratch.list;
        // The visitor answers false each time so that the search does not stop at the first
        // candidate: the call is used to collect, not to find.
        int near = grid->AnyNear(region, [&](CInstance* candidate) {
            // Solidity is checked only here and not again in Free, which is one reason no event
            // may run while the object is in use.
            if (candidate != instance && (all || candidate->solid))
                list.push_back({0, candidate});
            return false;
        });
        // A negative answer means the list cannot be relied on. It is dropped and m_gathered stays
        // false, so the tests ask the room instead.
        if (near < 0) {
            list.clear();
            return;
        }
        m_gathered = true;
    }

    bool Free(float x, float y)
    {
        if (!m_gathered)
            return FreeAt(m_instance, x, y, m_all);
        // The collision test below works from the instance's current position, so the trial place
        // has to be set first.
        TestPlacement placement(m_instance, x, y);
        for (const GridCandidate& candidate : m_scratch.list)
            if (!candidate.instance->deactivated && m_instance->CollisionInstance(candidate.instance, true))
                return false;
        return true;
    }

private:
    CInstance* m_instance;
    bool m_all;
    // Set only once the gathering has finished; each early return in the constructor leaves it
    // false, which sends Free to FreeAt.
    bool m_gathered = false;
    // Holds pointers to instances found at construction, so the object must not be kept across
    // anything that could destroy them.
    GridScratch m_scratch;
};

// A random whole coordinate from `low` up to (not including) `high`, on the
// snap grid when the snap is above 0; `low` itself for an empty range.
int32_t RandomCoordinate(int32_t low, int32_t high, int32_t snap)
{
    // The difference is taken in 64 bits because two 32-bit ends can lie further apart than 32
    // bits hold. The lower clamp keeps out INT32_MIN, the one value without a 32-bit negation.
    int64_t range = std::clamp<int64_t>(int64_t{high} - low, INT32_MIN + 1, INT32_MAX);
    int64_t value = low + int64_t{Random_IntMod(static_cast<int32_t>(range))};
    auto coordinate = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    // Floor moves to the grid line at or below the value, also for negatives: with a snap of 16,
    // 37 becomes 32 and -5 becomes -16, where truncation would give 0.
    if (snap > 0)
        coordinate = RoundToInt32(snap * std::floor(static_cast<float>(coordinate) / static_cast<float>(snap)));
    return coordinate;
}

// Box edges of a and b apart along one axis: how far, or 0 when they
// overlap.
int64_t Gap(int32_t aLow, int32_t aHigh, int32_t bLow, int32_t bHigh)
{
    // The sign tells the side and is lost when callers square it: 0 to 10 against 15 to 20 gives
    // -5, the reverse 5. Edges that share a coordinate give 0.
    if (aHigh < bLow)
        return int64_t{aHigh} - bLow;
    if (bHigh < aLow)
        return int64_t{aLow} - bHigh;
    return 0;
}

// The query of a collision shape: `self` is skipped with `notMe` (and an
// id naming self finds nothing at once).
template <typename Test>
CInstance* CollisionQuery(CInstance* self, int32_t target, const GridRegion& region, bool notMe, Test&& test)
{
    // The filter below would refuse self as well; this only spares the lookup. A null self is
    // allowed, and then `notMe` skips nobody.
    if (notMe && self != nullptr && target >= TARGET_INSTANCE_BASE && target == self->id)
        return nullptr;
    return FirstOfTarget(target, region,
                         [&](CInstance* instance) { return !(notMe && instance == self) && test(instance); });
}

// The barycentric coordinates of the point in the triangle; false for a
// flat triangle.
bool InTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    // Solves w = u * e + t * f through dot products, with e and f the sides leaving the first
    // corner. For corners (0, 0), (8, 0), (0, 8) and point (2, 4), ee and ff are 64, ef is 0, ew
    // is 16 and fw is 32. The determinant is 4096, so u is 0.25 and t is 0.5; their sum of 0.75
    // puts the point inside.
    float ex = x2 - x1, ey = y2 - y1;
    float fx = x3 - x1, fy = y3 - y1;
    float wx = px - x1, wy = py - y1;
    float ee = ex * ex + ey * ey;
    float ef = ex * fx + ey * fy;
    float ff = fx * fx + fy * fy;
    float ew = ex * wx + ey * wy;
    float fw = fx * wx + fy * wy;
    // In exact terms this is the square of the sides' cross product, so it is not negative and the
    // corners may be given in either winding.
    float determinant = ee * ff - ef * ef;
    if (determinant == 0.0f)
        return false;
    float inverse = 1.0f / determinant;
    float u = (ff * ew - ef * fw) * inverse;
    float t = (ee * fw - ef * ew) * inverse;
    return u >= 0.0f && t >= 0.0f && u + t < 1.0f;
}

float SquaredLength(float dx, float dy)
{
    return dx * dx + dy * dy;
}

} // namespace

// ---------------------------------------------------------------------------
// Place tests
// ---------------------------------------------------------------------------

bool Command_PlaceFree(CInstance* instance, float x, float y)
{
    return instance != nullptr && !MeetsAnyAt(instance, x, y, true);
}

bool Command_PlaceEmpty(CInstance* instance, float x, float y)
{
    return instance != nullptr && !MeetsAnyAt(instance, x, y, false);
}

bool Command_PlaceMeeting(CInstance* instance, int32_t target, float x, float y)
{
    if (instance == nullptr)
        return false;
    // Placed first so that the region passed to AnyOfTarget is that of the trial place.
    TestPlacement placement(instance, x, y);
    return command::AnyOfTarget(
        target, Region_OfInstance(instance), [&](CInstance* other) { return instance->CollisionInstance(other, true); },
        instance);
}

bool Command_PlaceSnapped(const CInstance* instance, float hSnap, float vSnap)
{
    auto onGrid = [](float value, float snap) {
        // The snap is checked before the division, so a snap of 0 never divides. With a snap of
        // 16, 47.9995 rounds to 3 steps, or 48, and the 0.0005 left over still counts as on the
        // grid.
        return snap <= 0.0f || std::fabs(value - RoundHalfEven(value / snap) * snap) < 0.001f;
    };
    return onGrid(instance->x, hSnap) && onGrid(instance->y, vSnap);
}

bool Command_PositionMeeting(float x, float y, int32_t target)
{
    return command::AnyOfTarget(target, Region_OfPoint(x, y),
                                [&](CInstance* instance) { return instance->CollisionPoint(x, y, true); });
}

bool PlaceFree(CInstance* instance, float x, float y)
{
    return Command_PlaceFree(instance, x, y);
}

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

void Command_MoveRandom(CInstance* instance, int32_t hSnap, int32_t vSnap, int32_t attempts)
{
    if (CurrentRoom == nullptr)
        return;
    int32_t xMin = 0, xMax = CurrentRoom->width, yMin = 0, yMax = CurrentRoom->height;
    // With neither sprite nor mask there is no box to keep inside, so the plain room bounds limit
    // the position itself.
    if (Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex)) {
        instance->RefreshBoundingBox();
        // The box keeps its offset from the position, so the limits follow from it. In a room 640
        // wide, an instance at x 100 with a box from 84 to 116 gets 16 as the low limit and 640 +
        // 100 - 116 = 624 as the high one, which is not drawn itself.
        xMin = RoundToInt32(double{instance->x} - instance->bboxLeft);
        xMax = RoundToInt32(static_cast<double>(CurrentRoom->width) + instance->x - instance->bboxRight);
        yMin = RoundToInt32(double{instance->y} - instance->bboxTop);
        yMax = RoundToInt32(static_cast<double>(CurrentRoom->height) + instance->y - instance->bboxBottom);
    }
    for (int32_t attempt = 0; attempt < attempts; attempt++) {
        // x is drawn before y; swapping the two would give other places for the same run of random
        // numbers.
        int32_t x = RandomCoordinate(xMin, xMax, hSnap);
        int32_t y = RandomCoordinate(yMin, yMax, vSnap);
        if (Command_PlaceFree(instance, static_cast<float>(x), static_cast<float>(y))) {
            instance->SetPosition(static_cast<float>(x), static_cast<float>(y));
            return;
        }
    }
}

void Command_Snap(CInstance* instance, float hSnap, float vSnap)
{
    float x = instance->x;
    float y = instance->y;
    if (hSnap > 0.0f)
        x = RoundHalfEven(x / hSnap) * hSnap;
    if (vSnap > 0.0f)
        y = RoundHalfEven(y / vSnap) * vSnap;
    instance->SetPosition(x, y);
}

void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical, float margin)
{
    if (CurrentRoom == nullptr)
        return;
    // One lap is the size plus both margins, and a call shifts by at most one lap. For size 640
    // and margin 16, -20 becomes 652 and 660 becomes -12, while a value exactly on -16 or 656
    // stays.
    auto wrap = [margin](float value, float size) {
        if (value < -margin)
            value = size + value + 2.0f * margin;
        if (value > size + margin)
            value = value - size - 2.0f * margin;
        return value;
    };
    float x = horizontal ? wrap(instance->x, static_cast<float>(CurrentRoom->width)) : instance->x;
    float y = vertical ? wrap(instance->y, static_cast<float>(CurrentRoom->height)) : instance->y;
    instance->SetPosition(x, y);
}

// NOTE: the motion is written field by field, each followed by the
// direction and speed it gives, rather than through the speed setters,
// which would keep an old direction when a speed does not change: a point
// the instance stands on must give direction 0.
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed)
{
    instance->hSpeed = x - instance->x;
    instance->UpdateDirectionSpeed();
    instance->vSpeed = y - instance->y;
    instance->UpdateDirectionSpeed();
    // Has to come last, since it rescales the offset written above while keeping its direction.
    // From (10, 10) towards (13, 14) the offset (3, 4) has length 5; a speed of 10 turns it into
    // about (6, 8).
    instance->SetSpeed(speed);
}

void Command_MoveContact(CInstance* instance, float direction, float maxDistance, bool all)
{
    int32_t steps = StepLimit(maxDistance);
    if (!FreeAt(instance, instance->x, instance->y, all))
        return;
    float dx, dy;
    UnitStep(direction, &dx, &dy);
    for (int32_t i = 1; i <= steps; i++) {
        float x = instance->x + dx;
        float y = instance->y + dy;
        // Tested before the step is taken, so the instance ends on the last free place, within one
        // step of what stopped it.
        if (!FreeAt(instance, x, y, all))
            break;
        instance->SetPosition(x, y);
    }
}

bool Command_MoveOutside(CInstance* instance, float direction, float maxDistance, bool all)
{
    int32_t steps = StepLimit(maxDistance);
    float dx, dy;
    UnitStep(direction, &dx, &dy);
    bool free = FreeAt(instance, instance->x, instance->y, all);
    // Unlike Command_MoveContact, each step is taken first and tested afterwards. When the limit
    // runs out the steps made are kept: a distance of 3 leaves the instance three pixels on, and
    // the answer is false.
    for (int32_t made = 0; !free && made < steps; made++) {
        instance->SetPosition(instance->x + dx, instance->y + dy);
        free = FreeAt(instance, instance->x, instance->y, all);
    }
    return free;
}

void Command_Bounce(CInstance* instance, bool precise, bool all)
{
    if (!precise) {
        // Where it stands, perhaps where it stood, and a step on from there.
        float h = instance->hSpeed;
        float v = instance->vSpeed;
        // The reach adds the way back to the previous place and one step of speed, as the probes
        // may start from either place. With x 100, previous x 96 and speed 4 it is 8.
        NearbyPlaceTests places(instance, std::fabs(double{instance->xPrevious} - instance->x) + std::fabs(double{h}),
                                std::fabs(double{instance->yPrevious} - instance->y) + std::fabs(double{v}), all);
        if (!places.Free(instance->x, instance->y))
            instance->SetPosition(instance->xPrevious, instance->yPrevious);
        float x = instance->x;
        float y = instance->y;
        // All three probes run before any speed changes, starting from the place settled above.
        // Falling with (3, 5) onto a flat floor blocks only the vertical probe, so the result is
        // (3, -5).
        bool freeH = places.Free(x + h, y);
        bool freeV = places.Free(x, y + v);
        bool freeBoth = places.Free(x + h, y + v);
        if (!freeH)
            instance->SetHSpeed(-h);
        if (!freeV)
            instance->SetVSpeed(-v);
        // Each axis is free alone but the diagonal is not: the instance is heading into a corner,
        // so both speeds turn round.
        if (freeH && freeV && !freeBoth) {
            instance->SetHSpeed(-h);
            instance->SetVSpeed(-v);
        }
        return;
    }

    // Remembers any contact, at the starting place or in either scan, so that the early return
    // below applies only when nothing was met.
    bool collided = false;
    if (!FreeAt(instance, instance->x, instance->y, all)) {
        instance->SetPosition(instance->xPrevious, instance->yPrevious);
        collided = true;
    }
    float x = instance->x;
    float y = instance->y;
    // The scan works from the nearest multiple of 10, so a direction of 47 is treated as 50.
    double d0 = 10.0 * RoundHalfEven(instance->GetDirection() / 10.0);
    double s = instance->GetSpeed();
    // Probes the place one full step at the current speed away, not just one pixel.
    auto blocked = [&](double degrees) {
        double radians = Radians(degrees);
        return !FreeAt(instance, static_cast<float>(x + std::cos(radians) * s),
                       static_cast<float>(y - std::sin(radians) * s), all);
    };
    double low = d0;
    // The scan starts 10 degrees off the motion; the rounded direction itself is not probed. If
    // all 35 steps are blocked, `low` ends 350 degrees below it.
    for (int32_t k = 1; k <= BOUNCE_SCAN_STEPS; k++) {
        low = d0 - 10.0 * k;
        if (!blocked(low))
            break;
        collided = true;
    }
    double high = d0;
    for (int32_t k = 1; k <= BOUNCE_SCAN_STEPS; k++) {
        high = d0 + 10.0 * k;
        if (!blocked(high)) {
            // Free on both sides of the motion and nothing met: no bounce.
            if (k == 1 && !collided)
                return;
            break;
        }
        collided = true;
    }
    // Mirrors the motion about the blocked arc. Moving at 300 onto a floor, with scans ending at
    // 180 and 360, gives 180 + 360 + 180 - 300 = 420, which is 60 degrees. If both scans run out,
    // the two ends cancel and the motion simply reverses.
    instance->SetDirection(static_cast<float>(low + high + 180.0 - d0));
}

// ---------------------------------------------------------------------------
// Distances
// ---------------------------------------------------------------------------

double Command_DistanceToPoint(CInstance* instance, float x, float y)
{
    instance->RefreshBoundingBox();
    double dx = 0.0, dy = 0.0;
    // An axis adds to the distance only when the point is outside the box along it. For a box from
    // 10 to 20 on both axes, the point (26, 28) gives 6 and 8, so 10.
    if (x < instance->bboxLeft)
        dx = double{x} - instance->bboxLeft;
    else if (x > instance->bboxRight)
        dx = double{x} - instance->bboxRight;
    if (y < instance->bboxTop)
        dy = double{y} - instance->bboxTop;
    else if (y > instance->bboxBottom)
        dy = double{y} - instance->bboxBottom;
    return std::sqrt(dx * dx + dy * dy);
}

float Command_InstanceDistance(CInstance* a, CInstance* b)
{
    // Only `a` is tested for being usable, so the argument order matters to callers.
    if (a == nullptr || b == nullptr || a == b || !Usable(a))
        return NO_DISTANCE;
    a->RefreshBoundingBox();
    b->RefreshBoundingBox();
    // Converted to double before squaring, because a gap can come near 2^32 and its square would
    // not fit in 64 bits.
    auto dx = static_cast<double>(Gap(a->bboxLeft, a->bboxRight, b->bboxLeft, b->bboxRight));
    auto dy = static_cast<double>(Gap(a->bboxTop, a->bboxBottom, b->bboxTop, b->bboxBottom));
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float Command_DistanceToObject(CInstance* self, CInstance* other, int32_t target)
{
    float best = NO_DISTANCE;
    auto consider = [&](CInstance* candidate) {
        // The candidate goes first so that it is the one tested for being usable. Self as a
        // candidate yields NO_DISTANCE and cannot lower the minimum.
        best = std::min(best, Command_InstanceDistance(candidate, self));
        // False keeps the walk going, as the nearest is known only after the last candidate.
        return false;
    };
    // Instance ids are tested before object indexes, since an id would also pass the `target >= 0`
    // test. Any other negative target matches no branch and leaves NO_DISTANCE.
    if (target == TARGET_OTHER) {
        consider(other);
    } else if (target == TARGET_ALL) {
        WalkActive(consider);
    } else if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        if (Usable(instance))
            consider(instance);
    } else if (target >= 0) {
        WalkObject(target, consider);
    }
    return best;
}

// ---------------------------------------------------------------------------
// Collision queries
// ---------------------------------------------------------------------------

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe)
{
    return CollisionQuery(self, target, Region_OfPoint(x, y), notMe,
                          [&](CInstance* instance) { return instance->CollisionPoint(x, y, precise); });
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe)
{
    return CollisionQuery(self, target, Region_OfSpan(x1, y1, x2, y2), notMe,
                          [&](CInstance* instance) { return instance->CollisionRectangle(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe)
{
    // The region is the rectangle round the ellipse and only narrows the candidates; the
    // instance's own test decides at the corners.
    return CollisionQuery(self, target, Region_OfSpan(x1, y1, x2, y2), notMe,
                          [&](CInstance* instance) { return instance->CollisionEllipse(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notMe)
{
    return CollisionQuery(self, target, Region_OfSpan(x1, y1, x2, y2), notMe,
                          [&](CInstance* instance) { return instance->CollisionLine(x1, y1, x2, y2, precise); });
}

// ---------------------------------------------------------------------------
// Shape tests
// ---------------------------------------------------------------------------

bool Command_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2)
{
    // With x1 above x2, or y1 above y2, no point can pass.
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

bool Command_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    return InTriangle(px, py, x1, y1, x2, y2, x3, y3);
}

bool Command_PointInCircle(float px, float py, float cx, float cy, float radius)
{
    // The root is compared with the radius itself, so a negative radius holds nothing; squaring it
    // would turn -5 into 25.
    return radius >= std::sqrt(SquaredLength(px - cx, py - cy));
}

int32_t Command_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                     float dy2)
{
    float sLeft = std::min(sx1, sx2), sRight = std::max(sx1, sx2);
    float sTop = std::min(sy1, sy2), sBottom = std::max(sy1, sy2);
    float dLeft = std::min(dx1, dx2), dRight = std::max(dx1, dx2);
    float dTop = std::min(dy1, dy2), dBottom = std::max(dy1, dy2);
    // Shared edges still count as inside, so two equal rectangles give 1. The wider test below
    // also gives 2 when the destination lies within the source.
    if (sLeft >= dLeft && sRight <= dRight && sTop >= dTop && sBottom <= dBottom)
        return 1;
    if (sLeft <= dRight && sRight >= dLeft && sTop <= dBottom && sBottom >= dTop)
        return 2;
    return 0;
}

int32_t Command_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                    float x3, float y3)
{
    const float corners[4][2] = {{sx1, sy1}, {sx2, sy1}, {sx2, sy2}, {sx1, sy2}};
    int32_t inside = 0;
    // The triangle's open edge counts here too: for corners (0, 0), (8, 0), (0, 8) and the
    // rectangle (0, 0) - (4, 4), the corner (4, 4) has u + t = 1 and is outside, so the answer is
    // 2.
    for (const auto& corner : corners)
        inside += InTriangle(corner[0], corner[1], x1, y1, x2, y2, x3, y3) ? 1 : 0;
    return inside == 4 ? 1 : (inside > 0 ? 2 : 0);
}

int32_t Command_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float radius)
{
    // Clamping the centre to the rectangle gives its nearest point, which is the centre itself
    // when that lies inside. This relies on ordered corners.
    float nearestX = std::min(std::max(sx1, cx), sx2);
    float nearestY = std::min(std::max(sy1, cy), sy2);
    float radiusSquared = radius * radius;
    if (SquaredLength(nearestX - cx, nearestY - cy) > radiusSquared)
        return 0;
    // A circle is convex, so four corners within it mean the whole rectangle is. For 0 to 10 on
    // both axes, centre (13, 5) and radius 4, the nearest point is 3 away but the corner (0, 0) is
    // beyond the radius, giving 2.
    const float corners[4][2] = {{sx1, sy1}, {sx2, sy1}, {sx2, sy2}, {sx1, sy2}};
    for (const auto& corner : corners)
        if (SquaredLength(corner[0] - cx, corner[1] - cy) > radiusSquared)
            return 2;
    return 1;
}
