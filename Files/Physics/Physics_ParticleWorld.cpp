// The world's particle operations: the script's units and group slots on
// the particle system and particle data into buffers. Drawing them is in
// Draw/Physics_ParticleDraw.cpp.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Value.h"
#include "Files/Physics/Physics_Assert.h"
#include "Files/Physics/Physics_World.h"
#include "Platform/Maths.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

namespace {

// Points a region or group polygon takes at most.
constexpr int32_t POLYGON_POINTS = b2_maxPolygonVertices;

// Red comes from the lowest byte of colour, then green, then blue; the top byte is ignored. Alpha
// 0.5 gives 127, and 1.5 gives 382, whose low byte is 126.
ParticleColour ColourBytes(uint32_t colour, float alpha)
{
    ParticleColour c;
    c.r = static_cast<uint8_t>(colour & 0xFF);
    c.g = static_cast<uint8_t>((colour >> 8) & 0xFF);
    c.b = static_cast<uint8_t>((colour >> 16) & 0xFF);
    // int(alpha × 255) keeps its low byte; what no int holds counts as 0.
    const double a = static_cast<double>(alpha) * 255.0;
    // The range test comes before the cast because converting a double that no int32 holds is
    // undefined. A NaN alpha fails the comparison too and so gives 0.
    c.a = std::fabs(a) < 2147483648.0 ? static_cast<uint8_t>(static_cast<int32_t>(a)) : 0;
    return c;
}

} // namespace

/// Frees the slot of a group the particle system removed by itself.
class CPhysicsWorld::GroupSlotListener final : public IParticleGroupListener
{
public:
    explicit GroupSlotListener(CPhysicsWorld* world) : m_world(world) {}
    void GroupDestroyed(CParticleGroup* group) override { m_world->ClearGroupSlot(group); }

private:
    CPhysicsWorld* m_world;
};

// ---------------------------------------------------------------------------
// Life and the group table
// ---------------------------------------------------------------------------

void CPhysicsWorld::InitParticles()
{
    m_particles = std::make_unique<CParticleSystem>(m_world.get());
    m_groupListener = std::make_unique<GroupSlotListener>(this);
    // The system gets a bare pointer, while m_groupListener keeps the listener alive;
    // DestroyParticles detaches it before the system goes.
    m_particles->SetListener(m_groupListener.get());
    m_groupTable.clear();
    m_pendingGroup = ParticleGroupDef{};
    m_pendingShape.reset();
}

void CPhysicsWorld::DestroyParticles()
{
    if (m_particles == nullptr)
        return;
    // With the listener detached first, nothing can call back into ClearGroupSlot while the loop
    // below walks the table.
    m_particles->SetListener(nullptr);
    for (CParticleGroup*& group : m_groupTable) {
        if (group != nullptr)
            m_particles->DestroyParticlesInGroup(group);
        group = nullptr;
    }
    m_particles.reset();
}

// Returns the first free slot, so numbers of deleted groups are used again. The slot is still null
// on return: the caller must fill it before the next call, which would otherwise hand out the same
// number.
int32_t CPhysicsWorld::AllocGroupSlot()
{
    for (size_t i = 0; i < m_groupTable.size(); i++) {
        if (m_groupTable[i] == nullptr)
            return static_cast<int32_t>(i);
    }
    const size_t slot = m_groupTable.size();
    // Grows by about half, with at least one new entry: sizes run 0, 1, 3, 6, 10. The first new
    // entry is the slot returned.
    m_groupTable.resize((slot * 3 + 3) / 2, nullptr);
    return static_cast<int32_t>(slot);
}

// Turns a slot number from the caller into a group. Negative, too large and free slots all give
// null, which the methods below treat as no group.
CParticleGroup* CPhysicsWorld::GroupAt(int32_t slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= m_groupTable.size())
        return nullptr;
    return m_groupTable[static_cast<size_t>(slot)];
}

// Compares addresses without reading the group. A group whose slot was already cleared by
// DeleteParticleGroup matches nothing, and the table stays as it is.
void CPhysicsWorld::ClearGroupSlot(const CParticleGroup* group)
{
    for (CParticleGroup*& entry : m_groupTable) {
        if (entry == group)
            entry = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Particles
// ---------------------------------------------------------------------------

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour,
                                      float alpha, int32_t category)
{
    // Lengths are multiplied by scale on the way in and divided by it in the readers below. The
    // returned index, or -1 at the maximum count, holds until particles are removed or reordered.
    ParticleDef def;
    def.flags = flags;
    def.position.Set(x * scale, y * scale);
    def.velocity.Set(vx * scale, vy * scale);
    def.colour = ColourBytes(colour, alpha);
    def.userData = category;
    return m_particles->CreateParticle(def);
}

void CPhysicsWorld::DeleteParticle(int32_t index)
{
    m_particles->DestroyParticle(index);
}

int32_t CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius)
{
    // The circle is built at its own origin and the transform carries it to the point asked for.
    // The result counts newly marked particles, so the same call repeated at once gives 0.
    b2CircleShape circle;
    circle.m_radius = radius * scale;
    b2Transform at(b2Vec2(x * scale, y * scale), b2Rot(0.0f));
    return m_particles->DestroyParticlesInShape(circle, at);
}

int32_t CPhysicsWorld::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight)
{
    b2PolygonShape box;
    box.SetAsBox(halfWidth * scale, halfHeight * scale);
    b2Transform at(b2Vec2(x * scale, y * scale), b2Rot(0.0f));
    return m_particles->DestroyParticlesInShape(box, at);
}

int32_t CPhysicsWorld::DeleteParticlesInPolygon(const float* points, int32_t count)
{
    // Points past POLYGON_POINTS are dropped and a negative count becomes 0, which keeps the
    // writes inside the fixed array.
    const int32_t n = std::clamp(count, 0, POLYGON_POINTS);
    b2Vec2 vertices[POLYGON_POINTS];
    for (int32_t i = 0; i < n; i++)
        vertices[i].Set(points[2 * i] * scale, points[2 * i + 1] * scale);
    // A non-null result is the message for an unusable polygon. It must be caught before Set,
    // which would build normals from those points.
    if (const char* problem = Physics_PolygonProblem(vertices, n)) {
        Physics_AssertHandler(false, problem);
        return 0;
    }
    b2PolygonShape polygon;
    polygon.Set(vertices, n);
    b2Transform at;
    at.SetIdentity();
    return m_particles->DestroyParticlesInShape(polygon, at);
}

void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags)
{
    if (index >= 0 && index < m_particles->Count())
        m_particles->SetFlags(index, flags);
}

void CPhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags)
{
    for (int32_t i = 0; i < m_particles->Count(); i++) {
        // Category 0 matches every particle, so particles created with category 0 cannot be picked
        // out alone.
        if (category == 0 || m_particles->UserData(i) == category)
            m_particles->SetFlags(i, flags);
    }
}

void CPhysicsWorld::SetParticleGroupFlags(int32_t group, uint32_t flags)
{
    // Replaces the whole set of bits, without merging. SolveRigid reads them during a step, so a
    // change of the rigid bit counts from the next one.
    if (CParticleGroup* g = GroupAt(group))
        g->groupFlags = flags;
}

uint32_t CPhysicsWorld::GetParticleGroupFlags(int32_t group) const
{
    const CParticleGroup* g = GroupAt(group);
    return g != nullptr ? g->groupFlags : 0;
}

// ---------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------

void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                       float vy, float angularVelocity, uint32_t colour, float alpha, float strength,
                                       int32_t category)
{
    // Fills the pending definition without creating anything. A shape call and, for polygons, its
    // points follow, and EndParticleGroup makes the group from both.
    m_pendingGroup.flags = flags;
    m_pendingGroup.groupFlags = groupFlags;
    m_pendingGroup.position.Set(x * scale, y * scale);
    // The angle changes sign as well as unit: 90 degrees become about -1.571 radians. The angular
    // velocity below keeps its sign.
    m_pendingGroup.angle = RadiansFloat(-angle);
    m_pendingGroup.linearVelocity.Set(vx * scale, vy * scale);
    m_pendingGroup.angularVelocity = RadiansFloat(angularVelocity);
    m_pendingGroup.colour = ColourBytes(colour, alpha);
    m_pendingGroup.strength = strength;
    m_pendingGroup.destroyAutomatically = true;
    m_pendingGroup.userData = category;
}

void CPhysicsWorld::SetParticleGroupCircle(float radius)
{
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = std::fabs(radius * scale);
    circle->m_p.SetZero();
    m_pendingShape = std::move(circle);
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight)
{
    auto box = std::make_unique<b2PolygonShape>();
    // A half size of exactly 0 is taken as 1 before scaling, so a box given no size still gets
    // one.
    box->SetAsBox(scale * (halfWidth == 0.0f ? 1.0f : halfWidth), scale * (halfHeight == 0.0f ? 1.0f : halfHeight));
    m_pendingShape = std::move(box);
}

void CPhysicsWorld::SetParticleGroupPolygon()
{
    auto polygon = std::make_unique<b2PolygonShape>();
    // The polygon starts as a bare list of points for AddParticleGroupPoint; normals and centroid
    // come when EndParticleGroup calls Set.
    polygon->m_count = 0;
    m_pendingShape = std::move(polygon);
}

void CPhysicsWorld::AddParticleGroupPoint(float x, float y)
{
    if (m_pendingShape == nullptr || m_pendingShape->GetType() != b2Shape::e_polygon)
        return;
    auto* polygon = static_cast<b2PolygonShape*>(m_pendingShape.get());
    if (polygon->m_count >= POLYGON_POINTS)
        return;
    polygon->m_vertices[polygon->m_count++].Set(x * scale, y * scale);
}

int32_t CPhysicsWorld::EndParticleGroup()
{
    // A box is a polygon to Box2D as well, so its four corners take the same check and the same
    // Set.
    if (m_pendingShape != nullptr && m_pendingShape->GetType() == b2Shape::e_polygon) {
        auto* polygon = static_cast<b2PolygonShape*>(m_pendingShape.get());
        b2Vec2 points[POLYGON_POINTS];
        const int32_t n = polygon->m_count;
        std::copy(polygon->m_vertices, polygon->m_vertices + n, points);
        if (const char* problem = Physics_PolygonProblem(points, n)) {
            Physics_AssertHandler(false, problem);
            return -1;
        }
        polygon->Set(points, n);
    }
    // The definition borrows the shape for this call alone, and the pointer is cleared right
    // after. Without a shape the group is made empty but still gets a slot.
    m_pendingGroup.shape = m_pendingShape.get();
    CParticleGroup* group = m_particles->CreateParticleGroup(m_pendingGroup);
    m_pendingGroup.shape = nullptr;
    const int32_t slot = AllocGroupSlot();
    m_groupTable[static_cast<size_t>(slot)] = group;
    return slot;
}

void CPhysicsWorld::JoinParticleGroups(int32_t groupA, int32_t groupB)
{
    CParticleGroup* a = GroupAt(groupA);
    CParticleGroup* b = GroupAt(groupB);
    if (a == nullptr || b == nullptr || a == b)
        return;
    m_particles->JoinParticleGroups(a, b);
    // The system deletes the second group without telling the listener, so its slot is cleared
    // here. The first group keeps its slot and owns all the particles.
    m_groupTable[static_cast<size_t>(groupB)] = nullptr;
}

void CPhysicsWorld::DeleteParticleGroup(int32_t group)
{
    CParticleGroup* g = GroupAt(group);
    if (g == nullptr)
        return;
    // The number is free at once, although a group with particles lives on until the next step
    // removes them. The listener then finds no entry to clear.
    m_groupTable[static_cast<size_t>(group)] = nullptr;
    // A group with particles goes with its last one; an empty one now.
    if (g->Count() > 0)
        m_particles->DestroyParticlesInGroup(g);
    else
        m_particles->ForgetGroup(g);
}

int32_t CPhysicsWorld::GetParticleGroupCount(int32_t group) const
{
    const CParticleGroup* g = GroupAt(group);
    return g != nullptr ? g->Count() : 0;
}

namespace {

// A value of a group, 0 for a free or outside slot.
template <typename Value> float OfGroup(const CParticleGroup* group, Value value)
{
    return group != nullptr ? value(group) : 0.0f;
}

} // namespace

float CPhysicsWorld::GetParticleGroupMass(int32_t group) const
{
    return OfGroup(GroupAt(group), [this](const CParticleGroup* g) { return m_particles->GroupMass(g); });
}

float CPhysicsWorld::GetParticleGroupInertia(int32_t group) const
{
    return OfGroup(GroupAt(group), [this](const CParticleGroup* g) { return m_particles->GroupInertia(g); });
}

float CPhysicsWorld::GetParticleGroupCentreX(int32_t group) const
{
    const auto inverse = static_cast<float>(1.0 / scale);
    return OfGroup(GroupAt(group), [&](const CParticleGroup* g) { return m_particles->GroupCentre(g).x * inverse; });
}

float CPhysicsWorld::GetParticleGroupCentreY(int32_t group) const
{
    const auto inverse = static_cast<float>(1.0 / scale);
    return OfGroup(GroupAt(group), [&](const CParticleGroup* g) { return m_particles->GroupCentre(g).y * inverse; });
}

float CPhysicsWorld::GetParticleGroupVelX(int32_t group) const
{
    const auto inverse = static_cast<float>(1.0 / scale);
    // The mean of the particles' present velocities is used, not the linearVelocity field that
    // SolveRigid stores for rigid groups.
    return OfGroup(GroupAt(group),
                   [&](const CParticleGroup* g) { return m_particles->GroupLinearVelocity(g).x * inverse; });
}

float CPhysicsWorld::GetParticleGroupVelY(int32_t group) const
{
    const auto inverse = static_cast<float>(1.0 / scale);
    return OfGroup(GroupAt(group),
                   [&](const CParticleGroup* g) { return m_particles->GroupLinearVelocity(g).y * inverse; });
}

float CPhysicsWorld::GetParticleGroupAngVel(int32_t group) const
{
    return OfGroup(GroupAt(group),
                   [this](const CParticleGroup* g) { return DegreesFloat(m_particles->GroupAngularVelocity(g)); });
}

float CPhysicsWorld::GetParticleGroupX(int32_t group) const
{
    const auto inverse = static_cast<float>(1.0 / scale);
    // The frame's origin starts at the group's position and is moved by SolveRigid. A group
    // without the rigid bit keeps it in place while its centre drifts.
    return OfGroup(GroupAt(group), [&](const CParticleGroup* g) { return g->transform.p.x * inverse; });
}

float CPhysicsWorld::GetParticleGroupY(int32_t group) const
{
    const auto inverse = static_cast<float>(1.0 / scale);
    return OfGroup(GroupAt(group), [&](const CParticleGroup* g) { return g->transform.p.y * inverse; });
}

float CPhysicsWorld::GetParticleGroupAngle(int32_t group) const
{
    // b2Rot holds a sine and cosine, so the angle comes back between -180 and 180: a group begun
    // at 270 is turned by -270 and reads 90.
    return OfGroup(GroupAt(group), [](const CParticleGroup* g) { return DegreesFloat(g->transform.q.GetAngle()); });
}

// ---------------------------------------------------------------------------
// Data
// ---------------------------------------------------------------------------

void CPhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end)
{
    const int32_t count = m_particles->Count();
    // The range is half-open and must start at an existing particle, so an empty system writes
    // nothing and the buffer is not touched.
    if (buffer == nullptr || first < 0 || first >= count || end < first || end > count)
        return;
    const int32_t position = buffer->Seek(BUFFER_SEEK_RELATIVE, 0);
    const auto inverse = static_cast<float>(1.0 / scale);
    auto real = [buffer](int32_t type, double value) { buffer->Write(type, MakeReal(value)); };
    // Each particle's chosen fields follow one another in the order of the bits: with dataFlags 3
    // a record is flags, x, y, and with 31 it has seven values.
    for (int32_t i = first; i < end; i++) {
        if ((dataFlags & 1) != 0)
            real(BUFFER_U32, m_particles->Flags(i));
        if ((dataFlags & 2) != 0) {
            real(BUFFER_F32, m_particles->Position(i).x * inverse);
            real(BUFFER_F32, m_particles->Position(i).y * inverse);
        }
        if ((dataFlags & 4) != 0) {
            real(BUFFER_F32, m_particles->Velocity(i).x * inverse);
            real(BUFFER_F32, m_particles->Velocity(i).y * inverse);
        }
        if ((dataFlags & 8) != 0)
            real(BUFFER_U32, m_particles->Colour(i).Device());
        if ((dataFlags & 16) != 0)
            real(BUFFER_S32, m_particles->UserData(i));
    }
    buffer->Seek(BUFFER_SEEK_START, position);
}

void CPhysicsWorld::GetParticleData(IBuffer* buffer, uint32_t dataFlags)
{
    WriteParticleData(buffer, dataFlags, 0, m_particles->Count());
}

void CPhysicsWorld::GetParticleDataOne(int32_t index, IBuffer* buffer, uint32_t dataFlags)
{
    WriteParticleData(buffer, dataFlags, index, index + 1);
}

void CPhysicsWorld::GetParticleGroupData(int32_t group, IBuffer* buffer, uint32_t dataFlags)
{
    if (const CParticleGroup* g = GroupAt(group))
        WriteParticleData(buffer, dataFlags, g->First(), g->End());
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

int32_t CPhysicsWorld::GetParticleCount() const
{
    return m_particles->Count();
}

int32_t CPhysicsWorld::GetParticleMaxCount() const
{
    return m_particles->maxCount;
}

void CPhysicsWorld::SetParticleMaxCount(int32_t count)
{
    // A value of 0 or less means no limit. A limit below the present count removes nothing and
    // just stops new particles.
    m_particles->maxCount = count;
}

float CPhysicsWorld::GetParticleRadius() const
{
    return m_particles->Radius() * static_cast<float>(1.0 / scale);
}

void CPhysicsWorld::SetParticleRadius(float radius)
{
    // SetRadius refuses zero, negative, infinite and NaN values and keeps the old radius; its
    // answer goes to Physics_Require with the message.
    Physics_Require(m_particles->SetRadius(radius * scale), "radius > 0.0f");
}

float CPhysicsWorld::GetParticleDensity() const
{
    return m_particles->density;
}

void CPhysicsWorld::SetParticleDensity(float value)
{
    // Counts through ParticleMass, so it changes group mass and the push on dynamic bodies, but
    // not how particles push each other.
    m_particles->density = value;
}

float CPhysicsWorld::GetParticleDamping() const
{
    return m_particles->damping;
}

void CPhysicsWorld::SetParticleDamping(float value)
{
    // The solvers multiply this by a contact's weight and cap the product at 1, so a large value
    // cannot reverse an approach.
    m_particles->damping = value;
}

float CPhysicsWorld::GetParticleGravityScale() const
{
    return m_particles->gravityScale;
}

void CPhysicsWorld::SetParticleGravityScale(float value)
{
    m_particles->gravityScale = value;
}
