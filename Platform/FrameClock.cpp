/*
 * Measures time from a resettable base, and holds a frame by sleeping first and then polling the
 * timer between message pumps. The wait reads the timer itself, so a clock set through
 * Debug_SetClock does not change it.
 */
#include "Platform/FrameClock.h"

#include "Host/System/System.h"
#include "Platform/RunState.h"

namespace {

constexpr int64_t MAX_WAIT = 3000000;

uint64_t g_timerBase = 0;
DebugClock g_clock = TimerMicroseconds;

} // namespace

void Timer_Init()
{
    g_timerBase = System_Microseconds();
}

int64_t TimerMicroseconds()
{
    return static_cast<int64_t>(System_Microseconds() - g_timerBase);
}

void Debug_SetClock(DebugClock clock)
{
    g_clock = clock != nullptr ? clock : TimerMicroseconds;
}

int64_t Debug_Now()
{
    return g_clock();
}

void WaitMicroseconds(int64_t microseconds)
{
    if (microseconds <= 0)
        return;
    if (microseconds >= MAX_WAIT)
        microseconds = MAX_WAIT;
    int64_t start = TimerMicroseconds();
    // For 16,667 this sleeps 15 ms and leaves about 1,667 microseconds to the loop.
    if (microseconds >= 2000)
        System_SleepMilliseconds((microseconds - 1000) / 1000);
    for (;;) {
        ProcessMessages();
        int64_t now = TimerMicroseconds();
        // A timer that reads before the start, as after another Timer_Init, ends the wait.
        if (now < start || now >= start + microseconds)
            break;
    }
}

MessagePumpServicesRecord MessagePumpServices;

bool NullMessagePump_Continue()
{
    return true;
}

void ProcessMessages()
{
    if (!MessagePumpServices.pump())
        MainLoop.RunFlag = false;
}
