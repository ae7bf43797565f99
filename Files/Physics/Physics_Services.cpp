/*
 * Connects the instance, room and variable code to the physics classes by filling three global
 * service tables with functions. Calls through those tables end up here and are passed on to a
 * world, a physics object or its Box2D body. Physics_Init must run before anything relies on these
 * entries, since it is what installs them. Once that is done, the per-step entry point advances
 * just the current room's world.
 */
#include "Files/Physics/Physics_Services.h"

#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Physics.h"
#include "Files/Physics/Physics_Assert.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_Variables.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Physics.h"

#include <box2d/b2_world.h>

namespace {

// The body of a new instance of a physics object: a temporary fixture
// definition (its id drawn from the scripts' counter, the registry left
// alone) filled from the object's settings and bound.
void BindInstanceBody(CRoom* room, CInstance* instance, const PhysicsBodyRequest& request)
{
    // Leaving before an id is taken means a room without physics uses up none of the scripts'
    // counter, and the instance simply gets no body.
    if (room == nullptr || room->world == nullptr)
        return;
    CPhysicsFixture fixture;
    fixture.id = Fixture_TakeId();
    // A circle needs just its radius and ignores the request's points; otherwise the points are
    // added in the order given.
    if (request.circle) {
        fixture.SetCircleShape(request.radius);
    } else {
        fixture.SetPolygonShape();
        for (const ShapePoint& point : request.points)
            fixture.AddPoint(point.x, point.y);
    }
    fixture.density = request.density;
    fixture.friction = request.friction;
    fixture.restitution = request.restitution;
    fixture.sensor = request.sensor;
    // The group is held in 16 bits, so it has to lie between -32768 and 32767 to keep its value.
    fixture.filter.group = static_cast<int16_t>(request.collisionGroup);
    fixture.linearDamping = request.linearDamping;
    fixture.angularDamping = request.angularDamping;
    fixture.awake = request.awake;
    fixture.kinematic = request.kinematic;
    // Binding comes last because it works from the finished definition. The offsets belong to this
    // binding and are not stored in the fixture beforehand.
    room->world->BindFixture(fixture, instance, request.offsetX, request.offsetY);
}

bool ReadBody(CPhysicsObject* object, PhysicsBodyReading* out)
{
    // On false nothing in `out` has been written, so the caller must not read it.
    const b2Body* body = object->body;
    if (body == nullptr)
        return false;
    out->angle = body->GetAngle();
    // Position is the body's origin, while the linear velocity below is that of its centre of
    // mass. Both are in library units, not pixels.
    out->x = body->GetPosition().x;
    out->y = body->GetPosition().y;
    out->angularVelocity = body->GetAngularVelocity();
    out->linearVelocityX = body->GetLinearVelocity().x;
    out->linearVelocityY = body->GetLinearVelocity().y;
    out->angularDamping = body->GetAngularDamping();
    out->linearDamping = body->GetLinearDamping();
    out->bullet = body->IsBullet();
    out->fixedRotation = body->IsFixedRotation();
    out->active = body->IsEnabled();
    out->awake = body->IsAwake();
    // Dynamic gives 2, kinematic 1 and static 0.
    out->type = body->GetType() == b2_dynamicBody ? 2 : (body->GetType() == b2_kinematicBody ? 1 : 0);
    // Mass also moves the inertia to the centre of mass: with mass 2, local centre (3, 0) and a
    // library inertia of 20, the result is 20 - 2 × 9 = 2.
    out->mass = body->GetMass();
    // The library answers the inertia about the body origin.
    out->inertia = body->GetInertia() - body->GetMass() * b2Dot(body->GetLocalCenter(), body->GetLocalCenter());
    out->localCentreX = body->GetLocalCenter().x;
    out->localCentreY = body->GetLocalCenter().y;
    out->worldCentreX = body->GetWorldCenter().x;
    out->worldCentreY = body->GetWorldCenter().y;
    // The previous position is kept by the physics object, as the library body is not asked for
    // it.
    out->previousX = object->previousX;
    out->previousY = object->previousY;
    return true;
}

void SetFixedRotation(CPhysicsObject* object, bool on)
{
    b2Body* body = object->body;
    // The mass is computed anew, which the library asserts on.
    if (body == nullptr || !Physics_RequireMassReset(body, body->GetType(), PhysicsMassChange{.fixedRotation = on}))
        return;
    body->SetFixedRotation(on);
}

void SetActive(CPhysicsObject* object, bool on)
{
    b2Body* body = object->body;
    // Box2D forbids enabling or disabling a body while its world is locked in a step, because this
    // creates or destroys broad-phase proxies and contacts.
    if (body != nullptr && Physics_RequireUnlocked(body->GetWorld()))
        body->SetEnabled(on);
}

PhysicsVariableServicesRecord VariableServices()
{
    PhysicsVariableServicesRecord services;
    services.readBody = ReadBody;
    // The world is dereferenced unchecked here and in the collision entries below, so callers must
    // pass a real one.
    services.worldScale = [](CPhysicsWorld* world) { return world->scale; };
    // Rotation, position and velocities go through the object's own methods; damping and bullet go
    // straight to the body and do nothing when there is none.
    services.setRotation = [](CPhysicsObject* object, float radians) { object->SetAngle(radians); };
    services.setPosition = [](CPhysicsObject* object, float x, float y) { object->SetPosition(x, y); };
    services.setAngularVelocity = [](CPhysicsObject* object, float radiansPerSecond) {
        object->SetAngularVelocityRadians(radiansPerSecond);
    };
    services.setLinearVelocity = [](CPhysicsObject* object, float x, float y) { object->SetLinearVelocity(x, y); };
    services.setAngularDamping = [](CPhysicsObject* object, float damping) {
        if (object->body != nullptr)
            object->body->SetAngularDamping(damping);
    };
    services.setLinearDamping = [](CPhysicsObject* object, float damping) {
        if (object->body != nullptr)
            object->body->SetLinearDamping(damping);
    };
    services.setBullet = [](CPhysicsObject* object, bool on) {
        if (object->body != nullptr)
            object->body->SetBullet(on);
    };
    services.setFixedRotation = SetFixedRotation;
    services.setActive = SetActive;
    services.collisionPointCount = [](CPhysicsWorld* world, CInstance* instance) {
        return world->GetCollisionPointCount(instance);
    };
    services.collisionPoint = [](CPhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y) {
        return world->GetCollisionPoint(instance, n, x, y);
    };
    services.collisionNormal = [](CPhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y) {
        return world->GetCollisionNormal(instance, n, x, y);
    };
    return services;
}

} // namespace

void Physics_InstallServices()
{
    // False leaves the output untouched and tells the caller that the room has no physics world;
    // the room itself must not be null.
    InstancePhysicsServices.worldScale = [](CRoom* room, float* metresPerPixel) {
        if (room->world == nullptr)
            return false;
        *metresPerPixel = room->world->scale;
        return true;
    };
    InstancePhysicsServices.bind = BindInstanceBody;
    // The caller owns the new world and must hand it back through `destroy`. Gravity arrives as
    // whole numbers and is set once the world exists.
    RoomPhysicsServices.make = [](float pixelsToMetres, int32_t speed, int32_t gravityX, int32_t gravityY) {
        auto* world = new CPhysicsWorld(pixelsToMetres, speed);
        world->SetGravity(static_cast<float>(gravityX), static_cast<float>(gravityY));
        return world;
    };
    // A copy is a separate allocation, so it needs its own `destroy` call.
    RoomPhysicsServices.copy = [](const CPhysicsWorld& source) { return new CPhysicsWorld(source); };
    RoomPhysicsServices.destroy = [](CPhysicsWorld* world) { delete world; };
    InstancePhysicsServices.freeBody = [](CPhysicsObject* body) { delete body; };
    PhysicsVariableServices = VariableServices();
}

void Physics_UpdateCurrentWorld(int32_t roomSpeed, bool anyPath)
{
    // Having no current room, or one without a world, is a normal case and does nothing.
    if (CurrentRoom != nullptr && CurrentRoom->world != nullptr)
        CurrentRoom->world->Update(roomSpeed, anyPath);
}

void Physics_Init()
{
    // The assert handler goes in first, so it is in place before any service can reach the
    // library.
    Physics_InitAssertHandler();
    Physics_InstallServices();
}
