/*
 * Turns packet bytes into numbers, strings and handles and back, in little-endian order whatever
 * the host's own order. Each read goes through Take, the one place that moves the read position,
 * and a failure there sticks. Writes go through Raw at the buffer's position, except PatchU32,
 * which fills in a number reserved earlier by Placeholder. Code handles combine a tag, a code
 * index and an offset, and are resolved by searching the chain of code objects.
 */
#include "Files/Debug/Debug_Wire.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_VMBuffer.h"

#include <cstring>

bool DebugReader::Take(int32_t count, const uint8_t** at)
{
    // Compared by subtraction, since m_position + count could overflow. Once failed, later reads
    // fail too: with 6 bytes, a second U32 fails, and a Byte after it fails although 2 bytes
    // remain.
    if (m_failed || count < 0 || count > m_size - m_position) {
        m_failed = true;
        return false;
    }
    *at = m_data + m_position;
    m_position += count;
    return true;
}

bool DebugReader::U32(uint32_t* out)
{
    *out = 0;
    const uint8_t* at = nullptr;
    if (!Take(4, &at))
        return false;
    *out = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
    return true;
}

bool DebugReader::S32(int32_t* out)
{
    uint32_t word = 0;
    bool ok = U32(&word);
    *out = static_cast<int32_t>(word);
    return ok;
}

bool DebugReader::U64(uint64_t* out)
{
    uint32_t low = 0;
    uint32_t high = 0;
    *out = 0;
    if (!U32(&low) || !U32(&high))
        return false;
    *out = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

bool DebugReader::F64(double* out)
{
    uint64_t bits = 0;
    bool ok = U64(&bits);
    std::memcpy(out, &bits, sizeof bits);
    return ok;
}

bool DebugReader::Byte(uint8_t* out)
{
    *out = 0;
    const uint8_t* at = nullptr;
    if (!Take(1, &at))
        return false;
    *out = *at;
    return true;
}

bool DebugReader::String(const char** text, int32_t* length)
{
    *text = "";
    *length = 0;
    uint32_t count = 0;
    const uint8_t* at = nullptr;
    // The count is compared unsigned before the cast, as 0xFFFFFFFF would turn into -1. This
    // comparison can fail without reaching Take, so the failure is marked here.
    if (!U32(&count) || count > static_cast<uint32_t>(Remaining()) || !Take(static_cast<int32_t>(count), &at)) {
        m_failed = true;
        return false;
    }
    // Text without a NUL is not terminated, so callers must go by the length. For n = 5 and the
    // bytes a, b, NUL, c, d the length is 2, yet all 5 bytes are consumed.
    const void* nul = std::memchr(at, 0, count);
    *text = reinterpret_cast<const char*>(at);
    *length =
        nul != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(nul) - at) : static_cast<int32_t>(count);
    return true;
}

bool DebugReader::Bytes(int32_t count, const uint8_t** bytes)
{
    *bytes = nullptr;
    return Take(count, bytes);
}

void DebugWriter::U32(uint32_t value)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Raw(bytes, 4);
}

void DebugWriter::U64(uint64_t value)
{
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

void DebugWriter::F64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    U64(bits);
}

void DebugWriter::F32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
}

void DebugWriter::Raw(const void* bytes, int32_t size)
{
    if (size > 0)
        m_buffer->WriteRaw(bytes, 1, size);
}

int32_t DebugWriter::Placeholder()
{
    int32_t offset = Position();
    U32(0);
    return offset;
}

void DebugWriter::PatchU32(int32_t offset, uint32_t value)
{
    // Offsets without room for four bytes are ignored. The bytes go straight into the data, so the
    // write position stays where it is.
    if (offset < 0 || offset > m_buffer->GetSize() - 4)
        return;
    uint8_t* at = m_buffer->GetData() + offset;
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

int32_t DebugWriter::Position() const
{
    return m_buffer->GetPosition();
}

void Debug_WriteString(DebugWriter& out, const char* text)
{
    if (text == nullptr)
        text = "<null>";
    const size_t length = std::strlen(text);
    out.U32(static_cast<uint32_t>(length + 1));
    out.Raw(text, static_cast<int32_t>(length + 1));
}

void Debug_WriteBytes(DebugWriter& out, const uint8_t* bytes, int32_t count)
{
    if (bytes == nullptr || count < 0)
        count = 0;
    out.U32(static_cast<uint32_t>(count));
    out.Raw(bytes, count);
    static const uint8_t ZEROS[4] = {};
    // 5 bytes take 3 zeros and 8 take none; the outer mask turns a padding of 4 into 0.
    out.Raw(ZEROS, (4 - (count & 3)) & 3);
}

void Debug_WriteValue(DebugWriter& out, const ScriptValue& value)
{
    out.U32(value.kind);
    // The mask drops the top four bits, so a marked kind is encoded like its plain one, while the
    // peer still gets the whole word.
    switch (value.kind & 0x0FFFFFFF) {
    case VALUE_REAL:
        out.F64(value.real);
        break;
    case VALUE_STRING:
        Debug_WriteString(out, value.str);
        break;
    case VALUE_ARRAY:
        // Arrays are not lent to the debugger: their handle is always 0.
        out.U64(0);
        break;
    case VALUE_INT64:
        out.U64(static_cast<uint64_t>(value.i64));
        break;
    case VALUE_INT32:
        out.S32(value.i32);
        break;
    case VALUE_PTR:
        // A Pointer value holds a script handle, never an address.
        out.U64(static_cast<uint64_t>(static_cast<uint32_t>(value.handle)));
        break;
    default:
        break;
    }
}

int32_t Debug_WindowCount(int32_t total, int32_t start)
{
    if (total <= 0)
        return 0;
    // A negative start asks for everything or nothing: 40 elements give 40, 60 give 0. With a
    // start of 100, 120 elements give 20.
    if (start < 0)
        return total > DEBUG_WINDOW_MAX ? 0 : total;
    if (start >= total)
        return 0;
    int32_t count = total - start;
    return count > DEBUG_WINDOW_MAX ? DEBUG_WINDOW_MAX : count;
}

int32_t Debug_WriteWindow(DebugWriter& out, int32_t total, int32_t start)
{
    int32_t count = Debug_WindowCount(total, start);
    out.U32(static_cast<uint32_t>(total < 0 ? 0 : total));
    out.U32(static_cast<uint32_t>(count));
    return count;
}

uint64_t Debug_HandleOfCode(const CCode* code, uint32_t offset)
{
    // An index of 2^30 or more would spill into the tag bits. Index 5 with offset 16 gives
    // 0x4000000500000010; 0 lacks the tag, so it cannot be mistaken for a code handle.
    if (code == nullptr || code->index < 0 || code->index >= DEBUG_HANDLE_CODE_INDEXES)
        return 0;
    return DEBUG_HANDLE_CODE_TAG | static_cast<uint64_t>(code->index) << 32 | offset;
}

CCode* Debug_CodeFromHandle(uint64_t handle, uint32_t* offset)
{
    *offset = 0;
    if ((handle & DEBUG_HANDLE_TAG_MASK) != DEBUG_HANDLE_CODE_TAG)
        return nullptr;
    const int64_t index = static_cast<int64_t>((handle & ~DEBUG_HANDLE_TAG_MASK) >> 32);
    // The index is only compared with the objects on the chain, and those without byte code words
    // are passed over. The offset comes back as sent.
    for (CCode* code = Code_ChainFirst(); code != nullptr; code = code->next) {
        if (code->index == index && code->byteCode != nullptr && code->byteCode->words != nullptr) {
            *offset = static_cast<uint32_t>(handle);
            return code;
        }
    }
    return nullptr;
}

CCode* Debug_CodeOfBlock(const void* block)
{
    if (block == nullptr)
        return nullptr;
    for (CCode* code = Code_ChainFirst(); code != nullptr; code = code->next) {
        if (code->byteCode == block)
            return code;
    }
    return nullptr;
}
