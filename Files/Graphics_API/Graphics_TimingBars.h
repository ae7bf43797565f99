// The frame's timing markers and its measurement: the device frame opens a
// "Total" marker at its start, the frame loop and the drawing open their
// own inside it, and the frame's end closes them and takes the frame rate
// (fps_real) from "Total" and the previous frame's present. The debug
// overlay (Files/Debug/Debug_TimingOverlay.h) draws the markers as bars.
// Markers live in a fixed array, so a frame allocates nothing. Main thread
// only.
#pragma once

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

/// Graphics start-up: the marker stack emptied, the font page made when
/// missing (with its line height), the frame closed.
void ProfilerOverlay_Init();
/// Starts the markers' frame and opens its "Total" marker; the batch's
/// texture-change and draw-call counters start again.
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

/// The device frame's end, measured: markers still open end with the
/// innermost, the frame's time is "Total" plus the previous present (at
/// least one microsecond), fps_real becomes its rate, which is returned;
/// the frame is closed (starting one first when none is open).
float TimingBar_EndFrame();

/// Markers of this frame, their number, markers ignored since start-up,
/// and the frame's start.
const TimingBar* TimingBar_Bars();
int32_t TimingBar_Count();
int32_t TimingBar_Ignored();
uint64_t TimingBar_FrameStartTime();
/// Forgets the markers, the frame and the ignored count (Debug_Reset).
void TimingBar_Reset();
