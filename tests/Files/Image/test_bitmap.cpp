// Bitmaps: the BMP-style blocks of TBitmap, the loader's frames, and the
// 32-bit bitmap's constructors and edits.
#include "Files/Image/Image_Bitmap.h"
#include "Files/Image/Image_Bitmap32.h"
#include "Files/Support/Support_ByteStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Follows pixels from the 32-bit words given to a loader, through the TBitmap frames it hands out,
// to the CBitmap32 built from a frame. Most of the 32-bit cases enter through FromPixels, whose
// last constructor argument keeps the alpha byte, and are read back through PixelsOf as whole
// 0xAARRGGBB words, top row first. The byte-level checks depend on little-endian order, where byte
// 0 of a pixel is blue and byte 3 is alpha.
CBitmap32 FromPixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels)
{
    BitmapLoader loader(pixels.data(), width, height);
    std::unique_ptr<TBitmap> frame = loader.GetBitmap(0);
    return CBitmap32(*frame, false, false, true);
}

std::vector<uint32_t> PixelsOf(const CBitmap32& bitmap)
{
    // Two pointers don't convert to uint32_t, so the braces select the iterator-range constructor.
    // The cast makes the pixel count a size_t product rather than a 32-bit one.
    return {bitmap.GetPixels(), bitmap.GetPixels() + static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight()};
}

TEST(Bitmap, TheLoaderHandsOutIndependentCopiesOfItsOneFrame)
{
    const uint32_t pixels[2] = {0xFF112233, 0x80445566};
    BitmapLoader loader(pixels, 2, 1);
    EXPECT_FALSE(loader.IsAnimated());
    EXPECT_EQ(loader.GetCount(), 1);
    EXPECT_EQ(loader.GetBitmap(1), nullptr);
    std::unique_ptr<TBitmap> a = loader.GetBitmap(0), b = loader.GetBitmap(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetFormat(), BITMAP_FORMAT_32);
    EXPECT_EQ(a->GetWidth(), 2);
    uint8_t* pa = a->GetScanLine(0, nullptr, nullptr);
    uint8_t* pb = b->GetScanLine(0, nullptr, nullptr);
    EXPECT_NE(pa, pb);
    EXPECT_EQ(std::memcmp(pa, pixels, 8), 0);
    // Byte 0 is the blue of 0xFF112233, so the write turns 0x33 into 0 in the first frame only.
    pa[0] = 0;
    EXPECT_EQ(pb[0], 0x33) << "the frames share no memory";
}

TEST(Bitmap, ScanLinesMakeAZeroedBlockOfTheFormatsStride)
{
    std::unique_ptr<TBitmap> bitmap = TBitmap::New();
    EXPECT_EQ(bitmap->GetFormat(), BITMAP_FORMAT_32);
    bitmap->SetFormat(BITMAP_FORMAT_24);
    bitmap->SetWidth(5);
    bitmap->SetHeight(2);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    uint8_t* pixels = bitmap->GetScanLine(1, &row, &stride);
    // 5 pixels x 3 bytes = 15: the stride isn't rounded up to a multiple of four.
    EXPECT_EQ(stride, 15);
    // The return value is the start of the pixels whichever line is asked for; the line itself
    // comes back through the second argument, here one stride further on.
    EXPECT_EQ(row, pixels + 15);
    // Two rows of 15 bytes are 30, so 52 of the 82 bytes are not pixel data.
    ASSERT_EQ(bitmap->Block().size(), 82u);
    for (size_t i = BITMAP_BLOCK_HEADER; i < 82; ++i)
        EXPECT_EQ(bitmap->Block()[i], 0) << i;
    const std::pair<int32_t, int32_t> strides[] = {{1, 1}, {2, 5}, {3, 10}, {4, 20}, {5, 20}, {6, 30}, {7, 40}};
    for (const auto& [format, expected] : strides) {
        bitmap->SetFormat(format);
        bitmap->SetWidth(10);
        EXPECT_EQ(bitmap->GetStride(), expected) << format;
    }
}

TEST(Bitmap, An8BitBmpStreamIsExpandedThroughItsPalette)
{
    // "BM", the rest of the file header, the info header, two palette
    // entries and one row of two indexes.
    std::vector<uint8_t> file(14 + 40 + 8 + 2, 0);
    // Copying bytes lets a field sit at an offset such as 10 or 22, which isn't a multiple of
    // four.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    // The pixel data starts after 14 + 40 + 8 = 62 bytes.
    put32(10, 62);
    put32(14, 40);
    // A BMP row is normally padded to four bytes; this two-byte row ends the file unpadded and
    // must still load.
    put32(18, 2);
    put32(22, 1);
    file[26] = 1;
    file[28] = 8;
    // Each entry is blue, green, red and a reserved byte.
    const uint8_t palette[8] = {0x01, 0x02, 0x03, 0, 0x10, 0x20, 0x30, 0};
    std::memcpy(file.data() + 54, palette, 8);
    // The indexes run 1, 0, so a loader that took the entries in file order would swap the two
    // pixels.
    file[62] = 1;
    file[63] = 0;
    CByteStream stream(static_cast<int64_t>(file.size()));
    std::memcpy(stream.GetData(), file.data(), file.size());

    std::unique_ptr<TBitmap> bitmap = TBitmap::New();
    bitmap->LoadFromStream(stream);
    ASSERT_TRUE(bitmap->HasData());
    EXPECT_EQ(bitmap->GetFormat(), BITMAP_FORMAT_32);
    uint32_t pixels[2] = {};
    std::memcpy(pixels, bitmap->GetScanLine(0, nullptr, nullptr), 8);
    // Index 1 picks 10 20 30, giving 0xFF302010; the alpha is 0xFF although the entry's fourth
    // byte is 0.
    EXPECT_EQ(pixels[0], 0xFF302010u);
    EXPECT_EQ(pixels[1], 0xFF030201u);

    // Not a BMP, or a header that promises more than the file holds:
    // nothing is loaded.
    file[0] = 'X';
    CByteStream other(static_cast<int64_t>(file.size()));
    std::memcpy(other.GetData(), file.data(), file.size());
    // The bitmap still holds the picture decoded above, so this also shows that a failed load
    // drops the old contents.
    bitmap->LoadFromStream(other);
    EXPECT_FALSE(bitmap->HasData());
    file[0] = 'B';
    // The signature is valid again, so only the height is at fault: 1000 rows of two bytes need
    // 2000, and two follow the palette.
    put32(22, 1000);
    CByteStream tall(static_cast<int64_t>(file.size()));
    std::memcpy(tall.GetData(), file.data(), file.size());
    bitmap->LoadFromStream(tall);
    EXPECT_FALSE(bitmap->HasData());
}

TEST(Bitmap32, SolidRegionAndConversions)
{
    // Sizes below 1 are raised to 1. The colour argument has red in its low byte, so 0x0000FF
    // becomes the pixel 0xFFFF0000.
    const CBitmap32 solid(0, -3, 0x0000FF);
    EXPECT_TRUE(solid.IsValid());
    EXPECT_EQ(solid.GetWidth(), 1);
    EXPECT_EQ(solid.GetHeight(), 1);
    EXPECT_EQ(solid.GetPixels()[0], 0xFFFF0000u);
    EXPECT_EQ(solid.GetByteSize(), 4);

    const CBitmap32 image = FromPixels(3, 2, {1, 2, 3, 4, 5, 6});
    // Column 1, row 0, size 2 x 2 in a three-wide image takes indexes 1, 2 and 4, 5.
    const CBitmap32 region(image, 1, 0, 2, 2);
    EXPECT_EQ(PixelsOf(region), (std::vector<uint32_t>{2, 3, 5, 6}));
    // 2 + 2 = 4 exceeds the width of 3; the region is refused, not clipped.
    EXPECT_FALSE(CBitmap32(image, 2, 0, 2, 1).IsValid()) << "past the right edge";
    EXPECT_FALSE(CBitmap32(CBitmap32(), 0, 0, 0, 0).IsValid());

    // The opaque form drops alpha; a 24-bit source is opaque too; other
    // formats give an invalid bitmap.
    BitmapLoader loader(std::vector<uint32_t>{0x12345678}.data(), 1, 1);
    std::unique_ptr<TBitmap> frame = loader.GetBitmap(0);
    EXPECT_EQ(CBitmap32(*frame, false, false).GetPixels()[0], 0xFF345678u);
    EXPECT_EQ(CBitmap32(*frame, false, false, true).GetPixels()[0], 0x12345678u);
    std::unique_ptr<TBitmap> rgb = TBitmap::New();
    rgb->SetFormat(BITMAP_FORMAT_24);
    rgb->SetWidth(1);
    rgb->SetHeight(1);
    uint8_t* p = rgb->GetScanLine(0, nullptr, nullptr);
    // Bytes go in as blue, green, red, hence 0xFF302010 below.
    p[0] = 0x10, p[1] = 0x20, p[2] = 0x30;
    EXPECT_EQ(CBitmap32(*rgb, false, false).GetPixels()[0], 0xFF302010u);
    EXPECT_FALSE(CBitmap32(*rgb, false, false, true).IsValid()) << "the alpha form takes 32 bits only";
    rgb->SetFormat(BITMAP_FORMAT_8);
    EXPECT_FALSE(CBitmap32(*rgb, false, false).IsValid());

    // For PNG output: bytes red, green, blue, alpha.
    std::unique_ptr<TBitmap> bytes = FromPixels(1, 1, {0x80112233}).ToTBitmap();
    // In memory the source pixel is 33 22 11 80; the conversion exchanges red and blue and leaves
    // alpha in place.
    const uint8_t* q = bytes->GetScanLine(0, nullptr, nullptr);
    EXPECT_EQ(q[0], 0x11);
    EXPECT_EQ(q[2], 0x33);
    EXPECT_EQ(q[3], 0x80);
    EXPECT_EQ(CBitmap32().ToTBitmap(), nullptr);
}

TEST(Bitmap32, RemovingTheBackgroundFillsItsColoursFromNeighbours)
{
    // Bottom-left 0xFF00FF00 is the key: every pixel with those colour bits
    // goes transparent whatever its alpha, and takes a neighbour's colour.
    CBitmap32 image = FromPixels(3, 2, {0xFFFF0000, 0x1000FF00, 0xFF0000FF, 0xFF00FF00, 0xFF123456, 0xFF00FF00});
    image.RemoveBackground();
    // Rows run from the top, so the bottom-left key pixel is index 3 and its row is 3 to 5.
    const std::vector<uint32_t> p = PixelsOf(image);
    EXPECT_EQ(p[0], 0xFFFF0000u);
    EXPECT_EQ(p[1], 0x00FF0000u) << "from the left";
    EXPECT_EQ(p[3], 0x00123456u) << "from the right (the left is outside)";
    EXPECT_EQ(p[5], 0x00123456u) << "from the left";
}

TEST(Bitmap32, SmoothingLowersAlphaNextToTransparentPixels)
{
    // In a one-row image only the left and right neighbours count: 255 - 2 x 32 = 191, or 0xBF.
    CBitmap32 image = FromPixels(3, 1, {0x00000000, 0xFF112233, 0x00000000});
    image.SmoothEdges();
    EXPECT_EQ(PixelsOf(image)[1], 0xBF112233u) << "two transparent neighbours: 64 less";
    // 0x28 is 40. The first neighbour leaves 8, and the second takes nothing, so alpha can't wrap
    // below zero.
    CBitmap32 faint = FromPixels(3, 1, {0x00000000, 0x28112233, 0x00000000});
    faint.SmoothEdges();
    EXPECT_EQ(PixelsOf(faint)[1] >> 24, 8u) << "40 - 32, then below 32 it stays";
}

TEST(Bitmap32, BoundsGradientsAlphaAndResize)
{
    const BitmapBounds none = FromPixels(8, 4, std::vector<uint32_t>(32, 0)).GetOpaqueBounds();
    // With no opaque pixel the edges keep opposite extremes, width - 1 and height - 1 against 0,
    // so left > right is how a caller recognises an empty result here.
    EXPECT_EQ(none.left, 7);
    EXPECT_EQ(none.top, 3);
    EXPECT_EQ(none.right, 0);
    EXPECT_EQ(none.bottom, 0);
    std::vector<uint32_t> dots(32, 0);
    // Alpha 1 is enough to count as opaque, and the right and bottom edges are inclusive.
    dots[1 * 8 + 2] = 0x01000000;
    dots[2 * 8 + 5] = 0xFF000000;
    const BitmapBounds some = FromPixels(8, 4, dots).GetOpaqueBounds();
    EXPECT_EQ(some.left, 2);
    EXPECT_EQ(some.top, 1);
    EXPECT_EQ(some.right, 5);
    EXPECT_EQ(some.bottom, 2);
    EXPECT_EQ(CBitmap32().GetOpaqueBounds().left, 0);

    // The mix is position / size: row 1 of 2 is halfway, 127.5, which becomes 0x80.
    const CBitmap32 vertical(1, 2, 0x000000, 0xFFFFFF, 1);
    EXPECT_EQ(PixelsOf(vertical), (std::vector<uint32_t>{0xFF000000, 0xFF808080})) << "127.5 rounds to even";
    // The last of four columns is 3/4 of the way, leaving 255 / 4 = 63.75 of red, rounded to 0x40.
    const CBitmap32 horizontal(4, 1, 0x0000FF, 0x000000, 0);
    EXPECT_EQ(PixelsOf(horizontal).back(), 0xFF400000u) << "the far colour is never reached";
    // A direction other than 0 or 1 gives opaque black here.
    EXPECT_EQ(PixelsOf(CBitmap32(2, 2, 0x0000FF, 0x00FF00, 9))[0], 0xFF000000u);

    CBitmap32 image = FromPixels(2, 1, {0xFFFFFFFF, 0xFF00FF00});
    // Both mask pixels have alpha 0xFF, so the 0x30 can only come from the mask's colour.
    image.SetAlphaFromBitmap(FromPixels(2, 1, {0xFF303030, 0xFFFFFFFF}));
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0x30FFFFFF, 0xFF00FF00}));
    // Each source pixel is repeated in a 2 x 2 block, with no blending between neighbours.
    image.Resize(4, 2);
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0x30FFFFFF, 0x30FFFFFF, 0xFF00FF00, 0xFF00FF00, 0x30FFFFFF,
                                                      0x30FFFFFF, 0xFF00FF00, 0xFF00FF00}));
    EXPECT_EQ(image.GetByteSize(), 32);
}

} // namespace
