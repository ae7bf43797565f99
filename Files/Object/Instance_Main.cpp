/*
 * Keeps the shared registry that finds instances by id and holds the lists of pending changes. A
 * list entry and its bit in the instance's pendingLists change together, so membership is a bit
 * test and a second Add does nothing. Reset and Clear write to the listed instances, which must
 * still exist then.
 */
#include "Files/Object/Instance_Main.h"

#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Platform/Hash.h"

#include <algorithm>

InstanceRegistryState InstanceRegistry;

void InstanceRegistry_Reset()
{
    InstanceRegistry.ObjectChangeList.Clear();
    InstanceRegistry.DepthChangeList.Clear();
    InstanceRegistry.ActivationChangeList.Clear();
    InstanceRegistry.InstanceHash.Clear(HASH_KEEP_VALUE);
    InstanceRegistry.DispatchPassCounter = 0;
    InstanceRegistry.LastInstanceId = 0;
}

void PendingInstanceList::Add(CInstance* instance)
{
    if (Contains(instance))
        return;
    instance->pendingLists |= m_bit;
    m_items.push_back(instance);
}

void PendingInstanceList::Remove(CInstance* instance)
{
    if (!Contains(instance))
        return;
    // Only this list's bit goes: with pendingLists 7 and m_bit 2, 5 remains.
    instance->pendingLists &= static_cast<uint8_t>(~m_bit);
    auto found = std::find(m_items.begin(), m_items.end(), instance);
    if (found != m_items.end())
        m_items.erase(found);
}

bool PendingInstanceList::Contains(const CInstance* instance) const
{
    return (instance->pendingLists & m_bit) != 0;
}

void PendingInstanceList::Clear()
{
    for (CInstance* instance : m_items)
        instance->pendingLists &= static_cast<uint8_t>(~m_bit);
    m_items.clear();
}

CInstance* Instance_Find(int32_t id)
{
    if (id < 0)
        return nullptr;
    return InstanceRegistry.InstanceHash.Find(id);
}

void Instance_FreeAll()
{
    for (;;) {
        // A fresh iterator each turn, since the removal below changes the table being walked.
        HashIterator<CInstance> it;
        CInstance* instance = InstanceRegistry.InstanceHash.IterSeek(it);
        if (instance == nullptr)
            break;
        // Unlinked before the delete, while its id can still be read.
        InstanceRegistry.InstanceHash.Remove(instance->id, HASH_KEEP_VALUE);
        delete instance;
    }
    InstanceRegistry.InstanceHash.Clear(HASH_DELETE_OBJECT);
}
