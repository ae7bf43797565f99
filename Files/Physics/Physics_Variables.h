// The physics module's side of the phy_ built-in variables: a body's
// reading and the setters, the world's scale and the contacts of the
// collision being dispatched. The built-in variables call them through the
// record, which starts with the null routines (no physics module) and which
// Physics_InstallServices fills.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

/// A physics body as the phy_ variables read it, in the world's units
/// (metres, radians, seconds, kilograms).
struct PhysicsBodyReading
{
    float angle = 0.0f;
    float x = 0.0f, y = 0.0f;
    float angularVelocity = 0.0f;
    float linearVelocityX = 0.0f, linearVelocityY = 0.0f;
    float angularDamping = 0.0f, linearDamping = 0.0f;
    bool bullet = false;
    bool fixedRotation = false;
    bool active = false;
    bool awake = false;
    int32_t type = 0; // 0 static, 1 kinematic, 2 dynamic
    float mass = 0.0f;
    float inertia = 0.0f;                           // about the centre of mass
    float localCentreX = 0.0f, localCentreY = 0.0f; // centre of mass in body coordinates
    float worldCentreX = 0.0f, worldCentreY = 0.0f;
    float previousX = 0.0f, previousY = 0.0f; // the position the physics object last recorded
};

// No physics module: no body can be read (every body variable fails, as
// for an instance without a body), the scale is 1, the setters are never
// reached, no instance takes part in a collision (phy_collision_points
// reads 0, the point and normal reads fail).
bool NullPhysicsVariable_ReadBody(CPhysicsObject* body, PhysicsBodyReading* out);
float NullPhysicsVariable_WorldScale(CPhysicsWorld* world);
void NullPhysicsVariable_SetFloat(CPhysicsObject* body, float value);
void NullPhysicsVariable_SetPair(CPhysicsObject* body, float x, float y);
void NullPhysicsVariable_SetFlag(CPhysicsObject* body, bool on);
int32_t NullPhysicsVariable_CollisionPointCount(CPhysicsWorld* world, CInstance* instance);
bool NullPhysicsVariable_CollisionVector(CPhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y);

/// The physics world's side of the phy_ variables, installed by the physics
/// module; a record starts with the null routines above.
struct PhysicsVariableServicesRecord
{
    bool (*readBody)(CPhysicsObject* body, PhysicsBodyReading* out) = NullPhysicsVariable_ReadBody;
    /// The world's scale in metres per pixel.
    float (*worldScale)(CPhysicsWorld* world) = NullPhysicsVariable_WorldScale;
    /// Keeps the position, takes the angle, wakes the body.
    void (*setRotation)(CPhysicsObject* body, float radians) = NullPhysicsVariable_SetFloat;
    void (*setPosition)(CPhysicsObject* body, float x, float y) = NullPhysicsVariable_SetPair;
    /// Stored unless the body is static; wakes the body.
    void (*setAngularVelocity)(CPhysicsObject* body, float radiansPerSecond) = NullPhysicsVariable_SetFloat;
    void (*setLinearVelocity)(CPhysicsObject* body, float x, float y) = NullPhysicsVariable_SetPair;
    void (*setAngularDamping)(CPhysicsObject* body, float damping) = NullPhysicsVariable_SetFloat;
    void (*setLinearDamping)(CPhysicsObject* body, float damping) = NullPhysicsVariable_SetFloat;
    void (*setBullet)(CPhysicsObject* body, bool on) = NullPhysicsVariable_SetFlag;
    void (*setFixedRotation)(CPhysicsObject* body, bool on) = NullPhysicsVariable_SetFlag;
    void (*setActive)(CPhysicsObject* body, bool on) = NullPhysicsVariable_SetFlag;
    /// Contact points of the collision being dispatched to `instance` (0
    /// when it takes no part in it).
    int32_t (*collisionPointCount)(CPhysicsWorld* world, CInstance* instance) = NullPhysicsVariable_CollisionPointCount;
    /// Contact point n in pixels; false unless `instance` takes part.
    bool (*collisionPoint)(CPhysicsWorld* world, CInstance* instance, int32_t n, float* x,
                           float* y) = NullPhysicsVariable_CollisionVector;
    /// World normal of the manifold holding point n; false as above.
    bool (*collisionNormal)(CPhysicsWorld* world, CInstance* instance, int32_t n, float* x,
                            float* y) = NullPhysicsVariable_CollisionVector;
};
extern PhysicsVariableServicesRecord PhysicsVariableServices;
