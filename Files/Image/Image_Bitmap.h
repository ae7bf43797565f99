// In-memory images that carry pixels between the decoders, the screen and
// surface read-back, textures and the sprite and background resources.
//
// TBitmap keeps its pixels in a BMP-style block: a BMP file without its
// two signature bytes, little-endian, its header at the start (pixel
// offset at 8, width at 16, height at 20, bits per pixel at 26). Blocks
// built in memory hold their pixels at byte 52. BitmapLoader hands out
// TBitmap frames of one 32-bit image. CBitmap32 (Image_Bitmap32.h) is
// the 0xAARRGGBB bitmap that resources keep.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CByteStream;

/// Pixel formats of a TBitmap, by bits per pixel.
enum : int32_t
{
    BITMAP_FORMAT_1 = 1,
    BITMAP_FORMAT_4 = 2,
    BITMAP_FORMAT_8 = 3,
    BITMAP_FORMAT_15 = 4,
    BITMAP_FORMAT_16 = 5,
    BITMAP_FORMAT_24 = 6, // bytes blue, green, red
    BITMAP_FORMAT_32 = 7, // 0xAARRGGBB words (bytes blue, green, red, alpha)
};

/// Where the pixels of a block built in memory start, and its header size.
constexpr uint32_t BITMAP_BLOCK_HEADER = 52;

class IBitmap
{
public:
    virtual ~IBitmap() = default;
    /// Reads a BMP file from the stream's position (see TBitmap).
    virtual void LoadFromStream(CByteStream& stream) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() const = 0;
    /// The pixels' start (making a zeroed block when there is none); `row`
    /// is set to the start of that row and `stride` to the row length.
    virtual uint8_t* GetScanLine(int32_t rowIndex, uint8_t** row, int32_t* stride) = 0;
    virtual void Unlock(uint8_t* pixels) = 0;
    virtual void CopyFrom(const IBitmap& other) = 0;
    virtual void FreeData() = 0;
    virtual uint32_t GetFlags() const = 0;
    /// Takes over a 32-bit block built in memory.
    virtual void AttachBlock(std::vector<uint8_t> block) = 0;
};

class TBitmap final : public IBitmap
{
public:
    /// An empty bitmap: no block, format 7, 0 x 0.
    static std::unique_ptr<TBitmap> New();

    /// Frees its data; then, when the stream holds a BMP file ("BM" first),
    /// reads it whole, its rows turned top first; an 8-bit image is
    /// expanded to 32 bits through its palette. A file whose header does
    /// not fit what it holds loads nothing.
    void LoadFromStream(CByteStream& stream) override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() const override { return m_format; }
    uint8_t* GetScanLine(int32_t rowIndex, uint8_t** row, int32_t* stride) override;
    void Unlock(uint8_t*) override {}
    /// Frees its data and copies the other's size, block and layout.
    void CopyFrom(const IBitmap& other) override;
    void FreeData() override;
    uint32_t GetFlags() const override { return 0; }
    void AttachBlock(std::vector<uint8_t> block) override;

    /// Bytes per row of the format and width (rows are not padded).
    int32_t GetStride() const { return m_stride; }
    /// True while it holds a block.
    bool HasData() const { return !m_block.empty(); }
    const std::vector<uint8_t>& Block() const { return m_block; }
    /// How often size, format or data changed.
    int32_t Changes() const { return m_changes; }

private:
    void Changed() { ++m_changes; }
    void UpdateStride();
    // The layout of the block: pixel start and format from its header; false
    // (and nothing kept) when the pixels do not fit the block.
    bool ReadLayout(uint32_t pixelStart);

    std::vector<uint8_t> m_block;
    uint32_t m_pixelStart = 0;
    int32_t m_format = BITMAP_FORMAT_32;
    int32_t m_width = 0, m_height = 0;
    int32_t m_stride = 0;
    int32_t m_changes = -1;
};

class IBitmapLoader
{
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsAnimated() const = 0;
    virtual int32_t GetCount() const = 0;
    /// Frame n as a new bitmap the caller owns; null past the frames.
    virtual std::unique_ptr<TBitmap> GetBitmap(int32_t n) const = 0;
};

/// One 32-bit image from raw pixels (what the decoders deliver).
class BitmapLoader final : public IBitmapLoader
{
public:
    /// width x height 0xAARRGGBB pixels, copied.
    BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height);
    bool IsAnimated() const override { return false; }
    int32_t GetCount() const override { return m_count; }
    std::unique_ptr<TBitmap> GetBitmap(int32_t n) const override;

private:
    std::vector<uint8_t> m_block;
    int32_t m_count = 0;
};

/// A 32-bit block built in memory: header, then width x height x 4 bytes of
/// pixels (null: zeros).
std::vector<uint8_t> Bitmap_MakeBlock(const void* pixels, int32_t width, int32_t height);
