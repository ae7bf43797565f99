// The instance tables: live instances by id, the pending lists through
// which changes made during a step reach the room's chains, and the
// counters every new instance draws from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;

/// A growable list of distinct instance references. Each list owns one bit
/// of the instances' pendingLists, so that asking whether an instance is
/// listed takes no search.
class PendingInstanceList
{
public:
    explicit PendingInstanceList(uint8_t bit) : m_bit(bit) {}
    PendingInstanceList(const PendingInstanceList&) = delete;
    PendingInstanceList& operator=(const PendingInstanceList&) = delete;

    /// Adds the instance unless it is listed already.
    void Add(CInstance* instance);
    /// Takes the instance out (the order of the others is kept).
    void Remove(CInstance* instance);
    /// True when the instance is listed.
    bool Contains(const CInstance* instance) const;
    void Clear();
    bool Empty() const { return m_items.empty(); }
    size_t Size() const { return m_items.size(); }
    CInstance* operator[](size_t index) const { return m_items[index]; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    uint8_t m_bit;
    std::vector<CInstance*> m_items;
};

/// Bits of the three pending lists in an instance's pendingLists.
constexpr uint8_t PENDING_OBJECT_CHANGE = 1;
constexpr uint8_t PENDING_DEPTH_CHANGE = 2;
constexpr uint8_t PENDING_ACTIVATION_CHANGE = 4;

/// The lists and counters themselves are the registry's
/// (Files/Object/InstanceRegistry_State.h).

/// The live instance with this id, or null (negative or unknown ids).
CInstance* Instance_Find(int32_t id);

/// Buckets of the instance hash (id AND 511).
constexpr int32_t INSTANCE_HASH_BUCKETS = 512;

/// Removes and deletes every instance left in the instance hash (shutdown).
void Instance_FreeAll();
