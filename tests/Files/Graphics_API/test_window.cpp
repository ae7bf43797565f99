// The main window and its window procedure, on a headless window.
#include "GraphicsTestSupport.h"

#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Window_Glue.h"

namespace {

using gfxtest::HeadlessRun;

// The pause callback captures nothing and so records into this global.
std::vector<std::string> g_events;

// Empties the list before installing the callback, so events of an earlier test are not counted.
void RecordEvents()
{
    g_events.clear();
    WindowEvents.registerPauseEvent = [] { g_events.push_back("pause"); };
}

// Fields other than the kind keep their defaults; tests fill in what their message needs.
WindowMessage Message(WindowMsg kind)
{
    WindowMessage m;
    m.kind = kind;
    return m;
}

class MainWindowTest : public HeadlessRun
{
protected:
    // The settings come before the window because creating it reads them. A failed ASSERT here
    // keeps the test body from running, so the bodies can use MainWindow.window without checking
    // it.
    void SetUp() override
    {
        HeadlessRun::SetUp();
        RecordEvents();
        WindowGameSettings.width = 320;
        WindowGameSettings.height = 240;
        WindowGameSettings.displayName = "Brimbolt";
        Display_CreateWindow(320, 240);
        ASSERT_TRUE(MainWindow.window);
    }
};

TEST_F(HeadlessRun, WindowIsClampedToTheScreenAndCentred)
{
    // The screen is 1920 by 1080. The width is cut to 1920 and the height to 1050, which leaves 30
    // for the caption; centring then puts y at (1080 - 1050) / 2 = 15.
    Display_CreateWindow(4000, 3000);
    ASSERT_TRUE(MainWindow.window);
    EXPECT_EQ(MainWindow.clientWidth, 1920);
    EXPECT_EQ(MainWindow.clientHeight, 1050);
    // The positions start at -1 so that a value never written cannot pass for the expected 0.
    int width = 0, height = 0, x = -1, y = -1;
    MainWindow.window->GetClientSize(width, height);
    MainWindow.window->GetPosition(x, y);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1050);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 15);
    // The window is created hidden, with the pending flag noting that it is still to be shown.
    EXPECT_FALSE(MainWindow.window->IsShown());
    EXPECT_TRUE(DeviceSettings.windowShowPending);

    // A borderless window leaves no room for a caption.
    WindowGameSettings.optionWord = GAME_OPTION_BORDERLESS;
    Display_CreateWindow(4000, 3000);
    EXPECT_EQ(MainWindow.clientHeight, 1080);
    EXPECT_EQ(MainWindow.windowedStyle, WindowStyle::Popup);
}

TEST_F(HeadlessRun, StylesCaptionAndCursorFollowTheGameSettings)
{
    WindowGameSettings.displayName = "Brimbolt";
    WindowGameSettings.optionWord = GAME_OPTION_SIZEABLE | GAME_OPTION_CURSOR;
    Display_CreateWindow(320, 240);
    EXPECT_EQ(MainWindow.windowedStyle, WindowStyle::Sizeable);
    EXPECT_STREQ(Window_GetCaption(), "Brimbolt");
    EXPECT_EQ(MainWindow.cursorKind, 0);
    EXPECT_EQ(MainWindow.currentCursor, HOST_CURSOR_ARROW);

    WindowGameSettings.optionWord = GAME_OPTION_CURSOR;
    // The cursor option alone is not enough: with showCursor off, both cursor values become -1,
    // for none.
    WindowGameSettings.showCursor = false;
    Display_CreateWindow(320, 240);
    EXPECT_EQ(MainWindow.windowedStyle, WindowStyle::Fixed);
    EXPECT_EQ(MainWindow.cursorKind, -1);
    EXPECT_EQ(MainWindow.currentCursor, -1);
}

TEST_F(MainWindowTest, TheFirstSizeMessageIsSkippedAndLaterOnesStartAResize)
{
    WindowMessage size = Message(WindowMsg::Size);
    Display_WindowProc(size);
    EXPECT_EQ(MainLoop.ResizeCountdown, 0);
    EXPECT_FALSE(WindowPendingResize.userSized);

    // This is the second size message, so the skipping of the first no longer explains why nothing
    // starts: minimising is ignored in its own right.
    size.sizeKind = WINDOW_SIZE_MINIMIZED;
    Display_WindowProc(size);
    EXPECT_EQ(MainLoop.ResizeCountdown, 0);

    // The message carries no dimensions here, so the pending 500 by 400 must be read from the
    // window's client area.
    MainWindow.window->SetClientSize(500, 400);
    size.sizeKind = WINDOW_SIZE_MAXIMIZED;
    Display_WindowProc(size);
    EXPECT_EQ(MainLoop.ResizeCountdown, 10);
    EXPECT_TRUE(WindowPendingResize.userSized);
    EXPECT_EQ(WindowPendingResize.width, 500);
    EXPECT_EQ(WindowPendingResize.height, 400);
}

TEST_F(MainWindowTest, SizesAreIgnoredWhileDraggingOrInFullScreen)
{
    Display_WindowProc(Message(WindowMsg::Size)); // the skipped one
    Display_WindowProc(Message(WindowMsg::EnterSizeMove));
    Display_WindowProc(Message(WindowMsg::Size));
    EXPECT_EQ(MainLoop.ResizeCountdown, 0);
    MainWindow.window->SetClientSize(600, 450);
    // The end of the drag starts the resize itself, with the size the window has by then, and no
    // further size message is needed.
    Display_WindowProc(Message(WindowMsg::ExitSizeMove));
    EXPECT_EQ(MainLoop.ResizeCountdown, 10);
    EXPECT_EQ(WindowPendingResize.width, 600);
    EXPECT_EQ(WindowPendingResize.height, 450);

    // Both records are cleared so that a countdown of 0 below can come only from the full-screen
    // check.
    WindowPendingResize = PendingResizeRecord{};
    MainLoop.ResizeCountdown = 0;
    DeviceSettings.fullscreen = true;
    Display_WindowProc(Message(WindowMsg::Size));
    EXPECT_EQ(MainLoop.ResizeCountdown, 0);
}

TEST_F(MainWindowTest, ButtonsCaptureTheMouseWhileAnyIsHeld)
{
    WindowMessage button = Message(WindowMsg::ButtonDown);
    button.button = 1;
    button.x = 7;
    button.y = 9;
    // Presses are counted, so the capture lasts until the last button is up. Two presses and three
    // releases give 2, 1, 0 and then 0 again: the count must not go negative, or the next press
    // would not bring it back to 1.
    Display_WindowProc(button);
    button.button = 2;
    Display_WindowProc(button);
    EXPECT_EQ(MainWindow.captureCount, 2);
    button.kind = WindowMsg::ButtonUp;
    Display_WindowProc(button);
    EXPECT_EQ(MainWindow.captureCount, 1);
    Display_WindowProc(button);
    Display_WindowProc(button); // a release from outside the window
    EXPECT_EQ(MainWindow.captureCount, 0);
}

TEST_F(MainWindowTest, AltEnterTogglesFullScreenOnlyWhenAllowed)
{
    WindowMessage altEnter = Message(WindowMsg::SysCommandKeyMenu);
    // 13 is the carriage return character, the Enter key held with Alt.
    altEnter.character = 13;
    Display_WindowProc(altEnter);
    EXPECT_FALSE(Window_GetFullscreen());
    EXPECT_EQ(MainLoop.ResizeCountdown, 0);

    WindowGameSettings.fullscreenSwitching = true;
    Display_WindowProc(altEnter);
    EXPECT_TRUE(Window_GetFullscreen());
    // The toggle asks for a resize with a countdown of 1, not the 10 that a size message uses.
    EXPECT_EQ(MainLoop.ResizeCountdown, 1);
    Display_WindowProc(altEnter);
    EXPECT_FALSE(Window_GetFullscreen());
}

TEST_F(MainWindowTest, FocusMessagesKeepTheFocusFlag)
{
    EXPECT_EQ(SharedWindowState.focus, 1);
    Display_WindowProc(Message(WindowMsg::KillFocus));
    EXPECT_EQ(SharedWindowState.focus, 0);
    // The pointer is placed directly through the host. Without focus Display_MouseSet does
    // nothing, so x stays 1 instead of becoming 50.
    HostDisplay_SetCursorPosition(1, 1);
    Display_MouseSet(50, 60);
    EXPECT_EQ(Display_MouseGetX(), 1);

    Display_WindowProc(Message(WindowMsg::SetFocus));
    EXPECT_EQ(SharedWindowState.focus, 1);
    Display_MouseSet(50, 60);
    EXPECT_EQ(Display_MouseGetX(), 50);
    EXPECT_EQ(Display_MouseGetY(), 60);

    // The default message stands for the application losing activation, so the focus flag drops
    // again.
    WindowMessage app = Message(WindowMsg::ActivateApp);
    Display_WindowProc(app);
    EXPECT_EQ(SharedWindowState.focus, 0);
    WindowMessage deactivated = Message(WindowMsg::Activate);
    deactivated.otherApplication = true;
    Display_WindowProc(deactivated);
    // Exactly one pause is recorded: losing the focus and the ActivateApp message raise none, only
    // the switch to another application does.
    EXPECT_EQ(g_events, std::vector<std::string>{"pause"});
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheRun)
{
    MainWindow.window->Show();
    // The messages of showing the window are handled first, so the next call deals with the close
    // alone.
    EXPECT_TRUE(Display_ProcessMessages()); // the Size of showing the window
    // The message is queued, so the window closes inside the next Display_ProcessMessages call,
    // whose false result ends the run.
    MainWindow.window->PostMessage(Message(WindowMsg::Close));
    EXPECT_FALSE(Display_ProcessMessages());
    EXPECT_FALSE(MainWindow.window);
    EXPECT_EQ(SharedWindowState.alive, 0u);
    // The quit is reported once; later calls return true even without a window. The width then
    // reads 0 and leaves a line in the debug console.
    EXPECT_TRUE(Display_ProcessMessages());
    EXPECT_EQ(Window_GetWidth(), 0);
    EXPECT_NE(consoles.debug.text.find("GetClientRect failed\n"), std::string::npos);
}

TEST_F(MainWindowTest, ResetLetsAnOpenWindowGoWithoutEndingTheRun)
{
    // Unlike a close message, this drops the window without ending the run, and a new one can be
    // created afterwards.
    Window_Reset();
    EXPECT_FALSE(MainWindow.window);
    EXPECT_TRUE(Display_ProcessMessages()) << "no quit is posted";
    Display_CreateWindow(320, 240);
    EXPECT_TRUE(MainWindow.window);
}

//----------------------------------------------------------------------------
// Display modes

DisplayMode Mode(int w, int h, int bits = 32, int hz = 60)
{
    DisplayMode mode;
    // The fields are narrow: sizes must fit in 16 signed bits and the depth and refresh rate in 8
    // bits, so a rate above 255 would wrap.
    mode.width = static_cast<int16_t>(w);
    mode.height = static_cast<int16_t>(h);
    mode.bitsPerPixel = static_cast<uint8_t>(bits);
    mode.refreshRate = static_cast<uint8_t>(hz);
    return mode;
}

TEST(DisplayFindMode, PicksTheClosestLargerModeElseTheNearestArea)
{
    struct Case
    {
        std::vector<DisplayMode> modes;
        int w, h;
        int expectedIndex;
    };
    // In the third case all three modes cover 1000 by 700 and the smallest wins whatever its
    // place. The last three ask for 4000 by 4000, where both modes have an area of 480000. A rate
    // of 59 is 1 away from 60 and beats 75, while 59 and 61 are equally near, so the first stays.
    const Case cases[] = {
        {{Mode(800, 600), Mode(1024, 768), Mode(1280, 1024)}, 1024, 768, 1},
        {{Mode(1024, 768), Mode(800, 600)}, 1024, 600, 0},
        {{Mode(1280, 1024), Mode(1024, 768), Mode(1152, 768)}, 1000, 700, 1},
        // Larger than every mode: the nearest area.
        {{Mode(640, 480), Mode(1280, 720), Mode(1920, 1080)}, 2560, 1440, 2},
        // Equal areas: a 32-bit mode beats a 16-bit one; among 32-bit modes
        // only a refresh rate nearer to 60 wins.
        {{Mode(800, 600, 16), Mode(600, 800, 32)}, 4000, 4000, 1},
        {{Mode(800, 600, 32, 75), Mode(600, 800, 32, 59)}, 4000, 4000, 1},
        {{Mode(800, 600, 32, 59), Mode(600, 800, 32, 61)}, 4000, 4000, 0},
    };
    for (const Case& c : cases) {
        // The adapter list is global, so each case replaces it with a single adapter holding its
        // own modes.
        DisplayAdapters.assign(1, DisplayAdapter{});
        DisplayAdapters[0].modes = c.modes;
        const DisplayMode found = Display_FindMode(c.w, c.h);
        const DisplayMode& expected = c.modes[static_cast<size_t>(c.expectedIndex)];
        // The colour depth is not compared; in the 16-bit against 32-bit case the swapped width
        // and height show which mode was chosen.
        EXPECT_EQ(found.width, expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(found.height, expected.height) << c.w << "x" << c.h;
        EXPECT_EQ(found.refreshRate, expected.refreshRate) << c.w << "x" << c.h;
    }
    // An adapter without modes yields a mode of width 0, which callers can take as nothing found.
    DisplayAdapters.assign(1, DisplayAdapter{});
    EXPECT_EQ(Display_FindMode(640, 480).width, 0);
    DisplayAdapters.clear();
}

TEST_F(HeadlessRun, ModeChangesSucceedOnlyForTheDesktopMode)
{
    EXPECT_EQ(Display_GetWidth(), 1920);
    EXPECT_EQ(Display_GetHeight(), 1080);
    EXPECT_EQ(Display_GetFrequency(), 60);
    EXPECT_EQ(Display_GetColourDepth(), 32);
    EXPECT_TRUE(Display_TestAll(1920, 1080, 60, 32));
    // A 0 leaves that property out of the request, so only the rate of 60 has to match the
    // desktop; 75 does not.
    EXPECT_TRUE(Display_SetAll(0, 0, 60, 0));
    EXPECT_FALSE(Display_SetAll(0, 0, 75, 0));
    EXPECT_TRUE(Display_SetSize(1920, 1080));
    EXPECT_FALSE(Display_SetSize(800, 600));
    EXPECT_FALSE(Display_SetColourDepth(16));
    EXPECT_TRUE(Display_SetFrequency(0));
}

} // namespace
