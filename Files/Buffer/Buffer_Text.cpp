// Operations whose result is a text: base64 in both directions and the
// digests of a range.
//
// SEAM: the runtime's base64 codec and the MD5 and SHA-1 routines are not
// part of the engine yet. Everything the buffer itself decides (ranges,
// area sizes, the pieces of a wrapped digest range, how decoded bytes go in)
// is here; the calls into those routines are marked below. Until they are
// wired, Base64Encode, MD5 and SHA1 leave the result as the caller set it
// and Base64Decode answers false without touching the buffer.
#include "Files/Buffer/Buffer_Class.h"

#include "Files/Buffer/Buffer_Internal.h"
#include "Files/Code/Code_Value.h"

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
    // SEAM(digests): MD5_Start, then Buffer_ForEachDigestPiece(*this, offset,
    // size, ...) with MD5_Add as the sink, MD5_Finish, and `result` becomes
    // a String of the 16 digest bytes as "%02x" each.
    (void)offset;
    (void)size;
}

void IBuffer::SHA1(ScriptValue* result, int32_t offset, int32_t size)
{
    if (result == nullptr || m_size == 0)
        return;
    // SEAM(digests): SHA1_Start, then Buffer_ForEachDigestPiece(*this,
    // offset, size, ...) with SHA1_Add as the sink, SHA1_Finish, and `result`
    // becomes a String of the five digest words as "%08x" each.
    (void)offset;
    (void)size;
}
