// The list container: a growable array of stored values held by id in the
// list table. Entries marked NestedListMark or NestedMapMark own the
// container they name (Support_DsNested.h).
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsIdTable.h"

#include <cstdint>
#include <vector>

struct DsNestedRef;

class CDS_List
{
public:
    CDS_List() = default;
    /// Clears the list (destroying nested containers), then frees its storage.
    ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    /// Appends a copy of `value`.
    void Add(const ScriptValue& value);
    /// Inserts a copy before `index`; ignored unless 0 <= index <= size.
    void Insert(int32_t index, const ScriptValue& value);
    /// Stores a copy at `index`, extending the list when index >= size
    /// (entries in between keep what the storage held: Real 0, or Undefined
    /// after a clear); ignored when index < 0. When `previous` is given and
    /// the index was inside the list, it receives the entry's old value.
    void Set(int32_t index, const ScriptValue& value, ScriptValue* previous);
    /// Stores a copy at `index`; ignored unless 0 <= index < size.
    void Replace(int32_t index, const ScriptValue& value);
    /// Removes the entry; ignored unless 0 <= index < size. A marked entry's
    /// nested container is NOT destroyed.
    void Delete(int32_t index);

    /// Index of the first entry equal to `value` by DS_CompareValues, or -1.
    int32_t FindIndex(const ScriptValue& value) const;
    /// The entry at `index`, or null outside the list. Valid until the list
    /// changes.
    ScriptValue* GetItem(int32_t index);
    const ScriptValue* GetItem(int32_t index) const;
    /// Sets `mark` (NestedListMark or NestedMapMark) in the entry's kind word
    /// and answers the entry; null (nothing marked) outside the list.
    ScriptValue* MarkAs(int32_t index, uint32_t mark);

    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    /// Stable insertion sort by DS_CompareValues: ascending keeps equal
    /// entries in order; descending reverses the order of equal entries.
    void Sort(bool ascending);
    /// size * 8 swaps of two entries drawn from the engine's generator.
    void Shuffle();

    /// Destroys the nested containers of marked entries, releases every
    /// entry and empties the list (its storage is kept).
    void Clear();
    /// This list becomes a copy of `source`, marks included, so both then
    /// name the same nested containers.
    void Copy(const CDS_List& source);

    /// The text form (tag 301: count, then the entries in order) as
    /// upper-case hex, in `result` (released first).
    void WriteText(ScriptValue* result) const;
    /// Rebuilds the list from its text form (Support_DsText.h), its storage
    /// sized to what was read. False, and no change, when the text is not a
    /// list's or is malformed. The old entries go as by Clear; when that
    /// destroys this very list (an entry named it), nothing more is done.
    bool ReadText(const char* text, bool legacy);

    /// Empties the list without destroying nested containers; the refs of
    /// marked entries are appended to `nested` when it is given.
    void RemoveAll(std::vector<DsNestedRef>* nested);

    /// Slots allocated; the storage itself (for text forms and views).
    int32_t Capacity() const { return m_capacity; }
    const ScriptValue* Items() const { return m_items; }

private:
    void GrowTo(int64_t capacity);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr; // engine block of at least m_capacity values
};

/// The list id table.
DsIdTable<CDS_List>& DsListTable();

// ---------------------------------------------------------------------------
// Native functions for engine code (bad ids reported as by the built-ins)
// ---------------------------------------------------------------------------

/// A new empty list; returns its id.
int32_t DS_List_New();
/// Clears the list of `id` (nested containers destroyed).
void DS_List_ClearId(int32_t id);
/// Appends an Int64 value.
void DS_List_AddInt64(int32_t id, int64_t value);
/// Appends `mapId` as a Real marked NestedMapMark: the list owns the map.
void DS_List_AddMap(int32_t id, int32_t mapId);
/// Destroys the list of `id`; a free slot inside the table is passed over
/// silently, an id outside it is reported.
void DS_List_Destroy(int32_t id);
