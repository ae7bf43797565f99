// TBitmap and BitmapLoader.
#include "Files/Image/Image_Bitmap.h"

#include "Files/Support/Support_ByteStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds, loads and hands out images whose pixels sit in one byte block behind a small header. The
// pixel start, format, size and stride are held as members, and pixel access goes by those, while
// the header is read when a block is attached or loaded. A block arrives in one of four ways:
// zeroed on the first GetScanLine, attached from memory, copied from another bitmap, or read from
// a BMP stream. Attached and loaded blocks are checked against their own length first, and one
// that does not fit is dropped.
constexpr uint32_t HEADER_PIXEL_OFFSET = 8;
constexpr uint32_t HEADER_INFO_SIZE = 12;
constexpr uint32_t HEADER_WIDTH = 16;
constexpr uint32_t HEADER_HEIGHT = 20;
constexpr uint32_t HEADER_PLANES = 24;
constexpr uint32_t HEADER_BITS = 26;
constexpr uint32_t HEADER_COMPRESSION = 28;
// The info header starts at byte 12 and is 40 bytes long, so it ends at 52, which is
// BITMAP_BLOCK_HEADER: the pixels, or a palette, follow it directly.
constexpr uint32_t INFO_SIZE = 40;
constexpr int32_t SIZE_LIMIT = 0x8000; // a side longer than this is no image we load

// A read past the end gives 0, so a block too short for its header shows up as zero sizes or a
// zero offset, which the callers' checks then deal with.
uint32_t Get32(const std::vector<uint8_t>& block, uint32_t at)
{
    if (block.size() < at + 4)
        return 0;
    return static_cast<uint32_t>(block[at]) | (static_cast<uint32_t>(block[at + 1]) << 8) |
           (static_cast<uint32_t>(block[at + 2]) << 16) | (static_cast<uint32_t>(block[at + 3]) << 24);
}

uint16_t Get16(const std::vector<uint8_t>& block, uint32_t at)
{
    if (block.size() < at + 2)
        return 0;
    return static_cast<uint16_t>(block[at] | (block[at + 1] << 8));
}

// Writes the low byte first and does not check the length: the caller's block must already reach
// at + 4.
void Put32(std::vector<uint8_t>& block, uint32_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(std::vector<uint8_t>& block, uint32_t at, uint16_t value)
{
    block[at] = static_cast<uint8_t>(value);
    block[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Any other depth, also the 0 that Get16 gives for a short header, counts as 32 bits; ReadLayout
// still compares the resulting size with the block.
int32_t FormatOfBits(uint32_t bits)
{
    switch (bits) {
    case 1:
        return BITMAP_FORMAT_1;
    case 4:
        return BITMAP_FORMAT_4;
    case 8:
        return BITMAP_FORMAT_8;
    case 15:
        return BITMAP_FORMAT_15;
    case 16:
        return BITMAP_FORMAT_16;
    case 24:
        return BITMAP_FORMAT_24;
    default:
        return BITMAP_FORMAT_32;
    }
}

int32_t StrideOf(int32_t format, int32_t width)
{
    // A negative width counts as 0, so the stride never turns negative through it.
    width = std::max(width, 0);
    switch (format) {
    case BITMAP_FORMAT_1:
        return width / 8;
    case BITMAP_FORMAT_4:
        return width / 2;
    case BITMAP_FORMAT_8:
        return width;
    case BITMAP_FORMAT_15:
    case BITMAP_FORMAT_16:
        return width * 2;
    case BITMAP_FORMAT_24:
        return width * 3;
    default:
        return width * 4;
    }
}

} // namespace

// Negative sizes become 0, which leaves a block of just the header. A 2 x 3 image takes 2 * 3 * 4
// = 24 bytes of pixels, so its block has 76. The rows are copied in the order given, and
// AttachBlock does not turn them.
std::vector<uint8_t> Bitmap_MakeBlock(const void* pixels, int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> block(BITMAP_BLOCK_HEADER + bytes);
    Put32(block, HEADER_PIXEL_OFFSET, BITMAP_BLOCK_HEADER);
    Put32(block, HEADER_INFO_SIZE, INFO_SIZE);
    Put32(block, HEADER_WIDTH, static_cast<uint32_t>(width));
    Put32(block, HEADER_HEIGHT, static_cast<uint32_t>(height));
    Put16(block, HEADER_PLANES, 1);
    Put16(block, HEADER_BITS, 32);
    Put32(block, HEADER_COMPRESSION, 0);
    if (pixels != nullptr && bytes > 0)
        std::memcpy(block.data() + BITMAP_BLOCK_HEADER, pixels, bytes);
    return block;
}

//----------------------------------------------------------------------------
// TBitmap

std::unique_ptr<TBitmap> TBitmap::New()
{
    return std::make_unique<TBitmap>();
}

void TBitmap::UpdateStride()
{
    m_stride = StrideOf(m_format, m_width);
}

// The setters change the layout but not a block already held, so set size and format before the
// first GetScanLine, which allocates from them once.
void TBitmap::SetWidth(int32_t width)
{
    m_width = width;
    UpdateStride();
    Changed();
}

void TBitmap::SetHeight(int32_t height)
{
    m_height = height;
    UpdateStride();
    Changed();
}

void TBitmap::SetFormat(int32_t format)
{
    m_format = format;
    UpdateStride();
    Changed();
}

uint8_t* TBitmap::GetScanLine(int32_t rowIndex, uint8_t** row, int32_t* stride)
{
    // The block is made late, from the stride and height of this moment. Its header gets just the
    // pixel offset; size and format stay in the members.
    if (m_block.empty()) {
        const size_t bytes = static_cast<size_t>(std::max(m_stride, 0)) * static_cast<size_t>(std::max(m_height, 0));
        m_block.assign(bytes + BITMAP_BLOCK_HEADER, 0);
        Put32(m_block, HEADER_PIXEL_OFFSET, BITMAP_BLOCK_HEADER);
        m_pixelStart = BITMAP_BLOCK_HEADER;
    }
    uint8_t* pixels = m_block.data() + m_pixelStart;
    if (row != nullptr) {
        // NOTE: a row outside the image gives the first row, never memory
        // outside the block.
        const bool inside = rowIndex >= 0 && rowIndex < m_height;
        *row = pixels + (inside ? static_cast<size_t>(rowIndex) * static_cast<size_t>(m_stride) : 0);
    }
    if (stride != nullptr)
        *stride = m_stride;
    return pixels;
}

// Size, format and stride stay as they were, so a later GetScanLine makes a zeroed block of the
// same shape.
void TBitmap::FreeData()
{
    m_block.clear();
    m_block.shrink_to_fit();
    m_pixelStart = 0;
    Changed();
}

// The header supplies pixel start and size, but the format is set to 32 bits whatever its bit
// count says.
void TBitmap::AttachBlock(std::vector<uint8_t> block)
{
    m_block = std::move(block);
    m_pixelStart = Get32(m_block, HEADER_PIXEL_OFFSET);
    m_width = static_cast<int32_t>(Get32(m_block, HEADER_WIDTH));
    m_height = static_cast<int32_t>(Get32(m_block, HEADER_HEIGHT));
    m_format = BITMAP_FORMAT_32;
    UpdateStride();
    // Computed in 64 bits, so that a large pixel start plus the pixel bytes cannot wrap round and
    // pass the check.
    const uint64_t end = m_pixelStart + static_cast<uint64_t>(std::max(m_stride, 0)) * std::max(m_height, 0);
    if (m_width < 0 || m_height < 0 || end > m_block.size()) {
        // A block whose pixels do not fit it is not kept.
        m_block.clear();
        m_width = m_height = 0;
        UpdateStride();
    }
    Changed();
}

// Needs m_block, m_width and m_height set beforehand, as the stride and the end of the pixels
// follow from them. On failure block, sizes and pixel start are all cleared.
bool TBitmap::ReadLayout(uint32_t pixelStart)
{
    m_format = FormatOfBits(Get16(m_block, HEADER_BITS));
    UpdateStride();
    m_pixelStart = pixelStart;
    const uint64_t end = static_cast<uint64_t>(pixelStart) +
                         static_cast<uint64_t>(std::max(m_stride, 0)) * static_cast<uint64_t>(std::max(m_height, 0));
    // A negative height, with which BMP marks rows stored top first, is refused here too.
    if (m_width < 0 || m_height < 0 || m_width > SIZE_LIMIT || m_height > SIZE_LIMIT || end > m_block.size()) {
        m_block.clear();
        m_width = m_height = 0;
        m_pixelStart = 0;
        UpdateStride();
        return false;
    }
    return true;
}

void TBitmap::CopyFrom(const IBitmap& other)
{
    m_block.clear();
    m_width = other.GetWidth();
    m_height = other.GetHeight();
    // Only another TBitmap that holds a block passes on its pixels. From anything else just size
    // and format are taken, and the next GetScanLine supplies zeroed pixels.
    const auto* source = dynamic_cast<const TBitmap*>(&other);
    if (source != nullptr && !source->m_block.empty()) {
        m_block = source->m_block;
        // NOTE: the layout is the source's own (not read again from the
        // header), so a block built in memory and one read from a file
        // both copy right.
        m_format = source->m_format;
        m_stride = source->m_stride;
        m_pixelStart = source->m_pixelStart;
    } else {
        m_format = other.GetFormat();
        UpdateStride();
    }
    Changed();
}

// The old data goes first, so after any failure HasData is false. The change count may rise by
// more than one per load: compare it for inequality, not for a step of one.
void TBitmap::LoadFromStream(CByteStream& stream)
{
    FreeData();
    const int64_t available = stream.GetSize() - stream.GetPosition();
    if (available <= 2)
        return;
    std::vector<uint8_t> file(static_cast<size_t>(available));
    if (stream.ReadBytes(file.data(), available) != available || file[0] != 0x42 || file[1] != 0x4D)
        return;
    // Dropping the two signature bytes moves every file offset down by two: the width at 18 in the
    // file is at 16 here, and a pixel offset of 54 becomes 52.
    m_block.assign(file.begin() + 2, file.end());
    m_width = static_cast<int32_t>(Get32(m_block, HEADER_WIDTH));
    m_height = static_cast<int32_t>(Get32(m_block, HEADER_HEIGHT));
    const uint32_t offset = Get32(m_block, HEADER_PIXEL_OFFSET);
    // The file's pixel offset counts the dropped signature.
    if (offset < 2 || !ReadLayout(offset - 2)) {
        FreeData();
        return;
    }
    // Bottom row first in the file: turned top first.
    uint8_t* pixels = m_block.data() + m_pixelStart;
    const auto stride = static_cast<size_t>(m_stride);
    std::vector<uint8_t> swap(stride);
    // With five rows, 0 and 4 then 1 and 3 change places and row 2 stays. An empty image starts
    // with bottom at -1 and swaps nothing.
    for (int32_t top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap.data(), pixels + top * stride, stride);
        std::memcpy(pixels + top * stride, pixels + bottom * stride, stride);
        std::memcpy(pixels + bottom * stride, swap.data(), stride);
    }
    // The palette lies at byte 52 with four bytes per entry: blue, green, red and one that is
    // ignored. Index 5 is read from 52 + 20 = 72, and its colour goes out with alpha 255.
    if (m_format == BITMAP_FORMAT_8) {
        std::vector<uint8_t> expanded(BITMAP_BLOCK_HEADER + static_cast<size_t>(m_width) * m_height * 4);
        std::memcpy(expanded.data(), m_block.data(), std::min<size_t>(BITMAP_BLOCK_HEADER, m_block.size()));
        Put16(expanded, HEADER_BITS, 32);
        Put32(expanded, HEADER_PIXEL_OFFSET, BITMAP_BLOCK_HEADER);
        for (size_t i = 0; i < static_cast<size_t>(m_width) * m_height; ++i) {
            const uint32_t entry = BITMAP_BLOCK_HEADER + 4u * pixels[i];
            // NOTE: an index past the palette the file holds gives black.
            uint32_t colour = 0xFF000000;
            if (entry + 4 <= m_block.size())
                colour |= (m_block[entry + 2] << 16) | (m_block[entry + 1] << 8) | m_block[entry];
            Put32(expanded, static_cast<uint32_t>(BITMAP_BLOCK_HEADER + 4 * i), colour);
        }
        // Replaced only now, because pixels still points into the old block during the loop.
        m_block = std::move(expanded);
        m_pixelStart = BITMAP_BLOCK_HEADER;
        m_format = BITMAP_FORMAT_32;
        UpdateStride();
    }
    Changed();
}

//----------------------------------------------------------------------------
// BitmapLoader

BitmapLoader::BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height)
    : m_block(Bitmap_MakeBlock(pixels, width, height)), m_count(1)
{}

std::unique_ptr<TBitmap> BitmapLoader::GetBitmap(int32_t n) const
{
    if (n < 0 || n >= m_count)
        return nullptr;
    std::unique_ptr<TBitmap> bitmap = TBitmap::New();
    // The block is passed by value, so each bitmap gets its own copy and can be edited without
    // touching the loader or other frames.
    bitmap->AttachBlock(m_block);
    return bitmap;
}
