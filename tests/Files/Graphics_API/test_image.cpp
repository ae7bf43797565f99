// Image decoding and PNG output: images made here by libpng, libjpeg and
// giflib (and some damaged ones) decoded to the expected pixels, and PNGs
// written and read back through libpng.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Graphics_API/Graphics_ImageDecoder.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Decode.h"
#include "Platform/MemoryManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// PNG pixels, copied out and the reader freed.
std::vector<uint32_t> DecodePng(const std::vector<uint8_t>& file, int32_t* width, int32_t* height)
{
    // The reader keeps its last image, so one left over from an earlier test is dropped first.
    FreePNG();
    const uint32_t* pixels = ReadPNG(file.data(), static_cast<uint32_t>(file.size()), width, height, false);
    std::vector<uint32_t> out;
    // The pixels belong to the reader and are gone after FreePNG, so they are copied before it. A
    // failed read gives an empty vector.
    if (pixels != nullptr)
        out.assign(pixels, pixels + static_cast<size_t>(*width) * *height);
    FreePNG();
    return out;
}

TEST(ImagePng, EveryKindArrivesAs32BitPixels)
{
    // Expected pixels are written as 0xAARRGGBB: the samples 10, 20, 30 become 0xFF0A141E.
    struct Case
    {
        const char* name;
        imagemaker::PngSpec spec;
        std::vector<uint32_t> expected;
    };
    // The packed rows are read from the high bits down. 0xA0 is 1010 0000, so its first three
    // 1-bit pixels are white, black, white. 0x24 is 00 10 01 00, which gives the palette indexes
    // 0, 2, 1. Samples of 16 bits keep their high byte, so 0x12 0x34 becomes 0x12. The
    // transparency list may be shorter than the palette: with {0x40} only entry 0 is translucent
    // and entry 1 stays opaque.
    const std::vector<Case> cases = {
        {"RGB 8: opaque from the filler",
         imagemaker::Spec(2, 1, 2, 8, {10, 20, 30, 40, 50, 60}),
         {0xFF0A141E, 0xFF28323C}},
        {"RGBA 8", imagemaker::Spec(1, 1, 6, 8, {1, 2, 3, 4}), {0x04010203}},
        {"grey 8", imagemaker::Spec(2, 1, 0, 8, {0x00, 0x80}), {0xFF000000, 0xFF808080}},
        {"grey 1 bit, brought to 8", imagemaker::Spec(3, 1, 0, 1, {0xA0}), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"grey and alpha", imagemaker::Spec(1, 1, 4, 8, {0x40, 0x80}), {0x80404040}},
        {"RGBA 16, brought to 8",
         imagemaker::Spec(1, 1, 6, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF}),
         {0xFF12569A}},
        {"palette without transparency: opaque",
         imagemaker::Spec(2, 1, 3, 8, {1, 0}, {255, 0, 0, 0, 0, 255}),
         {0xFF0000FF, 0xFFFF0000}},
        {"palette with transparency keeps each entry's alpha",
         imagemaker::Spec(2, 1, 3, 8, {1, 0}, {255, 0, 0, 0, 0, 255}, {0x40}),
         {0xFF0000FF, 0x40FF0000}},
        {"palette of 2 bits",
         imagemaker::Spec(3, 1, 3, 2, {0x24}, {9, 9, 9, 1, 2, 3, 4, 5, 6}),
         {0xFF090909, 0xFF040506, 0xFF010203}},
    };
    for (const Case& c : cases) {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = DecodePng(imagemaker::Png(c.spec), &width, &height);
        EXPECT_EQ(width, c.spec.width) << c.name;
        EXPECT_EQ(pixels, c.expected) << c.name;
    }
}

TEST(ImagePng, AnInterlacedImageIsReadWhole)
{
    imagemaker::PngSpec spec = imagemaker::Spec(3, 3, 2, 8, {});
    // The red of every pixel is its own number, so pixel 5 must come back as 0xFF050000. A reader
    // that mixed up the passes of the interlacing would put numbers in the wrong places.
    for (int i = 0; i < 9; ++i)
        spec.rows.insert(spec.rows.end(), {static_cast<uint8_t>(i), 0, 0});
    spec.interlaced = true;
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = DecodePng(imagemaker::Png(spec), &width, &height);
    ASSERT_EQ(pixels.size(), 9u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(pixels[i], 0xFF000000u | (i << 16)) << i;
}

TEST(ImagePng, TheHeldImageIsAnsweredUntilFreed)
{
    const std::vector<uint8_t> first = imagemaker::PngRgba(1, 1, {0xFF112233});
    const std::vector<uint8_t> second = imagemaker::PngRgba(2, 1, {0xFF445566, 0xFF778899});
    FreePNG();
    int32_t width = 0, height = 0;
    ReadPNG(first.data(), static_cast<uint32_t>(first.size()), &width, &height, false);
    // With the last argument true the held image is answered and the new data is not looked at:
    // the width is 1, from the first file, and not 2.
    const uint32_t* again = ReadPNG(second.data(), static_cast<uint32_t>(second.size()), &width, &height, true);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(*again, 0xFF112233u);
    FreePNG();
    FreePNG(); // nothing held: nothing
    // Once freed, the reader decodes what it is given again.
    EXPECT_EQ(*ReadPNG(second.data(), static_cast<uint32_t>(second.size()), &width, &height, false), 0xFF445566u);
    FreePNG();
}

TEST(ImagePng, DamagedDataFailsWithItsMessages)
{
    test::ConsoleCapture consoles;
    const uint8_t text[] = "not an image at all";
    int32_t width = 0, height = 0;
    FreePNG();
    EXPECT_EQ(ReadPNG(text, sizeof text, &width, &height, false), nullptr);
    // A failure writes -1 into both sizes, so a caller can tell it from an image that was read.
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    EXPECT_NE(consoles.debug.text.find("Not a PNG\nReadPNG :: a PNG error occured\n"), std::string::npos);

    // Cut short at every length: a failure, never a read past the data.
    std::vector<uint8_t> file = imagemaker::PngRgba(4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    // The last 12 bytes of a PNG are its closing chunk, after all the pixels. The loop stops short
    // of them, so in every cut some of the image itself is missing. The step of 7 lands in
    // different parts of the chunks.
    for (size_t length = 0; length < file.size() - 12; length += 7) {
        EXPECT_EQ(ReadPNG(file.data(), static_cast<uint32_t>(length), &width, &height, false), nullptr) << length;
        FreePNG();
    }
    // A header that claims a huge image is refused before anything is made.
    const imagemaker::PngSpec wide = imagemaker::Spec(20000, 1, 0, 8, std::vector<uint8_t>(20000, 0));
    // Only 20000 pixels in all, so it is the width that is refused here. DecodePng turns the
    // failure into an empty vector.
    EXPECT_EQ(DecodePng(imagemaker::Png(wide), &width, &height).size(), 0u);
}

TEST(ImageJpeg, GreyAndColourDecodeOpaque)
{
    int32_t width = 0, height = 0;
    // One component per pixel. A single even grey survives the compression exactly, so these
    // pixels are compared without a tolerance.
    const std::vector<uint8_t> grey = imagemaker::Jpeg(8, 8, 1, std::vector<uint8_t>(64, 0x5A));
    uint32_t* pixels = ReadJPEG(grey.data(), static_cast<uint32_t>(grey.size()), &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(pixels[0], 0xFF5A5A5Au);
    EXPECT_EQ(pixels[63], 0xFF5A5A5Au);
    // Unlike the PNG reader's image, this block belongs to the caller and has to be freed with
    // FreeMemory.
    FreeMemory(pixels);

    std::vector<uint8_t> samples;
    for (int i = 0; i < 64; ++i)
        samples.insert(samples.end(), {200, 40, 90});
    const std::vector<uint8_t> colour = imagemaker::Jpeg(8, 8, 3, samples);
    pixels = ReadJPEG(colour.data(), static_cast<uint32_t>(colour.size()), &width, &height);
    ASSERT_NE(pixels, nullptr);
    // Row 3, column 3 of the 8 x 8 image, as 3 * 8 + 3 = 27. The colour passes through YCbCr and
    // the lossy compression, so each channel may be off by up to 3, but the alpha must be exact.
    const uint32_t p = pixels[27];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 40, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 90, 3);
    FreeMemory(pixels);
}

TEST(ImageJpeg, ABadJpegFailsWithoutEndingTheProcess)
{
    // By default libjpeg ends the process on a fatal error. The reader has to replace that with a
    // return, or the whole test program would stop here.
    test::ConsoleCapture consoles;
    int32_t width = 0, height = 0;
    // A start-of-image marker and then nonsense: the library reports an
    // error, and the reader answers null.
    const uint8_t bad[] = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x02, 0x13, 0x37, 0xFF, 0xDA, 0x00, 0x00};
    EXPECT_EQ(ReadJPEG(bad, sizeof bad, &width, &height), nullptr);
    std::vector<uint8_t> good = imagemaker::Jpeg(16, 16, 3, std::vector<uint8_t>(16 * 16 * 3, 7));
    // Cut after the first marker, within the headers and in the middle of the file. No result is
    // asserted, because libjpeg can fill in missing data and still deliver an image.
    for (size_t length : {size_t{2}, size_t{20}, good.size() / 2}) {
        uint32_t* pixels = ReadJPEG(good.data(), static_cast<uint32_t>(length), &width, &height);
        FreeMemory(pixels); // a cut image may decode in part; it never crashes
    }
    std::vector<uint8_t> data(good);
    // One byte is inverted a third of the way in while the length stays right, so the damage lies
    // in the content and not at the end.
    data[good.size() / 3] ^= 0xFF;
    FreeMemory(ReadJPEG(data.data(), static_cast<uint32_t>(data.size()), &width, &height));
    SUCCEED() << "still running";
}

TEST(ImageGif, TheTransparentIndexClearsOnlyItsAlpha)
{
    imagemaker::GifSpec spec;
    spec.screenWidth = spec.width = 4;
    spec.screenHeight = spec.height = 1;
    // Four colours of three bytes. The last one, 1, 2, 3, is the transparent entry, and it is
    // given a colour so that the test can see whether it is kept.
    spec.globalMap = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3};
    spec.globalMap.resize(3 * 4);
    spec.indexes = {0, 3, 1, 3};
    spec.transparent = 3;
    const std::vector<uint8_t> file = imagemaker::Gif(spec);
    int32_t width = 0, height = 0;
    uint32_t* pixels = ReadGIF(file.data(), static_cast<uint32_t>(file.size()), &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 4);
    // The transparent pixels are 0x00010203: the alpha is 0 but the colour of the entry stays.
    const std::vector<uint32_t> expected = {0xFF0A141E, 0x00010203, 0xFF28323C, 0x00010203};
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 4), expected);
    FreeMemory(pixels);
}

TEST(ImageGif, TheFirstImageKeepsItsOwnRectangleAndColourMap)
{
    imagemaker::GifSpec spec;
    spec.screenWidth = 4;
    spec.screenHeight = 3;
    // A 2 x 2 image placed at (1, 1) on a 4 x 3 screen. The result has the size of the screen, not
    // of the image.
    spec.left = 1;
    spec.top = 1;
    spec.width = 2;
    spec.height = 2;
    spec.globalMap = {255, 255, 255, 0, 0, 0};
    // The image's own map differs from the global one in both entries, so black or white pixels
    // would show that the wrong map was used.
    spec.localMap = {255, 0, 0, 0, 255, 0};
    spec.indexes = {0, 1, 1, 0};
    const std::vector<uint8_t> file = imagemaker::Gif(spec);
    int32_t width = 0, height = 0;
    uint32_t* pixels = ReadGIF(file.data(), static_cast<uint32_t>(file.size()), &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(pixels[0], 0u) << "outside the image: empty";
    // The index is row * 4 + column. Row 1 holds the indexes 0 and 1, red and green, and row 2
    // holds 1 and 0, so its second pixel is red again.
    EXPECT_EQ(pixels[4 + 1], 0xFFFF0000u);
    EXPECT_EQ(pixels[4 + 2], 0xFF00FF00u);
    EXPECT_EQ(pixels[8 + 2], 0xFFFF0000u);
    FreeMemory(pixels);

    // Cut short anywhere: a failure, reads bounded by the size.
    for (size_t length = 0; length + 1 < file.size(); length += 3)
        EXPECT_EQ(ReadGIF(file.data(), static_cast<uint32_t>(length), &width, &height), nullptr) << length;
}

TEST(ImageDecode, TheFirstBytesPickTheDecoder)
{
    // The same vector goes through all the decodes, so each must replace its contents: after the
    // one-pixel PNG the JPEG must leave 4 pixels, not 5.
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> png = imagemaker::PngRgba(1, 1, {0x80FF0000});
    ASSERT_TRUE(Image_Decode(png.data(), static_cast<uint32_t>(png.size()), pixels, &width, &height));
    EXPECT_EQ(pixels, std::vector<uint32_t>{0x80FF0000});
    const std::vector<uint8_t> jpeg = imagemaker::Jpeg(2, 2, 1, {0, 0, 0, 0});
    ASSERT_TRUE(Image_Decode(jpeg.data(), static_cast<uint32_t>(jpeg.size()), pixels, &width, &height));
    EXPECT_EQ(pixels.size(), 4u);
    imagemaker::GifSpec spec;
    spec.globalMap = {1, 2, 3, 4, 5, 6};
    spec.indexes = {1};
    const std::vector<uint8_t> gif = imagemaker::Gif(spec);
    ASSERT_TRUE(Image_Decode(gif.data(), static_cast<uint32_t>(gif.size()), pixels, &width, &height));
    EXPECT_EQ(pixels, std::vector<uint32_t>{0xFF040506});
    // Starts like a BMP file, a format none of the three decoders reads.
    const uint8_t other[] = "BM......";
    EXPECT_FALSE(Image_Decode(other, sizeof other, pixels, &width, &height));
    // Empty input has no first bytes to look at and must be refused before the pointer is used.
    EXPECT_FALSE(Image_Decode(nullptr, 0, pixels, &width, &height));
}

//----------------------------------------------------------------------------
// Files made by ImageMagick, decoded as other viewers show them

std::vector<uint8_t> DataFile(const std::string& name)
{
    // The name is taken relative to the folder of test images. Callers check that the result is
    // not empty, so a missing file is not mistaken for a decoding error.
    const std::string bytes = test::ReadFile(std::string(IMAGE_TEST_DATA) + "/" + name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// An RGB or grey PNG's colour key is transparent, the other colours opaque.
TEST(ImageFiles, AColourKeyedPngIsTransparentWhereItsKeyIs)
{
    struct Case
    {
        const char* file;
        uint32_t keyed;  // the first three pixels
        uint32_t opaque; // the last three
    };
    const Case cases[] = {
        {"rgb_colour_key.png", 0x00FF00FF, 0xFF0AC81E},
        {"rgb16_colour_key.png", 0x00FF00FF, 0xFF0AC81E},
        {"grey_colour_key.png", 0x00505050, 0xFFC8C8C8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> file = DataFile(c.file);
        ASSERT_FALSE(file.empty());
        int32_t width = 0, height = 0;
        // Three pixels of the key colour, then three of the other. A keyed pixel loses its alpha
        // only and keeps its colour, as in 0x00FF00FF. The file with 16-bit samples must give the
        // same 8-bit values.
        const std::vector<uint32_t> expected = {c.keyed, c.keyed, c.keyed, c.opaque, c.opaque, c.opaque};
        EXPECT_EQ(DecodePng(file, &width, &height), expected);
        std::vector<uint32_t> pixels;
        // Checked a second time through the general entry point, which has to pick the PNG decoder
        // and come to the same pixels.
        ASSERT_TRUE(Image_Decode(file.data(), static_cast<uint32_t>(file.size()), pixels, &width, &height));
        EXPECT_EQ(pixels, expected);
    }
}

// Six 8 x 8 blocks of colour made CMYK (with Adobe's marker, inks inverted)
// come back as the colours they were, opaque.
TEST(ImageFiles, ACmykJpegIsConvertedToOpaqueColour)
{
    const std::vector<uint8_t> file = DataFile("cmyk_adobe.jpg");
    ASSERT_FALSE(file.empty());
    int32_t width = 0, height = 0;
    uint32_t* pixels = ReadJPEG(file.data(), static_cast<uint32_t>(file.size()), &width, &height);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, 24);
    ASSERT_EQ(height, 16);
    // Two rows of three blocks as plain RGB. The pixel (17, 9) belongs to blocks[9 / 8][17 / 8],
    // which is blocks[1][2].
    const uint32_t blocks[2][3] = {{0xC8285A, 0xFFFFFF, 0x000000}, {0x1E90FF, 0xFFA500, 0x787878}};
    // Wrong pixels are counted and checked once, so a bad conversion gives one failure and not up
    // to 384.
    int wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[y * width + x];
            const uint32_t want = blocks[y / 8][x / 8];
            // The alpha has to be exactly 0xFF, while each colour channel may differ by up to 3
            // because of the conversion and the compression.
            bool near = p >> 24 == 0xFF;
            for (int shift : {0, 8, 16})
                near = near &&
                       std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) <= 3;
            wrong += near ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    FreeMemory(pixels);
}

//----------------------------------------------------------------------------
// Sizes refused before anything is made

// Counts the arrays a decoder asks for.
class CountingPixels final : public IImagePixels
{
public:
    // Answers every request with a zeroed array of the right size, so a decoder can go on
    // normally. The array is replaced by the next call.
    uint32_t* Make(int32_t width, int32_t height) override
    {
        made++;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        return pixels.data();
    }
    // Still 0 after a refusal when the decoder checked the size before it asked for memory.
    int made = 0;
    std::vector<uint32_t> pixels;
};

// Writes the low `count` bytes of the value with the highest first: 16384 in 4 bytes becomes 00 00
// 40 00. The vector must already reach to at + count, since nothing is appended.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
}

// A small PNG whose header claims `width` x `height` (its data stays small).
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> file = imagemaker::Png(imagemaker::Spec(1, 1, 0, 8, {0}));
    // The signature takes 8 bytes, the header chunk's length and type 4 each, so the width is at
    // 16 and the height at 20.
    PutBigEndian(file, 16, width, 4);
    PutBigEndian(file, 20, height, 4);
    // The checksum covers the type and the 13 bytes of header data, 17 bytes from offset 12, and
    // stands right after them at 29. Without a new one the file would fail as damaged and the size
    // would not be what refuses it.
    PutBigEndian(file, 29, static_cast<uint32_t>(crc32(0, file.data() + 12, 17)), 4);
    return file;
}

// A small JPEG whose frame header claims `width` x `height`.
std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> file = imagemaker::Jpeg(16, 16, 1, std::vector<uint8_t>(256, 0x40));
    // Starts behind the two bytes of the first marker. The bound leaves room for the last byte
    // written, at + 8.
    for (size_t at = 2; at + 9 < file.size(); ++at) {
        // FF C0 opens the baseline frame header. Its length takes two bytes and the sample
        // precision one, so the height is at + 5 and the width, which comes second, at + 7.
        if (file[at] == 0xFF && file[at + 1] == 0xC0) {
            PutBigEndian(file, at + 5, height, 2);
            PutBigEndian(file, at + 7, width, 2);
            break;
        }
    }
    return file;
}

// A GIF of one pixel whose screen, or whose image, claims `width` x `height`.
std::vector<uint8_t> GifClaiming(uint16_t width, uint16_t height, bool screen)
{
    imagemaker::GifSpec spec;
    spec.globalMap = {1, 2, 3, 4, 5, 6};
    spec.indexes = {1};
    std::vector<uint8_t> file = imagemaker::Gif(spec);
    // The screen's size follows the signature; the image's descriptor the
    // screen's two-colour map.
    const size_t at = screen ? 6 : 13 + 6 + 5;
    // The signature and screen descriptor take 13 bytes and the map of two colours 6, so the image
    // descriptor starts at 19. Its size comes after the marker byte and the two 2-byte offsets, 5
    // bytes further on. The check catches a file laid out differently.
    EXPECT_EQ(file[13 + 6], 0x2C) << "an image descriptor";
    // GIF stores numbers with the low byte first, the reverse of the two formats above: 4200, or
    // 0x1068, is written as 68 10.
    file[at] = static_cast<uint8_t>(width);
    file[at + 1] = static_cast<uint8_t>(width >> 8);
    file[at + 2] = static_cast<uint8_t>(height);
    file[at + 3] = static_cast<uint8_t>(height >> 8);
    return file;
}

TEST(ImageSize, AnImageWithMorePixelsThanTheLargestTextureIsRefusedBeforeItsPixelsAreMade)
{
    const int32_t largest = GR_D3D_MaxTextureSize();
    // The sizes below are chosen for this limit. 8192 x 8192 is 67108864 pixels, and 16384 x 4200
    // is 68812800, only just above it.
    ASSERT_EQ(largest, 8192);
    using Reader = uint32_t* (*)(const uint8_t*, uint32_t, int32_t*, int32_t*);
    using Decoder = bool (*)(const uint8_t*, uint32_t, IImagePixels&, int32_t*, int32_t*);
    // Brings ReadPNG into the same form as the other two readers. Its pixels belong to the reader
    // and must not go to FreeMemory, so an unexpected success is reported with a small block of
    // its own that the loop can free.
    const Reader readPng = [](const uint8_t* data, uint32_t size, int32_t* w, int32_t* h) {
        FreePNG();
        uint32_t* pixels = ReadPNG(data, size, w, h, false);
        return pixels != nullptr ? static_cast<uint32_t*>(MEM_ALLOC(4)) : nullptr;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        // Every format is tried through both of its entry points, the older reader that returns a
        // block and the decoder that asks for its pixels.
        Reader reader;
        Decoder decoder;
    };
    const Case cases[] = {
        {"a PNG claiming 16384 x 16384", PngClaiming(16384, 16384), readPng, Image_DecodePng},
        {"a JPEG claiming 16384 x 4200", JpegClaiming(16384, 4200), ReadJPEG, Image_DecodeJpeg},
        {"a JPEG claiming 16384 x 16384", JpegClaiming(16384, 16384), ReadJPEG, Image_DecodeJpeg},
        {"a GIF screen of 16384 x 4200", GifClaiming(16384, 4200, true), ReadGIF, Image_DecodeGif},
        {"a GIF image of 16384 x 16384", GifClaiming(16384, 16384, false), ReadGIF, Image_DecodeGif},
    };
    test::ConsoleCapture consoles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = static_cast<uint32_t>(c.file.size());
        int32_t width = 0, height = 0;
        uint32_t* pixels = c.reader(c.file.data(), size, &width, &height);
        EXPECT_EQ(pixels, nullptr);
        FreeMemory(pixels);
        CountingPixels out;
        EXPECT_FALSE(c.decoder(c.file.data(), size, out, &width, &height));
        // Refusing is not enough: the decoder must not even have asked for the array, which would
        // be hundreds of megabytes.
        EXPECT_EQ(out.made, 0);
    }
    FreePNG();
}

TEST(ImageSize, AStripWiderThanATextureButNoLargerLoads)
{
    CountingPixels out;
    // 9000 is wider than the 8192 of a texture, but 9000 x 2 is only 18000 pixels. The limit is on
    // the number of pixels, so the strip loads.
    const std::vector<uint8_t> strip = imagemaker::Png(imagemaker::Spec(9000, 2, 0, 8, std::vector<uint8_t>(18000, 7)));
    int32_t width = 0, height = 0;
    ASSERT_TRUE(Image_DecodePng(strip.data(), static_cast<uint32_t>(strip.size()), out, &width, &height));
    EXPECT_EQ(width, 9000);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(out.made, 1);
    // The last pixel of the second row, so the whole strip was filled and not just a part of it.
    EXPECT_EQ(out.pixels[8999 + 9000], 0xFF070707u);
}

//----------------------------------------------------------------------------
// PNG output

class PngOutput : public testing::Test
{
protected:
    // Written files land under roots.save, where the tests read them back.
    test::FileRoots roots;
    test::ConsoleCapture consoles;
};

TEST_F(PngOutput, APngIsWrittenAndReadBackByteExact)
{
    // The bytes are in the order red, green, blue, alpha, not the 32-bit ARGB values used by the
    // readers.
    const uint8_t red[4] = {0xFF, 0x00, 0x00, 0xFF};
    ASSERT_TRUE(write_png_file("red.png", red, 1, 1));
    const std::string text = test::ReadFile(roots.save + "red.png");
    std::vector<uint8_t> file(text.begin(), text.end());
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(imagemaker::ReadPngRgba(file, &width, &height, &rgba));
    EXPECT_EQ(rgba, std::vector<uint8_t>(red, red + 4));

    std::vector<uint8_t> pixels(5 * 3 * 4);
    // 37 is odd, so the 60 bytes are all different even though the values wrap: byte 7 is 260,
    // stored as 4. Swapped channels, rows or pixels would therefore show.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 37 + 1);
    ASSERT_TRUE(write_png_file("more/folders/image.png", pixels.data(), 5, 3)) << "missing folders are made";
    const std::string written = test::ReadFile(roots.save + "more/folders/image.png");
    file.assign(written.begin(), written.end());
    ASSERT_TRUE(imagemaker::ReadPngRgba(file, &width, &height, &rgba));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(rgba, pixels);
    // Only the header, the image and the end: no other chunks.
    EXPECT_EQ(written.find("gAMA"), std::string::npos);
    // The names of chunks are plain text in the file, so a search of its bytes is enough to find
    // one.
    EXPECT_EQ(written.find("tEXt"), std::string::npos);
    EXPECT_EQ(written.find("tIME"), std::string::npos);
}

TEST_F(PngOutput, ARefusedNameWritesNothing)
{
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(write_png_file("/proc/refused.png", pixel, 1, 1));
    // A width of 0 is refused and must not leave an empty file behind, as the next line checks.
    EXPECT_FALSE(write_png_file("empty.png", pixel, 0, 1));
    EXPECT_FALSE(std::filesystem::exists(roots.save + "empty.png"));
}

//----------------------------------------------------------------------------
// Textures from encoded images

using gfxtest::HeadlessRun;

TEST_F(HeadlessRun, TexturePagesDecodeThroughTheInstalledDecoder)
{
    StartGraphics(16, 16);
    // The texture code decodes through an installed function, so without this the encoded bytes
    // could not become a texture.
    Image_InstallDecoder();
    const std::vector<uint8_t> png = imagemaker::PngRgba(3, 1, {0xFFFF0000, 0xFF00FF00, 0x800000FF});
    const int32_t id = GR_Texture_Load(png.data(), static_cast<uint32_t>(png.size()));
    const CTexture* record = GR_Texture_GetRecord(id);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->texture);
    // The entry keeps the size of the image itself. The texels are read with a pitch of 12 bytes,
    // 3 texels of 4 bytes.
    EXPECT_EQ(GR_Texture_Entry(id)->imageWidth, 3);
    uint32_t texels[3] = {};
    ASSERT_EQ(GR_Device()->ReadSurface(GR_Device()->GetTextureSurface(record->texture).get(), {0, 0, 3, 1}, texels, 12),
              GFX_OK);
    EXPECT_EQ(texels[0], 0xFFFF0000u);
    // The half-transparent pixel arrives with its colour and alpha unchanged, so the way from file
    // to texture does not multiply the colour by the alpha.
    EXPECT_EQ(texels[2], 0x800000FFu);
    // The decoder is set for the whole program, so it is taken out again for the tests that
    // follow.
    GR_D3D_SetImageDecoder(nullptr);
}

} // namespace
