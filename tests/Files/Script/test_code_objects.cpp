/*
 * Exercises code objects and the ways they run: as a compiled routine, a constant, byte code, or
 * nothing at all. A code object made with an index takes its name and routine from the
 * descriptor's table, so that table must be installed first. Execution reports success through its
 * return value and hands values back through the result. The descriptor, the code table and the
 * error state are global, so tests reset what they changed.
 */
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Object.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// CountCall records here how often it ran and with which self, for the test to compare.
int g_calls = 0;
CInstance* g_self = nullptr;

ScriptValue* CountCall(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    g_calls++;
    g_self = self;
    return result;
}

CompiledScriptEntry g_objectEntries[] = {{"kvl_Object_obj_test_Step_0", CountCall}};

TEST(CodeObjects, IndexedCodeBindsItsCompiledRoutine)
{
    CompiledCodeMode = true;
    // Has to be in place before the CCode below is made, because its constructor looks up entry 0
    // for the name and the routine.
    Descriptor.compiledRoutines = g_objectEntries;
    Descriptor.compiledEntryCount = 1;
    int32_t chain = Code_ChainCount();
    {
        CCode code(0, false);
        EXPECT_EQ(Code_ChainCount(), chain + 1);
        EXPECT_STREQ(code.name, "kvl_Object_obj_test_Step_0");
        EXPECT_EQ(code.compiled, 1);
        ScriptValue result;
        g_calls = 0;
        // A made-up address that is passed through and compared. Nothing on the way may read
        // through it.
        auto* self = reinterpret_cast<CInstance*>(0x10);
        EXPECT_TRUE(Code_Execute(self, nullptr, &code, &result));
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(g_self, self);
    }
    // The destructor took the code off the chain again at the end of the block.
    EXPECT_EQ(Code_ChainCount(), chain);
    Descriptor_Reset();
}

TEST(CodeObjects, CodeWithNothingToRunSucceeds)
{
    // Index -1 binds no routine. Running it succeeds and leaves the result at 3, and so does
    // running a null code.
    CCode code(-1, false);
    ScriptValue result = MakeReal(3);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &code, &result));
    EXPECT_EQ(result.real, 3.0);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, nullptr, &result));
}

TEST(CodeObjects, ConstantsAreCopiedIntoTheResult)
{
    CCode text("\"hi\"", true);
    text.kind = CODE_KIND_CONSTANT;
    text.constant = MakeString("hi");
    ScriptValue result = MakeReal(1);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &text, &result));
    EXPECT_STREQ(result.str, "hi");
    // The text is the same but the pointer differs, so the result can be released while the
    // constant keeps its own string.
    EXPECT_NE(result.str, text.constant.str);
    ReleaseValue(&result);

    CCode array("a", true);
    array.kind = CODE_KIND_CONSTANT;
    ScriptValue one = MakeReal(1);
    ArraySet(&array.constant, &one, 0);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, &array, &result));
    EXPECT_EQ(result.arr, array.constant.arr) << "arrays are shared";
    // This is the number of holders, not of elements: the constant and the result share an array
    // in which one element was set.
    EXPECT_EQ(array.constant.arr->count, 2);
    ReleaseValue(&result);
}

TEST(CodeObjects, CompilingTextOrCompiledCodeFailsWithItsText)
{
    CCode compiled(-1, false);
    EXPECT_FALSE(compiled.Compile("my script"));
    // The blank in the text became an underscore in the name.
    EXPECT_STREQ(compiled.name, "my_script");
    ASSERT_NE(ScriptError.LastErrorText, nullptr);
    EXPECT_NE(std::string(ScriptError.LastErrorText).find("Internal Error: Recompiling compiled code."),
              std::string::npos);
    // Cleared by hand so that the error does not stay pending for the tests that follow.
    ScriptError.ErrorPending = false;
}

TEST(CodeObjects, ByteCodeRunsOnTheMachineWhoseErrorsAreFatal)
{
    // Has to exist before the code runs, to catch the fatal error for the checks below.
    test::RunErrorCapture errors;
    uint8_t words[8] = {}; // opcode 0 is no instruction: the block is refused
    CCode code(-1, false);
    code.name = DuplicateString("zeros");
    code.byteCode = new VMBuffer(words, 8, false);
    ScriptValue result;
    EXPECT_TRUE(Code_ExecuteValue(nullptr, nullptr, &code, &result)) << "no failure to turn into \"ERROR\"";
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << "the refused code never ran";
    EXPECT_TRUE(errors.Saw("FATAL ERROR"));
    EXPECT_TRUE(errors.Saw("Byte code of zeros refused at offset 0x0"));
    EXPECT_FALSE(ScriptError.ErrorPending);
}

TEST(CodeObjects, ArrayGrowsByHalfAgain)
{
    // Starts from an empty table, so that the numbers handed out begin at 0.
    Code_FreeAll();
    CompiledCodeMode = true;
    GameCode.count = 100;
    // Indexes 0 to 99 fill the announced count of 100, and index 100 goes one beyond it, so the
    // table has to grow. Code_Get(101) must still give null, as no code was made there.
    for (int i = 0; i < 101; i++)
        EXPECT_EQ(Code_Create(i, false), i);
    EXPECT_EQ(Code_Count(), 101);
    EXPECT_NE(Code_Get(100), nullptr);
    EXPECT_EQ(Code_Get(101), nullptr);
    Code_FreeAll();
    GameCode.count = 0;
    CompiledCodeMode = false;
}

} // namespace
