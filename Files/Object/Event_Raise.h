// The events that subsystems below the step raise: the asynchronous
// events (HTTP, buffers, sockets) and the draw events of a frame, in the
// passes of Event_Pass.h that the step's own events use too. Main thread
// only.
#pragma once

#include <cstdint>

/// Raises the asynchronous event `subtype` (other event 60 and up) for
/// every instance whose object has it, passing over instances made during
/// the pass. The step raises it even while a room change is pending; each
/// event then follows PerformEventInstance's rule for a pending change,
/// unless `evenWhileRoomChanges` runs it regardless (PerformEvent).
void HandleAsyncEvent(int32_t subtype, bool evenWhileRoomChanges = false);

/// The draw events of one frame as the room drawing runs them: pre-draw,
/// draw-begin, draw by depth (deepest first), draw-end, post-draw, GUI
/// begin, GUI, GUI end, for the drawable instances whose object has them.
void DrawRoom_RunDrawEvents();
