// The passes that raise an event for the instances of the objects listed
// for it, shared by the step (Run_Step.cpp) and the events raised over the
// playing room (Files/Room/Room_Events.h): a pass takes the instances that are neither marked for
// deletion nor deactivated and that existed when it began.
#pragma once

#include "Files/Code/Code_Error.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Objects_State.h"

#include <cstdint>

namespace events {

/// One pass's instances: not marked, not deactivated, and not made after
/// the pass began.
inline bool Eligible(const CInstance* instance, uint64_t pass)
{
    return !instance->markedForDeletion && !instance->deactivated && instance->creationStamp <= pass;
}

/// Starts a pass.
inline uint64_t NewPass()
{
    return InstanceRegistry.DispatchPassCounter++;
}

/// Whether the instance's object runs (type, number): instances without it
/// are passed over without a call.
inline bool Answers(const CInstance* instance, int32_t type, int32_t number)
{
    return instance->object != nullptr && instance->object->Answers(type, number);
}

/// Calls `visit` for every eligible instance of every object listed for
/// (type, number), each object's own instances in list order; the
/// successor is taken before each call so an instance may delete itself.
template <typename Visit> void ForEachListed(int32_t type, int32_t number, uint64_t pass, Visit visit)
{
    if (number < 0 || number >= EVENT_NUMBER_LISTED)
        return;
    const EventObjectList& list = EventDispatch.ObjectEventLists[type][number];
    for (int32_t i = 0; i < list.count; i++) {
        CObject* object = Object_Get(list.objects[i]);
        if (object == nullptr)
            continue;
        for (SLinkedNode* node = object->instances.head; node != nullptr;) {
            SLinkedNode* next = node->next;
            CInstance* instance = node->instance;
            if (Eligible(instance, pass))
                visit(instance);
            node = next;
        }
    }
}

/// Makes the event (type, number) of the object `objectIndex` the current
/// one, and the error context's event (its first action).
inline void EnterEvent(int32_t objectIndex, int32_t type, int32_t number)
{
    EventDispatch.CurrentEvent = {objectIndex, type, number};
    ScriptError.ErrorContext.eventType = type;
    ScriptError.ErrorContext.eventNumber = number;
    ScriptError.ErrorContext.objectIndex = objectIndex;
    ScriptError.ErrorContext.actionIndex = 0;
}

/// Runs one event for instance after instance, as PerformEvent would for
/// each: the handler found for an object is kept while no object's events
/// change, and the current event and the error context in force before the
/// first event are kept once and put back when the runner ends, not around
/// every event (a nested event puts back what the runner set).
class EventRunner
{
public:
    EventRunner() = default;
    ~EventRunner()
    {
        if (m_saved)
            Restore();
    }
    EventRunner(const EventRunner&) = delete;
    EventRunner& operator=(const EventRunner&) = delete;

    /// PerformEvent(self, other, object, type, number).
    void Perform(CInstance* self, CInstance* other, CObject* object, int32_t type, int32_t number)
    {
        if (object == nullptr)
            return;
        if ((object != m_object || type != m_type || number != m_number ||
             m_generation != Objects.ObjectEventGeneration) &&
            !Find(object, type, number))
            return;
        if (EventDispatch.Depth >= EVENT_NESTING_LIMIT) {
            TooDeep();
            return;
        }
        EventDispatch.Depth++;
        // As PerformEvent sets them: the outer context with the event's facts.
        ScriptError.ErrorContext = m_outerContext;
        EnterEvent(m_foundIn->index, type, number);
        m_handler->Execute(self, other);
        EventDispatch.Depth--;
    }

private:
    /// Looks for the object's handler and keeps it (and, the first time,
    /// the outer event and context); false when it has none.
    bool Find(CObject* object, int32_t type, int32_t number);
    /// Reports the nesting past the limit as PerformEvent does.
    void TooDeep();
    /// Puts the outer event and context back.
    void Restore();

    const CObject* m_object = nullptr; // the object the handler was found for
    int32_t m_type = 0, m_number = 0;
    uint64_t m_generation = 0;
    CEvent* m_handler = nullptr;
    CObject* m_foundIn = nullptr;
    bool m_saved = false; // the outer event and context below are kept
    CurrentEventState m_outerEvent;
    ErrorEventContext m_outerContext;
};

} // namespace events
