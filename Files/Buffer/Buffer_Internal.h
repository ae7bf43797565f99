// Helpers shared by the buffer module's own files (and its tests): element
// encoding, range clamping and the walk over a digest range.
#pragma once

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Value.h"

#include <cstdint>

/// One encoded element: fixed-size numbers live in `bytes`; strings and
/// texts point `data` at the value's own text.
struct BufferElementBytes
{
    uint8_t bytes[8] = {};
    const uint8_t* data = bytes;
    int64_t length = 0;
};

/// Encodes `value` as an element of `type`. False for type 7, unknown types
/// and a null text.
bool Buffer_EncodeElement(int32_t type, const ScriptValue& value, BufferElementBytes* element);

/// The Real a number element's bytes read back as (types 1 to 10 and 12;
/// type 7 and unknown types give Real 0).
ScriptValue Buffer_DecodeNumber(int32_t type, const uint8_t* bytes);

/// Truncation toward zero to 32 bits; values outside that range (NaN
/// included) give -2147483648, as the processor's conversion does.
int32_t Buffer_TruncateToInt32(double value);

/// The range of a buffer of `bufferSize` bytes that Save, CopyOut and
/// Base64Encode use: offset clamped to 0 .. size - 1, a negative size
/// meaning the rest, clipped at the end. `length` is 0 for an empty buffer.
void Buffer_ClampRange(int32_t bufferSize, int32_t offset, int32_t size, int32_t* start, int32_t* length);

/// Receives one piece of a digest range.
using BufferDigestSink = void (*)(void* context, const uint8_t* bytes, int32_t length);

/// Hands the bytes of the range MD5 and SHA1 digest to `sink`, piece by
/// piece: a negative size means the buffer size; a wrap buffer starts at the
/// offset modulo its size and goes round as often as the size asks; any
/// other clamps and clips. Nothing for an empty buffer.
void Buffer_ForEachDigestPiece(const IBuffer& buffer, int32_t offset, int32_t size, BufferDigestSink sink,
                               void* context);
