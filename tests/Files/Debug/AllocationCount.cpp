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

// Every form of the plain operators is replaced, so each block is taken
// with malloc and given back with free (libraries may use the nothrow and
// array forms; the aligned forms stay the runtime's, in matching pairs).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {

void* Take(size_t size)
{
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(size_t size)
{
    if (void* block = Take(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    if (void* block = Take(size))
        return block;
    throw std::bad_alloc();
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Take(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Take(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
