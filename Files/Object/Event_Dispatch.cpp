/*
 * Finds the handler an object has or inherits for an event, runs it with the current event
 * switched, and builds the lists and collision pairs that tell which objects answer what.
 * PerformEvent and EventRunner::Find share one small table of remembered lookups, which is trusted
 * only while the object event generation stands still. The lists are a snapshot:
 * Object_Lists_Build must run again after objects or their events change.
 */
#include "Files/Object/Event_Dispatch.h"

#include "Files/Code/Code_Error.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Pass.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Objects_State.h"

#include <algorithm>

EventDispatchState EventDispatch;

namespace {

constexpr int32_t LIST_GROWTH = 5;

// Room in EventDispatch.CollisionPairs. It has to return to 0 whenever that array is freed, or
// AddPair would write without allocating.
int32_t g_pairCapacity = 0;

void Append(EventObjectList* list, int32_t object)
{
    // Room grows by a fixed step: a full list of 10 moves to an array of 15, and pointers into the
    // old array become invalid.
    if (list->count >= list->capacity) {
        list->capacity += LIST_GROWTH;
        auto* grown = new int32_t[static_cast<size_t>(list->capacity)];
        std::copy(list->objects, list->objects + list->count, grown);
        delete[] list->objects;
        list->objects = grown;
    }
    list->objects[list->count++] = object;
}

void ClearType(int32_t type)
{
    // Only the counts drop; the arrays stay for the next build to fill. All listed numbers are
    // emptied, even those the build won't visit.
    for (EventObjectList& list : EventDispatch.ObjectEventLists[type])
        list.count = 0;
}

void BuildType(int32_t type, int32_t last)
{
    ClearType(type);
    for (int32_t number = 0; number <= last; number++)
        for (int32_t i = 0; i < Objects.ObjectCount; i++) {
            CObject* object = Object_Get(i);
            if (object != nullptr && object->HasEvent(type, number))
                Append(&EventDispatch.ObjectEventLists[type][number], i);
        }
}

void AddPair(int32_t a, int32_t b, CObject* objectA, CObject* objectB)
{
    // A pair counts once whichever way round it comes: after {3, 7}, the call for 7 and 3 finds
    // the same minimum 3 and maximum 7 and adds nothing. The order first added is kept.
    for (int32_t p = 0; p < EventDispatch.CollisionPairCount; p++) {
        const CollisionPair& pair = EventDispatch.CollisionPairs[p];
        if (std::min(pair.a, pair.b) == std::min(a, b) && std::max(pair.a, pair.b) == std::max(a, b))
            return;
    }
    if (EventDispatch.CollisionPairCount >= g_pairCapacity) {
        g_pairCapacity = EventDispatch.CollisionPairCount + LIST_GROWTH;
        auto* grown = new CollisionPair[static_cast<size_t>(g_pairCapacity)];
        std::copy(EventDispatch.CollisionPairs, EventDispatch.CollisionPairs + EventDispatch.CollisionPairCount, grown);
        delete[] EventDispatch.CollisionPairs;
        EventDispatch.CollisionPairs = grown;
    }
    EventDispatch.CollisionPairs[EventDispatch.CollisionPairCount++] = {a, b, objectA, objectB};
}

void BuildCollisionPairs()
{
    EventDispatch.CollisionPairCount = 0;
    for (int32_t a = 0; a < Objects.ObjectCount; a++) {
        CObject* objectA = Object_Get(a);
        if (objectA == nullptr)
            continue;
        for (int32_t b = 0; b < Objects.ObjectCount; b++) {
            CObject* objectB = Object_Get(b);
            // The event number is the other object's index. When only object 7 handles 3, the pair
            // is stored as {7, 3}; when both handle each other, the lower index comes first. An
            // object may also pair with itself.
            if (objectB != nullptr && objectA->FindEventInherited(EVENT_COLLISION, b) != nullptr)
                AddPair(a, b, objectA, objectB);
        }
    }
}

// The handlers found for recent (object, type, number) lookups: every
// instance of an object asks for the same events each step. An entry holds
// while no object's events or parents have changed (ObjectEventGeneration);
// only lookups that found a handler are kept, so that a failing one asks
// the object each time.
struct FoundHandler
{
    const CObject* object = nullptr;
    int32_t type = 0, number = 0;
    uint64_t generation = 0;
    CEvent* handler = nullptr;
    CObject* foundIn = nullptr;
};
constexpr size_t FOUND_HANDLERS = 64;
FoundHandler g_found[FOUND_HANDLERS];

CEvent* FindHandler(CObject* object, int32_t type, int32_t number, CObject** foundIn)
{
    // The low four address bits tell objects apart poorly, since allocations are usually aligned.
    // With a key of 0, type 3 and number 2 give 93 ^ 14 = 83, which is slot 19 of 64.
    auto key = reinterpret_cast<uintptr_t>(object) >> 4;
    FoundHandler& entry =
        g_found[(key ^ (static_cast<uint32_t>(type) * 31u) ^ (static_cast<uint32_t>(number) * 7u)) % FOUND_HANDLERS];
    // Different lookups can share a slot, so the whole key is compared; a newer one simply
    // overwrites the older. The stored pointers are returned unchecked, so the generation must
    // advance before any handler or object they name goes away.
    if (entry.object == object && entry.type == type && entry.number == number &&
        entry.generation == Objects.ObjectEventGeneration) {
        *foundIn = entry.foundIn;
        return entry.handler;
    }
    CEvent* handler = object->FindEventInherited(type, number, foundIn);
    if (handler != nullptr)
        entry = {object, type, number, Objects.ObjectEventGeneration, handler, *foundIn};
    return handler;
}

// One level deeper; false (the error reported) beyond the limit.
bool Deepen()
{
    // A refused level is taken back here, so callers lower the depth only after a true answer.
    EventDispatch.Depth++;
    if (EventDispatch.Depth > EVENT_NESTING_LIMIT) {
        ReportError("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting",
                    true);
        EventDispatch.Depth--;
        return false;
    }
    return true;
}

} // namespace

void PerformEvent(CInstance* self, CInstance* other, CObject* object, int32_t type, int32_t number)
{
    if (object == nullptr)
        return;
    CObject* foundIn = nullptr;
    CEvent* handler = FindHandler(object, type, number, &foundIn);
    // The order matters: a missing handler returns before Deepen runs, and so leaves no level to
    // undo.
    if (handler == nullptr || !Deepen())
        return;
    CurrentEventState saved = EventDispatch.CurrentEvent;
    ErrorEventContext savedContext = ScriptError.ErrorContext;
    // The event is entered under the object that holds the handler, which may be a parent of the
    // one asked.
    events::EnterEvent(foundIn->index, type, number);
    handler->Execute(self, other);
    EventDispatch.Depth--;
    EventDispatch.CurrentEvent = saved;
    ScriptError.ErrorContext = savedContext;
}

namespace events {

bool EventRunner::Find(CObject* object, int32_t type, int32_t number)
{
    CObject* foundIn = nullptr;
    CEvent* handler = FindHandler(object, type, number, &foundIn);
    if (handler == nullptr)
        return false;
    m_object = object;
    m_type = type;
    m_number = number;
    m_generation = Objects.ObjectEventGeneration;
    m_handler = handler;
    m_foundIn = foundIn;
    // Only the first successful Find saves the outer event. A later one may come while this
    // runner's own event is current, and saving that would lose what Restore has to bring back.
    if (!m_saved) {
        m_outerEvent = EventDispatch.CurrentEvent;
        m_outerContext = ScriptError.ErrorContext;
        m_saved = true;
    }
    return true;
}

void EventRunner::TooDeep()
{
    // Called for the error report alone. It relies on the depth already standing at the limit,
    // since below it Deepen would add a level that nothing here removes.
    Deepen();
}

void EventRunner::Restore()
{
    EventDispatch.CurrentEvent = m_outerEvent;
    ScriptError.ErrorContext = m_outerContext;
}

} // namespace events

void Object_Lists_Build()
{
    BuildType(EVENT_CREATE, 0);
    BuildType(EVENT_DESTROY, 0);
    // The second argument is the last number included, so 12 fills thirteen lists, 0 to 12. Higher
    // numbers of the type are left empty.
    BuildType(EVENT_ALARM, 12);
    BuildType(EVENT_STEP, 16);
    // Collisions get no per-number lists; BuildCollisionPairs records them as pairs instead.
    ClearType(EVENT_COLLISION);
    BuildType(EVENT_KEYBOARD, 128);
    BuildType(EVENT_MOUSE, 128);
    BuildType(EVENT_OTHER, 128);
    BuildType(EVENT_DRAW, 0);
    BuildType(EVENT_KEYPRESS, 128);
    BuildType(EVENT_KEYRELEASE, 128);
    BuildCollisionPairs();
}

void Object_Lists_Free()
{
    for (auto& type : EventDispatch.ObjectEventLists)
        for (EventObjectList& list : type) {
            delete[] list.objects;
            // The capacity goes back with the pointer, so that the next Append allocates instead
            // of writing to freed memory.
            list = EventObjectList{};
        }
    delete[] EventDispatch.CollisionPairs;
    EventDispatch.CollisionPairs = nullptr;
    EventDispatch.CollisionPairCount = 0;
    g_pairCapacity = 0;
}

void EventDispatch_Reset()
{
    Object_Lists_Free();
    EventDispatch.CurrentEvent = CurrentEventState{};
    EventDispatch.ActionRelative = false;
    // An event still running would lower this again as it ends, taking the depth to -1.
    EventDispatch.Depth = 0;
}

int32_t Event_NestingDepth()
{
    return EventDispatch.Depth;
}
