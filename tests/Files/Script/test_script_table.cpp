/*
 * Tests the script table from the SCPT chunk to a finished call. The fixture writes a small chunk
 * with two scripts around an empty slot and installs compiled routines for them. Tests then load
 * the table, prepare it and run scripts by slot number, in that order. Argument registers and the
 * argument count are global, so a run must save them and put them back, which the nested and outer
 * calls here check.
 */
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Script_Main.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Runner/Writer/Writer_Container.h"
#include "Files/Variable/Variable_Builtin.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// scr_add(a, b) answers a + b; scr_depth(n) calls itself with n - 1 and
// checks that its own arguments survive the inner call.
ScriptValue* ScrAdd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue** args)
{
    *result = MakeReal(args[0]->real + args[1]->real);
    return result;
}

// Filled by ScrDepth after its inner call has returned, so the deepest call adds its number first.
std::vector<double> g_seenAfterInner;

ScriptValue* ScrDepth(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue** args)
{
    double n = args[0]->real;
    // Callers pass one argument here, so the second register was not filled by the call.
    EXPECT_EQ(args[1]->real, 0.0) << "unused registers read as Real 0";
    if (n > 0) {
        ScriptValue inner = MakeReal(n - 1);
        ScriptValue ignored;
        // Slot 2 is scr_depth itself. Its result goes to a value nobody reads, as the point is
        // what the call does to the registers.
        Script_Run(2, self, other, 1, &ignored, &inner);
    }
    g_seenAfterInner.push_back(args[0]->real);
    EXPECT_EQ(ScriptArguments.ArgumentCount, 1) << "argument_count survives the inner call";
    *result = MakeReal(n);
    return result;
}

// The part after kvl_Script_ is the script's name in the chunk. The positions, 0 and 1, match the
// second word of the chunk entries, while the slot of scr_depth is 2 because of the empty one.
CompiledScriptEntry g_entries[] = {
    {"kvl_Script_scr_add", ScrAdd},
    {"kvl_Script_scr_depth", ScrDepth},
};

class ScriptTable : public testing::Test
{
protected:
    void SetUp() override
    {
        CompiledCodeMode = true;
        Descriptor.compiledRoutines = g_entries;
        Descriptor.compiledEntryCount = 2;

        writer::Container container;
        writer::ChunkBody& scpt = container.Chunk("SCPT");
        writer::Label add = container.NewLabel(), depth = container.NewLabel();
        // The body starts with the count and three slots, 16 bytes in all. Two entries of 8 bytes
        // follow, each with a name offset and a number. The slots refer to labels that are bound
        // later.
        scpt.U32(3);
        scpt.Ref(add);
        scpt.Null(); // an empty slot
        scpt.Ref(depth);
        scpt.Bind(add);
        scpt.String("scr_add");
        scpt.U32(0);
        scpt.Bind(depth);
        scpt.String("scr_depth");
        scpt.U32(1);
        file = container.Finish();
        ASSERT_FALSE(file.empty());
        ASSERT_TRUE(test::FindChunk(file, "SCPT", &offset, &length));
        // The view reads the bytes held by the file member, so that vector must stay in place and
        // unchanged while the view is in use.
        view = GameDataView(file.data(), file.size());
    }

    void TearDown() override
    {
        // Runs after the refused loads too, and leaves neither the scripts nor g_entries installed
        // for other tests.
        Script_Free();
        Descriptor_Reset();
    }

    std::vector<uint8_t> file;
    GameDataView view;
    uint32_t offset = 0, length = 0;
};

TEST_F(ScriptTable, LoadsNamesAndEmptySlots)
{
    ASSERT_TRUE(Script_Load(view, offset, length));
    // The empty slot counts, which keeps scr_depth at 2. A lookup of its name gives the same text
    // as a slot outside the table.
    EXPECT_EQ(Script_Count(), 3);
    EXPECT_EQ(Script_Find("scr_depth"), 2);
    EXPECT_STREQ(Script_GetName(0), "scr_add");
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
    EXPECT_EQ(Script_Find("missing"), -1);
    EXPECT_STREQ(Script_GetName(7), "<undefined>");
}

TEST_F(ScriptTable, ScriptsHideBuiltinsOfTheSameName)
{
    // Empties the builtin table, so that the two registered below get the ids 0 and 1.
    FreeBuiltins();
    RegisterBuiltin("scr_add", nullptr, 2, 0);
    RegisterBuiltin("other_builtin", nullptr, 0, 0);
    ASSERT_TRUE(Script_Load(view, offset, length));
    int32_t id = -1;
    EXPECT_TRUE(FindFunctionId("scr_add", &id));
    // The script in slot 0 wins over the builtin with id 0. The base added to the slot keeps the
    // two kinds of id apart.
    EXPECT_EQ(id, FUNCTION_ID_SCRIPT_BASE + 0);
    EXPECT_TRUE(FindFunctionId("other_builtin", &id));
    EXPECT_EQ(id, 1);
    FreeBuiltins();
}

TEST_F(ScriptTable, RunBindsCompiledRoutinesAndRestoresRegisters)
{
    ASSERT_TRUE(Script_Load(view, offset, length));
    ASSERT_TRUE(Script_Prepare());

    ScriptValue args[] = {MakeReal(2), MakeReal(40)};
    ScriptValue result;
    // Neither -1 nor 5 could come from the call below, which passes 2 and 40 as two arguments, so
    // finding them afterwards proves that they were restored.
    ScriptArguments.ArgumentRegisters[0] = MakeReal(-1); // the caller's own registers
    ScriptArguments.ArgumentCount = 5;                   // and its own argument count
    EXPECT_TRUE(Script_Run(0, nullptr, nullptr, 2, &result, args));
    EXPECT_EQ(result.real, 42.0);
    EXPECT_EQ(ScriptArguments.ArgumentRegisters[0].real, -1.0) << "the caller's registers come back";
    EXPECT_EQ(ScriptArguments.ArgumentCount, 5);

    g_seenAfterInner.clear();
    ScriptValue three = MakeReal(3);
    EXPECT_TRUE(Script_Run(2, nullptr, nullptr, 1, &result, &three));
    // The calls go down through 3, 2, 1 and 0, and each adds its own number on the way back. Had
    // an inner call left its registers behind, the outer ones would have read 0 again.
    EXPECT_EQ(g_seenAfterInner, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_FALSE(Script_Run(1, nullptr, nullptr, 0, &result, nullptr)) << "empty slot";
    EXPECT_FALSE(Script_Run(9, nullptr, nullptr, 0, &result, nullptr)) << "outside the table";
    ScriptArguments_Reset();
}

TEST_F(ScriptTable, StringArgumentsAreCopiedAndReleased)
{
    ASSERT_TRUE(Script_Load(view, offset, length));
    ASSERT_TRUE(Script_Prepare());
    ScriptValue text = MakeString("caller's text");
    // The sum is of no interest here. The run must release its own copy of the string and not the
    // caller's, which is read afterwards and released once at the end.
    ScriptValue args[] = {MakeReal(0), text};
    ScriptValue result;
    Script_Run(0, nullptr, nullptr, 2, &result, args);
    EXPECT_STREQ(text.str, "caller's text");
    ReleaseValue(&text);
}

TEST_F(ScriptTable, MalformedChunksAreRefused)
{
    struct Case
    {
        uint32_t offset, length;
        const char* what;
    };
    // A length of 2 cannot hold the 4 bytes of the count. A length of 8 holds the count and one
    // slot, but 3 slots need 4 + 12 = 16. The last case starts right at the end of the data.
    const Case cases[] = {
        {offset, 2, "shorter than its count"},
        {offset, 8, "count larger than the chunk"},
        {static_cast<uint32_t>(file.size()), 16, "outside the data"},
    };
    for (const Case& k : cases)
        EXPECT_FALSE(Script_Load(view, k.offset, k.length)) << k.what;

    // An entry offset pointing outside the data.
    std::vector<uint8_t> broken = file;
    uint32_t outside = static_cast<uint32_t>(broken.size() + 100);
    // Overwrites the first slot, which follows the count, in a copy of the file. The chunk's own
    // offset and length stay correct, so the load has to check the entry offset itself.
    std::memcpy(broken.data() + offset + 4, &outside, 4);
    GameDataView brokenView(broken.data(), broken.size());
    EXPECT_FALSE(Script_Load(brokenView, offset, length));
}

} // namespace
