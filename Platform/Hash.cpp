/*
 * Keeps untyped values in doubly linked chains, one per bucket. Insertion does not look for an
 * existing key, while lookup and removal act on the match nearest the head, so a duplicate stays
 * hidden until the older node is removed. Removing and clearing both unlink first and then go
 * through Release, which settles the value, frees the node and lowers the count. A walk keeps its
 * place in the caller's bucket index and node, so the current node must still exist when the walk
 * moves on.
 */
#include "Platform/Hash.h"

#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

HashTable::HashTable(int32_t bucketCount)
{
    ENGINE_ASSERT(bucketCount > 0 && (bucketCount & (bucketCount - 1)) == 0);
    m_buckets = static_cast<HashBucket*>(MEM_ALLOC(sizeof(HashBucket) * static_cast<size_t>(bucketCount)));
    m_mask = bucketCount - 1;
    m_count = 0;
}

HashTable::~HashTable()
{
    ClearNodes(HASH_KEEP_VALUE, nullptr);
    FreeMemory(m_buckets);
}

HashNode* HashTable::InsertNode(int32_t key, void* value)
{
    auto* node = static_cast<HashNode*>(MEM_ALLOC(sizeof(HashNode)));
    node->key = key;
    node->value = value;

    // With 8 buckets the mask is 7: key 13 lands in bucket 5, and key -1 in bucket 7, so negative
    // keys need no special case.
    HashBucket& bucket = m_buckets[key & m_mask];
    node->previous = bucket.tail;
    if (bucket.tail != nullptr)
        bucket.tail->next = node;
    else
        bucket.head = node;
    bucket.tail = node;
    m_count++;
    return node;
}

bool HashTable::RemoveNode(int32_t key, int mode, DeleteFunction deleteObject)
{
    HashNode* node = FindNode(key);
    if (node == nullptr)
        return false;

    HashBucket& bucket = m_buckets[key & m_mask];
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        bucket.head = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        bucket.tail = node->previous;

    // The node is already out of its chain, so a delete function that looks the key up does not
    // meet it, though Count() still includes it until the function returns.
    Release(node, mode, deleteObject);
    return true;
}

void HashTable::ClearNodes(int mode, DeleteFunction deleteObject)
{
    for (int32_t index = m_mask; index >= 0; index--) {
        HashBucket& bucket = m_buckets[index];
        HashNode* node = bucket.head;
        // The bucket is emptied first, so a destructor that looks the table
        // up never meets a node that is being freed.
        bucket.head = nullptr;
        bucket.tail = nullptr;
        while (node != nullptr) {
            HashNode* next = node->next;
            Release(node, mode, deleteObject);
            node = next;
        }
    }
}

void HashTable::SeekNode(int32_t& bucket, HashNode*& node) const
{
    if (bucket >= 0) {
        for (; bucket <= m_mask; bucket++) {
            if (m_buckets[bucket].head != nullptr) {
                node = m_buckets[bucket].head;
                return;
            }
        }
    }
    // The -1 makes the end stick: a further NextNode with this pair skips the search and answers
    // null again.
    bucket = -1;
    node = nullptr;
}

void HashTable::NextNode(int32_t& bucket, HashNode*& node) const
{
    if (node != nullptr && node->next != nullptr) {
        node = node->next;
        return;
    }
    // Without a current node (an iterator never sought) the walk starts at
    // the iterator's own bucket.
    if (node != nullptr && bucket >= 0)
        bucket++;
    SeekNode(bucket, node);
}

void HashTable::Release(HashNode* node, int mode, DeleteFunction deleteObject)
{
    if (mode == HASH_DELETE_OBJECT && deleteObject != nullptr)
        deleteObject(node->value);
    else if (mode == HASH_FREE_BLOCK)
        FreeMemory(node->value);
    FreeMemory(node);
    m_count--;
}
