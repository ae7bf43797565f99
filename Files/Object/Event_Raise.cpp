/*
 * Raises events from outside the step in two ways: asynchronous events walk the per-object lists
 * of Event_Pass.h, while draw events walk the current room's active chain backwards, since their
 * order is by depth.
 */
#include "Files/Object/Event_Raise.h"

#include "Files/Object/Event_Pass.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"

namespace events {

void RaiseListed(int32_t type, int32_t number)
{
    // NewPass returns the counter before raising it: with the counter at 7 the pass is 7, and an
    // instance made by a handler is stamped 8 or more and skipped.
    uint64_t pass = NewPass();
    ForEachListed(type, number, pass,
                  [&](CInstance* instance) { PerformEventInstance(instance, instance, type, number); });
}

} // namespace events

void HandleAsyncEvent(int32_t subtype, bool evenWhileRoomChanges)
{
    if (!evenWhileRoomChanges) {
        events::RaiseListed(EVENT_OTHER, subtype);
        return;
    }
    events::ForEachListed(EVENT_OTHER, subtype, events::NewPass(), [&](CInstance* instance) {
        PerformEvent(instance, instance, instance->object, EVENT_OTHER, subtype);
    });
}

namespace {

bool Drawable(const CInstance* instance)
{
    return !instance->markedForDeletion && !instance->deactivated && instance->visible;
}

// Runs (8, number) on every drawable instance whose object has it, from
// the deepest to the shallowest; no walk when no object has it.
void PerformDrawEvent(int32_t number)
{
    if (CurrentRoom == nullptr || !Object_AnyAnswers(EVENT_DRAW, number))
        return;
    for (CInstance* instance = CurrentRoom->active.last; instance != nullptr;) {
        // Read before the handler runs, which may unlink this instance.
        CInstance* previous = instance->previous;
        if (Drawable(instance) && events::Answers(instance, EVENT_DRAW, number))
            PerformEventInstance(instance, instance, EVENT_DRAW, number);
        instance = previous;
    }
}

} // namespace

void DrawRoom_RunDrawEvents()
{
    // Each number gets a whole walk, so every Draw Begin runs before the first normal Draw.
    for (int32_t number : {EVENT_DRAW_PRE, EVENT_DRAW_BEGIN, EVENT_DRAW_NORMAL, EVENT_DRAW_END, EVENT_DRAW_POST,
                           EVENT_DRAW_GUI_BEGIN, EVENT_DRAW_GUI, EVENT_DRAW_GUI_END})
        PerformDrawEvent(number);
}
