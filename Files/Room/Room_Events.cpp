/*
 * Runs object events on the current room's instances and holds most of them back while a room
 * change is pending. That rule is tested per instance, except in the forced asynchronous pass, so
 * a change started halfway through a walk also silences the instances still to come. Drawing walks
 * the active chain once per draw event number.
 */
#include "Files/Room/Room_Events.h"

#include "Files/Object/Event_Pass.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Platform/RunState.h"

namespace {

// While a room change is pending only create and destroy events run, and
// only for persistent instances or in a persistent room.
bool RunsWhilePending(const CInstance* self, int32_t type)
{
    if (MainLoop.PendingRoom == PENDING_ROOM_NONE)
        return true;
    if (type != EVENT_CREATE && type != EVENT_DESTROY)
        return false;
    return (self != nullptr && self->persistent) || (CurrentRoom != nullptr && CurrentRoom->persistent);
}

} // namespace

void PerformEventAs(CInstance* self, CInstance* other, CObject* object, int32_t type, int32_t number)
{
    if (RunsWhilePending(self, type))
        PerformEvent(self, other, object, type, number);
}

void PerformEventInstance(CInstance* self, CInstance* other, int32_t type, int32_t number)
{
    if (self != nullptr)
        PerformEventAs(self, other, self->object, type, number);
}

void PerformEventAll(int32_t type, int32_t number)
{
    // A change already pending here stops the whole walk, create and destroy events included.
    if (MainLoop.PendingRoom != PENDING_ROOM_NONE || CurrentRoom == nullptr)
        return;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        // Read before the event runs, so the walk doesn't depend on this instance's links
        // afterwards.
        CInstance* next = instance->next;
        if (!instance->markedForDeletion && !instance->deactivated && RunsWhilePending(instance, type))
            PerformEvent(instance, instance, instance->object, type, number);
        instance = next;
    }
}

namespace events {

void RaiseListed(int32_t type, int32_t number)
{
    uint64_t pass = NewPass();
    EventRunner runner;
    ForEachListed(type, number, pass, [&](CInstance* instance) {
        if (RunsWhilePending(instance, type))
            runner.Perform(instance, instance, instance->object, type, number);
    });
}

} // namespace events

void HandleAsyncEvent(int32_t subtype, bool evenWhileRoomChanges)
{
    if (!evenWhileRoomChanges) {
        events::RaiseListed(EVENT_OTHER, subtype);
        return;
    }
    events::ForEachListed(EVENT_OTHER, subtype, events::NewPass(), [&](CInstance* instance) {
        // Calling PerformEvent directly skips the pending test that RaiseListed makes.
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
    // The chain ascends in depth, so walking it from the end lets shallower instances paint over
    // deeper ones: depths -10, 0 and 50 draw as 50, 0, -10.
    for (CInstance* instance = CurrentRoom->active.last; instance != nullptr;) {
        CInstance* previous = instance->previous;
        // PerformEventInstance drops draw events while a room change is pending.
        if (Drawable(instance) && events::Answers(instance, EVENT_DRAW, number))
            PerformEventInstance(instance, instance, EVENT_DRAW, number);
        instance = previous;
    }
}

} // namespace

void DrawRoom_RunDrawEvents()
{
    // Each number finishes its walk over the room before the next one starts.
    for (int32_t number : {EVENT_DRAW_PRE, EVENT_DRAW_BEGIN, EVENT_DRAW_NORMAL, EVENT_DRAW_END, EVENT_DRAW_POST,
                           EVENT_DRAW_GUI_BEGIN, EVENT_DRAW_GUI, EVENT_DRAW_GUI_END})
        PerformDrawEvent(number);
}
