// The events raised over the room being played: an event for one instance
// or for all of them under the rule of a pending room change, the passes
// over the objects listed for an event (the step's, the asynchronous
// events of HTTP, buffers and sockets) and the draw events of a frame.
// Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class CObject;

/// PerformEvent, except that while a room change is pending only create and
/// destroy events of persistent instances (or in a persistent room) run.
void PerformEventAs(CInstance* self, CInstance* other, CObject* object, int32_t type, int32_t number);
/// PerformEventAs with self's own object.
void PerformEventInstance(CInstance* self, CInstance* other, int32_t type, int32_t number);
/// The event for every usable instance of the current room, in chain order.
void PerformEventAll(int32_t type, int32_t number);

namespace events {

/// One pass raising (type, number) for every eligible listed instance
/// (PerformEventInstance: nothing but create and destroy events while a
/// room change is pending).
void RaiseListed(int32_t type, int32_t number);

} // namespace events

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
