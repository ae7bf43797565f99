/*
 * Exercises the table of built-in functions from registration to call, then the readers that a
 * built-in uses to convert its arguments. A recording built-in copies what it receives into
 * globals, and the tests read those globals after the call returns. The table and the
 * compiled-code flag are shared by the whole process, so the fixture empties the table before and
 * after each test, which is why ids start at 0 in every table test. The reader tests need no table
 * and call the readers directly on local arrays.
 */
#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Records what a built-in received.
ScriptValue g_seen[4];
int g_seenCount = 0;
const char* g_seenName = nullptr;
uint32_t g_resultKindOnEntry = 0;

// Copies the argument structs as they are, so a recorded text is the caller's own pointer and is
// valid only while the caller keeps that value.
void F_Record(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Read before the result is written below; afterwards the kind would always be Real.
    g_resultKindOnEntry = result->kind;
    g_seenCount = argc;
    // Only four arguments fit in g_seen, but g_seenCount and the result still carry the full
    // count, such as 20.
    for (int i = 0; i < argc && i < 4; i++)
        g_seen[i] = args[i];
    g_seenName = ScriptError.CurrentBuiltinName;
    *result = MakeReal(argc);
}

void F_Other(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(-7);
}

// A fresh table for each test.
class BuiltinTable : public testing::Test
{
protected:
    void SetUp() override { FreeBuiltins(); }
    void TearDown() override
    {
        FreeBuiltins();
        // LookupTable leaves the flag set by its last case, and it changes how script_execute
        // resolves.
        CompiledCodeMode = false;
    }
};

TEST_F(BuiltinTable, IdsFollowRegistrationAcrossGrowth)
{
    for (int i = 0; i < 501; i++) {
        std::string name = "builtin_" + std::to_string(i);
        // Registration answers the new number of entries, one more than the id: the first call
        // returns 1 and the entry has id 0.
        EXPECT_EQ(RegisterBuiltin(name.c_str(), F_Record, i % 3, 0), i + 1);
    }
    EXPECT_EQ(Builtin_Count(), 501);
    int32_t id = -5;
    ASSERT_TRUE(FindFunctionId("builtin_0", &id));
    EXPECT_EQ(id, 0);
    ASSERT_TRUE(FindFunctionId("builtin_500", &id));
    EXPECT_EQ(id, 500);
    EXPECT_EQ(FunctionArgCount(500), 500 % 3);
    // An entry that was never called holds -1 here, not 0.
    EXPECT_EQ(Builtin_Get(500)->callCount, -1);
}

TEST_F(BuiltinTable, LookupTable)
{
    // The three registrations take ids 0, 1 and 2. Outside compiled mode script_execute resolves
    // to its reserved id, and in compiled mode to its table position, 1.
    RegisterBuiltin("alpha", F_Record, 2, 0);
    RegisterBuiltin("script_execute", F_Record, -1, 0);
    RegisterBuiltin("alpha", F_Other, 5, 0); // a duplicate: lookups find the first

    struct Case
    {
        const char* name;
        bool compiled;
        bool found;
        int32_t id;
    };
    const Case cases[] = {
        {"alpha", false, true, 0},
        {"Alpha", false, false, FUNCTION_ID_NONE},
        {"", false, false, FUNCTION_ID_NONE},
        {nullptr, false, false, FUNCTION_ID_NONE},
        {"missing", false, false, FUNCTION_ID_NONE},
        {"script_execute", false, true, FUNCTION_ID_SCRIPT_EXECUTE},
        {"script_execute", true, true, 1},
    };
    for (const Case& c : cases) {
        CompiledCodeMode = c.compiled;
        // A start value that no case expects shows that a failed lookup also writes the id, as
        // FUNCTION_ID_NONE.
        int32_t id = 12345;
        EXPECT_EQ(FindFunctionId(c.name, &id), c.found) << (c.name ? c.name : "(null)");
        EXPECT_EQ(id, c.id) << (c.name ? c.name : "(null)");
    }
}

TEST_F(BuiltinTable, ArgumentCountsByIdRange)
{
    RegisterBuiltin("two", F_Record, 2, 0);
    RegisterBuiltin("any", F_Record, -1, 0);
    EXPECT_EQ(FunctionArgCount(0), 2);
    EXPECT_EQ(FunctionArgCount(1), -1);
    // Id 2 is one past the last entry. The answer -100 means no such function and is distinct from
    // -1, which means any number of arguments.
    EXPECT_EQ(FunctionArgCount(2), -100);
    EXPECT_EQ(FunctionArgCount(-1), -100);
    EXPECT_EQ(FunctionArgCount(100005), -1) << "scripts take any count";
    EXPECT_EQ(FunctionArgCount(500000), -100) << "no extension packages";
}

TEST_F(BuiltinTable, SetBuiltinRoutineSwapsTheFirstMatch)
{
    RegisterBuiltin("swap", F_Record, 0, 0);
    RegisterBuiltin("swap", F_Record, 0, 0);
    SetBuiltinRoutine("swap", F_Other);
    EXPECT_EQ(Builtin_Get(0)->routine, F_Other);
    EXPECT_EQ(Builtin_Get(1)->routine, F_Record);
}

TEST_F(BuiltinTable, LongNamesAreCut)
{
    std::string longName(100, 'n');
    RegisterBuiltin(longName.c_str(), F_Record, 0, 0);
    // BUILTIN_NAME_MAX counts the characters kept, without the terminating zero.
    EXPECT_EQ(std::string(Builtin_Get(0)->name), std::string(BUILTIN_NAME_MAX, 'n'));
}

TEST_F(BuiltinTable, CallBuiltinLendsArgumentsAndReleasesTheResult)
{
    RegisterBuiltin("record", F_Record, -1, 0);
    ScriptValue text = MakeString("kept by the caller");
    ScriptValue number = MakeReal(4);
    ScriptValue* args[] = {&text, &number};
    // Starts as a text so that the Undefined kind seen on entry can only come from CallBuiltin
    // clearing it.
    ScriptValue result = MakeString("old result");

    // The caller passes an array of pointers, while the built-in receives the values themselves in
    // one contiguous array.
    CallBuiltin(nullptr, nullptr, &result, 2, 0, args);

    EXPECT_EQ(g_resultKindOnEntry, VALUE_UNDEFINED) << "the old result is released first";
    EXPECT_STREQ(g_seenName, "record");
    EXPECT_EQ(g_seenCount, 2);
    // Compares addresses, not characters: an equal but duplicated text would fail.
    EXPECT_EQ(g_seen[0].str, text.str) << "texts are lent, not duplicated";
    EXPECT_EQ(result.real, 2.0);
    EXPECT_STREQ(text.str, "kept by the caller");
    // Only the text owns memory; the result has become a Real by now.
    ReleaseValue(&text);
}

TEST_F(BuiltinTable, CallBuiltinWithManyArguments)
{
    RegisterBuiltin("record", F_Record, -1, 0);
    ScriptValue values[20];
    ScriptValue* args[20];
    for (int i = 0; i < 20; i++) {
        values[i] = MakeReal(i);
        args[i] = &values[i];
    }
    ScriptValue result;
    CallBuiltin(nullptr, nullptr, &result, 20, 0, args);
    EXPECT_EQ(result.real, 20.0);
    EXPECT_EQ(g_seen[3].real, 3.0);
}

TEST_F(BuiltinTable, CallOfAnUnresolvedIdIsRefusedWithAReport)
{
    test::RunErrorCapture errors;
    RegisterBuiltin("record", F_Record, -1, 0);
    // A call with no arguments would set this to 0, so -1 can only survive if F_Record never ran.
    g_seenCount = -1;
    ScriptValue result = MakeString("old");
    // Only id 0 exists: the ids tried are below the table, just past its end and far past it.
    for (int32_t id : {-1, 1, 99999}) {
        // The first pass also shows that a refusal replaces an old text; later passes start from
        // the Real 0 of the pass before.
        CallBuiltin(nullptr, nullptr, &result, 0, id, nullptr);
        EXPECT_EQ(result.kind, VALUE_REAL);
        EXPECT_EQ(result.real, 0.0);
    }
    EXPECT_EQ(g_seenCount, -1) << "nothing was called";
    EXPECT_TRUE(errors.Saw("unknown built-in"));
}

TEST(ArgumentReaders, ConversionsByKind)
{
    test::RunErrorCapture errors;
    // -2.7 tells truncation toward zero (-2) from rounding down (-3). 2^40 + 3 does not fit in 32
    // bits, where it leaves 3, yet a double holds it exactly.
    ScriptValue args[] = {MakeReal(-2.7), MakeInt32(-5), MakeInt64((1LL << 40) + 3), MakePointer(HANDLE_NULL)};
    EXPECT_EQ(ArgAsReal(args, 0), -2.7);
    EXPECT_EQ(ArgAsInt32(args, 0), -2);
    EXPECT_EQ(ArgAsInt64(args, 0), -2);
    EXPECT_EQ(ArgAsReal(args, 1), -5.0);
    EXPECT_EQ(ArgAsInt64(args, 1), -5);
    EXPECT_EQ(ArgAsInt32(args, 2), 3) << "the low 32 bits";
    EXPECT_EQ(ArgAsReal(args, 2), static_cast<double>((1LL << 40) + 3));
    EXPECT_EQ(ArgAsPointer(args, 3), HANDLE_NULL);
    EXPECT_EQ(ArgAsPointer(args, 1), -5);
    EXPECT_EQ(ArgAsPointer(args, 2), 3) << "the low 32 bits";
    EXPECT_FALSE(errors.Saw("ERROR"));
}

TEST(ArgumentReaders, WrongKindsReportWithNameAndPosition)
{
    test::RunErrorCapture errors;
    // The readers take the name for their report from this global, which is set by hand because no
    // CallBuiltin is involved.
    ScriptError.CurrentBuiltinName = "string_length";
    ScriptValue args[] = {MakeReal(1), MakeUndefined(), MakePointer(HANDLE_NULL)};
    args[0] = MakeString("text");

    struct Case
    {
        std::function<bool()> call; // true when the neutral answer came back
        const char* report;
    };
    // Indexes count from 0 but reports count from 1, so index 0 is "argument 1". The neutral
    // answer is 0 for numbers, HANDLE_INVALID for pointers and null for texts.
    const Case cases[] = {
        {[&] { return ArgAsReal(args, 0) == 0.0; }, "string_length argument 1 incorrect type expecting a Number"},
        {[&] { return ArgAsInt32(args, 1) == 0; }, "string_length argument 2 incorrect type expecting a Number"},
        {[&] { return ArgAsInt64(args, 2) == 0; }, "string_length argument 3 incorrect type expecting a Number"},
        {[&] { return ArgAsPointer(args, 0) == HANDLE_INVALID; },
         "string_length argument 1 incorrect type expecting a Number or Pointer"},
        {[&] { return ArgAsString(args, 1) == nullptr; }, "string_length argument 2 incorrect type expecting a String"},
    };
    for (const Case& c : cases) {
        // Without this a report left by an earlier case could satisfy a later one.
        errors.Clear();
        EXPECT_TRUE(c.call()) << c.report;
        EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
    }
    EXPECT_STREQ(ArgAsString(args, 0), "text");
    ReleaseValue(&args[0]);
    ScriptError.CurrentBuiltinName = "";
}

} // namespace
