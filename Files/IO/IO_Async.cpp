#include "Files/IO/IO_Async.h"

#include "Files/Code/Code_Value.h"
#include "Files/IO/IO_Http.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Room/Room_Events.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Variable/Variable_Builtin.h"

namespace {

uint64_t g_walkCount = 0;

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

} // namespace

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
    const uint64_t firstLate = AsyncRequest_NextSerial();
    int32_t lateDeliveries = 0;

    HTTP_REQ_CONTEXT* record = AsyncRequests.AsyncRequestList;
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
            AsyncRequest_Unlink(record);
            Deliver(record);
            record = AsyncRequests.AsyncRequestList;
            continue;
        }
        record = record->next;
    }
}

void AsyncRequests_Shutdown()
{
    Http_Shutdown();
    while (AsyncRequests.AsyncRequestList != nullptr)
        RemoveAsyncRequest(AsyncRequests.AsyncRequestList);
}
