/*
 * Exercises the engine allocator through its macros: allocation, growth, release, the running
 * totals and the refusal of pointers it did not hand out. Most checks take the totals first and
 * compare differences, because blocks from elsewhere may already be live. Tests that provoke
 * assertions install a counting handler around the calls and put the old one back afterwards. The
 * last test runs the out-of-memory exit in a child process.
 */
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// An empty range counts as zero, since the loop then finds nothing to reject.
bool AllZero(const void* block, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; i++)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(MemoryManager, ZeroBytesGiveNullAndChangeNothing)
{
    int64_t bytes = MemoryManager::BytesInUse();
    int64_t blocks = MemoryManager::BlocksInUse();
    EXPECT_EQ(MEM_ALLOC(0), nullptr);
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes);
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
}

TEST(MemoryManager, BlockKnowsItsSizeAndCountsInTotals)
{
    int64_t bytes = MemoryManager::BytesInUse();
    int64_t blocks = MemoryManager::BlocksInUse();

    // 37 is no multiple of 16, so the checks below show that size and totals use the bytes asked
    // for, not a padded size.
    void* block = MEM_ALLOC(37);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemoryManager::GetSize(block), 37u);
    EXPECT_TRUE(MemoryManager::IsEngineBlock(block));
    EXPECT_TRUE(AllZero(block, 37));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << "payloads keep the system alignment";
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes + 37);
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks + 1);

    FreeMemory(block);
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes);
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
    FreeMemory(nullptr);
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes);
}

TEST(MemoryManager, ReAllocNeverShrinksAndZeroFillsGrowth)
{
    // The block is filled with 1 to 100, never 0, so that kept bytes cannot be mistaken for
    // zero-filled growth.
    auto* block = static_cast<unsigned char*>(MEM_ALLOC_NOZERO(100));
    for (int i = 0; i < 100; i++)
        block[i] = static_cast<unsigned char>(i + 1);

    EXPECT_EQ(MEM_REALLOC(block, 50), block);
    // Unlike std::realloc on some systems, size 0 does not free the block: the pointer stays valid
    // and the size stays 100.
    EXPECT_EQ(MEM_REALLOC(block, 0), block);
    EXPECT_EQ(MemoryManager::GetSize(block), 100u);

    // Taken while the 100-byte block is live, so growing to 200 must add 100 and not 200.
    int64_t bytes = MemoryManager::BytesInUse();
    auto* grown = static_cast<unsigned char*>(MEM_REALLOC(block, 200));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(MemoryManager::GetSize(grown), 200u);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(grown[i], i + 1);
    EXPECT_TRUE(AllZero(grown + 100, 100));
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes + 100);
    FreeMemory(grown);
}

TEST(MemoryManager, GrowKeepsThePayloadAndCountsTheNewSize)
{
    auto* block = static_cast<unsigned char*>(MEM_ALLOC_NOZERO(100));
    for (int i = 0; i < 100; i++)
        block[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(MEM_GROW(block, 60), block) << "blocks never shrink";
    EXPECT_EQ(MemoryManager::GetSize(block), 100u);

    int64_t bytes = MemoryManager::BytesInUse();
    int64_t blocks = MemoryManager::BlocksInUse();
    // Large enough that the system allocator may move it, or not.
    auto* grown = static_cast<unsigned char*>(MEM_GROW(block, 1 << 20));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(MemoryManager::IsEngineBlock(grown));
    EXPECT_EQ(MemoryManager::GetSize(grown), size_t{1} << 20);
    // Only the old 100 bytes are checked; unlike the MEM_REALLOC test, this one asks nothing of
    // the content of the added bytes.
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(grown[i], i + 1);
    grown[(1 << 20) - 1] = 7; // the whole size may be written
    // The old size is replaced, not added to: 1048576 - 100 = 1048476 more bytes, in the same
    // number of blocks.
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes + (1 << 20) - 100);
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
    FreeMemory(grown);
    // The baseline still included the original 100 bytes, so after the release the total lies 100
    // below it.
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes - 100);

    // With no block to grow, MEM_GROW acts as an allocation, and size 0 then gives null as
    // MEM_ALLOC does.
    void* fresh = MEM_GROW(nullptr, 24);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(MemoryManager::GetSize(fresh), 24u);
    FreeMemory(fresh);
    EXPECT_EQ(MEM_GROW(nullptr, 0), nullptr);
}

TEST(MemoryManager, ReAllocOfNullIsAZeroFilledBlock)
{
    void* block = MEM_REALLOC(nullptr, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemoryManager::GetSize(block), 8u);
    EXPECT_TRUE(AllZero(block, 8));
    FreeMemory(block);
    EXPECT_EQ(MEM_REALLOC(nullptr, 0), nullptr);
}

TEST(MemoryManager, ReAllocRefStoresTheNewBlock)
{
    // The macro assigns to the variable itself, so table goes from null to a block and then to a
    // larger one without an assignment here.
    int* table = nullptr;
    MEM_REALLOC_REF(table, 4 * sizeof(int));
    table[3] = 7;
    // Kept for the address comparison only; after the next call this pointer must not be
    // dereferenced.
    int* before = table;
    MEM_REALLOC_REF(table, 64 * sizeof(int));
    EXPECT_NE(table, before);
    EXPECT_EQ(table[3], 7);
    EXPECT_EQ(table[63], 0);
    FreeMemory(table);
}

TEST(MemoryManager, SystemBlocksAreNotEngineBlocks)
{
    // This block belongs to the C library, so it goes back through std::free and not FreeMemory.
    void* system = std::calloc(1, 64);
    EXPECT_FALSE(MemoryManager::IsEngineBlock(system));
    EXPECT_FALSE(MemoryManager::IsEngineBlock(nullptr));
    std::free(system);
}

// The handler gets no argument that could carry test state, so the count is global and each test
// resets it before use.
int g_assertions = 0;
// Returns instead of ending the process, so the refused call goes on and its result can be
// checked.
void CountAssertion(const char*, int, const char*)
{
    g_assertions++;
}

TEST(MemoryManager, ForeignPointersAreRefusedNotFreed)
{
    // Freeing memory the engine did not hand out would corrupt another
    // allocator's heap: it is refused as a bug and nothing is freed or
    // overwritten. The foreign block here lives in a local buffer.
    alignas(16) unsigned char storage[80];
    std::memset(storage, 0x5a, sizeof storage);
    // The 16 bytes before the pointer are still inside storage, so looking for markers in front of
    // it reads valid memory holding 0x5a.
    void* foreign = storage + 16;
    int64_t bytes = MemoryManager::BytesInUse();

    g_assertions = 0;
    AssertHandler old = Engine_SetAssertHandler(CountAssertion);
    FreeMemory(foreign);
    EXPECT_EQ(MEM_REALLOC(foreign, 128), nullptr);
    EXPECT_EQ(MemoryManager::GetSize(foreign), 0u);
    Engine_SetAssertHandler(old);

    // One assertion each from FreeMemory, MEM_REALLOC and GetSize.
    EXPECT_EQ(g_assertions, 3);
    EXPECT_EQ(MemoryManager::BytesInUse(), bytes);
    for (unsigned char byte : storage)
        ASSERT_EQ(byte, 0x5a);
}

TEST(MemoryManager, APointerAtThePageAfterUnreadableMemoryIsNoEngineBlock)
{
    // An allocator may hand out a block at the very start of its mapping:
    // the markers would then lie on a page that is not there, or that may
    // not be read. Such a block is told apart without touching that page.
    const long page = sysconf(_SC_PAGESIZE);
    for (bool unmapped : {true, false}) {
        SCOPED_TRACE(unmapped ? "unmapped page before" : "unreadable page before");
        void* pages =
            mmap(nullptr, 2 * static_cast<size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(pages, MAP_FAILED);
        // The second page stays readable and writable; the first is removed or protected below, so
        // any read just before this pointer would fault.
        auto* foreign = static_cast<unsigned char*>(pages) + page;
        if (unmapped)
            ASSERT_EQ(munmap(pages, static_cast<size_t>(page)), 0);
        else
            ASSERT_EQ(mprotect(pages, static_cast<size_t>(page), PROT_NONE), 0);
        std::memset(foreign, 0x5a, 64);

        EXPECT_FALSE(MemoryManager::IsEngineBlock(foreign));
        g_assertions = 0;
        AssertHandler old = Engine_SetAssertHandler(CountAssertion);
        FreeMemory(foreign);
        EXPECT_EQ(MemoryManager::GetSize(foreign), 0u);
        Engine_SetAssertHandler(old);
        // One each from FreeMemory and GetSize; the IsEngineBlock call came before the counter was
        // reset.
        EXPECT_EQ(g_assertions, 2);
        EXPECT_EQ(foreign[0], 0x5a);

        // With the first page already gone only the second is left to unmap; otherwise both go in
        // one call from the start of the mapping.
        munmap(unmapped ? foreign : pages, unmapped ? static_cast<size_t>(page) : 2 * static_cast<size_t>(page));
    }
}

TEST(MemoryManager, TotalsStayExactUnderConcurrentUse)
{
    int64_t bytes = MemoryManager::BytesInUse();
    int64_t blocks = MemoryManager::BlocksInUse();

    std::vector<std::thread> workers;
    for (int t = 0; t < 4; t++) {
        workers.emplace_back([t] {
            std::vector<void*> held;
            for (int i = 0; i < 5000; i++) {
                // Sizes run from 1 to 300 and are shifted by the thread number: for i = 43 and t =
                // 0, 301 % 300 + 1 = 2.
                held.push_back(MEM_ALLOC(static_cast<size_t>(1 + (i * 7 + t) % 300)));
                // Each thread keeps at most 32 blocks and frees the oldest first, so allocations
                // and releases of different sizes interleave across threads.
                if (held.size() > 32) {
                    FreeMemory(held.front());
                    held.erase(held.begin());
                }
            }
            for (void* block : held)
                FreeMemory(block);
        });
    }
    // The totals can only be compared once every worker has released its blocks.
    for (std::thread& worker : workers)
        worker.join();

    EXPECT_EQ(MemoryManager::BytesInUse(), bytes);
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
}

TEST(MemoryManager, LogTotalReportsBytesInDecimalAndHex)
{
    test::ConsoleCapture consoles;
    void* block = MEM_ALLOC(1000);
    MemoryManager::LogTotal();
    // Read after the report, so the text matches only if nothing changes the total in between.
    int64_t bytes = MemoryManager::BytesInUse();
    char expected[100];
    std::snprintf(expected, sizeof expected, "Total memory used = %d(0x%08lx) bytes\n", static_cast<int>(bytes),
                  static_cast<unsigned long>(bytes));
    EXPECT_EQ(consoles.debug.text, expected);
    FreeMemory(block);
}

TEST(MemoryManagerDeathTest, OutOfMemoryEndsTheProcessWithMinusOne)
{
    // An exit status keeps only its low 8 bits, so -1 is seen as 255. The message is matched
    // against the child's error output.
    EXPECT_EXIT(MEM_ALLOC(MEMORY_MAX_BLOCK + 1), testing::ExitedWithCode(255), "Out of Memory!");
}

} // namespace
