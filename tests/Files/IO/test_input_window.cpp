// Input through the main window: the window procedure of a headless window
// hands its messages to the input module, and the input built-ins pump the
// window's queue.
#include "InputTestSupport.h"

#include "Files/IO/IO_Window.h"
#include "Host/Window/Window_Host.h"
#include "TestSupport.h"

namespace {

using iotest::KEY_A;

// Virtual keys of the modifiers.
enum : int32_t
{
    VK_SHIFT = 0x10,
    VK_MENU = 0x12,
    VK_RSHIFT = 0xA1,
    VK_RMENU = 0xA5,
};

WindowMessage Key(WindowMsg kind, int32_t key, bool repeat = false)
{
    WindowMessage m;
    m.kind = kind;
    m.key = key;
    m.repeat = repeat;
    return m;
}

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

WindowMessage Char(uint32_t character)
{
    WindowMessage m;
    m.kind = WindowMsg::Char;
    m.character = character;
    return m;
}

class InputWindowTest : public iotest::InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        RunSettings.Headless = true;
        MainWindow = MainWindowRecord{};
        WindowGameSettings = WindowGameSettingsRecord{};
        WindowGameSettings.width = 320;
        WindowGameSettings.height = 240;
        Display_CreateWindow(320, 240);
        ASSERT_TRUE(MainWindow.window);
        FirstStep();
    }
    void TearDown() override
    {
        Display_DestroyWindow();
        Display_ProcessMessages();
        InputTest::TearDown();
    }

    test::ConsoleCapture consoles;
};

TEST_F(InputWindowTest, KeysArriveWithTheirSide)
{
    WindowMessage shift = Key(WindowMsg::KeyDown, VK_SHIFT);
    shift.rightShift = true;
    EXPECT_EQ(Display_WindowProc(shift), 0);
    WindowMessage alt = Key(WindowMsg::KeyDown, VK_MENU);
    alt.extended = true;
    Display_WindowProc(alt);
    IO_StartStep();
    for (int32_t key : {VK_SHIFT, VK_RSHIFT, VK_MENU, VK_RMENU})
        EXPECT_EQ(KeyFlags(key), "110") << key;
    EXPECT_EQ(IO_GetCurrentKey(), VK_RMENU);

    shift.kind = WindowMsg::KeyUp;
    alt.kind = WindowMsg::KeyUp;
    Display_WindowProc(alt);
    Display_WindowProc(shift);
    IO_StartStep();
    for (int32_t key : {VK_SHIFT, VK_RSHIFT, VK_MENU, VK_RMENU})
        EXPECT_EQ(KeyFlags(key), "001") << key;
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(InputWindowTest, TheRepeatFlagOfAMessageDoesNotPressAgain)
{
    Display_WindowProc(Key(WindowMsg::KeyDown, KEY_A));
    IO_StartStep();
    Display_WindowProc(Key(WindowMsg::KeyDown, KEY_A, true));
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_A), "100");
}

TEST_F(InputWindowTest, CharactersBecomeUtf16Units)
{
    Display_WindowProc(Char('a'));
    Display_WindowProc(Char(0x20AC));
    Display_WindowProc(Char(0x1F600));  // two surrogates
    Display_WindowProc(Char(0x110000)); // no character: dropped
    IO_StartStep();
    EXPECT_EQ(KeyboardStringLength, 4);
    EXPECT_EQ(LiveInput.typedText[2], 0xD83D);
    EXPECT_EQ(LiveInput.typedText[3], 0xDE00);
    // Each unit is written on its own.
    EXPECT_STREQ(IO_GetKeyboardString(), "a\xe2\x82\xac\xed\xa0\xbd\xed\xb8\x80");
    EXPECT_EQ(IO_GetLastChar(), 0xDE00);
}

TEST_F(InputWindowTest, ButtonsWheelAndPointer)
{
    Display_WindowProc(Pointer(WindowMsg::MouseMove, 12, 34));
    Display_WindowProc(Pointer(WindowMsg::ButtonDown, 12, 34, MB_LEFT));
    EXPECT_EQ(MainWindow.captureCount, 1);
    EXPECT_EQ(Display_WindowProc(Pointer(WindowMsg::MouseWheel, 12, 34, 0, 120)), 0); // handled
    IO_StartStep();
    EXPECT_EQ(ButtonFlags(MB_LEFT), "110");
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_EQ(LiveInput.mouseX[0], 12);
    EXPECT_EQ(LiveInput.mouseY[0], 34);
    EXPECT_EQ(TouchSlots[0].state, TOUCH_STATE_DOWN);

    Display_WindowProc(Pointer(WindowMsg::ButtonUp, 50, 60, MB_LEFT));
    EXPECT_EQ(Display_WindowProc(Pointer(WindowMsg::MouseWheel, 50, 60, 0, -240)), 0);
    IO_StartStep();
    EXPECT_EQ(ButtonFlags(MB_LEFT), "001");
    EXPECT_TRUE(IO_WheelDown(0));
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_EQ(TouchSlots[0].state, 0u);
    EXPECT_EQ(MainWindow.captureCount, 0);
}

TEST_F(InputWindowTest, InputBuiltinsPumpTheWindowsQueue)
{
    MainWindow.window->PostMessage(Key(WindowMsg::KeyDown, KEY_A));
    EXPECT_TRUE(IO_PumpMessages());
    EXPECT_EQ(PendingInput.keyHeld[KEY_A], 1);

    // A wait ends once its input has come through the queue.
    MainWindow.window->PostMessage(Key(WindowMsg::KeyDown, 'W'));
    IO_WaitForKey();
    EXPECT_EQ(PendingInput.lastKey, 'W');
    MainWindow.window->PostMessage(Pointer(WindowMsg::ButtonDown, 0, 0, MB_RIGHT));
    IO_WaitForButton();
    EXPECT_EQ(PendingInput.lastButton[0], MB_RIGHT);
}

TEST_F(InputWindowTest, ThePumpLeavesTheQuitForTheFrameLoop)
{
    WindowMessage quit;
    quit.kind = WindowMsg::Quit;
    MainWindow.window->PostMessage(quit);
    EXPECT_FALSE(IO_PumpMessages());
    IO_WaitForKey(); // ends at once: the run is ending
    EXPECT_FALSE(Display_ProcessMessages());
    EXPECT_TRUE(Display_ProcessMessages());
}

} // namespace
