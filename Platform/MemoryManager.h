// The engine allocator. Every engine block (script texts, arrays, tables,
// resources) carries a 16-byte guarded header in front of its payload, so
// its size can be read back and it can grow without the caller keeping the
// size. Blocks never shrink. Totals are kept atomically for diagnostics.
//
// NOTE: only engine blocks may be passed to Free, ReAlloc and GetSize.
// Memory from the C run-time or a library is freed with std::free by the
// code that took it; handing such a pointer here is refused as a bug.
#pragma once

#include <cstddef>
#include <cstdint>

/// Header directly in front of every payload (16 bytes).
struct MemoryBlockHeader
{
    uint32_t size;       // payload size as requested; top bit reserved
    uint32_t marker1;    // always MEMORY_MARKER_1
    uint32_t marker2;    // always MEMORY_MARKER_2
    int32_t alignOffset; // always 0 in blocks made here
};
static_assert(sizeof(MemoryBlockHeader) == 16);

constexpr uint32_t MEMORY_MARKER_1 = 0xdeadc0de;
constexpr uint32_t MEMORY_MARKER_2 = 0xbaadb00b;
/// Largest payload a block can hold (the size word's top bit is reserved).
constexpr size_t MEMORY_MAX_BLOCK = 0x7fffffff;

class MemoryManager
{
public:
    /// A block of `size` bytes (zero-filled when asked), or null for size 0.
    /// Never returns null otherwise: running out of memory ends the process
    /// through the out-of-memory handler.
    static void* Alloc(size_t size, const char* file, int line, bool zeroFill);

    /// Gives an engine block back; null is allowed.
    static void Free(void* block);

    /// A block of at least `newSize` bytes. A block already that big is
    /// returned unchanged (blocks never shrink); otherwise a new zero-filled
    /// block receives the old payload and the old block is freed. Null
    /// behaves as a zero-filled Alloc.
    static void* ReAlloc(void* block, size_t newSize, const char* file, int line);

    /// A block of at least `newSize` bytes holding the old payload, for a
    /// caller that keeps its own count of the bytes in use: the bytes past
    /// the old payload are left as they are (not zeroed), and the block
    /// grows where it lies when the system allocator has room after it.
    /// A block already that big is returned unchanged. Null behaves as
    /// Alloc without zero fill.
    static void* Grow(void* block, size_t newSize, const char* file, int line);

    /// ReAlloc of the pointer held by `variable`, stored back into it.
    template <typename T> static T* ReAllocRef(T*& variable, size_t newSize, const char* file, int line)
    {
        variable = static_cast<T*>(ReAlloc(variable, newSize, file, line));
        return variable;
    }

    /// Payload size of an engine block as requested (0 for null).
    static size_t GetSize(const void* block);

    /// True when the two words before the pointer are the block markers.
    /// Meant for pointers that came from an allocator (engine or system):
    /// it reads the 8 bytes in front of the pointer, and answers false when
    /// they lie on a page that cannot be read.
    static bool IsEngineBlock(const void* block);

    /// Logs the bytes in use on the DebugConsole.
    static void LogTotal();

    /// Payload bytes in live engine blocks.
    static int64_t BytesInUse();
    /// Number of live engine blocks.
    static int64_t BlocksInUse();
};

/// What the C run-time allocator is set to at start-up (MemoryManager.cpp
/// says why): blocks up to this size come from its heap, and up to twice
/// as much free heap is kept for the next blocks.
constexpr int SYSTEM_MMAP_THRESHOLD = 32 * 1024 * 1024;
constexpr int SYSTEM_TRIM_THRESHOLD = 2 * SYSTEM_MMAP_THRESHOLD;

/// Handler run when the system allocator cannot supply a block; it must
/// not return (the default shows "Out of Memory!" and exits with -1).
using OutOfMemoryHandler = void (*)();
/// Installs the out-of-memory handler (null restores the default).
void MemoryManager_SetOutOfMemoryHandler(OutOfMemoryHandler handler);

/// Frees an engine block (the entry the engine's modules call).
void FreeMemory(void* block);

/// Allocation entries of compiled game code (no zero fill).
void* Code_AllocMemory(size_t size);
void Code_FreeMemory(void* block);

/// Allocation with the caller's source position.
#define MEM_ALLOC(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MEM_ALLOC_NOZERO(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MEM_REALLOC(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define MEM_GROW(block, size) MemoryManager::Grow((block), (size), __FILE__, __LINE__)
#define MEM_REALLOC_REF(variable, size) MemoryManager::ReAllocRef((variable), (size), __FILE__, __LINE__)
