/*
 * Builds and tears down the global state that runtime tests work on. The constructor makes the
 * world's own room the current one, the add calls fill the shared object table and instance hash,
 * and the destructor empties these and puts the former room back. A parent must be added before
 * its children, because it is looked up at once.
 */
#include "TestWorld.h"

#include "Files/Exec/Exec_Compiled.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Objects_State.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

namespace test {

TestWorld::TestWorld() : m_oldRoom(CurrentRoom)
{
    Object_Init();
    CurrentRoom = &room;
}

TestWorld::~TestWorld()
{
    // The room deletes its instances (they leave their objects' lists),
    // then the objects go.
    room.Clear();
    Objects.ObjectHash->Clear(HASH_DELETE_OBJECT);
    InstanceRegistry_Reset();
    CurrentRoom = m_oldRoom;
}

CObject* TestWorld::AddObject(int32_t index, int32_t parent)
{
    auto* object = new CObject(index);
    object->parentIndex = parent;
    object->parent = parent >= 0 ? Objects.ObjectHash->Find(parent) : nullptr;
    Objects.ObjectHash->Insert(index, object);
    return object;
}

CInstance* TestWorld::AddInstance(int32_t id, int32_t objectIndex, int32_t slotCount)
{
    int32_t savedSlots = Descriptor.instanceSlotCount;
    // The constructor takes no slot count, so the descriptor holds the wanted one just for this
    // call.
    Descriptor.instanceSlotCount = slotCount;
    auto* instance = new CInstance(0.0f, 0.0f, id, objectIndex, true);
    Descriptor.instanceSlotCount = savedSlots;
    room.active.Append(instance);
    InstanceRegistry.InstanceHash.Insert(id, instance);
    return instance;
}

void TestWorld::LeaveObjectLists(CInstance* instance)
{
    if (instance->object != nullptr)
        instance->object->RemoveInstance(instance);
}

} // namespace test
