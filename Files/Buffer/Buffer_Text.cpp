// Operations whose result is a text: base64 in both directions and the
// digests of a range.
//
#include "Files/Buffer/Buffer_Class.h"

#include "Files/Buffer/Buffer_Internal.h"
#include "Files/Code/Code_Util.h"
#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_Digest.h"
#include "Platform/MemoryManager.h"

#include <cstring>

void IBuffer::Base64Encode(ScriptValue* result, int32_t offset, int32_t size)
{
    if (result == nullptr)
        return;
    int32_t start = 0;
    int32_t length = 0;
    Buffer_ClampRange(m_size, offset, size, &start, &length);
    // The text area: 4 characters for every started 3 bytes and a terminator.
    int64_t textArea = 4 * static_cast<int64_t>(length) / 3 + 4;
    auto* area = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(textArea)));
    ::Base64Encode(m_data + start, length, area);
    ReleaseValue(result);
    result->kind = VALUE_STRING;
    result->str = area;
}

bool IBuffer::Base64Decode(const char* text, int32_t offset, int32_t size)
{
    if (text == nullptr)
        return false;
    // The area: 3 bytes for every 4 characters and room to spare, all zero;
    // the whole area goes in, decoded bytes followed by its zeros.
    int64_t area = 3 * static_cast<int64_t>(std::strlen(text)) / 4 + 4;
    auto* bytes = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(area)));
    ::Base64Decode(text, static_cast<int32_t>(area), bytes, false);
    auto areaSize = static_cast<int32_t>(area);
    WriteFrom(bytes, areaSize, 0, size < 0 ? areaSize : size, offset);
    FreeMemory(bytes);
    return true;
}

void IBuffer::MD5(ScriptValue* result, int32_t offset, int32_t size)
{
    if (result == nullptr || m_size == 0)
        return;
    MD5State state;
    MD5_Start(&state);
    Buffer_ForEachDigestPiece(
        *this, offset, size,
        [](void* context, const uint8_t* data, int32_t length) {
            MD5_Add(static_cast<MD5State*>(context), data, static_cast<size_t>(length));
        },
        &state);
    MD5_Finish(&state);
    char text[33];
    MD5_HexText(&state, text);
    ReleaseValue(result);
    *result = MakeString(text);
}

void IBuffer::SHA1(ScriptValue* result, int32_t offset, int32_t size)
{
    if (result == nullptr || m_size == 0)
        return;
    SHA1State state;
    SHA1_Start(&state);
    Buffer_ForEachDigestPiece(
        *this, offset, size,
        [](void* context, const uint8_t* data, int32_t length) {
            SHA1_Add(static_cast<SHA1State*>(context), data, static_cast<size_t>(length));
        },
        &state);
    SHA1_Finish(&state);
    char text[41];
    SHA1_HexText(&state, text);
    ReleaseValue(result);
    *result = MakeString(text);
}
