/*
 * Checks the table that turns pointers into numeric handles: a handle gives its pointer back only
 * while it is live and only when asked for under its own kind. The tests make handles, then try
 * wrong numbers, wrong kinds and freed handles, and look again at the live one to see that the
 * refusals changed nothing. The table is shared by the whole process, so the tests compare counts
 * with a starting value and free what they make.
 */
#include "Platform/HandleTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

constexpr HandleKind ALL_KINDS[] = {HANDLE_BUFFER, HANDLE_TEXTURE_PAGE_ENTRY, HANDLE_EXTERNAL, HANDLE_GENERIC};

// Frees what a test handed out, whatever the test's outcome.
class Handles : public testing::Test
{
protected:
    // Use this for handles that should outlive the test body; TearDown frees them even when an
    // ASSERT ends the test early. A test that frees its own handle calls Handle_Create directly.
    ScriptHandle Create(HandleKind kind, void* target)
    {
        ScriptHandle handle = Handle_Create(kind, target);
        created.push_back({handle, kind});
        return handle;
    }
    void TearDown() override
    {
        for (auto [handle, kind] : created)
            Handle_Free(handle, kind);
    }

    // The kind is kept beside the handle because Handle_Free refuses a handle given with another
    // kind.
    struct Made
    {
        ScriptHandle handle;
        HandleKind kind;
    };
    std::vector<Made> created;
    int target = 0;
};

TEST_F(Handles, AHandleIsExactInADoubleAndPositiveIn32Bits)
{
    for (HandleKind kind : ALL_KINDS) {
        ScriptHandle handle = Create(kind, &target);
        EXPECT_GE(handle, HANDLE_BASE);
        EXPECT_EQ(static_cast<ScriptHandle>(static_cast<double>(handle)), handle);
        EXPECT_EQ(Handle_Get(handle, kind), &target);
    }
}

TEST_F(Handles, NumbersTheTableDidNotHandOutNameNothing)
{
    ScriptHandle live = Create(HANDLE_BUFFER, &target);
    // A handle holds its slot index in the low HANDLE_INDEX_BITS bits, the generation above them
    // and the base at bit 30. Adding generationStep moves one generation on; the xor below flips
    // the lowest generation bit and leaves the slot alone.
    const uint32_t indexMask = (1u << HANDLE_INDEX_BITS) - 1;
    const uint32_t generationStep = 1u << HANDLE_INDEX_BITS;
    const int64_t madeUp[] = {
        HANDLE_NULL,
        HANDLE_INVALID,
        1,
        4096,
        HANDLE_BASE - 1,
        INT32_MAX,               // the highest slot index: never reached here
        INT32_MIN,               // the base bit missing, every other bit set
        HANDLE_BASE | indexMask, // an index beyond the table
        static_cast<int32_t>(static_cast<uint32_t>(live) ^ generationStep), // the live slot, another generation
        static_cast<int32_t>(static_cast<uint32_t>(live) & ~(1u << 30)),    // the live handle without its base
        static_cast<int32_t>(static_cast<uint32_t>(live) | 0x80000000u),    // with the sign bit as well
        static_cast<int32_t>(static_cast<uint32_t>(live) & ~indexMask),     // slot 0 with the live generation
    };
    for (int64_t value : madeUp) {
        auto handle = static_cast<ScriptHandle>(value);
        // A made-up value can be the live handle itself: if that sits in slot 0, clearing its
        // index bits changes nothing.
        if (handle == live)
            continue;
        for (HandleKind kind : ALL_KINDS)
            EXPECT_EQ(Handle_Get(handle, kind), nullptr) << std::hex << handle << " kind " << int(kind);
        // Freed as a buffer, the live handle's own kind, so a refusal has to come from the number
        // and not from a kind that differs.
        EXPECT_FALSE(Handle_Free(handle, HANDLE_BUFFER)) << std::hex << handle;
    }
    EXPECT_EQ(Handle_Get(live, HANDLE_BUFFER), &target) << "the live handle was not disturbed";
}

TEST_F(Handles, AHandleOfOneKindIsRefusedAsAnother)
{
    for (HandleKind kind : ALL_KINDS) {
        ScriptHandle handle = Create(kind, &target);
        for (HandleKind other : ALL_KINDS) {
            if (other != kind) {
                EXPECT_EQ(Handle_Get(handle, other), nullptr) << int(kind) << " as " << int(other);
                EXPECT_FALSE(Handle_Free(handle, other)) << "freeing as another kind does nothing";
            }
        }
        EXPECT_EQ(Handle_Get(handle, HANDLE_KIND_NONE), nullptr);
        EXPECT_EQ(Handle_Get(handle, kind), &target) << "still live";
    }
}

TEST_F(Handles, AFreedHandleIsRefusedAndFreedOnce)
{
    // Other tests may have external handles alive, so just the change in the count is checked.
    int before = Handle_LiveCount(HANDLE_EXTERNAL);
    ScriptHandle handle = Handle_Create(HANDLE_EXTERNAL, &target);
    EXPECT_EQ(Handle_LiveCount(HANDLE_EXTERNAL), before + 1);
    EXPECT_TRUE(Handle_Free(handle, HANDLE_EXTERNAL));
    EXPECT_EQ(Handle_LiveCount(HANDLE_EXTERNAL), before);
    EXPECT_EQ(Handle_Get(handle, HANDLE_EXTERNAL), nullptr);
    EXPECT_FALSE(Handle_Free(handle, HANDLE_EXTERNAL)) << "a second free is refused";
    EXPECT_EQ(Handle_LiveCount(HANDLE_EXTERNAL), before);
}

// Slots are reused, but never a handle: whatever was handed out and freed
// stays refused, through many more reuses of a slot than its generation
// bits can count (the slot is retired then).
TEST_F(Handles, AStaleHandleIsNeverAcceptedAgain)
{
    constexpr int CYCLES = 5000;
    std::set<ScriptHandle> seen;
    std::vector<ScriptHandle> stale;
    int other = 0;
    for (int i = 0; i < CYCLES; i++) {
        // Two targets take turns, so a lookup that returned the pointer of the previous round
        // would be noticed. The member needs this-> because the local variable hides it.
        void* target = (i % 2) != 0 ? static_cast<void*>(&other) : static_cast<void*>(&this->target);
        ScriptHandle handle = Handle_Create(HANDLE_GENERIC, target);
        ASSERT_NE(handle, HANDLE_NULL);
        // insert reports false for a number already in the set, which catches a handle that comes
        // round again.
        ASSERT_TRUE(seen.insert(handle).second) << "handed out twice: " << std::hex << handle;
        ASSERT_EQ(Handle_Get(handle, HANDLE_GENERIC), target);
        ASSERT_TRUE(Handle_Free(handle, HANDLE_GENERIC));
        stale.push_back(handle);
    }
    // One handle is live while the old ones are tried, so a stale number that shares its slot must
    // be refused even though the slot is in use.
    ScriptHandle fresh = Create(HANDLE_GENERIC, &target);
    EXPECT_EQ(seen.count(fresh), 0u);
    for (ScriptHandle handle : stale)
        ASSERT_EQ(Handle_Get(handle, HANDLE_GENERIC), nullptr) << std::hex << handle;
}

TEST_F(Handles, CreationRefusesNoTargetAndNoKind)
{
    EXPECT_EQ(Handle_Create(HANDLE_BUFFER, nullptr), HANDLE_NULL);
    EXPECT_EQ(Handle_Create(HANDLE_KIND_NONE, &target), HANDLE_NULL);
    // A value outside the known kinds is refused like HANDLE_KIND_NONE, with a null handle.
    EXPECT_EQ(Handle_Create(static_cast<HandleKind>(99), &target), HANDLE_NULL);
}

} // namespace
