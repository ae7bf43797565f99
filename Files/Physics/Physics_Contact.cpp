/*
 * Collects the touching fixture pairs of a world and later turns them into collision events.
 * RecordContact pushes each contact on a stack, where a hash index merges contacts of the same
 * pair into one record with several manifolds. DispatchContacts pops the records, last one first,
 * into `m_current` and runs the event in both instances. The collision getters read that current
 * record, so they give results only while those events run. A fixture that goes away must be
 * cleared from both the stack and the current record, since both hold plain pointers to it.
 */
#include "Files/Physics/Physics_Contact.h"

#include "Files/Code/Code_Console.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Events.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <algorithm>

namespace {

// The index table stays at most half full.
constexpr size_t INDEX_MIN_CAPACITY = 64;

// Ordering the two addresses first makes (a, b) and (b, a) hash alike, as SamePair accepts either
// order.
size_t PairHash(const b2Fixture* a, const b2Fixture* b)
{
    auto low = reinterpret_cast<uintptr_t>(std::min(a, b));
    auto high = reinterpret_cast<uintptr_t>(std::max(a, b));
    uint64_t h =
        static_cast<uint64_t>(low) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(high) * 0xC2B2AE3D27D4EB4Full;
    // Slot keeps only the low bits of the hash, so the high half is folded into them.
    h ^= h >> 32;
    return static_cast<size_t>(h);
}

bool SamePair(const PhysicsContactRecord& record, const b2Fixture* a, const b2Fixture* b)
{
    return (record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a);
}

} // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

void PhysicsContactRecord::AddManifold(const PhysicsContactManifold& manifold)
{
    // A full record stays as it is; the extra manifold is dropped with a console warning.
    if (manifoldCount >= PHYSICS_CONTACT_MANIFOLDS) {
        DebugConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    manifolds[manifoldCount++] = manifold;
}

// Finds the pair's index entry, or the empty one where it belongs, stepping on by one at each
// collision. The mask needs a power-of-two size, which 64 and doubling keep, and the search ends
// because the table always has empty entries. The pointer is void after a Rehash.
int32_t* PhysicsContactStack::Slot(const b2Fixture* a, const b2Fixture* b)
{
    size_t mask = m_index.size() - 1;
    for (size_t i = PairHash(a, b) & mask;; i = (i + 1) & mask) {
        int32_t& slot = m_index[i];
        if (slot < 0 || SamePair(m_records[static_cast<size_t>(slot)], a, b))
            return &slot;
    }
}

void PhysicsContactStack::Rehash(size_t capacity)
{
    // A negative entry means empty. Wiping the whole table also drops entries for records that
    // were popped.
    m_index.assign(capacity, -1);
    for (int32_t i = 0; i < m_count; i++) {
        const PhysicsContactRecord& record = m_records[static_cast<size_t>(i)];
        *Slot(record.fixtureA, record.fixtureB) = i;
    }
}

void PhysicsContactStack::Push(b2Fixture* fixtureA, b2Fixture* fixtureB, const PhysicsContactManifold& manifold)
{
    // The empty test matters on the first push: Slot masks with size - 1, which would wrap round
    // for a table of size 0.
    if (m_indexDirty || m_index.empty()) {
        // Records were taken off since the last push: the table is made
        // anew from those left (none after a dispatch).
        Rehash(std::max(m_index.size(), INDEX_MIN_CAPACITY));
        m_indexDirty = false;
    }
    int32_t* slot = Slot(fixtureA, fixtureB);
    if (*slot >= 0) {
        // A pair already on the stack gains a manifold instead of a second record, so it gets one
        // dispatch however many contacts it has.
        m_records[static_cast<size_t>(*slot)].AddManifold(manifold);
        return;
    }
    // Storage grows 0, 16, 32 and so on, and does not shrink on a pop.
    if (static_cast<size_t>(m_count) >= m_records.size())
        m_records.resize(std::max<size_t>(m_records.size() * 2, 16));
    PhysicsContactRecord& record = m_records[static_cast<size_t>(m_count)];
    // The record may be a reused one with old contents, so the count is set afresh, not added to.
    record.manifoldCount = 1;
    record.fixtureA = fixtureA;
    record.fixtureB = fixtureB;
    record.manifolds[0] = manifold;
    *slot = m_count++;
    // The 33rd record in a table of 64 doubles it to 128. The new record must already be counted,
    // or the rebuilt table would miss it.
    if (static_cast<size_t>(m_count) * 2 > m_index.size())
        Rehash(m_index.size() * 2);
}

bool PhysicsContactStack::Pop(PhysicsContactRecord* out)
{
    if (m_count == 0)
        return false;
    // The record is copied out because a later push may overwrite it or move the storage.
    const PhysicsContactRecord& record = m_records[static_cast<size_t>(--m_count)];
    out->manifoldCount = record.manifoldCount;
    out->fixtureA = record.fixtureA;
    out->fixtureB = record.fixtureB;
    // Only the filled manifolds are copied; the rest of `out` keeps old values.
    std::copy_n(record.manifolds, record.manifoldCount, out->manifolds);
    // The index still has an entry for the popped record, so the next push has to rebuild it
    // first.
    m_indexDirty = true;
    return true;
}

void PhysicsContactStack::Clear()
{
    m_count = 0;
    m_indexDirty = true;
}

void PhysicsContactStack::ClearFixture(const b2Fixture* fixture)
{
    // Records are blanked, not removed, which keeps the positions of the others; DispatchContacts
    // skips any with a null fixture.
    for (int32_t i = 0; i < m_count; i++) {
        PhysicsContactRecord& record = m_records[static_cast<size_t>(i)];
        if (record.fixtureA == fixture)
            record.fixtureA = nullptr;
        if (record.fixtureB == fixture)
            record.fixtureB = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Recording and dispatch
// ---------------------------------------------------------------------------

void CPhysicsWorld::RecordContact(b2Contact* contact)
{
    // A sensor's manifold has no points: its normal stays (0, 0).
    b2WorldManifold world;
    // GetWorldManifold writes nothing for a manifold without points, so the normal would otherwise
    // be read uninitialised.
    world.normal.SetZero();
    contact->GetWorldManifold(&world);
    PhysicsContactManifold manifold;
    manifold.pointCount = contact->GetManifold()->pointCount;
    manifold.normalX = world.normal.x;
    manifold.normalY = world.normal.y;
    for (int32_t i = 0; i < manifold.pointCount; i++) {
        manifold.pointX[i] = world.points[i].x;
        manifold.pointY[i] = world.points[i].y;
    }
    // The edges of one chain count as one fixture.
    m_contacts.Push(Physics_LeadFixture(contact->GetFixtureA()), Physics_LeadFixture(contact->GetFixtureB()), manifold);
}

void CPhysicsWorld::DispatchContacts()
{
    // The stack is emptied completely, including records pushed while an event runs.
    while (m_contacts.Pop(&m_current)) {
        if (m_current.fixtureA == nullptr || m_current.fixtureB == nullptr)
            continue;
        const b2Body* bodyA = m_current.fixtureA->GetBody();
        const b2Body* bodyB = m_current.fixtureB->GetBody();
        CInstance* a = bodyA != nullptr ? Physics_BodyInstance(bodyA) : nullptr;
        CInstance* b = bodyB != nullptr ? Physics_BodyInstance(bodyB) : nullptr;
        if (a == nullptr || b == nullptr)
            continue;
        // The instances are held apart from the fixtures: an event may
        // destroy a body of the pair, and the other event still runs.
        m_currentA = a;
        m_currentB = b;
        // Each instance gets the event once as the one running it, with the other's object index
        // choosing the event.
        PerformEventInstance(a, b, EVENT_COLLISION, b->objectIndex);
        PerformEventInstance(b, a, EVENT_COLLISION, a->objectIndex);
        // Marks that no collision is being dispatched, which makes the getters answer 0 or false.
        m_currentA = m_currentB = nullptr;
    }
}

void CPhysicsWorld::ClearFixtureFromContacts(const b2Fixture* fixture)
{
    m_contacts.ClearFixture(fixture);
    // The record being dispatched has already left the stack, so it needs its own clearing.
    if (m_current.fixtureA == fixture)
        m_current.fixtureA = nullptr;
    if (m_current.fixtureB == fixture)
        m_current.fixtureB = nullptr;
}

// ---------------------------------------------------------------------------
// The collision being dispatched
// ---------------------------------------------------------------------------

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const
{
    // Only the two instances of the current pair get a count; any other, or null, gets 0.
    if (instance == nullptr || m_currentA == nullptr || (instance != m_currentA && instance != m_currentB))
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < m_current.manifoldCount; i++)
        count += m_current.manifolds[i].pointCount;
    return count;
}

// Treats the points of all manifolds as one row and finds point n in it. With manifolds of 2 and 1
// points, n = 2 passes the first (0 + 2 is not above 2) and gives the second with `within` 0.
const PhysicsContactManifold* CPhysicsWorld::CollisionManifold(const CInstance* instance, int32_t n,
                                                               int32_t* within) const
{
    if (n < 0 || GetCollisionPointCount(instance) == 0)
        return nullptr;
    int32_t before = 0;
    for (int32_t i = 0; i < m_current.manifoldCount; i++) {
        const PhysicsContactManifold& manifold = m_current.manifolds[i];
        if (before + manifold.pointCount > n) {
            *within = n - before;
            return &manifold;
        }
        before += manifold.pointCount;
    }
    // Reached when n is at or beyond the total count.
    return nullptr;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const
{
    int32_t within = 0;
    const PhysicsContactManifold* manifold = CollisionManifold(instance, n, &within);
    if (manifold == nullptr)
        return false;
    // Points are stored in metres and returned in pixels. On failure x and y are left untouched.
    auto inverse = static_cast<float>(1.0 / scale);
    *x = manifold->pointX[within] * inverse;
    *y = manifold->pointY[within] * inverse;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const
{
    int32_t within = 0;
    const PhysicsContactManifold* manifold = CollisionManifold(instance, n, &within);
    // The normal is a direction, so it is not scaled. Points of one manifold share it, and both
    // instances get the same one, not a reversed copy.
    if (manifold == nullptr)
        return false;
    *x = manifold->normalX;
    *y = manifold->normalY;
    return true;
}
