// The step's service of the asynchronous requests (the records and the
// posting are in Files/Async/Async_Requests.h, which this header brings
// along): once per step HandleAsyncRequests walks the list on the main
// thread, running per-step callbacks, raising progress events for bodies
// arriving, and delivering finished records as asynchronous events with the
// map their completion callback builds (async_load).
#pragma once

#include "Files/Async/Async_Requests.h"

#include <cstdint>

/// Records made during one walk that the same walk delivers at most; the
/// rest wait for the next step, so event code that keeps posting events
/// cannot hold the step for ever.
constexpr int32_t ASYNC_WALK_LATE_DELIVERIES = 1024;

/// The step's service of the list: the HTTP workers' poll, then the walk.
/// The wiring makes it StepServices.handleAsync (Linux_Wiring.cpp).
void HandleAsyncRequests();
/// The walk alone: per-step callbacks, progress events of records whose
/// body arrives, delivery of finished records (restarting at the head after
/// each). async_load is -1 outside the events.
void AsyncRequests_Walk();

/// Shutdown: stops the HTTP workers, then removes every listed record with
/// its cleanup and without an event.
void AsyncRequests_Shutdown();
