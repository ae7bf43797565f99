// The physics body of an instance, as its object's physics settings ask
// for it. We build the fixture here; the room's physics world makes the
// body from it through the services that the physics module installs.
#pragma once

#include "Files/Object/Object_Class.h"

#include <cstdint>
#include <vector>

class CInstance;
class CPhysicsObject;
class CRoom;

/// Physics shapes of an object.
constexpr int32_t PHYSICS_SHAPE_CIRCLE = 0;
constexpr int32_t PHYSICS_SHAPE_BOX = 1;
constexpr int32_t PHYSICS_SHAPE_POLYGON = 2;

/// One fixture for an instance's body, in the world's units.
struct PhysicsBodyRequest
{
    bool circle = false;
    float radius = 0.0f;                  // circle, in metres
    std::vector<ShapePoint> points;       // polygon, in metres, in the order to add them
    float offsetX = 0.0f, offsetY = 0.0f; // body offset (0 for polygons)
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool sensor = false;
    int32_t collisionGroup = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    bool awake = false;
    bool kinematic = false;
};

/// Builds the fixture from the object's shape and settings, the
/// instance's scales and the world's scale (metres per pixel). A circle
/// needs two shape points: with fewer, "Corrupt shape data for <object>"
/// is reported (non-fatal) and the answer is false. A circle whose scales
/// differ is reported too and built unscaled.
bool Instance_BuildPhysicsBody(const CInstance& instance, const CObject& object, float metresPerPixel,
                               PhysicsBodyRequest* request);

/// Without the physics module no room has a world: false.
bool NullInstancePhysics_WorldScale(CRoom* room, float* metresPerPixel);
/// Without the physics module no body is made.
void NullInstancePhysics_Bind(CRoom* room, CInstance* instance, const PhysicsBodyRequest& request);
/// Without the physics module no instance has a body: nothing to free.
void NullInstancePhysics_FreeBody(CPhysicsObject* body);

/// What an instance's body asks of the physics module above it
/// (Physics_InstallServices fills it).
struct InstancePhysicsServicesRecord
{
    /// The scale (metres per pixel) of the room's physics world, which
    /// physics_world_create may have changed; false when the room has none.
    bool (*worldScale)(CRoom* room, float* metresPerPixel) = NullInstancePhysics_WorldScale;
    /// The physics world's side of CInstance::CreatePhysicsBody: makes the
    /// instance's body in the room's world, or adds the fixture to the body
    /// it has.
    void (*bind)(CRoom* room, CInstance* instance, const PhysicsBodyRequest& request) = NullInstancePhysics_Bind;
    /// Deletes an instance's physics object with its body.
    void (*freeBody)(CPhysicsObject* body) = NullInstancePhysics_FreeBody;
};
extern InstancePhysicsServicesRecord InstancePhysicsServices;
