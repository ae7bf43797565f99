/*
 * Draws physics shapes and joints through the GR_Draw calls, by two routes. For a whole world,
 * DrawDebug sets the flags for one pass and Box2D calls back into the renderer, which sets a
 * colour before what it draws. For a single object, DebugDraw walks the body's own fixture and
 * joint lists and draws in whatever colour is current. Both routes multiply metres by a pixel
 * factor, which the renderer derives from the world's scale and the object receives as an
 * argument.
 */
#include "Files/Physics/Draw/Physics_Debug.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_pulley_joint.h>
#include <box2d/b2_world.h>

#include <cmath>

namespace {

// The length of the axes of a drawn frame, in metres.
constexpr float TRANSFORM_AXIS = 0.4f;
// Half the size of the cross that marks a revolute joint, in pixels.
constexpr float REVOLUTE_MARK = 2.0f;

int32_t Component(float value)
{
    return static_cast<int32_t>(value * 256.0f) & 0xFF;
}

// A circle of `radius` about (x, y), both in metres, drawn in pixels
// (`factor` per metre); outlined or filled.
void Circle(float x, float y, float radius, float factor, bool outline)
{
    // The ellipse is given by the corners of its box. Centre (2, 3), radius 1 and factor 20 give
    // (20, 40) to (60, 80).
    GR_Draw_Ellipse((x - radius) * factor, (y - radius) * factor, (x + radius) * factor, (y + radius) * factor,
                    outline ? 1 : 0);
}

} // namespace

uint32_t Physics_DebugFlags(int32_t scriptFlags)
{
    // Translated bit by bit, so the script's values need not match Box2D's, and bits not tested
    // here are dropped.
    uint32_t flags = 0;
    if ((scriptFlags & PHYSICS_DEBUG_SHAPES) != 0)
        flags |= b2Draw::e_shapeBit;
    if ((scriptFlags & PHYSICS_DEBUG_JOINTS) != 0)
        flags |= b2Draw::e_jointBit;
    if ((scriptFlags & PHYSICS_DEBUG_AABB) != 0)
        flags |= b2Draw::e_aabbBit;
    if ((scriptFlags & PHYSICS_DEBUG_COLLISION_PAIRS) != 0)
        flags |= b2Draw::e_pairBit;
    if ((scriptFlags & PHYSICS_DEBUG_COMS) != 0)
        flags |= b2Draw::e_centerOfMassBit;
    return flags;
}

uint32_t Physics_DebugColour(const b2Color& colour)
{
    return GR_MakeColour(Component(colour.r), Component(colour.g), Component(colour.b));
}

// ---------------------------------------------------------------------------
// The renderer
// ---------------------------------------------------------------------------

float CPhysicsDebugRender::Factor() const
{
    // The scale is in metres per pixel and must not be 0; 0.05 gives 20 pixels per metre.
    return static_cast<float>(1.0 / m_world->scale);
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    GR_Draw_SetColour(Physics_DebugColour(colour));
    const float f = Factor();
    for (int32 i = 0; i < count; i++) {
        const b2Vec2& a = vertices[i];
        // The last vertex joins back to the first: 4 vertices give the edges 0-1, 1-2, 2-3 and
        // 3-0.
        const b2Vec2& b = vertices[i + 1 < count ? i + 1 : 0];
        GR_Draw_Line(a.x * f, a.y * f, b.x * f, b.y * f);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    GR_Draw_SetColour(Physics_DebugColour(colour));
    if (count < 3)
        return;
    const float f = Factor();
    // A fan around vertex 0: 4 vertices give the triangles 0, 1, 2 and 0, 2, 3. This covers the
    // shape exactly only when it is convex, as Box2D's polygon shapes are.
    for (int32 i = 1; i + 1 < count; i++) {
        GR_Draw_Triangle(vertices[0].x * f, vertices[0].y * f, vertices[i].x * f, vertices[i].y * f,
                         vertices[i + 1].x * f, vertices[i + 1].y * f, 0);
    }
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    GR_Draw_SetColour(Physics_DebugColour(colour));
    Circle(centre.x, centre.y, radius, Factor(), true);
}

// The unnamed parameter is the circle's axis. It is not drawn, so the body's rotation does not
// show on a filled circle.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour)
{
    GR_Draw_SetColour(Physics_DebugColour(colour));
    Circle(centre.x, centre.y, radius, Factor(), false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    GR_Draw_SetColour(Physics_DebugColour(colour));
    const float f = Factor();
    GR_Draw_Line(p1.x * f, p1.y * f, p2.x * f, p2.y * f);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& transform)
{
    const float f = Factor();
    const b2Vec2& p = transform.p;
    // q holds the cosine and sine of the angle, so these are the turned unit axes. Without
    // rotation they end at p + (0.4, 0) and p + (0, 0.4).
    b2Vec2 xAxis = p + TRANSFORM_AXIS * b2Vec2(transform.q.c, transform.q.s);
    b2Vec2 yAxis = p + TRANSFORM_AXIS * b2Vec2(-transform.q.s, transform.q.c);
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Line(p.x * f, p.y * f, xAxis.x * f, xAxis.y * f);
    GR_Draw_SetColour(0xFF0000);
    GR_Draw_Line(p.x * f, p.y * f, yAxis.x * f, yAxis.y * f);
}

// Box2D declares this pure virtual, so it has to be defined even though points draw nothing.
void CPhysicsDebugRender::DrawPoint(const b2Vec2&, float, const b2Color&) {}

void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const PhysicsParticleColour* colours,
                                        int32_t count)
{
    const float f = Factor();
    // The centres and colours run in parallel and must both hold at least count entries; the
    // radius is shared.
    for (int32_t i = 0; i < count; i++) {
        GR_Draw_SetColour(GR_MakeColour(colours[i].r, colours[i].g, colours[i].b));
        Circle(centres[i].x, centres[i].y, radius, f, true);
    }
}

CPhysicsDebugRender* CPhysicsWorld::DebugRender()
{
    // Made on first use. Box2D keeps only the raw pointer and does not own it, so the renderer has
    // to stay alive for as long as the world may draw.
    if (m_debugRender == nullptr) {
        m_debugRender = std::make_unique<CPhysicsDebugRender>(this);
        m_world->SetDebugDraw(m_debugRender.get());
    }
    return static_cast<CPhysicsDebugRender*>(m_debugRender.get());
}

void CPhysicsWorld::DrawDebug(int32_t scriptFlags)
{
    CPhysicsDebugRender* render = DebugRender();
    // The flags hold for this one pass. Clearing them afterwards makes any other DebugDraw of the
    // world draw nothing until flags are set again.
    render->SetFlags(Physics_DebugFlags(scriptFlags));
    m_world->DebugDraw();
    render->SetFlags(0);
}

// ---------------------------------------------------------------------------
// One instance's body
// ---------------------------------------------------------------------------

void CPhysicsObject::DebugDraw(float factor) const
{
    DrawShapes(factor);
    DrawJoints(factor);
}

void CPhysicsObject::DrawShapes(float factor) const
{
    if (body == nullptr)
        return;
    const b2Vec2& position = body->GetPosition();
    // A body can carry several fixtures. Circles and polygons are drawn; edge and chain shapes
    // leave no mark.
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            // Around the body's origin: the circle's own offset is not drawn.
            Circle(position.x, position.y, shape->m_radius, factor, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const b2Transform& transform = body->GetTransform();
            for (int32_t i = 0; i < polygon->m_count; i++) {
                // The vertices are relative to the body, and b2Mul turns and then shifts them into
                // the world. Vertex (1, 0) on a body at (5, 5) turned by 90 degrees lands on (5,
                // 6), which is pixel (100, 120) at factor 20.
                b2Vec2 a = b2Mul(transform, polygon->m_vertices[i]);
                b2Vec2 b = b2Mul(transform, polygon->m_vertices[i + 1 < polygon->m_count ? i + 1 : 0]);
                GR_Draw_Line(a.x * factor, a.y * factor, b.x * factor, b.y * factor);
            }
        }
    }
}

void CPhysicsObject::DrawJoints(float factor) const
{
    if (body == nullptr)
        return;
    // Box2D lists a joint with both of its bodies, so drawing both objects goes through the same
    // joint twice.
    for (const b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        b2Joint* joint = edge->joint;
        // A rope is a distance joint to the library, and draws nothing.
        const CPhysicsJoint* wrapper = Joint_FindByB2Joint(joint);
        // A joint for which no wrapper is found is still drawn, by its Box2D type.
        if (wrapper != nullptr && wrapper->kind == JOINT_ROPE)
            continue;
        // The anchors come in world metres and are scaled here once, so the cases below work in
        // pixels.
        b2Vec2 a = factor * joint->GetAnchorA();
        b2Vec2 b = factor * joint->GetAnchorB();
        switch (joint->GetType()) {
        case e_revoluteJoint:
            // The mark is added after scaling, so the cross stays 4 pixels wide at any factor.
            GR_Draw_Line(a.x - REVOLUTE_MARK, a.y - REVOLUTE_MARK, a.x + REVOLUTE_MARK, a.y + REVOLUTE_MARK);
            GR_Draw_Line(a.x - REVOLUTE_MARK, a.y + REVOLUTE_MARK, a.x + REVOLUTE_MARK, a.y - REVOLUTE_MARK);
            break;
        // The line runs to the origin of the body being drawn, so the joint's two bodies give
        // different lines.
        case e_prismaticJoint: {
            b2Vec2 p = factor * body->GetPosition();
            GR_Draw_Line(a.x, a.y, p.x, p.y);
            break;
        }
        case e_distanceJoint:
            GR_Draw_Line(a.x, a.y, b.x, b.y);
            break;
        case e_pulleyJoint: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            b2Vec2 groundA = factor * pulley->GetGroundAnchorA();
            b2Vec2 groundB = factor * pulley->GetGroundAnchorB();
            // Only this body's side of the rope is drawn, from its anchor to the matching ground
            // anchor. The other side appears when the other body is drawn, while the line between
            // the ground anchors comes with either.
            if (joint->GetBodyA() == body)
                GR_Draw_Line(a.x, a.y, groundA.x, groundA.y);
            else
                GR_Draw_Line(b.x, b.y, groundB.x, groundB.y);
            GR_Draw_Line(groundA.x, groundA.y, groundB.x, groundB.y);
            break;
        }
        // Other joint types draw nothing.
        default:
            break;
        }
    }
}
