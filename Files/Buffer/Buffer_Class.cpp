/*
 * Holds the storage and position side of the buffers: allocating, resizing and growing the block,
 * moving the position and copying bytes in or out. Storage is over-allocated so that the data can
 * start on an aligned address, which is why the block to free and the first data byte are kept
 * apart. In a wrap buffer the position stays inside the block while a wrap phase remembers, modulo
 * the alignment, how far earlier passes shifted the stream. Replacing the storage retires the
 * address handle, so pointers and handles taken earlier must be fetched again.
 */
#include "Files/Buffer/Buffer_Class.h"

#include "Files/Buffer/Buffer_Internal.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Indexed by element type, so the order must follow BufferElement. Strings and text (11 and 13)
// have no fixed size and hold 0, as does the unused type 0.
constexpr int32_t TYPE_SIZES[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};

int32_t ClampSize(int32_t size)
{
    return std::clamp(size, 0, BUFFER_MAX_SIZE);
}

// New zero-filled storage of size + alignment bytes; the data starts at the
// first multiple of the alignment inside it.
void AllocateStorage(int32_t size, int32_t alignment, uint8_t** allocation, int32_t* allocationSize, uint8_t** data)
{
    *allocationSize = size + alignment;
    *allocation = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(*allocationSize)));
    auto address = reinterpret_cast<uintptr_t>(*allocation);
    // Rounds up to a multiple of the alignment, which works only for powers of two. With alignment
    // 16, an address ending in 0x08 moves up to 0x10, so the data starts 8 bytes in. The shift is
    // at most alignment - 1, which the extra bytes cover.
    uintptr_t aligned = (address + static_cast<uintptr_t>(alignment) - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
    *data = *allocation + (aligned - address);
}

} // namespace

int32_t Buffer_TypeSize(int32_t type)
{
    if (type < 0 || type >= static_cast<int32_t>(std::size(TYPE_SIZES)))
        return 0;
    return TYPE_SIZES[type];
}

int32_t Buffer_AlignmentFor(int32_t request)
{
    int32_t wanted = request & 0x1ff;
    // Doubles from 1 until the request is covered: a request of 5 passes 2 and 4 and gives 8.
    int32_t alignment = 1;
    while (alignment < wanted)
        alignment <<= 1;
    // 512 itself has no bits in the low nine and so gives 1.
    return alignment;
}

// The start always lands on an existing byte: in a buffer of 100, offset 90 with size 20 gives
// start 90 and length 10, while offset 150 gives start 99 and at most one byte.
void Buffer_ClampRange(int32_t bufferSize, int32_t offset, int32_t size, int32_t* start, int32_t* length)
{
    if (bufferSize <= 0) {
        *start = 0;
        *length = 0;
        return;
    }
    *start = std::clamp(offset, 0, bufferSize - 1);
    int32_t rest = bufferSize - *start;
    *length = size < 0 ? rest : std::min(size, rest);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int32_t size, int32_t type, int32_t alignmentRequest)
    : m_size(ClampSize(size)), m_alignment(Buffer_AlignmentFor(alignmentRequest)), m_type(type)
{
    AllocateStorage(m_size, m_alignment, &m_allocation, &m_allocationSize, &m_data);
    // The whole zero-filled block counts as used from the start, not just what is written later.
    m_usedSize = m_size;
}

// The memory is not shifted to an aligned address, so block and data are the same pointer here;
// the alignment governs only positions within the buffer.
IBuffer::IBuffer(void* data, int32_t size, int32_t type, int32_t alignmentRequest, bool owns)
    : m_allocation(static_cast<uint8_t*>(data)), m_allocationSize(ClampSize(size)), m_data(static_cast<uint8_t*>(data)),
      m_size(ClampSize(size)), m_alignment(Buffer_AlignmentFor(alignmentRequest)), m_type(type),
      m_usedSize(ClampSize(size)), m_ownsMemory(owns)
{}

// The destructor is pure virtual but still needs this body, because the derived destructors call
// it. The handle goes first, as its target is this buffer.
IBuffer::~IBuffer()
{
    ForgetAddress();
    if (m_ownsMemory)
        FreeMemory(m_allocation);
}

Buffer_Standard::~Buffer_Standard() = default;
Buffer_Fast::~Buffer_Fast() = default;

ScriptHandle IBuffer::AddressHandle()
{
    if (m_addressHandle == HANDLE_NULL && m_data != nullptr)
        m_addressHandle = Handle_Create(HANDLE_BUFFER, this);
    return m_addressHandle;
}

void IBuffer::ForgetAddress()
{
    if (m_addressHandle != HANDLE_NULL)
        Handle_Free(m_addressHandle, HANDLE_BUFFER);
    m_addressHandle = HANDLE_NULL;
}

// ---------------------------------------------------------------------------
// Position, wrap phase and storage
// ---------------------------------------------------------------------------

void IBuffer::CoverWritten(int64_t end)
{
    if (end > m_usedSize)
        m_usedSize = static_cast<int32_t>(std::min<int64_t>(end, m_size));
}

void IBuffer::AlignPosition()
{
    int64_t position = m_position;
    // The phase is added so that alignment counts bytes streamed, not offsets. In a wrap buffer of
    // size 10 with alignment 4, position 9 moves to 12, wraps to 2 and leaves phase 2; 2 + 2 is
    // again a multiple of 4.
    int64_t misaligned = (position + m_wrapPhase) % m_alignment;
    if (misaligned != 0)
        position += m_alignment - misaligned;
    if (IsWrap() && position >= m_size) {
        // Each pass over the end shifts the phase by the size, so alignment
        // follows the bytes streamed through the buffer.
        int64_t rounds = position / m_size;
        position -= rounds * m_size;
        m_wrapPhase = static_cast<int32_t>((m_wrapPhase + rounds * m_size) % m_alignment);
    }
    m_position = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
}

int64_t IBuffer::MoveBytes(int64_t offset, uint8_t* outside, int64_t length, bool intoBuffer, bool advancesPhase)
{
    bool wraps = IsWrap();
    while (length > 0) {
        // The wrap is done before a piece and not after it, so a copy ending exactly at the end
        // answers the size and leaves the phase alone until another byte follows.
        if (wraps && offset >= m_size) {
            offset = 0;
            if (advancesPhase)
                m_wrapPhase = (m_wrapPhase + m_size) % m_alignment;
        }
        // Each piece stops at the end of the block: 5 bytes at offset 8 of a 10-byte wrap buffer
        // go as 2 and then 3, and the answer is 3.
        int64_t piece = wraps ? std::min(length, m_size - offset) : length;
        if (intoBuffer)
            std::memcpy(m_data + offset, outside, static_cast<size_t>(piece));
        else
            std::memcpy(outside, m_data + offset, static_cast<size_t>(piece));
        outside += piece;
        length -= piece;
        offset += piece;
    }
    return offset;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset)
{
    switch (base) {
    case BUFFER_SEEK_START:
        m_position = std::max(offset, 0);
        m_wrapPhase = 0;
        break;
    case BUFFER_SEEK_RELATIVE: {
        int64_t position = static_cast<int64_t>(m_position) + offset;
        if (IsWrap()) {
            // Computed in one step rather than a size at a time, so a long
            // seek on a small buffer costs nothing; each size added or taken
            // away moves the phase as a pass over the end would.
            if (position < 0) {
                // Rounds up to the number of sizes that brings the position to 0 or above: with
                // size 10, -3 needs one and becomes 7, and -10 needs one and becomes 0.
                int64_t rounds = (-position + m_size - 1) / m_size;
                position += rounds * m_size;
                // Going back by one size is written as a positive step, so the remainder never
                // turns negative: size 10 with alignment 4 steps by 2, the same as -10 modulo 4.
                int64_t step = m_alignment - m_size % m_alignment;
                m_wrapPhase = static_cast<int32_t>((m_wrapPhase + rounds * step) % m_alignment);
            } else if (position >= m_size) {
                int64_t rounds = position / m_size;
                position -= rounds * m_size;
                m_wrapPhase = static_cast<int32_t>((m_wrapPhase + rounds * m_size) % m_alignment);
            }
        } else if (position < 0) {
            position = 0;
        }
        m_position = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
        break;
    }
    case BUFFER_SEEK_END:
        // The offset counts back from the end and is clamped to the buffer: in 10 bytes, 4 gives
        // position 6 and 25 gives 0.
        m_position = m_size - std::min(std::max(offset, 0), m_size);
        m_wrapPhase = 0;
        break;
    default:
        break;
    }
    return m_position;
}

bool IBuffer::Resize(int32_t newSize)
{
    if (newSize < 0 || newSize > BUFFER_MAX_SIZE)
        return false;
    uint8_t* allocation = nullptr;
    int32_t allocationSize = 0;
    uint8_t* data = nullptr;
    // The old block stays alive until its bytes are copied; only then are the handle and the block
    // released.
    AllocateStorage(newSize, m_alignment, &allocation, &allocationSize, &data);
    if (m_data != nullptr)
        std::memcpy(data, m_data, static_cast<size_t>(std::min(m_size, newSize)));
    ForgetAddress();
    if (m_ownsMemory)
        FreeMemory(m_allocation);
    m_allocation = allocation;
    m_allocationSize = allocationSize;
    m_data = data;
    m_size = newSize;
    // Even a buffer that began over caller memory owns its block from here on; the caller's memory
    // was left unfreed above.
    m_ownsMemory = true;
    if (m_position >= newSize) {
        m_position = 0;
        m_wrapPhase = 0;
    }
    // Growing does not count the new zero bytes as used, while shrinking cuts the used size to
    // what is left.
    m_usedSize = std::min(std::max(m_usedSize, m_position), newSize);
    return true;
}

bool IBuffer::GrowToHold(int64_t end)
{
    if (end <= m_size)
        return true;
    if (end > BUFFER_MAX_SIZE)
        return false;
    // Doubling in 64 bits cannot overflow before the cap below: from size 10, an end of 25 passes
    // 20 and stops at 40. Starting from at least 1 lets an empty buffer grow at all.
    int64_t grown = std::max(m_size, 1);
    while (grown < end)
        grown *= 2;
    return Resize(static_cast<int32_t>(std::min<int64_t>(grown, BUFFER_MAX_SIZE)));
}
