// Whole frames of a small room on a headless device: the draw events in
// their order, depths stacking in the picture, views into ports and into
// their own surfaces, the depth merge with particle systems, the
// unbalanced-surface error, the application surface's upkeep and its
// letterbox.
#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Variable_Builtin.h"
#include "GraphicsTestSupport.h"
#include "Platform/RuntimeHooks.h"
#include "RoomTestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a two-object game, loads it, runs real frames on a headless device and then reads back
// pixels, logged routine numbers or captured vertices. The fixture installs the frame-drawing
// services and resets the shared global records, so each test starts from the same state. A test
// shapes the game with MakeGame, enters the room, and calls Frame, during which the game's onCall
// handler draws or records for the routine that is running. Changes to the game description must
// come before Enter, which loads it; later changes go to CurrentRoom. The letterbox test loads no
// game and draws the application surface directly.
constexpr int32_t WIDTH = 64, HEIGHT = 48;
// The draw events in the order a frame runs them.
constexpr int32_t FRAME_EVENTS[] = {EVENT_DRAW_PRE,  EVENT_DRAW_BEGIN,     EVENT_DRAW_NORMAL, EVENT_DRAW_END,
                                    EVENT_DRAW_POST, EVENT_DRAW_GUI_BEGIN, EVENT_DRAW_GUI,    EVENT_DRAW_GUI_END};
constexpr int32_t EVENT_COUNT = 8;

// Pixels are compared as whole 32-bit values, so an expected colour needs its top alpha byte
// filled: 0x00FF00 becomes 0xFF00FF00.
uint32_t Opaque(uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

class FrameDrawing : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(WIDTH, HEIGHT);
        FrameDraw_InstallServices();
        // Points the step's room drawing at the full frame; TearDown hands it back to
        // DrawRoom_RunDrawEvents so that later tests do not inherit it.
        StepServices.drawRoom = DrawRoom;
        // The reset comes before the application surface gets its size, since it would otherwise
        // undo it.
        Frame_Reset();
        ::Frame.ApplicationSurface.width = WIDTH;
        ::Frame.ApplicationSurface.height = HEIGHT;
        BuiltinRunState_Reset();
        GR_Draw_Init();
        Window_SetColour(0x000000);
    }
    void TearDown() override
    {
        // One test fills these hooks with handlers that read this file's globals; emptying them
        // keeps later tests from calling into that list.
        ParticleDrawServices = ParticleDrawServicesRecord{};
        StepServices.drawRoom = DrawRoom_RunDrawEvents;
        RuntimeHooks.sizeWindowToRoom = NullRuntime_Nothing;
        SurfaceGUI = SurfaceGUIRecord{};
        GR_3D_SetMode(false);
        HeadlessRun::TearDown();
        Frame_Reset();
        BuiltinRunState_Reset();
    }

    // Objects 0 and 1 at depths 10 and -10, each with every draw event of
    // the frame: object n's event k runs routine n x 8 + k. The room holds
    // one instance of each, the shallower one first.
    void MakeGame(int32_t firstDepth = 10, int32_t secondDepth = -10)
    {
        game.objects.resize(2);
        for (int32_t n = 0; n < 2; ++n) {
            game.objects[n].name = n == 0 ? "obj_deep" : "obj_shallow";
            game.objects[n].depth = n == 0 ? firstDepth : secondDepth;
            // The numbers the handlers test for come from here: 2 is the deep object's normal draw
            // and 10 the shallow one's, 4 is the deep post-draw and 6 the deep GUI event.
            for (int32_t k = 0; k < EVENT_COUNT; ++k)
                game.objects[n].events.push_back({EVENT_DRAW, FRAME_EVENTS[k], n * EVENT_COUNT + k, ""});
        }
        writer::RoomRecord room;
        room.width = WIDTH;
        room.height = HEIGHT;
        // Room and drawing colours hold red in the low byte, while pixels read back hold it in
        // bits 16 to 23, so this 0x000080 is later expected as 0x800000.
        room.colour = 0x000080; // dark red
        room.clearDisplay = false;
        // With the shallow instance listed first, drawing in room order would put routine 8 before
        // routine 0 and fail the order test.
        room.instances = {{.object = 1, .id = 100002}, {.object = 0, .id = 100001}};
        game.rooms = {room};
    }

    // Returns void because the ASSERT macros leave the function with a plain return.
    void Enter()
    {
        ASSERT_TRUE(game.Load());
        StartRoom(0, true);
        ASSERT_NE(CurrentRoom, nullptr);
    }

    // Inside the fixture this name hides the global record Frame, which is why the tests write
    // ::Frame for the record.
    static void Frame()
    {
        Start_Frame();
        DrawRoom();
        End_Frame(false);
    }

    // Static, so that handlers without captures can call it. The drawing colour is global state
    // and stays set afterwards, so each call sets its own.
    static void FillRectangle(float x1, float y1, float x2, float y2, uint32_t colour)
    {
        GR_Draw_SetColour(colour);
        GR_Draw_Rectangle(x1, y1, x2, y2, 0);
    }

    // The routine numbers logged, in order.
    static std::vector<int> Routines()
    {
        // The log is shared by all frames run so far, so a test that checks exact order or counts
        // reads it after a single frame.
        std::vector<int> routines;
        for (const test::LoggedCall& call : test::RoomTestGame::log)
            routines.push_back(call.routine);
        return routines;
    }

    test::RoomTestGame game;
};

TEST_F(FrameDrawing, TheDrawEventsRunInFrameOrderAndDeeperInstancesLieBelow)
{
    MakeGame();
    // The rectangles leave one sample point for each case: (10, 10) lies in the deep one alone,
    // (30, 30) where both overlap, (50, 5) in neither, and (61, 1) in the GUI rectangle alone.
    game.onCall = [](int routine, CInstance*) {
        if (routine == 2) // the deep instance's draw
            FillRectangle(0, 0, 40, 40, 0x00FF00);
        if (routine == EVENT_COUNT + 2) // the shallow one's
            FillRectangle(20, 20, 63, 47, 0xFF0000);
        if (routine == 6) // the GUI event, in window pixels
            FillRectangle(60, 0, 63, 3, 0xFFFFFF);
    };
    Enter();
    Frame();

    std::vector<int> expected;
    // Gives 0, 8, 1, 9 and so on up to 7, 15: both instances finish one event before the next
    // event begins.
    for (int k = 0; k < EVENT_COUNT; ++k) {
        expected.push_back(k);
        expected.push_back(EVENT_COUNT + k);
    }
    EXPECT_EQ(Routines(), expected) << "each event for the deep instance first, then the shallow one";
    EXPECT_EQ(gfxtest::BackBufferPixel(10, 10), Opaque(0x00FF00));
    // The shallow rectangle was drawn with 0xFF0000, which is blue with red in the low byte, and
    // so reads back as 0x0000FF.
    EXPECT_EQ(gfxtest::BackBufferPixel(30, 30), Opaque(0x0000FF)) << "the shallow instance is drawn on top";
    EXPECT_EQ(gfxtest::BackBufferPixel(50, 5), Opaque(0x800000)) << "the room's colour clears the view";
    EXPECT_EQ(gfxtest::BackBufferPixel(61, 1), Opaque(0xFFFFFF)) << "the GUI layer lies above the room";
    EXPECT_TRUE(Surface_Exists(BuiltinRunState.applicationSurface));
    EXPECT_EQ(BuiltinRunState.viewCurrent, 0);
}

TEST_F(FrameDrawing, ViewsDrawIntoTheirPortsOrTheirOwnSurfaces)
{
    MakeGame();
    std::vector<int32_t> viewsSeen;
    // The draw event runs once for each visible view, so the same rectangle is issued three times
    // and each view's area decides whether it shows.
    game.onCall = [&](int routine, CInstance*) {
        if (routine == 2) {
            viewsSeen.push_back(BuiltinRunState.viewCurrent);
            FillRectangle(0, 0, 7, 7, 0x00FF00); // the room's top-left corner
        }
    };
    Enter();
    CRoom& room = *CurrentRoom;
    // Set on the live room, because the game data was already read by Enter.
    room.viewsEnabled = true;
    room.showColour = true;
    // View 0 shows the room's left half in the left port, view 2 the room's
    // right half (where nothing is drawn) in the right port, view 3 the
    // left half into a surface of its own.
    room.views[0] = RoomView{.visible = true,
                             .xView = 0,
                             .yView = 0,
                             .wView = 32,
                             .hView = 48,
                             .xPort = 0,
                             .yPort = 0,
                             .wPort = 32,
                             .hPort = 48};
    // The view covers room x from 32 to 63, so the rectangle ending at x 7 stays outside it and
    // its port should keep the room's colour.
    room.views[2] = RoomView{.visible = true,
                             .xView = 32,
                             .yView = 0,
                             .wView = 32,
                             .hView = 48,
                             .xPort = 32,
                             .yPort = 0,
                             .wPort = 32,
                             .hPort = 48};
    // As large as view 3's area, so a room pixel lands on the surface pixel with the same
    // coordinates.
    const int32_t surface = Surface_Create(32, 48);
    ASSERT_GE(surface, 0);
    // The port is deliberately the same as view 2's. If the view ignored its surface, the green
    // corner would appear at back-buffer x 32 + 3 = 35, which is checked below.
    room.views[3] = RoomView{.visible = true,
                             .xView = 0,
                             .yView = 0,
                             .wView = 32,
                             .hView = 48,
                             .xPort = 32,
                             .yPort = 0,
                             .wPort = 32,
                             .hPort = 48,
                             .surfaceId = surface};
    Frame();

    // View 1 was never made visible, so it is skipped and viewCurrent goes straight from 0 to 2.
    EXPECT_EQ(viewsSeen, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(BuiltinRunState.viewCurrent, 0);
    EXPECT_EQ(gfxtest::BackBufferPixel(3, 3), Opaque(0x00FF00));
    EXPECT_EQ(gfxtest::BackBufferPixel(35, 3), Opaque(0x800000)) << "view 3 went into its surface, not its port";
    std::unique_ptr<TBitmap> drawn = Surface_GetBitmap(surface, 0, 0, 32, 48);
    ASSERT_NE(drawn, nullptr);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    drawn->GetScanLine(3, &row, &stride);
    ASSERT_NE(row, nullptr);
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + 3 * 4, 4);
    // The alpha bits are forced on first, so only the colour in the surface is checked, not its
    // alpha.
    EXPECT_EQ(pixel | 0xFF000000u, Opaque(0x00FF00));
    // A view with its own surface still takes up its view-port entry.
    EXPECT_TRUE(ViewPortTable.entries[3].active);
}

// The particle systems' depths of the stand-in below, deepest first, and
// what drew, in order.
std::vector<double> g_particleDepths;
// At file scope so that handlers without captures can reach it. It outlives a test, which is why
// the test clears it before use.
std::vector<std::string> g_drawn;

TEST_F(FrameDrawing, ParticleSystemsMergeWithInstancesByDepth)
{
    MakeGame(0, -10);
    game.onCall = [](int routine, CInstance* self) {
        // The remainder is 2 for both routine 2 and routine 10, so the normal draw of either
        // object is recorded.
        if (routine % EVENT_COUNT == 2)
            g_drawn.push_back("instance " + std::to_string(static_cast<int>(self->depth)) + " at " +
                              std::to_string(static_cast<int>(Render.Render3DSettings.depth)));
    };
    g_particleDepths = {20000, 0, -5};
    g_drawn.clear();
    ParticleDrawServices.firstDepth = [] { return g_particleDepths.front(); };
    ParticleDrawServices.nextDepth = [](double depth) {
        // The list runs from deepest to shallowest, so the first smaller value is the nearest one:
        // after 20000 comes 0, then -5. The strict comparison keeps the walk from returning the
        // same depth again; after -5 the very low value means nothing is left.
        for (double next : g_particleDepths)
            if (next < depth)
                return next;
        return -1000000000.0;
    };
    ParticleDrawServices.drawAtDepth = [](double depth) {
        g_drawn.push_back("particles " + std::to_string(static_cast<int>(depth)) + " at " +
                          std::to_string(static_cast<int>(Render.Render3DSettings.depth)));
    };
    Enter();
    GR_3D_SetMode(true);
    Frame();
    // At equal depth 0 the instance goes before the particles. The system at 20000 is still passed
    // its own depth, but the render depth reads 11000 while it draws.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"particles 20000 at 11000", "instance 0 at 0", "particles 0 at 0",
                                                 "particles -5 at -5", "instance -10 at -10"}));
    EXPECT_TRUE(Render.Render3DSettings.mode3D) << "3D mode comes back after the GUI layer";
}

TEST_F(FrameDrawing, TheClearDisplayFlagClearsJustBeforeThePreDrawOrElseThePostDraw)
{
    // What the back buffer held at the first pre-draw and at the first
    // post-draw event of the frame.
    uint32_t atPreDraw = 0, atPostDraw = 0;
    MakeGame();
    // The first event is the pre-draw one. The others keep their routine numbers, which are stored
    // with each event, so 4 is still the post-draw.
    game.objects[0].events.erase(game.objects[0].events.begin()); // the deep one has no pre-draw
    game.rooms[0].clearDisplay = true;
    game.onCall = [&](int routine, CInstance*) {
        if (routine == EVENT_COUNT) // the shallow instance's pre-draw
            atPreDraw = gfxtest::BackBufferPixel(0, 0);
        if (routine == 4) // the deep instance's post-draw
            atPostDraw = gfxtest::BackBufferPixel(0, 0);
    };
    Enter();
    Window_SetColour(0x00FF00);
    // The steps of Frame are written out here so that the red clear can go between the frame's
    // start and the room's drawing; a probe that ran before the display clear would see red.
    Start_Frame();
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, GR_CLEAR_COLOUR); // red left over
    DrawRoom();
    End_Frame(false);
    EXPECT_EQ(atPreDraw, Opaque(0x00FF00)) << "cleared just before the pre-draw event";

    // Without pre-draw events the clear waits for the post-draw events.
    game.onCall = [&](int routine, CInstance*) {
        if (routine == 4)
            atPostDraw = gfxtest::BackBufferPixel(0, 0);
    };
    // This instance held the last pre-draw event, so the next frame has none and must clear at its
    // other place.
    CurrentRoom->DeleteInstance(Instance_Find(100002));
    Start_Frame();
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, GR_CLEAR_COLOUR);
    DrawRoom();
    End_Frame(false);
    EXPECT_EQ(atPostDraw, Opaque(0x00FF00)) << "cleared just before the post-draw event";
}

TEST_F(FrameDrawing, ASurfaceLeftSetEndsTheFrameBeforeTheGUILayer)
{
    MakeGame();
    const int32_t surface = Surface_Create(8, 8);
    // The target is set in the deep instance's draw and never reset, so the stack is still
    // unbalanced when the views have been drawn.
    game.onCall = [&](int routine, CInstance*) {
        if (routine == 2)
            Surface_SetTarget(0, surface);
    };
    Enter();
    Frame();
    const std::vector<int> routines = Routines();
    EXPECT_EQ(std::count(routines.begin(), routines.end(), 4), 0) << "no post-draw";
    EXPECT_EQ(std::count(routines.begin(), routines.end(), 6), 0) << "no GUI layer";
    ASSERT_NE(ScriptError.ErrorLastText, nullptr);
    EXPECT_STREQ(ScriptError.ErrorLastText,
                 "Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
    // Ending early must still put the current view back to 0.
    EXPECT_EQ(BuiltinRunState.viewCurrent, 0);
}

TEST_F(FrameDrawing, TheApplicationSurfaceGoesWhenSwitchedOffAndComesBackAtItsSize)
{
    MakeGame();
    Enter();
    Frame();
    const int32_t first = BuiltinRunState.applicationSurface;
    ASSERT_TRUE(Surface_Exists(first));
    EXPECT_EQ(MainWindow.windowedWidth, WIDTH);

    ::Frame.ApplicationSurface.enabled = false;
    // The flag alone frees nothing; the surface goes during the next frame.
    Frame();
    EXPECT_FALSE(Surface_Exists(first));
    EXPECT_EQ(BuiltinRunState.applicationSurface, APPLICATION_SURFACE_NOT_CREATED);
    EXPECT_FALSE(::Frame.ApplicationSurface.enabledLastFrame);
    // While the surface is off, its recorded size follows the back buffer.
    EXPECT_EQ(::Frame.ApplicationSurface.width, DeviceSettings.backBufferWidth);

    ::Frame.ApplicationSurface.enabled = true;
    ::Frame.ApplicationSurface.reEnableWidth = 32;
    ::Frame.ApplicationSurface.reEnableHeight = 24;
    Frame();
    EXPECT_TRUE(Surface_Exists(BuiltinRunState.applicationSurface));
    EXPECT_EQ(Surface_GetWidth(BuiltinRunState.applicationSurface), 32);

    // A resize asked for by a script is carried out by the next frame.
    ::Frame.ApplicationSurface.resizePending = true;
    ::Frame.ApplicationSurface.newWidth = 16;
    ::Frame.ApplicationSurface.newHeight = 12;
    Frame();
    // The request is cleared once carried out, so it does not repeat each frame.
    EXPECT_FALSE(::Frame.ApplicationSurface.resizePending);
    EXPECT_EQ(Surface_GetWidth(BuiltinRunState.applicationSurface), 16);
    EXPECT_EQ(Surface_GetHeight(BuiltinRunState.applicationSurface), 12);
}

TEST_F(FrameDrawing, TheApplicationSurfaceIsLetterboxedToItsAspect)
{
    ::Frame.ApplicationSurface.width = 640;
    ::Frame.ApplicationSurface.height = 480;
    BuiltinRunState.applicationSurface = Surface_Create(640, 480);
    std::vector<BatchReservation> captured;
    Start_Frame();
    // Captures the vertices instead of reading pixels, because the 1280 x 800 target is far larger
    // than the 64 x 48 window.
    GR_Batch_Capture(&captured);
    DrawApplicationSurface(0, 0, 1280, 800, true, false);
    // Capturing stops before the frame ends, so later drawing cannot add to the list or write to
    // it after it is gone.
    GR_Batch_Capture(nullptr);
    End_Frame(false);
    ASSERT_EQ(captured.size(), 1u);
    const auto* vertices = reinterpret_cast<const VertexPosColourUV*>(captured[0].bytes.data());
    // The limits start far outside any expected position, so the first vertex replaces all four.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int i = 0; i < captured[0].count; ++i) {
        left = std::min(left, vertices[i].x);
        right = std::max(right, vertices[i].x);
        top = std::min(top, vertices[i].y);
        bottom = std::max(bottom, vertices[i].y);
    }
    // A 4:3 surface in 1280 x 800 is limited by the height: 800 x 640 / 480 = 1066.67 wide,
    // leaving (1280 - 1066.67) / 2 = 106.67 on each side. The tolerance covers the rounded
    // figures.
    EXPECT_NEAR(left, 106.67f, 0.01f);
    EXPECT_NEAR(right - left, 1066.67f, 0.01f);
    EXPECT_FLOAT_EQ(top, 0.0f);
    EXPECT_FLOAT_EQ(bottom, 800.0f);
}

} // namespace
