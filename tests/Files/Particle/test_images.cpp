// The built-in image table the program carries: its layout, and the
// particle shapes decoded from it as any PNG would be.
#include "Files/Image/Image_Decode.h"
#include "Files/Particle/Particle_ImageTable.h"
#include "Files/Particle/Particle_Main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Copies the four bytes out instead of casting the pointer, so the address need not be a multiple
// of four. The value is read in the byte order of the machine.
uint32_t U32(const uint8_t* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

struct Decoded
{
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;

    uint32_t Alpha(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * width + x)] >> 24; }
    // Share of the picture covered, 0..1.
    double Coverage() const
    {
        // A pixel counts by its alpha and not as on or off: two pixels with alpha 255 and 0 give a
        // coverage of 0.5.
        double sum = 0;
        for (uint32_t p : pixels)
            sum += (p >> 24) / 255.0;
        return sum / static_cast<double>(pixels.size());
    }
};

Decoded Entry(uint32_t index)
{
    const uint8_t* table = BuiltinImageTable_Data();
    // The table opens with a four-byte count, followed by eight-byte records: a byte size, then an
    // offset from the start of the table. The record of entry 2 is at 4 + 8 * 2 = 20, with its
    // size at 20 and its offset at 24.
    const uint8_t* entry = table + 4 + 8 * index;
    Decoded out;
    EXPECT_TRUE(Image_Decode(table + U32(entry + 4), U32(entry), out.pixels, &out.width, &out.height)) << index;
    return out;
}

TEST(BuiltinImages, TheTableListsItsImagesInsideItself)
{
    const uint8_t* table = BuiltinImageTable_Data();
    const uint32_t size = BuiltinImageTable_Size();
    ASSERT_GE(size, 4u);
    const uint32_t count = U32(table);
    ASSERT_GE(count, BUILTIN_SHAPE_IMAGES);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bytes = U32(table + 4 + 8 * i), offset = U32(table + 8 + 8 * i);
        // Picture data has to begin behind the last record: with 15 entries, at byte 124 or later.
        EXPECT_GE(offset, 4 + 8 * count) << i;
        // The sum is made in 64 bits, because in 32 a huge offset could wrap round to a small
        // number and pass.
        EXPECT_LE(static_cast<uint64_t>(offset) + bytes, size) << i;
        EXPECT_EQ(std::memcmp(table + offset, "\x89PNG", 4), 0) << i;
    }
}

TEST(BuiltinImages, TheShapesAreWhiteAndLookLikeTheirNames)
{
    struct Case
    {
        int32_t shape;
        double minCoverage, maxCoverage;
        bool centreOpaque;
    };
    // Entry 0 is a white square; the shapes follow.
    const Case cases[] = {
        {-1, 1.0, 1.0, true},                   //
        {PT_SHAPE_PIXEL, 0.001, 0.01, true},    // a dot of a few pixels
        {PT_SHAPE_DISK, 0.66, 0.72, true},      // pi x 0.94^2 / 4
        {PT_SHAPE_SQUARE, 0.74, 0.80, true},    // 0.88^2
        {PT_SHAPE_LINE, 0.04, 0.08, true},      // a thin bar
        {PT_SHAPE_STAR, 0.15, 0.35, true},      //
        {PT_SHAPE_CIRCLE, 0.05, 0.15, false},   // an outline
        {PT_SHAPE_RING, 0.1, 0.35, false},      // a soft band
        {PT_SHAPE_SPHERE, 0.35, 0.6, true},     //
        {PT_SHAPE_FLARE, 0.05, 0.4, true},      //
        {PT_SHAPE_SPARK, 0.02, 0.3, true},      //
        {PT_SHAPE_EXPLOSION, 0.15, 0.7, false}, // ragged: the centre may show a hole
        {PT_SHAPE_CLOUD, 0.1, 0.7, false},      //
        {PT_SHAPE_SMOKE, 0.02, 0.5, false},     //
        {PT_SHAPE_SNOW, 0.05, 0.4, true},       //
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The picture is chosen by the row's position, not by its shape field, so the rows have to
        // stay in the order of the table.
        const Decoded image = Entry(static_cast<uint32_t>(i));
        ASSERT_EQ(image.width, BUILTIN_SHAPE_SIZE) << i;
        ASSERT_EQ(image.height, BUILTIN_SHAPE_SIZE) << i;
        // Alpha is in the top eight bits and the colour in the other 24. Clear pixels have to be
        // white as well.
        for (uint32_t p : image.pixels)
            ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << "entry " << i;
        EXPECT_GE(image.Coverage(), c.minCoverage) << "entry " << i;
        EXPECT_LE(image.Coverage(), c.maxCoverage) << "entry " << i;
        if (c.centreOpaque) {
            EXPECT_GT(image.Alpha(32, 32), 200u) << "entry " << i;
        }
        if (c.shape == PT_SHAPE_CIRCLE || c.shape == PT_SHAPE_RING) {
            EXPECT_EQ(image.Alpha(32, 32), 0u) << "entry " << i;
        }
        // The plain white square is opaque up to its corners, so its -1 keeps it out of this
        // check.
        if (c.shape >= 0) {
            EXPECT_EQ(image.Alpha(0, 0), 0u) << "entry " << i << ": the corners are clear";
        }
    }
}

TEST(BuiltinImages, RoundShapesAreSymmetric)
{
    for (int32_t shape : {PT_SHAPE_DISK, PT_SHAPE_CIRCLE, PT_SHAPE_RING, PT_SHAPE_SPHERE, PT_SHAPE_SQUARE}) {
        const Decoded image = Entry(static_cast<uint32_t>(shape + 1));
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const int32_t a = static_cast<int32_t>(image.Alpha(x, y));
                // Left-right mirroring and swapping x with y together imply top-bottom symmetry
                // too, so that needs no check of its own. One level of alpha is allowed for
                // rounding.
                ASSERT_NEAR(a, static_cast<int32_t>(image.Alpha(63 - x, y)), 1) << shape << " at " << x << "," << y;
                ASSERT_NEAR(a, static_cast<int32_t>(image.Alpha(y, x)), 1) << shape << " at " << x << "," << y;
            }
        }
    }
}

} // namespace
