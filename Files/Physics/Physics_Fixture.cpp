#include "Files/Physics/Physics_Fixture.h"

#include "Files/Code/Code_Error.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Assert.h"
#include "Platform/ObjectHash.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <cstdio>

CPhysicsFixture::CPhysicsFixture() = default;
CPhysicsFixture::~CPhysicsFixture() = default;

void CPhysicsFixture::Replace(b2Shape* shape)
{
    m_shape.reset(shape);
    m_polygon = false;
    m_points.clear();
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    auto* circle = new b2CircleShape;
    circle->m_radius = radius;
    Replace(circle);
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    auto* box = new b2PolygonShape;
    box->SetAsBox(halfWidth, halfHeight);
    Replace(box);
}

void CPhysicsFixture::SetPolygonShape()
{
    Replace(new b2PolygonShape);
    m_polygon = true;
    m_points.reserve(FIXTURE_POLYGON_POINTS);
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    if (!m_polygon || static_cast<int32_t>(m_points.size()) >= FIXTURE_POLYGON_POINTS)
        return false;
    m_points.push_back(b2Vec2(x, y));
    return true;
}

bool CPhysicsFixture::FinishShape(const CInstance* instance)
{
    if (!m_polygon)
        return true;
    auto count = static_cast<int32_t>(m_points.size());
    if (count < 3) {
        char text[512];
        std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s",
                      Object_GetName(instance != nullptr ? instance->objectIndex : -1));
        ReportError(text, true);
        return false;
    }
    // The library would end the process on points it cannot wrap.
    if (const char* problem = Physics_PolygonProblem(m_points.data(), count)) {
        Physics_AssertHandler(false, problem);
        return false;
    }
    static_cast<b2PolygonShape*>(m_shape.get())->Set(m_points.data(), count);
    return true;
}

b2FixtureDef CPhysicsFixture::LibraryDef() const
{
    b2FixtureDef def;
    def.shape = m_shape.get();
    def.friction = friction;
    def.restitution = restitution;
    def.density = density;
    def.isSensor = sensor;
    def.filter.groupIndex = filter.group;
    return def;
}
