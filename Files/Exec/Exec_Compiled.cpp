/*
 * Serves natively compiled game code with its global slots, its entry lookup, its with loops and
 * its extension calls. WithBegin gathers a loop's targets in the shared g_withList, copies them
 * into a block owned by the iterator and sets self and other. WithNext then walks that block
 * backwards until it meets a null, and WithEnd frees the block and restores both pointers. The
 * shared list is emptied before the loop body runs, so a nested loop can refill it without
 * disturbing the outer walk.
 */
#include "Files/Exec/Exec_Compiled.h"

#include "Files/Exec/Extension_Main.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <vector>

GlobalSlotsHolder GlobalSlots;

namespace {

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_SELF_ALIAS = -6;
constexpr int32_t TARGET_INSTANCE_BASE = 100000;
constexpr size_t WITH_LIST_START = 32;

// The with-list: instances of an object collected while a with loop
// begins, without duplicates. Collection ends before the body runs, so
// nested loops can share it.
std::vector<CInstance*> g_withList;

void WithList_AddUnique(CInstance* instance)
{
    if (std::find(g_withList.begin(), g_withList.end(), instance) == g_withList.end())
        g_withList.push_back(instance);
}

bool Usable(const CInstance* instance)
{
    return !instance->markedForDeletion && !instance->deactivated;
}

// Builds the walk over `instances` (at least one): element 0 is null, then
// every instance but the last, which becomes self at once.
int StartWalk(WithIterator* iterator, CInstance** self, CInstance** other, const std::vector<CInstance*>& instances)
{
    // With instances A, B and C the block holds null, A, B; self starts as C and the cursor stands
    // one past B, so WithNext gives B, then A, then meets the null. Element 0 is not written here,
    // so the end of the walk relies on MEM_ALLOC returning cleared memory.
    size_t count = instances.size();
    auto* array = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * count));
    for (size_t i = 0; i + 1 < count; i++)
        array[i + 1] = instances[i];
    iterator->instances = array;
    iterator->cursor = array + count;
    *self = instances.back();
    *other = iterator->savedSelf;
    return static_cast<int>(count);
}

// A walk of one instance: the array holds only the terminating null.
int StartSingle(WithIterator* iterator)
{
    iterator->instances = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*)));
    iterator->cursor = iterator->instances + 1;
    return 1;
}

} // namespace

void GlobalSlots_Create(int32_t count)
{
    // Created once per process and kept across restarts.
    if (GlobalSlots.values != nullptr || count <= 0)
        return;
    GlobalSlots.values = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(count)));
    GlobalSlots.count = count;
}

const CompiledScriptEntry* Compiled_GetEntry(int32_t index)
{
    if (Descriptor.compiledRoutines == nullptr || index < 0 || index >= Descriptor.compiledEntryCount)
        return nullptr;
    return &Descriptor.compiledRoutines[index];
}

void CreateWithInstanceList()
{
    if (g_withList.capacity() < WITH_LIST_START)
        g_withList.reserve(WITH_LIST_START);
}

void FreeWithInstanceList()
{
    // clear() would keep the capacity; swapping with an empty temporary lets the storage go when
    // the temporary is destroyed.
    std::vector<CInstance*>().swap(g_withList);
}

const std::vector<CInstance*>& WithList_CollectObject(int32_t index)
{
    g_withList.clear();
    if (CObject* object = Object_Get(index))
        for (SLinkedNode* node = object->instancesRecursive.head; node != nullptr; node = node->next)
            if (Usable(node->instance))
                WithList_AddUnique(node->instance);
    // Both change lists are matched on the exact object index, while instancesRecursive brings in
    // descendants too. An instance can stand in more than one of these sources, hence the
    // duplicate check.
    for (CInstance* instance : InstanceRegistry.ObjectChangeList)
        if (instance->objectIndex == index && Usable(instance))
            WithList_AddUnique(instance);
    for (CInstance* instance : InstanceRegistry.ActivationChangeList)
        if (instance->objectIndex == index && Usable(instance))
            WithList_AddUnique(instance);
    return g_withList;
}

const std::vector<CInstance*>& WithList_CollectAll()
{
    g_withList.clear();
    // One pass along the room's chain meets an instance once, so no duplicate search is needed.
    // Without a current room the list stays empty.
    if (CurrentRoom != nullptr)
        for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next)
            if (Usable(instance))
                g_withList.push_back(instance);
    return g_withList;
}

void WithList_Clear()
{
    g_withList.clear();
}

int WithBegin(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target)
{
    // Set before any return, so that a loop with nothing to visit still leaves WithEnd the
    // pointers to restore and WithNext a null block to stop on.
    iterator->savedSelf = *self;
    iterator->savedOther = *other;
    iterator->instances = nullptr;
    iterator->cursor = nullptr;

    if (target == TARGET_SELF || target == TARGET_SELF_ALIAS) {
        *other = iterator->savedSelf;
        return StartSingle(iterator);
    }
    if (target == TARGET_OTHER) {
        *self = iterator->savedOther;
        *other = iterator->savedSelf;
        return StartSingle(iterator);
    }
    if (target == TARGET_ALL) {
        if (WithList_CollectAll().empty())
            return 0;
        int count = StartWalk(iterator, self, other, g_withList);
        g_withList.clear();
        return count;
    }
    // Must be tested before the object case, whose check for 0 and up would match instance ids as
    // well: 100005 means one instance, 5 means the instances of object 5.
    if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        if (instance == nullptr || !Usable(instance))
            return 0;
        int count = StartSingle(iterator);
        *self = instance;
        *other = iterator->savedSelf;
        return count;
    }
    if (target >= 0) {
        if (Object_Get(target) == nullptr)
            return 0;
        WithList_CollectObject(target);
        if (g_withList.empty())
            return 0;
        int count = StartWalk(iterator, self, other, g_withList);
        g_withList.clear();
        return count;
    }
    // noone, global, local and any other negative target name nothing.
    return target == -4 || target == -5 || target == -7 ? -1 : 0;
}

bool WithNext(WithIterator* iterator, CInstance** self)
{
    if (iterator->instances == nullptr)
        return false;
    // The cursor stands one past the next element, so it moves before the read. After a false it
    // rests on the null in element 0, and another call would read in front of the block.
    iterator->cursor--;
    if (*iterator->cursor == nullptr)
        return false;
    *self = *iterator->cursor;
    return true;
}

void WithEnd(WithIterator* iterator, CInstance** self, CInstance** other)
{
    FreeMemory(iterator->instances);
    iterator->instances = nullptr;
    iterator->cursor = nullptr;
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}

ScriptValue* CallExtension(CInstance* /*self*/, CInstance* /*other*/, ScriptValue* result, int argc, int32_t id,
                           ScriptValue** args)
{
    // A negative argc is raised to 0, since casting it to size_t would ask for an enormous vector.
    std::vector<ScriptValue> copies(static_cast<size_t>(std::max(argc, 0)));
    for (int i = 0; i < argc; i++)
        ShareValue(&copies[static_cast<size_t>(i)], *args[i]);
    // Extension functions are numbered from 0 behind the offset, so id 500003 calls function 3.
    // The copies keep their share of the arguments until the call is over.
    Extension_CallCompiled(id - 500000, argc, copies.data(), result);
    for (ScriptValue& copy : copies)
        ReleaseValue(&copy);
    return result;
}
