// The contacts of one game step: every touching fixture pair the library
// reports during the step's library steps is kept as one record, whose
// manifolds (at most 8) gather over the steps; after the last step each
// record raises the collision events of its two instances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class b2Contact;
class b2Fixture;

/// Manifolds one record keeps; further ones are dropped with a warning.
constexpr int32_t PHYSICS_CONTACT_MANIFOLDS = 8;

/// One manifold of a contact as it was when recorded, in world units
/// (metres; the normal is a unit vector from fixture A towards B).
struct PhysicsContactManifold
{
    int32_t pointCount = 0;
    float normalX = 0.0f, normalY = 0.0f;
    float pointX[2] = {0.0f, 0.0f};
    float pointY[2] = {0.0f, 0.0f};
};

/// One fixture pair's contacts in one game step. A fixture is null once
/// it has been destroyed; such a record raises no events.
struct PhysicsContactRecord
{
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    PhysicsContactManifold manifolds[PHYSICS_CONTACT_MANIFOLDS];

    /// Keeps the manifold in the next slot; with 8 held already, writes
    /// "WARNING: Too many manifolds in collision\n" to the debug console
    /// and drops it.
    void AddManifold(const PhysicsContactManifold& manifold);
};

/// The pending records in the order their pairs were first recorded.
class PhysicsContactStack
{
public:
    /// Adds the manifold to the record of the fixture pair (either order),
    /// or pushes a new record for it.
    void Push(b2Fixture* fixtureA, b2Fixture* fixtureB, const PhysicsContactManifold& manifold);
    /// Takes the newest record off the stack; false when it is empty.
    bool Pop(PhysicsContactRecord* out);
    /// Drops every record.
    void Clear();
    /// Pending records; At(0) is the oldest.
    int32_t Count() const { return m_count; }
    const PhysicsContactRecord& At(int32_t i) const { return m_records[static_cast<size_t>(i)]; }
    /// Nulls the fixture in every pending record that names it.
    void ClearFixture(const b2Fixture* fixture);

private:
    // Where the record of a pair is kept: an open-addressed table of record
    // positions (-1 free), rebuilt as the stack grows, emptied with it.
    int32_t* Slot(const b2Fixture* a, const b2Fixture* b);
    void Rehash(size_t capacity);

    std::vector<PhysicsContactRecord> m_records; // storage; the first m_count are pending
    int32_t m_count = 0;
    std::vector<int32_t> m_index;
    bool m_indexDirty = false;
};
