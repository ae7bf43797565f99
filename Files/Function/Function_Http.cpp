#include "Files/Function/Function_Http.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_Http.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The answer of a built-in that asked for a request: the request's id. When
// no record could be made the id is spent all the same, so no later
// request answers it again.
double Answer(int32_t id)
{
    return static_cast<double>(id >= 0 ? id : AsyncRequest_TakeId());
}

bool IsNumber(const ScriptValue& value)
{
    uint32_t kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// The map id argument, to the nearest integer (halves to even).
int32_t MapIdOf(int argc, const ScriptValue* args, int index)
{
    double id = std::nearbyint(LooseReal(argc, args, index));
    return id >= INT32_MIN && id <= INT32_MAX ? static_cast<int32_t>(id) : -1;
}

// The bytes of a buffer sent as a body: from its start, as many as the
// headers' Content-Length says, or up to the first zero byte without one;
// never past the buffer's end.
int32_t BufferBodyLength(const IBuffer& buffer, int32_t contentLength)
{
    const int32_t size = buffer.GetData() != nullptr ? buffer.GetSize() : 0;
    if (size <= 0)
        return 0;
    if (contentLength >= 0)
        return contentLength < size ? contentLength : size;
    const void* zero = std::memchr(buffer.GetData(), 0, static_cast<size_t>(size));
    return zero != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(zero) - buffer.GetData()) : size;
}

} // namespace

void F_HttpGet(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    const char* url = LooseText(argc, args, 0);
    if (!IsWebAddress(url))
        return;
    *result = MakeReal(Answer(HttpGet(url, HttpGet_Complete, nullptr, nullptr)));
}

void F_HttpGetFile(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    const char* url = LooseText(argc, args, 0);
    const char* name = LooseText(argc, args, 1);
    if (!IsWebAddress(url) || name == nullptr)
        return;
    // The file goes where the save-area rules put the name; a name they
    // refuse maps to no path, and the download is then not written.
    std::string path = MapSavePath(name, PATH_ROOM_SMALL);
    CreateDirectoryForFile(path.c_str());
    char* userPath = DuplicateString(path.c_str());
    int32_t id = HttpGet(url, HttpGetFile_Complete, HttpGetFile_Cleanup, userPath);
    if (id < 0)
        FreeMemory(userPath);
    *result = MakeReal(Answer(id));
}

void F_HttpPostString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    const char* url = LooseText(argc, args, 0);
    if (!IsWebAddress(url) || argc < 2 || args[1].Kind() != VALUE_STRING)
        return;
    const char* body = args[1].str != nullptr ? args[1].str : "";
    *result = MakeReal(Answer(HttpPostString(url, body, HttpGet_Complete, nullptr, nullptr)));
}

void F_HttpRequest(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    const char* url = LooseText(argc, args, 0);
    const char* method = LooseText(argc, args, 1);
    if (!IsWebAddress(url) || method == nullptr)
        return;
    int32_t contentLength = -1;
    std::string headers = BuildHeaderText(MapIdOf(argc, args, 2), &contentLength);

    int32_t id = -1;
    const ScriptValue* body = argc > 3 ? &args[3] : nullptr;
    if (body != nullptr && body->Kind() == VALUE_STRING) {
        id = HttpRequest(url, method, headers.c_str(), body->str, HttpGet_Complete, nullptr, nullptr, -1);
    } else if (body != nullptr && IsNumber(*body)) {
        const int32_t bufferId = TruncateToInt32(LooseReal(argc, args, 3));
        IBuffer* buffer = Buffer_Get(bufferId);
        if (buffer != nullptr && buffer->GetPosition() != 0) {
            id = HttpRequest(url, method, headers.c_str(), buffer->GetData(), HttpGet_Complete, nullptr, nullptr,
                             BufferBodyLength(*buffer, contentLength));
        } else if (HttpBufferTarget* target = HttpBufferTarget_Hold(bufferId)) {
            id = HttpRequest(url, method, headers.c_str(), nullptr, HttpRequestIntoBuffer_Complete,
                             HttpRequestIntoBuffer_Cleanup, target, 0);
            if (id < 0)
                HttpBufferTarget_Release(target);
        }
    }
    // A body of any other kind (or naming no buffer) makes no request; the
    // id is answered and spent all the same.
    *result = MakeReal(Answer(id));
}
