// The compiler's word buffer: little-endian words, operand forms and growth.
#include "Files/Exec/Exec_VMBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Rebuilds each word from its bytes, lowest first, so the checks hold whatever the host's own byte
// order. A tail shorter than four bytes would be dropped by the division.
std::vector<uint32_t> Words(const VMWriteBuffer& buffer)
{
    std::vector<uint32_t> words(static_cast<size_t>(buffer.Size()) / 4);
    for (size_t i = 0; i < words.size(); i++) {
        const uint8_t* p = buffer.Data() + i * 4;
        // The top byte is widened to unsigned first, since shifting a value of 0x80 or more by 24
        // would reach the sign bit of an int.
        words[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return words;
}

TEST(VMWriteBuffer, ADoubleInABufferOfOneWordGrowsItToTwo)
{
    VMWriteBuffer buffer(4);
    buffer.WriteDouble(1.0); // 0x3FF0000000000000
    // Eight bytes do not fit in four, so one doubling is enough. The low half of the double is
    // stored first.
    EXPECT_EQ(buffer.Capacity(), 8);
    EXPECT_EQ(Words(buffer), (std::vector<uint32_t>{0x00000000, 0x3ff00000}));
}

TEST(VMWriteBuffer, OperandForms)
{
    VMWriteBuffer buffer(64);
    buffer.WriteFloat(1.5f);
    buffer.WriteBool(true);
    buffer.WriteBool(false);
    buffer.WriteInt(-2);
    buffer.WriteInt64(0x0123456789abcdefLL);
    buffer.WriteWords({7, 8, 9});
    EXPECT_EQ(Words(buffer), (std::vector<uint32_t>{0x3fc00000, 1, 0, 0xfffffffe, 0x89abcdef, 0x01234567, 7, 8, 9}));
    EXPECT_EQ(buffer.Data()[0], 0x00); // little-endian bytes
    EXPECT_EQ(buffer.Data()[3], 0x3f);
}

TEST(VMWriteBuffer, GrowthKeepsEveryWordAndDoublesTheCapacity)
{
    VMWriteBuffer buffer(12);
    for (uint32_t i = 0; i < 1000; i++)
        buffer.WriteInt(static_cast<int32_t>(i));
    // 12 * 256 is 3072 bytes, still short of 4000, so the ninth doubling to 6144 is the last.
    EXPECT_EQ(buffer.Capacity(), 12 * 512); // 12 doubled until 4000 bytes fit
    std::vector<uint32_t> words = Words(buffer);
    ASSERT_EQ(words.size(), 1000u);
    for (uint32_t i = 0; i < 1000; i++)
        ASSERT_EQ(words[i], i);
}

TEST(VMWriteBuffer, AnEmptyBufferStillGrows)
{
    // Doubling a capacity of 0 would never make room.
    VMWriteBuffer buffer(0);
    // Minus one sets every bit, so both halves must arrive whole.
    buffer.WriteInt64(-1);
    EXPECT_EQ(Words(buffer), (std::vector<uint32_t>{0xffffffff, 0xffffffff}));
    EXPECT_GE(buffer.Capacity(), 8);
}

} // namespace
