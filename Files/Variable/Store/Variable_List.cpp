/*
 * Stores variables by id in a hash table of 64 buckets. Each node hangs in two lists at once: its
 * bucket, used for lookups, and a chain of all nodes, used by Clear. Nodes come from a free list
 * shared by all variable lists and go back to it on Clear. A node keeps its address until then,
 * and the stamp changes at that point so that remembered nodes can be recognised as stale.
 */
#include "Files/Variable/Store/Variable_List.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Console.h"
#include "Files/Option/Option_Main.h"
#include "Files/Variable/Store/Variable_Names.h"

bool VariableNoInstance = false;

namespace {

// Freed nodes of every list, linked through chainNext. Pooled nodes stay
// reachable from here until the process ends.
VariableNode* g_freeNodes = nullptr;

// Raised before it is handed out, so the first stamp is 1.
uint64_t g_lastStamp = 0;

VariableNode* TakeNode()
{
    if (g_freeNodes == nullptr)
        return new VariableNode;
    VariableNode* node = g_freeNodes;
    g_freeNodes = node->chainNext;
    node->bucketNext = nullptr;
    node->chainNext = nullptr;
    return node;
}

} // namespace

uint64_t VariableList_NewStamp()
{
    return ++g_lastStamp;
}

CVariableList::~CVariableList()
{
    Clear();
}

void CVariableList::Clear()
{
    VariableNode* node = m_chain;
    while (node != nullptr) {
        // The next node must be read first, since chainNext is about to become the pool link.
        VariableNode* next = node->chainNext;
        ReleaseValue(&node->value);
        node->chainNext = g_freeNodes;
        g_freeNodes = node;
        node = next;
    }
    for (VariableNode*& bucket : m_buckets)
        bucket = nullptr;
    m_chain = nullptr;
    m_count = 0;
    m_stamp = VariableList_NewStamp();
}

bool CVariableList::Exists(int32_t id) const
{
    return Find(id) != nullptr;
}

bool CVariableList::GetValue(int32_t id, int32_t arrayIndex, ScriptValue* out)
{
    ScriptError.ArrayIndexError.failed = false;
    VariableNoInstance = false;
    VariableNode* node = Find(id);
    if (node != nullptr)
        return ArrayGet(out, &node->value, arrayIndex);

    ReleaseValue(out);
    // `out` is filled in both cases; only the answer tells an unset variable from a stored one.
    if (GameOptions.UnsetVariablesAreErrors) {
        *out = MakeReal(VARIABLE_UNSET_VALUE);
        return false;
    }
    *out = MakeReal(0.0);
    return true;
}

void CVariableList::SetValue(int32_t id, int32_t arrayIndex, ScriptValue* value)
{
    ScriptError.ArrayIndexError.failed = false;
    VariableNode* node = FindOrAdd(id);
    ArraySet(&node->value, value, arrayIndex);
}

VariableNode* CVariableList::FindOrAdd(int32_t id)
{
    VariableNode* node = Find(id);
    if (node != nullptr)
        return node;

    node = TakeNode();
    node->id = id;
    node->value = MakeReal(0.0);
    // Id 100000 goes to bucket 32, as does 100064; the newer node comes first in the bucket.
    int bucket = VariableList_BucketOf(id);
    node->bucketNext = m_buckets[bucket];
    m_buckets[bucket] = node;
    node->chainNext = m_chain;
    m_chain = node;
    m_count++;
    return node;
}

void CVariableList::CopyFrom(const CVariableList& other)
{
    // Copying a list onto itself would otherwise clear the source before it is read.
    if (&other == this)
        return;
    Clear();
    // Nodes are added at the front of their bucket, so the copy holds each bucket in reverse
    // order.
    for (VariableNode* bucket : other.m_buckets)
        for (VariableNode* node = bucket; node != nullptr; node = node->bucketNext) {
            VariableNode* copy = FindOrAdd(node->id);
            ReleaseValue(&copy->value);
            CopyValue(&copy->value, node->value);
        }
}

void CVariableList::Print(tagIConsole* console) const
{
    for (VariableNode* bucket : m_buckets)
        for (VariableNode* node = bucket; node != nullptr; node = node->bucketNext) {
            console->Output("%s(%d) = ", Code_Variable_GetName(node->id), node->id);
            PrintScriptValue(console, node->value);
            console->Output("\n");
        }
}
