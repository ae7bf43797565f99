// HTTP requests. Each request is an HTTP_REQ_CONTEXT_WIN32 (or, for
// http_request, an HTTP_REQ_CONTEXT_FULL) in the AsyncRequests.AsyncRequestList, carried
// out by a worker thread of its own through the host's HTTP layer
// (Host/Http). At most HTTP_WORKER_LIMIT workers run at once; they are
// listed in the HttpThreadTable, and further requests wait in the list in
// a queued state until a worker is free. Each step PollHttpThreads marks the
// requests of ended workers finished; the list walk then delivers them as
// event 62 with the map their completion callback builds.
//
// A worker writes only its own record. The response headers stay raw text
// on the worker; their map is built on the main thread when the worker has
// ended, so no map is ever touched off the main thread.
#pragma once

#include "Files/IO/IO_Async.h"

#include <cstdint>
#include <string>

class EngineThread;
class IBuffer;

/// Workers that run at once.
constexpr int32_t HTTP_WORKER_LIMIT = 8;
/// The data buffer every request starts with.
constexpr int32_t HTTP_DATA_CAPACITY = 131072;
/// Largest response body a request keeps (its text form needs one byte
/// more, and lengths are 32-bit).
constexpr int32_t HTTP_BODY_LIMIT = 0x7ffffffe;
/// Longest error text a record keeps.
constexpr size_t HTTP_ERROR_TEXT_MAX = 511;

/// An HTTP request.
struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT
{
    /// The base record, then the body: `bodyLength` below 0 takes the body
    /// as a text up to its terminating zero; a body longer than the
    /// capacity replaces the data buffer by one of its length. The body is
    /// copied to the start of the data buffer.
    HTTP_REQ_CONTEXT_WIN32(const char* url, int32_t capacity, AsyncCompletion completion, AsyncCleanup cleanup,
                           void* userData, const void* body, int32_t bodyLength);
    ~HTTP_REQ_CONTEXT_WIN32() override;

    int32_t bodyLength = 0;          // request body bytes at the start of the data buffer
    std::string errorText;           // "context: message\n" of the first failure; empty when none
    std::string addressError;        // why the address could not be read (logged by the main thread)
    std::string rawHeaders;          // the final response's header block
    std::atomic<bool> cancel{false}; // asks the worker to stop (shutdown)
};

/// http_request's record: any method and the script's header lines.
struct HTTP_REQ_CONTEXT_FULL final : HTTP_REQ_CONTEXT_WIN32
{
    HTTP_REQ_CONTEXT_FULL(const char* url, const char* method, const char* headerText, AsyncCompletion completion,
                          AsyncCleanup cleanup, void* userData, const void* body, int32_t bodyLength);
    ~HTTP_REQ_CONTEXT_FULL() override;

    std::string method;
    std::string headerText;
};

/// A worker routine: runs the record's request on the worker's thread.
using HttpThreadProc = int (*)(EngineThread* thread);

/// One running worker.
struct HttpThreadEntry
{
    EngineThread* thread = nullptr; // owned
    HTTP_REQ_CONTEXT_WIN32* record = nullptr;
};
/// The running workers, packed: entries 0 .. count - 1.
struct HttpThreadTableRecord
{
    HttpThreadEntry entries[HTTP_WORKER_LIMIT];
    int32_t count = 0;
};
extern HttpThreadTableRecord HttpThreadTable;

/// A GET of `url`: a new record whose worker starts now, or that waits in
/// state ASYNC_QUEUED_GET while every worker is busy. Answers the record's
/// id (a record that no thread could be started for is removed again at
/// once, its id spent). -1, with the reason logged, when the HTTP layer
/// cannot be opened: no record is made and the caller keeps its user data.
int32_t HttpGet(const char* url, AsyncCompletion completion, AsyncCleanup cleanup, void* userData);
/// A POST of the text (form-encoded content type); queued as
/// ASYNC_QUEUED_POST.
int32_t HttpPostString(const char* url, const char* body, AsyncCompletion completion, AsyncCleanup cleanup,
                       void* userData);
/// A request with any method, the script's header lines and a body
/// (`bodyLength` below 0: a text up to its zero); queued as
/// ASYNC_QUEUED_REQUEST.
int32_t HttpRequest(const char* url, const char* method, const char* headerText, const void* body,
                    AsyncCompletion completion, AsyncCleanup cleanup, void* userData, int32_t bodyLength);

/// Starts the worker for the record: false when every worker is busy (the
/// caller queues the record). When the thread cannot be made, logs "Create
/// Http Thread", removes the record and still answers true.
bool StartHttpThread(HTTP_REQ_CONTEXT_WIN32* record, HttpThreadProc proc);
/// Starts the oldest queued request with the worker of its queued state.
/// False when none is queued.
bool StartQueuedHttpRequest();
/// Main thread, each step: every ended worker's record is finished (its
/// error text logged after "HttpError:", its header map built); then
/// queued requests start while workers are free.
void PollHttpThreads();

/// The workers' routines.
int HttpGetThreadProc(EngineThread* thread);
int HttpPostThreadProc(EngineThread* thread);
int HttpRequestThreadProc(EngineThread* thread);

/// Logs "context: message\n" on the DebugConsole.
void LogWinINetError(const char* context, const char* message);
/// Keeps "context: message\n" as the record's error text (the first one
/// only), cut at HTTP_ERROR_TEXT_MAX bytes.
void SetHttpError(const char* context, const char* message, HTTP_REQ_CONTEXT_WIN32* record);

/// The request header text of a map: every entry as "key: value\r\n" in
/// the map's order (keys and values as texts). The number a
/// "Content-Length" key's value begins with goes to `contentLength`, which
/// is left alone otherwise. A map id that names no map gives no lines.
std::string BuildHeaderText(int32_t mapId, int32_t* contentLength);
/// A new map of the header lines of a raw header block: a line holding
/// ": " gives key (before it) and value (after it); other lines (the
/// status line) are passed over; a name that comes again keeps its first
/// value. Main thread. Answers the map id.
int32_t ParseResponseHeaders(const std::string& rawHeaders);

/// Completion callbacks (all answer ASYNC_EVENT_HTTP).
/// {"id", "url", "result" (the body as a text), "http_status",
/// "response_headers", "status" (0 with a body, else -1)}.
int32_t HttpGet_Complete(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad);
/// The body written to the path (an engine text, the user data): "result"
/// is the path, "status" 0 when the file was written.
int32_t HttpGetFile_Complete(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad);
/// Frees the path of HttpGetFile_Complete.
void HttpGetFile_Cleanup(HTTP_REQ_CONTEXT* record);
/// The buffer a response is written into: held in use (buffer_delete
/// refuses it) until the request is cleaned up.
struct HttpBufferTarget
{
    int32_t id = -1;
    IBuffer* buffer = nullptr;
};
/// Holds the buffer of `id` for a request; null when the id names none.
HttpBufferTarget* HttpBufferTarget_Hold(int32_t id);
/// Lets the buffer go and frees the target (what the cleanup does).
void HttpBufferTarget_Release(HttpBufferTarget* target);
/// The body copied into the target buffer (the user data) at its
/// position, the buffer growing to hold it, then the buffer's position set
/// to the end of the copy; "result" is that position.
int32_t HttpRequestIntoBuffer_Complete(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad);
/// Lets go of the buffer of HttpRequestIntoBuffer_Complete.
void HttpRequestIntoBuffer_Cleanup(HTTP_REQ_CONTEXT* record);

/// Shutdown: asks every worker to stop, waits for them, and queues nothing
/// more; the HTTP layer is closed.
void Http_Shutdown();
