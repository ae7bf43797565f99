#include "Files/Debug/Debug_State.h"

#include "Files/Run/Run_Frame.h"

DebugState Debug;

namespace {

DebugClock g_clock = TimerMicroseconds;

} // namespace

void Debug_SetClock(DebugClock clock)
{
    g_clock = clock != nullptr ? clock : TimerMicroseconds;
}

int64_t Debug_Now()
{
    return g_clock();
}
