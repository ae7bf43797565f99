#include "TestWorld.h"

#include "Files/Object/Instance_Main.h"
#include "Files/Variable/Variable_List.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Platform/ObjectHash.h"

namespace test {

namespace {

void Append(SLinkedList* list, SLinkedNode* node)
{
    node->previous = list->tail;
    node->next = nullptr;
    if (list->tail != nullptr)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    list->count++;
}

void RemoveFrom(SLinkedList* list, CInstance* instance)
{
    for (SLinkedNode* node = list->head; node != nullptr; node = node->next) {
        if (node->instance != instance)
            continue;
        (node->previous != nullptr ? node->previous->next : list->head) = node->next;
        (node->next != nullptr ? node->next->previous : list->tail) = node->previous;
        list->count--;
        return;
    }
}

} // namespace

TestWorld::TestWorld() : m_oldRoom(CurrentRoom)
{
    Object_Init();
    CurrentRoom = &room;
}

TestWorld::~TestWorld()
{
    for (CInstance* instance : m_instances) {
        InstanceHash.Remove(instance->id, HASH_KEEP_VALUE);
        if (instance->slots != nullptr) {
            for (int32_t i = 0; i < static_cast<int32_t>(MemoryManager::GetSize(instance->slots) / sizeof(ScriptValue)); i++)
                ReleaseValue(&instance->slots[i]);
            FreeMemory(instance->slots);
        }
        delete instance->variables;
        delete instance;
    }
    for (SLinkedNode* node : m_nodes)
        delete node;
    ObjectHash->Clear(HASH_DELETE_OBJECT);
    ObjectChangeList.Clear();
    ActivationChangeList.Clear();
    DepthChangeList.Clear();
    CurrentRoom = m_oldRoom;
}

CObject* TestWorld::AddObject(int32_t index, int32_t parent)
{
    auto* object = new CObject;
    object->index = index;
    object->parentIndex = parent;
    object->parent = parent >= 0 ? ObjectHash->Find(parent) : nullptr;
    ObjectHash->Insert(index, object);
    return object;
}

CInstance* TestWorld::AddInstance(int32_t id, int32_t objectIndex, int32_t slotCount)
{
    auto* instance = new CInstance;
    instance->id = id;
    instance->objectIndex = objectIndex;
    instance->object = ObjectHash->Find(objectIndex);
    if (slotCount > 0)
        instance->slots = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(slotCount)));
    else
        instance->variables = new CVariableList;

    instance->previous = room.active.last;
    (room.active.last != nullptr ? room.active.last->next : room.active.first) = instance;
    room.active.last = instance;
    room.active.count++;
    InstanceHash.Insert(id, instance);

    if (instance->object != nullptr) {
        auto* own = new SLinkedNode{nullptr, nullptr, instance};
        m_nodes.push_back(own);
        Append(&instance->object->instances, own);
        for (CObject* object = instance->object; object != nullptr; object = object->parent) {
            auto* node = new SLinkedNode{nullptr, nullptr, instance};
            m_nodes.push_back(node);
            Append(&object->instancesRecursive, node);
        }
    }
    m_instances.push_back(instance);
    return instance;
}

void TestWorld::LeaveObjectLists(CInstance* instance)
{
    if (instance->object == nullptr)
        return;
    RemoveFrom(&instance->object->instances, instance);
    for (CObject* object = instance->object; object != nullptr; object = object->parent)
        RemoveFrom(&object->instancesRecursive, instance);
}

} // namespace test
