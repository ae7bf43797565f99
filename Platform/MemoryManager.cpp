#include "Platform/MemoryManager.h"

#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The C run-time allocator keeps the memory the engine frees for its next
// blocks. Left to itself it starts by mapping every block of 128 KB or
// more on its own and giving the top of its heap back to the system after
// a large free, so that a script that builds a big array or text again and
// again takes fresh pages from the system (a page fault each) every time.
// These are the values its own adaptive rule ends at (blocks up to 32 MB
// from the heap, up to 64 MB of free heap kept), set once at start-up
// (SYSTEM_MMAP_THRESHOLD, SYSTEM_TRIM_THRESHOLD).

struct SystemAllocatorSettings
{
    SystemAllocatorSettings()
    {
        mallopt(M_MMAP_THRESHOLD, SYSTEM_MMAP_THRESHOLD);
        mallopt(M_TRIM_THRESHOLD, SYSTEM_TRIM_THRESHOLD);
    }
};
const SystemAllocatorSettings g_systemAllocatorSettings;

constexpr uint32_t SIZE_MASK = 0x7fffffff;

std::atomic<int64_t> g_bytesInUse{0};
std::atomic<int64_t> g_blocksInUse{0};

[[noreturn]] void DefaultOutOfMemory()
{
    // No window or host layer can be relied on here: report on stderr.
    std::fputs("Fatal Memory Error: Out of Memory!\n", stderr);
    std::fflush(stderr);
    std::_Exit(-1);
}

OutOfMemoryHandler g_outOfMemory = DefaultOutOfMemory;

[[noreturn]] void OutOfMemory()
{
    g_outOfMemory();
    // A handler that returns would leave callers with null: end here.
    std::_Exit(-1);
}

MemoryBlockHeader* HeaderOf(const void* block)
{
    return reinterpret_cast<MemoryBlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                                sizeof(MemoryBlockHeader));
}

// The smallest page size of the system: words that lie this far into an
// aligned piece of memory share the page of the pointer.
constexpr uintptr_t SMALLEST_PAGE = 4096;

enum class OwnRead
{
    Done,
    Unreadable, // not mapped, or not readable
    Direct,     // the system would not do it (a sandbox): read directly
};

// Copies bytes of this process through the system, which answers instead
// of faulting when they cannot be read.
OwnRead ReadOwnMemory(const void* from, void* to, size_t size)
{
    iovec local{to, size};
    iovec remote{const_cast<void*>(from), size};
    const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(size))
        return OwnRead::Done;
    return got >= 0 || errno == EFAULT ? OwnRead::Unreadable : OwnRead::Direct;
}

// The markers lie this many bytes in front of a block's pointer.
constexpr uintptr_t MARKERS_BACK = sizeof(MemoryBlockHeader) - offsetof(MemoryBlockHeader, marker1);

// Reads markers that lie on the page before the pointer's own through the
// system, since an allocator may place a block at the very start of its
// mapping (the thread sanitizer's does), after memory that cannot be
// read. Few pointers come here: out of line, so that the common test stays
// two compares wherever it is made.
__attribute__((no_sanitize("address", "thread"), noinline, cold)) bool MarkersAcrossPage(const uint32_t* front)
{
    uint32_t markers[2] = {0, 0};
    const OwnRead read = ReadOwnMemory(front, markers, sizeof markers);
    if (read == OwnRead::Unreadable)
        return false;
    if (read == OwnRead::Direct) {
        markers[0] = front[0];
        markers[1] = front[1];
    }
    return markers[0] == MEMORY_MARKER_1 && markers[1] == MEMORY_MARKER_2;
}

// Reads the markers in front of a pointer. For a block that is not the
// engine's, the words lie in another allocator's bookkeeping or in a
// neighbouring block, perhaps a freed one, which the sanitizers would
// report although the memory is readable: the read is deliberate. Words on
// the pointer's own page are read directly.
__attribute__((no_sanitize("address", "thread"))) bool HasMarkers(const void* block)
{
    const auto address = reinterpret_cast<uintptr_t>(block);
    const auto* front = reinterpret_cast<const uint32_t*>(address - MARKERS_BACK);
    if (address % SMALLEST_PAGE < MARKERS_BACK)
        return MarkersAcrossPage(front);
    return front[0] == MEMORY_MARKER_1 && front[1] == MEMORY_MARKER_2;
}

} // namespace

void* MemoryManager::Alloc(size_t size, const char* /*file*/, int /*line*/, bool zeroFill)
{
    if (size == 0)
        return nullptr;
    if (size > MEMORY_MAX_BLOCK)
        OutOfMemory();

    // calloc knows when the memory is fresh from the system, already zero,
    // and leaves those pages untouched until they are used.
    void* raw =
        zeroFill ? std::calloc(1, size + sizeof(MemoryBlockHeader)) : std::malloc(size + sizeof(MemoryBlockHeader));
    if (raw == nullptr)
        OutOfMemory();

    auto* header = static_cast<MemoryBlockHeader*>(raw);
    header->size = static_cast<uint32_t>(size);
    header->marker1 = MEMORY_MARKER_1;
    header->marker2 = MEMORY_MARKER_2;
    header->alignOffset = 0;

    g_bytesInUse.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    g_blocksInUse.fetch_add(1, std::memory_order_relaxed);

    return header + 1;
}

void MemoryManager::Free(void* block)
{
    if (block == nullptr)
        return;
    // A pointer without markers is not ours: freeing it here would corrupt
    // another allocator's heap, so it is refused as a bug.
    const bool ours = HasMarkers(block);
    ENGINE_ASSERT(ours);
    if (!ours)
        return;

    MemoryBlockHeader* header = HeaderOf(block);
    g_bytesInUse.fetch_sub(static_cast<int64_t>(header->size & SIZE_MASK), std::memory_order_relaxed);
    g_blocksInUse.fetch_sub(1, std::memory_order_relaxed);
    // Clear the markers so that a stale pointer is not taken for a block.
    header->marker1 = 0;
    header->marker2 = 0;
    std::free(header);
}

void* MemoryManager::ReAlloc(void* block, size_t newSize, const char* file, int line)
{
    if (block == nullptr)
        return Alloc(newSize, file, line, true);

    const bool ours = HasMarkers(block);
    ENGINE_ASSERT(ours);
    if (!ours)
        return nullptr;

    size_t oldSize = HeaderOf(block)->size & SIZE_MASK;
    if (oldSize >= newSize)
        return block;

    // Only the part past the old contents needs zeroing.
    void* grown = Alloc(newSize, file, line, false);
    std::memcpy(grown, block, oldSize);
    std::memset(static_cast<uint8_t*>(grown) + oldSize, 0, newSize - oldSize);
    Free(block);
    return grown;
}

void* MemoryManager::Grow(void* block, size_t newSize, const char* file, int line)
{
    if (block == nullptr)
        return Alloc(newSize, file, line, false);

    const bool ours = HasMarkers(block);
    ENGINE_ASSERT(ours);
    if (!ours)
        return nullptr;

    MemoryBlockHeader* header = HeaderOf(block);
    size_t oldSize = header->size & SIZE_MASK;
    if (oldSize >= newSize)
        return block;
    if (newSize > MEMORY_MAX_BLOCK)
        OutOfMemory();

    // The system's realloc extends the block in place when the memory after
    // it is free (as for an array filled one element at a time), else it
    // moves the payload. The markers are cleared first so that the old place,
    // if freed, is not taken for a block.
    header->marker1 = 0;
    header->marker2 = 0;
    auto* grown = static_cast<MemoryBlockHeader*>(std::realloc(header, newSize + sizeof(MemoryBlockHeader)));
    if (grown == nullptr)
        OutOfMemory();
    grown->size = static_cast<uint32_t>(newSize);
    grown->marker1 = MEMORY_MARKER_1;
    grown->marker2 = MEMORY_MARKER_2;
    g_bytesInUse.fetch_add(static_cast<int64_t>(newSize - oldSize), std::memory_order_relaxed);
    return grown + 1;
}

size_t MemoryManager::GetSize(const void* block)
{
    if (block == nullptr)
        return 0;
    const bool ours = HasMarkers(block);
    ENGINE_ASSERT(ours);
    if (!ours)
        return 0;
    return HeaderOf(block)->size & SIZE_MASK;
}

bool MemoryManager::IsEngineBlock(const void* block)
{
    return block != nullptr && HasMarkers(block);
}

void MemoryManager::LogTotal()
{
    int64_t bytes = BytesInUse();
    DebugConsole->Output("Total memory used = %d(0x%08lx) bytes\n", static_cast<int>(bytes),
                         static_cast<unsigned long>(bytes));
}

int64_t MemoryManager::BytesInUse()
{
    return g_bytesInUse.load(std::memory_order_relaxed);
}

int64_t MemoryManager::BlocksInUse()
{
    return g_blocksInUse.load(std::memory_order_relaxed);
}

void MemoryManager_SetOutOfMemoryHandler(OutOfMemoryHandler handler)
{
    g_outOfMemory = handler ? handler : DefaultOutOfMemory;
}

void FreeMemory(void* block)
{
    MemoryManager::Free(block);
}

void* Code_AllocMemory(size_t size)
{
    return MemoryManager::Alloc(size, "Files/Code/Code_Main", 1, false);
}

void Code_FreeMemory(void* block)
{
    MemoryManager::Free(block);
}
