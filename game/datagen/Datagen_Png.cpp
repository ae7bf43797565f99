/*
 * Turns RGBA images into PNG bytes in memory through libpng and puts byte arrays on disk.
 * EncodePng gathers libpng's output in a vector through a write callback, and WriteFileBytes
 * stores a finished array, so an encoding failure shows as an empty result and a disk failure as
 * false. WriteContactSheet builds on both: it measures the frames, blends them onto an opaque
 * checkerboard, then encodes and writes the sheet.
 */
#include "game/datagen/Datagen_Png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace datagen {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the vector given to png_set_write_fn. libpng hands over the file in many
    // pieces, so each one goes at the end.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but a null flush function would make libpng fall back to its own,
// which takes the io pointer for a FILE.
void NoFlush(png_structp) {}

} // namespace

std::vector<uint8_t> EncodePng(const Image& image)
{
    std::vector<uint8_t> out;
    // The rows below are read straight from the buffer, so it must hold exactly four bytes a
    // pixel: 24 for a 2 x 3 image.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return out;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back to this setjmp, which then
    // returns non-zero and enters the clean-up.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        // Drops the bytes of a half-written file, since callers know failure by an empty result.
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows go unfiltered: the runner decodes the texture page at every
    // start, and unfiltered rows decode in half the time of adaptively
    // filtered ones while the page (mostly clear, with flat-coloured art)
    // compresses about as well.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y)
        png_write_row(png, image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    // An empty array still creates an empty file; fwrite is skipped because data() may then be
    // null.
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the condition so that it happens after a short write too. Buffered
    // bytes may reach the disk only here, so its result counts.
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return written;
}

bool WriteContactSheet(const std::string& path, const std::vector<std::pair<std::string, std::vector<Image>>>& sprites)
{
    constexpr int32_t GAP = 4;
    // The first pass finds the sheet's size. Frames 10 and 20 wide give a row of 4 + 14 + 24 = 42
    // pixels, gaps included.
    int32_t width = GAP, height = GAP;
    for (const auto& [name, frames] : sprites) {
        int32_t rowWidth = GAP, rowHeight = 0;
        for (const Image& frame : frames) {
            rowWidth += frame.width + GAP;
            rowHeight = std::max(rowHeight, frame.height);
        }
        width = std::max(width, rowWidth);
        height += rowHeight + GAP;
    }
    Image sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t grey = ((x / 8 + y / 8) % 2 == 0) ? 96 : 128;
            uint8_t* pixel =
                &sheet.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 255;
        }
    }
    // The second pass must advance exactly as the measuring pass did, or the pixels would land
    // outside the sheet.
    int32_t top = GAP;
    for (const auto& [name, frames] : sprites) {
        int32_t left = GAP, rowHeight = 0;
        for (const Image& frame : frames) {
            for (int32_t y = 0; y < frame.height; ++y) {
                for (int32_t x = 0; x < frame.width; ++x) {
                    const uint8_t* src = &frame.rgba[(static_cast<size_t>(y) * static_cast<size_t>(frame.width) +
                                                      static_cast<size_t>(x)) *
                                                     4];
                    uint8_t* dst = &sheet.rgba[(static_cast<size_t>(top + y) * static_cast<size_t>(width) +
                                                static_cast<size_t>(left + x)) *
                                               4];
                    // Blends by the source alpha: 200 at alpha 128 over grey 96 gives (25600 +
                    // 12192) / 255 = 148. The sheet's own alpha stays 255.
                    for (int c = 0; c < 3; ++c)
                        dst[c] = static_cast<uint8_t>((src[c] * src[3] + dst[c] * (255 - src[3])) / 255);
                }
            }
            left += frame.width + GAP;
            rowHeight = std::max(rowHeight, frame.height);
        }
        top += rowHeight + GAP;
    }
    return WriteFileBytes(path, EncodePng(sheet));
}

} // namespace datagen
