// Counts the blocks this program's operator new hands out on each thread,
// for the test that the overlay allocates nothing per frame (the driver's
// own threads do not count).
#include <cstdlib>
#include <new>

namespace {

thread_local long g_allocations = 0;

} // namespace

namespace debugtest {

long Allocations()
{
    return g_allocations;
}

} // namespace debugtest

// The blocks come from malloc, so free is their match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    ++g_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
