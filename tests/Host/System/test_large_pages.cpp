// The large-page hint for big buffers, read back from the kernel's own
// account of the mapping.
#include "Host/System/System.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The kernel's large-page mode ("always", "madvise" or "never").
std::string LargePageMode()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    const size_t open = line.find('['), close = line.find(']');
    return open == std::string::npos || close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// The kilobytes backed by large pages in the mappings that overlap
// [address, address + bytes) (a hint splits a mapping where it starts).
long LargePageKilobytes(const void* address, size_t bytes)
{
    const auto start = reinterpret_cast<uintptr_t>(address), end = start + bytes;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    long kilobytes = 0;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from < end && start < to;
            continue;
        }
        if (inside && line.rfind("AnonHugePages:", 0) == 0)
            kilobytes += std::stol(line.substr(std::strlen("AnonHugePages:")));
    }
    return kilobytes;
}

TEST(LargePages, ABufferHintedBeforeItIsFilledIsBackedByThem)
{
    const std::string mode = LargePageMode();
    if (mode != "madvise" && mode != "always")
        GTEST_SKIP() << "the kernel offers no large pages here (" << mode << ")";
    constexpr size_t SIZE = size_t{16} << 20;
    auto* mapping =
        static_cast<uint8_t*>(mmap(nullptr, SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mapping, MAP_FAILED);
    // As a buffer from malloc starts: not on a large page's boundary.
    uint8_t* buffer = mapping + 4096;
    const size_t bytes = SIZE - 4096;
    System_PreferLargePages(buffer, bytes);
    std::memset(buffer, 0x5A, bytes);
    EXPECT_GE(LargePageKilobytes(buffer, bytes), 2048);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(buffer[bytes - 1], 0x5A);
    munmap(mapping, SIZE);
}

TEST(LargePages, SmallOrMissingBuffersAreLeftAlone)
{
    uint32_t small[16] = {7};
    System_PreferLargePages(small, sizeof small);
    System_PreferLargePages(nullptr, size_t{64} << 20);
    EXPECT_EQ(small[0], 7u);
}

} // namespace
