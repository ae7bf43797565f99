// What event dispatch keeps, in one record (EventDispatch): the event being run
// and the action built-ins' relative flag, the objects answering each event
// and the pairs of objects answering collisions.
#pragma once

#include "Files/Object/Event_Dispatch.h"

#include <cstdint>

/// Event dispatch's state, under the engine's names.
struct EventDispatchState
{
    /// The event being run (-1s outside events).
    CurrentEventState CurrentEvent;
    /// The relative flag of the action built-ins: cleared while an event's
    /// code runs and restored afterwards.
    bool ActionRelative = false;
    /// Nesting of the events being run (PerformEvent and EventRunner).
    int32_t Depth = 0;
    /// The collision pairs (CollisionPairCount of them); built with the
    /// lists by Object_Lists_Build.
    CollisionPair* CollisionPairs = nullptr;
    int32_t CollisionPairCount = 0;
    /// The objects answering each event type and number 0..255.
    EventObjectList ObjectEventLists[EVENT_TYPE_COUNT][EVENT_NUMBER_LISTED];
};
extern EventDispatchState EventDispatch;

/// Puts event dispatch back as the program starts: the lists and pairs
/// freed, no event running, the relative flag cleared, no nesting. The
/// handlers it remembers lapse with the object table's event generation,
/// which Objects_Reset advances. Used by the load's table resets (with the
/// objects) and by tests; never while an event runs.
void EventDispatch_Reset();
