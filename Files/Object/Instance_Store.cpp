#include "Files/Object/Instance_Store.h"

#include "Host/System/System.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr size_t UNIT_ALIGN = 16;
constexpr size_t FIRST_BLOCK = size_t{256} << 10;
constexpr size_t LARGEST_BLOCK = size_t{2} << 20; // one large page
// Records up to this size come from the store, larger ones from the heap.
constexpr size_t STORED_BYTES = 4096;

#if defined(BRIMBOLT_SANITIZED)
constexpr bool HEAP_ONLY = true;
#else
constexpr bool HEAP_ONLY = false;
#endif

size_t RoundUp(size_t value, size_t step)
{
    return (value + step - 1) / step * step;
}

} // namespace

CUnitPool::CUnitPool(size_t unitSize)
    : m_unit(RoundUp(unitSize < sizeof(FreeUnit) ? sizeof(FreeUnit) : unitSize, UNIT_ALIGN)), m_nextBlock(FIRST_BLOCK)
{
    while (m_nextBlock < m_unit)
        m_nextBlock *= 2;
}

CUnitPool::~CUnitPool()
{
    for (void* block : m_blocks)
        std::free(block);
}

void* CUnitPool::Take()
{
    m_inUse++;
    if (m_free != nullptr) {
        FreeUnit* unit = m_free;
        m_free = unit->next;
        return unit;
    }
    if (static_cast<size_t>(m_end - m_cursor) < m_unit)
        Grow();
    char* unit = m_cursor;
    m_cursor += m_unit;
    return unit;
}

void CUnitPool::Give(void* unit)
{
    if (unit == nullptr)
        return;
    m_inUse--;
    auto* freed = static_cast<FreeUnit*>(unit);
    freed->next = m_free;
    m_free = freed;
}

void CUnitPool::Grow()
{
    size_t bytes = m_nextBlock;
    // Aligned to its own size (at most a large page), so that a 2 MB
    // block is one large page.
    auto* block = static_cast<char*>(std::aligned_alloc(bytes < LARGEST_BLOCK ? UNIT_ALIGN : LARGEST_BLOCK, bytes));
    if (block == nullptr)
        throw std::bad_alloc();
    if (bytes >= LARGEST_BLOCK)
        System_PreferLargePages(block, bytes);
    m_blocks.push_back(block);
    m_cursor = block;
    m_end = block + bytes;
    m_reserved += bytes;
    // A pool that outgrows its first block is a large one: it goes on in
    // whole large pages.
    m_nextBlock = m_nextBlock < LARGEST_BLOCK ? LARGEST_BLOCK : m_nextBlock;
}

namespace {

// Made on first use and never destroyed: records are given back during
// the program's exit, after the statics of this file may be gone.
CUnitPool& PoolFor(size_t bytes)
{
    static auto* pools = new std::vector<std::unique_ptr<CUnitPool>>(STORED_BYTES / UNIT_ALIGN + 1);
    std::unique_ptr<CUnitPool>& pool = (*pools)[RoundUp(bytes, UNIT_ALIGN) / UNIT_ALIGN];
    if (pool == nullptr)
        pool = std::make_unique<CUnitPool>(bytes);
    return *pool;
}

} // namespace

void* Store_Take(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (HEAP_ONLY || bytes > STORED_BYTES)
        return ::operator new(bytes);
    return PoolFor(bytes).Take();
}

void Store_Give(void* record, size_t bytes)
{
    if (record == nullptr)
        return;
    if (HEAP_ONLY || bytes > STORED_BYTES)
        ::operator delete(record);
    else
        PoolFor(bytes).Give(record);
}
