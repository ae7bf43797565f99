// Asynchronous requests: every result that reaches the scripts later than
// the call that asked for it travels as one HTTP_REQ_CONTEXT record through
// the AsyncRequests.AsyncRequestList. A producer makes a record (it joins the list at
// once), fills it in while its work goes on and finally sets its state to
// ASYNC_FINISHED; a producer with only a result to hand over posts it as
// an event (PostAsyncEvent), which is a finished record too. Once per step
// the input-and-files layer serves the list (HandleAsyncRequests,
// Files/IO/IO_Async.h) and delivers the finished records as asynchronous
// events; this module holds only the records, so that every layer from the
// world up can post.
//
// Threads: the list and the id counter belong to the main thread; records
// are made, linked, unlinked and deleted only there. A worker thread writes
// only its own record; the fields the main thread reads while it runs
// (state, status, received, expected) are atomic.
#pragma once

#include <atomic>
#include <cstdint>

struct HTTP_REQ_CONTEXT;

/// Builds the event's map (CreateDsMap), stores its id through `asyncLoad`
/// and answers the event subtype; a subtype below 60 raises no event.
using AsyncCompletion = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad);
/// Frees what the producer gave the record (its user data).
using AsyncCleanup = void (*)(HTTP_REQ_CONTEXT* record);
/// Work done for the record at every walk of the list.
using AsyncPerStep = void (*)(HTTP_REQ_CONTEXT* record);

/// The states of a record.
enum AsyncState : int32_t
{
    ASYNC_CREATED = 1,        // made; HTTP: its worker started
    ASYNC_RECEIVING = 3,      // response headers read, body arriving
    ASYNC_SENT = 5,           // GET (or http_post_string's POST) sent
    ASYNC_POST_SENT = 6,      // POST of http_request sent
    ASYNC_FINISHED = 7,       // delivered at the next walk
    ASYNC_QUEUED_POST = 8,    // http_post_string waiting for a free worker
    ASYNC_QUEUED_GET = 9,     // GET waiting for a free worker
    ASYNC_QUEUED_REQUEST = 10 // http_request waiting for a free worker
};

/// The asynchronous event subtypes (other events).
constexpr int32_t ASYNC_EVENT_IMAGE_LOADED = 60;
constexpr int32_t ASYNC_EVENT_HTTP = 62;
constexpr int32_t ASYNC_EVENT_DIALOG = 63;
constexpr int32_t ASYNC_EVENT_STEAM = 69;
constexpr int32_t ASYNC_EVENT_SAVE_LOAD = 72;
constexpr int32_t ASYNC_EVENT_AUDIO_RECORDING = 73;
constexpr int32_t ASYNC_EVENT_AUDIO_PLAYBACK = 74;
constexpr int32_t ASYNC_EVENT_SYSTEM = 75;

/// One asynchronous request. Producers derive their own kinds from it.
struct HTTP_REQ_CONTEXT
{
    /// The record in state ASYNC_CREATED at the head of the list with the
    /// next id: status 200, no header map, nothing received or announced;
    /// with `capacity` above 0 a data buffer of that size filled with 0xFF.
    /// The address is copied (null stays null).
    HTTP_REQ_CONTEXT(const char* url, int32_t capacity, AsyncCompletion completion, AsyncCleanup cleanup,
                     void* userData);
    /// Frees the data and the address, and destroys the header map.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    /// Replaces the data buffer by one of `newCapacity` bytes keeping the
    /// first `keep` bytes; false (nothing changed) when no memory is left.
    [[nodiscard]] bool ResizeData(int32_t newCapacity, int32_t keep);

    HTTP_REQ_CONTEXT* next = nullptr; // the record made before this one
    bool listed = true;               // the walk passes over records whose flag is clear
    std::atomic<int32_t> state{ASYNC_CREATED};
    AsyncCompletion completion = nullptr;
    AsyncCleanup cleanup = nullptr;
    AsyncPerStep perStep = nullptr;
    void* userData = nullptr;
    char* url = nullptr; // owned engine block, null when none
    int32_t id = 0;
    std::atomic<int32_t> status{200};
    int32_t headerMap = -1; // owned map of response headers, -1 when none
    int32_t dialogMark = 0;
    uint8_t* data = nullptr; // owned, `capacity` bytes
    int32_t capacity = 0;
    std::atomic<int32_t> received{0};
    std::atomic<int32_t> expected{-1}; // -1 when not announced

    uint64_t serial = 0;   // order of making, for the walk's bound
    uint64_t lastWalk = 0; // the walk that last ran its per-step work
};

/// What a posted event carries.
struct PostedAsyncEvent
{
    int32_t map = -1;
    int32_t subtype = 0;
    int32_t buffer = -1; // freed after the event; -1 when none
};

/// The requests' state, under the engine's names.
struct AsyncRequestsState
{
    /// The newest record (null when the list is empty).
    HTTP_REQ_CONTEXT* AsyncRequestList = nullptr;
    /// The next request id: 0 at start; one counter for every kind of
    /// request.
    int32_t AsyncRequestNextId = 0;
};
extern AsyncRequestsState AsyncRequests;

/// Puts the requests back as the program starts: every record removed as
/// RemoveAsyncRequest removes it (its cleanup runs), the ids and the order
/// numbers counting from the start again. Stop the HTTP threads first
/// (AsyncRequests_Shutdown stops them and removes the records, but keeps
/// the counters). A restart keeps the ids counting, so only tests call it.
void AsyncRequests_Reset();

/// Answers the next request id and moves the counter on: for ids that no
/// record takes (results that arrive through other routes).
int32_t AsyncRequest_TakeId();

/// Unlinks the record (when it is listed), runs its cleanup callback and
/// deletes it: for a request that cannot go ahead.
void RemoveAsyncRequest(HTTP_REQ_CONTEXT* record);

/// Delivers `map` (owned by the event from now on) as the asynchronous
/// event `subtype` at the next walk of the list, which may come later in
/// the same step. Main thread only.
void PostAsyncEvent(int32_t map, int32_t subtype);
/// The same, and the buffer `buffer` is freed after the event.
void PostAsyncBufferEvent(int32_t map, int32_t buffer, int32_t subtype);

/// The order number the next record will take (records count up from 1):
/// the walk delivers records made while it runs only up to a bound.
uint64_t AsyncRequest_NextSerial();

/// Takes the record out of the list (when it is there) without deleting
/// it.
void AsyncRequest_Unlink(HTTP_REQ_CONTEXT* record);
