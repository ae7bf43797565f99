// The program's wiring fills every routine slot of every service record:
// no module above a record is left out, and no slot is left for a caller
// to find empty.
#include "Linux/Linux_Wiring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string EmptySlots()
{
    std::string empty;
    for (const ServiceTable& table : ServiceTables()) {
        const auto* bytes = static_cast<const unsigned char*>(table.slots);
        for (size_t i = 0; i < table.count; ++i) {
            void (*slot)() = nullptr;
            std::memcpy(&slot, bytes + i * sizeof(slot), sizeof(slot));
            if (slot == nullptr)
                empty += std::string(" ") + table.name + "[" + std::to_string(i) + "]";
        }
    }
    return empty;
}

TEST(Wiring, FillsEverySlotOfEveryServiceRecord)
{
    UnwireEngine();
    ASSERT_NE(EmptySlots(), "");
    WireEngine();
    EXPECT_EQ(EmptySlots(), "");
}

TEST(Wiring, RunningTwiceChangesNothing)
{
    WireEngine();
    std::vector<std::string> first;
    for (const ServiceTable& table : ServiceTables())
        first.emplace_back(static_cast<const char*>(table.slots), table.count * sizeof(void (*)()));
    WireEngine();
    size_t i = 0;
    for (const ServiceTable& table : ServiceTables())
        EXPECT_EQ(std::string(static_cast<const char*>(table.slots), table.count * sizeof(void (*)())), first[i++])
            << table.name;
}

} // namespace
