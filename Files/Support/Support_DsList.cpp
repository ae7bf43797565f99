#include "Files/Support/Support_DsList.h"

#include "Files/Code/Code_Random.h"
#include "Files/Support/Support_DsNested.h"
#include "Files/Support/Support_DsValue.h"

namespace {

// Appending grows by 16 slots while the list is small, then by an eighth.
int64_t AddGrowth(int32_t capacity)
{
    return capacity < 128 ? 16 : capacity / 8;
}

} // namespace

CDS_List::~CDS_List()
{
    Clear();
    DS_FreeValues(m_items);
}

void CDS_List::GrowTo(int64_t capacity)
{
    m_items = DS_GrowValues(m_items, static_cast<size_t>(capacity));
    m_capacity = static_cast<int32_t>(capacity);
}

void CDS_List::Add(const ScriptValue& value)
{
    // Copy before growing: `value` may live in this list's storage.
    ScriptValue copy;
    ShareValue(&copy, value);
    if (m_count >= m_capacity)
        GrowTo(m_capacity + AddGrowth(m_capacity));
    DS_TakeValue(&m_items[m_count], &copy);
    m_count++;
}

void CDS_List::Insert(int32_t index, const ScriptValue& value)
{
    if (index < 0 || index > m_count)
        return;
    ScriptValue copy;
    ShareValue(&copy, value);
    if (m_count >= m_capacity)
        GrowTo(static_cast<int64_t>(m_count) + 16);
    // The slot at m_count holds nothing owned (Real 0 or Undefined).
    for (int32_t i = m_count; i > index; i--)
        DS_MoveValue(&m_items[i], &m_items[i - 1]);
    m_items[index] = ScriptValue{};
    DS_MoveValue(&m_items[index], &copy);
    m_count++;
}

void CDS_List::Set(int32_t index, const ScriptValue& value, ScriptValue* previous)
{
    if (index < 0)
        return;
    ScriptValue copy;
    ShareValue(&copy, value);
    int32_t oldCount = m_count;
    if (index >= m_count) {
        // Grown before the count is raised: an index no storage can hold
        // ends in the allocator's out-of-memory exit, not in an overflow.
        int64_t newCount = static_cast<int64_t>(index) + 1;
        if (newCount >= m_capacity)
            GrowTo(newCount + 16);
        m_count = static_cast<int32_t>(newCount);
    }
    if (previous != nullptr && index < oldCount) {
        ReleaseValue(previous);
        ShareValue(previous, m_items[index]);
    }
    DS_TakeValue(&m_items[index], &copy);
}

void CDS_List::Replace(int32_t index, const ScriptValue& value)
{
    if (index < 0 || index >= m_count)
        return;
    DS_StoreValue(&m_items[index], value);
}

void CDS_List::Delete(int32_t index)
{
    if (index < 0 || index >= m_count)
        return;
    ReleaseValue(&m_items[index]);
    for (int32_t i = index; i < m_count - 1; i++)
        DS_MoveValue(&m_items[i], &m_items[i + 1]);
    m_items[m_count - 1] = MakeReal(0.0);
    m_count--;
}

int32_t CDS_List::FindIndex(const ScriptValue& value) const
{
    for (int32_t i = 0; i < m_count; i++) {
        if (DS_CompareValues(m_items[i], value) == 0)
            return i;
    }
    return -1;
}

ScriptValue* CDS_List::GetItem(int32_t index)
{
    return index >= 0 && index < m_count ? &m_items[index] : nullptr;
}

const ScriptValue* CDS_List::GetItem(int32_t index) const
{
    return index >= 0 && index < m_count ? &m_items[index] : nullptr;
}

ScriptValue* CDS_List::MarkAs(int32_t index, uint32_t mark)
{
    ScriptValue* entry = GetItem(index);
    if (entry != nullptr)
        entry->kind |= mark;
    return entry;
}

void CDS_List::Sort(bool ascending)
{
    // Each entry moves toward the front while the comparison with the entry
    // before it says it goes first: ascending only past greater entries
    // (stable), descending past smaller and equal ones.
    for (int32_t i = 1; i < m_count; i++) {
        for (int32_t j = i; j > 0; j--) {
            int32_t order = DS_CompareValues(m_items[j - 1], m_items[j]);
            bool moves = ascending ? order == 1 : order != 1;
            if (!moves)
                break;
            DS_SwapValues(&m_items[j - 1], &m_items[j]);
        }
    }
}

void CDS_List::Shuffle()
{
    int64_t rounds = static_cast<int64_t>(m_count) * 8;
    for (int64_t round = 0; round < rounds; round++) {
        uint32_t i = Random_IntMod(m_count);
        uint32_t j = Random_IntMod(m_count);
        DS_SwapValues(&m_items[i], &m_items[j]);
    }
}

void CDS_List::RemoveAll(std::vector<DsNestedRef>* nested)
{
    for (int32_t i = 0; i < m_count; i++) {
        DsNestedRef ref;
        if (nested != nullptr && DS_NestedRefOf(m_items[i], &ref))
            nested->push_back(ref);
        m_items[i].kind &= ~NestedMarks;
        ReleaseValue(&m_items[i]);
    }
    m_count = 0;
}

void CDS_List::Clear()
{
    std::vector<DsNestedRef> nested;
    RemoveAll(&nested);
    // NOTE: may destroy this very list when one of its entries named it;
    // nothing of the list is touched after this call.
    DS_DestroyNested(&nested);
}

void CDS_List::Copy(const CDS_List& source)
{
    if (&source == this)
        return;
    int32_t oldCount = m_count;
    if (source.m_capacity > m_capacity)
        GrowTo(source.m_capacity);
    for (int32_t i = 0; i < source.m_capacity; i++)
        DS_StoreValue(&m_items[i], source.m_items[i]);
    // Entries beyond the source's storage would otherwise linger past the
    // new end, unreleased, and come back through a later Set.
    for (int32_t i = source.m_capacity; i < oldCount; i++)
        ReleaseValue(&m_items[i]);
    m_count = source.m_count;
}

DsIdTable<CDS_List>& DsListTable()
{
    // Lives for the whole process: never destroyed, so no exit-time
    // destructor can run into a table that is already gone.
    static auto* table = new DsIdTable<CDS_List>();
    return *table;
}

int32_t DS_List_New()
{
    return DsListTable().Add(std::make_unique<CDS_List>());
}

void DS_List_ClearId(int32_t id)
{
    if (CDS_List* list = DsListTable().GetChecked(id))
        list->Clear();
}

void DS_List_AddInt64(int32_t id, int64_t value)
{
    if (CDS_List* list = DsListTable().GetChecked(id))
        list->Add(MakeInt64(value));
}

void DS_List_AddMap(int32_t id, int32_t mapId)
{
    CDS_List* list = DsListTable().GetChecked(id);
    if (list == nullptr)
        return;
    list->Add(MakeReal(mapId));
    list->MarkAs(list->Size() - 1, NestedMapMark);
}

void DS_List_Destroy(int32_t id)
{
    DsListTable().Destroy(id, false);
}
