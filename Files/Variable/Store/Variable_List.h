// Named variables keyed by id: the variables of an instance without slots,
// the globals, and the locals of a byte-code call.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class tagIConsole;

/// Buckets of a variable list (ids go to bucket id mod 64).
constexpr int VARIABLE_LIST_BUCKETS = 64;

/// The bucket of an id.
constexpr int VariableList_BucketOf(int32_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id) % VARIABLE_LIST_BUCKETS);
}

/// The value an unset variable reads as when unset variables are errors.
constexpr double VARIABLE_UNSET_VALUE = 12345678.9;

/// One variable. Nodes come from one pool shared by every list: freed nodes
/// are kept and handed out again before new ones are made.
struct VariableNode
{
    VariableNode* bucketNext = nullptr;
    VariableNode* chainNext = nullptr; // all nodes, most recent first; pool link
    ScriptValue value;
    int32_t id = 0;
};

/// A stamp no list had before.
uint64_t VariableList_NewStamp();

class CVariableList
{
public:
    CVariableList() = default;
    ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    /// Releases every value and gives every node back to the pool.
    void Clear();
    bool Exists(int32_t id) const;
    /// Reads a variable (or its element). A missing variable reads as Real 0
    /// and answers true, or, when unset variables are errors, reads as
    /// VARIABLE_UNSET_VALUE and answers false.
    bool GetValue(int32_t id, int32_t arrayIndex, ScriptValue* out);
    /// Writes a variable (or its element), creating it when missing.
    void SetValue(int32_t id, int32_t arrayIndex, ScriptValue* value);
    /// The node of the id, created as Real 0 when missing.
    VariableNode* FindOrAdd(int32_t id);
    /// The node of the id, or null.
    VariableNode* Find(int32_t id) const
    {
        for (VariableNode* node = m_buckets[VariableList_BucketOf(id)]; node != nullptr; node = node->bucketNext)
            if (node->id == id)
                return node;
        return nullptr;
    }
    /// Makes this list a copy of `other` (arrays deep-copied).
    void CopyFrom(const CVariableList& other);
    /// Prints "name(id) = value" lines, bucket by bucket.
    void Print(tagIConsole* console) const;

    int32_t Count() const { return m_count; }
    /// Changes whenever a node may have left the list (a clear), and no two
    /// lists share one: a node found in the list under a stamp is still its
    /// node of that id while the stamp is the same.
    uint64_t Stamp() const { return m_stamp; }
    /// The first node of a bucket (walk on with bucketNext).
    VariableNode* Bucket(int index) const { return m_buckets[index]; }

private:
    VariableNode* m_buckets[VARIABLE_LIST_BUCKETS] = {};
    VariableNode* m_chain = nullptr;
    int32_t m_count = 0;
    uint64_t m_stamp = VariableList_NewStamp();
};

/// Set when a read on a target found no instance to read from.
extern bool VariableNoInstance;
