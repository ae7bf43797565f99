/*
 * Lends out numbered slots that stand for engine pointers. Creating takes the oldest free slot or
 * grows the table; lookup and freeing both go through LiveSlot, which checks range, kind and
 * generation before the target is touched. Freeing normally raises the generation and queues the
 * slot for reuse. The slots, the free queue and the counts per kind must change together.
 */
#include "Platform/HandleTable.h"

#include <cstddef>
#include <vector>

namespace {

constexpr uint32_t INDEX_MASK = (1u << HANDLE_INDEX_BITS) - 1;
constexpr uint32_t GENERATION_LIMIT = 1u << HANDLE_GENERATION_BITS;
constexpr uint32_t NO_SLOT = UINT32_MAX;

static_assert(HANDLE_INDEX_BITS + HANDLE_GENERATION_BITS + 1 == 31, "a handle fits 31 bits");

struct HandleSlot
{
    void* target = nullptr;
    uint32_t nextFree = NO_SLOT; // the free queue, oldest first
    uint16_t generation = 0;
    HandleKind kind = HANDLE_KIND_NONE; // HANDLE_KIND_NONE: free or retired
};

// Slots are never removed, so an index once handed out stays in the table.
std::vector<HandleSlot> g_slots;
uint32_t g_freeHead = NO_SLOT;
uint32_t g_freeTail = NO_SLOT;
int32_t g_liveCount[HANDLE_GENERIC + 1] = {};

ScriptHandle MakeHandle(uint32_t index, uint32_t generation)
{
    // Index 5 with generation 2 gives 0x40000000 | 0x200000 | 5 = 0x40200005.
    return static_cast<ScriptHandle>(static_cast<uint32_t>(HANDLE_BASE) | (generation << HANDLE_INDEX_BITS) | index);
}

// The live slot a handle of `kind` names, or null.
HandleSlot* LiveSlot(ScriptHandle handle, HandleKind kind)
{
    // Free and retired slots carry HANDLE_KIND_NONE, so a request for that kind is refused here,
    // or it could match one. The signed comparison also turns away negative numbers.
    if (handle < HANDLE_BASE || kind == HANDLE_KIND_NONE)
        return nullptr;
    auto bits = static_cast<uint32_t>(handle);
    uint32_t index = bits & INDEX_MASK;
    uint32_t generation = (bits >> HANDLE_INDEX_BITS) & (GENERATION_LIMIT - 1);
    if (index >= g_slots.size())
        return nullptr;
    HandleSlot& slot = g_slots[index];
    if (slot.kind != kind || slot.generation != generation)
        return nullptr;
    return &slot;
}

} // namespace

ScriptHandle Handle_Create(HandleKind kind, void* target)
{
    if (kind == HANDLE_KIND_NONE || kind > HANDLE_GENERIC || target == nullptr)
        return HANDLE_NULL;

    uint32_t index = g_freeHead;
    if (index != NO_SLOT) {
        g_freeHead = g_slots[index].nextFree;
        // Taking the last queued slot empties both ends; a stale tail would make the next
        // Handle_Free link behind a slot in use.
        if (g_freeHead == NO_SLOT)
            g_freeTail = NO_SLOT;
    } else {
        if (g_slots.size() >= static_cast<size_t>(HANDLE_SLOT_LIMIT))
            return HANDLE_NULL;
        index = static_cast<uint32_t>(g_slots.size());
        // Growing may move the slots in memory, so a HandleSlot pointer must not be held across
        // it; indexes stay good.
        g_slots.emplace_back();
    }

    HandleSlot& slot = g_slots[index];
    slot.target = target;
    slot.kind = kind;
    slot.nextFree = NO_SLOT;
    g_liveCount[kind]++;
    return MakeHandle(index, slot.generation);
}

void* Handle_Get(ScriptHandle handle, HandleKind kind)
{
    HandleSlot* slot = LiveSlot(handle, kind);
    return slot != nullptr ? slot->target : nullptr;
}

bool Handle_Free(ScriptHandle handle, HandleKind kind)
{
    HandleSlot* slot = LiveSlot(handle, kind);
    if (slot == nullptr)
        return false;
    g_liveCount[kind]--;
    slot->target = nullptr;
    slot->kind = HANDLE_KIND_NONE;

    // A slot whose generation cannot go up again is retired: reusing it
    // would bring its oldest handles back to life.
    if (slot->generation + 1u >= GENERATION_LIMIT)
        return true;
    // A slot freed at generation 1023 has already returned above, outside the queue.
    slot->generation++;
    auto index = static_cast<uint32_t>(slot - g_slots.data());
    if (g_freeTail == NO_SLOT)
        g_freeHead = index;
    else
        g_slots[g_freeTail].nextFree = index;
    g_freeTail = index;
    return true;
}

int32_t Handle_LiveCount(HandleKind kind)
{
    if (kind > HANDLE_GENERIC)
        return 0;
    if (kind != HANDLE_KIND_NONE)
        return g_liveCount[kind];
    int32_t total = 0;
    // The HANDLE_KIND_NONE entry stays 0, since Handle_Create refuses that kind.
    for (int32_t count : g_liveCount)
        total += count;
    return total;
}
