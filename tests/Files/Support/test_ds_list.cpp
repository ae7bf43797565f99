/*
 * Pins down how the list container grows, sorts, finds, shuffles and frees its entries. Some tests
 * work on a local CDS_List; others create lists by id and reach the object through DsListTable(),
 * which is needed where nested containers or error reports are involved. Contents turns a list
 * into text, so that one comparison covers size, order and kinds together.
 */
#include "Files/Code/Code_Random.h"

#include "DsTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using dstest::DsTest;
using dstest::MISSING;
using dstest::Show;
using dstest::Temp;

std::vector<std::string> Contents(const CDS_List& list)
{
    std::vector<std::string> shown;
    for (int32_t i = 0; i < list.Size(); i++)
        shown.push_back(Show(*list.GetItem(i)));
    return shown;
}

void AddReals(CDS_List* list, std::initializer_list<double> reals)
{
    for (double real : reals)
        list->Add(MakeReal(real));
}

TEST_F(DsTest, ListGrowsBySixteenThenByAnEighth)
{
    struct Step
    {
        int adds;
        int32_t capacity;
    };
    // The growth is the larger of 16 and an eighth of the capacity, fraction dropped: 128 + 16 =
    // 144, 144 + 18 = 162, and 162 + 20 = 182, since 162 / 8 is 20.25. The adds are running
    // totals, so {17, 32} is reached by one add after {16, 16}.
    const Step steps[] = {{1, 16}, {16, 16}, {17, 32}, {128, 128}, {129, 144}, {145, 162}, {163, 182}};
    CDS_List list;
    int added = 0;
    for (const Step& step : steps) {
        while (added < step.adds) {
            list.Add(MakeReal(added));
            added++;
        }
        EXPECT_EQ(list.Capacity(), step.capacity) << "after " << step.adds << " adds";
    }
    EXPECT_EQ(list.GetItem(162)->real, 162.0);
}

TEST_F(DsTest, ListInsertReplaceAndDeleteIgnoreIndexesOutsideTheirRange)
{
    CDS_List list;
    AddReals(&list, {1, 2, 3});
    list.Insert(3, MakeReal(4)); // at the end: appends
    list.Insert(5, MakeReal(9)); // beyond: nothing
    list.Insert(-1, MakeReal(9));
    list.Insert(0, MakeReal(0));
    list.Replace(5, MakeReal(9));
    list.Replace(-1, MakeReal(9));
    list.Replace(2, MakeReal(20));
    list.Delete(5);
    list.Delete(-1);
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"0.000000", "1.000000", "20.000000", "3.000000", "4.000000"}));
    list.Delete(0);
    EXPECT_EQ(list.Size(), 4);
    // Items reaches the raw storage beyond the size of 4, which GetItem refuses to show.
    EXPECT_EQ(list.Items()[4].kind, VALUE_REAL); // the vacated slot holds Real 0
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
}

TEST_F(DsTest, ListSetBeyondTheEndShowsWhatTheStorageHeld)
{
    CDS_List list;
    // The empty list jumps to size 6, and slots 0 to 4 become entries without having been written;
    // in fresh storage they read as Real 0.
    list.Set(5, MakeReal(7), nullptr);
    EXPECT_EQ(Contents(list),
              (std::vector<std::string>{"0.000000", "0.000000", "0.000000", "0.000000", "0.000000", "7.000000"}));
    list.Set(-1, MakeReal(1), nullptr);
    EXPECT_EQ(list.Size(), 6);

    // After a clear the slots that were in use read as Undefined.
    list.Clear();
    list.Set(2, Temp("x"), nullptr);
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"undefined", "undefined", "\"x\""}));

    // The previous value comes back only for an entry that existed.
    ScriptValue previous = MakeReal(-1);
    list.Set(1, MakeReal(5), &previous);
    EXPECT_EQ(previous.kind, VALUE_UNDEFINED);
    list.Set(1, MakeReal(6), &previous);
    EXPECT_EQ(previous.real, 5.0);
    // Index 10 lies past the size of 3, so Set writes the entry but leaves previous alone, still 5
    // from the call before.
    list.Set(10, MakeReal(6), &previous);
    EXPECT_EQ(previous.real, 5.0);
}

TEST_F(DsTest, ListSortOrdersRealsBeforeStrings)
{
    CDS_List list;
    list.Add(MakeReal(2));
    list.Add(Temp("b"));
    list.Add(MakeReal(1));
    list.Add(Temp("a"));
    list.Sort(true);
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"1.000000", "2.000000", "\"a\"", "\"b\""}));
    list.Sort(false);
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"\"b\"", "\"a\"", "2.000000", "1.000000"}));
}

TEST_F(DsTest, ListSortIsStableAscendingAndReversesEqualsDescending)
{
    CDS_List list;
    // 1.0 and 1.000000001 are equal within the precision, yet EXPECT_EQ tells the doubles apart,
    // which makes their order visible. Ascending keeps 1.0 first; descending must swap them, where
    // a stable sort would leave them as they were.
    AddReals(&list, {1.0, 5.0, 1.000000001, 0.0});
    list.Sort(true);
    EXPECT_EQ(list.GetItem(1)->real, 1.0);
    EXPECT_EQ(list.GetItem(2)->real, 1.000000001);
    list.Sort(false);
    EXPECT_EQ(list.GetItem(0)->real, 5.0);
    EXPECT_EQ(list.GetItem(1)->real, 1.000000001);
    EXPECT_EQ(list.GetItem(2)->real, 1.0);
}

TEST_F(DsTest, ListFindsWithinThePrecisionAndNeverFindsMarkedReals)
{
    CDS_List list;
    AddReals(&list, {0.1 + 0.2, 4});
    EXPECT_EQ(list.FindIndex(MakeReal(0.3)), 0);
    EXPECT_EQ(list.FindIndex(MakeReal(4)), 1);
    // Marking changes the kind, so entry 1 still holds 4 but no longer matches a plain Real.
    list.MarkAs(1, NestedMapMark);
    EXPECT_EQ(list.FindIndex(MakeReal(4)), -1);
    EXPECT_EQ(list.MarkAs(2, NestedMapMark), nullptr);
    EXPECT_EQ(list.FindIndex(Temp("4")), -1);
}

TEST_F(DsTest, ListShuffleIsAPermutationFixedByTheSeed)
{
    auto shuffled = [](int32_t seed) {
        CDS_List list;
        for (int i = 0; i < 50; i++)
            list.Add(MakeReal(i));
        Random_SetSeed(seed);
        list.Shuffle();
        return Contents(list);
    };
    std::vector<std::string> first = shuffled(12);
    EXPECT_EQ(shuffled(12), first);
    EXPECT_NE(shuffled(13), first);
    // Equal sorted contents prove that nothing was lost or doubled. Text order puts "10.000000"
    // before "2.000000", so the expected list has to be sorted the same way.
    std::vector<std::string> sorted = first;
    std::vector<std::string> expected;
    for (int i = 0; i < 50; i++)
        expected.push_back(Show(MakeReal(i)));
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    CDS_List one;
    one.Add(Temp("only"));
    one.Shuffle();
    EXPECT_EQ(Contents(one), std::vector<std::string>{"\"only\""});
    CDS_List none;
    none.Shuffle();
    EXPECT_TRUE(none.Empty());
}

TEST_F(DsTest, ListDeleteLeavesNestedContainersClearDestroysThem)
{
    int32_t listId = DS_List_New();
    int32_t kept = DS_Map_New();
    int32_t owned = DS_Map_New();
    DS_List_AddMap(listId, kept);
    DS_List_AddMap(listId, owned);
    CDS_List* list = DsListTable().Get(listId);
    EXPECT_EQ(list->GetItem(0)->kind, VALUE_REAL | NestedMapMark);

    // Delete drops the entry and its mark with it, so the clear below has no path to this map.
    list->Delete(0);
    EXPECT_NE(DS_Map_Get(kept), nullptr);
    DS_List_ClearId(listId);
    EXPECT_EQ(DS_Map_Get(owned), nullptr);
    EXPECT_NE(DS_Map_Get(kept), nullptr);
    EXPECT_TRUE(list->Empty());

    DS_List_ClearId(listId + 1);
    DS_List_AddInt64(-1, 5);
    EXPECT_EQ(Reports(MISSING), 2);
    DS_List_AddInt64(listId, 5);
    EXPECT_EQ(list->GetItem(0)->kind, VALUE_INT64);
}

TEST_F(DsTest, ListCopyKeepsMarksAndLeavesNothingOfTheOldEntries)
{
    int32_t sourceId = DS_List_New();
    int32_t nested = DS_Map_New();
    DS_List_AddMap(sourceId, nested);
    CDS_List* source = DsListTable().Get(sourceId);
    source->Add(Temp("text"));

    CDS_List copy;
    // Forty strings leave old text in the slots beyond the two that Copy fills; Set(39) later
    // brings slots 2 to 38 back into view.
    for (int i = 0; i < 40; i++)
        copy.Add(Temp(("old" + std::to_string(i)).c_str()));
    copy.Copy(*source);
    ASSERT_EQ(copy.Size(), 2);
    EXPECT_EQ(copy.GetItem(0)->kind, VALUE_REAL | NestedMapMark);
    EXPECT_EQ(copy.GetItem(0)->real, nested);
    EXPECT_EQ(Show(*copy.GetItem(1)), "\"text\"");
    // Growing the copy again shows no entry of its old contents.
    copy.Set(39, MakeReal(1), nullptr);
    for (int32_t i = 2; i < 39; i++)
        ASSERT_NE(copy.GetItem(i)->kind, VALUE_STRING) << "slot " << i;

    // A copy that emptied its target before reading the source would leave nothing here.
    source->Copy(*source);
    EXPECT_EQ(source->Size(), 2);

    // Both name the map: clearing the copy destroys it under the source.
    copy.Clear();
    EXPECT_EQ(DS_Map_Get(nested), nullptr);
}

} // namespace
