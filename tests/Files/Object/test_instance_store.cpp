#include "Files/Object/Instance_Store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Records fill the first block and go on in large blocks: every record is
// aligned, none overlaps another, and each keeps what was written to it.
TEST(UnitPool, RecordsAcrossBlocksAreAlignedApartAndKeepTheirBytes)
{
    CUnitPool pool(520);
    EXPECT_EQ(pool.UnitSize(), 528u);
    constexpr int COUNT = 6000; // past the first block and one large block
    std::vector<unsigned char*> units;
    for (int i = 0; i < COUNT; i++) {
        auto* unit = static_cast<unsigned char*>(pool.Take());
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(unit) % 16, 0u);
        std::memset(unit, i & 0xFF, 520);
        units.push_back(unit);
    }
    EXPECT_EQ(pool.InUse(), COUNT);
    EXPECT_GE(pool.Reserved(), size_t{COUNT} * 528);
    EXPECT_LE(pool.Reserved(), (size_t{256} << 10) + (size_t{4} << 20));
    std::set<unsigned char*> sorted(units.begin(), units.end());
    ASSERT_EQ(sorted.size(), units.size());
    unsigned char* previous = nullptr;
    for (unsigned char* unit : sorted) {
        if (previous != nullptr) {
            EXPECT_GE(unit - previous, 528);
        }
        previous = unit;
    }
    for (int i = 0; i < COUNT; i++)
        for (int b = 0; b < 520; b += 173)
            ASSERT_EQ(units[static_cast<size_t>(i)][b], i & 0xFF) << "record " << i;
    for (unsigned char* unit : units)
        pool.Give(unit);
    EXPECT_EQ(pool.InUse(), 0);
}

// A record given back is the next one taken, and no new block is taken
// while given-back records remain.
TEST(UnitPool, GivenBackRecordsAreTakenAgainBeforeNewMemory)
{
    CUnitPool pool(40);
    std::vector<void*> units;
    for (int i = 0; i < 100; i++)
        units.push_back(pool.Take());
    size_t reserved = pool.Reserved();
    for (void* unit : units)
        pool.Give(unit);
    pool.Give(nullptr);
    std::set<void*> again;
    for (int i = 0; i < 100; i++)
        again.insert(pool.Take());
    EXPECT_EQ(again, std::set<void*>(units.begin(), units.end()));
    EXPECT_EQ(pool.Reserved(), reserved);
    EXPECT_EQ(pool.InUse(), 100);
}

// Records of every size come back whole, the heap's large ones too, and
// records of different sizes taken in turns never share bytes (each size
// has its own pool; an instance after a list node must not land inside it).
TEST(InstanceStore, RecordsOfAnySizeHoldTheirBytesApart)
{
    const std::vector<size_t> sizes = {1, 8, 16, 40, 44, 520, 1024, 4096, 4097, 20000};
    std::vector<unsigned char*> records;
    for (int round = 0; round < 3; round++)
        for (size_t i = 0; i < sizes.size(); i++) {
            auto* record = static_cast<unsigned char*>(Store_Take(sizes[i]));
            ASSERT_NE(record, nullptr) << sizes[i];
            EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u) << sizes[i];
            std::memset(record, static_cast<int>(records.size()), sizes[i]);
            records.push_back(record);
        }
    for (size_t r = 0; r < records.size(); r++) {
        size_t bytes = sizes[r % sizes.size()];
        ASSERT_EQ(records[r][0], static_cast<unsigned char>(r)) << bytes;
        ASSERT_EQ(records[r][bytes - 1], static_cast<unsigned char>(r)) << bytes;
    }
    for (size_t r = 0; r < records.size(); r++)
        Store_Give(records[r], sizes[r % sizes.size()]);
    EXPECT_EQ(Store_Take(0), nullptr);
    Store_Give(nullptr, 3);
}

} // namespace
