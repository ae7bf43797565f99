/*
 * Keeps a stack in one array that grows by 16 slots, with the top at m_count - 1. Pop lowers the
 * count and hands out a pointer to the slot it leaves behind, which a later Push overwrites.
 * Script-style callers reach stacks by id through the table, and DS_Stack_PushArgs decodes the id
 * from its first argument.
 */
#include "Files/Support/Support_DsStack.h"

#include "Files/Support/Support_DsValue.h"

CDS_Stack::~CDS_Stack()
{
    Clear();
}

void CDS_Stack::Push(const ScriptValue& value)
{
    // Copied before growth, which may move the storage: `value` may be an entry of this same
    // stack, such as the one Top returns.
    ScriptValue copy;
    ShareValue(&copy, value);
    if (m_count >= m_capacity) {
        m_capacity += 16;
        m_items = DS_GrowValues(m_items, static_cast<size_t>(m_capacity));
    }
    // The slot may still hold an entry popped earlier.
    DS_TakeValue(&m_items[m_count], &copy);
    m_count++;
}

ScriptValue* CDS_Stack::Pop()
{
    if (m_count == 0)
        return nullptr;
    m_count--;
    return &m_items[m_count];
}

ScriptValue* CDS_Stack::Top()
{
    return m_count == 0 ? nullptr : &m_items[m_count - 1];
}

void CDS_Stack::Clear()
{
    // Every slot, popped entries included: they still own their texts.
    DS_FreeValues(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CDS_Stack::Copy(const CDS_Stack& source)
{
    if (&source == this)
        return;
    if (source.m_capacity > m_capacity) {
        m_capacity = source.m_capacity;
        m_items = DS_GrowValues(m_items, static_cast<size_t>(m_capacity));
    }
    // Copies popped slots as well as live ones. A larger capacity of this stack is kept, so slots
    // past the source's capacity stay as they were.
    for (int32_t i = 0; i < source.m_capacity; i++)
        DS_StoreValue(&m_items[i], source.m_items[i]);
    m_count = source.m_count;
}

DsIdTable<CDS_Stack>& DsStackTable()
{
    // Lives for the whole process (see DsListTable).
    static auto* table = new DsIdTable<CDS_Stack>();
    return *table;
}

int32_t DS_Stack_New()
{
    return DsStackTable().Add(std::make_unique<CDS_Stack>());
}

void DS_Stack_PushArgs(int32_t count, ScriptValue** args)
{
    CDS_Stack* stack = nullptr;
    if (count >= 2) {
        const ScriptValue& idValue = *args[0];
        // Stays -1 when the first argument is neither a Real nor a 32-bit or 64-bit integer.
        int32_t id = -1;
        if (idValue.Kind() == VALUE_REAL)
            id = DS_IdTruncate(idValue.real);
        else if (idValue.Kind() == VALUE_INT32)
            id = idValue.i32;
        else if (idValue.Kind() == VALUE_INT64)
            id = DS_IdTruncate(static_cast<double>(idValue.i64));
        // Uses Get, not GetChecked, so that a bad id and too few arguments share the single report
        // below.
        stack = DsStackTable().Get(id);
    }
    if (stack == nullptr) {
        DS_ReportMissing();
        return;
    }
    // Arguments 3, 7, 8 push 7 and then 8 onto stack 3, leaving 8 on top.
    for (int32_t i = 1; i < count; i++)
        stack->Push(*args[i]);
}

ScriptValue* DS_Stack_Pop(int32_t id)
{
    CDS_Stack* stack = DsStackTable().GetChecked(id);
    return stack != nullptr ? stack->Pop() : nullptr;
}

void DS_Stack_Destroy(int32_t id)
{
    DsStackTable().Destroy(id, true);
}
