/*
 * Byte code is held as a block of little-endian 32-bit words that the compiler appends to group by
 * group. The typed writers split their value into words and hand them to WriteWords, which makes
 * room, drops a verdict that no longer fits, and only then stores. Verdict and info record are
 * dropped together, so a changed block is verified afresh. The info record is freed with the
 * block, the words only when the block owns them.
 */
#include "Files/Exec/Exec_VMBuffer.h"

#include "Files/Exec/Exec_VMVerify.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <cstring>

VMBuffer::~VMBuffer()
{
    VM_FreeBlockInfo(info);
    if (m_owned)
        FreeMemory(words);
}

void VMBuffer::ForgetVerdict()
{
    VM_FreeBlockInfo(info);
    info = nullptr;
    verdict = 0;
}

VMWriteBuffer::VMWriteBuffer(int32_t capacity)
{
    m_owned = true;
    if (capacity > 0) {
        words = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(capacity)));
        m_capacity = capacity;
    }
}

void VMWriteBuffer::Reserve(int32_t bytes)
{
    // 64-bit, so that the doubling cannot wrap before the assertion sees it. With capacity 16 and
    // 12 bytes used, Reserve(20) finds 4 free and doubles once to 32, which leaves exactly 20.
    int64_t used = length;
    int64_t capacity = m_capacity;
    if (capacity - used >= bytes)
        return;
    // Doubling nothing would never make room: an empty buffer starts at
    // one word.
    if (capacity <= 0)
        capacity = 4;
    while (capacity - used < bytes)
        capacity *= 2;
    ENGINE_ASSERT(capacity <= INT32_MAX);

    auto* grown = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(static_cast<size_t>(capacity)));
    if (used > 0)
        std::memcpy(grown, words, static_cast<size_t>(used));
    FreeMemory(words);
    words = grown;
    m_capacity = static_cast<int32_t>(capacity);
}

// Checks no capacity itself: the caller must have reserved the four bytes.
void VMWriteBuffer::WriteWord(uint32_t word)
{
    // Little-endian whatever the host.
    uint8_t* at = words + length;
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
    length += 4;
}

void VMWriteBuffer::WriteWords(std::initializer_list<uint32_t> list)
{
    Reserve(static_cast<int32_t>(list.size() * 4));
    if (verdict != 0)
        ForgetVerdict();
    for (uint32_t word : list)
        WriteWord(word);
}

void VMWriteBuffer::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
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
