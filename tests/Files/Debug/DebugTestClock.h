// A clock for the profiler and overlay tests: it stands still unless moved
// (or ticks a fixed amount at every reading, as work inside the reader
// would), installed for the life of the object.
#pragma once

#include "Platform/FrameClock.h"

#include <cstdint>

namespace debugtest {

class Clock
{
public:
    explicit Clock(int64_t start = 1000000)
    {
        s_now = start;
        s_tick = 0;
        Debug_SetClock(Read);
    }
    ~Clock() { Debug_SetClock(nullptr); }
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    static void Advance(uint64_t micros) { s_now += static_cast<int64_t>(micros); }
    /// Every later reading moves the clock on by `tick` after it is read.
    static void SetTick(int64_t tick) { s_tick = tick; }

private:
    static int64_t Read()
    {
        const int64_t now = s_now;
        s_now += s_tick;
        return now;
    }
    static inline int64_t s_now = 0;
    static inline int64_t s_tick = 0;
};

} // namespace debugtest
