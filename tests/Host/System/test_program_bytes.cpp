// Private views of bytes the program file carries, checked against the
// image they come from and against the kernel's account of the mapping.
#include "Host/System/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Bytes in the program's read-only image, more than a page of them and
// not starting on a page, as data embedded in a program lies.
struct Embedded
{
    char text[9000];
};
constexpr Embedded MakeEmbedded()
{
    Embedded embedded{};
    for (size_t i = 0; i < sizeof embedded.text; i++)
        embedded.text[i] = static_cast<char>('a' + i % 23);
    return embedded;
}
alignas(16) const Embedded EMBEDDED = MakeEmbedded();

// A figure of the kernel's account of the mapping holding `address`, in
// kilobytes: "Rss:" (resident) or "Anonymous:" (the process's own copies
// rather than pages of the file).
long MappingKilobytes(const void* address, const char* field)
{
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= wanted && wanted < to;
            continue;
        }
        if (inside && line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

long CopiedKilobytes(const void* address)
{
    return MappingKilobytes(address, "Anonymous:");
}

TEST(ProgramBytes, AViewReadsTheImageAndKeepsItsWritesToItself)
{
    constexpr size_t OFFSET = 100; // off any page boundary the array has
    const size_t size = sizeof EMBEDDED.text - OFFSET;
    uint8_t* view = System_MapProgramBytes(EMBEDDED.text + OFFSET, size);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(std::equal(view, view + size, reinterpret_cast<const uint8_t*>(EMBEDDED.text) + OFFSET));
    EXPECT_EQ(CopiedKilobytes(view), 0) << "read pages are the file's";

    view[0] = 'X';
    view[size - 1] = 'Y';
    EXPECT_EQ(EMBEDDED.text[OFFSET], 'a' + OFFSET % 23) << "the image is never written";
    EXPECT_GT(CopiedKilobytes(view), 0) << "a written page is the view's own";
    uint8_t* second = System_MapProgramBytes(EMBEDDED.text + OFFSET, size);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(std::equal(second, second + size, reinterpret_cast<const uint8_t*>(EMBEDDED.text) + OFFSET))
        << "a new view starts from the file";
    System_UnmapProgramBytes(second, size);
    EXPECT_EQ(view[0], 'X');
    EXPECT_EQ(view[size - 1], 'Y');
    System_UnmapProgramBytes(view, size);
}

TEST(ProgramBytes, ReleasingAViewDropsOnlyThePagesItDidNotWrite)
{
    constexpr size_t OFFSET = 100;
    const size_t size = sizeof EMBEDDED.text - OFFSET; // three pages at least
    const auto* image = reinterpret_cast<const uint8_t*>(EMBEDDED.text) + OFFSET;
    uint8_t* view = System_MapProgramBytes(image, size);
    ASSERT_NE(view, nullptr);
    view[1] = 'X';
    ASSERT_TRUE(std::equal(view + 2, view + size, image + 2)); // every page read, so resident
    const long copied = CopiedKilobytes(view);
    ASSERT_GT(MappingKilobytes(view, "Rss:"), copied);

    System_ReleaseUnwrittenProgramBytes(view, size);
    EXPECT_EQ(MappingKilobytes(view, "Rss:"), copied) << "only the written page stays resident";
    EXPECT_EQ(view[1], 'X') << "what the view wrote is kept";
    EXPECT_EQ(view[0], image[0]);
    EXPECT_TRUE(std::equal(view + 2, view + size, image + 2)) << "the rest reads the file's bytes again";
    System_UnmapProgramBytes(view, size);
}

TEST(ProgramBytes, BytesTheFileDoesNotCarryGetNoView)
{
    auto heap = std::make_unique<uint8_t[]>(64);
    static uint8_t zeroed[64]; // in memory the program file does not fill
    int onStack = 0;
    EXPECT_EQ(System_MapProgramBytes(heap.get(), 64), nullptr);
    EXPECT_EQ(System_MapProgramBytes(zeroed, sizeof zeroed), nullptr);
    EXPECT_EQ(System_MapProgramBytes(&onStack, sizeof onStack), nullptr);
    EXPECT_EQ(System_MapProgramBytes(nullptr, 64), nullptr);
    EXPECT_EQ(System_MapProgramBytes(EMBEDDED.text, 0), nullptr);
}

} // namespace
