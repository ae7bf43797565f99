// The priority queue: values with priorities, unsorted and searched
// linearly, held by id in the priority table. Entries stay in insertion
// order except that a deletion moves the last entry into the hole, so which
// of several equal priorities is found first can change after a deletion.
// Priorities and values compare by DS_CompareValues: among equal priorities
// the lowest slot wins, and a Real priority counts below a String one.
// Marks on stored values have no effect here.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsIdTable.h"

#include <cstdint>

class CDS_Priority
{
public:
    CDS_Priority() = default;
    ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    /// Adds copies of the value and its priority.
    void Add(const ScriptValue& value, const ScriptValue& priority);
    /// The priority of the first value equal to `value`, or null.
    ScriptValue* FindPriority(const ScriptValue& value);
    /// The value with the lowest or highest priority, or null when empty.
    ScriptValue* FindMin();
    ScriptValue* FindMax();
    /// `out` (released first) becomes Real 0, then, unless the queue is
    /// empty, the value with the lowest or highest priority, which leaves.
    void DeleteMin(ScriptValue* out);
    void DeleteMax(ScriptValue* out);
    /// Removes the first value equal to `value`; nothing when none is.
    void DeleteValue(const ScriptValue& value);
    /// Gives the first value equal to `value` a copy of `priority`.
    void ChangePriority(const ScriptValue& value, const ScriptValue& priority);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    /// Releases every entry and frees the storage.
    void Clear();
    /// This queue becomes a copy of `source`.
    void Copy(const CDS_Priority& source);

    /// The text form (tag 501: count, every priority, then every value, in
    /// slot order) as upper-case hex, in `result` (released first).
    void WriteText(ScriptValue* result) const;
    /// Rebuilds the queue from its text form (Support_DsText.h), its storage
    /// sized to what was read. False, and no change, when the text is not a
    /// priority queue's or is malformed.
    bool ReadText(const char* text, bool legacy);

    /// The storage, in slot order (for text forms and views).
    const ScriptValue* Values() const { return m_values; }
    const ScriptValue* Priorities() const { return m_priorities; }

private:
    // Slot of the best priority: `order` -1 for the lowest, 1 the highest.
    int32_t BestSlot(int32_t order) const;
    int32_t FindSlot(const ScriptValue& value) const;
    void RemoveSlot(int32_t slot);
    void DeleteBest(int32_t order, ScriptValue* out);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    ScriptValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    ScriptValue* m_priorities = nullptr; // m_priorities[i] belongs to m_values[i]
};

/// The priority-queue id table.
DsIdTable<CDS_Priority>& DsPriorityTable();

/// A new empty priority queue; returns its id.
int32_t DS_Priority_New();

/// Destroys the priority queue of `id`; a bad id or a free slot is reported.
void DS_Priority_Destroy(int32_t id);
