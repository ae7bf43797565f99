/*
 * Runs HTTP requests on worker threads, with one record per request carrying the data both ways. A
 * request call opens the layer, makes the record and either starts a worker or marks the record as
 * queued when the worker table is full. The worker passes a WorkerSink to HttpHost_Perform, and
 * the sink fills the record as the response arrives. PollHttpThreads has to be called repeatedly:
 * it collects ended workers, logs their errors, parses the headers, marks the records finished and
 * starts queued ones. Http_Shutdown cancels and joins what still runs.
 */
#include "Files/IO/IO_Http.h"

#include "Files/Code/Code_Console.h"
#include "Files/IO/IO_Async.h"
#include "Files/Support/Support_DsMap.h"
#include "Host/Http/Http_Host.h"
#include "Platform/Thread.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

// Entries 0 to count - 1 are in use, without gaps, and count stays within HTTP_WORKER_LIMIT. There
// is no lock: the worker procedures leave the table alone, and the functions that change it must
// not run at the same time.
HttpThreadTableRecord HttpThreadTable;

namespace {

bool g_layerOpen = false;

// The HTTP layer is opened by the first request and stays open for the run.
bool OpenLayer()
{
    if (g_layerOpen)
        return true;
    std::string message;
    // A failure is logged but not remembered, so the next request tries to open the layer again.
    if (!HttpHost_Open(&message)) {
        LogWinINetError("InternetOpen", message.c_str());
        return false;
    }
    g_layerOpen = true;
    return true;
}

// Receives one request's response into its record, on the worker.
class WorkerSink final : public IHttpHostSink
{
public:
    explicit WorkerSink(HTTP_REQ_CONTEXT_WIN32* record) : m_record(record) {}

    void OnStatus(int32_t status) override { m_record->status.store(status); }

    void OnHeaders(const std::string& rawHeaders, int64_t contentLength) override
    {
        m_record->rawHeaders = rawHeaders;
        m_record->state.store(ASYNC_RECEIVING);
        // -1 stands for a length the server did not announce; one too large for int32_t is cut to
        // INT32_MAX.
        int32_t expected = -1;
        if (contentLength >= 0)
            expected = static_cast<int32_t>(std::min<int64_t>(contentLength, INT32_MAX));
        m_record->expected.store(expected);
    }

    // The buffer grows only as bytes arrive: by half (or to what the piece
    // needs), never past one byte more than the length the server
    // announced once the bytes reach it, and never to the announced length
    // before they come.
    bool OnBody(const uint8_t* bytes, size_t length) override
    {
        // The sum is made in 64 bits, so a large piece cannot overflow it before the limit is
        // tested.
        const int64_t received = m_record->received.load();
        const int64_t needed = received + static_cast<int64_t>(length);
        if (needed > HTTP_BODY_LIMIT) {
            stopReason = "the response is longer than 2147483646 bytes";
            return false;
        }
        // With capacity 1000, 900 bytes received and a piece of 200, needed is 1100 and half as
        // much again gives 1500. An announced length of 1200 cuts that to 1201. An announced 1000
        // is already exceeded, so it is ignored and 1500 stays.
        if (needed > m_record->capacity) {
            int64_t grown = std::max<int64_t>(int64_t{m_record->capacity} * 3 / 2, needed);
            const int64_t expected = m_record->expected.load();
            if (expected >= 0 && expected + 1 >= needed)
                grown = std::min(grown, expected + 1);
            grown = std::min<int64_t>(grown, int64_t{HTTP_BODY_LIMIT} + 1);
            if (!m_record->ResizeData(static_cast<int32_t>(grown), static_cast<int32_t>(received))) {
                stopReason = "out of memory for the response";
                return false;
            }
        }
        if (length > 0)
            std::memcpy(m_record->data + received, bytes, length);
        // Stored after the copy, so the count never covers bytes that are not in the buffer yet.
        m_record->received.store(static_cast<int32_t>(needed));
        return true;
    }

    // The flag is set by Http_Shutdown on another thread while the request is under way.
    bool Cancelled() override { return m_record->cancel.load(); }

    std::string stopReason; // why OnBody refused a piece

private:
    HTTP_REQ_CONTEXT_WIN32* m_record;
};

// Picks the words that begin the error text from the stage that failed. Address and connection
// failures share one name, and a stage not listed counts as a failure to read.
const char* FailureContext(HttpHostStage stage)
{
    switch (stage) {
    case HTTP_HOST_ADDRESS:
    case HTTP_HOST_CONNECT:
        return "InternetConnect";
    case HTTP_HOST_OPEN:
        return "HttpOpenRequest";
    case HTTP_HOST_SEND:
        return "HttpSendRequest";
    case HTTP_HOST_READ:
    default:
        return "InternetReadFile";
    }
}

// The request of a worker: sent, its response kept in the record. Answers
// 0 when the response was read, -1 on a failure (kept as the error text).
int RunRequest(HTTP_REQ_CONTEXT_WIN32* record, const char* method, bool acceptAny, bool formContentType,
               const char* headerText)
{
    // The body travels in a copy: the response overwrites the data buffer
    // while a redirect may still have to send the body again.
    std::vector<uint8_t> body;
    // The length is held to the buffer's capacity, so the copy cannot read past the data.
    if (record->bodyLength > 0 && record->data != nullptr)
        body.assign(record->data, record->data + std::min(record->bodyLength, record->capacity));

    HttpHostRequest request;
    request.url = record->url;
    request.method = method;
    request.acceptAny = acceptAny;
    request.formContentType = formContentType;
    request.headerText = headerText;
    request.body = body.data();
    request.bodyLength = static_cast<int32_t>(body.size());

    WorkerSink sink(record);
    // The request points into `body`, which therefore has to live until this call returns.
    HttpHostOutcome outcome = HttpHost_Perform(request, sink);
    if (outcome.stage == HTTP_HOST_OK)
        return 0;
    // Kept apart from the general error text so that PollHttpThreads can log it on its own line;
    // the worker itself writes nothing to the console.
    if (outcome.stage == HTTP_HOST_ADDRESS)
        record->addressError = outcome.message;
    // When the sink refused a piece, its own reason is reported in place of the host's message.
    const std::string& message = sink.stopReason.empty() ? outcome.message : sink.stopReason;
    SetHttpError(FailureContext(outcome.stage), message.c_str(), record);
    return -1;
}

HTTP_REQ_CONTEXT_WIN32* RecordOf(EngineThread* thread)
{
    // StartHttpThread hands over this same pointer type, as the way through a void pointer
    // requires; a derived type is reached by a second cast.
    return static_cast<HTTP_REQ_CONTEXT_WIN32*>(thread->Data());
}

HttpThreadProc ProcForQueuedState(int32_t state)
{
    // A queued record does not keep its procedure, so the state has to tell which one to run.
    // IsQueued has filtered the states before, which leaves ASYNC_QUEUED_GET for the default.
    switch (state) {
    case ASYNC_QUEUED_POST:
        return HttpPostThreadProc;
    case ASYNC_QUEUED_REQUEST:
        return HttpRequestThreadProc;
    default:
        return HttpGetThreadProc;
    }
}

bool IsQueued(int32_t state)
{
    return state == ASYNC_QUEUED_POST || state == ASYNC_QUEUED_GET || state == ASYNC_QUEUED_REQUEST;
}

// Starts the record's worker, or queues it in `queuedState`; answers its
// id (the record may have been removed again when no thread could start).
int32_t Launch(HTTP_REQ_CONTEXT_WIN32* record, HttpThreadProc proc, int32_t queuedState)
{
    // Read first, because StartHttpThread removes the record when no thread can be started. It
    // answers true in that case, so the state of the removed record is not touched.
    int32_t id = record->id;
    if (!StartHttpThread(record, proc))
        record->state.store(queuedState);
    return id;
}

std::string TextOf(const ScriptValue& value)
{
    if (value.Kind() == VALUE_STRING)
        return value.str != nullptr ? value.str : "";
    TextBuffer buffer;
    ValueToText(&buffer, value);
    // The text is taken by its used length and copied before the buffer is freed.
    std::string text = buffer.start != nullptr ? std::string(buffer.start, buffer.used) : std::string();
    TextBuffer_Free(&buffer);
    return text;
}

// The number a text begins with, as atoi reads it, held to 32 bits.
int32_t LeadingNumber(const char* text)
{
    // "12abc" gives 12, a text without a leading number 0, and "5000000000" is held to 2147483647.
    long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* address, int32_t dataCapacity, AsyncCompletion onComplete,
                                               AsyncCleanup onCleanup, void* user, const void* body, int32_t length)
    : HTTP_REQ_CONTEXT(address, dataCapacity, onComplete, onCleanup, user)
{
    if (body == nullptr)
        return;
    // A negative length means that the body is zero-terminated text to be measured here; binary
    // data needs its real length, since a zero byte would end it early.
    if (length < 0) {
        size_t textLength = std::strlen(static_cast<const char*>(body));
        length = static_cast<int32_t>(std::min<size_t>(textLength, HTTP_BODY_LIMIT));
    }
    // The body is kept in the same buffer that later takes the response, so the buffer grows when
    // the body is larger than the starting capacity.
    if (length > capacity && !ResizeData(length, 0))
        return;
    if (length > 0)
        std::memcpy(data, body, static_cast<size_t>(length));
    bodyLength = length;
}

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() = default;

// Null for the verb or the headers becomes an empty text, so the worker can use both without a
// test.
HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* address, const char* verb, const char* headers,
                                             AsyncCompletion onComplete, AsyncCleanup onCleanup, void* user,
                                             const void* body, int32_t length)
    : HTTP_REQ_CONTEXT_WIN32(address, HTTP_DATA_CAPACITY, onComplete, onCleanup, user, body, length),
      method(verb != nullptr ? verb : ""), headerText(headers != nullptr ? headers : "")
{}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL() = default;

int32_t HttpGet(const char* url, AsyncCompletion completion, AsyncCleanup cleanup, void* userData)
{
    // Leaves before a record exists, so -1 means that nothing was started or queued.
    if (!OpenLayer())
        return -1;
    auto* record = new HTTP_REQ_CONTEXT_WIN32(url, HTTP_DATA_CAPACITY, completion, cleanup, userData, nullptr, 0);
    return Launch(record, HttpGetThreadProc, ASYNC_QUEUED_GET);
}

int32_t HttpPostString(const char* url, const char* body, AsyncCompletion completion, AsyncCleanup cleanup,
                       void* userData)
{
    if (!OpenLayer())
        return -1;
    // The length -1 makes the constructor measure the text; a null body is sent as an empty one.
    auto* record = new HTTP_REQ_CONTEXT_WIN32(url, HTTP_DATA_CAPACITY, completion, cleanup, userData,
                                              body != nullptr ? body : "", -1);
    return Launch(record, HttpPostThreadProc, ASYNC_QUEUED_POST);
}

int32_t HttpRequest(const char* url, const char* method, const char* headerText, const void* body,
                    AsyncCompletion completion, AsyncCleanup cleanup, void* userData, int32_t bodyLength)
{
    if (!OpenLayer())
        return -1;
    // HttpRequestThreadProc casts its record to this type, so that procedure and
    // ASYNC_QUEUED_REQUEST must be used with no other kind of record.
    auto* record = new HTTP_REQ_CONTEXT_FULL(url, method, headerText, completion, cleanup, userData, body, bodyLength);
    return Launch(record, HttpRequestThreadProc, ASYNC_QUEUED_REQUEST);
}

bool StartHttpThread(HTTP_REQ_CONTEXT_WIN32* record, HttpThreadProc proc)
{
    // False has one meaning: the table is full and the caller still has the record to queue. A
    // thread that fails to start gives true, because its record has been removed and must not be
    // used again.
    if (HttpThreadTable.count >= HTTP_WORKER_LIMIT)
        return false;
    auto* thread = new EngineThread();
    if (!thread->Start(proc, record)) {
        LogWinINetError("Create Http Thread", std::strerror(thread->LastError()));
        delete thread;
        RemoveAsyncRequest(record);
        return true;
    }
    HttpThreadTable.entries[HttpThreadTable.count++] = {thread, record};
    return true;
}

bool StartQueuedHttpRequest()
{
    HTTP_REQ_CONTEXT_WIN32* oldest = nullptr;
    // The walk goes on to the end of the list and keeps the last match, so the queued record
    // nearest the end is started first. Records of another kind fail the dynamic_cast and are
    // passed over.
    for (HTTP_REQ_CONTEXT* record = AsyncRequests.AsyncRequestList; record != nullptr; record = record->next) {
        if (!record->listed || !IsQueued(record->state.load()))
            continue;
        if (auto* http = dynamic_cast<HTTP_REQ_CONTEXT_WIN32*>(record))
            oldest = http;
    }
    if (oldest == nullptr)
        return false;
    HttpThreadProc proc = ProcForQueuedState(oldest->state.load());
    // Changed before the start, since the worker sets its own state from then on, and so that the
    // next search does not find this record again. The caller must have made sure of a free entry,
    // because the result of StartHttpThread is not looked at.
    oldest->state.store(ASYNC_CREATED);
    StartHttpThread(oldest, proc);
    return true;
}

void PollHttpThreads()
{
    HttpThreadTableRecord& table = HttpThreadTable;
    for (int32_t i = 0; i < table.count; i++) {
        HttpThreadEntry& entry = table.entries[i];
        if (entry.thread->IsRunning())
            continue;
        // The worker writes the record's texts without a lock, so they are read after it has
        // ended.
        entry.thread->WaitForExit();
        delete entry.thread;
        HTTP_REQ_CONTEXT_WIN32* record = entry.record;
        if (!record->addressError.empty())
            LogWinINetError("InternetCanonicalizeUrl", record->addressError.c_str());
        if (!record->errorText.empty())
            DebugConsole->Output("HttpError:%s\n", record->errorText.c_str());
        // -1 marks a record that has no header map yet.
        if (!record->rawHeaders.empty() && record->headerMap == -1)
            record->headerMap = ParseResponseHeaders(record->rawHeaders);
        // Set last, so that the header map is in place once the record counts as finished.
        record->state.store(ASYNC_FINISHED);
        // The last entry takes this place; it is looked at in the next step.
        entry = table.entries[table.count - 1];
        table.entries[table.count - 1] = {};
        table.count--;
    }
    // A queued request starts whenever a worker is free (also after a
    // worker could not be started).
    while (table.count < HTTP_WORKER_LIMIT && StartQueuedHttpRequest()) {
    }
}

int HttpGetThreadProc(EngineThread* thread)
{
    HTTP_REQ_CONTEXT_WIN32* record = RecordOf(thread);
    record->state.store(ASYNC_SENT);
    return RunRequest(record, "GET", false, false, nullptr);
}

int HttpPostThreadProc(EngineThread* thread)
{
    HTTP_REQ_CONTEXT_WIN32* record = RecordOf(thread);
    record->state.store(ASYNC_SENT);
    // Unlike a GET, a POST accepts any content type and asks for the form content type.
    return RunRequest(record, "POST", true, true, nullptr);
}

int HttpRequestThreadProc(EngineThread* thread)
{
    auto* record = static_cast<HTTP_REQ_CONTEXT_FULL*>(RecordOf(thread));
    if (record->method == "POST")
        record->state.store(ASYNC_POST_SENT);
    else if (record->method == "GET")
        record->state.store(ASYNC_SENT);
    // True for anything but an exact "GET": "PUT" leaves the state as it was, and "POST" has set
    // ASYNC_POST_SENT.
    bool acceptAny = record->state.load() != ASYNC_SENT;
    return RunRequest(record, record->method.c_str(), acceptAny, false, record->headerText.c_str());
}

void LogWinINetError(const char* context, const char* message)
{
    DebugConsole->Output("%s: %s\n", context, message != nullptr ? message : "");
}

void SetHttpError(const char* context, const char* message, HTTP_REQ_CONTEXT_WIN32* record)
{
    // The first error stays; later ones are dropped.
    if (!record->errorText.empty())
        return;
    std::string text = std::string(context) + ": " + (message != nullptr ? message : "") + "\n";
    if (text.size() > HTTP_ERROR_TEXT_MAX)
        text.resize(HTTP_ERROR_TEXT_MAX);
    record->errorText = std::move(text);
}

std::string BuildHeaderText(int32_t mapId, int32_t* contentLength)
{
    std::string text;
    // Held from the lookup to the end of the walk, since the entries are read in place.
    DsMapGuard guard;
    CDS_Map* map = DS_Map_Get(mapId);
    if (map == nullptr)
        return text;
    for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->NextEntry(entry)) {
        std::string key = TextOf(entry->key);
        std::string value = TextOf(entry->value);
        text += key + ": " + value + "\r\n";
        // The name must match in case as well. Without such an entry, or without a map,
        // *contentLength keeps the caller's value, so the caller has to set it beforehand.
        if (entry->key.Kind() == VALUE_STRING && key == "Content-Length")
            *contentLength = LeadingNumber(value.c_str());
    }
    return text;
}

int32_t ParseResponseHeaders(const std::string& rawHeaders)
{
    int32_t id = DS_Map_New();
    CDS_Map* map = DS_Map_Get(id);
    size_t start = 0;
    while (start < rawHeaders.size()) {
        // Lines end at any run of CR and LF, so empty lines vanish.
        size_t end = rawHeaders.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = rawHeaders.size();
        std::string line = rawHeaders.substr(start, end - start);
        // "Content-Type: text/html" gives the key "Content-Type" and the value "text/html". The
        // first ": " divides, so later ones stay in the value; a line without one, such as
        // "HTTP/1.1 200 OK", is skipped.
        size_t separator = line.find(": ");
        if (separator != std::string::npos && map != nullptr)
            map->AddKeyValue(line.substr(0, separator).c_str(), 0.0, line.c_str() + separator + 2);
        start = rawHeaders.find_first_not_of("\r\n", end);
        if (start == std::string::npos)
            break;
    }
    return id;
}

int32_t HttpGet_Complete(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    // The "status" entry below follows this byte count, not the HTTP status: a 404 with a body
    // gives 0, a response without a body -1.
    const int32_t received = record->received.load();
    std::string body;
    if (record->data != nullptr && received > 0)
        body.assign(reinterpret_cast<const char*>(record->data), static_cast<size_t>(received));
    *asyncLoad = CreateDsMap({{"id", static_cast<double>(record->id), nullptr},
                              {"url", 0.0, record->url},
                              {"result", 0.0, body.c_str()},
                              {"http_status", static_cast<double>(record->status.load()), nullptr},
                              {"response_headers", static_cast<double>(record->headerMap), nullptr},
                              {"status", received > 0 ? 0.0 : -1.0, nullptr}});
    return ASYNC_EVENT_HTTP;
}

void Http_Shutdown()
{
    HttpThreadTableRecord& table = HttpThreadTable;
    // All workers are told to stop before the first is waited for, so they can wind down side by
    // side.
    for (int32_t i = 0; i < table.count; i++)
        table.entries[i].record->cancel.store(true);
    for (int32_t i = 0; i < table.count; i++) {
        table.entries[i].thread->WaitForExit();
        delete table.entries[i].thread;
        table.entries[i] = {};
    }
    table.count = 0;
    // Closed after the last worker has ended, since a running request still uses the layer. A
    // later request would open it again.
    if (g_layerOpen) {
        HttpHost_Close();
        g_layerOpen = false;
    }
}
