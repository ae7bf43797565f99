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
#include "Files/Physics/Physics_Particles.h"

#include <box2d/b2_math.h>
#include <box2d/b2_shape.h>

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CPhysicsDebugRender;
class IBuffer;
class CPhysicsFixture;
class CPhysicsObject;
class CPhysicsWorld;
class b2Body;
class b2Draw;
class b2Joint;
class b2World;

/// Collision categories per world.
constexpr int32_t PHYSICS_CATEGORY_COUNT = 32;
/// Iterations per library step at creation.
constexpr int32_t PHYSICS_DEFAULT_ITERATIONS = 10;
// Bounds on what one update asks of the library, so a script's huge update
// speed or iteration count slows the world down instead of freezing the
// game (a float step counter past 2^24 would never reach zero).
constexpr int32_t PHYSICS_MAX_STEPS_PER_UPDATE = 1000;
constexpr int32_t PHYSICS_MAX_ITERATIONS = 1000;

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
    /// The renderer the library draws through, made on first use (it is
    /// drawing code: Files/Physics/Draw/Physics_Debug.h).
    CPhysicsDebugRender* DebugRender();

    // -----------------------------------------------------------------------
    // Particles and particle groups (Physics_ParticleWorld.cpp). Positions
    // and lengths are pixels here (× scale into the particle system, ×
    // float32(1 / scale) out of it); a group is known by its slot in the
    // group table. Invalid particle indexes and group slots are ignored and
    // their getters answer 0.
    // -----------------------------------------------------------------------

    /// A new particle (colour 0xBBGGRR, alpha 0..1, category in its user
    /// data); its index, or -1 at the maximum count.
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour, float alpha,
                           int32_t category);
    /// The particle goes at the end of the next step (indexes above it move
    /// down then).
    void DeleteParticle(int32_t index);
    /// Particles whose centres lie inside go at the end of the next step;
    /// each answers how many were marked. A polygon takes its first 8
    /// points; one the library would refuse (fewer than 3 points, no area)
    /// is reported and deletes nothing.
    int32_t DeleteParticlesInCircle(float x, float y, float radius);
    int32_t DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    int32_t DeleteParticlesInPolygon(const float* points, int32_t count);
    void SetParticleFlags(int32_t index, uint32_t flags);
    /// Every particle of the category (every particle for 0) gets the flags.
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);
    void SetParticleGroupFlags(int32_t group, uint32_t flags);
    uint32_t GetParticleGroupFlags(int32_t group) const;

    /// Fills the pending group definition (angle in degrees, turned to the
    /// library's sense; angular velocity in degrees per second as it is);
    /// its shape stays.
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx, float vy,
                            float angularVelocity, uint32_t colour, float alpha, float strength, int32_t category);
    /// The pending shape becomes a circle of |radius| about the origin.
    void SetParticleGroupCircle(float radius);
    /// The pending shape becomes a box; a half size of 0 counts as 1.
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    /// The pending shape becomes an empty polygon.
    void SetParticleGroupPolygon();
    /// Appends a point to a pending polygon of fewer than 8 points.
    void AddParticleGroupPoint(float x, float y);
    /// A group made from the pending definition, in the first free slot;
    /// its slot. A pending polygon the library would refuse is reported
    /// and makes no group (-1).
    int32_t EndParticleGroup();
    /// B's particles join A; B's slot is free.
    void JoinParticleGroups(int32_t groupA, int32_t groupB);
    /// The group's particles go at the end of the next step; its slot is
    /// free at once.
    void DeleteParticleGroup(int32_t group);
    int32_t GetParticleGroupCount(int32_t group) const;
    float GetParticleGroupMass(int32_t group) const;
    float GetParticleGroupInertia(int32_t group) const;
    float GetParticleGroupCentreX(int32_t group) const;
    float GetParticleGroupCentreY(int32_t group) const;
    float GetParticleGroupVelX(int32_t group) const;
    float GetParticleGroupVelY(int32_t group) const;
    float GetParticleGroupAngVel(int32_t group) const;
    float GetParticleGroupX(int32_t group) const;
    float GetParticleGroupY(int32_t group) const;
    float GetParticleGroupAngle(int32_t group) const;

    /// Particle data into the buffer from its position: per particle, for
    /// the data flags set, flags (1, u32), position (2, two f32 pixels),
    /// velocity (4, two f32 pixels per second), colour (8, u32 as alpha <<
    /// 24 | red << 16 | green << 8 | blue) and category (16, s32); the
    /// buffer's position is put back afterwards. Nothing unless
    /// 0 <= first < count and first <= end <= count.
    void WriteParticleData(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end);
    void GetParticleData(IBuffer* buffer, uint32_t dataFlags);
    void GetParticleDataOne(int32_t index, IBuffer* buffer, uint32_t dataFlags);
    void GetParticleGroupData(int32_t group, IBuffer* buffer, uint32_t dataFlags);

    /// Draws the particles whose flags are 0 or meet the type mask, of the
    /// category (all for 0), with the sprite's frame at each position in
    /// the particle's colour. Nothing for a sprite that does not exist, has
    /// no page entries or whose frame lies outside them, or whose texture
    /// does not exist.
    void DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame);
    /// As DrawParticles, scaled, turned by `angle` radians (counter-
    /// clockwise on screen, from 0.001 up) and in one colour.
    void DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame, float xScale,
                          float yScale, float angle, uint32_t colour, float alpha);

    int32_t GetParticleCount() const;
    int32_t GetParticleMaxCount() const;
    void SetParticleMaxCount(int32_t count);
    /// Radius in pixels; a radius that is not positive and finite is
    /// reported and changes nothing.
    float GetParticleRadius() const;
    void SetParticleRadius(float radius);
    float GetParticleDensity() const;
    void SetParticleDensity(float value);
    float GetParticleDamping() const;
    void SetParticleDamping(float value);
    float GetParticleGravityScale() const;
    void SetParticleGravityScale(float value);

    CParticleSystem& Particles() { return *m_particles; }
    /// The shape the next group is made from (null for none).
    const b2Shape* PendingGroupShape() const { return m_pendingShape.get(); }
    /// Slots in the group table, free ones included.
    int32_t GroupTableLength() const { return static_cast<int32_t>(m_groupTable.size()); }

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
    class GroupSlotListener;

    void Init();
    /// A fresh particle system with an empty group table and pending
    /// definition.
    void InitParticles();
    /// Every group in the table is destroyed, then the particle system.
    void DestroyParticles();
    /// The first free slot of the group table, growing it from n to
    /// (n × 3 + 3) / 2 slots when none is free.
    int32_t AllocGroupSlot();
    CParticleGroup* GroupAt(int32_t slot) const;
    void ClearGroupSlot(const CParticleGroup* group);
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
    std::unique_ptr<b2Draw> m_debugRender; // a CPhysicsDebugRender once drawn
    PhysicsCollisionCategory m_categories[PHYSICS_CATEGORY_COUNT];
    // Some category's bits changed since the fixtures last got theirs.
    bool m_filtersStale = false;
    StepObserver m_stepObserver = nullptr;
    void* m_stepContext = nullptr;

    std::unique_ptr<CParticleSystem> m_particles;
    std::unique_ptr<IParticleGroupListener> m_groupListener;
    std::vector<CParticleGroup*> m_groupTable; // null: a free slot
    ParticleGroupDef m_pendingGroup;
    std::unique_ptr<b2Shape> m_pendingShape;
};

/// The current room's world, or null (no room, or a room without one).
CPhysicsWorld* Physics_CurrentWorld();
