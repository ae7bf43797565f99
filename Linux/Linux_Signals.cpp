#include "Linux/Linux_Signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_received = 0;

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: a flag for the pump, or, the second time,
// the signal's default action (the process ends).
void OnEndingSignal(int number)
{
    if (g_received != 0) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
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
