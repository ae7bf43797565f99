// The buffer pool's ids and the handles that stand for a buffer's address.
#include "Files/Buffer/Buffer_Pool.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pool outlives a single test, so both ends of each test empty it. The literal ids below
// depend on that: with one buffer left over, the first create would not give 0.
class BufferPool : public testing::Test
{
protected:
    void SetUp() override { Buffer_FreeAll(); }
    void TearDown() override { Buffer_FreeAll(); }
};

TEST_F(BufferPool, IdsStartAtZeroAndTheLowestFreeOneIsReused)
{
    EXPECT_EQ(Buffer_Create(8, BUFFER_FIXED, 1), 0);
    Buffer_Free(0);
    EXPECT_EQ(Buffer_Get(0), nullptr);
    EXPECT_EQ(Buffer_Create(8, BUFFER_FIXED, 1), 0) << "a freed id is taken again";

    EXPECT_EQ(Buffer_Create(8, BUFFER_GROW, 1), 1);
    EXPECT_EQ(Buffer_Create(8, BUFFER_WRAP, 1), 2);
    // Ids 0 and 1 are free now while 2 is still live, so the next three creates give 0, 1 and then
    // 3.
    Buffer_Free(1);
    Buffer_Free(0);
    EXPECT_EQ(Buffer_Create(8, BUFFER_FIXED, 1), 0);
    EXPECT_EQ(Buffer_Create(8, BUFFER_FIXED, 1), 1);
    EXPECT_EQ(Buffer_Create(8, BUFFER_FIXED, 1), 3);
}

TEST_F(BufferPool, TheTableHoldsThirtyTwoThenDoubles)
{
    // The table only grows; every earlier test in this program kept within
    // the first 32 entries.
    ASSERT_LE(Buffer_PoolCapacity(), 32);
    for (int32_t i = 0; i < 32; i++)
        ASSERT_EQ(Buffer_Create(1, BUFFER_FIXED, 1), i);
    // Ids 0 to 31 fill the table exactly. A full table does not grow by itself; the create that
    // needs a 33rd entry makes it grow.
    EXPECT_EQ(Buffer_PoolCapacity(), 32);
    EXPECT_EQ(Buffer_Create(1, BUFFER_FIXED, 1), 32) << "the 33rd live buffer";
    EXPECT_EQ(Buffer_PoolCapacity(), 64);
}

TEST_F(BufferPool, IdsOutsideTheTableOrFreeNameNothing)
{
    int32_t id = Buffer_Create(4, BUFFER_FIXED, 1);
    // In an empty pool the new id is 0, so id + 1 lies inside the table but is free, and the
    // capacity is the first index past it.
    for (int32_t other : {-1, id + 1, Buffer_PoolCapacity(), INT32_MAX, INT32_MIN})
        EXPECT_EQ(Buffer_Get(other), nullptr) << other;
    Buffer_Free(-1); // nothing to free, nothing happens
    Buffer_Free(1000);
    EXPECT_NE(Buffer_Get(id), nullptr);
}

TEST_F(BufferPool, EachTypeMakesItsKindOfBuffer)
{
    struct Case
    {
        int32_t type;
        bool fast;
    };
    for (Case c : {Case{BUFFER_FIXED, false}, Case{BUFFER_GROW, false}, Case{BUFFER_WRAP, false},
                   Case{BUFFER_FAST, true}, Case{BUFFER_VBUFFER, false}}) {
        IBuffer* buffer = Buffer_Get(Buffer_Create(16, c.type, 4));
        ASSERT_NE(buffer, nullptr) << c.type;
        EXPECT_EQ(buffer->GetType(), c.type);
        EXPECT_EQ(buffer->GetAlignment(), 4);
        // GetType could just echo the number passed in; the cast shows which class was really
        // made.
        EXPECT_EQ(dynamic_cast<Buffer_Fast*>(buffer) != nullptr, c.fast) << c.type;
    }

    // It has no storage yet, but its type is BUFFER_GROW, so later writes can make room.
    int32_t empty = Buffer_CreateEmpty();
    EXPECT_EQ(Buffer_Get(empty)->GetSize(), 0);
    EXPECT_EQ(Buffer_Get(empty)->GetType(), BUFFER_GROW);

    auto* memory = static_cast<uint8_t*>(MEM_ALLOC(10));
    IBuffer* over = Buffer_Get(Buffer_CreateFromMemory(memory, 10, true));
    EXPECT_EQ(over->GetData(), memory) << "used as given";
    EXPECT_EQ(over->GetType(), BUFFER_FIXED);
    EXPECT_EQ(over->GetAlignment(), 1);
}

TEST_F(BufferPool, AnUnknownTypeIsFatalAndMakesNoBuffer)
{
    test::RunErrorCapture errors;
    for (int32_t type : {5, 7, -1}) {
        // Without this, the messages from an earlier type would satisfy the checks for the next
        // one.
        errors.Clear();
        EXPECT_EQ(Buffer_Create(8, type, 1), -1) << type;
        EXPECT_TRUE(errors.Saw("FATAL")) << type;
        EXPECT_TRUE(errors.Saw("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                               "buffer_fast, buffer_vbuffer"))
            << type;
    }
    // The pool was empty at the start, so id 0 would be the first one taken had a failed create
    // kept an entry.
    EXPECT_EQ(Buffer_Get(0), nullptr);
}

// The address scripts hold stays good until the storage moves, exactly.
TEST_F(BufferPool, AnAddressHandleNamesItsBufferUntilTheStorageMoves)
{
    // Eight bytes set the turning point: the first eight BUFFER_U8 writes fill the storage
    // exactly, and the ninth has to grow it.
    int32_t id = Buffer_Create(8, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    ScriptHandle address = buffer->AddressHandle();
    ASSERT_GE(address, HANDLE_BASE);
    EXPECT_EQ(Buffer_FromAddress(address), buffer);
    EXPECT_EQ(buffer->AddressHandle(), address) << "asked again, the same address";
    EXPECT_EQ(Handle_Get(address, HANDLE_TEXTURE_PAGE_ENTRY), nullptr) << "a buffer address is no other kind";

    // Writes that fit keep the storage.
    for (int i = 0; i < 8; i++)
        buffer->Write(BUFFER_U8, MakeReal(i));
    EXPECT_EQ(Buffer_FromAddress(address), buffer);

    // A write that grows the buffer moves it: the old address goes stale.
    buffer->Write(BUFFER_U8, MakeReal(9));
    EXPECT_EQ(Buffer_FromAddress(address), nullptr);
    ScriptHandle moved = buffer->AddressHandle();
    EXPECT_NE(moved, address);
    EXPECT_EQ(Buffer_FromAddress(moved), buffer);

    ASSERT_TRUE(buffer->Resize(4));
    EXPECT_EQ(Buffer_FromAddress(moved), nullptr) << "an explicit resize moves it too";

    // The count is read after a fresh handle is taken, so that handle is in it and freeing the
    // buffer must lower it by one.
    ScriptHandle last = buffer->AddressHandle();
    int32_t live = Handle_LiveCount(HANDLE_BUFFER);
    Buffer_Free(id);
    EXPECT_EQ(Buffer_FromAddress(last), nullptr) << "the buffer died";
    EXPECT_EQ(Handle_LiveCount(HANDLE_BUFFER), live - 1) << "its handle went with it";
}

TEST_F(BufferPool, NumbersScriptsMakeUpNameNoBuffer)
{
    IBuffer* buffer = Buffer_Get(Buffer_Create(8, BUFFER_FIXED, 1));
    ScriptHandle address = buffer->AddressHandle();
    // The lookup has to match the whole value: the neighbours of a live handle and the same handle
    // with one bit flipped name nothing, just like HANDLE_NULL and HANDLE_INVALID.
    for (ScriptHandle guess : {HANDLE_NULL, HANDLE_INVALID, address + 1, address - 1, address ^ (1 << 20), 12345})
        EXPECT_EQ(Buffer_FromAddress(guess), nullptr) << guess;

    IBuffer* empty = Buffer_Get(Buffer_CreateEmpty());
    EXPECT_EQ(empty->AddressHandle(), HANDLE_NULL) << "no storage, no address";
}

} // namespace
