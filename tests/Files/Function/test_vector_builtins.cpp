// The vector-sprite anti-aliasing built-ins, called by name through the
// "Graphic.." rows: the switch, the level clamped to 0..1, and the checked
// calls that report a wrong call and change nothing.
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/Sprite/Sprite_Vector.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Both the table of built-ins and the vector settings are global, so the fixture resets them
// before and after every test. Calls go through the table by name, which also checks the
// registered rows.
class VectorBuiltinTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clears rows an earlier test may have left before registering the graphics ones.
        FreeBuiltins();
        RegisterGraphicsBuiltins();
        // The tests rely on these defaults: anti-aliasing off and level 1.
        VectorSettings = VectorSettingsRecord{};
    }
    void TearDown() override
    {
        FreeBuiltins();
        VectorSettings = VectorSettingsRecord{};
    }

    // The call's result, as a Real (NaN for any other kind).
    static double Call(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = test::CallBuiltinNamed(name, std::move(args));
        // NaN equals nothing, itself included, so comparing a result of the wrong kind fails. The
        // number is read before the value is released.
        const double value = result.kind == VALUE_REAL ? result.real : std::nan("");
        ReleaseValue(&result);
        return value;
    }
};

TEST_F(VectorBuiltinTest, TheSwitchAndTheLevel)
{
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}), 1.0); // the level at start
    // The switch turns on from one half: 0.5 enables it and 0.49 disables it.
    Call("draw_enable_swf_aa", {MakeReal(0.5)});
    EXPECT_TRUE(VectorSettings.antiAlias);
    Call("draw_enable_swf_aa", {MakeReal(0.49)});
    EXPECT_FALSE(VectorSettings.antiAlias);
    struct Case
    {
        double given, stored;
    };
    // The level is kept as a float, so 0.1 comes back as 0.1f widened to double, which is not
    // equal to 0.1. The value 0.25 is exact in both.
    for (const Case c : {Case{2, 1}, Case{-3, 0}, Case{0.25, 0.25}, Case{0.1, 0.1f}}) {
        Call("draw_set_swf_aa_level", {MakeReal(c.given)});
        EXPECT_EQ(Call("draw_get_swf_aa_level", {}), c.stored) << c.given;
    }
}

TEST_F(VectorBuiltinTest, AWrongCallIsReportedAndChangesNothing)
{
    test::RunErrorCapture errors;
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* report;
    };
    std::vector<Case> cases;
    cases.push_back({"draw_enable_swf_aa", {MakeString("x")}, "Illegal argument type"});
    cases.push_back({"draw_enable_swf_aa", {MakeReal(1), MakeReal(1)}, "Illegal argument count"});
    // An Int32 is refused although it is a number. Its value 0 would lower the level from 1 if it
    // were accepted.
    cases.push_back({"draw_set_swf_aa_level", {MakeInt32(0)}, "Illegal argument type"});
    cases.push_back({"draw_set_swf_aa_level", {}, "Illegal argument count"});
    cases.push_back({"draw_get_swf_aa_level", {MakeReal(1)}, "Illegal argument count"});
    for (Case& c : cases) {
        // Several rows expect the same message, so an earlier report must not count for this one.
        errors.Clear();
        Call(c.name, std::move(c.args));
        EXPECT_TRUE(errors.Saw(c.report)) << c.name;
    }
    // Checked after all the wrong calls, against the defaults set up by the fixture.
    EXPECT_FALSE(VectorSettings.antiAlias);
    EXPECT_EQ(VectorSettings.antiAliasLevel, 1.0f);
}

} // namespace
