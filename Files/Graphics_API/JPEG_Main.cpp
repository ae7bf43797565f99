// The JPEG reader on libjpeg and the GIF reader on giflib.
#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>

namespace {

// NOTE: libjpeg's own error manager prints and ends the process; a bad
// image from a file or a web address must only fail its load. This one
// jumps back to the reader instead.
struct JpegError
{
    // Must stay the first member: libjpeg only knows this part, and JpegErrorExit casts the
    // pointer to it back to the whole JpegError to reach the jump buffer.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    DebugConsole->Output("ReadJPEG: %s\n", message);
    // Does not return to libjpeg: control reappears at the setjmp in ReadJPEG, which then yields 1
    // instead of 0.
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Replaces the library's printing of warnings; the decoding goes on after them.
void JpegMessage(j_common_ptr) {}

uint32_t* AllocatePixels(int32_t width, int32_t height)
{
    // Both sides are widened before the multiplication, so the byte count is not formed in 32-bit
    // arithmetic. An image of 2 by 3 takes 24 bytes.
    return static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
}

// Both readers ask this before AllocatePixels, so a buffer is never requested for an empty or
// oversized image.
bool SizeAccepted(long width, long height)
{
    return width >= 1 && height >= 1 && width <= IMAGE_SIDE_LIMIT && height <= IMAGE_SIDE_LIMIT;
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
    // read never passes size, so the subtraction cannot wrap. With 10 bytes of data, 8 of them
    // read and 5 asked for, 2 are copied; at the end 0 is returned, which giflib takes as a failed
    // read.
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(length), source->size - source->read);
    std::memcpy(out, source->data + source->read, n);
    source->read += n;
    return static_cast<int>(n);
}

} // namespace

// Returns rows from the top down as 0xAARRGGBB in a buffer the caller must free. On failure it
// returns null and leaves width and height untouched.
uint32_t* ReadJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    if (data == nullptr || size == 0)
        return nullptr;
    jpeg_decompress_struct info{};
    JpegError error{};
    // Fills in every default handler, so the two replacements below must come after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegMessage;
    // Set before the jump can come back: freed on the way out either way.
    uint32_t* volatile pixels = nullptr;
    // Both pointers are assigned after setjmp; without volatile their values would be
    // indeterminate once longjmp has come back, and the clean-up could not rely on them.
    JSAMPLE* volatile row = nullptr;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        FreeMemory(pixels);
        FreeMemory(row);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    int header = jpeg_read_header(&info, TRUE);
    while (header == JPEG_HEADER_TABLES_ONLY)
        header = jpeg_read_header(&info, TRUE);
    if (header != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // Checked while only the header has been read, before jpeg_start_decompress sets up its
    // working buffers for the image.
    if (!SizeAccepted(info.image_width, info.image_height)) {
        DebugConsole->Output("ReadJPEG: %ux%u is too large\n", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    const auto w = static_cast<int32_t>(info.output_width), h = static_cast<int32_t>(info.output_height);
    const int components = info.output_components;
    // Holds a single scanline and is reused for each one: 100 pixels of 3 components need 300
    // bytes.
    row = static_cast<JSAMPLE*>(MEM_ALLOC(static_cast<size_t>(w) * static_cast<size_t>(std::max(components, 1))));
    pixels = AllocatePixels(w, h);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const auto y = static_cast<int32_t>(info.output_scanline);
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        uint32_t* out = pixels + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            const JSAMPLE* p = row + static_cast<size_t>(x) * components;
            switch (components) {
            case 1:
                out[x] = 0xFF000000u | (p[0] << 16) | (p[0] << 8) | p[0];
                break;
            case 3:
                // Samples 255, 128, 0 become 0xFFFF8000: opaque, with red above green above blue.
                out[x] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
                break;
            case 4:
                out[x] = (static_cast<uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
                break;
            default:
                break;
            }
        }
    }
    // May still raise a fatal error, for instance when scanlines are left unread, and the jump
    // then frees both buffers. The sizes are therefore written only after it.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    FreeMemory(row);
    *width = w;
    *height = h;
    return pixels;
}

// Gives the first image of the GIF on a canvas of the logical screen's size. The caller must free
// the result; a failure returns null and leaves width and height untouched.
uint32_t* ReadGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    if (data == nullptr || size == 0)
        return nullptr;
    GifSource source{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GifRead, &error);
    if (gif == nullptr)
        return nullptr;
    // DGifSlurp must run first, since it fills ImageCount and SavedImages. From here on each way
    // out has to close the file.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || !SizeAccepted(gif->SWidth, gif->SHeight)) {
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif, 0, &control) != GIF_OK)
        control.TransparentColor = NO_TRANSPARENT_COLOR;
    const int32_t w = gif->SWidth, h = gif->SHeight;
    uint32_t* pixels = AllocatePixels(w, h);
    const SavedImage& image = gif->SavedImages[0];
    // NOTE: the first image is placed by its own rectangle (clipped to the
    // screen) with its own colour map when it has one; indexes outside the
    // map leave their pixels empty.
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    const int32_t left = image.ImageDesc.Left, top = image.ImageDesc.Top;
    const int32_t imageWidth = image.ImageDesc.Width, imageHeight = image.ImageDesc.Height;
    if (map != nullptr && image.RasterBits != nullptr) {
        for (int32_t y = 0; y < imageHeight; ++y) {
            for (int32_t x = 0; x < imageWidth; ++x) {
                const int32_t screenX = left + x, screenY = top + y;
                // An image 10 wide at Left 5 on a screen 8 wide keeps its columns 0 to 2 and drops
                // the rest.
                if (screenX < 0 || screenY < 0 || screenX >= w || screenY >= h)
                    continue;
                const int index = image.RasterBits[static_cast<size_t>(y) * imageWidth + x];
                if (index >= map->ColorCount)
                    continue;
                const GifColorType& c = map->Colors[index];
                // A transparent pixel keeps its map colour and loses only its alpha. Without a
                // control block the value is NO_TRANSPARENT_COLOR, which no index from 0 to 255
                // equals.
                const uint32_t alpha = index == control.TransparentColor ? 0u : 0xFF000000u;
                pixels[static_cast<size_t>(screenY) * w + screenX] = alpha | (c.Red << 16) | (c.Green << 8) | c.Blue;
            }
        }
    }
    // Frees the saved image and the colour maps, so it must follow the loop that reads them.
    DGifCloseFile(gif, &error);
    *width = w;
    *height = h;
    return pixels;
}
