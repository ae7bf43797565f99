// View following (borders, room clamp, speed limit), the view-port table
// and the views' scale, the back-buffer size for a room, and the GUI
// layer's scale and inverse.
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Host/Window/Window_Host.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Checks the arithmetic behind a frame's layout without drawing one, by setting up a small test
// world and global records and reading the numbers back. UpdateViews moves the following views,
// refills the view-port table and works out the views' scale; SizeWindowToRoom and
// ComputeGUIMatrices derive the screen size and the GUI transform. All of them work on shared
// state, so the fixture resets the device settings, window, frame record and view ports both
// before and after each test.
class FrameViews : public testing::Test
{
protected:
    void SetUp() override
    {
        // The 1920-pixel display width is the limit that the back-buffer test expects for a
        // 4000-pixel room.
        HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});
        DeviceSettings = DeviceSettingsRecord{};
        Window_Reset();
        Frame_Reset();
        Window_ClearViewPorts();
        world.AddObject(0);
        // With a 640-pixel view this leaves 0 to 360 as the range for the view's x.
        world.room.width = 1000;
        world.room.height = 1000;
        world.room.viewsEnabled = true;
    }
    void TearDown() override
    {
        Window_ClearViewPorts();
        DeviceSettings = DeviceSettingsRecord{};
        Window_Reset();
        Frame_Reset();
    }

    // View 0, visible, 640 x 480 at (viewX, 0), following object 0.
    RoomView& FollowingView(float viewX, int32_t border, int32_t speed = -1)
    {
        // The caller gets a reference into the room, so it sees the position that UpdateViews
        // writes. The position is set anew on each call, since a previous case has moved it.
        RoomView& view = world.room.views[0];
        view.visible = true;
        view.xView = viewX;
        view.wView = 640.0f;
        view.hView = 480.0f;
        view.hBorder = border;
        // A speed of -1 sets no limit: the view reaches its target in one update.
        view.hSpeed = speed;
        view.object = 0;
        return view;
    }

    test::TestWorld world;
};

TEST_F(FrameViews, AViewFollowsWithinBordersRoomAndSpeed)
{
    struct Case
    {
        const char* what;
        int32_t roomWidth;
        float viewX;
        int32_t border, speed;
        float instanceX;
        float expected;
    };
    // Left of the border the target is x - border, right of it x + border - 640. So 700 gives 700
    // + 32 - 640 = 92, while 10 gives -22, clamped to 0, and 990 gives 382, clamped to 1000 - 640
    // = 360. The first case expects 180, not 180.5, so the fraction is dropped. In the 500-pixel
    // room the right-edge clamp wins over the one at 0, giving 500 - 640 = -140. A speed of 4
    // turns a move from 0 towards 292 into 4.
    const Case cases[] = {
        {"a border of half the width keeps the instance centred", 1000, 0, 320, -1, 500.5f, 180},
        {"an instance left of the border moves the view left, clamped at 0", 1000, 100, 32, -1, 10, 0},
        {"an instance right of the border moves the view right", 1000, 0, 32, -1, 700, 92},
        {"an instance inside the borders leaves the view", 1000, 100, 32, -1, 400, 100},
        {"a view wider than the room ends at room width - view width", 500, 0, 32, -1, 100, -140},
        {"the speed limits the move towards the target", 1000, 0, 32, 4, 900, 4},
        {"the speed limits moves to the left too", 1000, 300, 32, 4, 10, 296},
        {"the room's right edge clamps the view", 1000, 0, 32, -1, 990, 360},
    };
    for (const Case& c : cases) {
        world.room.width = c.roomWidth;
        RoomView& view = FollowingView(c.viewX, c.border, c.speed);
        CInstance* instance = world.AddInstance(100001, 0);
        instance->x = c.instanceX;
        instance->y = 10;
        UpdateViews();
        EXPECT_FLOAT_EQ(view.xView, c.expected) << c.what;
        // Removed so that the next case can reuse the id and the view finds only that case's
        // instance of object 0.
        world.room.DeleteInstance(instance);
    }
}

TEST_F(FrameViews, AViewWithoutALiveInstanceStaysAndAnIdFollowsThatInstance)
{
    RoomView& view = FollowingView(50, 32);
    CInstance* gone = world.AddInstance(100001, 0);
    gone->x = 900;
    // The instance is still in the room when the view looks for it; the mark alone must rule it
    // out.
    gone->markedForDeletion = true;
    UpdateViews();
    EXPECT_FLOAT_EQ(view.xView, 50.0f) << "an object whose only instance is marked does not move the view";

    CInstance* second = world.AddInstance(100002, 0);
    second->x = 900;
    // The same field takes an object index or an instance id: 0 meant object 0, this value means
    // one particular instance.
    view.object = 100002;
    second->deactivated = true;
    UpdateViews();
    EXPECT_FLOAT_EQ(view.xView, 50.0f) << "a deactivated instance is not followed";
    second->deactivated = false;
    UpdateViews();
    // The result, 292, lies below the right-edge limit of 360, so no clamp hides a wrong target.
    EXPECT_FLOAT_EQ(view.xView, 900.0f + 32.0f - 640.0f);
}

TEST_F(FrameViews, VisibleViewsFillTheViewPortsAndScaleOntoTheApplicationSurface)
{
    Frame.ApplicationSurface.width = 1280;
    Frame.ApplicationSurface.height = 480;
    RoomView* views = world.room.views;
    views[0].visible = views[2].visible = true;
    // Together the two ports cover 640 x 240, so the 1280 x 480 application surface gives a scale
    // of 2 on both axes.
    views[0].xPort = 0, views[0].yPort = 0, views[0].wPort = 320, views[0].hPort = 240;
    views[2].xPort = 320, views[2].yPort = 0, views[2].wPort = 320, views[2].hPort = 240;
    views[2].xView = 64;
    views[2].surfaceId = 7;
    // Entry 5 belongs to a view that is not visible, so it shows whether old entries are dropped
    // and not merely overwritten.
    ViewPort_Set(5, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1); // left over from another frame
    UpdateViews();
    EXPECT_FLOAT_EQ(Frame.ViewScale.x, 2.0f);
    EXPECT_FLOAT_EQ(Frame.ViewScale.y, 2.0f);
    EXPECT_TRUE(ViewPortTable.entries[0].active);
    EXPECT_FALSE(ViewPortTable.entries[1].active);
    ASSERT_TRUE(ViewPortTable.entries[2].active);
    EXPECT_FALSE(ViewPortTable.entries[5].active);
    EXPECT_FLOAT_EQ(ViewPortTable.entries[2].portX, 320.0f);
    EXPECT_FLOAT_EQ(ViewPortTable.entries[2].viewX, 64.0f);
    EXPECT_EQ(ViewPortTable.entries[2].surfaceId, 7);

    // Views off: every entry goes, the scale is left alone.
    world.room.viewsEnabled = false;
    // Put back to its default so that an untouched scale reads 1 and not the 2 left from the first
    // update.
    Frame.ViewScale = ViewScaleRecord{};
    UpdateViews();
    EXPECT_FALSE(ViewPortTable.entries[0].active);
    EXPECT_FLOAT_EQ(Frame.ViewScale.x, 1.0f);

    // Ports without area give no scale rather than an infinite one.
    world.room.viewsEnabled = true;
    // Only the width becomes zero; the heights are still 240, yet both axes are expected to stay
    // at 1.
    views[0].wPort = views[2].wPort = 0;
    views[0].xPort = views[2].xPort = 0;
    UpdateViews();
    EXPECT_FLOAT_EQ(Frame.ViewScale.x, 1.0f);
    EXPECT_FLOAT_EQ(Frame.ViewScale.y, 1.0f);
}

TEST_F(FrameViews, TheBackBufferTakesTheRoomsPortsOrTheRoom)
{
    MainWindow.windowedWidth = 640;
    MainWindow.windowedHeight = 480;
    RoomView* views = world.room.views;
    views[0].visible = views[1].visible = true;
    // The ports' far edges count, not their sizes alone: 2 + 3 = 5 across and 1 + 4 = 5 down, both
    // raised to 8.
    views[0].xPort = 2, views[0].yPort = 1, views[0].wPort = 3, views[0].hPort = 4;
    views[1].xPort = 0, views[1].yPort = 0, views[1].wPort = 5, views[1].hPort = 2;
    SizeWindowToRoom();
    EXPECT_EQ(DeviceSettings.screenWidth, 8) << "ports smaller than 8 pixels give 8";
    EXPECT_EQ(DeviceSettings.screenHeight, 8);

    // The right edge is now 300 + 500 = 800 and the lowest edge 300; the small port of view 0 lies
    // within that.
    views[1].xPort = 300, views[1].wPort = 500, views[1].hPort = 300;
    SizeWindowToRoom();
    EXPECT_EQ(DeviceSettings.screenWidth, 800);
    EXPECT_EQ(DeviceSettings.screenHeight, 300);

    // Without views the room's own size is used, with the width cut from 4000 to the display's
    // 1920 and the height of 200 kept.
    world.room.viewsEnabled = false;
    world.room.width = 4000; // wider than the display
    world.room.height = 200;
    SizeWindowToRoom();
    EXPECT_EQ(DeviceSettings.screenWidth, 1920);
    EXPECT_EQ(DeviceSettings.screenHeight, 200);
}

TEST_F(FrameViews, TheGUIScalesOntoTheLetterboxAndItsInverseMapsBack)
{
    DeviceSettings.backBufferWidth = 1280;
    DeviceSettings.backBufferHeight = 800;
    GUIMatrices matrices;
    ComputeGUIMatrices(matrices);
    EXPECT_FLOAT_EQ(matrices.xScale, 1.0f) << "a GUI without a size is not scaled";
    // Offsets are measured from the centre of the window, so its left edge is at -1280 / 2 = -640.
    EXPECT_FLOAT_EQ(matrices.xOffset, -640.0f);

    Frame.GUISettings.width = 640;
    Frame.GUISettings.height = 400;
    ComputeGUIMatrices(matrices);
    EXPECT_FLOAT_EQ(matrices.xScale, 2.0f);
    EXPECT_FLOAT_EQ(matrices.yScale, 2.0f);
    // The window's right edge is the GUI's.
    const Matrix& inverse = matrices.inverse;
    // Indices count from 1, with the scale on the diagonal and the shift in row 4. At a scale of 2
    // the inverse takes window x 1280 to GUI x 640.
    EXPECT_FLOAT_EQ(1280.0f * inverse.At(1, 1) + inverse.At(4, 1), 640.0f);
    EXPECT_FLOAT_EQ(0.0f * inverse.At(2, 2) + inverse.At(4, 2), 0.0f);

    // With the keep-aspect letterbox a 640 x 480 surface shows 1066 pixels
    // wide: that is what the GUI width spreads over.
    DeviceSettings.keepAspect = true;
    Frame.ApplicationSurface.width = 640;
    Frame.ApplicationSurface.height = 480;
    ComputeGUIMatrices(matrices);
    // The letterbox width is cut to whole pixels first: 800 x 640 / 480 = 1066.67 becomes 1066,
    // and half of that gives the offset of -533.
    EXPECT_NEAR(matrices.xScale, 1066.0f / 640.0f, 1e-5);
    EXPECT_FLOAT_EQ(matrices.xOffset, -533.0f);

    // Maximised: the stored scale, the offset from the window's centre.
    Frame.GUISettings.maximise = true;
    Frame.GUISettings.xScale = 3.0f;
    Frame.GUISettings.xOffset = 10.0f;
    Frame.GUISettings.yOffset = GUI_OFFSET_NOT_GIVEN;
    ComputeGUIMatrices(matrices);
    EXPECT_FLOAT_EQ(matrices.xScale, 3.0f);
    // The stored offset is added to half the full back buffer, 10 - 640 = -630, even though the
    // letterbox setting is still on. The y offset that was not given ends up at -800 / 2 = -400.
    EXPECT_FLOAT_EQ(matrices.xOffset, -630.0f);
    EXPECT_FLOAT_EQ(matrices.yOffset, -400.0f);
}

} // namespace
