/*
 * Exercises variable storage from a single list up to the saved game. Names are first turned into
 * ids by Code_Variable_Add, and those ids key the nodes of a CVariableList. The global variables
 * add a table of defined flags, which CreateGlobalVariables resets. Saving writes names into a
 * growing buffer, so the buffer has to be rewound before it is read back. Names, globals,
 * GameOptions and ScriptError are shared by the whole process, so the tests use their own names
 * and put changed options back.
 */
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Array.h"
#include "Files/Option/Option_Main.h"
#include "Files/Run/Run_GameSaveVariables.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Global.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(VariableList, IdsShareBucketsByIdModSixtyFourAndPrintNewestFirst)
{
    int32_t five = Code_Variable_Add("list_five");
    // An id 64 higher lands in the same bucket.
    std::string other = "list_other";
    int32_t sixtyNine = five + 64;
    // User ids are handed out consecutively, so sixtyNine gets a name once enough names exist. If
    // five were the first user id, that would take 65 names. Building each name from the current
    // count keeps it new; a repeated name would return its old id and the loop would not advance.
    while (Code_Variable_Count() < sixtyNine - VARIABLE_ID_USER_BASE + 1)
        Code_Variable_Add((other + std::to_string(Code_Variable_Count())).c_str());
    ASSERT_STRNE(Code_Variable_GetName(sixtyNine), "<unknown variable>");

    CVariableList list;
    list.FindOrAdd(five)->value = MakeReal(5);
    list.FindOrAdd(sixtyNine)->value = MakeReal(69);
    // Both ids leave the same remainder: 100000 and 100064, for instance, both give 32. The node
    // added last heads the chain and links to the older one.
    EXPECT_EQ(list.Bucket(five % 64)->id, sixtyNine);
    EXPECT_EQ(list.Bucket(five % 64)->bucketNext->id, five);

    test::RecordingConsole console;
    list.Print(&console);
    std::string expected = std::string(Code_Variable_GetName(sixtyNine)) + "(" + std::to_string(sixtyNine) +
                           ") = 69\nlist_five(" + std::to_string(five) + ") = 5\n";
    EXPECT_EQ(console.text, expected);
}

TEST(VariableList, ClearedNodesAreReusedByAnyList)
{
    CVariableList first;
    VariableNode* node = first.FindOrAdd(Code_Variable_Add("pooled"));
    // A text value makes the later reuse meaningful: the recycled node must come back as real 0,
    // without the old string.
    node->value = MakeString("released by clear");
    first.Clear();
    EXPECT_EQ(first.Count(), 0);
    EXPECT_FALSE(first.Exists(Code_Variable_Add("pooled")));

    CVariableList second;
    VariableNode* reused = second.FindOrAdd(Code_Variable_Add("another"));
    // Freed nodes pass from one list to another, so a node pointer kept across Clear may later
    // refer to a different list's variable.
    EXPECT_EQ(reused, node) << "the freed node comes back first";
    EXPECT_EQ(reused->value.kind, VALUE_REAL);
    EXPECT_EQ(reused->value.real, 0.0);
}

TEST(VariableList, GetAndSetWithArraysAndUnsetVariables)
{
    CVariableList list;
    int32_t id = Code_Variable_Add("scores");
    ScriptValue seven = MakeReal(7);
    list.SetValue(id, 3, &seven);

    ScriptValue out;
    EXPECT_TRUE(list.GetValue(id, 3, &out));
    EXPECT_EQ(out.real, 7.0);
    // A failed read still writes out: the 7 from the previous read is replaced by 0.
    EXPECT_FALSE(list.GetValue(id, 9, &out)) << "out of range";
    EXPECT_TRUE(ScriptError.ArrayIndexError.failed);
    EXPECT_EQ(out.real, 0.0);

    int32_t unset = Code_Variable_Add("never_set");
    EXPECT_TRUE(list.GetValue(unset, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.real, 0.0);
    // With this option on, the same unset read fails and yields VARIABLE_UNSET_VALUE instead of
    // succeeding with 0. The option is global, hence the reset below.
    GameOptions.UnsetVariablesAreErrors = true;
    EXPECT_FALSE(list.GetValue(unset, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.real, VARIABLE_UNSET_VALUE);
    GameOptions.UnsetVariablesAreErrors = false;
}

TEST(VariableList, CopyFromDeepCopiesArrays)
{
    CVariableList source;
    int32_t id = Code_Variable_Add("copied_array");
    ScriptValue one = MakeReal(1);
    source.SetValue(id, 0, &one);
    ScriptValue text = MakeString("t");
    source.SetValue(Code_Variable_Add("copied_text"), ARRAY_NO_INDEX, &text);
    ReleaseValue(&text);

    CVariableList copy;
    // Present before the copy so that CopyFrom is seen to replace the contents: merging would
    // leave three variables instead of two.
    copy.FindOrAdd(Code_Variable_Add("dropped"));
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_FALSE(copy.Exists(Code_Variable_Add("dropped")));
    VariableNode* mine = copy.Find(id);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine->value.arr, source.Find(id)->value.arr);
    // An array points back to the value holding it, so a copied array must name the copy's value
    // as owner, not the source's.
    EXPECT_EQ(mine->value.arr->owner, &mine->value);
}

TEST(GlobalVariables, DefinedFlagsGrowInStepsOfAThousand)
{
    CreateGlobalVariables();
    EXPECT_EQ(Global_DefinedSize(), GLOBAL_DEFINED_START);
    EXPECT_EQ(Global_FindOrAdd(5), nullptr) << "built-in ids are not globals";
    EXPECT_FALSE(Global_IsDefined(112500));
    VariableNode* node = Global_FindOrAdd(112500);
    ASSERT_NE(node, nullptr);
    // Id 112500 has flag index 12500, so 12501 flags are needed, rounded up to 13000.
    EXPECT_EQ(Global_DefinedSize(), 13000);
    EXPECT_TRUE(Global_IsDefined(112500));
    // One id lies below the user range and the next has index 100000, beyond the 13000 flags. Both
    // must simply read as undefined.
    EXPECT_FALSE(Global_IsDefined(99999));
    EXPECT_FALSE(Global_IsDefined(200000));
    CreateGlobalVariables();
    EXPECT_FALSE(Global_IsDefined(112500)) << "a fresh game clears the flags";
}

TEST(SavedVariables, RoundTripSkipsNamesNoLongerKnown)
{
    int32_t kept = Code_Variable_Add("saved_kept");
    int32_t text = Code_Variable_Add("saved_text");
    CVariableList list;
    ScriptValue value = MakeReal(42);
    list.SetValue(kept, ARRAY_NO_INDEX, &value);
    value = MakeString("hello");
    list.SetValue(text, ARRAY_NO_INDEX, &value);
    ReleaseValue(&value);
    value = MakeReal(3);
    // The id stays nameless only while fewer than 1000 names have been added after saved_kept.
    list.SetValue(kept + 1000, 2, &value); // an id whose name the next run lacks

    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    VariableList_WriteToBuffer(list, &buffer);

    // Simulate a name that no longer exists by editing the written text:
    // the unknown variable is written under its placeholder name, which
    // no variable is called.
    buffer.Seek(BUFFER_SEEK_START, 0);
    test::ConsoleCapture consoles;
    CVariableList loaded;
    VariableList_ReadFromBuffer(&loaded, &buffer);
    // The unknown entry holds an array, and its whole value has to be consumed for the entries
    // after it to load correctly.
    EXPECT_EQ(loaded.Count(), 2);
    ScriptValue out;
    EXPECT_TRUE(loaded.GetValue(kept, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.real, 42.0);
    EXPECT_TRUE(loaded.GetValue(text, ARRAY_NO_INDEX, &out));
    EXPECT_STREQ(out.str, "hello");
    ReleaseValue(&out);
    EXPECT_EQ(consoles.debug.text, "WARNING: Load game failed to find variable \"<unknown variable>\"\n");
}

TEST(SavedVariables, TruncatedDataReadsWhatIsThereWithoutCrashing)
{
    CVariableList list;
    ScriptValue value = MakeString("a longer text value");
    list.SetValue(Code_Variable_Add("truncated"), ARRAY_NO_INDEX, &value);
    ReleaseValue(&value);
    Buffer_Standard full(16, BUFFER_GROW, 1);
    VariableList_WriteToBuffer(list, &full);

    // Tries each shorter length, from an empty buffer to one byte less than the full data.
    for (int32_t cut = 0; cut < full.GetPosition(); cut++) {
        Buffer_Standard part(cut, BUFFER_FIXED, 1);
        part.WriteRaw(full.GetData(), 1, cut);
        part.Seek(BUFFER_SEEK_START, 0);
        CVariableList loaded;
        test::ConsoleCapture consoles;
        VariableList_ReadFromBuffer(&loaded, &part);
        EXPECT_LE(loaded.Count(), 1);
    }
}

TEST(SavedVariables, GlobalsAndTheirFlagsRoundTrip)
{
    CreateGlobalVariables();
    int32_t id = Code_Variable_Add("saved_global");
    VariableNode* node = Global_FindOrAdd(id);
    node->value = MakeReal(9);
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    SaveGlobalVariables(&buffer);

    // Wipes the variables and flags, so what is found after loading can only come from the buffer.
    CreateGlobalVariables();
    EXPECT_FALSE(Global_IsDefined(id));
    buffer.Seek(BUFFER_SEEK_START, 0);
    LoadGlobalVariables(&buffer);
    EXPECT_TRUE(Global_IsDefined(id));
    EXPECT_EQ(Global_DefinedSize(), GLOBAL_DEFINED_START);
    ScriptValue out;
    EXPECT_TRUE(GetGlobalVariable(id, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.real, 9.0);
}

} // namespace
