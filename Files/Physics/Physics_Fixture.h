// Fixture definitions: the template a fixture is made from (shape,
// material values, collision group, sensor flag and the values of a body
// that the first fixture of an instance makes), and the collision filter
// every library fixture carries.
#pragma once

#include <box2d/b2_fixture.h>
#include <box2d/b2_math.h>
#include <box2d/b2_shape.h>

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;

/// The collision filter of one library fixture, kept in the fixture's user
/// data. The library's own filter holds 16 category bits; this one holds
/// the 32 that the world's collision categories need, and the world's
/// contact filter decides with it (CPhysicsWorld).
struct PhysicsFixtureFilter
{
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;
    int16_t group = 0;
};

/// The filter of a library fixture (null for a fixture the engine did not
/// make).
inline PhysicsFixtureFilter* Physics_FixtureFilter(const b2Fixture* fixture)
{
    return reinterpret_cast<PhysicsFixtureFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

/// The most points a polygon shape takes.
constexpr int32_t FIXTURE_POLYGON_POINTS = 8;

/// A fixture definition. Binding it (CPhysicsWorld::BindFixture) copies it
/// into a library fixture, so it may be changed or deleted afterwards.
class CPhysicsFixture
{
public:
    CPhysicsFixture();
    ~CPhysicsFixture();
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    /// A circle centred on the body origin (radius in metres).
    void SetCircleShape(float radius);
    /// A box centred on the body origin (half sizes in metres).
    void SetBoxShape(float halfWidth, float halfHeight);
    /// An empty polygon whose points come from AddPoint.
    void SetPolygonShape();
    /// Appends a polygon point (metres); false, with nothing added, for a
    /// shape that is no polygon or a polygon that has 8 points already.
    bool AddPoint(float x, float y);
    /// Builds a polygon from its points before a binding. False when the
    /// shape cannot be bound: fewer than 3 points (the fatal error "Too few
    /// vertices in polygon shape fixture for <object>") or points the
    /// library refuses (reported as its failed assertion, non-fatal).
    bool FinishShape(const CInstance* instance);

    /// The shape the fixture gets, or null when none was chosen.
    const b2Shape* Shape() const { return m_shape.get(); }
    /// The library definition of a fixture made from this one (its user
    /// data and filter are the binding's to fill).
    b2FixtureDef LibraryDef() const;
    const std::vector<b2Vec2>& Points() const { return m_points; }

    float linearDamping = 0.0f; // body values, used when the binding makes the body
    float angularDamping = 0.0f;
    bool awake = true;
    bool kinematic = false; // a new body with density 0 is kinematic instead of static
    int32_t id = 0;

    float density = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
    bool sensor = false;
    PhysicsFixtureFilter filter; // category and mask are replaced at every binding

private:
    void Replace(b2Shape* shape);

    std::unique_ptr<b2Shape> m_shape;
    bool m_polygon = false;
    std::vector<b2Vec2> m_points;
};
