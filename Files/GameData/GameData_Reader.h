// Reading the records of a chunk field by field.
//
// A reader covers one region of the game data: a chunk body, or a record
// that may run to the end of the data. Field positions are relative to the
// start of the region. The first read outside the region (or of a text
// that is not NUL-terminated inside the data) marks the reader failed and
// answers 0; later reads answer 0 too, so a reader checks Failed() once
// after a group of reads instead of after every field. Reads are charged
// against the load's budget (GameData_Container.h); a read it cannot pay for
// fails the same way.
#pragma once

#include "Files/GameData/GameData_Container.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class GameDataReader
{
public:
    /// A reader over `length` bytes from `offset`; failed at once when they
    /// do not lie inside the data.
    GameDataReader(const GameDataView& data, size_t offset, size_t length)
        : m_data(data), m_offset(offset), m_length(length), m_failed(!data.Contains(offset, length))
    {}

    /// A reader over a record at `offset` that may run to the end of the
    /// data (records reached through offsets have no length of their own).
    static GameDataReader Record(const GameDataView& data, size_t offset)
    {
        if (offset > data.Size())
            return GameDataReader(data, offset, 1); // failed
        return GameDataReader(data, offset, data.Size() - offset);
    }

    uint8_t U8(size_t at) { return Read<uint8_t>(at); }
    int16_t I16(size_t at) { return Read<int16_t>(at); }
    uint32_t U32(size_t at) { return Read<uint32_t>(at); }
    int32_t I32(size_t at) { return Read<int32_t>(at); }
    uint64_t U64(size_t at) { return Read<uint64_t>(at); }
    float F32(size_t at) { return Read<float>(at); }

    /// The text whose offset is stored at `at`: null for offset 0 (none).
    /// An offset that names no terminated text inside the data fails.
    const char* String(size_t at)
    {
        uint32_t textOffset = U32(at);
        if (textOffset == 0 || m_failed)
            return nullptr;
        const char* text = m_data.String(textOffset);
        if (text == nullptr)
            m_failed = true;
        return text;
    }

    /// The count stored at `at`, checked so that that many 32-bit entries
    /// follow it inside the region (else failed, answering 0). The whole
    /// list is charged here, before its entries are read.
    uint32_t List(size_t at)
    {
        uint32_t count = U32(at);
        if (m_failed)
            return 0;
        size_t bytes = static_cast<size_t>(count) * 4;
        if (!Covers(at + 4, bytes) || !GameData_Charge(m_data.Base(), bytes)) {
            m_failed = true;
            return 0;
        }
        return count;
    }

    /// True when `length` bytes from `at` lie inside the region.
    bool Covers(size_t at, size_t length) const { return at <= m_length && length <= m_length - at; }

    /// The absolute offset of a position of the region.
    size_t Absolute(size_t at) const { return m_offset + at; }

    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    size_t Length() const { return m_length; }
    const GameDataView& Data() const { return m_data; }

private:
    template <typename T> T Read(size_t at)
    {
        T value{};
        if (m_failed || !Covers(at, sizeof(T)) || !m_data.Contains(m_offset + at, sizeof(T)) ||
            !GameData_Charge(m_data.Base(), sizeof(T))) {
            m_failed = true;
            return T{};
        }
        std::memcpy(&value, m_data.Base() + m_offset + at, sizeof(T));
        return value;
    }

    GameDataView m_data;
    size_t m_offset;
    size_t m_length;
    bool m_failed;
};
