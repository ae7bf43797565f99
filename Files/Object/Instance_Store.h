// The instance store: the records a room makes by the thousand (instances,
// their nodes in the object lists, their slot arrays) are carved from
// large blocks rather than taken one by one from the heap. A block is
// taken once and asked to be backed by large pages, so that a level
// creating ten thousand instances meets a few page faults instead of one
// for every 4 KB; a record given back is kept for the next one of its size.
// Each size has its own pool, so records of different sizes never share.
// The store's blocks are never returned. Main thread only.
//
// The sanitizer build takes every record from the heap instead, so that
// the sanitizer still sees each record's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Records of one size, carved from a first block of 256 KB, then from
/// blocks of 2 MB.
class CUnitPool
{
public:
    /// Records of `unitSize` bytes (rounded up to 16), aligned to 16.
    explicit CUnitPool(size_t unitSize);
    /// Frees the blocks: every record must have been given back (the
    /// store's own pools live to the end of the process).
    ~CUnitPool();
    CUnitPool(const CUnitPool&) = delete;
    CUnitPool& operator=(const CUnitPool&) = delete;

    /// A record (its bytes undefined); never null.
    void* Take();
    /// Gives back a record this pool made; null is allowed.
    void Give(void* unit);

    size_t UnitSize() const { return m_unit; }
    /// Records handed out and not given back.
    int64_t InUse() const { return m_inUse; }
    /// Bytes of the blocks taken so far.
    size_t Reserved() const { return m_reserved; }

private:
    struct FreeUnit
    {
        FreeUnit* next;
    };
    void Grow();

    size_t m_unit;
    std::vector<void*> m_blocks;
    FreeUnit* m_free = nullptr;
    char* m_cursor = nullptr; // the unused end of the newest block
    char* m_end = nullptr;
    size_t m_nextBlock;
    size_t m_reserved = 0;
    int64_t m_inUse = 0;
};

/// A record of `bytes` bytes, aligned to 16, given back with Store_Give
/// and the same size. Records up to 4 KB come from the pool of their size
/// (rounded up to 16), larger ones from the heap. Zero bytes give null.
void* Store_Take(size_t bytes);
/// Gives back a record of Store_Take; null is allowed.
void Store_Give(void* record, size_t bytes);
