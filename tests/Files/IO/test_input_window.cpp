// Input through the main window: the input module's window procedure writes
// the messages of a headless window into the pending input, and the frame
// loop and the input built-ins pump the window's queue.
#include "InputTestSupport.h"

#include "Files/IO/IO_Window.h"
#include "Host/Window/Window_Host.h"
#include "Platform/FrameClock.h"
#include "Platform/VirtualKeys.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

using iotest::KEY_A;

// Fields not set here, such as extended, rightShift and system, keep their WindowMessage defaults;
// a test that needs them sets them on the returned message.
WindowMessage Key(WindowMsg kind, int32_t key, bool repeat = false)
{
    WindowMessage m;
    m.kind = kind;
    m.key = key;
    m.repeat = repeat;
    return m;
}

// The point is in window coordinates. A button message passes no wheel delta, and a wheel message
// passes 0 as the button before its delta.
WindowMessage Pointer(WindowMsg kind, int32_t x, int32_t y, int32_t button = 0, int32_t wheelDelta = 0)
{
    WindowMessage m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.button = button;
    m.wheelDelta = wheelDelta;
    return m;
}

// The message carries a whole code point rather than a UTF-16 unit, so 0x1F600 fits in one
// message.
WindowMessage Char(uint32_t character)
{
    WindowMessage m;
    m.kind = WindowMsg::Char;
    m.character = character;
    return m;
}

// Gives each test a headless 320 by 240 window that has already had its first step. Tests either
// call IO_WindowProc directly and look at PendingInput, or post to the window's queue and let a
// pump deliver the message. State that the frame sees needs IO_StartStep in between.
class InputWindowTest : public iotest::InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // Set before the window is created, since the tests rely on a window without a display.
        RunSettings.Headless = true;
        Window_Reset();
        WindowGameSettings.width = 320;
        WindowGameSettings.height = 240;
        Display_CreateWindow(320, 240);
        // A fatal failure here keeps the test body from running, so the bodies may use
        // MainWindow.window without testing it.
        ASSERT_TRUE(MainWindow.window);
        FirstStep();
        // The program's pump, as the wiring installs it.
        m_pumps = MessagePumpServices;
        // Replaced only after the record has been copied to m_pumps, because tests may install
        // another pump and TearDown must put back what was there before.
        MessagePumpServices.pump = IO_ProcessMessages;
    }
    void TearDown() override
    {
        MessagePumpServices = m_pumps;
        Display_DestroyWindow();
        Display_ProcessMessages();
        InputTest::TearDown();
    }

    test::ConsoleCapture consoles;

private:
    MessagePumpServicesRecord m_pumps;
};

// KeyFlags gives held, pressed and released as three digits: "110" is a key that went down in this
// step, "001" one that went up.
TEST_F(InputWindowTest, KeysArriveWithTheirSide)
{
    WindowMessage shift = Key(WindowMsg::KeyDown, VK_SHIFT);
    shift.rightShift = true;
    EXPECT_EQ(IO_WindowProc(shift), 0);
    WindowMessage alt = Key(WindowMsg::KeyDown, VK_MENU);
    alt.extended = true;
    IO_WindowProc(alt);
    IO_StartStep();
    for (int32_t key : {VK_SHIFT, VK_RSHIFT, VK_MENU, VK_RMENU})
        EXPECT_EQ(KeyFlags(key), "110") << key;
    // Alt came last, and its side's code is the one left as the current key, not the general
    // VK_MENU.
    EXPECT_EQ(IO_GetCurrentKey(), VK_RMENU);

    shift.kind = WindowMsg::KeyUp;
    alt.kind = WindowMsg::KeyUp;
    IO_WindowProc(alt);
    IO_WindowProc(shift);
    IO_StartStep();
    for (int32_t key : {VK_SHIFT, VK_RSHIFT, VK_MENU, VK_RMENU})
        EXPECT_EQ(KeyFlags(key), "001") << key;
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(InputWindowTest, AModifierAlsoHoldsTheKeyOfItsSide)
{
    struct Case
    {
        int32_t key;
        bool extended, rightShift;
        int32_t side;
    };
    // Shift tells its side by rightShift, while Alt and Control tell it by extended. The 'A' row
    // has side 0, which matches no entry of sides, so all six side keys must stay up.
    const Case cases[] = {
        {VK_SHIFT, false, true, VK_RSHIFT},
        {VK_SHIFT, false, false, VK_LSHIFT},
        {VK_MENU, false, false, VK_LMENU},
        {VK_MENU, true, false, VK_RMENU},
        {VK_CONTROL, true, false, VK_RCONTROL},
        {VK_CONTROL, false, false, VK_LCONTROL},
        {'A', false, false, 0},
    };
    const int32_t sides[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WindowMessage message = Key(WindowMsg::KeyDown, c.key);
        message.extended = c.extended;
        message.rightShift = c.rightShift;
        EXPECT_EQ(IO_WindowProc(message), 0);
        // No step is needed before this check: the window procedure writes to PendingInput at
        // once, and IO_StartStep comes later.
        EXPECT_EQ(PendingInput.keyHeld[c.key], 1);
        for (int32_t side : sides)
            EXPECT_EQ(PendingInput.keyHeld[side], side == c.side ? 1 : 0) << side;

        // The same message is turned into the release, keeping extended and rightShift, so that it
        // names the side that was pressed. It also leaves every key of the row up for the next
        // one.
        message.kind = WindowMsg::KeyUp;
        EXPECT_EQ(IO_WindowProc(message), 0);
        EXPECT_EQ(PendingInput.keyHeld[c.key], 0);
        for (int32_t side : sides)
            EXPECT_EQ(PendingInput.keyHeld[side], 0) << side;
    }
}

TEST_F(InputWindowTest, AltF4EndsOnlyAGameStartedByAnotherAndIsAKeyAlways)
{
    struct Case
    {
        bool system, startedByAnother;
        int32_t pendingRoom;
    };
    // Both conditions must hold to end the game: Alt+F4 in a game not started by another and plain
    // F4 in one that was both leave PendingRoom alone.
    const Case cases[] = {
        {true, false, PENDING_ROOM_NONE},
        {false, true, PENDING_ROOM_NONE}, // plain F4
        {true, true, PENDING_ROOM_END_GAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.system << c.startedByAnother);
        MainLoop.PendingRoom = PENDING_ROOM_NONE;
        RunChain.ReturnOnExit = c.startedByAnother;
        WindowMessage f4 = Key(WindowMsg::KeyDown, VK_F4);
        f4.system = c.system;
        EXPECT_EQ(IO_WindowProc(f4), 0);
        // Cleared straight after the call so that the setting does not reach the next row or
        // another test.
        RunChain.ReturnOnExit = false;
        EXPECT_EQ(MainLoop.PendingRoom, c.pendingRoom);
        EXPECT_TRUE(MainWindow.window) << "Alt+F4 never closes the window";
        EXPECT_EQ(PendingInput.keyHeld[VK_F4], 1);
        // Without this release the held check of the next row would pass on the old press.
        IO_WindowProc(Key(WindowMsg::KeyUp, VK_F4));
    }
    // The last row leaves the end of the game pending, which must not carry over into other tests.
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
}

// The first step uses up the press. The repeated message then finds the key already down, so the
// second step shows "100": held, but not pressed anew.
TEST_F(InputWindowTest, TheRepeatFlagOfAMessageDoesNotPressAgain)
{
    IO_WindowProc(Key(WindowMsg::KeyDown, KEY_A));
    IO_StartStep();
    IO_WindowProc(Key(WindowMsg::KeyDown, KEY_A, true));
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_A), "100");
}

TEST_F(InputWindowTest, CharactersBecomeUtf16Units)
{
    IO_WindowProc(Char('a'));
    IO_WindowProc(Char(0x20AC));
    IO_WindowProc(Char(0x1F600));  // two surrogates
    IO_WindowProc(Char(0x110000)); // no character: dropped
    IO_StartStep();
    // One unit each for 'a' and 0x20AC, two for 0x1F600 and none for 0x110000, which lies above
    // the last code point 0x10FFFF: four in all.
    EXPECT_EQ(KeyboardStringLength, 4);
    // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(LiveInput.typedText[2], 0xD83D);
    EXPECT_EQ(LiveInput.typedText[3], 0xDE00);
    // Each unit is written on its own.
    EXPECT_STREQ(IO_GetKeyboardString(), "a\xe2\x82\xac\xed\xa0\xbd\xed\xb8\x80");
    // The last character is a unit too, here the low surrogate; the dropped character after it
    // leaves no trace.
    EXPECT_EQ(IO_GetLastChar(), 0xDE00);
}

TEST_F(InputWindowTest, ButtonsWheelAndPointer)
{
    IO_WindowProc(Pointer(WindowMsg::MouseMove, 12, 34));
    IO_WindowProc(Pointer(WindowMsg::ButtonDown, 12, 34, MB_LEFT));
    // A button down captures the pointer, and the matching up must bring the count back to 0, as
    // checked at the end.
    EXPECT_EQ(MainWindow.captureCount, 1);
    EXPECT_EQ(IO_WindowProc(Pointer(WindowMsg::MouseWheel, 12, 34, 0, 120)), 0); // handled
    IO_StartStep();
    EXPECT_EQ(ButtonFlags(MB_LEFT), "110");
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_EQ(LiveInput.mouseX[0], 12);
    EXPECT_EQ(LiveInput.mouseY[0], 34);
    // The left button also drives touch slot 0, which is how a mouse can press virtual keys.
    EXPECT_EQ(TouchSlots[0].state, TOUCH_STATE_DOWN);

    IO_WindowProc(Pointer(WindowMsg::ButtonUp, 50, 60, MB_LEFT));
    // The sign gives the direction, so -240 is a turn down. The earlier turn up must be gone by
    // this step.
    EXPECT_EQ(IO_WindowProc(Pointer(WindowMsg::MouseWheel, 50, 60, 0, -240)), 0);
    IO_StartStep();
    EXPECT_EQ(ButtonFlags(MB_LEFT), "001");
    EXPECT_TRUE(IO_WheelDown(0));
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_EQ(TouchSlots[0].state, 0u);
    EXPECT_EQ(MainWindow.captureCount, 0);
}

// A delta of 0 has no direction, so the procedure returns 1 for not handled, where a real turn
// returns 0.
TEST_F(InputWindowTest, AStillWheelIsNotTaken)
{
    EXPECT_EQ(IO_WindowProc(Pointer(WindowMsg::MouseWheel, 0, 0, 0, 0)), 1);
    IO_StartStep();
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
}

TEST_F(InputWindowTest, ADeviceChangeLooksForJoysticksAndGamepadsAgain)
{
    // The handlers below capture nothing, so what they write to must be static. It is cleared
    // first because it outlives a single run of the test.
    static std::vector<std::string> asked;
    asked.clear();
    WindowMessage change;
    change.kind = WindowMsg::DeviceChange;
    IO_WindowProc(change); // neither installed: nothing to ask
    InputServices.detectJoysticks = [] { asked.push_back("joysticks"); };
    InputServices.rescanGamepads = [] { asked.push_back("gamepads"); };
    IO_WindowProc(change);
    EXPECT_EQ(asked, (std::vector<std::string>{"joysticks", "gamepads"}));
}

TEST_F(InputWindowTest, TheProgramsPumpReadsTheInput)
{
    MainWindow.window->PostMessage(Key(WindowMsg::KeyDown, KEY_A));
    MainWindow.window->PostMessage(Pointer(WindowMsg::MouseMove, 5, 6));
    // True means that the run goes on; a quit in the queue would make it false.
    EXPECT_TRUE(IO_ProcessMessages());
    EXPECT_EQ(PendingInput.keyHeld[KEY_A], 1);
    EXPECT_EQ(PendingInput.mouseX[0], 5);
    EXPECT_EQ(PendingInput.mouseY[0], 6);
}

TEST_F(InputWindowTest, InputBuiltinsPumpTheWindowsQueue)
{
    MainWindow.window->PostMessage(Key(WindowMsg::KeyDown, KEY_A));
    EXPECT_TRUE(IO_PumpMessages());
    EXPECT_EQ(PendingInput.keyHeld[KEY_A], 1);

    // A wait ends once its input has come through the queue.
    MainWindow.window->PostMessage(Key(WindowMsg::KeyDown, 'W'));
    // The message is posted before the wait starts, as nothing else in this test would deliver one
    // while it blocks.
    IO_WaitForKey();
    EXPECT_EQ(PendingInput.lastKey, 'W');
    MainWindow.window->PostMessage(Pointer(WindowMsg::ButtonDown, 0, 0, MB_RIGHT));
    IO_WaitForButton();
    EXPECT_EQ(PendingInput.lastButton[0], MB_RIGHT);
}

// IO_PumpMessages reports the quit but leaves it posted, so the wait also sees it.
// IO_ProcessMessages then takes it: it returns false once and true on the next call.
TEST_F(InputWindowTest, ThePumpLeavesTheQuitForTheFrameLoop)
{
    WindowMessage quit;
    quit.kind = WindowMsg::Quit;
    MainWindow.window->PostMessage(quit);
    EXPECT_FALSE(IO_PumpMessages());
    IO_WaitForKey(); // ends at once: the run is ending
    EXPECT_FALSE(IO_ProcessMessages());
    EXPECT_TRUE(IO_ProcessMessages());
}

// The built-ins pump through the program's pump, so what ends the run there
// (an end signal) ends their waits too, and the frame loop still sees it.
TEST_F(InputWindowTest, AnEndOfTheRunThatTheProgramsPumpSeesEndsTheWaits)
{
    static int pumped;
    pumped = 0;
    // Stands for a program's pump that ends the run without any Quit message in the window's
    // queue.
    MessagePumpServices.pump = [] {
        pumped++;
        return false;
    };
    for (void (*wait)() : {IO_WaitForKey, IO_WaitForButton}) {
        pumped = 0;
        wait();
        // Exactly one call: the wait must stop at the first false instead of pumping again for
        // input that never comes.
        EXPECT_EQ(pumped, 1);
        EXPECT_TRUE(TakeQuitPosted()) << "the quit stays posted for the frame loop";
    }
    EXPECT_FALSE(IO_PumpMessages());
    EXPECT_TRUE(TakeQuitPosted());
}

} // namespace
