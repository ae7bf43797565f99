/*
 * Tests values and shapes ahead of physics library calls and reports the first condition that
 * fails as text. Most checks go through Physics_Require, which hands the condition to the handler
 * and returns it, so callers can chain checks and stop at the first failure. The polygon check
 * only returns the failing expression and leaves reporting to its caller. The mass checks repeat
 * the library's own sums in the same order, so that rounding leads to the same verdict.
 */
#include "Files/Physics/Physics_Assert.h"

#include "Files/Code/Code_Error.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_settings.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdio>

namespace {

// A longer message is cut to fit by snprintf, which still ends it with a null.
constexpr int32_t HANDLER_TEXT_SIZE = 1024;
constexpr int32_t CONTEXT_TEXT_SIZE = 256;

// The context text reported after the expression; nothing sets it, so it
// stays empty, and every report ends in a space.
char g_context[CONTEXT_TEXT_SIZE] = "";

// False for NaN and for both infinities.
bool Finite(float value)
{
    return std::isfinite(value);
}

// The area b2PolygonShape's mass and centroid computations find: a fan of
// triangles from the first vertex, summed in the library's order.
float PolygonArea(const b2Vec2* vertices, int32_t count)
{
    b2Vec2 s = vertices[0];
    float area = 0.0f;
    // The first and last rounds add zero, since one edge is then the zero vector. The result is
    // signed, positive for counter-clockwise points: the unit square (0,0), (1,0), (1,1), (0,1)
    // sums 0.5 + 0.5 = 1.
    for (int32_t i = 0; i < count; i++) {
        b2Vec2 e1 = vertices[i] - s;
        b2Vec2 e2 = (i + 1 < count ? vertices[i + 1] : vertices[0]) - s;
        area += 0.5f * b2Cross(e1, e2);
    }
    return area;
}

// A shape's mass as b2Shape::ComputeMass gives it, or false (reported)
// when the library would assert on it.
bool ShapeMass(const b2Shape* shape, float density, b2MassData* out)
{
    if (shape->GetType() == b2Shape::e_polygon) {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        // The count is tested first, as PolygonArea reads vertex 0 without looking at the count.
        // Shapes other than polygons go straight to ComputeMass.
        if (!Physics_Require(polygon->m_count >= 3, "m_count >= 3") ||
            !Physics_Require(PolygonArea(polygon->m_vertices, polygon->m_count) > b2_epsilon, "area > b2_epsilon"))
            return false;
    }
    shape->ComputeMass(out, density);
    return true;
}

} // namespace

void Physics_InitAssertHandler()
{
    g_context[0] = '\0';
}

void Physics_AssertHandler(bool condition, const char* expression)
{
    if (condition)
        return;
    char text[HANDLER_TEXT_SIZE];
    // With the context empty, a failed "m_count >= 3" is reported as "m_count >= 3 ", trailing
    // space included.
    std::snprintf(text, sizeof text, "%s %s", expression, g_context);
    ReportError(text, false);
}

bool Physics_Require(bool condition, const char* expression)
{
    Physics_AssertHandler(condition, expression);
    return condition;
}

bool Physics_RequireUnlocked(const b2World* world)
{
    // A null world fails under the same text as a locked one, and is tested first so that IsLocked
    // is not called on it.
    return Physics_Require(world != nullptr && !world->IsLocked(), "IsLocked() == false");
}

bool Physics_RequireBodyDef(const b2BodyDef& def)
{
    // The chain stops at the first failure, so a definition with several bad values gives one
    // report. The dampings need both tests, since positive infinity passes >= 0.
    return Physics_Require(def.position.IsValid(), "bd->position.IsValid()") &&
           Physics_Require(def.linearVelocity.IsValid(), "bd->linearVelocity.IsValid()") &&
           Physics_Require(Finite(def.angle), "b2IsValid(bd->angle)") &&
           Physics_Require(Finite(def.angularVelocity), "b2IsValid(bd->angularVelocity)") &&
           Physics_Require(Finite(def.angularDamping) && def.angularDamping >= 0.0f,
                           "b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f") &&
           Physics_Require(Finite(def.linearDamping) && def.linearDamping >= 0.0f,
                           "b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f");
}

const char* Physics_PolygonProblem(const b2Vec2* points, int32_t count)
{
    // The upper limit also keeps the fixed arrays below within bounds.
    if (count < 3 || count > b2_maxPolygonVertices)
        return "3 <= count && count <= b2_maxPolygonVertices";
    for (int32_t i = 0; i < count; i++) {
        if (!points[i].IsValid())
            return "v.IsValid()";
    }

    // Points closer than half the linear slop to an earlier one are welded.
    b2Vec2 welded[b2_maxPolygonVertices];
    int32_t n = 0;
    for (int32_t i = 0; i < count; i++) {
        bool unique = true;
        for (int32_t j = 0; j < n; j++) {
            // Squared distances are compared, and only with points already kept. At a slop of
            // 0.005 the limit is 0.0025: of points at 0, 0.002 and 0.004 on a line, the second is
            // dropped and the third stays, being 0.004 from the first.
            if (b2DistanceSquared(points[i], welded[j]) < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop)) {
                unique = false;
                break;
            }
        }
        if (unique)
            welded[n++] = points[i];
    }
    if (n < 3)
        return "polygon is degenerate";

    // The gift-wrapping hull, from the right-most point (lowest y on ties).
    int32_t i0 = 0;
    float x0 = welded[0].x;
    for (int32_t i = 1; i < n; i++) {
        float x = welded[i].x;
        // An extreme point is certain to be a corner of the hull, so the walk can start there and
        // end on returning to it.
        if (x > x0 || (x == x0 && welded[i].y < welded[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    int32_t hull[b2_maxPolygonVertices];
    int32_t m = 0;
    int32_t ih = i0;
    for (;;) {
        // Must come before the write: it keeps `hull` in bounds if the walk fails to return to its
        // start.
        if (m >= b2_maxPolygonVertices)
            return "m < b2_maxPolygonVertices";
        hull[m] = ih;
        int32_t ie = 0;
        for (int32_t j = 1; j < n; j++) {
            // The candidate may not be the current point itself, so the next index replaces it
            // without a comparison.
            if (ie == ih) {
                ie = j;
                continue;
            }
            b2Vec2 r = welded[ie] - welded[hull[m]];
            b2Vec2 v = welded[j] - welded[hull[m]];
            float c = b2Cross(r, v);
            // A negative cross product puts j clockwise of the candidate edge, so j takes over.
            // The hull thus runs counter-clockwise, which makes the area below positive.
            if (c < 0.0f)
                ie = j;
            // Of points in one direction the farthest wins, so points in the middle of an edge are
            // left out.
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
                ie = j;
        }
        m++;
        ih = ie;
        if (ie == i0)
            break;
    }
    // Points on one line end here: (0,0), (1,0), (2,0) give a hull of just the two ends.
    if (m < 3)
        return "polygon is degenerate";

    b2Vec2 vertices[b2_maxPolygonVertices];
    for (int32_t i = 0; i < m; i++)
        vertices[i] = welded[hull[i]];
    for (int32_t i = 0; i < m; i++) {
        b2Vec2 edge = vertices[i + 1 < m ? i + 1 : 0] - vertices[i];
        // Written as a negated "greater than" so that a NaN length fails too.
        if (!(edge.LengthSquared() > b2_epsilon * b2_epsilon))
            return "edge.LengthSquared() > b2_epsilon * b2_epsilon";
    }
    if (!(PolygonArea(vertices, m) > b2_epsilon))
        return "area > b2_epsilon";
    return nullptr;
}

bool Physics_RequireMassReset(const b2Body* body, b2BodyType type, const PhysicsMassChange& change)
{
    if (type != b2_dynamicBody)
        return true;
    // Summed as b2Body::ResetMassData does: a new fixture heads the list.
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    auto add = [&](const b2Shape* shape, float density) {
        // Fixtures without density add no mass, so their shapes are not checked either.
        if (density == 0.0f)
            return true;
        b2MassData data;
        if (!ShapeMass(shape, density, &data))
            return false;
        mass += data.mass;
        centre += data.mass * data.center;
        inertia += data.I;
        return true;
    };
    // The added shape is summed before the existing fixtures, because the order of float additions
    // affects the rounded result.
    if (change.addedShape != nullptr && !add(change.addedShape, change.addedDensity))
        return false;
    for (const b2Fixture* f = body != nullptr ? body->GetFixtureList() : nullptr; f != nullptr; f = f->GetNext()) {
        if (f == change.removed)
            continue;
        if (!add(f->GetShape(), f == change.changed ? change.changedDensity : f->GetDensity()))
            return false;
    }
    if (mass > 0.0f)
        centre *= 1.0f / mass;
    if (inertia > 0.0f && !change.fixedRotation) {
        // Moves the inertia from the body's origin to the centre of mass. Mass 2 centred at (3, 0)
        // with inertia 19 leaves 19 - 2 * 9 = 1 and passes; inertia 18 would leave 0 and be
        // reported.
        inertia -= mass * b2Dot(centre, centre);
        return Physics_Require(inertia > 0.0f, "m_I > 0.0f");
    }
    return true;
}

bool Physics_RequireMassData(const b2Body* body, const b2MassData& data)
{
    if (body->GetType() != b2_dynamicBody)
        return true;
    // A mass of zero or less counts as 1: mass 0, centre (2, 0) and inertia 3 give 3 - 1 * 4 = -1,
    // which is reported.
    float mass = data.mass <= 0.0f ? 1.0f : data.mass;
    if (data.I > 0.0f && !body->IsFixedRotation())
        return Physics_Require(data.I - mass * b2Dot(data.center, data.center) > 0.0f, "m_I > 0.0f");
    return true;
}
