/*
 * Checks the hashed map against an order computed outside the engine, then covers adding,
 * replacing, copying, clearing and the functions that take map ids. Key describes a key in plain
 * C++ types; Make turns it into a ScriptValue for the map, while ExpectedOrder hashes it
 * separately, so the walks are compared with a result that does not come from the map itself.
 * Later tests create maps by id where nested containers or error reports matter and otherwise use
 * local CDS_Map objects.
 */
#include "Files/Code/Code_Array.h"
#include "Files/Support/Support_DsNested.h"

#include "DsTestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using dstest::DsTest;
using dstest::MISSING;
using dstest::Show;
using dstest::Temp;

// A key as the test knows it, independently of the engine's values.
struct Key
{
    bool isText = true;
    std::string text;
    double real = 0;

    ScriptValue Make() const { return isText ? MakeString(text.c_str()) : MakeReal(real); }
    std::string Describe() const { return isText ? "\"" + text + "\"" : std::to_string(real); }
};

bool SameKey(const ScriptValue& value, const Key& key)
{
    // The null check has to come before the comparison, since comparing a std::string with a null
    // pointer is undefined.
    if (key.isText)
        return value.kind == VALUE_STRING && value.str != nullptr && key.text == value.str;
    // Bits are compared rather than values, so that 0.0 and -0.0 count as different keys, as they
    // do in the map.
    return value.kind == VALUE_REAL && std::memcmp(&value.real, &key.real, sizeof key.real) == 0;
}

// The bucket order worked out with zlib's CRC-32 (complemented, since the
// engine skips the final inversion): by bucket, then by insertion.
std::vector<Key> ExpectedOrder(const std::vector<Key>& keys, int32_t buckets)
{
    // Counts below 1 become one bucket. The mask is applied even when the count is not a power of
    // two: 4096 gives 4095, but 10 gives 9, binary 1001, so just buckets 0, 1, 8 and 9 can receive
    // keys. With 1, 0 or -5 the mask is 0 and the order is plain insertion order.
    uint32_t mask = static_cast<uint32_t>(std::max(buckets, 1) - 1);
    std::vector<std::pair<uint32_t, size_t>> order;
    for (size_t i = 0; i < keys.size(); i++) {
        const Key& key = keys[i];
        // Text is hashed without its terminating zero, a real by the bytes of the double. Both
        // must match what the map hashes, or the expected bucket is wrong.
        uLong crc = key.isText ? crc32(0L, reinterpret_cast<const Bytef*>(key.text.data()), key.text.size())
                               : crc32(0L, reinterpret_cast<const Bytef*>(&key.real), sizeof key.real);
        order.emplace_back(~static_cast<uint32_t>(crc) & mask, i);
    }
    // The comparison looks at the bucket alone, so the sort has to be stable to keep keys of one
    // bucket in insertion order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Key> sorted;
    for (const auto& [bucket, index] : order)
        sorted.push_back(keys[index]);
    return sorted;
}

std::vector<Key> SomeKeys()
{
    std::mt19937 generator(42);
    std::vector<Key> keys;
    for (int i = 0; i < 150; i++) {
        Key key;
        // The random number may repeat, so the loop index at the end keeps the texts distinct. Add
        // refuses a duplicate key, and the walk test asserts that each add succeeds.
        key.text = "key" + std::to_string(generator() % 100000) + "_" + std::to_string(i);
        keys.push_back(key);
    }
    for (double real : {1.0, 2.0, 0.5, -7.25, 1e9, 123456.0}) {
        Key key;
        key.isText = false;
        key.real = real;
        keys.push_back(key);
    }
    std::shuffle(keys.begin(), keys.end(), generator);
    return keys;
}

TEST_F(DsTest, MapWalksInBucketOrderForEveryBucketCount)
{
    const std::vector<Key> keys = SomeKeys();
    for (int32_t buckets : {4096, 64, 10, 1, 0, -5}) {
        CDS_Map map(buckets);
        EXPECT_EQ(map.BucketCount(), std::max(buckets, 1));
        for (const Key& key : keys) {
            Temp k(key.Make());
            Temp v(key.Describe().c_str());
            ASSERT_TRUE(map.Add(k, v));
        }
        ASSERT_EQ(map.Size(), static_cast<int32_t>(keys.size()));

        const std::vector<Key> expected = ExpectedOrder(keys, buckets);
        // Forward with FindFirst and FindNext, as scripts walk a map.
        DsMapEntry* entry = map.FindFirst();
        for (size_t i = 0; i < expected.size(); i++) {
            ASSERT_NE(entry, nullptr) << "buckets " << buckets << " step " << i;
            ASSERT_TRUE(SameKey(entry->key, expected[i]))
                << "buckets " << buckets << " step " << i << ": " << Show(entry->key) << " instead of "
                << expected[i].Describe();
            // FindNext starts from a key, not an entry, so each step also proves that the stored
            // key can be found again.
            entry = map.FindNext(entry->key);
        }
        EXPECT_EQ(entry, nullptr);
        // Backward with FindLast and FindPrevious.
        entry = map.FindLast();
        for (size_t i = expected.size(); i-- > 0;) {
            ASSERT_NE(entry, nullptr);
            ASSERT_TRUE(SameKey(entry->key, expected[i])) << "buckets " << buckets << " back step " << i;
            entry = map.FindPrevious(entry->key);
        }
        EXPECT_EQ(entry, nullptr);
        // The entry walk sees the same order.
        size_t seen = 0;
        for (DsMapEntry* e = map.FindFirst(); e != nullptr; e = map.NextEntry(e))
            ASSERT_TRUE(SameKey(e->key, expected[seen++]));
        EXPECT_EQ(seen, expected.size());
    }
}

TEST_F(DsTest, MapAddSetAndReplaceResults)
{
    CDS_Map map;
    Temp key("k"), first(1.0), second(2.0), third(3.0);
    EXPECT_TRUE(map.Add(key, first));
    EXPECT_FALSE(map.Add(key, second)); // never replaces
    EXPECT_EQ(map.Find(key)->value.real, 1.0);
    EXPECT_TRUE(map.Replace(key, second));
    EXPECT_EQ(map.Find(key)->value.real, 2.0);
    Temp fresh("fresh");
    // The result tells whether the key was already there. False is no failure: the value 3 is
    // stored all the same.
    EXPECT_FALSE(map.Replace(fresh, third)); // added
    EXPECT_EQ(map.Find(fresh)->value.real, 3.0);

    // Set's previous value: the old value of an existing key, else the new.
    ScriptValue previous = MakeString("caller's");
    map.Set(key, third, &previous);
    EXPECT_EQ(previous.real, 2.0);
    EXPECT_EQ(map.Find(key)->value.real, 3.0);
    Temp absent("absent");
    // There is no old value to hand back, so previous receives the new one, 1. From previous alone
    // a caller cannot tell an added key from a replaced one.
    map.Set(absent, first, &previous);
    EXPECT_EQ(previous.real, 1.0);
    map.Set(absent, second, nullptr);
    EXPECT_EQ(map.Find(absent)->value.real, 2.0);
    EXPECT_EQ(map.Size(), 3);

    EXPECT_TRUE(map.Delete(absent));
    EXPECT_FALSE(map.Delete(absent));
    EXPECT_FALSE(map.Exists(absent));
    EXPECT_EQ(map.Size(), 2);
    ReleaseValue(&previous);
}

TEST_F(DsTest, MapKeysOfDifferentKindsOrBitsAreDifferent)
{
    CDS_Map map;
    struct Case
    {
        ScriptValue key;
        double value;
    };
    // The Real, String, Int32 and Int64 forms of 1 are four separate keys, and 0.0 and -0.0 are
    // two although == calls them equal, because their sign bits differ. The values number the
    // rows, so a lookup that landed on the wrong key would show it.
    Case cases[] = {
        {MakeReal(1), 1},  {MakeString("1"), 2}, {MakeReal(0.0), 3},   {MakeReal(-0.0), 4},
        {MakeInt32(1), 5}, {MakeInt64(1), 6},    {MakeUndefined(), 7}, {MakeString(""), 8},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(map.Add(c.key, MakeReal(c.value))) << Show(c.key);
    EXPECT_EQ(map.Size(), 8);
    for (const Case& c : cases) {
        DsMapEntry* entry = map.Find(c.key);
        ASSERT_NE(entry, nullptr) << Show(c.key);
        EXPECT_EQ(entry->value.real, c.value) << Show(c.key);
    }
    // A copy of a key with its own text block still finds the entry.
    Temp copy("1");
    EXPECT_EQ(map.Find(copy)->value.real, 2.0);
    for (Case& c : cases)
        ReleaseValue(&c.key);
}

TEST_F(DsTest, MapNeighboursOfAbsentKeysAndEnds)
{
    CDS_Map empty;
    EXPECT_EQ(empty.FindFirst(), nullptr);
    EXPECT_EQ(empty.FindLast(), nullptr);

    CDS_Map map(1); // one bucket: insertion order
    for (const char* name : {"a", "b", "c"})
        map.Add(Temp(name), MakeReal(0));
    EXPECT_EQ(map.FindPrevious(Temp("a")), nullptr);
    EXPECT_EQ(map.FindNext(Temp("c")), nullptr);
    EXPECT_EQ(map.FindNext(Temp("zzz")), nullptr);
    EXPECT_EQ(map.FindPrevious(Temp("zzz")), nullptr);
    EXPECT_STREQ(map.FindNext(Temp("a"))->key.str, "b");
    EXPECT_STREQ(map.FindPrevious(Temp("c"))->key.str, "b");
}

TEST_F(DsTest, MapWalkPassesKeysOfEveryKind)
{
    // Keys that are not Reals or Strings must not end a script's walk.
    CDS_Map map(1);
    map.Add(MakeInt32(4), MakeReal(0));
    map.Add(MakeInt64(5), MakeReal(0));
    map.Add(MakeUndefined(), MakeReal(0));
    map.Add(Temp("last"), MakeReal(0));
    int steps = 0;
    // FindNext has to look up the Int32, Int64 and Undefined keys to go on; if it failed on one of
    // them, the walk would stop with fewer than four steps.
    for (DsMapEntry* entry = map.FindFirst(); entry != nullptr; entry = map.FindNext(entry->key))
        steps++;
    EXPECT_EQ(steps, 4);
}

TEST_F(DsTest, DeletingAnEntryLeavesItsNestedMapClearingDestroysIt)
{
    int32_t holder = DS_Map_New();
    int32_t kept = DS_Map_New();
    int32_t owned = DS_Map_New();
    CDS_Map* map = DS_Map_Get(holder);
    ScriptValue keptValue = MakeReal(kept), ownedValue = MakeReal(owned);
    keptValue.kind |= NestedMapMark;
    ownedValue.kind |= NestedMapMark;
    map->Add(Temp("kept"), keptValue);
    map->Add(Temp("owned"), ownedValue);

    EXPECT_TRUE(map->Delete(Temp("kept")));
    EXPECT_NE(DS_Map_Get(kept), nullptr);
    DS_Map_ClearId(holder);
    EXPECT_EQ(DS_Map_Get(owned), nullptr);
    EXPECT_NE(DS_Map_Get(kept), nullptr);
    EXPECT_TRUE(DS_Map_Get(holder)->Empty());
}

TEST_F(DsTest, MapCopyKeepsMarksAndCopyingOntoItselfChangesNothing)
{
    int32_t source = DS_Map_New();
    int32_t nested = DS_List_New();
    ASSERT_TRUE(DS_Map_AddList(source, "list", nested));
    DS_Map_AddString(source, "name", "value");

    // Copy takes over the entries but not the bucket count, so this map stays at the 16 it was
    // built with and may walk in another order than its source.
    CDS_Map copy(16);
    copy.Add(Temp("old"), MakeReal(1));
    copy.Copy(*DS_Map_Get(source));
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_FALSE(copy.Exists(Temp("old")));
    EXPECT_EQ(copy.BucketCount(), 16);
    EXPECT_EQ(copy.Find(Temp("list"))->value.kind, VALUE_REAL | NestedListMark);
    EXPECT_STREQ(copy.Find(Temp("name"))->value.str, "value");

    CDS_Map* original = DS_Map_Get(source);
    original->Copy(*original);
    EXPECT_EQ(original->Size(), 2);

    // Both name the list: clearing the copy destroys it under the source.
    copy.Clear();
    EXPECT_EQ(DsListTable().Get(nested), nullptr);
}

TEST_F(DsTest, CreateDsMapBuildsStringAndRealEntriesFirstKeyWins)
{
    // A null text makes a Real of the number; with a text the entry is a String and the number is
    // not used. The second "id" is dropped, so 5 stays and the size is 2.
    int32_t id = CreateDsMap({{"id", 5, nullptr}, {"url", 0, "x"}, {"id", 9, "dup"}});
    CDS_Map* map = DS_Map_Get(id);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 2);
    EXPECT_EQ(map->BucketCount(), DS_MAP_DEFAULT_BUCKETS);
    DsMapEntry* entry = map->Find(Temp("id"));
    EXPECT_EQ(entry->value.kind, VALUE_REAL);
    EXPECT_EQ(entry->value.real, 5.0);
    EXPECT_STREQ(map->Find(Temp("url"))->value.str, "x");

    // The variadic form that external libraries call.
    std::string key = "status";
    // Two triples of name, number and text follow the count. Variadic arguments are not converted
    // to a parameter type, so the numbers have to be written as doubles and the null as a const
    // char*; a plain 0 would arrive as an int.
    int32_t other = CreateDsMap(2, key.c_str(), -1.0, static_cast<const char*>(nullptr), "result", 0.0, "body");
    EXPECT_NE(other, id);
    key = "changed"; // the map keeps its own copies
    EXPECT_EQ(DS_Map_Get(other)->Find(Temp("status"))->value.real, -1.0);
    EXPECT_STREQ(DS_Map_Get(other)->Find(Temp("result"))->value.str, "body");
    EXPECT_EQ(DS_Map_Get(CreateDsMap(0))->Size(), 0);
}

TEST_F(DsTest, MapNativesReportBadIdsButDirectAddsStayQuiet)
{
    int32_t id = DS_Map_New();
    EXPECT_TRUE(DS_Map_AddInt(id, "int", 7));
    EXPECT_TRUE(DS_Map_AddReal(id, "real", 0.5));
    // 2^40 does not fit in 32 bits, so a narrowing on the way in would show in the check of i64
    // below.
    EXPECT_TRUE(DS_Map_AddInt64(id, "int64", int64_t{1} << 40));
    EXPECT_TRUE(DS_Map_AddString(id, "text", "copied"));
    EXPECT_FALSE(DS_Map_AddReal(id, "real", 9));
    EXPECT_TRUE(DS_Map_AddRealDirect(id, "direct", 1));
    EXPECT_FALSE(DS_Map_AddStringDirect(id, "direct", "again"));
    CDS_Map* map = DS_Map_Get(id);
    EXPECT_EQ(map->Find(Temp("int"))->value.kind, VALUE_REAL);
    EXPECT_EQ(map->Find(Temp("int"))->value.real, 7.0);
    EXPECT_EQ(map->Find(Temp("int64"))->value.kind, VALUE_INT64);
    EXPECT_EQ(map->Find(Temp("int64"))->value.i64, int64_t{1} << 40);
    EXPECT_EQ(errors.Reported(), "");

    EXPECT_FALSE(DS_Map_AddRealDirect(id + 1, "k", 1));
    EXPECT_FALSE(DS_Map_AddStringDirect(-1, "k", "v"));
    EXPECT_EQ(errors.Reported(), "");

    EXPECT_FALSE(DS_Map_AddReal(id + 1, "k", 1));
    DS_Map_ClearId(id + 1);
    EXPECT_EQ(Reports(MISSING), 2);
    // List 3 does not exist, so the add is refused and no entry is stored. A mark left behind
    // would come to own whichever list got id 3 later.
    EXPECT_FALSE(DS_Map_AddList(id, "list", 3));
    EXPECT_TRUE(errors.Saw("Invalid list index for value"));
    EXPECT_FALSE(map->Exists(Temp("list")));
}

TEST_F(DsTest, StoredArraysAreSharedAndReleasedWithTheirEntries)
{
    ScriptValue array;
    ScriptValue four = MakeReal(4);
    ArraySet(&array, &four, 0);
    ASSERT_EQ(array.arr->count, 1);
    {
        CDS_Map map;
        map.Add(Temp("a"), array);
        map.Add(Temp("b"), array);
        // One reference for the variable and one for each entry make 1 + 2 = 3. Deleting "a" gives
        // 2, and the map's destruction at the end of the block releases "b", which brings the
        // count back to 1.
        EXPECT_EQ(array.arr->count, 3);
        map.Delete(Temp("a"));
        EXPECT_EQ(array.arr->count, 2);
    }
    EXPECT_EQ(array.arr->count, 1);
    EXPECT_EQ(array.arr->owner, &array);
    ReleaseValue(&array);
}

} // namespace
