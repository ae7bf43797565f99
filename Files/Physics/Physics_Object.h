// The body of an instance: one library body with the instance as its user
// data, the offset between body origin and instance, the body's position
// before the last step, the instance's collision category and the
// instance's fixture ids. The instance owns it (CInstance::physicsObject).
#pragma once

#include <box2d/b2_body.h>

#include <cstdint>
#include <utility>
#include <vector>

class CInstance;
class CPhysicsWorld;
class b2Fixture;

/// The instance a body was made for (null for none).
inline CInstance* Physics_BodyInstance(const b2Body* body)
{
    // The library offers its user data through non-const bodies only.
    return reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

class CPhysicsObject
{
public:
    /// An object for a body just made in `world` (offset in pixels); its
    /// previous position is the body's position.
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t categorySlot, float offsetX, float offsetY);
    /// Destroys the body (with its joints) in the world it was made in,
    /// unless that world has let it go already.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    /// Maps the next fixture id to the fixture (when it belongs to the
    /// body) and answers the id; ids are never reused.
    int32_t AddFixture(b2Fixture* fixture);
    /// Maps one more fixture to an id already given (a chain's edges).
    void AddFixtureTo(int32_t id, b2Fixture* fixture);
    /// The fixture with this id (a chain's lead edge), or null.
    b2Fixture* FindFixture(int32_t id) const;
    /// Destroys the fixture with this id (every edge of a chain; their
    /// pending contacts are not dispatched); false for an unknown id. The
    /// body stays.
    bool RemoveFixture(int32_t id);

    /// Moves the body to (x, y) metres, keeping its angle, and wakes it.
    void SetPosition(float x, float y);
    /// Turns the body to `degrees` (the body angle: clockwise), keeping its
    /// place, and wakes it.
    void SetRotation(float degrees);
    void SetAngle(float radians);
    /// A static body given a non-zero velocity becomes kinematic first;
    /// a static body keeps none. The body is woken.
    void SetLinearVelocity(float vx, float vy);
    /// Degrees per second; static bodies keep 0. The body is woken.
    void SetAngularVelocity(float degreesPerSecond);
    void SetAngularVelocityRadians(float radiansPerSecond);

    // Forces and impulses act on dynamic bodies only and wake them. Points
    // are world points in metres (body points for the local forms, whose
    // vectors are in body axes too).
    void ApplyForce(float pointX, float pointY, float forceX, float forceY);
    void ApplyImpulse(float pointX, float pointY, float impulseX, float impulseY);
    void ApplyLocalForce(float pointX, float pointY, float forceX, float forceY);
    void ApplyLocalImpulse(float pointX, float pointY, float impulseX, float impulseY);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);
    /// Mass (kg), centre (body metres) and rotational inertia about the
    /// body origin; refused (reported) where the library would assert.
    void SetMassData(float mass, float centreX, float centreY, float inertia);

    /// A fixture's values; 0 for an unknown id.
    float GetFriction(int32_t id) const;
    float GetDensity(int32_t id) const;
    float GetRestitution(int32_t id) const;
    /// Unknown ids are ignored (a chain's edges all change). A new density
    /// recomputes the body's mass.
    void SetFriction(int32_t id, float value);
    void SetDensity(int32_t id, float value);
    void SetRestitution(int32_t id, float value);

    /// Draws the body's circle and polygon fixtures and its joints in the
    /// current draw colour; `factor` turns metres into pixels (1 / scale).
    void DebugDraw(float factor) const;
    /// Circles around the body's origin, polygons as lines; edges and
    /// chains draw nothing.
    void DrawShapes(float factor) const;
    /// A revolute joint's anchor as a cross of 4 pixels, a prismatic one's
    /// line to the body, a distance joint's line between its anchors, a
    /// pulley's line to its ground anchor and between the ground anchors;
    /// other kinds draw nothing.
    void DrawJoints(float factor) const;

    /// Called by the world it was made in when that world goes first: the
    /// object keeps no body and no world from then on.
    void Detach();

    b2Body* body = nullptr;
    CPhysicsWorld* world = nullptr;           // the world the body lives in (null once detached)
    float offsetX = 0.0f, offsetY = 0.0f;     // pixels, in the body's frame
    float previousX = 0.0f, previousY = 0.0f; // metres, before the last step
    int32_t categorySlot = -1;
    int32_t fixtureCount = 0; // the id the next fixture gets

private:
    std::vector<std::pair<int32_t, b2Fixture*>> m_fixtures;
};
