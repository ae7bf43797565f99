/*
 * Fills the object table from the game data and changes it at run time by adding, deleting and
 * re-parenting objects. Loading inserts the objects first and links parents afterwards, since an
 * entry may name a parent that comes later. A deleted object moves from the table to g_deleted,
 * where instances can still reach it. Changes to events or parents raise
 * Objects.ObjectEventGeneration, and the tables of answered events are rebuilt when next asked.
 */
#include "Files/Object/Object_Main.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Objects_State.h"
#include "Platform/Hash.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

ObjectsState Objects;

namespace {

constexpr int32_t OBJECT_INDEX_MAX = 99999;

// Records of deleted objects. Instances of a deleted object still point at
// its record, so it stays valid (emptied of its events) until shutdown.
std::vector<std::unique_ptr<CObject>> g_deleted;

// The objects in table order.
template <typename Visit> void ForEachObject(Visit visit)
{
    if (Objects.ObjectHash == nullptr)
        return;
    // A visitor cannot stop the walk; one that is finished, as in Object_Find, has to ignore the
    // objects that follow.
    HashIterator<CObject> it;
    for (CObject* object = Objects.ObjectHash->IterSeek(it); object != nullptr;
         object = Objects.ObjectHash->IterNext(it))
        visit(object);
}

// True when following parent pointers from `start` reaches `target` (or a
// walk runs longer than there are objects, which only a loop can do).
bool ReachesByParents(CObject* start, const CObject* target)
{
    // Parent pointers can lead through deleted records, so these count towards the limit too.
    int32_t steps = Objects.ObjectHash->Count() + static_cast<int32_t>(g_deleted.size()) + 1;
    for (CObject* object = start; object != nullptr; object = object->parent) {
        if (object == target || steps-- <= 0)
            return true;
    }
    return false;
}

void ReportParentLoop(const CObject* object, int32_t parentIndex)
{
    char message[512];
    std::snprintf(message, sizeof message,
                  "Object %s cannot have %s as its parent: the parents would form a loop. It keeps no parent.",
                  Object_GetName(object->index), Object_GetName(parentIndex));
    ReportError(message, false);
}

} // namespace

// On false, objects read before the failing entry stay in the table with their parents not yet
// linked.
bool Object_Load(const GameDataView& data, uint32_t offset, uint32_t length, int32_t formatVersion)
{
    uint32_t count = 0;
    // The list takes 4 bytes for the count and 4 per offset, so a length of 12 allows at most 2
    // entries.
    if (length < 4 || !data.ReadList(offset, &count) || 4 + static_cast<size_t>(count) * 4 > length)
        return false;
    Code_Constant_SetAssetFind(ASSET_OBJECT, Object_Find);
    if (Objects.ObjectHash == nullptr)
        Object_Init();
    // Empty entries count as well, so this is one past the highest index in the data and can
    // exceed the number of objects in the table.
    Objects.ObjectCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = 0, nameOffset = 0;
        data.ReadU32(offset + 4 + 4 * i, &entry);
        if (entry == 0)
            continue;
        // Owned here until it is inserted, so an entry that fails to load is freed on return.
        auto object = std::make_unique<CObject>(static_cast<int32_t>(i));
        if (!data.ReadU32(entry, &nameOffset) || !object->LoadFromChunk(data, entry, formatVersion))
            return false;
        const char* name = nameOffset != 0 ? data.String(nameOffset) : nullptr;
        if (nameOffset != 0 && name == nullptr)
            return false;
        // Must come after LoadFromChunk, which clears the name.
        object->SetName(name);
        Objects.ObjectHash->Insert(static_cast<int32_t>(i), object.release());
    }
    Object_LinkParents();
    Objects.ObjectEventGeneration++;
    return true;
}

int32_t Object_Add()
{
    Code_Constant_SetAssetFind(ASSET_OBJECT, Object_Find);
    if (Objects.ObjectHash == nullptr)
        Object_Init();
    // Object_Delete does not lower the count, so indices are not reused: with a count of 10,
    // deleting object 4 and then adding one gives index 10.
    int32_t index = Objects.ObjectCount++;
    auto* object = new CObject(index);
    object->SetName(("__newobject" + std::to_string(index)).c_str());
    Objects.ObjectHash->Insert(index, object);
    Objects.ObjectEventGeneration++;
    return index;
}

// True also when there is no such object.
bool Object_Delete(int32_t index)
{
    CObject* object = Object_Get(index);
    if (object == nullptr)
        return true;
    // The table must let go of the record without deleting it, because g_deleted takes it over
    // below.
    Objects.ObjectHash->Remove(index, HASH_KEEP_VALUE);
    // The record stays for the instances that still point at it: it loses
    // its events and name, keeps its instance lists and parent.
    for (ObjectEventList& list : object->eventLists) {
        for (int32_t i = 0; i < list.count; i++)
            delete list.events[i];
        delete[] list.events;
        list = ObjectEventList{};
    }
    // Children keep their `parent` pointer to this record, so their instances still join its list
    // with descendants. Event searches go by parentIndex, no longer find it, and end there.
    object->SetName(nullptr);
    g_deleted.emplace_back(object);
    Objects.ObjectEventGeneration++;
    return true;
}

int32_t Object_Find(const char* name)
{
    int32_t found = -1;
    if (name == nullptr)
        return -1;
    // Names are compared with case; of several objects with one name, the first in table order is
    // found.
    ForEachObject([&](CObject* object) {
        if (found < 0 && object->name != nullptr && std::strcmp(object->name, name) == 0)
            found = object->index;
    });
    return found;
}

void Object_LinkParents()
{
    ForEachObject([](CObject* object) {
        if (object->parentIndex >= 0 && object->parentIndex <= OBJECT_INDEX_MAX) {
            if (CObject* parent = Object_Get(object->parentIndex))
                object->parent = parent;
        }
    });
    // Cut every loop at the first object of it met in table order.
    ForEachObject([](CObject* object) {
        // This needs every pointer set, hence the second pass. If objects 4 and 7 name each other
        // and 4 is met first, 4 loses its parent; the chain from 7 then ends at 4, and 7 keeps its
        // parent.
        if (object->parent != nullptr && ReachesByParents(object->parent, object)) {
            ReportParentLoop(object, object->parentIndex);
            object->parent = nullptr;
            // The index goes too, since event searches follow it and not the pointer.
            object->parentIndex = -1;
        }
    });
    Objects.ObjectEventGeneration++;
}

bool Object_SetParent(int32_t index, int32_t parentIndex)
{
    CObject* object = Object_Get(index);
    if (object == nullptr)
        return false;
    CObject* parent = parentIndex >= 0 ? Object_Get(parentIndex) : nullptr;
    // The walk up from the new parent meets the object when the parent is the object itself or one
    // of its descendants.
    if (parentIndex >= 0 && (parent == nullptr || ReachesByParents(parent, object))) {
        ReportParentLoop(object, parentIndex);
        return false;
    }

    // The object's instances and its descendants' move from the old
    // ancestors' lists to the new ones'.
    std::vector<CInstance*> moved;
    // Only the ancestors' lists change; the object and its descendants keep their nodes. Copying
    // in list order lets the new ancestors receive the instances in that order.
    for (SLinkedNode* node = object->instancesRecursive.head; node != nullptr; node = node->next)
        moved.push_back(node->instance);
    // RemoveInstance on the old parent walks its ancestors' lists with
    // descendants; its own list never held these instances.
    if (object->parent != nullptr)
        for (CInstance* instance : moved)
            object->parent->RemoveInstance(instance);
    object->parentIndex = parentIndex < 0 ? -1 : parentIndex;
    object->parent = parent;
    // An ancestor shared by the old and new parent has lost these instances above and gets them
    // back at its tail, so their place in its list changes.
    for (CInstance* instance : moved)
        for (CObject* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
            ancestor->instancesRecursive.Append(instance);
    Objects.ObjectEventGeneration++;
    return true;
}

bool Object_Prepare()
{
    DebugConsole->Output("Preparing %d objects:\n", Objects.ObjectCount);
    bool ok = true;
    ForEachObject([&](CObject* object) {
        if (!ok)
            return;
        DebugConsole->Output("\tObjects %d: %s\n", object->index, object->name != nullptr ? object->name : "");
        // Completes the type and number that Compile sets for each event.
        EventDispatch.CurrentEvent.object = object->index;
        ok = object->Compile();
    });
    if (!ok)
        return false;
    Object_LinkParents();
    return true;
}

bool Object_AnyAnswers(int32_t type, int32_t number)
{
    static uint64_t generation = 0;
    static int32_t tableCount = -1;
    static size_t deletedCount = 0;
    static std::vector<bool> answered;
    constexpr int32_t NUMBERS = 256;
    int32_t count = Objects.ObjectHash != nullptr ? Objects.ObjectHash->Count() : 0;
    auto anyObject = [](int32_t t, int32_t n) {
        bool any = false;
        // Deleted records are asked as well: they have no events of their own, but keep their
        // parentIndex and so still inherit from a living ancestor.
        ForEachObject([&](CObject* object) { any = any || object->Answers(t, n); });
        for (auto& object : g_deleted)
            any = any || object->Answers(t, n);
        return any;
    };
    if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0 || number >= NUMBERS)
        return anyObject(type, number);
    // The table outlives single calls. Besides the generation, a change in the number of live or
    // deleted objects makes it stale.
    if (generation != Objects.ObjectEventGeneration || tableCount != count || deletedCount != g_deleted.size()) {
        // One entry per type and number, row by row: type 3, number 10 is entry 3 * 256 + 10 =
        // 778.
        answered.assign(static_cast<size_t>(EVENT_TYPE_COUNT * NUMBERS), false);
        auto mark = [](CObject* object) {
            for (int32_t t = 0; t < EVENT_TYPE_COUNT; t++)
                for (int32_t n = 0; n < NUMBERS; n++)
                    if (object->Answers(t, n))
                        answered[static_cast<size_t>(t * NUMBERS + n)] = true;
        };
        ForEachObject(mark);
        for (auto& object : g_deleted)
            mark(object.get());
        generation = Objects.ObjectEventGeneration;
        tableCount = count;
        deletedCount = g_deleted.size();
    }
    return answered[static_cast<size_t>(type * NUMBERS + number)];
}

void Object_ClearAllInstanceLists()
{
    // Deleted records keep their instance lists, so both groups have to be emptied.
    ForEachObject([](CObject* object) { object->ClearInstanceLists(); });
    for (auto& object : g_deleted)
        object->ClearInstanceLists();
}

void Objects_Reset()
{
    Object_Free();
    Objects.ObjectSpriteMarker = 0;
    // Raised, not set back to 0, so that the table kept in Object_AnyAnswers cannot pass for
    // current after a reset.
    Objects.ObjectEventGeneration++;
    Object_Init();
}

void Object_Free()
{
    // Deleting an object unlinks the instances still in its lists, so those instances must be
    // alive at this point.
    Objects.ObjectCount = 0;
    if (Objects.ObjectHash != nullptr)
        Objects.ObjectHash->Clear(HASH_DELETE_OBJECT);
    Objects.ObjectHash.reset();
    g_deleted.clear();
}
