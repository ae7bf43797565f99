// Helpers shared by the command files: which instances a target names and
// the first of them that passes a test.
#pragma once

#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Variable/Variable_Access.h"
#include "Platform/ObjectHash.h"

#include <cstdint>

namespace command {

/// Neither marked for deletion nor deactivated.
inline bool Usable(const CInstance* instance)
{
    return instance != nullptr && !instance->markedForDeletion && !instance->deactivated;
}

/// Calls `visit` for every instance of the current room's active chain, in
/// order, until it answers true; answers that instance (or null). The next
/// link is taken before the visit, so a visit may run events.
template <typename Visit> CInstance* WalkActive(Visit&& visit)
{
    if (CurrentRoom == nullptr)
        return nullptr;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (visit(instance))
            return instance;
        instance = next;
    }
    return nullptr;
}

/// Calls `visit` for every instance of the object and its descendants, in
/// list order, until it answers true; answers that instance (or null). The
/// visit must not run events (the list may change under it).
template <typename Visit> CInstance* WalkObject(int32_t objectIndex, Visit&& visit)
{
    CObject* object = Object_Get(objectIndex);
    if (object == nullptr)
        return nullptr;
    for (SLinkedNode* node = object->instancesRecursive.head; node != nullptr; node = node->next)
        if (visit(node->instance))
            return node->instance;
    return nullptr;
}

/// The first usable instance of the target that passes `test`: -3 walks
/// the active chain, an id takes that instance, any other value names an
/// object (so self, other and noone find nothing).
template <typename Test> CInstance* FirstOfTarget(int32_t target, Test&& test)
{
    auto usableAndPasses = [&](CInstance* instance) { return Usable(instance) && test(instance); };
    if (target == TARGET_ALL)
        return WalkActive(usableAndPasses);
    if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        return instance != nullptr && usableAndPasses(instance) ? instance : nullptr;
    }
    return WalkObject(target, usableAndPasses);
}

/// Moves `instance` to (x, y) for the life of the object, then back.
class TestPlacement
{
public:
    TestPlacement(CInstance* instance, float x, float y) : m_instance(instance), m_x(instance->x), m_y(instance->y)
    {
        instance->SetPosition(x, y);
    }
    ~TestPlacement() { m_instance->SetPosition(m_x, m_y); }
    TestPlacement(const TestPlacement&) = delete;
    TestPlacement& operator=(const TestPlacement&) = delete;

private:
    CInstance* m_instance;
    float m_x, m_y;
};

} // namespace command
