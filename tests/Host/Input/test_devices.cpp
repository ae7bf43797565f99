// Joysticks and gamepads on SDL's virtual joysticks: what the joystick and
// gamepad built-ins read from a device whose axes, hat and buttons the
// test sets, its discovery and loss as System Events, and the answers with
// no device at all.
#include "Files/Function/Function_Gamepad.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_Gamepad.h"
#include "Files/IO/IO_Joystick.h"
#include "Host/Input/Input_Devices.h"

#include "AsyncTestGame.h"
#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

double Call(BuiltinRoutine routine, std::vector<double> numbers)
{
    std::vector<ScriptValue> args;
    for (double n : numbers)
        args.push_back(MakeReal(n));
    ScriptValue result = MakeUndefined();
    routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    return result.real;
}

std::string CallText(BuiltinRoutine routine, double number)
{
    ScriptValue arg = MakeReal(number);
    ScriptValue result = MakeUndefined();
    routine(&result, nullptr, nullptr, 1, &arg);
    std::string text = result.Kind() == VALUE_STRING && result.str != nullptr ? result.str : "<not a string>";
    ReleaseValue(&result);
    return text;
}

class Devices : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HostDevices_Start()) << SDL_GetError();
        // Only the test's own devices count: a machine's real ones would
        // take the first indexes.
        if (SDL_NumJoysticks() != 0)
            GTEST_SKIP() << "a real joystick is attached";
        Joystick_Install();
    }
    void TearDown() override
    {
        for (SDL_Joystick* joystick : m_open)
            SDL_JoystickClose(joystick);
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0))
            SDL_JoystickDetachVirtual(0);
    }

    // Attaches a virtual device and opens it for the test to move.
    SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats)
    {
        const int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        m_open.push_back(joystick);
        return joystick;
    }

    std::vector<SDL_Joystick*> m_open;
};

TEST_F(Devices, WithoutAJoystickEveryQueryAnswersItsNeutralValue)
{
    EXPECT_EQ(Call(F_JoystickExists, {1}), 0.0);
    EXPECT_EQ(Call(F_JoystickDirection, {1}), 101.0);
    EXPECT_EQ(CallText(F_JoystickName, 1), "");
    EXPECT_EQ(Call(F_JoystickAxes, {1}), 0.0);
    EXPECT_EQ(Call(F_JoystickButtons, {2}), 0.0);
    EXPECT_EQ(Call(F_JoystickHasPov, {1}), 0.0);
    EXPECT_EQ(Call(F_JoystickCheckButton, {1, 1}), 0.0);
    EXPECT_EQ(Call(F_JoystickXpos, {1}), 0.0);
    EXPECT_EQ(Call(F_JoystickVpos, {2}), 0.0);
    EXPECT_EQ(Call(F_JoystickPov, {1}), -1.0);

    uint32_t x = 0, y = 0, buttons = 0;
    EXPECT_FALSE(Joystick_ReadForStep(0, &x, &y, &buttons));
    EXPECT_EQ(Controllers.JoystickPresentFlags & (JOYSTICK_PRESENT_1 | JOYSTICK_PRESENT_2), 0u);
    EXPECT_EQ(Controllers.JoystickPresentFlags & JOYSTICK_DETECT_DUE, 0u) << "the first read detects";
}

TEST_F(Devices, AJoystickReportsItsAxesHatAndButtons)
{
    SDL_Joystick* joystick = Attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 6, 8, 1);
    SDL_JoystickSetVirtualAxis(joystick, 0, 32767);  // x right
    SDL_JoystickSetVirtualAxis(joystick, 1, -32768); // y up
    SDL_JoystickSetVirtualAxis(joystick, 2, -1);     // z at 32767: the middle
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(joystick, 2, SDL_PRESSED);

    EXPECT_EQ(Call(F_JoystickExists, {1}), 1.0);
    EXPECT_EQ(Call(F_JoystickAxes, {1}), 6.0);
    EXPECT_EQ(Call(F_JoystickButtons, {1}), 8.0);
    EXPECT_EQ(Call(F_JoystickHasPov, {1}), 1.0);
    EXPECT_FALSE(CallText(F_JoystickName, 1).empty());
    EXPECT_DOUBLE_EQ(Call(F_JoystickXpos, {1}), 65535.0 / 32767.0 - 1.0);
    EXPECT_DOUBLE_EQ(Call(F_JoystickYpos, {1}), -1.0);
    EXPECT_DOUBLE_EQ(Call(F_JoystickZpos, {1}), 0.0);
    EXPECT_EQ(Call(F_JoystickPov, {1}), 90.0);
    EXPECT_EQ(Call(F_JoystickDirection, {1}), 105.0) << "top right";
    EXPECT_EQ(Call(F_JoystickCheckButton, {1, 3}), 1.0);
    EXPECT_EQ(Call(F_JoystickCheckButton, {1, 2}), 0.0);
    EXPECT_EQ(Call(F_JoystickCheckButton, {1, 33}), 0.0);

    // Ids other than 2 read the first joystick; 2 reads the second.
    EXPECT_EQ(Call(F_JoystickXpos, {3}), Call(F_JoystickXpos, {1}));
    EXPECT_EQ(Call(F_JoystickExists, {2}), 0.0);

    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_CENTERED);
    SDL_JoystickSetVirtualAxis(joystick, 0, -32768);
    SDL_JoystickSetVirtualAxis(joystick, 1, 0);
    EXPECT_EQ(Call(F_JoystickPov, {1}), -1.0) << "a centred hat";
    EXPECT_EQ(Call(F_JoystickDirection, {1}), 100.0) << "middle left";

    uint32_t x = 0, y = 0, buttons = 0;
    ASSERT_TRUE(Joystick_ReadForStep(0, &x, &y, &buttons));
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 32768u);
    EXPECT_EQ(buttons, 0x4u);
    EXPECT_FALSE(Joystick_ReadForStep(1, &x, &y, &buttons));
}

class Gamepads : public Devices
{
protected:
    void SetUp() override
    {
        Devices::SetUp();
        if (IsSkipped())
            return;
        Gamepad_Init();
    }
    void TearDown() override
    {
        Devices::TearDown();
        Gamepad_Detect();
        Controllers_Reset();
    }

    // A virtual game controller at rest (its triggers released).
    SDL_Joystick* AttachPad()
    {
        SDL_Joystick* pad =
            Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        return pad;
    }

    test::AsyncTestGame m_game;
};

TEST_F(Gamepads, FourSlotsExistWithoutAController)
{
    EXPECT_EQ(Call(F_GamepadGetDeviceCount, {}), 4.0);
    EXPECT_EQ(Call(F_GamepadIsSupported, {}), 1.0);
    for (int pad = 0; pad < 4; pad++)
        EXPECT_EQ(Call(F_GamepadIsConnected, {static_cast<double>(pad)}), 0.0);
    EXPECT_EQ(Call(F_GamepadIsConnected, {4}), 0.0);
    EXPECT_EQ(Call(F_GamepadButtonCount, {0}), 0.0);
}

TEST_F(Gamepads, DiscoveryAndLossArriveAsSystemEvents)
{
    AttachPad();
    Gamepad_Detect();
    EXPECT_EQ(Call(F_GamepadIsConnected, {0}), 1.0);
    EXPECT_EQ(Call(F_GamepadButtonCount, {0}), 16.0);
    EXPECT_EQ(CallText(F_GamepadGetDescription, 0), "Xbox 360 Controller (XInput STANDARD GAMEPAD)");
    ASSERT_TRUE(m_game.StepUntilSeen(1, ASYNC_EVENT_SYSTEM));
    EXPECT_EQ(m_game.seen.back().Text("event_type"), "gamepad discovered");
    EXPECT_EQ(m_game.seen.back().Real("pad_index"), 0.0);

    Gamepad_Poll();
    SDL_JoystickDetachVirtual(0);
    Gamepad_Poll();
    EXPECT_EQ(Call(F_GamepadIsConnected, {0}), 0.0);
    EXPECT_EQ(CallText(F_GamepadGetDescription, 0), "");
    ASSERT_TRUE(m_game.StepUntilSeen(2, ASYNC_EVENT_SYSTEM));
    EXPECT_EQ(m_game.seen.back().Text("event_type"), "gamepad lost");
    EXPECT_EQ(m_game.seen.back().Real("pad_index"), 0.0);
}

TEST_F(Gamepads, APressCountsInExactlyOneStep)
{
    SDL_Joystick* pad = AttachPad();
    Gamepad_Detect();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    std::vector<double> pressed, down, released;
    for (int step = 0; step < 4; step++) {
        if (step == 2)
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
        Gamepad_Poll();
        pressed.push_back(Call(F_GamepadButtonCheckPressed, {0, GP_FACE1}));
        down.push_back(Call(F_GamepadButtonCheck, {0, GP_FACE1}));
        released.push_back(Call(F_GamepadButtonCheckReleased, {0, GP_FACE1}));
    }
    EXPECT_EQ(pressed, (std::vector<double>{1, 0, 0, 0}));
    EXPECT_EQ(down, (std::vector<double>{1, 1, 0, 0}));
    EXPECT_EQ(released, (std::vector<double>{0, 0, 1, 0}));
    EXPECT_EQ(Call(F_GamepadButtonCheck, {0, GP_FACE2}), 0.0);
}

TEST_F(Gamepads, SticksTriggersDeadZoneAndThreshold)
{
    SDL_Joystick* pad = AttachPad();
    Gamepad_Detect();
    Call(F_GamepadSetAxisDeadzone, {0, 0.2});
    struct Case
    {
        Sint16 raw;
        double expected;
    };
    for (const Case& c : {Case{3277, 0.0}, Case{19661, 0.5}, Case{-19661, -0.5}}) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.raw);
        Gamepad_Poll();
        EXPECT_NEAR(Call(F_GamepadAxisValue, {0, GP_AXISLH}), c.expected, 1e-3) << c.raw;
    }

    // Down on the stick reads positive through gp_axislv.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Gamepad_Poll();
    EXPECT_GT(Call(F_GamepadAxisValue, {0, GP_AXISLV}), 0.99);
    EXPECT_LT(Call(F_GamepadAxisValue, {0, 1}), -0.99) << "axis 1 itself is positive upwards";
    EXPECT_EQ(Call(F_GamepadButtonValue, {0, GP_SHOULDERLB}), 255.0 / 256.0);
    EXPECT_EQ(Call(F_GamepadButtonCheck, {0, GP_SHOULDERLB}), 1.0);
    EXPECT_EQ(Call(F_GamepadButtonValue, {0, GP_SHOULDERRB}), 0.0);
    // An axis direction read as a button: left stick y, negative direction.
    EXPECT_GT(Call(F_GamepadButtonValue, {0, 0x1000 | 0x2000 | 1}), 0.99);

    test::ConsoleCapture consoles;
    Call(F_GamepadSetButtonThreshold, {0, 1.5});
    EXPECT_NE(consoles.output.text.find("Button threshold is outside the accepted range"), std::string::npos)
        << consoles.output.text;
    EXPECT_EQ(Call(F_GamepadGetButtonThreshold, {0}), 0.5);
    Call(F_GamepadSetAxisDeadzone, {0, -0.1});
    EXPECT_NE(consoles.output.text.find("Axis dead zone is outside the accepted range"), std::string::npos);
    EXPECT_NEAR(Call(F_GamepadGetAxisDeadzone, {0}), 0.2, 1e-6);
}

TEST(GamepadCodes, ConstantsMapToButtonsAndAxes)
{
    EXPECT_EQ(Gamepad_MapButton(GP_FACE1), 12);
    EXPECT_EQ(Gamepad_MapButton(GP_START), 4);
    EXPECT_EQ(Gamepad_MapButton(GP_PADR), 3);
    EXPECT_EQ(Gamepad_MapButton(GP_AXISLH), 0) << "axis constants are no buttons";
    EXPECT_EQ(Gamepad_MapButton(7), 7);
    EXPECT_EQ(Gamepad_MapAxis(GP_AXISLV), 1 | 0x8000);
    EXPECT_EQ(Gamepad_MapAxis(GP_AXISRH), 2);
    EXPECT_EQ(Gamepad_MapAxis(GP_FACE1), 0) << "button constants are no axes";
}

} // namespace
