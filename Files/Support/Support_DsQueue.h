// The queue container (first in, first out), held by id in the queue
// table. The queue is the slots head..tail-1 of its storage; slots before
// head and from tail on keep what they last held (the text form writes
// every slot). Marks on stored values have no effect here.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsIdTable.h"

#include <cstdint>

class CDS_Queue
{
public:
    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    /// Adds a copy of `value` at the tail.
    void Enqueue(const ScriptValue& value);
    /// Takes the first entry off and answers it, or null when empty. When
    /// the head has moved past 16 slots and past half the tail, the entries
    /// move down to slot 0; the answer lies beyond them and stays valid
    /// until the next enqueue.
    ScriptValue* Dequeue();
    /// The first and the last entry, or null when empty.
    ScriptValue* Head();
    ScriptValue* Tail();
    int32_t Size() const { return m_tail - m_head; }
    bool Empty() const { return m_tail == m_head; }
    /// Empties the queue: every slot released, capacity 0 (the storage block
    /// is kept for the next enqueue).
    void Clear();
    /// This queue becomes a copy of `source`, slot for slot.
    void Copy(const CDS_Queue& source);

    /// The text form (tag 201: tail, head, capacity, then every slot of the
    /// storage) as upper-case hex, in `result` (released first).
    void WriteText(ScriptValue* result) const;
    /// Rebuilds the queue from its text form (Support_DsText.h), its storage
    /// sized to what was read, head and tail as read. False, and no change,
    /// when the text is not a queue's or is malformed (head and tail must lie
    /// in the storage).
    bool ReadText(const char* text, bool legacy);

    /// The storage (for text forms and views): slots 0..capacity-1.
    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t Capacity() const { return m_capacity; }
    const ScriptValue* Items() const { return m_items; }

private:
    int32_t m_tail = 0; // one past the last entry
    int32_t m_head = 0; // the first entry
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;
};

/// The queue id table.
DsIdTable<CDS_Queue>& DsQueueTable();

/// A new empty queue; returns its id.
int32_t DS_Queue_New();

/// Dequeues into `result` (released first): the entry, or Real 0 when the
/// queue is empty. An id below 0 does nothing; another bad id is reported
/// and leaves `result` as it was.
void DS_Queue_Dequeue(int32_t id, ScriptValue* result);

/// The queue's size; 0 for an id below 0, and 0 after reporting another
/// bad id.
int32_t DS_Queue_SizeId(int32_t id);

/// Destroys the queue of `id`; a bad id or a free slot is reported.
void DS_Queue_Destroy(int32_t id);
