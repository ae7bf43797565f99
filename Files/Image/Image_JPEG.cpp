// The JPEG reader on libjpeg and the GIF reader on giflib.
#include "Files/Code/Code_Console.h"
#include "Files/Image/Image_Decode.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

namespace {

// NOTE: libjpeg's own error manager prints and ends the process; a bad
// image from a file or a web address must only fail its load. This one
// jumps back to the reader instead.
struct JpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    DebugConsole->Output("ReadJPEG: %s\n", message);
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegMessage(j_common_ptr) {}

// An engine block, which the reader's caller frees with FreeMemory (or the
// reader, when the decoding fails after it was made).
class BlockPixels final : public IImagePixels
{
public:
    uint32_t* Make(int32_t width, int32_t height) override
    {
        block = static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
        return block;
    }
    uint32_t* block = nullptr;
};

// One colour of ink taken off white: `ink` and `black` as the decoder
// gives them, inverted (Adobe's way) or not.
uint32_t InkedChannel(uint32_t ink, uint32_t black, bool inverted)
{
    if (!inverted) {
        ink = 255 - ink;
        black = 255 - black;
    }
    return (ink * black + 127) / 255;
}

// One row of libjpeg's output as 0xAARRGGBB pixels.
void ConvertRow(const JSAMPLE* row, int components, bool invertedInk, uint32_t* out, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        const JSAMPLE* p = row + static_cast<size_t>(x) * components;
        switch (components) {
        case 1:
            out[x] = 0xFF000000u | (p[0] << 16) | (p[0] << 8) | p[0];
            break;
        case 3:
            out[x] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
            break;
        case 4:
            // Cyan, magenta, yellow and black: each colour is its ink's
            // complement, darkened by the black.
            out[x] = 0xFF000000u | (InkedChannel(p[0], p[3], invertedInk) << 16) |
                     (InkedChannel(p[1], p[3], invertedInk) << 8) | InkedChannel(p[2], p[3], invertedInk);
            break;
        default:
            break;
        }
    }
}

struct GifSource
{
    const uint8_t* data;
    uint32_t size;
    uint32_t read;
};

// Serves bytes in order, never past the data.
int GifRead(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (length <= 0)
        return 0;
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(length), source->size - source->read);
    std::memcpy(out, source->data + source->read, n);
    source->read += n;
    return static_cast<int>(n);
}

// Rows of an interlaced GIF image come in four passes: each starts at its
// offset and steps by its jump.
constexpr int GIF_PASS_OFFSET[4] = {0, 4, 2, 1};
constexpr int GIF_PASS_JUMP[4] = {8, 8, 4, 2};

// Reads an extension record's blocks; a graphic control extension sets the
// transparent index (when one is asked for). False when the data fails.
bool ReadGifExtension(GifFileType* gif, int* transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    GraphicsControlBlock control{};
    if (transparent != nullptr && code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        *transparent = control.TransparentColor;
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    }
    return true;
}

// Passes over the compressed data of an image whose descriptor was read.
bool SkipGifImage(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) != GIF_OK)
        return false;
    while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) != GIF_OK)
            return false;
    }
    return true;
}

// Decodes the image whose descriptor was just read onto the screen of
// `pixels` (w x h): its own rectangle, clipped to the screen, with its own
// colour map when it has one; indexes outside the map leave their pixels
// empty.
bool DecodeGifImage(GifFileType* gif, int transparent, uint32_t* pixels, int32_t w, int32_t h)
{
    const GifImageDesc& image = gif->Image;
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
    const auto putLine = [&](int32_t y) {
        const int32_t screenY = image.Top + y;
        if (map == nullptr || screenY < 0 || screenY >= h)
            return;
        for (int32_t x = 0; x < image.Width; ++x) {
            const int32_t screenX = image.Left + x;
            const int index = line[static_cast<size_t>(x)];
            if (screenX < 0 || screenX >= w || index >= map->ColorCount)
                continue;
            const GifColorType& c = map->Colors[index];
            const uint32_t alpha = index == transparent ? 0u : 0xFF000000u;
            pixels[static_cast<size_t>(screenY) * w + screenX] = alpha | (c.Red << 16) | (c.Green << 8) | c.Blue;
        }
    };
    if (image.Interlace) {
        for (int pass = 0; pass < 4; ++pass) {
            for (int32_t y = GIF_PASS_OFFSET[pass]; y < image.Height; y += GIF_PASS_JUMP[pass]) {
                if (DGifGetLine(gif, line.data(), image.Width) != GIF_OK)
                    return false;
                putLine(y);
            }
        }
        return true;
    }
    for (int32_t y = 0; y < image.Height; ++y) {
        if (DGifGetLine(gif, line.data(), image.Width) != GIF_OK)
            return false;
        putLine(y);
    }
    return true;
}

// The records of an opened GIF: the first image decoded into `out`, the
// rest checked to the trailer.
bool ReadGifRecords(GifFileType* gif, IImagePixels& out, int32_t* width, int32_t* height)
{
    const int32_t w = gif->SWidth, h = gif->SHeight;
    if (!Image_SizeAccepted(w, h))
        return false;
    uint32_t* pixels = nullptr;
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return false;
        switch (record) {
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageDesc(gif) != GIF_OK)
                return false;
            if (pixels != nullptr) {
                if (!SkipGifImage(gif))
                    return false;
                break;
            }
            if (!Image_SizeAccepted(gif->Image.Width, gif->Image.Height))
                return false;
            pixels = out.Make(w, h);
            if (pixels == nullptr || !DecodeGifImage(gif, transparent, pixels, w, h))
                return false;
            break;
        case EXTENSION_RECORD_TYPE:
            // Only the extensions before the first image speak of it.
            if (!ReadGifExtension(gif, pixels == nullptr ? &transparent : nullptr))
                return false;
            break;
        case TERMINATE_RECORD_TYPE:
            if (pixels == nullptr)
                return false;
            *width = w;
            *height = h;
            return true;
        default:
            return false;
        }
    }
}

} // namespace

bool Image_DecodeJpeg(const uint8_t* data, uint32_t size, IImagePixels& out, int32_t* width, int32_t* height)
{
    if (data == nullptr || size == 0)
        return false;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegMessage;
    // Set before the jump can come back: freed on the way out either way.
    JSAMPLE* volatile row = nullptr;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        FreeMemory(row);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    int header = jpeg_read_header(&info, TRUE);
    while (header == JPEG_HEADER_TABLES_ONLY)
        header = jpeg_read_header(&info, TRUE);
    if (header != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!Image_SizeAccepted(info.image_width, info.image_height)) {
        DebugConsole->Output("ReadJPEG: %ux%u is too large\n", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // YCCK arrives as CMYK; Adobe's files store the inks inverted.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    const bool invertedInk = info.saw_Adobe_marker != 0;
    jpeg_start_decompress(&info);
    const auto w = static_cast<int32_t>(info.output_width), h = static_cast<int32_t>(info.output_height);
    const int components = info.output_components;
    row = static_cast<JSAMPLE*>(MEM_ALLOC(static_cast<size_t>(w) * static_cast<size_t>(std::max(components, 1))));
    uint32_t* pixels = out.Make(w, h);
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&info);
        FreeMemory(row);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        const auto y = static_cast<int32_t>(info.output_scanline);
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        ConvertRow(row, components, invertedInk, pixels + static_cast<size_t>(y) * w, w);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    FreeMemory(row);
    *width = w;
    *height = h;
    return true;
}

uint32_t* ReadJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    BlockPixels out;
    if (!Image_DecodeJpeg(data, size, out, width, height)) {
        FreeMemory(out.block);
        return nullptr;
    }
    return out.block;
}

bool Image_DecodeGif(const uint8_t* data, uint32_t size, IImagePixels& out, int32_t* width, int32_t* height)
{
    if (data == nullptr || size == 0)
        return false;
    GifSource source{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GifRead, &error);
    if (gif == nullptr)
        return false;
    const bool decoded = ReadGifRecords(gif, out, width, height);
    DGifCloseFile(gif, &error);
    return decoded;
}

uint32_t* ReadGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    BlockPixels out;
    if (!Image_DecodeGif(data, size, out, width, height)) {
        FreeMemory(out.block);
        return nullptr;
    }
    return out.block;
}
