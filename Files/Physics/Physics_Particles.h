// The world's particle system: fluid-like particles that collide with the
// fixtures of a Box2D world. It works in the library's units (metres,
// seconds, radians) and is stepped by its world right after every library
// step.
//
// Particles live in arrays (flags, position, velocity, colour, category,
// group) and are addressed by index; removing particles compacts the arrays
// in order, so indexes above a removed one move down. The particles of a
// group always occupy one contiguous index range.
//
// Each step: gravity × gravity scale; neighbours found on a uniform grid of
// cells one diameter wide, each pair closer than a diameter weighted
// 1 − distance / diameter; a pressure from each particle's summed weights
// (fixtures count as neighbours) pushing pairs apart; damping of
// approaching pairs; the behaviours below; contacts with fixtures (found
// through b2World::QueryAABB and b2Distance) pushing particles out and
// giving dynamic bodies the opposite impulse; speeds held below one
// diameter per step; positions moved on; zombies removed.
//
// Flags with a behaviour of their own: wall (never moves), zombie (removed
// at the end of the next step), spring and elastic (springs between
// neighbours made with their group; elastic ones are stiffer), viscous,
// powder (repelling at short range, no pressure), colour mixing. Any other
// flag (tensile, barrier and the rest) behaves as water.
//
// A fixture touches particles unless it is a sensor or its 32-bit
// collision record gives it no category (an object that collides with
// nothing collides with no particle either).
//
// Everything is deterministic: the same calls give the same particles.
#pragma once

#include <box2d/b2_math.h>

#include <cstdint>
#include <memory>
#include <vector>

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;

/// Particle flags.
constexpr uint32_t PARTICLE_WATER = 0;
constexpr uint32_t PARTICLE_ZOMBIE = 1u << 1;
constexpr uint32_t PARTICLE_WALL = 1u << 2;
constexpr uint32_t PARTICLE_SPRING = 1u << 3;
constexpr uint32_t PARTICLE_ELASTIC = 1u << 4;
constexpr uint32_t PARTICLE_VISCOUS = 1u << 5;
constexpr uint32_t PARTICLE_POWDER = 1u << 6;
constexpr uint32_t PARTICLE_TENSILE = 1u << 7;
constexpr uint32_t PARTICLE_COLOUR_MIXING = 1u << 8;

/// Group flags.
constexpr uint32_t PARTICLE_GROUP_SOLID = 1u << 0;
constexpr uint32_t PARTICLE_GROUP_RIGID = 1u << 1;

/// Particles one group may hold at most, whatever its shape (a bound on
/// what one call can make).
constexpr int32_t PARTICLE_GROUP_LIMIT = 1 << 20;

/// A particle's colour bytes.
struct ParticleColour
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    /// The device colour 0xAARRGGBB.
    uint32_t Device() const
    {
        return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
               static_cast<uint32_t>(b);
    }
};

/// One particle to make.
struct ParticleDef
{
    uint32_t flags = PARTICLE_WATER;
    b2Vec2 position{0.0f, 0.0f};
    b2Vec2 velocity{0.0f, 0.0f};
    ParticleColour colour;
    int32_t userData = 0;
};

/// One group to make: particles on a lattice filling `shape` (placed at
/// `position` turned by `angle`); no shape makes an empty group.
struct ParticleGroupDef
{
    uint32_t flags = PARTICLE_WATER;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    ParticleColour colour;
    float strength = 1.0f;
    const b2Shape* shape = nullptr;
    bool destroyAutomatically = true;
    int32_t userData = 0;
};

class CParticleSystem;

/// A group: a contiguous index range of particles with its flags and its
/// transform (where it was made; a rigid group's moves with it).
class CParticleGroup
{
public:
    int32_t First() const { return m_first; }
    int32_t End() const { return m_end; }
    int32_t Count() const { return m_end - m_first; }
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    bool destroyAutomatically = true;
    int32_t userData = 0;
    b2Transform transform;
    /// A rigid group's motion of the last step.
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;

private:
    friend class CParticleSystem;
    int32_t m_first = 0;
    int32_t m_end = 0;
    // Made empty: kept until deleted (only a group emptied by removals goes
    // by itself).
    bool m_madeEmpty = false;
};

/// Told of every group the system destroys by itself (its last particle
/// removed).
class IParticleGroupListener
{
public:
    virtual ~IParticleGroupListener() = default;
    virtual void GroupDestroyed(CParticleGroup* group) = 0;
};

class CParticleSystem
{
public:
    /// Defaults: radius 1 m, density 1, gravity scale 1, damping 1, no
    /// maximum count.
    explicit CParticleSystem(b2World* world);
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    void SetListener(IParticleGroupListener* listener) { m_listener = listener; }

    /// A new particle's index, or -1 at the maximum count.
    int32_t CreateParticle(const ParticleDef& def);
    /// Marks the particle a zombie (removed at the end of the next step);
    /// nothing for an index outside the particles.
    void DestroyParticle(int32_t index);
    /// Marks every particle whose centre lies in the shape (placed by
    /// `transform`) a zombie; answers how many were marked.
    int32_t DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform);
    /// Marks every particle of the group a zombie.
    void DestroyParticlesInGroup(CParticleGroup* group);

    /// A new group filled from its definition (up to the maximum count
    /// and PARTICLE_GROUP_LIMIT particles); springs join neighbouring
    /// spring and elastic particles. Never null.
    CParticleGroup* CreateParticleGroup(const ParticleGroupDef& def);
    /// Moves B's particles into A (springs made across the seam) and
    /// destroys B without telling the listener.
    void JoinParticleGroups(CParticleGroup* a, CParticleGroup* b);
    /// Destroys an empty group's record at once, without the listener
    /// (its particles, if any, are left without a group).
    void ForgetGroup(CParticleGroup* group);

    /// Advances the particles by dt seconds.
    void Step(float dt);
    /// Removes every zombie now (the end of a step does it).
    void RemoveZombies();

    int32_t Count() const { return static_cast<int32_t>(m_flags.size()); }
    uint32_t Flags(int32_t i) const { return m_flags[static_cast<size_t>(i)]; }
    void SetFlags(int32_t i, uint32_t flags) { m_flags[static_cast<size_t>(i)] = flags; }
    const b2Vec2& Position(int32_t i) const { return m_position[static_cast<size_t>(i)]; }
    const b2Vec2& Velocity(int32_t i) const { return m_velocity[static_cast<size_t>(i)]; }
    const ParticleColour& Colour(int32_t i) const { return m_colour[static_cast<size_t>(i)]; }
    int32_t UserData(int32_t i) const { return m_userData[static_cast<size_t>(i)]; }
    CParticleGroup* Group(int32_t i) const { return m_group[static_cast<size_t>(i)]; }

    // Group values (library units). The centre and velocities are means
    // over the particles; inertia is Σ m·|p − c|²; the angular velocity
    // Σ m·(r × v) / inertia.
    float GroupMass(const CParticleGroup* group) const;
    float GroupInertia(const CParticleGroup* group) const;
    b2Vec2 GroupCentre(const CParticleGroup* group) const;
    b2Vec2 GroupLinearVelocity(const CParticleGroup* group) const;
    float GroupAngularVelocity(const CParticleGroup* group) const;

    // Settings.
    int32_t maxCount = 0; // 0: no maximum
    float density = 1.0f;
    float gravityScale = 1.0f;
    float damping = 1.0f;
    float Radius() const { return m_radius; }
    /// Radius in metres; false (nothing changes) unless positive and finite.
    bool SetRadius(float radius);
    /// Mass of one particle: density × (0.75 × diameter)².
    float ParticleMass() const;

    /// The springs between particles (tests and groups).
    int32_t SpringCount() const { return static_cast<int32_t>(m_springs.size()); }
    /// Neighbour pairs and fixture contacts of the last step.
    int32_t PairCount() const { return static_cast<int32_t>(m_contacts.size()); }
    int32_t BodyContactCount() const { return static_cast<int32_t>(m_bodyContacts.size()); }

private:
    struct Proxy
    {
        uint64_t tag;
        int32_t index;
    };
    struct Contact
    {
        int32_t a, b;
        float weight;
        b2Vec2 normal; // from a towards b
    };
    struct BodyContact
    {
        int32_t index;
        b2Fixture* fixture;
        int32_t child;
        b2Body* body;
        float weight;
        b2Vec2 normal; // from the fixture towards the particle
        float distance;
    };
    struct Spring
    {
        int32_t a, b;
        float rest;
        float stiffness;
    };

    void Append(const ParticleDef& def, CParticleGroup* group);
    uint64_t TagAt(const b2Vec2& p) const;
    void SortProxies(int32_t first, int32_t end);
    // Neighbour pairs among the proxies into `out`.
    void FindPairs(std::vector<Contact>& out) const;
    void FindBodyContacts(float dt);
    // Springs between neighbouring spring and elastic particles of the
    // range; with a seam, only between particles on either side of it.
    void MakeSprings(int32_t first, int32_t end, int32_t seam);
    void SolvePressureAndDamping(float dt);
    void SolveViscous();
    void SolvePowder(float dt);
    void SolveSprings(float dt);
    void SolveColourMixing();
    void SolveBodyContacts(float dt);
    void SolveRigid(float dt);
    void SolveCollision(float dt);
    void LimitVelocity(float dt);
    void Reorder(const std::vector<int32_t>& order);
    void UpdateGroupRanges();
    CParticleGroup* NewGroup();

    b2World* m_world;
    IParticleGroupListener* m_listener = nullptr;
    float m_radius = 1.0f;
    uint32_t m_allFlags = 0; // union of every particle's flags, this step

    std::vector<uint32_t> m_flags;
    std::vector<b2Vec2> m_position;
    std::vector<b2Vec2> m_velocity;
    std::vector<ParticleColour> m_colour;
    std::vector<int32_t> m_userData;
    std::vector<CParticleGroup*> m_group;
    std::vector<float> m_weight;         // summed neighbour weights
    std::vector<float> m_pressure;       // scratch per particle
    std::vector<int32_t> m_scratchIndex; // scratch per particle

    std::vector<Proxy> m_proxies;
    std::vector<b2Vec2> m_sortedPosition; // in proxy order
    std::vector<uint32_t> m_sortedFlags;  //
    std::vector<Contact> m_contacts;
    std::vector<BodyContact> m_bodyContacts;
    std::vector<Spring> m_springs;
    std::vector<b2Fixture*> m_fixtures;
    std::vector<std::unique_ptr<CParticleGroup>> m_groups; // in order of making
};
