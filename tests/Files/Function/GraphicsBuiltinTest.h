// A headless device with a frame open and every built-in registered, for
// the tests of the graphics built-ins: calls go through CallBuiltin by
// name, and what they report is recorded.
#pragma once

#include "BuiltinTestSupport.h"
#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Variable/Variable_Builtin.h"
#include "GraphicsTestSupport.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace gfxtest {

class GraphicsBuiltins : public HeadlessRun
{
protected:
    static constexpr int32_t WIDTH = 64, HEIGHT = 48;

    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(WIDTH, HEIGHT);
        GR_Draw_Init();
        BuiltinRunState.applicationSurface = APPLICATION_SURFACE_NOT_CREATED;
        {
            test::ConsoleCapture quiet; // the group names InitKVLFunctions writes
            FreeBuiltins();
            InitKVLFunctions();
        }
        ASSERT_TRUE(Start_Frame());
        GR_Draw_Clear(0xFF000000);
        errors.Clear();
    }
    void TearDown() override
    {
        while (Surface_ResetTarget()) {
        }
        End_Frame(false);
        Surface_FreeAll();
        Frame_Reset();
        BuiltinRunState_Reset();
        FreeBuiltins();
        Window_SetCaption(nullptr); // the kept caption outlives the window
        HeadlessRun::TearDown();
    }

    /// Calls the built-in `name` through CallBuiltin.
    static test::Result Call(const char* name, std::vector<ScriptValue> args = {})
    {
        return test::Result(test::CallBuiltinNamed(name, std::move(args)));
    }

    /// The Real answer of a call.
    static double Real(const char* name, std::vector<ScriptValue> args = {})
    {
        return Call(name, std::move(args)).Real();
    }

    /// The elements of a one-row array answer (a failed expectation for
    /// anything else).
    static std::vector<double> Reals(const test::Result& result)
    {
        std::vector<double> reals;
        const ScriptValue& value = result.Value();
        EXPECT_EQ(value.kind, VALUE_ARRAY);
        if (value.kind != VALUE_ARRAY || value.arr == nullptr)
            return reals;
        EXPECT_EQ(value.arr->rowCount, 1);
        if (value.arr->rowCount < 1)
            return reals;
        const ArrayRow& row = value.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) {
            EXPECT_EQ(row.elements[i].kind, VALUE_REAL) << "element " << i;
            reals.push_back(row.elements[i].real);
        }
        return reals;
    }

    test::RunErrorCapture errors;
};

} // namespace gfxtest
