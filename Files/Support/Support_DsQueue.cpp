/*
 * Runs a first-in, first-out queue over a linear array with a head and a tail index. Enqueue
 * writes at the tail and grows the array by 16 slots when the tail reaches the capacity; Dequeue
 * just advances the head, so freed slots at the front come back into use when the entries are
 * moved down. The id functions at the end look queues up in the shared table.
 */
#include "Files/Support/Support_DsQueue.h"

#include "Files/Support/Support_DsValue.h"

namespace {

// The head must pass this many slots (and half the tail) before the
// entries move down to slot 0.
constexpr int32_t COMPACT_AFTER = 16;

} // namespace

CDS_Queue::~CDS_Queue()
{
    // Clear would keep the storage block, so the block is freed directly here.
    DS_FreeValues(m_items);
}

void CDS_Queue::Enqueue(const ScriptValue& value)
{
    ScriptValue copy;
    ShareValue(&copy, value);
    if (m_tail >= m_capacity) {
        m_capacity += 16;
        m_items = DS_GrowValues(m_items, static_cast<size_t>(m_capacity));
    }
    DS_TakeValue(&m_items[m_tail], &copy);
    m_tail++;
}

ScriptValue* CDS_Queue::Dequeue()
{
    if (m_head == m_tail)
        return nullptr;
    ScriptValue* first = &m_items[m_head];
    m_head++;
    // With tail 20, the 17th dequeue makes head 17, which passes both 16 and 10. Slots 17 to 19
    // move to 0 to 2, head becomes 0 and tail 3, while `first` still points at slot 16.
    if (m_head > COMPACT_AFTER && m_head > m_tail / 2) {
        // The moved entries end below the old head, so `first` is kept.
        // The slots they came from keep their copies until overwritten.
        int32_t size = m_tail - m_head;
        for (int32_t i = 0; i < size; i++)
            DS_StoreValue(&m_items[i], m_items[m_head + i]);
        m_tail = size;
        m_head = 0;
    }
    return first;
}

ScriptValue* CDS_Queue::Head()
{
    return m_head == m_tail ? nullptr : &m_items[m_head];
}

ScriptValue* CDS_Queue::Tail()
{
    return m_head == m_tail ? nullptr : &m_items[m_tail - 1];
}

void CDS_Queue::Clear()
{
    // Covers the whole capacity, not just head to tail, because dequeued slots still hold their
    // values.
    for (int32_t i = 0; i < m_capacity; i++)
        ReleaseValue(&m_items[i]);
    m_head = 0;
    m_tail = 0;
    m_capacity = 0;
}

void CDS_Queue::Copy(const CDS_Queue& source)
{
    if (&source == this)
        return;
    m_items = DS_GrowValues(m_items, static_cast<size_t>(source.m_capacity));
    // Slots outside head to tail are copied too, since the text form writes them.
    for (int32_t i = 0; i < source.m_capacity; i++)
        DS_StoreValue(&m_items[i], source.m_items[i]);
    m_tail = source.m_tail;
    m_head = source.m_head;
    m_capacity = source.m_capacity;
}

DsIdTable<CDS_Queue>& DsQueueTable()
{
    // Lives for the whole process (see DsListTable).
    static auto* table = new DsIdTable<CDS_Queue>();
    return *table;
}

int32_t DS_Queue_New()
{
    return DsQueueTable().Add(std::make_unique<CDS_Queue>());
}

void DS_Queue_Dequeue(int32_t id, ScriptValue* result)
{
    if (id < 0)
        return;
    CDS_Queue* queue = DsQueueTable().GetChecked(id);
    if (queue == nullptr)
        return;
    ScriptValue* first = queue->Dequeue();
    ReleaseValue(result);
    // `first` points into the queue's storage, so `result` takes its own share before a later
    // enqueue can overwrite the slot.
    if (first != nullptr)
        ShareValue(result, *first);
    else
        *result = MakeReal(0.0);
}

int32_t DS_Queue_SizeId(int32_t id)
{
    if (id < 0)
        return 0;
    CDS_Queue* queue = DsQueueTable().GetChecked(id);
    return queue != nullptr ? queue->Size() : 0;
}

void DS_Queue_Destroy(int32_t id)
{
    DsQueueTable().Destroy(id, true);
}
