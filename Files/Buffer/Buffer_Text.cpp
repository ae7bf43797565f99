// Operations whose result is a text: base64 in both directions and the
// digests of a range.
//
// SEAM: the runtime's base64 codec is not part of the engine yet; the
// buffer's side (area sizes, how decoded bytes go in) is here and the call
// is marked below. Until it is wired, Base64Encode leaves the result as the
// caller set it and Base64Decode answers false without touching the buffer.
#include "Files/Buffer/Buffer_Class.h"

#include "Files/Buffer/Buffer_Internal.h"
#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_Digest.h"

#include <cstdio>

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
    // SEAM(base64): allocate `textArea` zero-filled bytes, call the runtime's
    // ::Base64Encode(m_data + start, length, area) and make `result` a String
    // of the area (ReleaseValue first).
    (void)textArea;
}

bool IBuffer::Base64Decode(const char* text, int32_t offset, int32_t size)
{
    if (text == nullptr)
        return false;
    // The area: 3 bytes for every 4 characters and room to spare, all zero;
    // the whole area goes in, decoded bytes followed by its zeros.
    int64_t area = 3 * static_cast<int64_t>(std::strlen(text)) / 4 + 4;
    // SEAM(base64): allocate `area` zero-filled bytes, call the runtime's
    // ::Base64Decode(text, area, bytes, false), then
    // WriteFrom(bytes, area, 0, size < 0 ? area : size, offset), free the
    // area and answer true.
    (void)area;
    (void)offset;
    (void)size;
    return false;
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
    for (int i = 0; i < 16; i++)
        std::snprintf(text + 2 * i, 3, "%02x", state.digest[i]);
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
    for (int i = 0; i < 5; i++)
        std::snprintf(text + 8 * i, 9, "%08x", state.chain[i]);
    ReleaseValue(result);
    *result = MakeString(text);
}
