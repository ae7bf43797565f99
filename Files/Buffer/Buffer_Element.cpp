// Element operations: the 13 element types, Write, Read, Peek and Poke of
// the standard and fast buffers, and the string pair every serialiser uses.
#include "Files/Buffer/Buffer_Class.h"

#include "Files/Buffer/Buffer_Internal.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The text a null string is written as, so that it reads back as null.
constexpr char NULL_TEXT[] = "\x04";

// Doubles at or beyond these bounds do not fit the integer types.
constexpr double INT32_LIMIT = 2147483648.0; // 2^31
// Halfway between the largest float and 2^128: doubles from here on round
// to infinity, those below it to the largest float.
constexpr double FLOAT_ROUNDS_TO_INFINITY = 340282356779733661637539395458142568448.0;

// The nearest single-precision value, with IEEE overflow to infinity
// (a plain conversion of an out-of-range double is not defined in C++).
float ToFloat(double value)
{
    // Only finite values beyond FLT_MAX need help. 3.4028235e38 is just above it but below the
    // halfway point, so it becomes FLT_MAX, while -1e39 becomes minus infinity. NaN and the
    // infinities skip this branch and convert directly.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        float limit = std::fabs(value) >= FLOAT_ROUNDS_TO_INFINITY ? INFINITY : FLT_MAX;
        return std::signbit(value) ? -limit : limit;
    }
    return static_cast<float>(value);
}

// Stores the low `count` bytes of `value`, lowest first, by shifting, so the layout does not
// depend on the processor's byte order: 0x1234 with count 2 gives 34 12. Higher bytes are dropped,
// which is how the narrow integer types wrap.
void StoreLE(uint8_t* bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; i++)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t LoadLE(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    // Each byte is widened to 64 bits before the shift; as a plain int, shifts of 32 and more
    // would be undefined.
    for (int i = 0; i < count; i++)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

bool IsStringType(int32_t type)
{
    return type == BUFFER_STRING || type == BUFFER_TEXT;
}

// A new String holding `length` bytes and a terminator.
ScriptValue MakeStringOf(const uint8_t* bytes, int64_t length)
{
    auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
    std::memcpy(text, bytes, static_cast<size_t>(length));
    ScriptValue value;
    value.str = text;
    value.kind = VALUE_STRING;
    return value;
}

void ResetToZero(ScriptValue* result)
{
    // Release comes first, so that a string left in the result by an earlier call is not leaked
    // when the Real overwrites it.
    ReleaseValue(result);
    *result = MakeReal(0);
}

} // namespace

int32_t Buffer_TruncateToInt32(double value)
{
    // The test is negated so that NaN, which fails every comparison, also takes this return. The
    // lower bound is one below -2^31 because -2147483648.5 still truncates to a value that fits.
    if (!(value > -INT32_LIMIT - 1.0 && value < INT32_LIMIT))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The value's kind is not checked here: number types use its numeric payload, string types its
// `str`, so the caller must pass a value that suits the type.
bool Buffer_EncodeElement(int32_t type, const ScriptValue& value, BufferElementBytes* element)
{
    element->data = element->bytes;
    element->length = Buffer_TypeSize(type);
    uint8_t* bytes = element->bytes;
    switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_U16:
    case BUFFER_S16:
    case BUFFER_S32:
        // Out-of-range numbers wrap instead of clamping: 300 as U8 stores 44, and -1 as U16 stores
        // FF FF. Beyond 32 bits the truncation gives 0x80000000, whose low bytes are zero, so
        // 3000000000 as U8 stores 0.
        StoreLE(bytes, static_cast<uint32_t>(Buffer_TruncateToInt32(value.real)), static_cast<int>(element->length));
        return true;
    case BUFFER_U32:
        // Goes through 64 bits because 2147483648 to 4294967295 do not fit a signed 32-bit
        // integer; the low four bytes are then kept.
        StoreLE(bytes, static_cast<uint64_t>(TruncateToInt64(value.real)), 4);
        return true;
    case BUFFER_F32: {
        uint32_t bits;
        float single = ToFloat(value.real);
        std::memcpy(&bits, &single, 4);
        StoreLE(bytes, bits, 4);
        return true;
    }
    case BUFFER_F64:
    case BUFFER_U64:
        // The payload as it is: a double's IEEE bits, or any 8 bytes.
        StoreLE(bytes, static_cast<uint64_t>(value.i64), 8);
        return true;
    case BUFFER_BOOL:
        // Exactly 0.5 counts as false, and so does NaN.
        bytes[0] = value.real > 0.5 ? 1 : 0;
        return true;
    case BUFFER_STRING:
    case BUFFER_TEXT:
        if (value.str == nullptr)
            return false;
        // The text is borrowed, not copied, so the element may be used only while the value's
        // string is alive.
        element->data = reinterpret_cast<const uint8_t*>(value.str);
        // A STRING carries its terminator and a TEXT does not: "Hi" takes 3 bytes as the first and
        // 2 as the second.
        element->length = static_cast<int64_t>(std::strlen(value.str)) + (type == BUFFER_STRING ? 1 : 0);
        return true;
    default:
        return false;
    }
}

ScriptValue Buffer_DecodeNumber(int32_t type, const uint8_t* bytes)
{
    ScriptValue value = MakeReal(0);
    switch (type) {
    case BUFFER_U8:
        value.real = bytes[0];
        break;
    case BUFFER_S8:
        // The cast to the signed type restores the sign: byte FF reads as -1 here, but as 255 for
        // U8.
        value.real = static_cast<int8_t>(bytes[0]);
        break;
    case BUFFER_U16:
        value.real = static_cast<uint16_t>(LoadLE(bytes, 2));
        break;
    case BUFFER_S16:
        value.real = static_cast<int16_t>(LoadLE(bytes, 2));
        break;
    case BUFFER_U32:
        value.real = static_cast<uint32_t>(LoadLE(bytes, 4));
        break;
    case BUFFER_S32:
        value.real = static_cast<int32_t>(LoadLE(bytes, 4));
        break;
    case BUFFER_F32: {
        auto bits = static_cast<uint32_t>(LoadLE(bytes, 4));
        float single;
        std::memcpy(&single, &bits, 4);
        value.real = single;
        break;
    }
    case BUFFER_F64:
    case BUFFER_U64:
        // Replaces only the payload; the kind stays Real from MakeReal, for U64 too.
        value.i64 = static_cast<int64_t>(LoadLE(bytes, 8));
        break;
    case BUFFER_BOOL:
        // The byte is given back as stored, so a 2 put there by other means reads as 2, not 1.
        value.real = bytes[0];
        break;
    default:
        break;
    }
    return value;
}

// ---------------------------------------------------------------------------
// Standard element operations
// ---------------------------------------------------------------------------

int32_t IBuffer::Write(int32_t type, const ScriptValue& value)
{
    AlignPosition();
    // A wrap buffer is inside itself after aligning, unless it is empty.
    if (m_position >= m_size && m_type != BUFFER_GROW)
        return BUFFER_NO_ROOM;
    BufferElementBytes element;
    // Encoding comes before any growth, so a refused type or null text does not enlarge the
    // buffer.
    if (!Buffer_EncodeElement(type, value, &element))
        return BUFFER_BAD_TYPE;

    // The sum is made in 64 bits, since a position near the 32-bit limit plus a long string would
    // overflow.
    int64_t end = static_cast<int64_t>(m_position) + element.length;
    if (end > m_size) {
        if (m_type == BUFFER_GROW) {
            if (!GrowToHold(end))
                return BUFFER_NO_ROOM;
        } else if (!IsWrap()) {
            return BUFFER_NO_ROOM;
        }
    }
    m_position = static_cast<int32_t>(PutBytes(m_position, element.data, element.length, true));
    // Bytes past the end of a wrap buffer went round: everything to the end
    // has then been written.
    CoverWritten(end);
    return BUFFER_OK;
}

// Running past the end is not reported by the status: the call returns BUFFER_OK and the result
// holds BUFFER_PAST_END as a Real. A bad type is reported by the status, with the result left at
// 0.
int32_t IBuffer::Read(int32_t type, ScriptValue* result)
{
    ResetToZero(result);
    AlignPosition();
    if (m_position >= m_size) {
        result->real = BUFFER_PAST_END;
        return BUFFER_OK;
    }

    if (IsStringType(type)) {
        // Strings never wrap and never look past the written part.
        int32_t limit = std::min(m_usedSize, m_size);
        int64_t length = 0;
        if (m_position < limit) {
            const uint8_t* start = m_data + m_position;
            const void* nul = std::memchr(start, 0, static_cast<size_t>(limit - m_position));
            // Without a terminator the string ends at the limit. Beyond the written part, but
            // still inside the buffer, the result is an empty string.
            length = nul != nullptr ? static_cast<const uint8_t*>(nul) - start : limit - m_position;
        }
        *result = MakeStringOf(m_data + m_position, m_position < limit ? length : 0);
        // Steps over the terminator as well: "Hi" read at 4 leaves the position at 7. The extra
        // step is taken even when no terminator was found, which can put the position past the
        // end; the next read checks for that.
        m_position = static_cast<int32_t>(std::min<int64_t>(m_position + length + 1, INT32_MAX));
        return BUFFER_OK;
    }

    int32_t bytes = Buffer_TypeSize(type);
    if (bytes == 0)
        return BUFFER_BAD_TYPE;
    if (static_cast<int64_t>(m_position) + bytes > m_size && !IsWrap()) {
        result->real = BUFFER_PAST_END;
        return BUFFER_OK;
    }
    uint8_t raw[8];
    m_position = static_cast<int32_t>(GetBytes(m_position, raw, bytes, true));
    // Tested after GetBytes, so the position has already moved when this type is refused.
    if (type == BUFFER_F16)
        return BUFFER_BAD_TYPE;
    *result = Buffer_DecodeNumber(type, raw);
    return BUFFER_OK;
}

void IBuffer::Peek(int32_t offset, int32_t type, ScriptValue* result)
{
    ResetToZero(result);
    // The range stops at BUFFER_BOOL, so strings, texts and U64 cannot be peeked; the result is
    // then Real 0, as it is for an offset out of range.
    if (offset < 0 || type < BUFFER_U8 || type > BUFFER_BOOL || type == BUFFER_F16)
        return;
    int32_t bytes = Buffer_TypeSize(type);
    uint8_t raw[8];
    if (IsWrap())
        GetBytes(offset % m_size, raw, bytes, false);
    else if (static_cast<int64_t>(offset) + bytes <= m_size)
        std::memcpy(raw, m_data + offset, static_cast<size_t>(bytes));
    else
        return;
    *result = Buffer_DecodeNumber(type, raw);
}

void IBuffer::Poke(int32_t offset, int32_t type, const ScriptValue& value)
{
    BufferElementBytes element;
    // Unlike Peek, strings and texts are accepted here. Refusals are silent, and the position is
    // not changed by a poke.
    if (offset < 0 || type == BUFFER_U64 || !Buffer_EncodeElement(type, value, &element))
        return;
    int64_t start = offset;
    if (IsWrap()) {
        start = offset % m_size;
        PutBytes(start, element.data, element.length, false);
    } else if (start + element.length <= m_size) {
        std::memcpy(m_data + start, element.data, static_cast<size_t>(element.length));
    } else {
        return;
    }
    CoverWritten(start + element.length);
}

// ---------------------------------------------------------------------------
// Fast buffer: unsigned bytes only
// ---------------------------------------------------------------------------

int32_t Buffer_Fast::Write(int32_t type, const ScriptValue& value)
{
    if (type != BUFFER_U8)
        return BUFFER_FAST_BAD_TYPE;
    if (m_position >= m_size)
        return BUFFER_NO_ROOM;
    // Keeps the low byte, as the standard U8 encoding does: -1 stores 255.
    m_data[m_position++] = static_cast<uint8_t>(Buffer_TruncateToInt32(value.real));
    return BUFFER_OK;
}

int32_t Buffer_Fast::Read(int32_t type, ScriptValue* result)
{
    ResetToZero(result);
    if (type != BUFFER_U8)
        return BUFFER_FAST_BAD_TYPE;
    // Here the end is reported by the status, unlike the standard Read, and the result stays 0.
    if (m_position >= m_size)
        return BUFFER_NO_ROOM;
    result->real = m_data[m_position++];
    return BUFFER_OK;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, ScriptValue* result)
{
    ResetToZero(result);
    if (type == BUFFER_U8 && offset >= 0 && offset < m_size)
        result->real = m_data[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const ScriptValue& value)
{
    if (type == BUFFER_U8 && offset >= 0 && offset < m_size)
        m_data[offset] = static_cast<uint8_t>(Buffer_TruncateToInt32(value.real));
}

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

int32_t IBuffer::WriteString(const char* text)
{
    ScriptValue value;
    // The const_cast is only to fit the field: encoding reads the text, and this value is never
    // released, so the caller keeps ownership.
    value.str = const_cast<char*>(text != nullptr ? text : NULL_TEXT);
    value.kind = VALUE_STRING;
    return Write(BUFFER_STRING, value);
}

char* IBuffer::ReadString()
{
    ScriptValue value;
    Read(BUFFER_STRING, &value);
    // At the end of the buffer Read leaves a Real instead of a string, which becomes null here.
    if (value.Kind() != VALUE_STRING) {
        ReleaseValue(&value);
        return nullptr;
    }
    // The marker's own block must be freed, as the caller gets only null. Any other text is handed
    // over, and the caller must free it.
    if (std::strcmp(value.str, NULL_TEXT) == 0) {
        FreeMemory(value.str);
        return nullptr;
    }
    return value.str;
}
