// The completions of HTTP requests whose body goes into a file or a buffer.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/IO/IO_Http.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/MemoryManager.h"

// Puts the body of an ended request into a file or an engine buffer and builds the map its event
// carries. Each completion reads the record's byte count, data, HTTP status and header map, and
// leaves the new map's id in asyncLoad. The user data is a path for the file case and a held
// buffer target for the other. It must outlive the completion, so only the matching cleanup frees
// it.
int32_t HttpGetFile_Complete(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad)
{
    const char* path = static_cast<const char*>(userData);
    const int32_t received = record->received.load();
    static const uint8_t nothing = 0;
    // A record without data still hands the save a valid pointer, so an empty answer goes through
    // the same write as any other.
    const void* bytes = record->data != nullptr ? record->data : &nothing;
    // Success here means the file was written, not that the server agreed: a 404 whose error page
    // is saved gives "status" 0 beside "http_status" 404.
    bool saved = path != nullptr && SaveWholeFile(path, bytes, received);
    *asyncLoad = CreateDsMap({{"id", static_cast<double>(record->id), nullptr},
                              {"url", 0.0, record->url},
                              {"result", 0.0, path != nullptr ? path : ""},
                              {"http_status", static_cast<double>(record->status.load()), nullptr},
                              {"response_headers", static_cast<double>(record->headerMap), nullptr},
                              {"status", saved ? 0.0 : -1.0, nullptr}});
    return ASYNC_EVENT_HTTP;
}

void HttpGetFile_Cleanup(HTTP_REQ_CONTEXT* record)
{
    // The path belongs to the record, and clearing the pointer afterwards leaves no dangling
    // address behind.
    FreeMemory(record->userData);
    record->userData = nullptr;
}

HttpBufferTarget* HttpBufferTarget_Hold(int32_t id)
{
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr)
        return nullptr;
    // This use is paired with the RemoveUser in HttpBufferTarget_Release, so each held target has
    // to be released once.
    buffer->AddUser();
    return new HttpBufferTarget{id, buffer};
}

void HttpBufferTarget_Release(HttpBufferTarget* target)
{
    if (target == nullptr)
        return;
    // The pool may have been emptied under the request (shutdown): only the
    // buffer that is still there under the id is let go.
    if (Buffer_Get(target->id) == target->buffer)
        target->buffer->RemoveUser();
    // The target itself is freed even when its buffer has already gone.
    delete target;
}

int32_t HttpRequestIntoBuffer_Complete(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad)
{
    auto* target = static_cast<HttpBufferTarget*>(userData);
    const int32_t received = record->received.load();
    // The id is looked up again and compared with the held pointer, which is not followed until
    // both agree. An id that now names nothing, or another buffer, leaves the body uncopied and
    // "result" at 0.
    IBuffer* buffer = target != nullptr && Buffer_Get(target->id) == target->buffer ? target->buffer : nullptr;
    int32_t end = 0;
    if (buffer != nullptr) {
        if (received > 0 && record->data != nullptr)
            end = CopyToBuffer(buffer, record->data, received, 0, received, buffer->GetPosition(), true, false, false);
        if (end < 0)
            end = 0;
        buffer->Seek(BUFFER_SEEK_START, end);
        // The position is read back after the seek, so "result" reports where the buffer really
        // stands.
        end = buffer->GetPosition();
    }
    *asyncLoad = CreateDsMap({{"id", static_cast<double>(record->id), nullptr},
                              {"url", 0.0, record->url},
                              {"result", static_cast<double>(end), nullptr},
                              {"http_status", static_cast<double>(record->status.load()), nullptr},
                              {"response_headers", static_cast<double>(record->headerMap), nullptr},
                              {"contentLength", static_cast<double>(received), nullptr},
                              {"sizeDownloaded", static_cast<double>(received), nullptr},
                              {"status", received > 0 ? 0.0 : -1.0, nullptr}});
    return ASYNC_EVENT_HTTP;
}

void HttpRequestIntoBuffer_Cleanup(HTTP_REQ_CONTEXT* record)
{
    HttpBufferTarget_Release(static_cast<HttpBufferTarget*>(record->userData));
    record->userData = nullptr;
}
