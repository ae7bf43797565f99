#include "Files/Buffer/Buffer_Pool.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Error.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int32_t FIRST_CAPACITY = 32;

// Never destroyed: a buffer still held when the process ends is left to
// the system, since freeing it then would reach the handle table and the
// memory manager after their own end. The runner frees the pool at its
// shutdown (Buffer_FreeAll).
std::vector<std::unique_ptr<IBuffer>>& g_entries = *new std::vector<std::unique_ptr<IBuffer>>();
// No entry below this one is free: the search for the lowest free id
// starts here, so a run of creations does not walk the table each time.
int32_t g_lowestMaybeFree = 0;

int32_t Place(std::unique_ptr<IBuffer> buffer)
{
    int32_t id = Buffer_AllocId();
    g_entries[static_cast<size_t>(id)] = std::move(buffer);
    return id;
}

} // namespace

IBuffer* Buffer_Get(int32_t id)
{
    if (id < 0 || id >= static_cast<int32_t>(g_entries.size()))
        return nullptr;
    return g_entries[static_cast<size_t>(id)].get();
}

int32_t Buffer_AllocId()
{
    auto capacity = static_cast<int32_t>(g_entries.size());
    for (int32_t id = g_lowestMaybeFree; id < capacity; id++) {
        if (g_entries[static_cast<size_t>(id)] == nullptr) {
            g_lowestMaybeFree = id;
            return id;
        }
    }
    g_entries.resize(capacity == 0 ? FIRST_CAPACITY : 2 * static_cast<size_t>(capacity));
    g_lowestMaybeFree = capacity;
    return capacity;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment)
{
    switch (type) {
    case BUFFER_FIXED:
    case BUFFER_GROW:
    case BUFFER_WRAP:
    case BUFFER_VBUFFER:
        return Place(std::make_unique<Buffer_Standard>(size, type, alignment));
    case BUFFER_FAST:
        return Place(std::make_unique<Buffer_Fast>(size, type, alignment));
    default:
        RunError("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                 "buffer_vbuffer");
        return -1;
    }
}

int32_t Buffer_CreateEmpty()
{
    return Place(std::make_unique<Buffer_Standard>());
}

int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool owns)
{
    return Place(std::make_unique<Buffer_Standard>(memory, size, BUFFER_FIXED, 1, owns));
}

void Buffer_Free(int32_t id)
{
    if (Buffer_Get(id) == nullptr)
        return;
    g_entries[static_cast<size_t>(id)].reset();
    g_lowestMaybeFree = std::min(g_lowestMaybeFree, id);
}

void Buffer_FreeAll()
{
    for (auto& entry : g_entries)
        entry.reset();
    g_lowestMaybeFree = 0;
}

int32_t Buffer_PoolCapacity()
{
    return static_cast<int32_t>(g_entries.size());
}

IBuffer* Buffer_FromAddress(ScriptHandle handle)
{
    return static_cast<IBuffer*>(Handle_Get(handle, HANDLE_BUFFER));
}
