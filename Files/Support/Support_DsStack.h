// The stack container (last in, first out), held by id in the stack table.
// The game's menu stack is one, driven by compiled code through
// DS_Stack_New, DS_Stack_PushArgs and DS_Stack_Pop. Marks on stored values
// travel with them and have no effect here.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsIdTable.h"

#include <cstdint>

class CDS_Stack
{
public:
    CDS_Stack() = default;
    ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    /// Pushes a copy of `value`.
    void Push(const ScriptValue& value);
    /// Takes the top entry off and answers it, or null when empty. The entry
    /// stays in its slot until the next push: copy it before pushing.
    ScriptValue* Pop();
    /// The top entry, or null when empty.
    ScriptValue* Top();
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    /// Releases every entry and frees the storage.
    void Clear();
    /// This stack becomes a copy of `source`.
    void Copy(const CDS_Stack& source);

    /// The text form (tag 101: count, then every entry bottom first) as
    /// upper-case hex, in `result` (released first).
    void WriteText(ScriptValue* result) const;
    /// Rebuilds the stack from its text form (Support_DsText.h), its storage
    /// sized to what was read. False, and no change, when the text is not a
    /// stack's or is malformed.
    bool ReadText(const char* text, bool legacy);

    /// Slots allocated; the storage, bottom entry first (for text forms and
    /// views).
    int32_t Capacity() const { return m_capacity; }
    const ScriptValue* Items() const { return m_items; }

private:
    int32_t m_count = 0; // the top is entry m_count - 1
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;
};

/// The stack id table.
DsIdTable<CDS_Stack>& DsStackTable();

/// A new empty stack; returns its id.
int32_t DS_Stack_New();

/// Compiled code's push: args[0] is the stack id (a Real truncated toward
/// zero), args[1..count-1] are pushed in order. Fewer than two arguments or
/// a bad id reports "Data structure with index does not exist.".
void DS_Stack_PushArgs(int32_t count, ScriptValue** args);

/// Compiled code's pop: the popped entry (valid until the next push), or
/// null when the stack is empty; a bad id is reported and gives null.
ScriptValue* DS_Stack_Pop(int32_t id);

/// Destroys the stack of `id`; a bad id or a free slot is reported.
void DS_Stack_Destroy(int32_t id);
