/*
 * Runs a room's Box2D world: binds fixtures to instances, steps the simulation and carries the
 * results back. In each unpaused update, path instances first push their places into their bodies,
 * the library steps while the listeners record contacts, the instances take their bodies' places,
 * and the collision events run last. A body names its instance in its user data and the instance
 * reaches the body through its physics object, so whatever removes one side must clear the other.
 * Each fixture bound here carries its own heap filter, which has to be released before or as the
 * fixture goes.
 */
#include "Files/Physics/Physics_World.h"

#include "Files/Code/Code_Error.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Physics/Physics_Assert.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Platform/Maths.h"

#include <algorithm>

#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_draw.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// In metres per second squared; y grows downwards, so a positive value pulls down the screen.
const b2Vec2 DEFAULT_GRAVITY(0.0f, 10.0f);

} // namespace

// ---------------------------------------------------------------------------
// The library's callbacks
// ---------------------------------------------------------------------------

/// Records the step's touching pairs: solid pairs after every solve (so a
/// resting pair is recorded every step), sensor pairs once, when they
/// begin to overlap.
class CRunnerContactListener final : public b2ContactListener
{
public:
    explicit CRunnerContactListener(CPhysicsWorld* world) : m_world(world) {}
    // The library does not solve sensor contacts, so PostSolve would not hear of them. Solid pairs
    // are left to PostSolve, otherwise their first step would reach RecordContact twice.
    void BeginContact(b2Contact* contact) override
    {
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
            m_world->RecordContact(contact);
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { m_world->RecordContact(contact); }

private:
    CPhysicsWorld* m_world;
};

/// Decides on the fixtures' 32-bit filters: fixtures of one non-zero group
/// collide exactly when the group is positive; others when each one's mask
/// holds the other's category.
class CRunnerContactFilter final : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override
    {
        const PhysicsFixtureFilter* a = Physics_FixtureFilter(fixtureA);
        const PhysicsFixtureFilter* b = Physics_FixtureFilter(fixtureB);
        // A fixture without a filter collides with nothing.
        if (a == nullptr || b == nullptr)
            return false;
        // Two fixtures of group -2 pass through each other whatever their masks say; groups 3 and
        // 5 differ, so they fall through to the mask test.
        if (a->group == b->group && a->group != 0)
            return a->group > 0;
        // Both sides must agree: with A of category 1 and mask 2, and B of category 2 and mask 0,
        // A accepts B but B refuses A, so they do not collide.
        return (a->mask & b->category) != 0 && (b->mask & a->category) != 0;
    }
};

/// Hears of the fixtures and joints the library destroys with a body: no
/// pending contact may keep such a fixture, and its filter is freed.
class CRunnerDestructionListener final : public b2DestructionListener
{
public:
    explicit CRunnerDestructionListener(CPhysicsWorld* world) : m_world(world) {}
    void SayGoodbye(b2Joint* joint) override { Joint_Forget(joint); }
    // Runs while the fixture is still readable, just before the library frees it, so its user data
    // can still give up the filter.
    void SayGoodbye(b2Fixture* fixture) override
    {
        m_world->ClearFixtureFromContacts(fixture);
        m_world->ReleaseFilter(fixture);
    }

private:
    CPhysicsWorld* m_world;
};

// The library world keeps plain pointers to these three callbacks, so this object must outlive it.
class CPhysicsWorld::Listeners
{
public:
    explicit Listeners(CPhysicsWorld* world) : contacts(world), destruction(world) {}
    CRunnerContactListener contacts;
    CRunnerContactFilter filter;
    CRunnerDestructionListener destruction;
};

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

CPhysicsWorld::CPhysicsWorld(float worldScale, int32_t speed)
    : updateSpeed(speed), scale(worldScale), m_world(std::make_unique<b2World>(DEFAULT_GRAVITY))
{
    Init();
}

// Settings are taken over but the step observer is not; the copy starts without one.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& source)
    : updateSpeed(source.updateSpeed), iterations(source.iterations), scale(source.scale),
      m_world(std::make_unique<b2World>(source.m_world->GetGravity()))
{
    Init();
}

// Shared by both constructors and needs m_world to exist already. The listeners are in place
// before the first body can be made, so no contact or destroyed fixture goes unheard.
void CPhysicsWorld::Init()
{
    paused = false;
    m_contacts.Clear();
    m_listeners = std::make_unique<Listeners>(this);
    m_world->SetContactListener(&m_listeners->contacts);
    m_world->SetContactFilter(&m_listeners->filter);
    m_world->SetDestructionListener(&m_listeners->destruction);
    for (PhysicsCollisionCategory& category : m_categories)
        category = PhysicsCollisionCategory{};
    InitParticles();
}

CPhysicsWorld::~CPhysicsWorld()
{
    DestroyParticles();
    m_world->SetContactListener(nullptr);
    // Needs the body list, so it comes before the library world is released.
    DetachInstances();
    DestroyAllJoints();
    // The library frees its fixtures without telling anyone: their filters
    // go first.
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            ReleaseFilter(fixture);
    }
    // Released by hand because m_listeners is declared after m_world: left to member destruction,
    // the listeners would be freed first while the world still pointed at them.
    m_world.reset();
}

void CPhysicsWorld::DetachInstances()
{
    // Every body's instance is let go, active or not, in this room or
    // another: an object must never outlive the world of its body.
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        // Skips a body whose instance has no physics object or one that holds another body by now;
        // that object is not this body's to delete.
        if (instance == nullptr || instance->physicsObject == nullptr || instance->physicsObject->body != body)
            continue;
        CPhysicsObject* object = instance->physicsObject;
        // Cleared before the object goes, so nothing reached from Detach or the delete can find it
        // through the instance.
        instance->physicsObject = nullptr;
        object->Detach();
        delete object;
        // The body stays in the list after this, so it must stop naming the instance.
        body->GetUserData().pointer = 0;
    }
}

void CPhysicsWorld::DestroyAllJoints()
{
    // The library's list runs newest first, and a gear is built on joints that already exist, so
    // it is destroyed before the joints it refers to.
    for (b2Joint* joint = m_world->GetJointList(); joint != nullptr;) {
        // Read now, since DestroyJoint frees the joint.
        b2Joint* next = joint->GetNext();
        Joint_Forget(joint);
        m_world->DestroyJoint(joint);
        joint = next;
    }
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    b2Body* body = object->body;
    if (body == nullptr)
        return;
    // Cleared on the refused path too, so a second call returns early and the body is no longer
    // reachable through the object.
    object->body = nullptr;
    if (!Physics_RequireUnlocked(m_world.get())) {
        // Left in the world, it must not name the instance any more.
        body->GetUserData().pointer = 0;
        return;
    }
    // The joints go through their ids first, gears built on them before
    // them, so that no gear is left holding a joint the body takes along.
    Joint_DeleteBodyJoints(this, body);
    // The destruction listener hears of each fixture during this call, which drops its pending
    // contacts and frees its filter.
    m_world->DestroyBody(body);
}

PhysicsFixtureFilter* CPhysicsWorld::NewFilter(const PhysicsFixtureFilter& value)
{
    return new PhysicsFixtureFilter(value);
}

void CPhysicsWorld::ReleaseFilter(b2Fixture* fixture)
{
    delete Physics_FixtureFilter(fixture);
    // Zeroed so that a second release does not delete the filter again.
    fixture->GetUserData().pointer = 0;
}

void CPhysicsWorld::SetStepObserver(StepObserver observer, void* context)
{
    // A null observer turns the calls off.
    m_stepObserver = observer;
    m_stepContext = context;
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------

void CPhysicsWorld::SetGravity(float gx, float gy)
{
    m_world->SetGravity(b2Vec2(gx, gy));
    // Without gravity nothing new pulls on a resting body, so sleepers are left asleep.
    if (gx == 0.0f && gy == 0.0f)
        return;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        // The library does not wake bodies when gravity changes; a sleeping one would hang where
        // it is, ignoring the new pull.
        if (body->GetType() == b2_dynamicBody && !body->IsAwake())
            body->SetAwake(true);
    }
}

void CPhysicsWorld::Update(int32_t roomSpeed, bool movePaths)
{
    if (roomSpeed <= 0)
        return;
    // Comes before the pause test: paths advance and raise their events even while the world is
    // paused.
    if (movePaths)
        MovePathInstances();
    if (paused)
        return;
    // Taken after the path move and before the first step, so the previous position is where the
    // body starts this update's simulation.
    StorePreviousPositions();
    UpdateSprings();
    auto dt = static_cast<float>(1.0 / updateSpeed);
    // Library steps owed to one game step. With update speed 60 and room speed 40 it is 1.5: one
    // step of 1/60 s, then one of 0.5/60 s, together 1/40 s. An update speed of 0 gives 0 and the
    // loop does not run.
    float e = static_cast<float>(updateSpeed) / static_cast<float>(roomSpeed);
    int32_t solverIterations = std::min(iterations, PHYSICS_MAX_ITERATIONS);
    // Whole steps of 1 / update speed, the last one the fraction left.
    for (int32_t steps = 0; e > 0.0f && steps < PHYSICS_MAX_STEPS_PER_UPDATE; ++steps) {
        float timeStep = e > 1.0f ? dt : e * dt;
        m_world->Step(timeStep, solverIterations, solverIterations);
        m_particles->Step(timeStep);
        if (m_stepObserver != nullptr)
            m_stepObserver(m_stepContext, timeStep);
        e -= 1.0f;
    }
    // Even when no step ran, forces applied since the last update end here instead of carrying
    // over.
    m_world->ClearForces();
    UpdateInstancesFromBodies();
    // Last, so that events see the instances at their new places, and so that an event that makes
    // or destroys bodies does not do so during a walk of the body list.
    DispatchContacts();
}

CPhysicsWorld* Physics_CurrentWorld()
{
    return CurrentRoom != nullptr ? CurrentRoom->world : nullptr;
}

void CPhysicsWorld::StorePreviousPositions()
{
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        if (instance == nullptr || instance->physicsObject == nullptr)
            continue;
        instance->physicsObject->previousX = body->GetPosition().x;
        instance->physicsObject->previousY = body->GetPosition().y;
    }
}

b2Vec2 CPhysicsWorld::RotateOffset(float angle, float x, float y)
{
    // Without an offset, the sine and cosine are spared.
    if (x == 0.0f && y == 0.0f)
        return b2Vec2(x, y);
    float c = std::cos(angle);
    float s = std::sin(angle);
    // With y downwards a positive angle turns clockwise on screen: (1, 0) turned by a quarter
    // circle gives (0, 1), which points down.
    return b2Vec2(x * c - y * s, x * s + y * c);
}

void CPhysicsWorld::UpdateInstancesFromBodies()
{
    auto inverse = static_cast<float>(1.0 / scale);
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        if (instance == nullptr)
            continue;
        float angle = body->GetAngle();
        b2Vec2 r(0.0f, 0.0f);
        if (const CPhysicsObject* object = instance->physicsObject)
            r = RotateOffset(angle, object->offsetX, object->offsetY);
        const b2Vec2& position = body->GetPosition();
        // The offset is in pixels, so it is added after the conversion from metres. At scale 0.1,
        // a body at (5, 3) turned a quarter circle with offset (4, 0) puts its instance at (50,
        // 34).
        instance->SetPosition(position.x * inverse + r.x, position.y * inverse + r.y);
        instance->SetImageAngle(DegreesFloat(-angle));
    }
}

void CPhysicsWorld::MovePathInstances()
{
    if (CurrentRoom == nullptr)
        return;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        // Read before the event, which may take the instance out of the list.
        CInstance* next = instance->next;
        if (instance->pathIndex >= 0) {
            if (instance->AdvancePath())
                PerformEventInstance(instance, instance, EVENT_OTHER, 8);
            // The event may have rebuilt or removed the body.
            CPhysicsObject* object = instance->physicsObject;
            // A dynamic body belongs to the solver: it is not moved here, and unless the world is
            // paused its instance returns to the body's place at the end of the update.
            if (object != nullptr && object->body != nullptr && object->body->GetType() != b2_dynamicBody)
                object->SetPosition(instance->x * scale, instance->y * scale);
        }
        instance = next;
    }
}

// ---------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------

int32_t CPhysicsWorld::BindFixture(CPhysicsFixture& fixture, CInstance* instance, float offsetX, float offsetY)
{
    if (instance == nullptr || !fixture.FinishShape(instance))
        return -1;
    const std::vector<const b2Shape*> shapes = fixture.Shapes();
    if (shapes.empty()) {
        char text[512];
        std::snprintf(text, sizeof text, "No fixture shape data present for %s\n",
                      Object_GetName(instance->objectIndex));
        ShowError(text, true);
        return -1;
    }
    // The library's conditions are tested before anything is created, so a refused call leaves no
    // body or fixture behind.
    if (!Physics_RequireUnlocked(m_world.get()) ||
        !Physics_Require(std::isfinite(fixture.density) && fixture.density >= 0.0f,
                         "b2IsValid(density) && density >= 0.0f"))
        return -1;

    int32_t slot = GetCategoryForObject(instance->objectIndex);
    PhysicsFixtureFilter filter = fixture.filter;
    // Without a slot both fields are 0 and the mask test fails against every fixture; such a
    // fixture collides solely through a shared positive group.
    filter.category = slot >= 0 ? m_categories[slot].category : 0;
    filter.mask = slot >= 0 ? m_categories[slot].mask : 0;
    filter.lead = nullptr;
    b2FixtureDef def = fixture.LibraryDef();
    def.shape = shapes.front();
    // A chain's further edges have no mass: the first shape decides.
    PhysicsMassChange change{.addedShape = def.shape, .addedDensity = def.density};

    // The first shape's fixture gets the id; a chain's other edges follow
    // it under the same id.
    auto createAll = [&](b2Body* body, CPhysicsObject* object) {
        // Each fixture needs a filter of its own, because ReleaseFilter deletes one per fixture
        // and a shared filter would be deleted twice.
        def.userData.pointer = reinterpret_cast<uintptr_t>(NewFilter(filter));
        b2Fixture* lead = body->CreateFixture(&def);
        int32_t id = object->AddFixture(lead);
        PhysicsFixtureFilter follower = filter;
        // Ties the edge to the chain's first fixture, which lets TestOverlap tell the two apart.
        follower.lead = lead;
        for (size_t i = 1; i < shapes.size(); i++) {
            def.shape = shapes[i];
            def.userData.pointer = reinterpret_cast<uintptr_t>(NewFilter(follower));
            object->AddFixtureTo(id, body->CreateFixture(&def));
        }
        return id;
    };

    // An instance that already has a physics object just gains fixtures: the offset, damping,
    // awake and kinematic settings passed now are not applied to its body.
    if (CPhysicsObject* object = instance->physicsObject) {
        b2Body* body = object->body;
        if (body == nullptr)
            return -1;
        change.fixedRotation = body->IsFixedRotation();
        if (!Physics_RequireMassReset(body, body->GetType(), change))
            return -1;
        return createAll(body, object);
    }

    b2BodyDef bodyDef;
    // Density decides first: 0.5 makes a dynamic body even when kinematic is set, and the
    // kinematic flag counts at density 0.
    if (fixture.density > 0.0f)
        bodyDef.type = b2_dynamicBody;
    else
        bodyDef.type = fixture.kinematic ? b2_kinematicBody : b2_staticBody;
    float angle = RadiansFloat(-instance->imageAngle);
    b2Vec2 r = RotateOffset(angle, offsetX, offsetY);
    bodyDef.angle = angle;
    // The reverse of UpdateInstancesFromBodies, so the instance does not jump on the first update.
    // At scale 0.1 and angle 0, an instance at (100, 50) with offset (4, 0) gets a body at (9.6,
    // 5), which maps back to 96 + 4 = 100.
    bodyDef.position.Set((instance->x - r.x) * scale, (instance->y - r.y) * scale);
    bodyDef.linearDamping = fixture.linearDamping;
    bodyDef.angularDamping = fixture.angularDamping;
    bodyDef.awake = fixture.awake;
    bodyDef.allowSleep = true;
    bodyDef.enabled = true;
    bodyDef.bullet = false;
    bodyDef.fixedRotation = false;
    bodyDef.gravityScale = 1.0f;
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    if (!Physics_RequireBodyDef(bodyDef) || !Physics_RequireMassReset(nullptr, bodyDef.type, change))
        return -1;

    b2Body* body = m_world->CreateBody(&bodyDef);
    auto* object = new CPhysicsObject(this, body, slot, offsetX, offsetY);
    instance->physicsObject = object;
    int32_t id = createAll(body, object);
    // Fixtures hold copies of their category's bits, and finding this object's slot may have
    // extended its partners' masks, so fixtures made earlier need the new values.
    RefilterAll();
    return id;
}

bool CPhysicsWorld::TestOverlap(const CInstance* a, const CInstance* b, float x, float y, float angle) const
{
    if (a == nullptr || b == nullptr || a->physicsObject == nullptr || b->physicsObject == nullptr)
        return false;
    const b2Body* bodyA = a->physicsObject->body;
    const b2Body* bodyB = b->physicsObject->body;
    if (bodyA == nullptr || bodyB == nullptr)
        return false;
    // A is tested at this imagined place without being moved, while B is tested where its body
    // stands.
    b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    // A chain is asked with its first edge only, as for its first child.
    auto leading = [](const b2Fixture* fixture) {
        return Physics_LeadFixture(const_cast<b2Fixture*>(fixture)) == fixture;
    };
    // Filters are not consulted, so fixtures that would not collide in the simulation can still be
    // found overlapping. The first overlapping pair ends the search.
    for (const b2Fixture* fa = bodyA->GetFixtureList(); fa != nullptr; fa = fa->GetNext()) {
        if (!leading(fa))
            continue;
        for (const b2Fixture* fb = bodyB->GetFixtureList(); fb != nullptr; fb = fb->GetNext()) {
            if (leading(fb) && b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, placed, bodyB->GetTransform()))
                return true;
        }
    }
    return false;
}
