// The "Math.." registration rows reach the real routines: a sample of
// built-ins called by id through the compiled calling form.
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registers the rows afresh for each test and empties the table again afterwards. Clearing first
// matters because built-ins registered by an earlier test would otherwise still be in the table.
class MathWiringTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FreeBuiltins();
        RegisterMathBuiltins();
    }
    void TearDown() override { FreeBuiltins(); }

    // Calls a built-in by name through CallBuiltin; the arguments are
    // released afterwards, the caller releases the result.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args)
    {
        // The vector is moved on, so the caller must not use its arguments after this call.
        return test::CallBuiltinNamed(name, std::move(args));
    }

    // Checks the kind and takes the number out before releasing the result. EXPECT is used since
    // ASSERT cannot stand in a function that returns a value, so after a wrong kind the function
    // still carries on.
    static double CallReal(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = Call(name, std::move(args));
        EXPECT_EQ(result.kind, VALUE_REAL) << name;
        double value = result.real;
        ReleaseValue(&result);
        return value;
    }

    static std::string CallText(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = Call(name, std::move(args));
        EXPECT_EQ(result.kind, VALUE_STRING) << name;
        std::string text = result.kind == VALUE_STRING && result.str != nullptr ? result.str : "<none>";
        ReleaseValue(&result);
        return text;
    }
};

TEST_F(MathWiringTest, SampleOfEachFamilyAnswersThroughItsRow)
{
    // The details of each built-in are tested elsewhere. A row pointing at a wrong routine shows
    // up here as a wrong answer.
    EXPECT_EQ(CallReal("round", {MakeReal(2.5)}), 2);
    EXPECT_EQ(CallReal("min3", {MakeReal(3), MakeReal(1), MakeReal(2)}), 1);
    EXPECT_EQ(CallReal("max3", {MakeReal(3), MakeReal(1), MakeReal(2)}), 3);
    EXPECT_EQ(CallReal("dcos", {MakeReal(90)}), 0);
    EXPECT_EQ(CallReal("point_direction", {MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(10)}), 270);
    EXPECT_EQ(CallReal("angle_difference", {MakeReal(10), MakeReal(350)}), 20);
    EXPECT_EQ(CallText("string", {MakeReal(0.5)}), "0.50");
    // Positions in strings count from 1: three characters from position 2 of "hello" are "ell",
    // and the first "l" is found at 3.
    EXPECT_EQ(CallText("string_copy", {MakeString("hello"), MakeReal(2), MakeReal(3)}), "ell");
    EXPECT_EQ(CallText("string_upper", {MakeString("abc")}), "ABC");
    EXPECT_EQ(CallReal("string_pos", {MakeString("l"), MakeString("hello")}), 3);
    EXPECT_EQ(CallReal("is_string", {MakeString("x")}), 1);
    // A value that is not an array has length 0.
    EXPECT_EQ(CallReal("array_length_1d", {MakeReal(1)}), 0);

    ScriptValue none = Call("array_set", {MakeReal(1), MakeReal(0), MakeReal(0)});
    EXPECT_EQ(none.kind, VALUE_UNDEFINED); // the call released the old result
}

TEST_F(MathWiringTest, ReportsNameTheBuiltinCalled)
{
    test::RunErrorCapture errors;
    // The text "2" stands where a number is wanted. The report counts arguments from 1 and starts
    // with the name the script called.
    CallText("string_format", {MakeReal(1), MakeString("2"), MakeReal(0)});
    EXPECT_TRUE(errors.Saw("string_format argument 2 incorrect type expecting a Number")) << errors.Reported();
}

} // namespace
