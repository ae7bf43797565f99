#include "Files/IO/IO_Async.h"

#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Value.h"
#include "Files/IO/IO_Http.h"
#include "Files/Object/Event_Raise.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

HTTP_REQ_CONTEXT* AsyncRequestList = nullptr;
int32_t AsyncRequestNextId = 0;

namespace {

uint64_t g_nextSerial = 1;
uint64_t g_walkCount = 0;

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
    if (posted->buffer >= 0)
        Buffer_Free(posted->buffer);
    delete posted;
    record->userData = nullptr;
}

void Unlink(HTTP_REQ_CONTEXT* record)
{
    for (HTTP_REQ_CONTEXT** link = &AsyncRequestList; *link != nullptr; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}

// The progress event of a record whose body is arriving.
void RaiseProgress(HTTP_REQ_CONTEXT* record)
{
    BuiltinRunState.asyncLoad = -1;
    int32_t map = CreateDsMap({{"id", static_cast<double>(record->id), nullptr},
                               {"status", 1.0, nullptr},
                               {"url", 0.0, record->url},
                               {"contentLength", static_cast<double>(record->expected.load()), nullptr},
                               {"sizeDownloaded", static_cast<double>(record->received.load()), nullptr}});
    BuiltinRunState.asyncLoad = map;
    HandleAsyncEvent(ASYNC_EVENT_HTTP);
    DS_Map_DestroyId(map);
    BuiltinRunState.asyncLoad = -1;
}

// Delivers a finished record that is already out of the list, then
// deletes it.
void Deliver(HTTP_REQ_CONTEXT* record)
{
    int32_t& asyncLoad = BuiltinRunState.asyncLoad;
    asyncLoad = -1;
    int32_t subtype = 0;
    if (record->completion != nullptr)
        subtype = record->completion(record, record->userData, &asyncLoad);
    if (subtype >= ASYNC_EVENT_IMAGE_LOADED)
        HandleAsyncEvent(subtype);
    if (asyncLoad >= 0)
        DS_Map_DestroyId(asyncLoad);
    asyncLoad = -1;
    if (record->cleanup != nullptr)
        record->cleanup(record);
    delete record;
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
        if (data != nullptr) {
            capacity = dataCapacity;
            std::memset(data, 0xFF, static_cast<size_t>(dataCapacity));
        }
    }
    id = AsyncRequest_TakeId();
    serial = g_nextSerial++;
    next = AsyncRequestList;
    AsyncRequestList = this;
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
    std::free(data);
    data = bigger;
    capacity = newCapacity;
    return true;
}

int32_t AsyncRequest_TakeId()
{
    int32_t id = AsyncRequestNextId;
    AsyncRequestNextId = static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
    return id;
}

void RemoveAsyncRequest(HTTP_REQ_CONTEXT* record)
{
    if (record == nullptr)
        return;
    Unlink(record);
    if (record->cleanup != nullptr)
        record->cleanup(record);
    delete record;
}

void PostAsyncEvent(int32_t map, int32_t subtype)
{
    MakePosted(new PostedAsyncEvent{map, subtype, -1});
}

void PostAsyncBufferEvent(int32_t map, int32_t buffer, int32_t subtype)
{
    MakePosted(new PostedAsyncEvent{map, subtype, buffer});
}

void HandleAsyncRequests()
{
    // Script calls queued by platform services run before the workers are
    // polled.
    RunQueuedScriptCallbacks();
    PollHttpThreads();
    AsyncRequests_Walk();
}

void AsyncRequests_Walk()
{
    // Each record gets its per-step work once per walk, even though the
    // walk starts again at the head after every delivery. Records made
    // during the walk (by callbacks and event code) are delivered in it too,
    // up to a bound.
    const uint64_t walk = ++g_walkCount;
    const uint64_t firstLate = g_nextSerial;
    int32_t lateDeliveries = 0;

    HTTP_REQ_CONTEXT* record = AsyncRequestList;
    while (record != nullptr) {
        if (!record->listed) {
            record = record->next;
            continue;
        }
        if (record->lastWalk != walk) {
            record->lastWalk = walk;
            if (record->perStep != nullptr)
                record->perStep(record);
            if (record->state.load() == ASYNC_RECEIVING && record->completion != nullptr)
                RaiseProgress(record);
        }
        bool late = record->serial >= firstLate;
        if (record->state.load() == ASYNC_FINISHED && (!late || lateDeliveries < ASYNC_WALK_LATE_DELIVERIES)) {
            if (late)
                lateDeliveries++;
            Unlink(record);
            Deliver(record);
            record = AsyncRequestList;
            continue;
        }
        record = record->next;
    }
}

void AsyncRequests_Shutdown()
{
    Http_Shutdown();
    while (AsyncRequestList != nullptr)
        RemoveAsyncRequest(AsyncRequestList);
}
