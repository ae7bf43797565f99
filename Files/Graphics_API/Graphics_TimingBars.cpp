/*
 * Records nested time spans in one shared record and turns the outermost span into a frame rate.
 * Starting a frame empties the array and opens the total at index 0; begin and end calls then push
 * and pop spans inside it. Ending the frame closes what is still open and computes the rate, but
 * leaves the bars readable until the next start or reset.
 */
#include "Files/Graphics_API/Graphics_TimingBars.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_DebugOverlay.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/FrameClock.h"

namespace {

// In 0xAABBGGRR order this is opaque dark red: alpha FF, red 80.
constexpr uint32_t TOTAL_COLOUR = 0xFF000080;

struct TimingBarsRecord
{
    TimingBar bars[TIMING_BAR_MAX];
    int32_t count = 0;
    // Indexes into bars, innermost last, so a closed bar stays in the array after its entry is
    // popped.
    int32_t stack[TIMING_BAR_DEPTH] = {};
    int32_t depth = 0;
    int32_t ignored = 0;
    bool frameOpen = false;
    uint64_t frameStart = 0;
};
TimingBarsRecord g_bars;

uint64_t Now()
{
    return static_cast<uint64_t>(Debug_Now());
}

} // namespace

void ProfilerOverlay_Init()
{
    g_bars.depth = 0;
    g_bars.frameOpen = false;
    DebugOverlay_InitFont();
}

void TimingBar_FrameStart()
{
    TimingBarsRecord& o = g_bars;
    o.depth = 0;
    // Must be set before TimingBar_Begin below, which would otherwise call back into this function
    // without end.
    o.frameOpen = true;
    o.frameStart = Now();
    o.count = 0;
    PrimitiveBatch.textureChanges = 0;
    PrimitiveBatch.drawCalls = 0;
    TimingBar_Begin(TOTAL_COLOUR, "Total");
}

void TimingBar_Begin(uint32_t colour, const char* name)
{
    TimingBarsRecord& o = g_bars;
    if (!o.frameOpen)
        TimingBar_FrameStart();
    if (o.count >= TIMING_BAR_MAX || o.depth >= TIMING_BAR_DEPTH) {
        o.ignored++;
        return;
    }
    TimingBar& bar = o.bars[o.count];
    bar.start = Now();
    bar.end = 0;
    bar.colour = colour;
    bar.name = name;
    // With only the total open, count and depth are 1: the new bar takes index 1, and both become
    // 2.
    o.stack[o.depth++] = o.count++;
}

void TimingBar_End()
{
    TimingBarsRecord& o = g_bars;
    if (o.depth <= 0)
        return;
    o.bars[o.stack[--o.depth]].end = Now();
}

float TimingBar_EndFrame()
{
    TimingBarsRecord& o = g_bars;
    if (!o.frameOpen)
        TimingBar_FrameStart();
    // The innermost marker ("Total" when the others were closed); any
    // left open end with it, so no bar runs past the frame.
    const uint64_t end = Now();
    while (o.depth > 0)
        o.bars[o.stack[--o.depth]].end = end;

    const TimingBar& total = o.bars[0];
    uint64_t frameTime = total.end - total.start + DeviceSettings.presentTime;
    // A frame shorter than the clock's step counts as one microsecond.
    if (frameTime == 0)
        frameTime = 1;
    // Microseconds to frames per second: 14,000 in the total plus 2,667 of present gives about 60.
    const float rate = 1000000.0f / static_cast<float>(frameTime);
    BuiltinRunState.lastFrameRate = rate;
    o.frameOpen = false;
    return rate;
}

const TimingBar* TimingBar_Bars()
{
    return g_bars.bars;
}

int32_t TimingBar_Count()
{
    return g_bars.count;
}

int32_t TimingBar_Ignored()
{
    return g_bars.ignored;
}

uint64_t TimingBar_FrameStartTime()
{
    return g_bars.frameStart;
}

void TimingBar_Reset()
{
    g_bars.count = g_bars.depth = g_bars.ignored = 0;
    g_bars.frameOpen = false;
}
