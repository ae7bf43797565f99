/*
 * Checks the index-to-object table behind Object_Get and Object_Exists: lookups with no table at
 * all, then of present, empty and absent indices. A second Object_Init must bring an empty table
 * and a zero count. The table is global, so the test drops it at its start and end.
 */
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Objects_State.h"

#include <gtest/gtest.h>

namespace {

// The table never looks into its objects: stand-ins at distinct addresses.
CObject* FakeObject(int n)
{
    static char storage[8];
    return reinterpret_cast<CObject*>(&storage[n]);
}

TEST(ObjectHash, LooksObjectsUpByIndex)
{
    Objects.ObjectHash.reset();
    EXPECT_EQ(Object_Get(0), nullptr);
    EXPECT_FALSE(Object_Exists(0));

    Object_Init();
    ASSERT_NE(Objects.ObjectHash, nullptr);
    EXPECT_EQ(Objects.ObjectHash->Mask(), 511);
    EXPECT_EQ(Objects.ObjectCount, 0);

    Objects.ObjectHash->Insert(5, FakeObject(1));
    // 517 & 511 is 5, the same masked value as index 5, so a lookup must compare the full index to
    // tell the two nodes apart.
    Objects.ObjectHash->Insert(517, FakeObject(2));
    Objects.ObjectHash->Insert(7, nullptr);
    EXPECT_EQ(Object_Get(5), FakeObject(1));
    EXPECT_EQ(Object_Get(517), FakeObject(2));
    EXPECT_TRUE(Object_Exists(517));
    EXPECT_FALSE(Object_Exists(7)); // a node without an object
    EXPECT_FALSE(Object_Exists(6));
    EXPECT_FALSE(Object_Exists(-1));

    HashIterator<CObject> it;
    EXPECT_EQ(Objects.ObjectHash->IterSeek(it), FakeObject(1));

    Objects.ObjectCount = 518;
    Object_Init();
    EXPECT_EQ(Objects.ObjectCount, 0);
    EXPECT_EQ(Object_Get(5), nullptr);
    Objects.ObjectHash.reset();
}

} // namespace
