#include "Linux/Linux_Signals.h"

#include <csignal>
#include <ctime>

namespace {

volatile std::sig_atomic_t g_received = 0;
// When the first arrived, in milliseconds of the monotonic clock.
volatile std::sig_atomic_t g_firstMs = 0;

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// A repeat this soon after the first is the same request sent twice:
// timeout(1) signals the program and then its process group, and a person
// pressing Ctrl-C again because the end hangs is far slower than this.
constexpr long SAME_REQUEST_MS = 250;

long NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Wraps after about 24 days in a 32-bit sig_atomic_t; only differences
    // are used.
    return static_cast<long>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Only async-signal-safe calls: a flag for the pump and the time, or, the
// second time, the signal's default action (the process ends).
void OnEndingSignal(int number)
{
    const long now = NowMs();
    if (g_received != 0) {
        if (static_cast<std::sig_atomic_t>(now - g_firstMs) < SAME_REQUEST_MS)
            return;
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    g_firstMs = static_cast<std::sig_atomic_t>(now);
    g_received = number;
}

} // namespace

void Signals_Install()
{
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: an interrupted call fails with EINTR, and the waits
    // that can be interrupted retry it (the frame wait sleeps on for the
    // rest of its time); the pump sees the flag at the next frame.
    action.sa_flags = 0;
    for (int number : ENDING_SIGNALS)
        sigaction(number, &action, nullptr);
}

bool Signals_EndRequested()
{
    return g_received != 0;
}
