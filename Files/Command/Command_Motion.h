// The commands behind the motion and collision built-ins: free-place tests,
// rule-driven moves of an instance (snap, wrap, random place, moving to
// contact or out of a collision, bouncing), distances, collision queries
// and the plain shape tests.
//
// Positions change through the instance's position setter and motion
// through its direction and speed setters, so the other motion fields and
// the bounding box follow. A place test moves the instance and puts it
// back within the call. Angles are degrees, counter-clockwise on screen:
// one step in direction d is (cos d, -sin d). Main thread only.
#pragma once

#include <cstdint>

class CInstance;

// ---------------------------------------------------------------------------
// Place tests
// ---------------------------------------------------------------------------

/// The instance placed at (x, y) meets no usable solid instance.
bool Command_PlaceFree(CInstance* instance, float x, float y);
/// The instance placed at (x, y) meets no usable instance at all.
bool Command_PlaceEmpty(CInstance* instance, float x, float y);
/// The instance placed at (x, y) meets a usable instance of the target
/// (-3, an instance id or an object).
bool Command_PlaceMeeting(CInstance* instance, int32_t target, float x, float y);
/// x and y lie within 0.001 of multiples of the snaps (a snap of 0 or
/// less is not tested).
bool Command_PlaceSnapped(const CInstance* instance, float hSnap, float vSnap);
/// A usable instance of the target (-3, an id or an object) holds the
/// point in its precise mask.
bool Command_PositionMeeting(float x, float y, int32_t target);

/// place_free for compiled code.
bool PlaceFree(CInstance* instance, float x, float y);

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

/// Up to `attempts` random places in the room (on the snap grid when a
/// snap is above 0, the whole box inside the room when the instance has a
/// sprite or mask); the first free one is taken, else the instance stays.
void Command_MoveRandom(CInstance* instance, int32_t hSnap, int32_t vSnap, int32_t attempts = 100);
/// x and y to the nearest multiple of the snaps (halves to even); a snap of
/// 0 or less leaves that axis.
void Command_Snap(CInstance* instance, float hSnap, float vSnap);
/// Wraps the position round the room with `margin` pixels beyond each edge.
void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical, float margin);
/// Sets the motion towards the point at `speed` (direction 0 for the point
/// the instance stands on).
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed);
/// From a free place, one pixel at a time in `direction` while the next
/// place is free, at most `maxDistance` pixels rounded (1000 for 0 or
/// less). Free of solid instances, or of every instance with `all`. An
/// instance that is not free where it stands does not move.
void Command_MoveContact(CInstance* instance, float direction, float maxDistance, bool all);
/// While not free, one pixel at a time in `direction`, at most
/// `maxDistance` pixels rounded (1000 for 0 or less). True when the
/// instance ends free.
bool Command_MoveOutside(CInstance* instance, float direction, float maxDistance, bool all);
/// Bounces the instance off solid instances (every instance with `all`):
/// without `precise` by negating hspeed, vspeed or both, with it by
/// scanning directions 10 degrees apart on both sides of its motion.
void Command_Bounce(CInstance* instance, bool precise, bool all);

// ---------------------------------------------------------------------------
// Distances
// ---------------------------------------------------------------------------

/// Distance from the instance's bounding box to the point, 0 inside it.
double Command_DistanceToPoint(CInstance* instance, float x, float y);
/// Distance between the bounding boxes of `a` and `b` (0 when they
/// overlap); 1000000 when `a` is missing, is `b`, or is not usable.
float Command_InstanceDistance(CInstance* a, CInstance* b);
/// The smallest distance from `self` to an instance of the target (-2
/// other, -3 all, an object or an instance id); 1000000 when there is none
/// and for self.
float Command_DistanceToObject(CInstance* self, CInstance* other, int32_t target);

// ---------------------------------------------------------------------------
// Collision queries: the first usable instance of the target (-3 all, an
// instance id, else an object index) that passes the instance's own test
// of the shape, skipping `self` when `notMe` is set; null when none does.
// ---------------------------------------------------------------------------

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe);
/// The ellipse inscribed in the rectangle (x1, y1) - (x2, y2).
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notMe);

// ---------------------------------------------------------------------------
// Shape tests, in single precision. "Inside" answers are 0 (apart), 1
// (wholly inside) or 2 (overlapping or touching).
// ---------------------------------------------------------------------------

/// x1 <= px <= x2 and y1 <= py <= y2; the corners are not reordered.
bool Command_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2);
/// Barycentric test: a point on the edge opposite the first corner is
/// outside, the first corner itself inside; a flat triangle holds nothing.
bool Command_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
bool Command_PointInCircle(float px, float py, float cx, float cy, float radius);
/// Source rectangle against destination rectangle (corners in any order).
int32_t Command_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                     float dy2);
/// By the rectangle's four corners alone: 1 all inside the triangle, 2 some,
/// 0 none (even when the triangle lies inside the rectangle).
int32_t Command_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                    float x3, float y3);
/// The rectangle (sx1 <= sx2, sy1 <= sy2) against the circle.
int32_t Command_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float radius);
