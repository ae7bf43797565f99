// Script containers are held by small integer ids, one id table per kind
// (stack, queue, list, map, priority queue, grid). A new container takes
// the lowest free id; when none is free the table grows by 16 slots. Ids
// are never retired: the high-water mark `count` only grows, and an id is
// valid while 0 <= id < count and its slot holds a container.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/// The container kinds, numbered as the ds_type_* script constants.
enum DsKind : int32_t
{
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

/// Slots added each time a full table grows.
constexpr int32_t DS_TABLE_GROWTH = 16;

/// Reports "Data structure with index does not exist." (not fatal).
void DS_ReportMissing();

/// A container id from a Real argument, rounded to nearest with halves to
/// even (2.5 gives 2, 3.5 gives 4, -0.4 gives 0). NaN and values outside
/// the 32-bit range give -1, which names no container.
int32_t DS_IdRound(double x);

/// The same, truncated toward zero (the rule of a few built-ins).
int32_t DS_IdTruncate(double x);

/// One id table. The table owns its containers. With a lock, every
/// operation holds it, so a table may be used from more than one thread;
/// a pointer handed out stays valid until that id is destroyed.
template <typename T> class DsIdTable
{
public:
    explicit DsIdTable(std::recursive_mutex* lock = nullptr) : m_lock(lock) {}
    DsIdTable(const DsIdTable&) = delete;
    DsIdTable& operator=(const DsIdTable&) = delete;

    /// Stores `object` under the lowest free id and returns that id. Taking
    /// the id and filling its slot is one step, so no other caller can be
    /// handed the same id in between.
    int32_t Add(std::unique_ptr<T> object)
    {
        Guard guard(m_lock);
        // Every slot below the hint is taken, so the scan starts there and
        // still finds the lowest free id.
        int32_t id = m_firstFree;
        while (id < m_count && m_slots[static_cast<size_t>(id)] != nullptr)
            id++;
        if (id == m_count) {
            if (m_count >= Capacity())
                m_slots.resize(static_cast<size_t>(m_count) + DS_TABLE_GROWTH);
            m_count++;
        }
        m_slots[static_cast<size_t>(id)] = std::move(object);
        m_firstFree = id + 1;
        return id;
    }

    /// The container of `id`, or null when the id is outside 0..count-1 or
    /// its slot is free.
    T* Get(int32_t id) const
    {
        Guard guard(m_lock);
        return InRangeLocked(id) ? m_slots[static_cast<size_t>(id)].get() : nullptr;
    }

    /// Get, reporting "Data structure with index does not exist." when the
    /// id names no container.
    T* GetChecked(int32_t id) const
    {
        T* object = Get(id);
        if (object == nullptr)
            DS_ReportMissing();
        return object;
    }

    /// True when 0 <= id < count (whether or not the slot is free).
    bool InRange(int32_t id) const
    {
        Guard guard(m_lock);
        return InRangeLocked(id);
    }

    /// Takes the container out of its slot, which becomes free; null when
    /// the id names none. The slot is freed before the container is
    /// destroyed, so a container that names itself is not destroyed twice.
    std::unique_ptr<T> Detach(int32_t id)
    {
        Guard guard(m_lock);
        if (!InRangeLocked(id))
            return nullptr;
        if (id < m_firstFree)
            m_firstFree = id;
        return std::move(m_slots[static_cast<size_t>(id)]);
    }

    /// Destroys the container of `id`. An id outside 0..count-1 is reported;
    /// a free slot inside the table is reported only with `reportFreeSlot`
    /// (lists and maps pass over it silently).
    void Destroy(int32_t id, bool reportFreeSlot)
    {
        bool inRange = InRange(id);
        std::unique_ptr<T> object = Detach(id);
        if (!inRange || (object == nullptr && reportFreeSlot))
            DS_ReportMissing();
    }

    /// The high-water mark of ids handed out.
    int32_t Count() const
    {
        Guard guard(m_lock);
        return m_count;
    }

    /// Slots allocated.
    int32_t Capacity() const
    {
        Guard guard(m_lock);
        return static_cast<int32_t>(m_slots.size());
    }

private:
    // Holds the table's lock, when it has one, for one operation.
    class Guard
    {
    public:
        explicit Guard(std::recursive_mutex* lock) : m_held(lock)
        {
            if (m_held != nullptr)
                m_held->lock();
        }
        ~Guard()
        {
            if (m_held != nullptr)
                m_held->unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        std::recursive_mutex* m_held;
    };

    bool InRangeLocked(int32_t id) const { return id >= 0 && id < m_count; }

    std::vector<std::unique_ptr<T>> m_slots; // its size is the capacity
    int32_t m_count = 0;
    int32_t m_firstFree = 0; // no free slot lies below it
    std::recursive_mutex* m_lock;
};
