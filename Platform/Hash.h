// The engine's chained hash table, keyed by signed 32-bit integers and
// holding pointers. Behind the object table, the instance table and the
// data-structure maps.
//
// A key lives in bucket (key AND mask); each bucket is a doubly linked
// chain with a head and a tail, new nodes go to the tail. Keys are unique
// by use: callers look a key up before inserting it. Iteration visits the
// buckets in index order and each chain from head to tail, so with fewer
// keys than buckets and keys from 0 up it runs in ascending key order.
//
// The work is done once, on untyped values, by HashTable; Hash<T> is a thin
// typed face over it so that no chain code is compiled per value type.
#pragma once

#include <cstdint>

/// A node of a bucket's chain (an engine block).
struct HashNode
{
    HashNode* previous;
    HashNode* next;
    int32_t key;
    void* value;
};

/// A bucket: the ends of its chain.
struct HashBucket
{
    HashNode* head;
    HashNode* tail;
};

/// What Remove and Clear do with the value of a node they take out.
enum HashValueMode : int
{
    HASH_KEEP_VALUE = 0,    // the value stays with whoever owns it
    HASH_DELETE_OBJECT = 1, // the value is deleted as an object of the value type
    HASH_FREE_BLOCK = 2,    // the value is freed as an engine block
};

/// The untyped table. Use Hash<T>.
class HashTable
{
public:
    using DeleteFunction = void (*)(void* value);

    /// An empty table of `bucketCount` buckets (a power of two, at least 1).
    explicit HashTable(int32_t bucketCount);
    /// Frees the nodes and the buckets; the values are left to their owners
    /// (clear with HASH_DELETE_OBJECT first when the table owns them).
    ~HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    /// Appends a node {key, value} at the tail of the key's bucket.
    HashNode* InsertNode(int32_t key, void* value);
    /// The first node with the key, or null. Inline: the object and
    /// instance lookups of every collision query ask it.
    HashNode* FindNode(int32_t key) const
    {
        for (HashNode* node = m_buckets[key & m_mask].head; node != nullptr; node = node->next)
            if (node->key == key)
                return node;
        return nullptr;
    }
    /// Unlinks and frees the first node with the key, handling its value as
    /// `mode` says; false when no node has the key.
    bool RemoveNode(int32_t key, int mode, DeleteFunction deleteObject);
    /// Empties every bucket from the last to the first, handling each value
    /// as `mode` says.
    void ClearNodes(int mode, DeleteFunction deleteObject);

    /// The first node at or after bucket `bucket` (its head), stored in
    /// `bucket` and `node`; past the last bucket `bucket` becomes -1 and
    /// `node` null.
    void SeekNode(int32_t& bucket, HashNode*& node) const;
    /// The node after `node` in its chain, else the head of the next bucket
    /// that has one (with no `node`, the first at or after `bucket`); past
    /// the last bucket `bucket` becomes -1 and `node` null.
    void NextNode(int32_t& bucket, HashNode*& node) const;

    int32_t Mask() const { return m_mask; }
    int32_t Count() const { return m_count; }
    const HashBucket& Bucket(int32_t index) const { return m_buckets[index]; }

private:
    void Release(HashNode* node, int mode, DeleteFunction deleteObject);

    HashBucket* m_buckets; // engine block of mask + 1 buckets
    int32_t m_mask;        // bucket count - 1
    int32_t m_count;       // number of nodes
};

template <typename T> class Hash;

/// A position in a Hash: the bucket index (-1 at the end) and the node.
/// Start with {bucket 0, null, the hash} and call IterSeek.
template <typename T> struct HashIterator
{
    int32_t bucket = 0;
    HashNode* node = nullptr;
    const Hash<T>* hash = nullptr;
};

/// A hash table of T* by 32-bit key.
template <typename T> class Hash
{
public:
    /// An empty table of `bucketCount` buckets (a power of two).
    explicit Hash(int32_t bucketCount) : m_table(bucketCount) {}

    /// Appends {key, value} to the key's bucket; answers the new node.
    HashNode* Insert(int32_t key, T* value) { return m_table.InsertNode(key, value); }

    /// The value of the first node with the key, or null.
    T* Find(int32_t key) const
    {
        HashNode* node = m_table.FindNode(key);
        return node != nullptr ? static_cast<T*>(node->value) : nullptr;
    }

    /// The first node with the key, or null.
    HashNode* FindNode(int32_t key) const { return m_table.FindNode(key); }

    /// Takes the first node with the key out; `mode` is a HashValueMode.
    /// False when no node has the key.
    bool Remove(int32_t key, int mode) { return m_table.RemoveNode(key, mode, &DeleteObject); }

    /// Empties the table from the last bucket to the first; `mode` is a
    /// HashValueMode.
    void Clear(int mode) { m_table.ClearNodes(mode, &DeleteObject); }

    /// The value of the first node at or after the iterator's bucket, or
    /// null at the end (the bucket index then becomes -1). Callers move on
    /// with IterNext, or by advancing the bucket index themselves.
    T* IterSeek(HashIterator<T>& it) const
    {
        it.hash = this;
        m_table.SeekNode(it.bucket, it.node);
        return it.node != nullptr ? static_cast<T*>(it.node->value) : nullptr;
    }

    /// The value of the node after the iterator's node (along its chain,
    /// then from the next bucket on), or null at the end.
    T* IterNext(HashIterator<T>& it) const
    {
        m_table.NextNode(it.bucket, it.node);
        return it.node != nullptr ? static_cast<T*>(it.node->value) : nullptr;
    }

    int32_t Count() const { return m_table.Count(); }
    int32_t Mask() const { return m_table.Mask(); }
    /// Bucket `index` (0 to Mask()), for the walks of the table's users.
    const HashBucket& Bucket(int32_t index) const { return m_table.Bucket(index); }

private:
    // Instantiated only where Remove or Clear is used, so T may stay
    // incomplete for users that only insert and look up.
    static void DeleteObject(void* value) { delete static_cast<T*>(value); }

    HashTable m_table;
};
