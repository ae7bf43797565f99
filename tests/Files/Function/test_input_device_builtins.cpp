// The device mouse, GUI size and virtual key built-ins.
#include "Files/Function/Function_InputDevice.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "GraphicsTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

// Checks the built-ins that read up to ten pointing devices, set the GUI size and manage virtual
// keys. The tests write raw input into `LiveInput` and sizes into `DeviceSettings` and `Frame`,
// call a built-in and compare its result or the state it changed. All of that state is global, so
// the fixture saves or resets it around each test. Positions pass from window pixels, less any
// letterbox bars, to the GUI size when one is set. A second fixture further down draws the virtual
// keys and reads the pixels back.
class DeviceBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
        m_width = DeviceSettings.backBufferWidth;
        m_height = DeviceSettings.backBufferHeight;
        m_keepAspect = DeviceSettings.keepAspect;
        Input_Reset();
        IO_AllocateVirtualKeys();
        Frame_Reset();
        // Comes last, as it writes sizes into `Frame`, which `Frame_Reset` sets back to the values
        // of a new game.
        BackBuffer(1280, 720, false);
    }

    void TearDown() override
    {
        IO_FreeVirtualKeys();
        Input_Reset();
        DeviceSettings.backBufferWidth = m_width;
        DeviceSettings.backBufferHeight = m_height;
        DeviceSettings.keepAspect = m_keepAspect;
        Frame_Reset();
        RunSettings = m_settings;
    }

    // A back buffer of w by h; with `letterbox` a 640 by 480 application
    // surface is shown in it keeping its aspect.
    static void BackBuffer(int32_t w, int32_t h, bool letterbox)
    {
        // With `letterbox` the bars follow from the sizes: a 640 by 480 surface in a 1000 by 480
        // back buffer keeps its 640 pixels of width and leaves (1000 - 640) / 2 = 180 on each
        // side.
        DeviceSettings.backBufferWidth = w;
        DeviceSettings.backBufferHeight = h;
        DeviceSettings.keepAspect = letterbox;
        Frame.ApplicationSurface.width = 640;
        Frame.ApplicationSurface.height = 480;
        Frame.ApplicationSurface.enabledLastFrame = true;
    }

    test::RunErrorCapture errors;

private:
    RunSettingsRecord m_settings;
    int32_t m_width = 0, m_height = 0;
    bool m_keepAspect = false;
};

TEST_F(DeviceBuiltins, ButtonChecksTakeTheDeviceThenTheButton)
{
    // The arrays count buttons from 0 while scripts count from 1, so `buttonHeld[3][1]` is button
    // 2 of device 3.
    LiveInput.buttonHeld[3][1] = 1;    // device 3, right button held
    LiveInput.buttonPressed[9][2] = 1; // device 9, middle pressed
    LiveInput.buttonReleased[0][0] = 1;
    struct Case
    {
        BuiltinRoutine routine;
        double device, button, expected;
    };
    // Button -1 asks for any button and 0 for none at all, so device 3 answers 1 and 0 to them
    // while device 2, with nothing held, answers 1 to button 0. The device 2.6 rounds to 3. Device
    // 10 and button 4 lie outside the tables and answer 0, even though device 10 is asked for
    // "none".
    const Case cases[] = {
        {F_DeviceMouseCheckButton, 3, 2, 1},         {F_DeviceMouseCheckButton, 3, 1, 0},
        {F_DeviceMouseCheckButton, 3, -1, 1},        {F_DeviceMouseCheckButton, 3, 0, 0},
        {F_DeviceMouseCheckButton, 2, 0, 1},         {F_DeviceMouseCheckButton, 2.6, 2, 1}, // rounded
        {F_DeviceMouseCheckButton, 10, 0, 0},        {F_DeviceMouseCheckButton, 3, 4, 0},
        {F_DeviceMouseCheckButtonPressed, 9, 3, 1},  {F_DeviceMouseCheckButtonPressed, 9, 2, 0},
        {F_DeviceMouseCheckButtonReleased, 0, 1, 1}, {F_DeviceMouseCheckButtonReleased, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << ", " << c.button);
        EXPECT_EQ(CallRoutine(c.routine, {R(c.device), R(c.button)}).Real(), c.expected);
    }
}

TEST_F(DeviceBuiltins, RawPositionsOfTheTenDevices)
{
    // Device 9 is the last of the ten. The raw built-ins cut the fraction off, so 9.9 is still
    // device 9, while the room built-ins round, so 8.6 becomes 9; cut off, it would have read
    // device 8, where nothing was set.
    LiveInput.mouseX[9] = 123;
    LiveInput.mouseY[9] = -45;
    EXPECT_EQ(CallRoutine(F_DeviceMouseRawX, {R(9)}).Real(), 123);
    EXPECT_EQ(CallRoutine(F_DeviceMouseRawY, {R(9.9)}).Real(), -45); // truncated
    EXPECT_EQ(CallRoutine(F_DeviceMouseRawX, {R(10)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_DeviceMouseRawY, {R(-1)}).Real(), 0);
    // Without a room, the room position is the window position.
    EXPECT_EQ(CallRoutine(F_DeviceMouseX, {R(9)}).Real(), 123);
    EXPECT_EQ(CallRoutine(F_DeviceMouseY, {R(8.6)}).Real(), -45); // rounded
    EXPECT_EQ(CallRoutine(F_DeviceMouseX, {R(10)}).Real(), 0);
}

TEST_F(DeviceBuiltins, DevicePositionsConvertIntoGuiCoordinates)
{
    struct Case
    {
        const char* name;
        int32_t backWidth;
        bool letterbox;
        int32_t guiWidth;
        int32_t rawX;
        double expected;
    };
    // The GUI x is (raw - left bar) * GUI width / surface width on screen, rounded down. In the
    // 1000 wide buffer the bar is 180: (300 - 180) * 320 / 640 = 60. In the 1280 wide one 641 *
    // 640 / 1280 = 320.5 gives 320, and -1 gives -0.5 and so -1, where plain integer division
    // would give 0. A GUI width of -1 means that no size is set.
    const Case cases[] = {
        {"no GUI size: the raw x", 1280, false, -1, 100, 100},
        {"no GUI size: minus the surface's left edge", 1000, true, -1, 300, 120},
        {"640 wide in a 1280 back buffer halves", 1280, false, 640, 640, 320},
        {"halves round down", 1280, false, 640, 641, 320},
        {"below zero rounds down too", 1280, false, 640, -1, -1},
        {"the letterbox's bars are left out of the scale", 1000, true, 640, 300, 120},
        {"320 over a 640 wide surface beside bars", 1000, true, 320, 300, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackBuffer(c.backWidth, 480, c.letterbox);
        Frame.GUISettings.width = c.guiWidth;
        LiveInput.mouseX[2] = c.rawX;
        EXPECT_EQ(CallRoutine(F_DeviceMouseXToGui, {R(2)}).Real(), c.expected);
    }

    BackBuffer(1280, 480, false);
    // The y axis has its own setting: 101 * 240 / 480 = 50.5, rounded down to 50. The width left
    // over from the last row plays no part.
    Frame.GUISettings.height = 240;
    LiveInput.mouseY[0] = 101;
    EXPECT_EQ(CallRoutine(F_DeviceMouseYToGui, {R(0)}).Real(), 50);
    EXPECT_FALSE(errors.Saw("Too few"));
}

TEST_F(DeviceBuiltins, WrongCallsOfTheGuiConversionAreShownAndMayGoOn)
{
    LiveInput.mouseX[1] = 7;
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        bool answers;
    };
    std::vector<Case> cases;
    cases.push_back({"no argument", {}, false});
    cases.push_back({"a string", {S("1")}, false});
    // Two arguments are reported like the others, but the first is a usable Real, so the call
    // still answers the x of device 1.
    cases.push_back({"two arguments, the first a Real, go on", {R(1), R(2)}, true});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.Clear();
        // The arguments are moved out of the row, so only its name and `answers` may be used after
        // this call.
        test::Result result = CallRoutine(F_DeviceMouseXToGui, std::move(c.args));
        EXPECT_TRUE(errors.Saw("Too few arguments to device_mouse_x_to_gui()"));
        if (c.answers)
            EXPECT_EQ(result.Real(), 7);
        else
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    }
    errors.Clear();
    EXPECT_EQ(CallRoutine(F_DeviceMouseYToGui, {}).Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(errors.Saw("Too few arguments to device_mouse_y_to_gui()"));

    errors.Clear();
    // A device outside the ten is no error here: nothing is reported and the result stays
    // Undefined, where the raw built-ins answer 0.
    EXPECT_EQ(CallRoutine(F_DeviceMouseXToGui, {R(10)}).Kind(), VALUE_UNDEFINED) << "no such device";
    EXPECT_EQ(CallRoutine(F_DeviceMouseXToGui, {R(-1)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(DeviceBuiltins, GuiSizeAndMaximise)
{
    EXPECT_EQ(CallRoutine(F_DisplayGetGuiWidth, {}).Real(), 1280) << "the back buffer's until a size is set";
    EXPECT_EQ(CallRoutine(F_DisplayGetGuiHeight, {}).Real(), 720);

    // Fractions are cut off, not rounded: 640.9 becomes 640.
    EXPECT_EQ(CallRoutine(F_DisplaySetGuiSize, {R(640.9), R(360.2)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_DisplayGetGuiWidth, {}).Real(), 640);
    EXPECT_EQ(CallRoutine(F_DisplayGetGuiHeight, {}).Real(), 360);
    EXPECT_FALSE(Frame.GUISettings.maximise);
    // Setting a size also puts scale and offset back to their defaults, so the two ways of laying
    // out the GUI do not mix.
    EXPECT_EQ(Frame.GUISettings.xOffset, GUI_OFFSET_NOT_GIVEN);
    EXPECT_EQ(Frame.GUISettings.xScale, 1.0f);

    // The arguments are x scale, y scale, x offset and y offset, and they can be left out from the
    // end. A missing scale becomes 1 and a missing offset `GUI_OFFSET_NOT_GIVEN`.
    struct Case
    {
        std::vector<double> args;
        float xScale, yScale, xOffset, yOffset;
    };
    const float none = GUI_OFFSET_NOT_GIVEN;
    const Case cases[] = {
        {{}, 1, 1, none, none},
        {{2}, 2, 1, none, none},
        {{2, 3, 10}, 2, 3, 10, none},
        {{0.5, 0.25, -4, 8.5}, 0.5f, 0.25f, -4, 8.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        // A value that no row expects, so a call that merely left the old offset in place would be
        // noticed.
        Frame.GUISettings.xOffset = 99.0f;
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        EXPECT_EQ(CallRoutine(F_DisplaySetGuiMaximise, std::move(args)).Kind(), VALUE_UNDEFINED);
        EXPECT_TRUE(Frame.GUISettings.maximise);
        // Maximising drops the size set above. With -1 stored, the width built-in falls back to
        // the back buffer, which is why it answers 1280 again at the end.
        EXPECT_EQ(Frame.GUISettings.width, -1);
        EXPECT_EQ(Frame.GUISettings.xScale, c.xScale);
        EXPECT_EQ(Frame.GUISettings.yScale, c.yScale);
        EXPECT_EQ(Frame.GUISettings.xOffset, c.xOffset);
        EXPECT_EQ(Frame.GUISettings.yOffset, c.yOffset);
    }
    EXPECT_EQ(CallRoutine(F_DisplayGetGuiWidth, {}).Real(), 1280) << "the back buffer's again";
}

TEST_F(DeviceBuiltins, TheGuiSettingsOfANewGame)
{
    // Each field is first given a value different from its default, otherwise the checks after the
    // reset would pass without it doing anything.
    Frame.GUISettings.width = 5;
    Frame.GUISettings.maximise = true;
    Frame.GUISettings.xScale = 3.0f;
    Frame.ApplicationSurface.enabled = false;
    Frame_Reset();
    EXPECT_EQ(Frame.GUISettings.width, -1);
    EXPECT_EQ(Frame.GUISettings.height, -1);
    EXPECT_EQ(Frame.GUISettings.xOffset, 2147483648.0f);
    EXPECT_EQ(Frame.GUISettings.yOffset, 2147483648.0f);
    EXPECT_EQ(Frame.GUISettings.xScale, 1.0f);
    EXPECT_FALSE(Frame.GUISettings.maximise);
    EXPECT_TRUE(Frame.ApplicationSurface.enabled);
}

TEST_F(DeviceBuiltins, VirtualKeysAreAddedUntilTheTableIsFull)
{
    // Position and size come in, and the far corner is worked out: x2 = 10 + 30 = 40 and y2 = 20 +
    // 40 = 60, with 10.7 cut to 10. The handle is the table index plus one, so handle 1 is entry 0
    // and 0 is free to mean failure.
    EXPECT_EQ(CallRoutine(F_VirtualKeyAdd, {R(10.7), R(20), R(30), R(40), R(65)}).Real(), 1);
    const VirtualKey* key = IO_GetVirtualKey(0);
    EXPECT_EQ(key->flags, VIRTUAL_KEY_IN_USE);
    EXPECT_EQ((std::vector<int32_t>{key->x1, key->y1, key->x2, key->y2, key->w, key->h, key->key, key->button}),
              (std::vector<int32_t>{10, 20, 40, 60, 30, 40, 65, 0}));
    // Starts at 2 because the first key is already in the table. The assertion stops at the first
    // wrong handle instead of repeating the failure for the rest of the table.
    for (int32_t handle = 2; handle <= VIRTUAL_KEY_TABLE_SIZE; handle++)
        ASSERT_EQ(CallRoutine(F_VirtualKeyAdd, {R(0), R(0), R(1), R(1), R(65)}).Real(), handle);
    EXPECT_EQ(CallRoutine(F_VirtualKeyAdd, {R(0), R(0), R(1), R(1), R(65)}).Real(), 0) << "the 129th";

    // With the table full, the freed entry is the only place left, so the new key has to get
    // handle 5 again.
    CallRoutine(F_VirtualKeyDelete, {R(5)});
    EXPECT_EQ(CallRoutine(F_VirtualKeyAdd, {R(0), R(0), R(1), R(1), R(66)}).Real(), 5) << "a freed entry is taken";
    EXPECT_EQ(errors.Reported(), "");

    // Sizes that would overflow stop at the largest coordinate.
    CallRoutine(F_VirtualKeyDelete, {R(1)});
    // 2147483000 + 2147483000 = 4294966000 does not fit into 32 bits, so x2 is held at
    // `INT32_MAX`; wrapped around, the right edge would lie left of x1. Handle 1 was deleted first
    // to make room, so the key lands in entry 0.
    CallRoutine(F_VirtualKeyAdd, {R(2147483000), R(0), R(2147483000), R(1), R(65)});
    EXPECT_EQ(IO_GetVirtualKey(0)->x2, INT32_MAX);
}

TEST_F(DeviceBuiltins, HandlesShowHideAndDelete)
{
    const double handle = CallRoutine(F_VirtualKeyAdd, {R(0), R(0), R(8), R(8), R(32)}).Real();
    EXPECT_EQ(CallRoutine(F_VirtualKeyShow, {R(handle)}).Real(), 0);
    // Showing adds a flag to the one that marks the entry as taken, and hiding removes it again.
    // Deleting clears both, which gives the entry back.
    EXPECT_EQ(IO_GetVirtualKey(0)->flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    CallRoutine(F_VirtualKeyHide, {R(handle)});
    EXPECT_EQ(IO_GetVirtualKey(0)->flags, VIRTUAL_KEY_IN_USE);
    CallRoutine(F_VirtualKeyDelete, {R(handle)});
    EXPECT_EQ(IO_GetVirtualKey(0)->flags, 0);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(DeviceBuiltins, WrongVirtualKeyCallsAreReportedAndChangeNothing)
{
    // Entry 0 serves as the witness: after each wrong call it must still be in use and not shown,
    // and entry 1 must still be free.
    CallRoutine(F_VirtualKeyAdd, {R(0), R(0), R(8), R(8), R(32)});
    struct Case
    {
        const char* name;
        BuiltinRoutine routine;
        std::vector<ScriptValue> args;
        const char* report;
    };
    // Handles run from 1 to 128, so 0 and 129 are the nearest wrong ones on either side.
    std::vector<Case> cases;
    cases.push_back({"add with four arguments", F_VirtualKeyAdd, {R(0), R(0), R(1), R(1)}, "Illegal argument count"});
    cases.push_back({"add with a string", F_VirtualKeyAdd, {R(0), S("0"), R(1), R(1), R(65)}, "Illegal argument type"});
    cases.push_back({"show of handle 0", F_VirtualKeyShow, {R(0)}, "Illegal virtual key handle"});
    cases.push_back({"show past the table", F_VirtualKeyShow, {R(129)}, "Illegal virtual key handle"});
    cases.push_back({"delete with a string", F_VirtualKeyDelete, {S("1")}, "Illegal argument"});
    cases.push_back({"hide without a handle", F_VirtualKeyHide, {}, "Illegal argument count"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.Clear();
        EXPECT_EQ(CallRoutine(c.routine, std::move(c.args)).Real(), 0);
        EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
        EXPECT_FALSE(errors.Saw("FATAL"));
        // Entry 0 would reveal a wrong show or delete, and entry 1 a wrong add that stored a key
        // in spite of its report.
        EXPECT_EQ(IO_GetVirtualKey(0)->flags, VIRTUAL_KEY_IN_USE);
        EXPECT_EQ(IO_GetVirtualKey(1)->flags, 0);
    }
}

//----------------------------------------------------------------------------
// Shown keys on the headless device

class ShownKeys : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in `TearDown`, so the keys and the input state
        // are set up and released while the headless run is in place.
        HeadlessRun::SetUp();
        Frame_Reset();
        StartGraphics(64, 48);
        Input_Reset();
        IO_AllocateVirtualKeys();
    }
    void TearDown() override
    {
        IO_FreeVirtualKeys();
        Input_Reset();
        Frame_Reset();
        HeadlessRun::TearDown();
    }

    // Draws a frame holding only the shown keys over black.
    static void DrawKeys()
    {
        // An assertion in a helper leaves only the helper. If no frame can be started, the test
        // goes on and its pixel checks look at whatever the back buffer holds.
        ASSERT_TRUE(Start_Frame());
        GR_Draw_Clear(0xFF000000);
        IO_DrawVirtualKeys();
    }
    // Compares all four channels, so a blended or half transparent edge pixel does not count as
    // white.
    static bool White(int x, int y) { return gfxtest::BackBufferPixel(x, y) == 0xFFFFFFFFu; }
};

TEST_F(ShownKeys, AShownKeyIsAWhiteRectangleInWindowPixels)
{
    const double handle = CallRoutine(F_VirtualKeyAdd, {R(8), R(8), R(16), R(8), R(65)}).Real();
    DrawKeys();
    EXPECT_FALSE(White(12, 12)) << "a hidden key is not drawn";

    CallRoutine(F_VirtualKeyShow, {R(handle)});
    // The view matrix and the depth state are noted before the keys are drawn, to compare them
    // with the state afterwards.
    Matrix view;
    GR_D3D_GetMatrix(MATRIX_VIEW, view);
    const uint32_t zEnable = Render.RenderStateCache.GetRenderState(RENDER_ZENABLE);
    DrawKeys();
    // The key at (8, 8), 16 wide and 8 high, covers x 8 to 23 and y 8 to 15, so these are its four
    // corner pixels and one inside. The points of the next loop lie beyond each side and far away.
    for (auto [x, y] : {std::pair{8, 8}, {23, 8}, {8, 15}, {23, 15}, {16, 12}})
        EXPECT_TRUE(White(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{6, 12}, {26, 12}, {16, 6}, {16, 17}, {40, 30}})
        EXPECT_FALSE(White(x, y)) << x << "," << y;

    // The screen drawing leaves the frame's view and states as they were.
    Matrix after;
    GR_D3D_GetMatrix(MATRIX_VIEW, after);
    // The matrices are compared byte by byte: the old view has to be put back as it was, not
    // worked out anew with small differences.
    EXPECT_EQ(std::memcmp(view.m, after.m, sizeof(view.m)), 0);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ZENABLE), zEnable);
}

TEST_F(ShownKeys, KeysScaleFromTheGuiLayerToTheWindow)
{
    // A 32 by 24 GUI on the 64 by 48 window doubles every coordinate. Drawn without the scale, the
    // key would end at x 23 and y 15, so all three points expected to be white would stay black.
    CallRoutine(F_DisplaySetGuiSize, {R(32), R(24)});
    const double handle = CallRoutine(F_VirtualKeyAdd, {R(8), R(8), R(16), R(8), R(65)}).Real();
    CallRoutine(F_VirtualKeyShow, {R(handle)});
    DrawKeys();
    // GUI (8, 8)-(24, 16) at twice the size: window (16, 16)-(48, 32).
    for (auto [x, y] : {std::pair{17, 17}, {46, 30}, {30, 24}})
        EXPECT_TRUE(White(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{12, 20}, {50, 20}, {30, 14}, {30, 34}})
        EXPECT_FALSE(White(x, y)) << x << "," << y;
}

} // namespace
