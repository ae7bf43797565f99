#include "Files/Debug/Debug_State.h"

#include "Files/Run/Run_Frame.h"

bool Debug_WatchEvaluating = false;
void (*Debug_OutputForward)(const char* line) = Debug_NoOutputForward;

void Debug_NoOutputForward(const char*) {}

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
