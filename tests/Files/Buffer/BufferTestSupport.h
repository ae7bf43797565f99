// Small helpers shared by the buffer tests.
#pragma once

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace test {

/// The bytes of `text`.
inline std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

/// `count` bytes of the buffer from `from`.
inline std::vector<uint8_t> BytesOf(const IBuffer& buffer, int32_t from, int32_t count)
{
    return std::vector<uint8_t>(buffer.GetData() + from, buffer.GetData() + from + count);
}

/// Every byte of the buffer.
inline std::vector<uint8_t> BytesOf(const IBuffer& buffer)
{
    return BytesOf(buffer, 0, buffer.GetSize());
}

/// The Real a Read of `type` gives (a String reads as NaN).
inline double ReadReal(IBuffer* buffer, int32_t type, int32_t* code = nullptr)
{
    ScriptValue value;
    int32_t result = buffer->Read(type, &value);
    if (code != nullptr)
        *code = result;
    double real = value.Kind() == VALUE_REAL ? value.real : __builtin_nan("");
    ReleaseValue(&value);
    return real;
}

/// The Real a Peek of `type` at `offset` gives.
inline double PeekReal(IBuffer* buffer, int32_t offset, int32_t type)
{
    ScriptValue value;
    buffer->Peek(offset, type, &value);
    double real = value.real;
    ReleaseValue(&value);
    return real;
}

/// The text a ReadString gives, with "<null>" for null.
inline std::string ReadText(IBuffer* buffer)
{
    char* text = buffer->ReadString();
    std::string result = text != nullptr ? text : "<null>";
    FreeMemory(text);
    return result;
}

/// A fill as the rules state it, one byte at a time, over a copy of a
/// buffer's bytes: the reference the buffer's faster walk must agree with.
inline std::vector<uint8_t> ReferenceFill(std::vector<uint8_t> bytes, bool wraps, int32_t alignment, int64_t offset,
                                          int64_t size, const std::vector<uint8_t>& element)
{
    auto n = static_cast<int64_t>(bytes.size());
    if (n == 0 || element.empty())
        return bytes;
    if (size < 0)
        size = n;
    if (!wraps && (offset < 0 || offset >= n))
        return bytes;
    int64_t start = wraps ? (offset < 0 ? 0 : offset) % n : offset;
    int64_t end = start + (wraps ? size : std::min<int64_t>(size, n - start));
    auto put = [&](int64_t at, uint8_t byte) { bytes[static_cast<size_t>(wraps ? at % n : at)] = byte; };
    int64_t at = start;
    while (at < end) {
        while (at % alignment != 0 && at < end)
            put(at++, 0);
        if (end - at < static_cast<int64_t>(element.size()))
            break;
        for (uint8_t byte : element)
            put(at++, byte);
    }
    return bytes;
}

/// Seeded choices for the random runs against a model.
class RandomPicks
{
public:
    explicit RandomPicks(uint32_t seed) : m_random(seed) {}

    int64_t Between(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(m_random); }

    int32_t Pick(std::initializer_list<int32_t> choices)
    {
        return *(choices.begin() + Between(0, static_cast<int64_t>(choices.size()) - 1));
    }

private:
    std::mt19937 m_random;
};

} // namespace test
