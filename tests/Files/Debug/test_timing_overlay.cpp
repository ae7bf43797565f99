// The timing overlay: markers, the frame-rate figures, the panel's taps and
// what it draws, read from the batch's captured reservations (no device),
// and once from a headless device's back buffer.
#include "Files/Debug/Debug_TimingOverlay.h"
#include "Files/Font/Maker/Font_DebugData.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_DebugOverlay.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/IO/IO_Input.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include "DebugTestClock.h"
#include "GraphicsTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace debugtest {
// Blocks handed out by the program's operator new (test_main.cpp).
long Allocations();
} // namespace debugtest

namespace {

using debugtest::Clock;

// With all channels equal, the exchange of red and blue leaves this colour as it is, so it can be
// compared directly.
constexpr uint32_t WHITE = 0xFFFFFFFF;

// Runs the overlay without a device: the batch copies what would be drawn into captured, and the
// tests read the vertices from there. Frame() is the path most tests take, and the taps go through
// it too. The windowed size is fixed because the positions of cells, bars and buttons depend on
// it.
class TimingOverlay : public testing::Test
{
protected:
    void SetUp() override
    {
        savedFlags = RunSettings.DebugFlags;
        Window_Reset();
        RunSettings.DebugFlags = 0;
        MainWindow.windowedWidth = 640;
        MainWindow.windowedHeight = 480;
        Debug_Reset();
        // From here on the batch holds a pointer to the fixture's vector, so TearDown has to take
        // it away before the vector is destroyed.
        GR_Batch_Capture(&captured);
    }
    void TearDown() override
    {
        GR_Batch_Capture(nullptr);
        RunSettings.DebugFlags = savedFlags;
        Window_Reset();
        Input_Reset();
        Debug_Reset();
    }

    // One device frame of `micros` microseconds.
    static void Frame(uint64_t micros)
    {
        // The order matters: the start opens the frame's marker, the time passes inside it, and
        // what TimingBar_EndFrame() returns is handed to the drawing.
        TimingBar_FrameStart();
        Clock::Advance(micros);
        DebugOverlay_EndFrame(TimingBar_EndFrame());
    }

    // A release of button 1 at (x, y) handled by one frame.
    void Tap(int32_t x, int32_t y)
    {
        LiveInput.mouseX[0] = x;
        LiveInput.mouseY[0] = y;
        LiveInput.buttonReleased[0][0] = 1;
        Frame(1000);
        // Cleared after its one frame, or the next frame would handle the same release again.
        LiveInput.buttonReleased[0][0] = 0;
    }

    // Taps the centre of each cell of a sequence (640 x 480 window).
    void TapSequence(const uint32_t* cells, size_t n)
    {
        // A cell holds its column in the low byte and its row in the next one, on a grid of 64 by
        // 48 pixels. The value 0x0201 is column 1 and row 2, so the tap lands at 1 * 64 + 32 = 96
        // and 2 * 48 + 24 = 120.
        for (size_t i = 0; i < n; ++i)
            Tap(static_cast<int32_t>((cells[i] & 0xFF) * 64 + 32),
                static_cast<int32_t>(((cells[i] >> 8) & 0xFF) * 48 + 24));
    }

    // Textured reservations (text) captured so far.
    size_t TextReservations() const
    {
        size_t n = 0;
        // In these captures the bars, ticks and panels have no texture coordinates, so the vertex
        // format alone singles out the text.
        for (const BatchReservation& r : captured)
            n += r.format == VERTEX_POS_COLOUR_UV ? 1 : 0;
        return n;
    }

    Clock clock;
    test::ConsoleCapture consoles;
    std::vector<BatchReservation> captured;
    uint32_t savedFlags = 0;
};

TEST_F(TimingOverlay, MarkersPastTheArrayOrTheStackAreIgnoredAndCounted)
{
    TimingBar_FrameStart(); // "Total" is the first
    // The loop opens TIMING_BAR_MAX markers, and with "Total" already in the array the last of
    // them finds no room.
    for (int32_t i = 1; i < TIMING_BAR_MAX + 1; ++i) {
        TimingBar_Begin(0xFF00FF00, "Update");
        TimingBar_End();
    }
    EXPECT_EQ(TimingBar_Count(), TIMING_BAR_MAX);
    EXPECT_EQ(TimingBar_Ignored(), 1) << "the 1,025th";
    DebugOverlay_EndFrame(TimingBar_EndFrame());

    TimingBar_FrameStart();
    // Opens TIMING_BAR_DEPTH + 4 markers without closing them. Together with "Total" that is 5
    // more than the stack holds.
    for (int32_t i = 1; i < TIMING_BAR_DEPTH + 5; ++i)
        TimingBar_Begin(0xFF0000FF, "Draw");
    EXPECT_EQ(TimingBar_Count(), TIMING_BAR_DEPTH);
    // The ignored count runs on from the frame before, 1 + 5, while the marker count began again
    // with the new frame.
    EXPECT_EQ(TimingBar_Ignored(), 1 + 5);
    for (int32_t i = 0; i < TIMING_BAR_DEPTH + 10; ++i)
        TimingBar_End(); // more ends than opens are harmless
    DebugOverlay_EndFrame(TimingBar_EndFrame());
}

TEST_F(TimingOverlay, AShortRunLogsTheStartingStatistics)
{
    // The frames alternate between 100 and 25 fps, but none of the first 101 enters the
    // statistics. The log therefore shows the starting values: the largest int as minimum, the
    // smallest as maximum, and an average of 30.
    for (int32_t i = 0; i < 101; ++i)
        Frame(i % 2 == 0 ? 10000 : 40000);
    PrintFPSStats();
    const std::string hyphens(63, '-');
    EXPECT_EQ(consoles.debug.text,
              hyphens + "\nminFPS, maxFPS, avgFPS\n2147483647, -2147483648, 30\n" + hyphens + "\n");
}

TEST_F(TimingOverlay, AfterTheFirst101FramesEachFrameCounts)
{
    // These frames run at 1,000 fps, so if even one were counted the maximum below could not be
    // 100.
    for (int32_t i = 0; i < 101; ++i)
        Frame(1000);
    Frame(10000); // 100 fps: average (30 + 100) / 2
    Frame(40000); // 25 fps: average (65 + 25) / 2
    EXPECT_EQ(Debug.FrameStats.minimum, 25);
    EXPECT_EQ(Debug.FrameStats.maximum, 100);
    // Each new frame is averaged with the running value in whole numbers: (30 + 100) / 2 = 65,
    // then (65 + 25) / 2 = 45.
    EXPECT_EQ(Debug.FrameStats.average, 45);
}

TEST_F(TimingOverlay, WithTheFlagsOffNothingIsDrawnButFpsRealChanges)
{
    Frame(20000);
    // One million microseconds divided by the frame's 20,000 gives 50, and by 25,000 gives 40.
    EXPECT_FLOAT_EQ(BuiltinRunState.lastFrameRate, 50.0f);
    Frame(25000);
    EXPECT_FLOAT_EQ(BuiltinRunState.lastFrameRate, 40.0f);
    EXPECT_TRUE(captured.empty());
}

TEST_F(TimingOverlay, ThePresentOfThePreviousFrameCountsInTheFrameTime)
{
    const uint64_t saved = DeviceSettings.presentTime;
    // The 5,000 of the last present and the 15,000 of this frame make 20,000 microseconds, which
    // is 50 fps.
    DeviceSettings.presentTime = 5000;
    Frame(15000);
    DeviceSettings.presentTime = saved;
    EXPECT_FLOAT_EQ(BuiltinRunState.lastFrameRate, 50.0f);
}

TEST_F(TimingOverlay, TheBarsAreCapturedAcrossTheWindowWidth)
{
    RunSettings.DebugFlags = DEBUG_FLAG_TIMING_OVERLAY;
    const int32_t w = Window_GetWindowedWidth();
    // "Total" opens at 0, "Update" runs from 16,666 to 33,333, and the frame ends at 50,000.
    TimingBar_FrameStart();
    Clock::Advance(16666);
    TimingBar_Begin(0xFF0000FF, "Update"); // red in engine order
    Clock::Advance(16667);
    TimingBar_End();
    Clock::Advance(16667);
    DebugOverlay_EndFrame(TimingBar_EndFrame());

    ASSERT_GE(captured.size(), 2u);
    const BatchReservation& bars = captured[0];
    ASSERT_EQ(bars.type, GFX_PT_TRIANGLELIST);
    // Two bars, each a rectangle of two triangles with 6 vertices. The first 6 belong to "Total"
    // and the next 6 to "Update".
    ASSERT_EQ(bars.count, 12);
    const auto* v = reinterpret_cast<const VertexPosColour*>(bars.bytes.data());
    // Turns microseconds into pixels, so that a bar TIMING_BAR_SCALE long would fill the window's
    // width.
    const float scale = static_cast<float>(w) / TIMING_BAR_SCALE;
    EXPECT_FLOAT_EQ(v[0].x, 0.0f); // "Total" from the frame start
    EXPECT_NEAR(v[1].x, 50000 * scale, 0.01);
    EXPECT_EQ(v[0].colour, 0xFF800000u) << "red and blue exchanged";
    EXPECT_NEAR(v[6].x, 16666 * scale, 0.01);
    EXPECT_NEAR(v[7].x, 33333 * scale, 0.01);
    // The marker's 0xFF0000FF has red in the low byte; the vertex carries it as 0xFFFF0000.
    EXPECT_EQ(v[6].colour, 0xFFFF0000u);
    EXPECT_EQ(v[6].y, 10.0f);
    EXPECT_EQ(v[8].y, 20.0f);
    EXPECT_EQ(v[6].z, 0.5f);

    const BatchReservation& ticks = captured[1];
    ASSERT_EQ(ticks.type, GFX_PT_LINELIST);
    // Five vertical ticks with two ends each, at the window's edges and quarters. For a width of
    // 640 they stand at 0, 160, 320, 480 and 640.
    ASSERT_EQ(ticks.count, 10);
    const auto* t = reinterpret_cast<const VertexPosColour*>(ticks.bytes.data());
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(t[i * 2].x, static_cast<float>(i * (w / 4)));
        EXPECT_EQ(t[i * 2].y, 8.0f);
        EXPECT_EQ(t[i * 2 + 1].y, 20.0f);
        EXPECT_EQ(t[i * 2].colour, WHITE);
    }
    EXPECT_EQ(TextReservations(), 5u) << "the counter, four times outlined and once on top";
}

TEST_F(TimingOverlay, TheBarsWaitWhileTheDebuggerHoldsTheGame)
{
    RunSettings.DebugFlags = DEBUG_FLAG_TIMING_OVERLAY;
    MainLoop.DebuggerPaused = true;
    Frame(1000);
    MainLoop.DebuggerPaused = false;
    // Bars and ticks are captured without texture coordinates, so finding only text here means
    // that neither was drawn.
    for (const BatchReservation& r : captured)
        EXPECT_EQ(r.format, VERTEX_POS_COLOUR_UV) << "only the counter's text";
    EXPECT_EQ(TextReservations(), 5u);
}

TEST_F(TimingOverlay, AudioDebugReplacesTheWordAndTheCounterGoes)
{
    RunSettings.DebugFlags = DEBUG_FLAG_TIMING_OVERLAY | DEBUG_FLAG_PANEL;
    DebugOverlay_SetAudioDebug(true);
    // Switching audio debugging on replaces the whole flags word, so the overlay and panel bits
    // set above are gone.
    EXPECT_EQ(RunSettings.DebugFlags, DEBUG_FLAG_AUDIO);
    int32_t audioDrawn = 0;
    static int32_t* counter = nullptr;
    counter = &audioDrawn;
    // The lambda captures nothing and reaches the count through the static pointer. The hook is
    // put back right after the frame, while audioDrawn still exists.
    DebugOverlayHooks.drawAudio = [] { ++*counter; };
    Frame(1000);
    DebugOverlayHooks.drawAudio = NullDebugOverlay_Draw;
    EXPECT_EQ(audioDrawn, 1);
    EXPECT_TRUE(captured.empty());
    DebugOverlay_SetAudioDebug(false);
    EXPECT_EQ(RunSettings.DebugFlags, 0u);
    DebugOverlay_SetSyncGroupDebug(3);
    EXPECT_EQ(RunSettings.DebugFlags, DEBUG_FLAG_SYNC_GROUPS);
    // A group number such as 3 sets the flag, and -1 clears it again.
    DebugOverlay_SetSyncGroupDebug(-1);
    EXPECT_EQ(RunSettings.DebugFlags, 0u);
}

TEST_F(TimingOverlay, TheTapSequencesOpenThePanelAndItsMenuAndCloseHidesBoth)
{
    const DebugOverlaySettingsRecord& s = Debug.DebugOverlaySettings;
    // Six right taps advance the progress to 6 but do not open the panel yet.
    TapSequence(s.panelSequence, 6);
    EXPECT_EQ(DebugOverlay_TapProgress(), 6);
    // This is the cell in column 9 and row 9. A wrong cell throws the progress away, so the whole
    // sequence has to be tapped again from its first cell.
    Tap(639, 479); // off the sequence: starts again
    EXPECT_EQ(DebugOverlay_TapProgress(), 0);
    EXPECT_EQ(RunSettings.DebugFlags & DEBUG_FLAG_PANEL, 0u);
    TapSequence(s.panelSequence, std::size(s.panelSequence));
    EXPECT_EQ(RunSettings.DebugFlags, DEBUG_FLAG_PANEL);
    // The menu has a sequence of its own, tapped here with the panel already open.
    TapSequence(s.menuSequence, std::size(s.menuSequence));
    EXPECT_EQ(RunSettings.DebugFlags, DEBUG_FLAG_PANEL | DEBUG_FLAG_MENU);

    // A tap on a switch turns its flag on and leaves the other flags alone.
    Tap(20, 15); // "FPS : OFF"
    EXPECT_EQ(RunSettings.DebugFlags, DEBUG_FLAG_PANEL | DEBUG_FLAG_MENU | DEBUG_FLAG_TIMING_OVERLAY);
    Tap(20, 35); // "AUDIO : OFF"
    EXPECT_EQ(RunSettings.DebugFlags,
              DEBUG_FLAG_PANEL | DEBUG_FLAG_MENU | DEBUG_FLAG_TIMING_OVERLAY | DEBUG_FLAG_AUDIO);

    Tap(640 - 50, 88); // "CLOSE"
    // Closing clears the bits of the panel and the menu only; the two switches set from the menu
    // stay on.
    EXPECT_EQ(RunSettings.DebugFlags, DEBUG_FLAG_TIMING_OVERLAY | DEBUG_FLAG_AUDIO);
}

TEST_F(TimingOverlay, ThePanelShowsTheBannerAndTheSwitches)
{
    RunSettings.DebugFlags = DEBUG_FLAG_PANEL | DEBUG_FLAG_MENU;
    Frame(1000);
    ASSERT_FALSE(captured.empty());
    const BatchReservation& band = captured[0];
    EXPECT_EQ(band.type, GFX_PT_TRIANGLESTRIP);
    const auto* v = reinterpret_cast<const VertexPosColour*>(band.bytes.data());
    // Vertex 3 of the strip is the corner opposite vertex 0, so it gives the band's full width and
    // its height of 100.
    EXPECT_EQ(v[3].x, static_cast<float>(Window_GetWindowedWidth()));
    EXPECT_EQ(v[3].y, 100.0f);
    EXPECT_EQ(v[0].colour, 0xC0000000u);
    // Banner, "CLOSE" and the two switches (no game header here).
    EXPECT_EQ(TextReservations(), 4u);
}

TEST_F(TimingOverlay, TextStopsAtTheTableAndTabsGoToTheNextStop)
{
    // A glyph's entry holds its place in the font texture in the first two bytes and its width in
    // the third.
    const uint8_t* a = DebugFontGlyphs['A' - DEBUG_FONT_FIRST];
    // The literal is split before the last A because A is a hex digit and would otherwise be read
    // as part of the \xFF escape. Code 0x89 is 137, the first one past the table, so only the
    // three letters count.
    EXPECT_EQ(DebugOverlay_TextWidth("AA\x89\xFF"
                                     "A",
                                     -1),
              3 * a[2])
        << "codes above 136 have no width";
    // The last argument limits how many characters are measured; -1 takes the whole string.
    EXPECT_EQ(DebugOverlay_TextWidth("AAAA", 2), 2 * a[2]);
    // The return value is the width drawn, here doubled by the horizontal scale of 2.
    EXPECT_EQ(DebugOverlay_DrawText(0, 0, 2.0f, 1.0f, WHITE, "A\xC0", -1), 2.0f * a[2]);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].count, 6) << "the skipped character's room is given back";
    const auto* q = reinterpret_cast<const VertexPosColourUV*>(captured[0].bytes.data());
    EXPECT_EQ(q[1].x, 2.0f * a[2]);
    EXPECT_EQ(q[0].z, 0.7f);
    // Texture coordinates are the glyph's position divided by the font texture's size, 256 by 128.
    EXPECT_FLOAT_EQ(q[0].u, a[0] / 256.0f);
    EXPECT_FLOAT_EQ(q[0].v, a[1] / 128.0f);
    captured.clear();
    // Starting at x = 10, the tab moves on to the stop at 64, which is 54 pixels, and the letter's
    // width is added to that.
    EXPECT_EQ(DebugOverlay_DrawText(10, 0, 1.0f, 1.0f, WHITE, "\tA", -1), 64.0f - 10.0f + a[2]);
}

TEST_F(TimingOverlay, OutlinedTextIsDrawnFourTimesAroundThenOnTop)
{
    const uint8_t* a = DebugFontGlyphs['A' - DEBUG_FONT_FIRST];
    // The outline reaches one pixel out on either side, which makes the result 2 wider than the
    // letter.
    EXPECT_EQ(DebugOverlay_PrintOutlined(5, 5, 0xFF000000, 0xFF0000FF, "%s", "A"), a[2] + 2.0f);
    ASSERT_EQ(captured.size(), 5u);
    // The outline passes go to the four diagonal neighbours of (5, 5), and the text itself comes
    // last so that it covers them.
    const float expected[5][2] = {{4, 4}, {6, 4}, {4, 6}, {6, 6}, {5, 5}};
    for (size_t i = 0; i < 5; ++i) {
        const auto* q = reinterpret_cast<const VertexPosColourUV*>(captured[i].bytes.data());
        EXPECT_EQ(q[0].x, expected[i][0]);
        EXPECT_EQ(q[0].y, expected[i][1]);
        EXPECT_EQ(q[0].colour, i < 4 ? 0xFF000000u : 0xFFFF0000u);
    }
    captured.clear();
    // Text is never a format.
    DebugOverlay_Print(0, 0, WHITE, "%s", "%d%s%n");
    ASSERT_EQ(captured.size(), 1u);
    // The six characters of the argument are drawn as they stand, with 6 vertices each.
    EXPECT_EQ(captured[0].count, 6 * 6);
}

// The counter on a real (headless) device, read back; and no allocation
// over 100 frames with the bars and the text on.
class TimingOverlayDevice : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        savedFlags = RunSettings.DebugFlags;
        Debug_Reset();
        // With this hook in place End_Frame draws the overlay itself, so the tests below only open
        // and close frames. TearDown puts the empty record back so later tests draw no overlay.
        FrameOverlayServices.draw = DebugOverlay_EndFrame;
        StartGraphics(160, 120);
    }
    void TearDown() override
    {
        FrameOverlayServices = FrameOverlayServicesRecord{};
        RunSettings.DebugFlags = savedFlags;
        HeadlessRun::TearDown();
    }
    static void DeviceFrame(uint64_t micros)
    {
        ASSERT_TRUE(Start_Frame());
        // The grey is darker than the white limit and brighter than the black one used below, so
        // an untouched pixel counts as neither.
        GR_D3D_Clear(0xFF404040, 1.0f, 0, GR_CLEAR_COLOUR);
        // The time has to pass inside the frame, since the counter is worked out from the frame's
        // length.
        Clock::Advance(micros);
        ASSERT_TRUE(End_Frame(false));
    }
    Clock clock;
    uint32_t savedFlags = 0;
};

TEST_F(TimingOverlayDevice, TheCountersDigitsAreReadBack)
{
    RunSettings.DebugFlags = DEBUG_FLAG_TIMING_OVERLAY;
    DeviceFrame(20000); // 50 fps
    // Rows 0 to 7 hold only the counter's text (the bars start at row 8).
    const int32_t width = DebugOverlay_TextWidth("50fps", -1);
    int32_t white = 0, black = 0, right = 0;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 140; ++x) {
            const uint32_t p = gfxtest::BackBufferPixel(x, y) & 0xFFFFFF;
            // One pixel more than the text's width is included for the outline on the right.
            if (x <= width + 1) {
                // The three channels are tested against a limit rather than an exact value, so the
                // order of red and blue makes no difference.
                white += (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p >> 16) > 0xC0 ? 1 : 0;
                black += (p & 0xFF) < 0x20 && ((p >> 8) & 0xFF) < 0x20 && (p >> 16) < 0x20 ? 1 : 0;
            } else if (x > 64 && x < 128) {
                right += p != 0x404040 ? 1 : 0; // "(0)(n)" after the tabs
            }
        }
    }
    // The limits only ask for a fair number of pixels, so the test does not depend on the exact
    // shape of the digits.
    EXPECT_GT(white, 10);
    EXPECT_GT(black, 10);
    EXPECT_GT(right, 10);
    EXPECT_EQ(gfxtest::BackBufferPixel(width + 10, 2) & 0xFFFFFF, 0x404040u) << "between the text and the tab stop";
}

TEST_F(TimingOverlayDevice, AHundredFramesWithBarsAndTextAllocateNothing)
{
    RunSettings.DebugFlags = DEBUG_FLAG_TIMING_OVERLAY | DEBUG_FLAG_PANEL | DEBUG_FLAG_MENU;
    // A frame with two markers of its own besides "Total", and 16,000 microseconds long. With the
    // three flags set it draws the bars, the counter and the panel with its menu.
    auto frame = [] {
        ASSERT_TRUE(Start_Frame());
        TimingBar_Begin(0xFF00FF00, "IO&Quor");
        TimingBar_End();
        TimingBar_Begin(0xFF0000FF, "Update");
        TimingBar_End();
        Clock::Advance(16000);
        ASSERT_TRUE(End_Frame(false));
    };
    for (int32_t i = 0; i < 20; ++i)
        frame(); // the batch's buffers settle
    // Counts blocks handed out, so even one that is freed again within the same frame would show.
    // The two MemoryManager figures cover what is still in use and would show a block that was
    // kept.
    const long news = debugtest::Allocations();
    const int64_t blocks = MemoryManager::BlocksInUse(), bytes = MemoryManager::BytesInUse();
    for (int32_t i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(debugtest::Allocations(), news);
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes);
}

} // namespace
