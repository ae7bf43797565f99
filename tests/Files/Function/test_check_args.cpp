/*
 * Runs the argument check that built-ins rely on against a table of argument lists and expected
 * kinds. Each row states whether the check passes or which of two complaints it raises, and one
 * loop compares the return value, the captured report and the global error flags with that. The
 * fixture silences dialogs and echo for the run and restores the settings afterwards.
 */
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_CheckArgs.h"
#include "Platform/RunState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sets a mark bit on top of the Real kind and leaves the number alone, so a refusal can come from
// nothing but the kind word.
ScriptValue Marked(double value, uint32_t mark)
{
    ScriptValue v = MakeReal(value);
    v.kind |= mark;
    return v;
}

enum Expect
{
    PASSES,
    BAD_COUNT, // "Illegal argument count"
    BAD_TYPE,  // "Illegal argument type"
};

struct Case
{
    const char* name;
    std::vector<ScriptValue> args;
    // An initializer_list does not own its elements. They live as long as the local table they are
    // written in, so a Case copied out of that function would refer to elements that are gone.
    std::initializer_list<ValueKind> kinds;
    Expect expect;
};

class CheckArgs : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
    }
    void TearDown() override { RunSettings = saved; }

    RunSettingsRecord saved;
    test::RunErrorCapture errors;
};

TEST_F(CheckArgs, CountThenEveryWholeKindWord)
{
    const Case cases[] = {
        {"no arguments expected, none given", {}, {}, PASSES},
        {"one real", {MakeReal(1)}, {VALUE_REAL}, PASSES},
        {"real and string", {MakeReal(1), MakeString("a")}, {VALUE_REAL, VALUE_STRING}, PASSES},
        {"int64 expected", {MakeInt64(5)}, {VALUE_INT64}, PASSES},
        {"string without text", {MakeString(nullptr)}, {VALUE_STRING}, PASSES},
        {"too few", {}, {VALUE_REAL}, BAD_COUNT},
        {"too many", {MakeReal(1), MakeReal(2)}, {VALUE_REAL}, BAD_COUNT},
        {"any argument where none is taken", {MakeReal(1)}, {}, BAD_COUNT},
        {"count is checked before kinds", {MakeString("a")}, {VALUE_REAL, VALUE_REAL}, BAD_COUNT},
        {"string for a real", {MakeString("1")}, {VALUE_REAL}, BAD_TYPE},
        {"real for a string", {MakeReal(1)}, {VALUE_STRING}, BAD_TYPE},
        {"int32 is not a real", {MakeInt32(1)}, {VALUE_REAL}, BAD_TYPE},
        {"int64 is not a real", {MakeInt64(1)}, {VALUE_REAL}, BAD_TYPE},
        {"real is not an int64", {MakeReal(1)}, {VALUE_INT64}, BAD_TYPE},
        {"undefined", {MakeUndefined()}, {VALUE_REAL}, BAD_TYPE},
        {"pointer", {MakePointer(HANDLE_NULL)}, {VALUE_REAL}, BAD_TYPE},
        {"a real with a list mark", {Marked(3, VALUE_MARK_LIST)}, {VALUE_REAL}, BAD_TYPE},
        {"a real with a map mark", {Marked(3, VALUE_MARK_MAP)}, {VALUE_REAL}, BAD_TYPE},
        {"the last argument is wrong",
         {MakeReal(1), MakeReal(2), MakeReal(3)},
         {VALUE_REAL, VALUE_REAL, VALUE_STRING},
         BAD_TYPE},
        {"swapped", {MakeString("a"), MakeReal(1)}, {VALUE_REAL, VALUE_STRING}, BAD_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.Clear();
        // The check and ReleaseValue both need non-const values, while the table is const. For a
        // row without arguments, data() may be null, with a count of 0.
        std::vector<ScriptValue> args = c.args;
        bool passed = Function_CheckArgs(static_cast<int>(args.size()), args.data(), c.kinds);
        EXPECT_EQ(passed, c.expect == PASSES);
        // Compared in both directions: a BAD_TYPE row also fails if the count complaint appears,
        // and a passing row must show neither.
        EXPECT_EQ(errors.Saw("Illegal argument count"), c.expect == BAD_COUNT) << errors.Reported();
        EXPECT_EQ(errors.Saw("Illegal argument type"), c.expect == BAD_TYPE) << errors.Reported();
        EXPECT_EQ(ScriptError.ErrorOccurred, c.expect != PASSES);
        EXPECT_FALSE(ScriptError.FatalErrorSeen) << "the check is never fatal";
        EXPECT_FALSE(errors.Saw("FATAL"));
        for (ScriptValue& arg : args)
            ReleaseValue(&arg);
    }
}

} // namespace
