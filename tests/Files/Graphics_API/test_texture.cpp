// Texture records on a headless device: sizes and formats, "RAW " blocks,
// uploads and rectangle updates read back, encoded images through the
// decoder, the built-in images, freeing, binding and resolving.
#include "GraphicsTestSupport.h"
#include "ImageMaker.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_ImageDecoder.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Image/Image_Decode.h"

#include <cstring>
#include <vector>

namespace {

using gfxtest::HeadlessRun;

// Fixture for texture records on a 16 x 16 headless device. Tests create records through Keep and
// read their texels back through Texels; TearDown frees what was kept and takes out the image
// decoder and the built-in table, which are set program-wide.
class Textures : public HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(16, 16);
    }
    void TearDown() override
    {
        // Frees the records before the base fixture's own teardown, the reverse of the order in
        // SetUp.
        for (CTexture* record : made)
            GR_D3D_FreeTexture(record);
        // The encoded image test starts by expecting that no decoder is installed, so one left
        // behind by another test would break it.
        GR_D3D_SetImageDecoder(nullptr);
        GR_D3D_SetBuiltinImages(nullptr, 0);
        HeadlessRun::TearDown();
    }

    // Hands the record to the fixture and returns it, so it can wrap a create call. A null passes
    // through unrecorded for the test's own check to catch. A kept record must not be freed by the
    // test as well, or TearDown would free it a second time.
    CTexture* Keep(CTexture* record)
    {
        if (record != nullptr)
            made.push_back(record);
        return record;
    }

    // The texels of a record's device texture (A8R8G8B8, rows top first).
    static std::vector<uint32_t> Texels(const CTexture* record)
    {
        // Sized by the record, not by the image that was put in it. Where the size was rounded up,
        // texel (x, y) is at y * Width() + x with the rounded width.
        std::vector<uint32_t> texels(static_cast<size_t>(record->Width()) * static_cast<size_t>(record->Height()));
        // A failed read is reported but does not stop the test; the texels then returned are not
        // meaningful.
        EXPECT_EQ(GR_Device()->ReadSurface(GR_Device()->GetTextureSurface(record->texture).get(),
                                           {0, 0, record->Width(), record->Height()}, texels.data(),
                                           record->Width() * 4),
                  GFX_OK);
        return texels;
    }

    // The records the fixture owns, freed in TearDown.
    std::vector<CTexture*> made;
};

// Builds a block of a 16-byte header (tag, width, height, kind) followed by the pixel bytes. The
// pixels are not checked against the size, which lets tests build blocks that are too short. Kind
// 0 holds four bytes a pixel, kind 1 two.
std::vector<uint8_t> RawBlock(uint32_t width, uint32_t height, uint32_t kind, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> block(16);
    // Stored low byte first, the first word spells the tag "RAW ".
    const uint32_t header[4] = {0x20574152, width, height, kind};
    std::memcpy(block.data(), header, 16);
    block.insert(block.end(), pixels.begin(), pixels.end());
    return block;
}

TEST_F(Textures, PlainTexturesAreRoundedUpToPowersOfTwoTargetsAreNot)
{
    // 100 goes up to 128 and 300 to 512.
    CTexture* plain = Keep(GR_D3D_CreateTexture(100, 300, 1, 0, TEXTURE_FORMAT_A8R8G8B8));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Width(), 128);
    EXPECT_EQ(plain->Height(), 512);
    EXPECT_EQ(CGfxDevice::Describe(plain->texture.get()).width, 128);
    EXPECT_EQ(CGfxDevice::Describe(plain->texture.get()).format, GFX_FMT_A8R8G8B8);
    EXPECT_EQ(plain->flags, static_cast<uint32_t>(TEXTURE_MANAGED_POOL));
    // A plain texture's target is simply its texture's own surface, whereas a render target draws
    // into a separate one that has to be resolved into the texture.
    EXPECT_EQ(plain->target, GR_Device()->GetTextureSurface(plain->texture));
    EXPECT_EQ(plain->pixels, nullptr) << "no CPU copy until one is asked for";
    ASSERT_NE(GR_D3D_KeepCpuCopy(plain), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plain->pixels) % 16, 0u);
    // The last byte of the copy, at 128 * 512 * 4 - 1: the copy has the rounded size and is zeroed
    // to its end.
    EXPECT_EQ(plain->pixels[128 * 512 * 4 - 1], 0) << "a zeroed CPU copy";

    CTexture* target = Keep(GR_D3D_CreateTexture(100, 300, 1, TEXTURE_CREATE_RENDER_TARGET, TEXTURE_FORMAT_A8R8G8B8));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width(), 100);
    EXPECT_EQ(target->Height(), 300);
    EXPECT_EQ(target->flags, static_cast<uint32_t>(TEXTURE_DEFAULT_POOL));
    ASSERT_TRUE(target->depth);
    EXPECT_NE(target->target, GR_Device()->GetTextureSurface(target->texture)) << "a surface of its own";
    EXPECT_EQ(GR_D3D_KeepCpuCopy(target), nullptr) << "a target's pixels are the device's";

    CTexture* wide = Keep(GR_D3D_CreateTexture(5000, 2, 1, 0, TEXTURE_FORMAT_A8R8G8B8));
    ASSERT_NE(wide, nullptr);
    // 5000 rounds up to 8192, but a device with a smaller limit caps it, so the expected width is
    // the lesser of the two.
    EXPECT_EQ(wide->Width(), std::min(8192, GR_D3D_MaxTextureSize()));
    EXPECT_LE(GR_D3D_MaxTextureSize(), 8192);
}

TEST_F(Textures, FormatIndexesMapToDeviceFormats)
{
    CTexture* small = Keep(GR_D3D_CreateTexture(4, 4, 1, 0, TEXTURE_FORMAT_A4R4G4B4));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(CGfxDevice::Describe(small->texture.get()).format, GFX_FMT_A4R4G4B4);
    CTexture* single = Keep(GR_D3D_CreateTexture(4, 4, 1, 0, TEXTURE_FORMAT_R32F));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(CGfxDevice::Describe(single->texture.get()).format, GFX_FMT_R32F);
    // Index 12 is handed to the device as format code 12, which it refuses.
    consoles.debug.text.clear();
    EXPECT_EQ(GR_D3D_CreateTexture(4, 4, 1, 0, 12), nullptr);
    // The log was emptied just before, so this exact comparison also shows that the refusal writes
    // one message and nothing else.
    EXPECT_EQ(consoles.debug.text, "CreateTexture failed - 8876086c\n");
}

TEST_F(HeadlessRun, WithoutADeviceTheLargestSizeIs8192AndNothingIsMade)
{
    // This test runs on the base fixture, which has not called StartGraphics, so there is no
    // device to ask for its limit.
    EXPECT_EQ(GR_D3D_MaxTextureSize(), 8192);
    EXPECT_EQ(GR_D3D_CreateTexture(4, 4, 1, 0, TEXTURE_FORMAT_A8R8G8B8), nullptr);
}

TEST_F(Textures, RawBlocksSwapTheirChannelsIntoANewBuffer)
{
    const std::vector<uint8_t> block = RawBlock(2, 1, 0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    const std::vector<uint8_t> copy = block;
    TextureImageInfo info;
    // Asking for the default format lets the block decide: info reports the format that was really
    // chosen.
    CTexture* record = Keep(GR_D3D_CreateTextureFromImage(block.data(), static_cast<uint32_t>(block.size()), &info,
                                                          TEXTURE_FORMAT_DEFAULT));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.depth, 32);
    EXPECT_EQ(info.format, TEXTURE_FORMAT_A8R8G8B8);
    const std::vector<uint32_t> texels = Texels(record);
    // Bytes 33 22 11 44 in the device's B, G, R, A order.
    EXPECT_EQ(texels[0], 0x44112233u);
    // The second pixel, 55 66 77 88, becomes 77 66 55 88. Read as a little-endian word that is
    // 0x88556677.
    EXPECT_EQ(texels[1], 0x88556677u);
    // The swap must not happen in place: the caller's bytes may be used again, and a second swap
    // would undo the first.
    EXPECT_EQ(block, copy) << "the game data is left as it is";
}

TEST_F(Textures, SixteenBitRawPixelsReverseTheirNibblesRowByRow)
{
    // Three pixels a row: narrower than its texture of four.
    std::vector<uint8_t> pixels;
    // Each 16-bit pixel is stored low byte first, as the block expects it.
    for (uint16_t p : {0xABCD, 0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0F1E}) {
        pixels.push_back(static_cast<uint8_t>(p & 0xFF));
        pixels.push_back(static_cast<uint8_t>(p >> 8));
    }
    const std::vector<uint8_t> block = RawBlock(3, 2, 1, pixels);
    TextureImageInfo info;
    CTexture* record = Keep(GR_D3D_CreateTextureFromImage(block.data(), static_cast<uint32_t>(block.size()), &info,
                                                          TEXTURE_FORMAT_DEFAULT));
    ASSERT_NE(record, nullptr);
    // Three columns round up to four, so rows cannot be copied as one run: each has to be placed
    // at the texture's own row length.
    EXPECT_EQ(record->Width(), 4);
    EXPECT_EQ(info.depth, 16);
    EXPECT_EQ(info.format, TEXTURE_FORMAT_A4R4G4B4);
    const std::vector<uint32_t> texels = Texels(record);
    // 0xABCD becomes 0xDCBA: alpha D, red C, green B, blue A.
    EXPECT_EQ(texels[0], 0xDDCCBBAAu);
    // 0x5678 reversed is 0x8765, and reading back widens each nibble to a byte by doubling it: 88
    // 77 66 55.
    EXPECT_EQ(texels[2], 0x88776655u);
    EXPECT_EQ(texels[4], 0xCCBBAA99u) << "the second row starts at the texture's second row";
    // The last source pixel, 0x0F1E, becomes 0xE1F0. It sits at index 6, row 1 and column 2 of a
    // four-wide texture.
    EXPECT_EQ(texels[6], 0xEE11FF00u);
    EXPECT_EQ(texels[3] & 0xFF000000u, 0u) << "the column beyond the page stays empty";
}

TEST_F(Textures, MalformedRawBlocksMakeNothing)
{
    // The kinds used elsewhere are 0 and 1; a block with any other must be refused, even when it
    // has enough pixel bytes. The info pointer is null throughout this test, which the call has to
    // accept.
    const std::vector<uint8_t> unknownKind = RawBlock(1, 1, 2, {1, 2, 3, 4});
    EXPECT_EQ(GR_D3D_CreateTextureFromImage(unknownKind.data(), static_cast<uint32_t>(unknownKind.size()), nullptr, 0),
              nullptr);
    // A 4 x 4 block of kind 0 needs 64 pixel bytes and this has 4. The header's size must be
    // checked against the bytes present before any pixel is read.
    const std::vector<uint8_t> short_ = RawBlock(4, 4, 0, {1, 2, 3, 4});
    EXPECT_EQ(GR_D3D_CreateTextureFromImage(short_.data(), static_cast<uint32_t>(short_.size()), nullptr, 0), nullptr);
    const std::vector<uint8_t> empty = RawBlock(0, 4, 0, {});
    EXPECT_EQ(GR_D3D_CreateTextureFromImage(empty.data(), static_cast<uint32_t>(empty.size()), nullptr, 0), nullptr);
    // Eight bytes end inside the 16-byte header, so not even the width and height can all be read.
    EXPECT_EQ(GR_D3D_CreateTextureFromImage(unknownKind.data(), 8, nullptr, 0), nullptr);
}

TEST_F(Textures, UploadsCopyWhatFitsTheTexture)
{
    CTexture* record = Keep(GR_D3D_CreateTexture(256, 256, 1, 0, TEXTURE_FORMAT_A8R8G8B8));
    ASSERT_NE(record, nullptr);
    // Wider than the 256 x 256 texture and less high, so a single upload is cut on one side and
    // falls short on the other.
    std::vector<uint32_t> image(300 * 200);
    // Each pixel carries its own index, so a row read with the wrong length shows up as a wrong
    // value.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = 0xFF000000u | static_cast<uint32_t>(i);
    ASSERT_TRUE(GR_D3D_UploadTexture(record, 0, 300, 200, image.data()));
    const std::vector<uint32_t> texels = Texels(record);
    EXPECT_EQ(texels[0], image[0]);
    // The last column that fits in the last image row. The source index steps by 300 a row and the
    // texture's by 256, so the expected value is 199 * 300 + 255 = 59955.
    EXPECT_EQ(texels[199 * 256 + 255], image[199 * 300 + 255]);
    EXPECT_EQ(texels[200 * 256], 0u) << "row 200 is beyond the image";
    EXPECT_FALSE(GR_D3D_UploadTexture(record, 1, 4, 4, image.data())) << "one level only";
    EXPECT_EQ(record->pixels, nullptr) << "the pixels are the device's alone";

    // Beyond a smaller image the texture is zero after the first upload,
    // and a later smaller upload leaves what an earlier larger one put there.
    for (const bool cpuCopy : {false, true}) {
        SCOPED_TRACE(cpuCopy ? "through a CPU copy" : "straight to the device");
        CTexture* texture = Keep(GR_D3D_CreateTexture(100, 50, 1, 0, TEXTURE_FORMAT_A8R8G8B8));
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->Width(), 128);
        if (cpuCopy) {
            // The same expectations run with and without a CPU copy, because the two upload paths
            // must leave the same texels on the device.
            ASSERT_NE(GR_D3D_KeepCpuCopy(texture), nullptr);
        }
        const std::vector<uint32_t> white(100 * 50, 0xFFFFFFFFu);
        ASSERT_TRUE(GR_D3D_UploadTexture(texture, 0, 100, 50, white.data()));
        std::vector<uint32_t> texels = Texels(texture);
        EXPECT_EQ(texels[49 * 128 + 99], 0xFFFFFFFFu);
        // The image ends at column 99, so column 100 is the first one of the padding up to 128.
        EXPECT_EQ(texels[10 * 128 + 100], 0u) << "right of the image";
        EXPECT_EQ(texels[63 * 128 + 127], 0u) << "below the image";
        const std::vector<uint32_t> grey(10 * 10, 0xFF808080u);
        // Only the top left 10 x 10 texels are replaced. Texel (10, 10) just outside keeps its
        // white, and the padding stays zero.
        ASSERT_TRUE(GR_D3D_UploadTexture(texture, 0, 10, 10, grey.data()));
        texels = Texels(texture);
        EXPECT_EQ(texels[9 * 128 + 9], 0xFF808080u);
        EXPECT_EQ(texels[10 * 128 + 10], 0xFFFFFFFFu) << "kept from the first upload";
        EXPECT_EQ(texels[63 * 128 + 127], 0u);
    }
}

TEST_F(Textures, RectangleUpdatesAreClippedToTheTexture)
{
    CTexture* record = Keep(GR_D3D_CreateTexture(16, 16, 1, 0, TEXTURE_FORMAT_A8R8G8B8));
    ASSERT_NE(record, nullptr);
    auto* cpu = reinterpret_cast<uint32_t*>(GR_D3D_KeepCpuCopy(record));
    ASSERT_NE(cpu, nullptr);
    // The whole CPU copy is filled but only the rectangle is sent, so the device's texels show
    // exactly what the clipping let through.
    std::fill(cpu, cpu + 16 * 16, 0xFF336699u);
    // From -10, 20 wide ends at 9, so texels 0 to 9 each way are updated and 10 is the first left
    // alone.
    ASSERT_TRUE(GR_D3D_UpdateTextureRect(record, -10, -10, 20, 20));
    std::vector<uint32_t> texels = Texels(record);
    EXPECT_EQ(texels[9 * 16 + 9], 0xFF336699u);
    EXPECT_EQ(texels[10 * 16 + 10], 0u);
    EXPECT_EQ(texels[0 * 16 + 12], 0u);
    // A rectangle wholly outside is a success that changes nothing. The second one, -30 to -21,
    // has a negative size once clipped, which must not be taken for a length.
    EXPECT_TRUE(GR_D3D_UpdateTextureRect(record, 300, 0, 10, 10));
    EXPECT_TRUE(GR_D3D_UpdateTextureRect(record, -30, 0, 10, 10));
    EXPECT_EQ(Texels(record), texels);
    EXPECT_FALSE(GR_D3D_UpdateTextureRect(nullptr, 0, 0, 1, 1));
}

TEST_F(Textures, PixelsMakeAnA8R8G8B8Texture)
{
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    TextureImageInfo info;
    CTexture* record = Keep(GR_D3D_CreateTextureFromPixels(pixels, 3, 2, &info));
    ASSERT_NE(record, nullptr);
    // Info reports the texture's rounded width of 4, not the 3 passed in.
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.fileFormat, TEXTURE_FORMAT_A8R8G8B8);
    const std::vector<uint32_t> texels = Texels(record);
    EXPECT_EQ(texels[2], 3u);
    // The second row starts at texel 4 but at source pixel 3, whose value is 4.
    EXPECT_EQ(texels[4], 4u);
}

// A decoder that reads "IMG" followed by a width and height byte and makes a
// gradient of that size.
bool FakeDecoder(const uint8_t* data, uint32_t size, std::vector<uint32_t>& pixels, TextureImageInfo& info)
{
    // The size is tested first, so neither the tag nor the two size bytes after it are read past
    // the end of the data.
    if (size < 5 || std::memcmp(data, "IMG", 3) != 0)
        return false;
    info.width = data[3];
    info.height = data[4];
    info.depth = 32;
    info.mipLevels = 1;
    // Any number would do: the test only checks that the decoder's file format reaches the caller
    // unchanged.
    info.fileFormat = 3;
    pixels.resize(static_cast<size_t>(info.width) * static_cast<size_t>(info.height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    return true;
}

TEST_F(Textures, EncodedImagesGoThroughTheDecoderAtTheirOwnSize)
{
    const uint8_t image[] = {'I', 'M', 'G', 3, 5};
    TextureImageInfo info;
    CTexture* unread = Keep(GR_D3D_CreateTextureFromImage(image, sizeof(image), &info, TEXTURE_FORMAT_DXT5));
    ASSERT_NE(unread, nullptr) << "no decoder: a record without a texture";
    EXPECT_FALSE(unread->texture);
    // Binding a record that has no texture must be harmless, as a game may draw with an image that
    // could not be read. There is nothing to compare; the call just has to return.
    GR_D3D_SetTexture(0, unread);

    GR_D3D_SetImageDecoder(FakeDecoder);
    CTexture* record = Keep(GR_D3D_CreateTextureFromImage(image, sizeof(image), &info, TEXTURE_FORMAT_DXT5));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->texture);
    // Decoded images keep 3 x 5, unlike raw blocks and plain textures, which are rounded up to
    // powers of two.
    EXPECT_EQ(record->Width(), 3);
    EXPECT_EQ(record->Height(), 5);
    EXPECT_EQ(record->format, TEXTURE_FORMAT_DXT5);
    EXPECT_EQ(record->pixels, nullptr) << "decoded records keep no CPU copy";
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.fileFormat, 3);
    EXPECT_EQ(info.format, TEXTURE_FORMAT_DXT5);
    // The last of the 15 texels holds its index, 14, so every row arrived at the right place.
    EXPECT_EQ(Texels(record)[14], 0xFF00000Eu);

    const uint8_t bad[] = {'X', 'Y', 'Z'};
    CTexture* failed = Keep(GR_D3D_CreateTextureFromImage(bad, sizeof(bad), &info, 0));
    ASSERT_NE(failed, nullptr);
    // Unlike a malformed raw block, which gives null, unreadable encoded data still gives a
    // record. Callers have to test its texture, not just the pointer.
    EXPECT_FALSE(failed->texture);
}

// Images decoded ahead on a worker make the textures decoding in place
// makes; bytes that were not handed over, and images that cannot be read,
// take the usual road.
TEST_F(Textures, ImagesDecodedAheadMakeTheTexturesDecodedInPlaceMake)
{
    Image_InstallDecoder();
    std::vector<uint32_t> pixels(7 * 3);
    // The index goes into all three colour channels at different rates and the alpha is half, so
    // swapped channels or a lost alpha would show. At the last index, 20, the value is 0x8014283C,
    // with no carry between channels.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x80000000u | static_cast<uint32_t>(i * 0x010203u);
    const std::vector<uint8_t> png = imagemaker::PngRgba(7, 3, pixels);
    const std::vector<uint8_t> other = png; // the same bytes elsewhere
    std::vector<uint8_t> broken = png;
    // Half a file is still recognisable as an image but cannot be decoded to the end.
    broken.resize(broken.size() / 2);
    const auto size = [](const std::vector<uint8_t>& bytes) { return static_cast<uint32_t>(bytes.size()); };

    // The reference, made before anything is handed over, so it is certain to come from decoding
    // in place.
    TextureImageInfo inPlaceInfo;
    CTexture* inPlace = Keep(GR_D3D_CreateTextureFromImage(png.data(), size(png), &inPlaceInfo, 0));
    ASSERT_NE(inPlace, nullptr);
    ASSERT_TRUE(inPlace->texture);

    // The byte vectors stay unchanged until after GR_D3D_EndDecodeAhead, since the worker reads
    // them while the test goes on.
    GR_D3D_DecodeAhead({{png.data(), size(png)}, {broken.data(), size(broken)}});
    TextureImageInfo aheadInfo;
    CTexture* ahead = Keep(GR_D3D_CreateTextureFromImage(png.data(), size(png), &aheadInfo, 0));
    TextureImageInfo otherInfo;
    CTexture* elsewhere = Keep(GR_D3D_CreateTextureFromImage(other.data(), size(other), &otherInfo, 0));
    CTexture* unread = Keep(GR_D3D_CreateTextureFromImage(broken.data(), size(broken), nullptr, 0));
    // Called only after all three records are made, so that the results decoded ahead are still
    // there to be taken.
    GR_D3D_EndDecodeAhead();

    for (CTexture* record : {ahead, elsewhere}) {
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(record->texture);
        EXPECT_EQ(record->Width(), 7);
        EXPECT_EQ(record->Height(), 3);
        // The size alone would not tell a wrong decode; every texel has to match the reference.
        EXPECT_EQ(Texels(record), Texels(inPlace));
    }
    for (const TextureImageInfo& info : {aheadInfo, otherInfo}) {
        EXPECT_EQ(info.width, inPlaceInfo.width);
        EXPECT_EQ(info.height, inPlaceInfo.height);
        EXPECT_EQ(info.depth, inPlaceInfo.depth);
        EXPECT_EQ(info.mipLevels, inPlaceInfo.mipLevels);
        EXPECT_EQ(info.format, inPlaceInfo.format);
        EXPECT_EQ(info.fileFormat, inPlaceInfo.fileFormat);
    }
    ASSERT_NE(unread, nullptr);
    EXPECT_FALSE(unread->texture) << "an image the worker could not read is read again, and fails again";
}

TEST_F(Textures, BuiltinImagesComeFromTheTable)
{
    const std::vector<uint8_t> raw = RawBlock(1, 1, 0, {0x10, 0x20, 0x30, 0xFF});
    // The table begins with a count, then a size and an offset for each image: 4 + 8 * 2 = 20
    // bytes, which is therefore the first image's offset.
    std::vector<uint8_t> table(4 + 8 * 2);
    // The second entry claims 100 bytes at offset 9999, far beyond the 40 bytes the table ends up
    // with.
    const uint32_t header[5] = {2, static_cast<uint32_t>(raw.size()), 20, 100, 9999};
    std::memcpy(table.data(), header, sizeof(header));
    table.insert(table.end(), raw.begin(), raw.end());
    GR_D3D_SetBuiltinImages(table.data(), static_cast<uint32_t>(table.size()));
    CTexture* record = Keep(GR_D3D_CreateBuiltinTexture(0));
    ASSERT_NE(record, nullptr);
    // The image is itself a raw block, so its channels are swapped as usual: 10 20 30 FF becomes
    // 0xFF102030.
    EXPECT_EQ(Texels(record)[0], 0xFF102030u);
    EXPECT_EQ(GR_D3D_CreateBuiltinTexture(1), nullptr) << "its image lies outside the table";
    // Index 2 equals the count, so it is the first one past the end.
    EXPECT_EQ(GR_D3D_CreateBuiltinTexture(2), nullptr);
    EXPECT_EQ(GR_D3D_CreateBuiltinTexture(-1), nullptr);
}

TEST_F(Textures, RecordsAreListedNewestFirstAndFreedFromEveryPlace)
{
    // The list may already hold records when the test starts, so it is compared with this head
    // rather than with null.
    CTexture* const before = GR_D3D_TextureList();
    // Not passed to Keep, because the test frees both records itself.
    CTexture* first = GR_D3D_CreateTexture(4, 4, 1, TEXTURE_CREATE_RENDER_TARGET, TEXTURE_FORMAT_A8R8G8B8);
    CTexture* second = GR_D3D_CreateTexture(4, 4, 1, TEXTURE_CREATE_RENDER_TARGET, TEXTURE_FORMAT_A8R8G8B8);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GR_D3D_TextureList(), second);
    EXPECT_EQ(second->next, first);

    ASSERT_GE(DeviceSettings.renderTargetCount, 2);
    ASSERT_TRUE(GR_D3D_SetRenderTarget(1, first));
    EXPECT_EQ(GR_D3D_BoundTarget(1), first);
    // Saves a set of targets that names the first record, so that freeing it must also clean the
    // saved set. Otherwise the pop would bind a freed record again.
    ASSERT_TRUE(GR_D3D_PushTargets());
    GR_D3D_FreeTexture(first);
    EXPECT_EQ(GR_D3D_BoundTarget(1), nullptr);
    EXPECT_EQ(GR_D3D_TextureList(), second);
    EXPECT_EQ(second->next, before);
    // Changes the current set so that the pop has something to put back.
    GR_D3D_SetRenderTarget(0, second);
    ASSERT_TRUE(GR_D3D_PopTargets());
    EXPECT_EQ(GR_D3D_BoundTarget(1), nullptr) << "the saved set no longer names it";
    GR_D3D_FreeTexture(second);
    // Freeing null is allowed and must leave the list as it was.
    GR_D3D_FreeTexture(nullptr);
    EXPECT_EQ(GR_D3D_TextureList(), before);
}

TEST_F(Textures, BindingCountsSwapsAndResolvesTargetsFirst)
{
    CTexture* target = Keep(GR_D3D_CreateTexture(4, 4, 1, TEXTURE_CREATE_RENDER_TARGET, TEXTURE_FORMAT_A8R8G8B8));
    CTexture* plain = Keep(GR_D3D_CreateTexture(4, 4, 1, 0, TEXTURE_FORMAT_A8R8G8B8));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(GR_D3D_PushTargets());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, target));
    // Binding alone marks the target as dirty, before anything is drawn: from then on its texture
    // may be out of date.
    EXPECT_NE(target->flags & TEXTURE_TARGET_DIRTY, 0u);
    GR_Device()->Clear(GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    // The target is taken off before it is used as a texture, and it stays dirty until that first
    // use.
    ASSERT_TRUE(GR_D3D_PopTargets());

    Render.TextureSwapCount = 0;
    // Binding a dirty target as a texture first copies its surface into the texture and clears the
    // flag. Without that step, draws would sample old texels.
    GR_D3D_SetTexture(0, target);
    EXPECT_EQ(target->flags & TEXTURE_TARGET_DIRTY, 0u);
    EXPECT_EQ(Texels(target)[5], 0xFF00FF00u) << "resolved into its texture";
    GR_D3D_SetTexture(0, target);
    // Setting the same texture on the same stage again is not a swap, so the count stays at 1.
    EXPECT_EQ(Render.TextureSwapCount, 1u);
    GR_D3D_SetTexture(1, plain);
    GR_D3D_SetTexture(0, nullptr);
    GR_D3D_SetTexture(9, plain);
    // The last three calls, a new texture on stage 1, a null and a stage number of 9, add only one
    // swap between them.
    EXPECT_EQ(Render.TextureSwapCount, 2u);
}

} // namespace
