// The window glue on a headless window: the window built-ins' back ends,
// the letterbox rectangle and the conversions between window and room
// through the view ports.
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/IO/IO_Input.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Frame.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The window code works on global records, so SetUp puts them into a known state and TearDown
// undoes that for whatever test follows. Tests that need a real headless window call MakeWindow;
// those that only convert points write the sizes directly through Screen.
class WindowGlue : public testing::Test
{
protected:
    void SetUp() override
    {
        savedSettings = RunSettings;
        RunSettings = RunSettingsRecord{};
        RunSettings.Headless = true;
        RunSettings.HeadlessNoEcho = true;
        // The display's size matters to the tests: centring a window is worked out from 1920 x
        // 1080.
        HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});
        DeviceSettings = DeviceSettingsRecord{};
        Window_Reset();
        MainLoop_Reset();
        Frame_Reset();
        Window_ClearViewPorts();
        Input_Reset();
        CurrentRoom = nullptr;
    }

    void TearDown() override
    {
        // Several tests point this at a room on their own stack, which is gone by now, so it is
        // cleared before the window is destroyed and its messages are handled.
        CurrentRoom = nullptr;
        Window_ClearViewPorts();
        Display_DestroyWindow();
        Display_ProcessMessages();
        DisplayAdapters.clear();
        DeviceSettings = DeviceSettingsRecord{};
        RunSettings = savedSettings;
    }

    void MakeWindow(int32_t width, int32_t height)
    {
        WindowGameSettings.width = width;
        WindowGameSettings.height = height;
        Display_CreateWindow(width, height);
        // A failed ASSERT returns from this helper only; the test that called it would go on.
        ASSERT_TRUE(MainWindow.window);
    }

    // A window of that client size showing a back buffer of the same size.
    void Screen(int32_t width, int32_t height)
    {
        // No window is created or resized: the fields are set as if it had happened, with the
        // client area and the back buffer equal.
        MainWindow.clientWidth = DeviceSettings.backBufferWidth = width;
        MainWindow.clientHeight = DeviceSettings.backBufferHeight = height;
    }

    RunSettingsRecord savedSettings;
    test::ConsoleCapture consoles;
};

//----------------------------------------------------------------------------
// Letterbox

TEST_F(WindowGlue, TheLetterboxKeepsTheSurfacesAspectOnlyWhenAsked)
{
    // The surface is 640 x 480. In 1280 x 800 the height limits the scale to 800 / 480, the
    // picture is about 1066 wide, and the bars of (1280 - 1066.7) / 2 are cut to 106. In 640 x 960
    // the width limits it to 1, leaving (960 - 480) / 2 = 240 above and below.
    struct Case
    {
        int32_t width, height;
        bool keepAspect, surfaceOn;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {1280, 800, true, true, 106, 0, 1172, 800}, // side bars
        {640, 960, true, true, 0, 240, 640, 720},   // bars above and below
        {640, 480, true, true, 0, 0, 640, 480},     // the surface's own aspect
        {1280, 800, false, true, 0, 0, 1280, 800},  // keep aspect off
        {1280, 800, true, false, 0, 0, 1280, 800},  // no surface last frame
    };
    Frame.ApplicationSurface.width = 640;
    Frame.ApplicationSurface.height = 480;
    for (const Case& c : cases) {
        Screen(c.width, c.height);
        DeviceSettings.keepAspect = c.keepAspect;
        Frame.ApplicationSurface.enabledLastFrame = c.surfaceOn;
        // Started at -1, a value no case expects, so an output that is never written fails.
        int32_t left = -1, top = -1, right = -1, bottom = -1;
        Window_GetAppSurfaceRect(left, top, right, bottom);
        EXPECT_EQ(left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(top, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(right, c.right) << c.width << "x" << c.height;
        EXPECT_EQ(bottom, c.bottom) << c.width << "x" << c.height;
    }
}

//----------------------------------------------------------------------------
// View ports

TEST_F(WindowGlue, ViewPortsCountTheirActiveEntries)
{
    ViewPort_Set(3, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1);
    // Setting an active entry again replaces its values without counting it twice. Entry 31 is
    // accepted and 32 is ignored, which leaves a count of 2.
    ViewPort_Set(3, 0, 0, 20, 20, 0, 0, 20, 20, 0, -1);
    ViewPort_Set(31, 0, 0, 20, 20, 0, 0, 20, 20, 0, -1);
    ViewPort_Set(32, 0, 0, 20, 20, 0, 0, 20, 20, 0, -1);
    EXPECT_EQ(ViewPortTable.count, 2);
    EXPECT_EQ(ViewPortTable.entries[3].portWidth, 20.0f);
    ViewPort_Clear(3);
    // The second clearing finds the entry inactive and must not lower the count again.
    ViewPort_Clear(3);
    EXPECT_EQ(ViewPortTable.count, 1);
    Window_ClearViewPorts();
    EXPECT_EQ(ViewPortTable.count, 0);
    EXPECT_FALSE(ViewPortTable.entries[31].active);
}

TEST_F(WindowGlue, WindowAndRoomPointsRoundTripThroughAView)
{
    Screen(640, 480);
    // The port is 640 x 480 in the window and shows 320 x 240 of the room from 100, 50. So 64
    // becomes 100 + 64 x 320 / 640 = 132, and 48 becomes 50 + 48 / 2 = 74.
    ViewPort_Set(0, 0, 0, 640, 480, 100, 50, 320, 240, 0, -1);
    int32_t x = 0, y = 0;
    Window_WindowToRoom(0, 64, 48, x, y);
    EXPECT_EQ(x, 132);
    EXPECT_EQ(y, 74);
    Window_RoomToWindow(0, 132, 74, x, y);
    EXPECT_EQ(x, 64);
    EXPECT_EQ(y, 48);

    // The application surface's scale and the views' scale apply first.
    Frame.ApplicationSurface.width = 1280;
    // The surface is twice as wide as the window and the views are scaled by two as well; the two
    // factors cancel, so x is 132 as before.
    Frame.ViewScale.x = 2.0f;
    Window_WindowToRoom(0, 64, 48, x, y);
    EXPECT_EQ(x, 132);
}

// The view is turned by 90 degrees about 50, 50. A room point 50 above the centre shows up 50 to
// its left, at 0, 50, and the way back undoes the turn.
TEST_F(WindowGlue, ATurnedViewTurnsPointsAboutThePortsCentre)
{
    Screen(100, 100);
    Frame.ApplicationSurface.width = Frame.ApplicationSurface.height = 100;
    ViewPort_Set(1, 0, 0, 100, 100, 0, 0, 100, 100, 90, -1);
    int32_t x = 0, y = 0;
    Window_RoomToWindow(1, 50, 0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 50);
    Window_WindowToRoom(1, 0, 50, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 0);
}

// Towards the room, a view that cannot map writes nothing, so the outputs keep their 7 and 8.
// Towards the window, an inactive view still answers: it hands back the point itself, rounded to
// the nearest whole number.
TEST_F(WindowGlue, ViewsThatCannotMapLeaveTheirOutputs)
{
    Screen(640, 480);
    ViewPort_Set(2, 0, 0, 0, 480, 0, 0, 320, 240, 0, -1); // a port of width 0
    int32_t x = 7, y = 8;
    Window_WindowToRoom(2, 10, 10, x, y);
    Window_WindowToRoom(5, 10, 10, x, y); // inactive
    Window_WindowToRoom(32, 10, 10, x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    Window_RoomToWindow(9, 10.6f, 3.2f, x, y);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 3);

    // The pointer through such a view answers the letterbox's offsets.
    DeviceSettings.keepAspect = true;
    Screen(1280, 800);
    LiveInput.mouseX[0] = 500;
    // The pointer at 500 plays no part in the answer: 106 is the width of the letterbox's left bar
    // in a window of 1280 x 800.
    EXPECT_EQ(Window_ViewMouseGetX(5), 106);
    EXPECT_EQ(Window_ViewMouseGetY(5), 0);
}

// The point 100, 100 lies in both ports. View 1 shows 160 x 120 in 320 x 240, so it gives 1000 +
// 100 / 2 = 1050, where view 0 would give 50.
TEST_F(WindowGlue, APointInTwoViewsGoesThroughTheHigherOne)
{
    Screen(640, 480);
    CRoom room;
    room.viewsEnabled = true;
    room.views[0].visible = true;
    room.views[1].visible = true;
    CurrentRoom = &room;
    ViewPort_Set(0, 0, 0, 640, 480, 0, 0, 320, 240, 0, -1);
    ViewPort_Set(1, 0, 0, 320, 240, 1000, 1000, 160, 120, 0, -1);
    int32_t x = 0, y = 0;
    Window_PointToRoom(100, 100, x, y);
    EXPECT_EQ(x, 1050);
    EXPECT_EQ(y, 1050);
    Window_PointToRoom(400, 300, x, y);
    EXPECT_EQ(x, 200) << "outside view 1: view 0 holds it";
    EXPECT_EQ(y, 150);

    // A view drawn into a surface, or one the room does not show, is
    // never a candidate.
    ViewPort_Set(1, 0, 0, 320, 240, 1000, 1000, 160, 120, 0, 3);
    Window_PointToRoom(100, 100, x, y);
    EXPECT_EQ(x, 50);
    // View 0 still has an active port that holds the point, but the room hides it. View 1 is the
    // one left to convert, although 400 is beyond its port's width of 320: 1000 + 400 / 2 = 1200.
    room.views[0].visible = false;
    ViewPort_Set(1, 0, 0, 320, 240, 1000, 1000, 160, 120, 0, -1);
    ViewPort_Set(0, 0, 0, 640, 480, 0, 0, 320, 240, 0, -1);
    Window_PointToRoom(400, 300, x, y);
    EXPECT_EQ(x, 1200) << "no view holds it: the lowest converted stands";
}

// The room is half the window's size, so a point is halved on both axes.
TEST_F(WindowGlue, WithoutViewsPointsMapByTheRoomToWindowRatio)
{
    Screen(1280, 960);
    CRoom room;
    room.width = 640;
    room.height = 480;
    CurrentRoom = &room;
    int32_t x = 0, y = 0;
    Window_PointToRoom(100, 90, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 45);

    LiveInput.mouseX[0] = 200;
    LiveInput.mouseY[0] = 100;
    EXPECT_EQ(Window_ViewsMouseGetX(0), 100.0f);
    EXPECT_EQ(Window_ViewsMouseGetY(0), 50.0f);
    float rx = -1.0f, ry = -1.0f;
    // Pointer 10 answers 0, 0 and does not leave the -1 it was given.
    Window_MousePosToRoom(rx, ry, 10);
    EXPECT_EQ(rx, 0.0f);
    EXPECT_EQ(ry, 0.0f);

    CurrentRoom = nullptr;
    EXPECT_EQ(Window_ViewsMouseGetX(0), 200.0f) << "no room: the window point";
}

// With a client area of 0 x 0 there is no ratio to map by, so the point comes back unchanged. Both
// ways are tried: through the views, then with the room's views turned off.
TEST_F(WindowGlue, AMinimisedWindowNeverDividesByZero)
{
    Screen(0, 0);
    CRoom room;
    room.viewsEnabled = true;
    room.views[0].visible = true;
    CurrentRoom = &room;
    ViewPort_Set(0, 0, 0, 640, 480, 0, 0, 320, 240, 0, -1);
    int32_t x = -1, y = -1;
    Window_PointToRoom(30, 40, x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    room.viewsEnabled = false;
    Window_PointToRoom(30, 40, x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

//----------------------------------------------------------------------------
// Window built-ins

TEST_F(WindowGlue, FullScreenIsAskedForOnce)
{
    MakeWindow(320, 240);
    DeviceSettings.backBufferWidth = 320;
    DeviceSettings.backBufferHeight = 240;
    Window_SetFullscreen(true);
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(MainLoop.ResizeCountdown, 1);
    EXPECT_EQ(DeviceSettings.rememberedWidth, 320);
    // Set back to 0 so that a second request would be seen; as full screen is already on, the
    // countdown must stay where it is.
    MainLoop.ResizeCountdown = 0;
    Window_SetFullscreen(true);
    EXPECT_EQ(MainLoop.ResizeCountdown, 0);
}

// A size equal to the window's is noted as pending but starts no countdown, and a width of 0 is
// refused, leaving the pending 320 as it was.
TEST_F(WindowGlue, ASizeStartsAResizeUnlessTheWindowHasItAlready)
{
    MakeWindow(320, 240);
    Window_SetSize(320, 240);
    EXPECT_EQ(WindowPendingResize.width, 320);
    EXPECT_EQ(MainLoop.ResizeCountdown, 0);
    Window_SetSize(0, 100);
    EXPECT_EQ(WindowPendingResize.width, 320);

    struct Case
    {
        int32_t before, after;
    };
    // The countdown is set to 10 when it is idle or has less to run, but a longer one is not
    // shortened, and a value of 1, the one a change to full screen sets, is left alone. The window
    // itself stays 320 x 240 meanwhile, so 400 x 300 differs from it each time.
    for (Case c : {Case{0, 10}, Case{5, 10}, Case{1, 1}, Case{12, 12}}) {
        MainLoop.ResizeCountdown = c.before;
        Window_SetSize(400, 300);
        EXPECT_EQ(MainLoop.ResizeCountdown, c.after) << c.before;
    }
    EXPECT_EQ(WindowPendingResize.height, 300);
    EXPECT_FALSE(WindowPendingResize.userSized);

    MainLoop.ResizeCountdown = 0;
    // In full screen a new size starts no countdown.
    DeviceSettings.fullscreen = true;
    Window_SetSize(500, 400);
    EXPECT_EQ(MainLoop.ResizeCountdown, 0);
}

TEST_F(WindowGlue, PositionRectangleAndCentre)
{
    MakeWindow(320, 240);
    Window_SetRectangle(10, 20, 400, 300);
    EXPECT_EQ(Window_GetX(), 10);
    EXPECT_EQ(Window_GetY(), 20);
    // A rectangle marks the resize as user sized, which a plain size does not.
    EXPECT_TRUE(WindowPendingResize.userSized);
    EXPECT_EQ(MainLoop.ResizeCountdown, 10);
    // The 400 x 300 asked for above is still pending, so the centre is worked out from the present
    // 320 x 240: 800 across and 420 down.
    Window_Center();
    EXPECT_EQ(Window_GetX(), (1920 - 320) / 2);
    EXPECT_EQ(Window_GetY(), (1080 - 240) / 2);
    EXPECT_EQ(Window_GetWindowedWidth(), 320);
    Window_SetMinWidth(300);
    Window_SetMaxHeight(600);
    EXPECT_EQ(WindowLimits.minWidth, 300);
    EXPECT_EQ(WindowLimits.maxHeight, 600);
}

// The kind asked for and the cursor shown are kept apart. A kind outside the table, such as 5, is
// remembered but leaves the shown cursor as it was, and so does any change tried while the cursor
// is hidden. Both later checks rely on the table's last case having left the four-way arrow.
TEST_F(WindowGlue, CursorsFollowTheirTableWhileTheCursorIsShown)
{
    MakeWindow(320, 240);
    struct Case
    {
        int32_t kind, cursor;
    };
    const Case cases[] = {{0, HOST_CURSOR_ARROW},  {-1, HOST_CURSOR_NONE},     {-3, HOST_CURSOR_CROSS},
                          {-5, HOST_CURSOR_NONE},  {-10, HOST_CURSOR_UPARROW}, {-15, HOST_CURSOR_NO},
                          {-20, HOST_CURSOR_HELP}, {-21, HOST_CURSOR_HAND},    {-22, HOST_CURSOR_SIZEALL}};
    for (const Case& c : cases) {
        Window_SetCursor(c.kind);
        EXPECT_EQ(Window_GetCursor(), c.kind);
        EXPECT_EQ(MainWindow.currentCursor, c.cursor) << c.kind;
    }
    Window_SetCursor(5);
    EXPECT_EQ(Window_GetCursor(), 5);
    EXPECT_EQ(MainWindow.currentCursor, HOST_CURSOR_SIZEALL) << "kept";

    WindowGameSettings.showCursor = false;
    Window_SetCursor(-3);
    EXPECT_EQ(Window_GetCursor(), -3);
    EXPECT_EQ(MainWindow.currentCursor, HOST_CURSOR_SIZEALL);
}

TEST_F(WindowGlue, ColourAndCaption)
{
    Window_SetColour(0x123456);
    EXPECT_EQ(Window_GetColour(), 0x123456u);
    // The top byte is dropped, so only the lower 24 bits count as the colour.
    Window_SetColour(0xAB000000);
    EXPECT_EQ(Window_GetColour(), 0u);
    MakeWindow(32, 32);
    // A null caption reads back as an empty one. The next caption holds a two-byte UTF-8
    // character, which must come back byte for byte.
    Window_SetCaption(nullptr);
    EXPECT_STREQ(Window_GetCaption(), "");
    Window_SetCaption("Brimbolt \xC3\xA9");
    EXPECT_STREQ(Window_GetCaption(), "Brimbolt \xC3\xA9");
}

// The position is given relative to the window, so 5, 6 in a window at 100, 200 becomes 105, 206
// on the display. Without the focus the cursor stays where it was parked.
TEST_F(WindowGlue, ThePointerMovesOnlyWhileTheWindowHasTheFocus)
{
    MakeWindow(320, 240);
    MainWindow.window->SetPosition(100, 200);
    HostDisplay_SetCursorPosition(0, 0);
    SharedWindowState.focus = 0;
    Window_MouseSet(5, 6);
    int x = -1, y = -1;
    HostDisplay_GetCursorPosition(x, y);
    EXPECT_EQ(x, 0);
    SharedWindowState.focus = 1;
    Window_MouseSet(5, 6);
    HostDisplay_GetCursorPosition(x, y);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 206);
}

// Each display adds eight numbers: the left, top, right and bottom of the part it shows, then its
// own edges. A display the rectangle misses still counts, with four zeros for its part; the second
// one's right edge is 1920 + 1280 = 3200.
TEST_F(WindowGlue, VisibleRectsGiveEachDisplaysShareOfTheRectangle)
{
    DisplayAdapters.resize(2);
    DisplayAdapters[0].current = {0, 0, 1920, 1080, 32, 60};
    DisplayAdapters[1].current = {1920, 0, 1280, 1024, 32, 60};
    std::vector<double> rects;
    EXPECT_EQ(Window_GetVisibleRects(100, 100, 500, 400, rects), 2);
    const std::vector<double> expected = {100, 100, 500, 400, 0, 0, 1920, 1080, 0, 0, 0, 0, 1920, 0, 3200, 1024};
    EXPECT_EQ(rects, expected);
    // This rectangle crosses the border at 1920: the first display shows 1800 to 1920, the second
    // 1920 to 2000, whose entries begin at index 8.
    Window_GetVisibleRects(1800, 0, 2000, 50, rects);
    EXPECT_EQ(rects[0], 1800.0);
    EXPECT_EQ(rects[2], 1920.0);
    EXPECT_EQ(rects[8], 1920.0);
    EXPECT_EQ(rects[10], 2000.0);
    DisplayAdapters.clear();
    // The vector still holds the last answer, so with no displays it has to be emptied and not
    // just left alone.
    EXPECT_EQ(Window_GetVisibleRects(0, 0, 1, 1, rects), 0);
    EXPECT_TRUE(rects.empty());
}

} // namespace
