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
constexpr size_t SLOT_BYTES = 16;                 // sizeof(ScriptValue)
// Slot arrays up to this many values come from the store; longer ones
// from the heap.
constexpr int32_t STORED_SLOTS = 64;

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
CUnitPool& InstancePool(size_t bytes)
{
    static auto* pool = new CUnitPool(bytes);
    return *pool;
}

CUnitPool& NodePool(size_t bytes)
{
    static auto* pool = new CUnitPool(bytes);
    return *pool;
}

CUnitPool& SlotPool(int32_t count)
{
    static auto* pools = new std::vector<std::unique_ptr<CUnitPool>>(STORED_SLOTS + 1);
    std::unique_ptr<CUnitPool>& pool = (*pools)[static_cast<size_t>(count)];
    if (pool == nullptr)
        pool = std::make_unique<CUnitPool>(static_cast<size_t>(count) * SLOT_BYTES);
    return *pool;
}

} // namespace

void* Store_TakeInstance(size_t bytes)
{
    return HEAP_ONLY ? ::operator new(bytes) : InstancePool(bytes).Take();
}

void Store_GiveInstance(void* instance)
{
    if (HEAP_ONLY)
        ::operator delete(instance);
    else
        InstancePool(0).Give(instance);
}

void* Store_TakeListNode(size_t bytes)
{
    return HEAP_ONLY ? ::operator new(bytes) : NodePool(bytes).Take();
}

void Store_GiveListNode(void* node)
{
    if (HEAP_ONLY)
        ::operator delete(node);
    else
        NodePool(0).Give(node);
}

void* Store_TakeSlots(int32_t count)
{
    if (count <= 0)
        return nullptr;
    if (HEAP_ONLY || count > STORED_SLOTS)
        return ::operator new(static_cast<size_t>(count) * SLOT_BYTES);
    return SlotPool(count).Take();
}

void Store_GiveSlots(void* slots, int32_t count)
{
    if (slots == nullptr)
        return;
    if (HEAP_ONLY || count > STORED_SLOTS)
        ::operator delete(slots);
    else
        SlotPool(count).Give(slots);
}
