// The timing overlay: the engine's own diagnostics drawn over every frame.
// It measures the frame rate (fps_real) and keeps the minimum, maximum and
// average logged when the display shuts down; with the flags of
// RunSettings.DebugFlags (DEBUG_FLAG_*, Platform/RunState.h) it draws a frame-rate counter with coloured timing
// bars, and a panel with the version banner and two switches, opened by
// tapping a sequence of screen cells.
//
// The device frame drives it: graphics start-up calls ProfilerOverlay_Init,
// each frame start TimingBar_FrameStart and each frame end
// DebugOverlay_EndFrame. Markers live in a fixed array, so a frame
// allocates nothing. Main thread only.
#pragma once

#include "Files/Debug/Debug_State.h"
#include "Platform/RunState.h"

#include <cstdint>

/// One marker of the frame.
struct TimingBar
{
    uint64_t start = 0, end = 0; // microseconds
    uint32_t colour = 0;         // engine order 0xAABBGGRR
    const char* name = nullptr;  // a literal of the caller
};

constexpr int32_t TIMING_BAR_MAX = 1024;       // markers per frame
constexpr int32_t TIMING_BAR_DEPTH = 42;       // open markers at once
constexpr float TIMING_BAR_SCALE = 66666.664f; // microseconds across the window

/// Without the sound layer its overlays draw nothing.
void NullDebugOverlay_Draw();

/// What the sound layer draws through the overlay: the audio overlay
/// (bit 0x10) and the stream sync-group overlay (bit 0x20).
struct DebugOverlayHooksRecord
{
    void (*drawAudio)() = NullDebugOverlay_Draw;
    void (*drawSyncGroups)() = NullDebugOverlay_Draw;
};
extern DebugOverlayHooksRecord DebugOverlayHooks;

/// Graphics start-up: the marker stack emptied, the font page made when
/// missing (with its line height), the frame closed.
void ProfilerOverlay_Init();
/// Starts the overlay's frame and opens its "Total" marker.
void TimingBar_FrameStart();
/// Opens a marker (starting the frame when none is open). The 1,025th
/// marker of a frame, and one nested deeper than 42, are ignored (and
/// counted in TimingBar_Ignored).
void TimingBar_Begin(uint32_t colour, const char* name);
/// Closes the innermost open marker; nothing when none is open.
void TimingBar_End();
/// A marker for a scope: opened now, closed by Close or at the scope's end.
class CTimingBarScope
{
public:
    CTimingBarScope(uint32_t colour, const char* name) { TimingBar_Begin(colour, name); }
    ~CTimingBarScope() { Close(); }
    void Close()
    {
        if (m_open)
            TimingBar_End();
        m_open = false;
    }
    CTimingBarScope(const CTimingBarScope&) = delete;
    CTimingBarScope& operator=(const CTimingBarScope&) = delete;

private:
    bool m_open = true;
};

/// The device frame's end: measures the frame rate (fps_real), handles the
/// panel's taps and draws what the flags select.
void DebugOverlay_EndFrame();
/// Logs the minimum, maximum and average frame rate (display shutdown).
void PrintFPSStats();

/// Markers of this frame, their number, and markers ignored since start-up.
const TimingBar* TimingBar_Bars();
int32_t TimingBar_Count();
int32_t TimingBar_Ignored();
/// Taps of the current sequence matched so far.
int32_t DebugOverlay_TapProgress();
