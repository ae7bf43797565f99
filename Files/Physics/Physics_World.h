// The physics world of a room: one Box2D world with the engine's settings
// (scale, update speed, iterations, pause), the contacts that become
// collision events, and 32 collision categories.
//
// Units: world lengths are metres (pixels × scale), both frames have y
// downwards, body angles are radians growing clockwise on screen; an
// instance shows a body angle θ as image_angle = −θ in degrees.
//
// A world belongs to one room record (CRoom::world): it is made when the
// room is read or copied and deleted with it. Every body in it carries its
// instance as the body's user data; the instance owns the CPhysicsObject
// that owns the body.
#pragma once

#include "Files/Physics/Physics_Contact.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"

#include <box2d/b2_math.h>

#include <cstdint>
#include <memory>

class CInstance;
class CPhysicsDebugRender;
class CPhysicsFixture;
class CPhysicsObject;
class CPhysicsWorld;
class b2Body;
class b2Joint;
class b2World;

/// Collision categories per world.
constexpr int32_t PHYSICS_CATEGORY_COUNT = 32;
/// Iterations per library step at creation.
constexpr int32_t PHYSICS_DEFAULT_ITERATIONS = 10;

/// One of the world's 32 collision categories, held by the first object
/// that needed it for the world's life.
struct PhysicsCollisionCategory
{
    int32_t object = -1; // object index, -1 while free
    uint32_t category = 0;
    uint32_t mask = 0;
};

class CPhysicsWorld
{
public:
    /// A world of `scale` metres per pixel stepping `updateSpeed` times a
    /// second, gravity (0, 10) m/s², iterations 10, not paused.
    CPhysicsWorld(float scale, int32_t updateSpeed);
    /// A world for a copied room record: the source's scale, update speed,
    /// iterations and current gravity; no bodies, joints, categories,
    /// contacts or pause.
    CPhysicsWorld(const CPhysicsWorld& source);
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
    /// Lets go of every instance bound to a body of this world (their
    /// physics objects are deleted and cleared), whatever room they are
    /// in, then deletes the library world with its bodies and joints.
    ~CPhysicsWorld();

    b2World* World() { return m_world.get(); }
    const b2World* World() const { return m_world.get(); }

    /// Sets gravity (m/s²); any gravity but (0, 0) wakes every sleeping
    /// dynamic body.
    void SetGravity(float gx, float gy);

    /// One game step of the world (`roomSpeed` steps a second; `movePaths`
    /// when an active instance follows a path): path instances move, then
    /// unless paused the library steps update speed / room speed times (the
    /// last step partial), instances take their bodies' places and the
    /// recorded contacts raise their collision events. Nothing at all for
    /// a room speed of 0 or less.
    void Update(int32_t roomSpeed, bool movePaths);
    /// Advances every path-following instance of the current room one path
    /// step (End of Path events included); non-dynamic bodies follow.
    void MovePathInstances();
    /// Every bound body's position becomes its object's previous position.
    void StorePreviousPositions();
    /// Every bound instance goes to its body's position (plus its offset
    /// turned by the body angle) and takes the body angle as image_angle.
    void UpdateInstancesFromBodies();
    /// (x, y) turned by `angle` radians; (0, 0) as it is.
    static b2Vec2 RotateOffset(float angle, float x, float y);

    /// Deletes the physics objects of every instance bound to this world.
    void DetachInstances();
    /// Destroys every joint of the world with its wrapper.
    void DestroyAllJoints();
    /// Destroys the object's body with its joints (the object is left
    /// without one).
    void DestroyBody(CPhysicsObject* object);

    /// Binds a fixture made from `fixture` to the instance (offset in
    /// pixels, from the body origin to the instance, used when the body is
    /// made): the first binding makes the body and the instance's physics
    /// object. Answers the instance's fixture id, or -1 (reported) when
    /// the definition has no usable shape or the library would refuse it.
    int32_t BindFixture(CPhysicsFixture& fixture, CInstance* instance, float offsetX, float offsetY);
    /// Whether any fixture of A's body, placed at (x, y) metres and angle
    /// radians, overlaps any fixture of B's body where it is (each shape's
    /// first child only). False unless both have bodies.
    bool TestOverlap(const CInstance* a, const CInstance* b, float x, float y, float angle) const;

    // -----------------------------------------------------------------------
    // Joints (Physics_Joint.cpp)
    // -----------------------------------------------------------------------

    // Each creator wakes both bodies and answers the new joint's id, or -1
    // (reported) where the library would refuse the joint: the same body
    // twice, a body of another world, a locked world, limits in the wrong
    // order, a pulley ratio of epsilon or less. A gear needs two existing
    // revolute or prismatic joints (-1 otherwise, "A joint does not exist"
    // for an unknown id).
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, const DistanceJointArgs& args);
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, const RopeJointArgs& args);
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, const RevoluteJointArgs& args);
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, const PrismaticJointArgs& args);
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, const PulleyJointArgs& args);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, const WheelJointArgs& args);
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, const GearJointArgs& args);
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, const WeldJointArgs& args);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, const FrictionJointArgs& args);
    /// Deletes a joint of this world by id; false for an unknown one.
    bool DeleteJoint(int32_t id);
    /// The spring joints take the stiffness of their frequency for the
    /// bodies' masses of the moment (before each update).
    void UpdateSprings();

    // -----------------------------------------------------------------------
    // Debug drawing (Physics_Debug.cpp)
    // -----------------------------------------------------------------------

    /// Draws the world through the library's debug drawing with the parts
    /// the script flags ask for (1 shapes, 2 joints, 4 centres of mass, 8
    /// bounding boxes, 64 broad-phase pairs; 16 and 32 add nothing), in
    /// room pixels; the renderer's flags are 0 again afterwards.
    void DrawDebug(int32_t scriptFlags);
    CPhysicsDebugRender* DebugRender() { return m_debugRender.get(); }

    // -----------------------------------------------------------------------
    // Contacts and collision events (Physics_Contact.cpp)
    // -----------------------------------------------------------------------

    /// Records a touching contact of the step in progress (the contact
    /// listener calls it).
    void RecordContact(b2Contact* contact);
    /// Raises the collision events of every recorded contact, newest first:
    /// instance A's event with B's object, then B's with A's.
    void DispatchContacts();
    /// Pending records (and the collision being dispatched) forget the
    /// fixture: those records are not dispatched.
    void ClearFixtureFromContacts(const b2Fixture* fixture);
    /// Contact points of the collision being dispatched, when the instance
    /// takes part in it; else 0.
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    /// Contact point n in pixels; false outside a collision event, for an
    /// instance not in it, or for n out of range.
    bool GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const;
    /// The world normal of the manifold holding point n (a unit vector).
    bool GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const;
    /// The pending records (pushed by RecordContact during the steps).
    PhysicsContactStack& Contacts() { return m_contacts; }

    // -----------------------------------------------------------------------
    // Collision categories (Physics_Category.cpp)
    // -----------------------------------------------------------------------

    /// The category slot for a fixture of an object's instance, or -1 for
    /// an object without collision partners (or when all 32 are taken,
    /// reported). Extends the masks of the object's partners.
    int32_t GetCategoryForObject(int32_t objectIndex);
    /// The object whose category the object shares: up the parent chain
    /// while each parent has as many collision partners.
    int32_t ResolveCategoryObject(int32_t objectIndex, const int32_t* partners, int32_t count) const;
    /// The slot the object holds, else the first free slot given to it;
    /// -1 with the error when all are taken.
    int32_t GetCollisionCategory(int32_t owner);
    /// Gives every fixture of a bound body its category's current bits.
    void RefilterAll();
    const PhysicsCollisionCategory& Category(int32_t slot) const { return m_categories[slot]; }

    /// A fixture's filter was made for it by the world (its owner frees it
    /// through ReleaseFilter when the fixture goes).
    PhysicsFixtureFilter* NewFilter(const PhysicsFixtureFilter& value);
    void ReleaseFilter(b2Fixture* fixture);

    /// Called after each library step with its time step (profiling and
    /// tests).
    using StepObserver = void (*)(void* context, float timeStep);
    void SetStepObserver(StepObserver observer, void* context);

    int32_t updateSpeed = 0;                         // library steps per second
    int32_t iterations = PHYSICS_DEFAULT_ITERATIONS; // velocity and position iterations
    float scale = 0.0f;                              // metres per pixel
    bool paused = false;

private:
    class Listeners;

    void Init();
    void SetFiltersStale() { m_filtersStale = true; }
    // The manifold of the collision being dispatched that holds its point
    // n, and n within it; null when the instance may not ask or n is out
    // of range.
    const PhysicsContactManifold* CollisionManifold(const CInstance* instance, int32_t n, int32_t* within) const;

    PhysicsContactStack m_contacts;
    // The collision whose events are running, with its two instances as
    // they were when its events began (null outside an event).
    PhysicsContactRecord m_current;
    const CInstance* m_currentA = nullptr;
    const CInstance* m_currentB = nullptr;
    std::unique_ptr<b2World> m_world;
    std::unique_ptr<Listeners> m_listeners;
    std::unique_ptr<CPhysicsDebugRender> m_debugRender;
    PhysicsCollisionCategory m_categories[PHYSICS_CATEGORY_COUNT];
    // Some category's bits changed since the fixtures last got theirs.
    bool m_filtersStale = false;
    StepObserver m_stepObserver = nullptr;
    void* m_stepContext = nullptr;
};
