#include "Files/Object/Instance_Main.h"

#include "Files/Object/Instance_Class.h"
#include "Platform/Hash.h"

#include <algorithm>

PendingInstanceList ObjectChangeList;
PendingInstanceList DepthChangeList;
PendingInstanceList ActivationChangeList;

uint64_t DispatchPassCounter = 0;
int32_t LastInstanceId = 0;

Hash<CInstance> InstanceHash(INSTANCE_HASH_BUCKETS);

void PendingInstanceList::Add(CInstance* instance)
{
    if (std::find(m_items.begin(), m_items.end(), instance) == m_items.end())
        m_items.push_back(instance);
}

void PendingInstanceList::Remove(CInstance* instance)
{
    auto found = std::find(m_items.begin(), m_items.end(), instance);
    if (found != m_items.end())
        m_items.erase(found);
}

CInstance* Instance_Find(int32_t id)
{
    if (id < 0)
        return nullptr;
    return InstanceHash.Find(id);
}

void Instance_FreeAll()
{
    for (;;) {
        HashIterator<CInstance> it;
        CInstance* instance = InstanceHash.IterSeek(it);
        if (instance == nullptr)
            break;
        InstanceHash.Remove(instance->id, HASH_KEEP_VALUE);
        delete instance;
    }
    InstanceHash.Clear(HASH_DELETE_OBJECT);
}
