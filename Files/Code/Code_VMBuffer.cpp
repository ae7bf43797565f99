/*
 * Collects byte code as 32-bit words in a block that grows by doubling. Each typed writer turns
 * its operand into words and passes them to WriteWords, which reserves room for the whole list
 * once and then stores word by word at the write position. The block is freed with the buffer.
 */
#include "Files/Code/Code_VMBuffer.h"

#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <cstring>

VMWriteBuffer::VMWriteBuffer(int32_t capacity)
{
    if (capacity > 0) {
        m_start = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(capacity)));
        m_capacity = capacity;
    }
    m_write = m_start;
}

VMWriteBuffer::~VMWriteBuffer()
{
    FreeMemory(m_start);
}

void VMWriteBuffer::Reserve(int32_t bytes)
{
    // Sizes are held in 64 bits here, so the doubling cannot wrap before the assertion checks the
    // result.
    int64_t used = m_write - m_start;
    int64_t capacity = m_capacity;
    if (capacity - used >= bytes)
        return;
    // Doubling nothing would never make room: an empty buffer starts at
    // one word.
    if (capacity <= 0)
        capacity = 4;
    // With 16 bytes of capacity, 12 used and 8 asked for, 4 are free, so one doubling to 32 is
    // enough.
    while (capacity - used < bytes)
        capacity *= 2;
    ENGINE_ASSERT(capacity <= INT32_MAX);

    auto* grown = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(capacity)));
    if (used > 0)
        std::memcpy(grown, m_start, static_cast<size_t>(used));
    FreeMemory(m_start);
    m_start = grown;
    m_write = grown + used;
    m_capacity = static_cast<int32_t>(capacity);
}

// Does no bounds check: the caller must have reserved 4 bytes, as WriteWords does.
void VMWriteBuffer::WriteWord(uint32_t word)
{
    // Little-endian whatever the host.
    m_write[0] = static_cast<uint8_t>(word);
    m_write[1] = static_cast<uint8_t>(word >> 8);
    m_write[2] = static_cast<uint8_t>(word >> 16);
    m_write[3] = static_cast<uint8_t>(word >> 24);
    m_write += 4;
}

void VMWriteBuffer::WriteWords(std::initializer_list<uint32_t> words)
{
    Reserve(static_cast<int32_t>(words.size() * 4));
    for (uint32_t word : words)
        WriteWord(word);
}

void VMWriteBuffer::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // 1.0 has the bits 0x3FF0000000000000 and so goes out as 0, then 0x3FF00000.
    WriteWords({static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)});
}

void VMWriteBuffer::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteWords({bits});
}

void VMWriteBuffer::WriteInt(int32_t value)
{
    WriteWords({static_cast<uint32_t>(value)});
}

void VMWriteBuffer::WriteInt64(int64_t value)
{
    auto bits = static_cast<uint64_t>(value);
    WriteWords({static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)});
}

void VMWriteBuffer::WriteBool(bool value)
{
    WriteWords({value ? 1u : 0u});
}
