/*
 * Keeps values and their priorities in two parallel arrays where slot i of one belongs to slot i
 * of the other. Nothing is sorted on insertion: finding the minimum or maximum scans the
 * priorities, and lookups by value scan the values. Removal goes through RemoveSlot, which changes
 * both arrays together. The id table at the end owns the queues made by DS_Priority_New until
 * DS_Priority_Destroy.
 */
#include "Files/Support/Support_DsPriority.h"

#include "Files/Support/Support_DsValue.h"

#include <algorithm>

CDS_Priority::~CDS_Priority()
{
    Clear();
}

// Both copies are taken before the arrays grow, because growth may move the storage and the
// arguments may point into it, as a pointer from FindMin does.
void CDS_Priority::Add(const ScriptValue& value, const ScriptValue& priority)
{
    ScriptValue valueCopy, priorityCopy;
    ShareValue(&valueCopy, value);
    ShareValue(&priorityCopy, priority);
    if (m_count >= m_valueCapacity) {
        m_valueCapacity += 16;
        m_priorityCapacity += 16;
        m_values = DS_GrowValues(m_values, static_cast<size_t>(m_valueCapacity));
        m_priorities = DS_GrowValues(m_priorities, static_cast<size_t>(m_priorityCapacity));
    }
    DS_TakeValue(&m_values[m_count], &valueCopy);
    DS_TakeValue(&m_priorities[m_count], &priorityCopy);
    m_count++;
}

// The comparison must equal `order` exactly, so a tie keeps the earlier slot. Priorities 5, 2, 2
// with order -1 move best from 0 to 1, and slot 2 compares equal and is passed over. Callers check
// for an empty queue first, since slot 0 is the answer even then.
int32_t CDS_Priority::BestSlot(int32_t order) const
{
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; i++) {
        if (DS_CompareValues(m_priorities[i], m_priorities[best]) == order)
            best = i;
    }
    return best;
}

int32_t CDS_Priority::FindSlot(const ScriptValue& value) const
{
    for (int32_t i = 0; i < m_count; i++) {
        if (DS_CompareValues(m_values[i], value) == 0)
            return i;
    }
    return -1;
}

// Fills the hole from the end: with 4 entries, removing slot 1 moves slot 3 there and leaves a
// count of 3. Values and priorities must move alike or the pairs come apart.
void CDS_Priority::RemoveSlot(int32_t slot)
{
    ReleaseValue(&m_values[slot]);
    ReleaseValue(&m_priorities[slot]);
    int32_t last = m_count - 1;
    if (slot != last) {
        DS_MoveValue(&m_values[slot], &m_values[last]);
        DS_MoveValue(&m_priorities[slot], &m_priorities[last]);
        // The last slots gave their values away: they hold nothing now.
        m_values[last] = ScriptValue{};
        m_priorities[last] = ScriptValue{};
    }
    m_count--;
}

ScriptValue* CDS_Priority::FindPriority(const ScriptValue& value)
{
    int32_t slot = FindSlot(value);
    return slot >= 0 ? &m_priorities[slot] : nullptr;
}

ScriptValue* CDS_Priority::FindMin()
{
    return m_count == 0 ? nullptr : &m_values[BestSlot(-1)];
}

ScriptValue* CDS_Priority::FindMax()
{
    return m_count == 0 ? nullptr : &m_values[BestSlot(1)];
}

void CDS_Priority::DeleteBest(int32_t order, ScriptValue* out)
{
    ReleaseValue(out);
    *out = MakeReal(0.0);
    if (m_count == 0)
        return;
    int32_t best = BestSlot(order);
    // `out` takes its share before RemoveSlot releases the stored value.
    ShareValue(out, m_values[best]);
    RemoveSlot(best);
}

void CDS_Priority::DeleteMin(ScriptValue* out)
{
    DeleteBest(-1, out);
}

void CDS_Priority::DeleteMax(ScriptValue* out)
{
    DeleteBest(1, out);
}

void CDS_Priority::DeleteValue(const ScriptValue& value)
{
    int32_t slot = FindSlot(value);
    if (slot >= 0)
        RemoveSlot(slot);
}

// No reordering is needed afterwards, because the best slot is searched for at each request.
void CDS_Priority::ChangePriority(const ScriptValue& value, const ScriptValue& priority)
{
    int32_t slot = FindSlot(value);
    if (slot >= 0)
        DS_StoreValue(&m_priorities[slot], priority);
}

void CDS_Priority::Clear()
{
    DS_FreeValues(m_values);
    DS_FreeValues(m_priorities);
    m_values = nullptr;
    m_priorities = nullptr;
    m_count = 0;
    m_valueCapacity = 0;
    m_priorityCapacity = 0;
}

void CDS_Priority::Copy(const CDS_Priority& source)
{
    if (&source == this)
        return;
    m_valueCapacity = std::max(m_valueCapacity, source.m_valueCapacity);
    m_priorityCapacity = std::max(m_priorityCapacity, source.m_priorityCapacity);
    m_values = DS_GrowValues(m_values, static_cast<size_t>(m_valueCapacity));
    m_priorities = DS_GrowValues(m_priorities, static_cast<size_t>(m_priorityCapacity));
    // Runs to the larger count so surplus entries are released: copying 3 entries over 5 stores
    // slots 0 to 2 and releases 3 and 4. The old m_count is needed until the loop ends.
    for (int32_t i = 0; i < std::max(m_count, source.m_count); i++) {
        if (i < source.m_count) {
            DS_StoreValue(&m_values[i], source.m_values[i]);
            DS_StoreValue(&m_priorities[i], source.m_priorities[i]);
        } else {
            ReleaseValue(&m_values[i]);
            ReleaseValue(&m_priorities[i]);
        }
    }
    m_count = source.m_count;
}

DsIdTable<CDS_Priority>& DsPriorityTable()
{
    // Lives for the whole process (see DsListTable).
    static auto* table = new DsIdTable<CDS_Priority>();
    return *table;
}

int32_t DS_Priority_New()
{
    return DsPriorityTable().Add(std::make_unique<CDS_Priority>());
}

void DS_Priority_Destroy(int32_t id)
{
    DsPriorityTable().Destroy(id, true);
}
