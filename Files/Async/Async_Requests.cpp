/*
 * Keeps the asynchronous requests in one linked list, newest first, and creates, posts and removes
 * them. Constructing a record takes an id and a serial number and links it in, so it is listed
 * before its producer has filled it in. A posted event is a record marked finished at once; its
 * user data is a small heap block that the completion callback reads and the cleanup callback
 * frees. Removal unlinks a record, runs its cleanup and then deletes it.
 */
#include "Files/Async/Async_Requests.h"

#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

AsyncRequestsState AsyncRequests;

namespace {

// Counts records only, while the id counter also moves for ids taken without a record.
uint64_t g_nextSerial = 1;

int32_t AsyncEventComplete(HTTP_REQ_CONTEXT*, void* userData, int32_t* asyncLoad)
{
    auto* posted = static_cast<PostedAsyncEvent*>(userData);
    *asyncLoad = posted->map;
    return posted->subtype;
}

void AsyncEventCleanup(HTTP_REQ_CONTEXT* record)
{
    auto* posted = static_cast<PostedAsyncEvent*>(record->userData);
    if (posted == nullptr)
        return;
    // The event destroyed the map it was given; one still standing (the
    // record never delivered) goes here. A free slot is passed over.
    if (posted->map >= 0 && DS_Map_Get(posted->map) != nullptr)
        DS_Map_DestroyId(posted->map);
    // Freed here rather than on completion, so the buffer is still there while the event runs.
    if (posted->buffer >= 0)
        Buffer_Free(posted->buffer);
    delete posted;
    record->userData = nullptr;
}

void MakePosted(PostedAsyncEvent* posted)
{
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, AsyncEventComplete, AsyncEventCleanup, posted);
    record->state = ASYNC_FINISHED;
}

} // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* address, int32_t dataCapacity, AsyncCompletion onComplete,
                                   AsyncCleanup onCleanup, void* user)
    : completion(onComplete), cleanup(onCleanup), userData(user), url(DuplicateString(address))
{
    if (dataCapacity > 0) {
        data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(dataCapacity)));
        // When the allocation fails the record still joins the list, with null data and a capacity
        // of 0.
        if (data != nullptr) {
            capacity = dataCapacity;
            std::memset(data, 0xFF, static_cast<size_t>(dataCapacity));
        }
    }
    id = AsyncRequest_TakeId();
    serial = g_nextSerial++;
    next = AsyncRequests.AsyncRequestList;
    AsyncRequests.AsyncRequestList = this;
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    std::free(data);
    FreeMemory(url);
    if (headerMap != -1)
        DS_Map_DestroyId(headerMap);
}

bool HTTP_REQ_CONTEXT::ResizeData(int32_t newCapacity, int32_t keep)
{
    if (newCapacity <= 0)
        return false;
    auto* bigger = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(newCapacity)));
    if (bigger == nullptr)
        return false;
    if (keep > newCapacity)
        keep = newCapacity;
    if (data != nullptr && keep > 0)
        std::memcpy(bigger, data, static_cast<size_t>(keep));
    // The old buffer goes only after the copy, so a failed allocation leaves it in use. `keep`
    // must not exceed the old capacity.
    std::free(data);
    data = bigger;
    capacity = newCapacity;
    return true;
}

int32_t AsyncRequest_TakeId()
{
    int32_t id = AsyncRequests.AsyncRequestNextId;
    // Added as unsigned because signed overflow is undefined; the id after 2147483647 is
    // -2147483648.
    AsyncRequests.AsyncRequestNextId = static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
    return id;
}

void RemoveAsyncRequest(HTTP_REQ_CONTEXT* record)
{
    if (record == nullptr)
        return;
    AsyncRequest_Unlink(record);
    // Runs before the delete, so the callback can still read the record's data, address and header
    // map.
    if (record->cleanup != nullptr)
        record->cleanup(record);
    delete record;
}

void AsyncRequests_Reset()
{
    while (AsyncRequests.AsyncRequestList != nullptr)
        RemoveAsyncRequest(AsyncRequests.AsyncRequestList);
    AsyncRequests = AsyncRequestsState{};
    g_nextSerial = 1;
}

void PostAsyncEvent(int32_t map, int32_t subtype)
{
    MakePosted(new PostedAsyncEvent{map, subtype, -1});
}

void PostAsyncBufferEvent(int32_t map, int32_t buffer, int32_t subtype)
{
    MakePosted(new PostedAsyncEvent{map, subtype, buffer});
}

uint64_t AsyncRequest_NextSerial()
{
    return g_nextSerial;
}

void AsyncRequest_Unlink(HTTP_REQ_CONTEXT* record)
{
    // Walking the links instead of the records lets the head be removed like any other record.
    for (HTTP_REQ_CONTEXT** link = &AsyncRequests.AsyncRequestList; *link != nullptr; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}
