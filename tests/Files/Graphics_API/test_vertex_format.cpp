// User vertex formats: the device declaration a format becomes, and the
// byte-order reversal of vertex data (unused on this platform, kept for
// data of the other byte order).
#include "Files/Graphics_API/Graphics_VertexFormat.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Builds a format from type and usage pairs. Each element gets the next bit, so element i sets bit
// i of the usage mask; the 32-bit mask has room for 32 elements.
VertexFormat Make(std::initializer_list<std::pair<int32_t, int32_t>> elements)
{
    VertexFormat format;
    uint32_t bit = 1;
    for (const auto& [type, usage] : elements) {
        format.AddElement(type, usage, bit);
        bit <<= 1;
    }
    return format;
}

TEST(VertexFormat, ElementsBecomeDeclarationElementsWithAUsageIndexPerCode)
{
    // position, colour, two texture coordinates, usage codes 5 and 6 (both
    // blend weights), fog, unsigned bytes of usage 14.
    const VertexFormat format = Make({{VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION},
                                      {VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR},
                                      {VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD},
                                      {VERTEX_TYPE_FLOAT4, VERTEX_USAGE_TEXCOORD},
                                      {VERTEX_TYPE_FLOAT1, 5},
                                      {VERTEX_TYPE_FLOAT1, 6},
                                      {VERTEX_TYPE_FLOAT3, 12},
                                      {VERTEX_TYPE_UBYTE4, 14}});
    // The offsets below are the running sum of these sizes, for example 8 + 4 + 8 = 20 for the
    // second texture coordinate. Eight elements set the eight low bits, 0xFF.
    EXPECT_EQ(format.stride, 8 + 4 + 8 + 16 + 4 + 4 + 12 + 4);
    EXPECT_EQ(format.usageMask, 0xFFu);
    // The index counts repeats of a usage code, not of the device usage. The second texture
    // coordinate gets 1, while codes 5 and 6 both become blend weights with index 0.
    const struct
    {
        uint16_t offset;
        uint8_t type;
        GfxDeclUsage usage;
        uint8_t index;
    } expected[] = {
        {0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_POSITION, 0},
        {8, GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR, 0},
        {12, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
        {20, GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_TEXCOORD, 1},
        {36, GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_BLENDWEIGHT, 0},
        {40, GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_BLENDWEIGHT, 0},
        {44, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_FOG, 0},
        {56, GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_SAMPLE, 0},
    };
    const std::vector<GfxVertexElement> elements = VertexFormat_DeclarationElements(format);
    // The sizes must agree before the loop indexes both lists. The list holds just the elements,
    // with no end marker.
    ASSERT_EQ(elements.size(), std::size(expected));
    for (size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].stream, 0) << i;
        EXPECT_EQ(elements[i].offset, expected[i].offset) << i;
        EXPECT_EQ(elements[i].type, expected[i].type) << i;
        EXPECT_EQ(elements[i].method, 0) << i;
        EXPECT_EQ(elements[i].usage, expected[i].usage) << i;
        EXPECT_EQ(elements[i].usageIndex, expected[i].index) << i;
    }
}

TEST(VertexFormat, HandlesNeedBit24AndALiveSlot)
{
    // Once registered, the format is freed through VertexFormat_Delete or VertexFormat_FreeAll, so
    // the test never deletes it itself.
    auto* format = new VertexFormat;
    const int32_t handle = VertexFormat_Register(format);
    // The handle is the slot number with bit 24 set, and slot 0 gives 0x1000000. A 0 lacks the
    // bit, -1 has it but names no slot, and handle + 1 names slot 1, which is not in use.
    EXPECT_EQ(handle, 0x1000000);
    EXPECT_EQ(VertexFormat_Get(handle), format);
    EXPECT_EQ(VertexFormat_Get(0), nullptr);
    EXPECT_EQ(VertexFormat_Get(-1), nullptr);
    EXPECT_EQ(VertexFormat_Get(handle + 1), nullptr);
    EXPECT_EQ(VertexFormat_GetChecked(handle, format->serial), format);
    // The serial is read before the delete because the pointer must not be followed afterwards.
    const uint64_t serial = format->serial;
    VertexFormat_Delete(format);
    EXPECT_EQ(VertexFormat_Get(handle), nullptr);
    auto* next = new VertexFormat;
    // The freed slot is used again, so an old handle finds the new format. Only the serial tells
    // the two apart.
    EXPECT_EQ(VertexFormat_Register(next), handle);
    EXPECT_EQ(VertexFormat_GetChecked(handle, serial), nullptr); // another format now
    VertexFormat_FreeAll();
    EXPECT_EQ(VertexFormat_TableSize(), 0);
}

// Bytes 0, 1, 2, ... of a buffer.
std::vector<uint8_t> Counting(size_t n)
{
    // With up to 256 bytes each value equals its own position, so an expected buffer shows where
    // each byte came from.
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

TEST(VertexFormat, SwapByteOrderReversesEachFourByteComponent)
{
    // A float2 and a colour: 12 bytes, three components.
    const VertexFormat format = Make({{VERTEX_TYPE_FLOAT2, 1}, {VERTEX_TYPE_COLOUR, 2}});
    // With 4 bytes skipped, 20 remain and one 12-byte vertex fits. The wrapped case starts at 22,
    // so its first component is bytes 22, 23, 0 and 1, which become 1, 0, 23 and 22. Three wrapped
    // vertices are cut to two, since going on would reverse the first 12 bytes a second time and
    // restore them.
    const struct
    {
        const char* what;
        int32_t n, offset, size;
        bool wrap;
        std::vector<uint8_t> expected; // of a 24-byte buffer
    } cases[] = {
        {"two vertices from the start", 2, 0, 24, false, {3,  2,  1,  0,  7,  6,  5,  4,  11, 10, 9,  8,
                                                          15, 14, 13, 12, 19, 18, 17, 16, 23, 22, 21, 20}},
        {"cut to the vertex that fits after the offset", 2, 4, 24, false, {0,  1,  2,  3,  7,  6,  5,  4,
                                                                           11, 10, 9,  8,  15, 14, 13, 12,
                                                                           16, 17, 18, 19, 20, 21, 22, 23}},
        {"unknown size: no limit", 1, 12, -1, false, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                      15, 14, 13, 12, 19, 18, 17, 16, 23, 22, 21, 20}},
        {"wrapping round the end, a component across it", 2, 22, 24, true, {23, 22, 5,  4,  3,  2,  9,  8,
                                                                            7,  6,  13, 12, 11, 10, 17, 16,
                                                                            15, 14, 21, 20, 19, 18, 1,  0}},
        {"wrapping: n cut to the size first", 3, 0, 24, true, {3,  2,  1,  0,  7,  6,  5,  4,  11, 10, 9,  8,
                                                               15, 14, 13, 12, 19, 18, 17, 16, 23, 22, 21, 20}},
        {"unknown size with wrap: nothing", 2, 0, -1, true, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                             12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
    };
    for (const auto& c : cases) {
        // The swap works in place, so each case needs a fresh buffer.
        std::vector<uint8_t> bytes = Counting(24);
        format.SwapByteOrder(bytes.data(), c.n, c.offset, c.size, c.wrap);
        EXPECT_EQ(bytes, c.expected) << c.what;
    }
    // Twice is the identity.
    std::vector<uint8_t> bytes = Counting(24);
    format.SwapByteOrder(bytes.data(), 2, 0, 24, false);
    format.SwapByteOrder(bytes.data(), 2, 0, 24, false);
    EXPECT_EQ(bytes, Counting(24));
    format.SwapByteOrder(nullptr, 2, 0, 24, false); // nothing to do
}

} // namespace
