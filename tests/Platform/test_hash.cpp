/*
 * Checks a hash table with integer keys whose buckets are doubly linked chains: the low bits of a
 * key pick the bucket, and new nodes go to the chain's tail. The tests fill small tables so that
 * keys collide on purpose, then check lookup, iteration order, unlinking and what becomes of the
 * values. The table holds plain pointers, and the mode passed to Remove or Clear says whether a
 * value is deleted, freed as a memory block or left alone.
 */
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A value that notes its deletion.
struct Tracked
{
    // The list is borrowed and must outlive the value, so tests declare it before the table.
    Tracked(int key, std::vector<int>* deleted) : key(key), deleted(deleted) {}
    ~Tracked() { deleted->push_back(key); }
    int key;
    std::vector<int>* deleted;
};

// Keys in the order a full walk with IterSeek and IterNext visits them.
template <typename T> std::vector<int> WalkKeys(const Hash<T>& hash)
{
    std::vector<int> keys;
    HashIterator<T> it;
    for (T* value = hash.IterSeek(it); value != nullptr; value = hash.IterNext(it))
        keys.push_back(it.node->key);
    // A finished walk leaves the iterator at bucket -1 with no node, for an empty table too.
    EXPECT_EQ(it.bucket, -1);
    EXPECT_EQ(it.node, nullptr);
    return keys;
}

TEST(Hash, KeysSharingABucketAreAllFoundAndIteratedInInsertionOrder)
{
    int a = 0, b = 0, c = 0;
    // With 512 buckets the mask is 511, so 517, 5 and 1029 all fall in bucket 5. Looking for 1029
    // therefore passes two nodes with other keys before it fails.
    Hash<int> hash(512);
    hash.Insert(517, &a);
    hash.Insert(5, &b);
    hash.Insert(6, &c);
    EXPECT_EQ(hash.Count(), 3);
    EXPECT_EQ(hash.Mask(), 511);
    EXPECT_EQ(hash.Find(5), &b);
    EXPECT_EQ(hash.Find(517), &a);
    EXPECT_EQ(hash.Find(1029), nullptr);

    // Seeking from bucket 0 stops at bucket 5, at the key inserted first.
    HashIterator<int> it;
    EXPECT_EQ(hash.IterSeek(it), &a);
    EXPECT_EQ(it.bucket, 5);
    EXPECT_EQ(it.node->key, 517);
    EXPECT_EQ(hash.Bucket(5).head->key, 517);
    EXPECT_EQ(hash.Bucket(5).tail->key, 5);

    EXPECT_EQ(WalkKeys(hash), (std::vector<int>{517, 5, 6}));

    // Callers may move on by bucket index themselves.
    it.bucket = 6;
    EXPECT_EQ(hash.IterSeek(it), &c);
    it.bucket = 7;
    EXPECT_EQ(hash.IterSeek(it), nullptr);
    EXPECT_EQ(it.bucket, -1);
    EXPECT_EQ(hash.IterNext(it), nullptr);

    // IterNext on an iterator never sought starts at its bucket.
    HashIterator<int> fresh;
    fresh.bucket = 6;
    EXPECT_EQ(hash.IterNext(fresh), &c);
    EXPECT_EQ(hash.IterNext(fresh), nullptr);
}

TEST(Hash, IterationRunsBucketByBucket)
{
    static int values[8];
    Hash<int> hash(4);
    // With a mask of 3, bucket 0 receives 4 then 0, bucket 1 receives 1 then 5, bucket 2 receives
    // 6 then 2, and bucket 3 receives 3 then 7.
    for (int key : {6, 1, 3, 5, 4, 2, 0, 7})
        hash.Insert(key, &values[key]);
    // Buckets 0..3 in order, each chain head to tail.
    EXPECT_EQ(WalkKeys(hash), (std::vector<int>{4, 0, 1, 5, 6, 2, 3, 7}));

    Hash<int> empty(8);
    EXPECT_TRUE(WalkKeys(empty).empty());
}

TEST(Hash, NegativeKeysUseTheirLowBits)
{
    int value = 0;
    Hash<int> hash(512);
    // -1 has all its bits set, so masking with 511 gives bucket 511. A signed remainder would give
    // -1, which is no bucket.
    hash.Insert(-1, &value);
    EXPECT_EQ(hash.Find(-1), &value);
    EXPECT_EQ(hash.Bucket(511).head->key, -1);
}

TEST(Hash, RemoveUnlinksTheFirstNodeWithTheKey)
{
    std::vector<int> deleted;
    Hash<Tracked> hash(4);
    // All four keys leave 1 under the mask of 3, so they form one chain and the removals below
    // meet its middle, head and tail.
    for (int key : {1, 5, 9, 13})
        hash.Insert(key, new Tracked(key, &deleted));

    EXPECT_TRUE(hash.Remove(5, HASH_DELETE_OBJECT));   // middle
    EXPECT_TRUE(hash.Remove(1, HASH_DELETE_OBJECT));   // head
    EXPECT_TRUE(hash.Remove(13, HASH_DELETE_OBJECT));  // tail
    EXPECT_FALSE(hash.Remove(13, HASH_DELETE_OBJECT)); // gone
    EXPECT_EQ(deleted, (std::vector<int>{5, 1, 13}));
    EXPECT_EQ(hash.Count(), 1);
    EXPECT_EQ(hash.Bucket(1).head, hash.Bucket(1).tail);
    EXPECT_EQ(hash.Bucket(1).head->previous, nullptr);
    EXPECT_EQ(hash.Bucket(1).head->next, nullptr);
    EXPECT_EQ(WalkKeys(hash), (std::vector<int>{9}));

    // 17 lands in the same bucket; finding it after 9 shows that the tail was still right after
    // the removals.
    hash.Insert(17, new Tracked(17, &deleted));
    EXPECT_EQ(WalkKeys(hash), (std::vector<int>{9, 17}));
    hash.Clear(HASH_DELETE_OBJECT);
}

TEST(Hash, RemoveAndClearHandleValuesAsTheModeSays)
{
    // The inner scope ends the table before the blocks are counted again, so its own storage does
    // not disturb the comparison.
    int64_t blocksBefore = MemoryManager::BlocksInUse();
    {
        Hash<char> hash(8);
        hash.Insert(1, static_cast<char*>(MEM_ALLOC(10)));
        hash.Insert(2, static_cast<char*>(MEM_ALLOC(10)));
        char kept = 0;
        hash.Insert(3, &kept);
        EXPECT_TRUE(hash.Remove(1, HASH_FREE_BLOCK));
        // This value is a local variable, so it must leave the table before Clear frees the rest
        // as blocks.
        EXPECT_TRUE(hash.Remove(3, HASH_KEEP_VALUE));
        hash.Clear(HASH_FREE_BLOCK);
        EXPECT_EQ(hash.Count(), 0);
    }
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocksBefore);
}

TEST(Hash, ClearEmptiesTheBucketsFromTheLastToTheFirst)
{
    std::vector<int> deleted;
    Hash<Tracked> hash(4);
    for (int key : {0, 1, 2, 3, 4, 7})
        hash.Insert(key, new Tracked(key, &deleted));
    hash.Clear(HASH_DELETE_OBJECT);
    // Buckets are emptied from 3 down to 0, but each chain from head to tail: 3 before 7, and 0
    // before 4.
    EXPECT_EQ(deleted, (std::vector<int>{3, 7, 2, 1, 0, 4}));
    EXPECT_EQ(hash.Count(), 0);
    EXPECT_TRUE(WalkKeys(hash).empty());
}

// A value whose destructor looks itself up while the table is cleared.
struct SelfRemoving
{
    explicit SelfRemoving(Hash<SelfRemoving>* hash) : hash(hash) {}
    // Clear must unlink a node before it destroys the value; otherwise this call would find the
    // node and remove it in the middle of the clearing.
    ~SelfRemoving() { EXPECT_FALSE(hash->Remove(1, HASH_KEEP_VALUE)); }
    Hash<SelfRemoving>* hash;
};

TEST(Hash, AValueDestroyedByClearNoLongerFindsItsNode)
{
    Hash<SelfRemoving> hash(2);
    hash.Insert(1, new SelfRemoving(&hash));
    hash.Clear(HASH_DELETE_OBJECT);
    EXPECT_EQ(hash.Count(), 0);
}

} // namespace
