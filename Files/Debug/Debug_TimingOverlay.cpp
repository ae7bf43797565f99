/*
 * Ends each frame for the diagnostics: it counts the measured rate, handles a tap, then draws what
 * RunSettings.DebugFlags selects. Taps change those flags and the drawing reads them afterwards,
 * so a tap shows in the same frame. The panel and menu sequences share one progress counter,
 * because only one of them is listened for at a time. The label positions in DrawPanel and the hit
 * boxes in HandleTaps are separate numbers that have to be moved together.
 */
#include "Files/Debug/Debug_TimingOverlay.h"

#include "Files/Code/Code_Console.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_State.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_DebugOverlay.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/Object_Main.h"
#include "Files/Object/Objects_State.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Platform/RunState.h"

#include <iterator>

DebugOverlayHooksRecord DebugOverlayHooks;

// The default for both hooks, which lets the frame's end call them without a null test; a
// replacement must not be null.
void NullDebugOverlay_Draw() {}

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t BLACK = 0xFF000000;
constexpr uint32_t PANEL_COLOUR = 0xC0000000;
constexpr int32_t STATS_SETTLE_FRAMES = 100;
constexpr int32_t GRID = 10;

// Taps of the current sequence matched so far.
int32_t g_tapProgress = 0;

// A tap in the window's 10 x 10 grid against the next step of a sequence;
// true when it completes the sequence.
template <size_t N> bool MatchTap(const uint32_t (&sequence)[N], int32_t column, int32_t row)
{
    int32_t& progress = g_tapProgress;
    // The counter is shared by sequences of 7 and 8 steps, so a 7 left by the longer one would
    // index past the shorter; it starts over instead.
    if (progress < 0 || progress >= static_cast<int32_t>(N))
        progress = 0;
    const uint32_t cell = sequence[progress];
    const auto wantColumn = static_cast<int32_t>(cell & 0xFF), wantRow = static_cast<int32_t>((cell >> 8) & 0xFF);
    const auto tolerance = static_cast<int32_t>((cell >> 16) & 0xFF);
    // With tolerance 1, a step for column 9, row 0 accepts columns 8 to 9 and rows 0 to 1 of the
    // grid. A miss forgets all progress, and the missed tap is not tried as a first step.
    if (std::abs(column - wantColumn) > tolerance || std::abs(row - wantRow) > tolerance) {
        progress = 0;
        return false;
    }
    if (++progress < static_cast<int32_t>(N))
        return false;
    progress = 0;
    return true;
}

// The pointer of device 0 in the current room's (or first view's) units.
void TapPosition(float& x, float& y)
{
    x = static_cast<float>(LiveInput.mouseX[0]);
    y = static_cast<float>(LiveInput.mouseY[0]);
    const int32_t clientW = DeviceSettings.clientWidth, clientH = DeviceSettings.clientHeight;
    // Without a room or a client size there is nothing to scale by, and the raw client position
    // stands. Otherwise a pointer at 480 in a client 1920 wide, over a room 960 wide, gives 240.
    if (CurrentRoom == nullptr || clientW <= 0 || clientH <= 0)
        return;
    float roomW = static_cast<float>(CurrentRoom->width), roomH = static_cast<float>(CurrentRoom->height);
    if (CurrentRoom->viewsEnabled && CurrentRoom->views[0].visible) {
        roomW = static_cast<float>(CurrentRoom->views[0].wPort);
        roomH = static_cast<float>(CurrentRoom->views[0].hPort);
    }
    x = x * roomW / static_cast<float>(clientW);
    y = y * roomH / static_cast<float>(clientH);
}

void HandleTaps()
{
    if (!IO_ButtonReleased(1, 0))
        return;
    uint32_t& flags = RunSettings.DebugFlags;
    const auto w = static_cast<float>(Window_GetWindowedWidth()), h = static_cast<float>(Window_GetWindowedHeight());
    float x = 0, y = 0;
    TapPosition(x, y);
    // A zero size gives -1, which inGrid refuses. The cast truncates toward zero, so x = -50 in a
    // width of 1000 would give column 0; hence the separate sign tests on x and y.
    const auto column = static_cast<int32_t>(w > 0 ? x / w * GRID : -1);
    const auto row = static_cast<int32_t>(h > 0 ? y / h * GRID : -1);
    const bool inGrid = x >= 0 && y >= 0 && column >= 0 && column < GRID && row >= 0 && row < GRID;

    if ((flags & DEBUG_FLAG_PANEL) == 0) {
        if (inGrid && MatchTap(Debug.DebugOverlaySettings.panelSequence, column, row))
            flags |= DEBUG_FLAG_PANEL;
        // The tap that completes the panel sequence ends here, so it does not also count toward
        // the menu sequence.
        return;
    }
    // The hit box of CLOSE, over the label DrawPanel prints at w - 80, 80.
    if (x > w - 80 && x < w - 16 && y >= 81 && y <= 95)
        flags &= ~(DEBUG_FLAG_PANEL | DEBUG_FLAG_MENU);
    if ((flags & DEBUG_FLAG_MENU) == 0) {
        if (inGrid && MatchTap(Debug.DebugOverlaySettings.menuSequence, column, row))
            flags |= DEBUG_FLAG_MENU;
    } else if (x >= 11 && x <= 73 && y >= 11 && y <= 25) {
        flags ^= DEBUG_FLAG_TIMING_OVERLAY;
    } else if (x > 10 && x < 74 && y > 30 && y < 46) {
        flags ^= DEBUG_FLAG_AUDIO;
    }
}

float BarX(uint64_t t, float width)
{
    // The subtraction is unsigned, so t must not precede the frame's start. A marker
    // TIMING_BAR_SCALE / 2 after it lands at half the width.
    return static_cast<float>(static_cast<double>(t - TimingBar_FrameStartTime()) / TIMING_BAR_SCALE * width);
}

void DrawBars()
{
    const TimingBar* bars = TimingBar_Bars();
    const int32_t count = TimingBar_Count();
    const int32_t w = Window_GetWindowedWidth();
    const auto fw = static_cast<float>(w);
    if (count > 0) {
        auto* v =
            static_cast<VertexPosColour*>(GR_Batch_Reserve(GFX_PT_TRIANGLELIST, nullptr, VERTEX_POS_COLOUR, count * 6));
        for (int32_t i = 0; i < count; ++i) {
            const TimingBar& bar = bars[i];
            const float x1 = BarX(bar.start, fw), x2 = BarX(bar.end, fw);
            const uint32_t c = DebugOverlay_SwapRedBlue(bar.colour);
            VertexPosColour* q = v + static_cast<ptrdiff_t>(i) * 6;
            q[0] = {x1, 10.0f, 0.5f, c};
            q[1] = {x2, 10.0f, 0.5f, c};
            q[2] = {x1, 20.0f, 0.5f, c};
            q[3] = {x2, 10.0f, 0.5f, c};
            q[4] = {x2, 20.0f, 0.5f, c};
            q[5] = {x1, 20.0f, 0.5f, c};
        }
    }
    auto* t = static_cast<VertexPosColour*>(GR_Batch_Reserve(GFX_PT_LINELIST, nullptr, VERTEX_POS_COLOUR, 10));
    for (int32_t i = 0; i < 5; ++i) {
        // Integer division: a width of 1366 gives steps of 341, so the last tick stands at 1364.
        const auto x = static_cast<float>(i * (w / 4));
        t[i * 2] = {x, 8.0f, 0.4f, WHITE};
        t[i * 2 + 1] = {x, 20.0f, 0.4f, WHITE};
    }
}

void DrawPanel(uint32_t flags)
{
    const int32_t w = Window_GetWindowedWidth();
    DebugOverlay_AddQuad(0.0f, 0.0f, static_cast<float>(w), 100.0f, PANEL_COLOUR);
    DebugOverlay_PrintCentred(40.0f, w, WHITE, "Quor Games Runner v%d.%d(%d)[%s]%c", 99999, 99998, 99997, "r99996",
                              Objects.ObjectSpriteMarker != 0 ? '*' : ' ');
    if (GameHeader.present) {
        DebugOverlay_PrintCentred(54.0f, w, WHITE, "Game : %s v%d.%d", GameHeader.gameName.c_str(),
                                  GameOptions.VersionMajor, GameOptions.VersionMinor);
    }
    DebugOverlay_Print(static_cast<float>(w - 80), 80.0f, WHITE, "%s", "CLOSE");
    if ((flags & DEBUG_FLAG_MENU) != 0) {
        DebugOverlay_Print(10.0f, 10.0f, WHITE, "%s",
                           (flags & DEBUG_FLAG_TIMING_OVERLAY) != 0 ? "FPS : ON" : "FPS : OFF");
        DebugOverlay_Print(10.0f, 30.0f, WHITE, "%s", (flags & DEBUG_FLAG_AUDIO) != 0 ? "AUDIO : ON" : "AUDIO : OFF");
    }
}

} // namespace

void DebugOverlay_EndFrame(float frameRate)
{
    const auto whole = static_cast<int32_t>(frameRate);
    // The count is tested before it is raised, so the first 101 frames (counts 0 to 100) stay out
    // of the statistics.
    if (Debug.FrameStats.frames > STATS_SETTLE_FRAMES) {
        if (whole < Debug.FrameStats.minimum)
            Debug.FrameStats.minimum = whole;
        if (whole > Debug.FrameStats.maximum)
            Debug.FrameStats.maximum = whole;
        // A running mean in which the newest frame weighs half: from 30, two frames at 60 give 45,
        // then 52. The 64-bit sum cannot overflow.
        Debug.FrameStats.average = static_cast<int32_t>((static_cast<int64_t>(Debug.FrameStats.average) + whole) / 2);
    }
    Debug.FrameStats.frames++;

    HandleTaps();

    DebugOverlay_BeginDraw();
    const uint32_t flags = RunSettings.DebugFlags;
    if ((flags & DEBUG_FLAG_TIMING_OVERLAY) != 0) {
        if (!MainLoop.DebuggerPaused)
            DrawBars();
        DebugOverlay_PrintOutlined(0.0f, 0.0f, BLACK, WHITE, "%dfps\t\t(%d)(%d)", whole, PrimitiveBatch.textureChanges,
                                   PrimitiveBatch.drawCalls);
    }
    if ((flags & DEBUG_FLAG_PANEL) != 0)
        DrawPanel(flags);
    if ((flags & DEBUG_FLAG_AUDIO) != 0)
        DebugOverlayHooks.drawAudio();
    if ((flags & DEBUG_FLAG_SYNC_GROUPS) != 0)
        DebugOverlayHooks.drawSyncGroups();
    DebugOverlay_EndDraw();
}

void PrintFPSStats()
{
    static constexpr char HYPHENS[] = "---------------------------------------------------------------\n";
    DebugConsole->Output("%s", HYPHENS);
    DebugConsole->Output("minFPS, maxFPS, avgFPS\n");
    // Until a frame has passed the settling count these are the record's defaults, with the
    // minimum at 2147483647 and the average at 30.
    DebugConsole->Output("%d, %d, %d\n", Debug.FrameStats.minimum, Debug.FrameStats.maximum, Debug.FrameStats.average);
    DebugConsole->Output("%s", HYPHENS);
}

int32_t DebugOverlay_TapProgress()
{
    return g_tapProgress;
}

void Debug_Reset()
{
    // The shutdown runs while Debug still holds the current settings; the assignment at the end
    // replaces them.
    Debug_ShutdownRemoteInterface();
    TimingBar_Reset();
    g_tapProgress = 0;
    Debug = DebugState{};
}
