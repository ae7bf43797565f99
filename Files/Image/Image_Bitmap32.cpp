// The 32-bit bitmap and its edits.
#include "Files/Image/Image_Bitmap32.h"

#include "Files/Image/Image_Colour.h"

#include <algorithm>
#include <cstring>

namespace {

// Makes 32-bit bitmaps from a region, a colour, a gradient or another bitmap, and edits their
// pixels in place. The constructors go through Reset, which alone marks a bitmap valid; when the
// input is refused they return before it, leaving the bitmap empty and invalid. Alpha 0 is what
// links the edits: RemoveBackground creates it, FillTransparentColours recolours such pixels,
// SmoothEdges fades what surrounds them, and GetOpaqueBounds skips them. Removal therefore has to
// come before smoothing.
constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr uint32_t SMOOTH_STEP = 0x20000000u; // 32 of alpha
// The highest pixel value with alpha 31. Anything above it has alpha 32 or more, so taking off
// SMOOTH_STEP cannot wrap below zero.
constexpr uint32_t SMOOTH_ABOVE = 0x1FFFFFFFu;

// Alpha is the top byte, so one comparison tests it: 0x00FFFFFF is transparent, 0x01000000 is not.
bool Transparent(uint32_t pixel)
{
    return pixel < 0x01000000u;
}

// blend(t) of two script colours (each channel c1 x (1 - t) + c2 x t,
// rounded to even) as an opaque device colour.
uint32_t Blend(uint32_t colour1, uint32_t colour2, double t)
{
    return GR_ToARGBByte(GR_MergeColour(colour1, colour2, t), 0xFF);
}

} // namespace

// Sizes must not be negative, since they are cast to size_t. The pixels start as 0, which is
// transparent, so a constructor that wants an opaque image has to write each one.
void CBitmap32::Reset(int32_t width, int32_t height)
{
    m_valid = true;
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Returning before Reset leaves the defaults: invalid, 0 x 0, no pixels.
    if (!source.m_valid || x < 0 || y < 0 || width < 0 || height < 0 || x + width > source.m_width ||
        y + height > source.m_height) {
        return;
    }
    Reset(width, height);
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(&m_pixels[static_cast<size_t>(row) * width],
                    &source.m_pixels[static_cast<size_t>(y + row) * source.m_width + x], sizeof(uint32_t) * width);
    }
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour)
{
    Reset(std::max(width, 1), std::max(height, 1));
    std::fill(m_pixels.begin(), m_pixels.end(), GR_ToARGBByte(colour, 0xFF));
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind)
{
    const int32_t w = std::max(width, 1), h = std::max(height, 1);
    Reset(w, h);
    // Half the shorter side: the number of steps from the edge to the middle in the rectangle and
    // ellipse gradients.
    const double g = std::min(w, h) / 2.0;
    auto at = [&](int32_t x, int32_t y) -> uint32_t& { return m_pixels[static_cast<size_t>(y) * w + x]; };
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                // t runs from 0 for colour 1 towards 1 for colour 2. With w = 4, kind 0 gives 0,
                // 0.25, 0.5, 0.75, so colour 2 itself is not reached; kind 4 gives 0, 0.5, 0.5, 0.
                double t = 0.0;
                if (kind == 0)
                    t = static_cast<double>(x) / w;
                else if (kind == 1)
                    t = static_cast<double>(y) / h;
                else if (kind == 2)
                    t = std::min({x, w - 1 - x, y, h - 1 - y}) / g;
                else if (kind == 4)
                    t = std::min(x, w - 1 - x) / (w / 2.0);
                else
                    t = std::min(y, h - 1 - y) / (h / 2.0);
                at(x, y) = Blend(colour1, colour2, t);
            }
        }
        break;
    case 3:
        // The corners outside the largest ellipse keep this plain colour 1.
        std::fill(m_pixels.begin(), m_pixels.end(), Blend(colour1, colour2, 0.0));
        // Ellipses are painted from the outside in, each over the last, so the order matters. At 8
        // x 8, g is 4: radii 4, 3, 2, 1 get t = 0, 0.25, 0.5, 0.75. As i stays below g, neither
        // radius reaches 0 and the divisions hold.
        for (int32_t i = 0; i < g; ++i) {
            const double rx = w / 2.0 - i, ry = h / 2.0 - i;
            const uint32_t colour = Blend(colour1, colour2, i / g);
            for (int32_t y = i; y < h - i; ++y) {
                for (int32_t x = i; x < w - i; ++x) {
                    const double dx = (x - w / 2.0) / rx, dy = (y - h / 2.0) / ry;
                    if (dx * dx + dy * dy <= 1.0)
                        at(x, y) = colour;
                }
            }
        }
        break;
    default:
        std::fill(m_pixels.begin(), m_pixels.end(), OPAQUE);
        break;
    }
}

// The source is not const because GetScanLine may have to make its block; a TBitmap without data
// thus reads as zeros. Smoothing is done only together with background removal, as it needs
// transparent pixels to work from.
CBitmap32::CBitmap32(IBitmap& source, bool removeBackground, bool smoothEdges, bool keepAlpha)
{
    const int32_t format = source.GetFormat();
    const int32_t width = source.GetWidth(), height = source.GetHeight();
    if (width < 0 || height < 0 || (format != BITMAP_FORMAT_32 && (keepAlpha || format != BITMAP_FORMAT_24)))
        return;
    Reset(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        int32_t stride = 0;
        source.GetScanLine(y, &row, &stride);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& pixel = m_pixels[static_cast<size_t>(y) * width + x];
            if (format == BITMAP_FORMAT_24) {
                const uint8_t* p = row + 3 * x;
                pixel = OPAQUE | (p[2] << 16) | (p[1] << 8) | p[0];
            } else {
                const uint8_t* p = row + 4 * x;
                // The alpha byte is widened to unsigned before the shift, as 128 or more would
                // otherwise run into the sign bit of an int.
                pixel = (keepAlpha ? static_cast<uint32_t>(p[3]) << 24 : OPAQUE) | (p[2] << 16) | (p[1] << 8) | p[0];
            }
        }
    }
    if (removeBackground) {
        RemoveBackground();
        if (smoothEdges)
            SmoothEdges();
    }
}

void CBitmap32::RemoveBackground()
{
    if (!m_valid || m_pixels.empty())
        return;
    // Rows are top first, so the bottom-left pixel begins the last row: index 8 in a 4 x 3 image.
    // Alpha is masked off on both sides, so only colour decides.
    const uint32_t key = m_pixels[static_cast<size_t>(m_height - 1) * m_width] & 0xFFFFFF;
    for (uint32_t& pixel : m_pixels) {
        if ((pixel & 0xFFFFFF) == key)
            pixel &= 0xFFFFFF;
    }
    FillTransparentColours();
}

// Works in place and reaches one pixel deep: a transparent pixel without an opaque neighbour on
// its four sides keeps its colour.
void CBitmap32::FillTransparentColours()
{
    if (!m_valid)
        return;
    const int32_t w = m_width, h = m_height;
    auto at = [&](int32_t x, int32_t y) { return m_pixels[static_cast<size_t>(y) * w + x]; };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& pixel = m_pixels[static_cast<size_t>(y) * w + x];
            if (!Transparent(pixel))
                continue;
            // A pixel filled here stays transparent: it feeds no later one.
            if (x > 0 && !Transparent(at(x - 1, y)))
                pixel = at(x - 1, y) & 0xFFFFFF;
            else if (x + 1 < w && !Transparent(at(x + 1, y)))
                pixel = at(x + 1, y) & 0xFFFFFF;
            else if (y > 0 && !Transparent(at(x, y - 1)))
                pixel = at(x, y - 1) & 0xFFFFFF;
            else if (y + 1 < h && !Transparent(at(x, y + 1)))
                pixel = at(x, y + 1) & 0xFFFFFF;
        }
    }
}

void CBitmap32::SmoothEdges()
{
    if (!m_valid)
        return;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (!Transparent(m_pixels[static_cast<size_t>(y) * w + x]))
                continue;
            // The 3 x 3 square is clipped to the image. A pixel loses 32 for each transparent
            // neighbour, diagonals included: 255 beside three of them ends at 255 - 96 = 159.
            // Starting from 255 it never gets to 0, since seven steps leave 31 and the test then
            // stops it.
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                    uint32_t& near = m_pixels[static_cast<size_t>(ny) * w + nx];
                    if (near > SMOOTH_ABOVE)
                        near -= SMOOTH_STEP;
                }
            }
        }
    }
}

void CBitmap32::SetAlphaFromBitmap(const CBitmap32& other)
{
    if (!m_valid || !other.m_valid)
        return;
    // Only the shared top-left area changes; pixels beyond the other bitmap keep their alpha.
    const int32_t w = std::min(m_width, other.m_width), h = std::min(m_height, other.m_height);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t source = other.m_pixels[static_cast<size_t>(y) * other.m_width + x];
            // The plain average of the three channels, rounded down; the other's alpha plays no
            // part. 0xFF8000 gives (255 + 128 + 0) / 3 = 127, which lowers alpha 255 to 127 but
            // leaves 100 alone.
            const uint32_t brightness = (((source >> 16) & 0xFF) + ((source >> 8) & 0xFF) + (source & 0xFF)) / 3;
            uint32_t& pixel = m_pixels[static_cast<size_t>(y) * m_width + x];
            const uint32_t alpha = std::min(pixel >> 24, brightness);
            pixel = (alpha << 24) | (pixel & 0xFFFFFF);
        }
    }
}

void CBitmap32::Resize(int32_t width, int32_t height)
{
    if (!m_valid || (width == m_width && height == m_height) || width < 0 || height < 0)
        return;
    std::vector<uint32_t> resized(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Rounds down, so the source column stays below m_width. Going from 4 columns to 2
            // takes 0 and 2; from 2 to 4 takes 0, 0, 1, 1. The 64-bit product keeps large sizes
            // from overflowing.
            const int64_t sx = static_cast<int64_t>(x) * m_width / width;
            const int64_t sy = static_cast<int64_t>(y) * m_height / height;
            resized[static_cast<size_t>(y) * width + x] = m_pixels[static_cast<size_t>(sy * m_width + sx)];
        }
    }
    m_pixels = std::move(resized);
    m_width = width;
    m_height = height;
}

BitmapBounds CBitmap32::GetOpaqueBounds() const
{
    if (!m_valid || m_pixels.empty())
        return {};
    // Starts inside out, so the first opaque pixel sets all four sides. Right and bottom are
    // inclusive: a lone pixel at (3, 2) gives {3, 2, 3, 2}.
    BitmapBounds bounds{m_width - 1, m_height - 1, 0, 0};
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (Transparent(m_pixels[static_cast<size_t>(y) * m_width + x]))
                continue;
            bounds.left = std::min(bounds.left, x);
            bounds.top = std::min(bounds.top, y);
            bounds.right = std::max(bounds.right, x);
            bounds.bottom = std::max(bounds.bottom, y);
        }
    }
    return bounds;
}

// Red comes first here, while the CBitmap32 constructor reads blue first, so passing the result
// back through it would swap the two. 0x80FF4020 is written as FF 40 20 80.
std::unique_ptr<TBitmap> CBitmap32::ToTBitmap() const
{
    if (!m_valid)
        return nullptr;
    std::vector<uint8_t> block = Bitmap_MakeBlock(nullptr, m_width, m_height);
    uint8_t* out = block.data() + BITMAP_BLOCK_HEADER;
    for (uint32_t pixel : m_pixels) {
        *out++ = static_cast<uint8_t>(pixel >> 16);
        *out++ = static_cast<uint8_t>(pixel >> 8);
        *out++ = static_cast<uint8_t>(pixel);
        *out++ = static_cast<uint8_t>(pixel >> 24);
    }
    std::unique_ptr<TBitmap> bitmap = TBitmap::New();
    bitmap->AttachBlock(std::move(block));
    return bitmap;
}
