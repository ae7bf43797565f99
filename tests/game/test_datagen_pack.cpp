// The texture packer of the game-data builder: every entry finds its
// image's pixels on its page with a clear pixel around them, images with
// the same pixels are stored once, and the space beside a tall image is
// used.
#include "game/datagen/Datagen_Pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using datagen::Image;
using datagen::TexturePacker;

/// A width x height image whose pixels follow `seed`, inside a transparent
/// border of `border` pixels.
Image MakeImage(int32_t width, int32_t height, int32_t border, uint8_t seed)
{
    Image image;
    image.width = width + 2 * border;
    image.height = height + 2 * border;
    image.rgba.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            uint8_t* pixel =
                &image.rgba[(static_cast<size_t>(y + border) * static_cast<size_t>(image.width) + x + border) * 4];
            pixel[0] = static_cast<uint8_t>(seed + x);
            pixel[1] = static_cast<uint8_t>(seed * 3 + y);
            pixel[2] = seed;
            pixel[3] = 255;
        }
    }
    return image;
}

const uint8_t* PixelAt(const Image& image, int32_t x, int32_t y)
{
    return &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
}

/// Packs the images untrimmed.
bool PackWhole(const std::vector<Image>& images, std::vector<writer::TexturePageEntryRecord>& entries,
               std::vector<Image>& pages)
{
    TexturePacker packer;
    for (const Image& image : images)
        packer.Add(image, false);
    return packer.Pack(entries, pages);
}

TEST(TexturePacker, EveryEntryFindsItsPixelsWithAClearRingAround)
{
    struct Row
    {
        int32_t width, height, border;
        uint8_t seed;
        bool trim;
    };
    const Row rows[] = {
        {30, 20, 3, 1, true},  {30, 20, 0, 1, true},   {30, 20, 5, 1, false}, {7, 90, 2, 2, true},
        {200, 5, 0, 3, false}, {1, 1, 0, 4, true},     {0, 0, 4, 5, true},    {64, 64, 1, 6, true},
        {30, 20, 3, 7, true},  {500, 300, 0, 8, true}, {13, 17, 6, 9, true},
    };
    std::vector<Image> images;
    for (const Row& row : rows)
        images.push_back(MakeImage(row.width, row.height, row.border, row.seed));
    images[6].width = images[6].height = 8; // wholly transparent
    images[6].rgba.assign(8 * 8 * 4, 0);
    TexturePacker packer;
    for (size_t i = 0; i < images.size(); i++)
        EXPECT_EQ(packer.Add(images[i], rows[i].trim), static_cast<int32_t>(i));
    std::vector<writer::TexturePageEntryRecord> entries;
    std::vector<Image> pages;
    ASSERT_TRUE(packer.Pack(entries, pages));
    ASSERT_EQ(entries.size(), images.size());
    ASSERT_EQ(pages.size(), 1u);
    const Image& page = pages[0];

    for (size_t i = 0; i < entries.size(); i++) {
        const writer::TexturePageEntryRecord& e = entries[i];
        const Image& image = images[i];
        EXPECT_EQ(e.boundWidth, image.width) << i;
        EXPECT_EQ(e.boundHeight, image.height) << i;
        EXPECT_EQ(e.targetWidth, e.sourceWidth) << i;
        EXPECT_EQ(e.targetHeight, e.sourceHeight) << i;
        ASSERT_GE(e.sourceX, 1) << i;
        ASSERT_GE(e.sourceY, 1) << i;
        ASSERT_LE(e.sourceX + e.sourceWidth + 1, page.width) << i;
        ASSERT_LE(e.sourceY + e.sourceHeight + 1, page.height) << i;
        for (int32_t y = 0; y < e.sourceHeight; y++)
            EXPECT_EQ(std::memcmp(PixelAt(page, e.sourceX, e.sourceY + y), PixelAt(image, e.targetX, e.targetY + y),
                                  static_cast<size_t>(e.sourceWidth) * 4),
                      0)
                << "entry " << i << " row " << y;
        // What the image leaves out is transparent, and so is the ring
        // around it on the page.
        for (int32_t y = 0; y < image.height; y++)
            for (int32_t x = 0; x < image.width; x++)
                if (x < e.targetX || y < e.targetY || x >= e.targetX + e.sourceWidth ||
                    y >= e.targetY + e.sourceHeight) {
                    ASSERT_EQ(PixelAt(image, x, y)[3], 0) << "entry " << i << " leaves out ink at " << x << "," << y;
                }
        for (int32_t x = e.sourceX - 1; x <= e.sourceX + e.sourceWidth; x++) {
            EXPECT_EQ(PixelAt(page, x, e.sourceY - 1)[3], 0) << i;
            EXPECT_EQ(PixelAt(page, x, e.sourceY + e.sourceHeight)[3], 0) << i;
        }
        for (int32_t y = e.sourceY - 1; y <= e.sourceY + e.sourceHeight; y++) {
            EXPECT_EQ(PixelAt(page, e.sourceX - 1, y)[3], 0) << i;
            EXPECT_EQ(PixelAt(page, e.sourceX + e.sourceWidth, y)[3], 0) << i;
        }
    }
    // The trimmed twins share a place; an image with other pixels of the
    // same size does not.
    auto place = [&](size_t i) { return std::make_pair(entries[i].sourceX, entries[i].sourceY); };
    EXPECT_EQ(place(0), place(1));
    EXPECT_EQ(entries[0].targetX, 3);
    EXPECT_EQ(entries[1].targetX, 0);
    EXPECT_NE(place(0), place(8));
    EXPECT_NE(place(0), place(2)) << "untrimmed, its border is stored too";
}

TEST(TexturePacker, TheSpaceBesideATallImageIsUsed)
{
    // With the cells and their gutters: one 100 x 1000, four hundred of
    // 100 x 100. Forty cells go in a row of the page; the small ones fill
    // the rows beside the tall one, then eight rows and a bit below it.
    std::vector<Image> images;
    images.push_back(MakeImage(98, 998, 0, 0));
    for (int32_t i = 0; i < 400; i++) {
        images.push_back(MakeImage(98, 98, 0, 1));
        images.back().rgba[0] = static_cast<uint8_t>(i); // each its own
        images.back().rgba[1] = static_cast<uint8_t>(i >> 8);
    }
    std::vector<writer::TexturePageEntryRecord> entries;
    std::vector<Image> pages;
    ASSERT_TRUE(PackWhole(images, entries, pages));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_LE(pages[0].height, 1100);
}

TEST(TexturePacker, ImagesBeyondOnePageGoOnTheNextAndOneTooLargeFails)
{
    // Sixteen 1022 x 1022 images fill a 4096 x 4096 page with their
    // gutters; the seventeenth starts a second page.
    std::vector<Image> images;
    for (int32_t i = 0; i < 17; i++)
        images.push_back(MakeImage(1022, 1022, 0, static_cast<uint8_t>(i)));
    std::vector<writer::TexturePageEntryRecord> entries;
    std::vector<Image> pages;
    ASSERT_TRUE(PackWhole(images, entries, pages));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].width, datagen::PAGE_SIZE_MAX);
    EXPECT_EQ(pages[0].height, datagen::PAGE_SIZE_MAX);
    EXPECT_EQ(entries[16].page, 1);
    for (size_t i = 0; i < 16; i++)
        EXPECT_EQ(entries[i].page, 0) << i;

    Image wide = MakeImage(datagen::PAGE_SIZE_MAX - 1, 1, 0, 1);
    TexturePacker tooLarge;
    tooLarge.Add(wide, false);
    EXPECT_FALSE(tooLarge.Pack(entries, pages));
}

} // namespace
