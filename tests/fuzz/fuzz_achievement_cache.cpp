// Fuzz target: any bytes as an achievement cache file. The reader must hand
// on only records that lie whole inside the bytes, stop at the first one
// that does not, and the records it read, written out again, must give back
// exactly the bytes they were read from.
#include "Files/Quor/Quor_Achievements.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Reading
{
    const uint8_t* begin;
    const uint8_t* end;
    std::vector<uint8_t> written;
};

void PutInt32(std::vector<uint8_t>& bytes, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

void Take(void* context, int32_t kind, const char* name, int32_t value)
{
    auto* reading = static_cast<Reading*>(context);
    const auto* first = reinterpret_cast<const uint8_t*>(name);
    if (first < reading->begin || first >= reading->end)
        std::abort();
    const size_t length = std::strlen(name); // must stop inside the bytes
    if (first + length + 1 + 4 > reading->end)
        std::abort();
    PutInt32(reading->written, kind);
    reading->written.insert(reading->written.end(), first, first + length + 1);
    PutInt32(reading->written, value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that a read past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    Reading reading{bytes.data(), bytes.data() + bytes.size(), {}};
    const size_t read = AchievementCache_Parse(bytes.data(), bytes.size(), Take, &reading);
    if (read > size || reading.written.size() != read)
        std::abort();
    if (read > 0 && std::memcmp(reading.written.data(), bytes.data(), read) != 0)
        std::abort();
    return 0;
}
