// The passes that raise an event for the instances of the objects listed
// for it, shared by the step (Run_Step.cpp) and the events raised over the
// playing room (Files/Room/Room_Events.h): a pass takes the instances that are neither marked for
// deletion nor deactivated and that existed when it began.
#pragma once

#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"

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

} // namespace events
