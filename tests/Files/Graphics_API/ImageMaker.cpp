/*
 * Encodes small PNG, JPEG and GIF files into byte vectors through libpng, libjpeg and giflib, and
 * decodes RGBA PNGs back for checking. Everything stays in memory: Append and GifWrite collect
 * what the encoders put out, while Take feeds the PNG reader from a Reader's position. PNG images
 * pass through Png, whether the spec was filled by hand, by Spec or by PngRgba. A libpng error
 * jumps back to the setjmp of the running call, where Png throws and ReadPngRgba returns false.
 */
#include "ImageMaker.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>

namespace imagemaker {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The vector needs no flushing, but the function must be given: with a null one libpng uses its
// default, which treats the io pointer as a FILE.
void Flush(png_structp) {}

// A read position in a borrowed file; at is the offset of the next byte and stays within the
// file's size.
struct Reader
{
    const std::vector<uint8_t>* file;
    size_t at;
};

// libpng wants exactly the length it asks for. With 10 bytes in the file and at on 8, a request
// for 4 reaches 12 and ends in png_error, which does not return, so the copy cannot run past the
// end.
void Take(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->at + length > reader->file->size())
        png_error(png, "short");
    std::memcpy(out, reader->file->data() + reader->at, length);
    reader->at += length;
}

// giflib compares the returned count with what it asked for and takes a difference as a write
// error.
int GifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Turns r, g, b triples into a giflib map: 12 bytes make 4 colours. An empty list gives null,
// which giflib takes as no map. The count must be a power of two, or giflib returns null as well.
// The map is a copy, and the caller frees it.
ColorMapObject* Map(const std::vector<uint8_t>& rgb)
{
    if (rgb.empty())
        return nullptr;
    const int count = static_cast<int>(rgb.size() / 3);
    std::vector<GifColorType> colours(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    return GifMakeMapObject(count, colours.data());
}

} // namespace

PngSpec Spec(int width, int height, int colourType, int bitDepth, std::vector<uint8_t> rows,
             std::vector<uint8_t> palette, std::vector<uint8_t> alphas)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = colourType;
    spec.bitDepth = bitDepth;
    spec.rows = std::move(rows);
    spec.palette = std::move(palette);
    spec.alphas = std::move(alphas);
    return spec;
}

std::vector<uint8_t> Png(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng's default one prints the message and jumps here, so the
    // structs are freed before the exception leaves.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test image");
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and the transparency entries must be set before png_write_info, which writes
    // them ahead of the image data.
    if (!spec.palette.empty()) {
        std::vector<png_color> palette(spec.palette.size() / 3);
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = {spec.palette[3 * i], spec.palette[3 * i + 1], spec.palette[3 * i + 2]};
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (!spec.alphas.empty()) {
        png_set_tRNS(png, info, const_cast<png_bytep>(spec.alphas.data()), static_cast<int>(spec.alphas.size()),
                     nullptr);
    }
    png_write_info(png, info);
    // The row length comes from the data, not from width and depth, so packed formats work too:
    // 3x2 RGBA has 24 bytes, 12 a row. The height must not be zero, and rows must hold whole rows.
    const size_t rowBytes = spec.rows.size() / static_cast<size_t>(spec.height);
    std::vector<png_bytep> rows(static_cast<size_t>(spec.height));
    for (int y = 0; y < spec.height; ++y)
        rows[y] = const_cast<png_bytep>(spec.rows.data() + y * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> PngRgba(int width, int height, const std::vector<uint32_t>& pixels)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    // PNG stores red, green, blue, alpha, so 0x80FF4020 becomes FF 40 20 80. Colour type and depth
    // keep the spec's defaults, which match this layout.
    for (uint32_t p : pixels) {
        spec.rows.push_back(static_cast<uint8_t>(p >> 16));
        spec.rows.push_back(static_cast<uint8_t>(p >> 8));
        spec.rows.push_back(static_cast<uint8_t>(p));
        spec.rows.push_back(static_cast<uint8_t>(p >> 24));
    }
    return Png(spec);
}

std::vector<uint8_t> Jpeg(int width, int height, int components, const std::vector<uint8_t>& samples)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory and grows it as needed. Pointer
    // and size are final only after jpeg_finish_compress, and the buffer is ours to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // The input colour space must be known before jpeg_set_defaults, which derives the file's
    // settings from it; the quality comes after, or the defaults would overwrite it.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which ends the loop. At width 4 with 3
        // components, row 2 starts at byte 24.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> Gif(const GifSpec& spec)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    // Chooses GIF89a, the version that has the graphics control extension. It must come before the
    // screen descriptor, which writes the header.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = Map(spec.globalMap);
    EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, 8, 0, global);
    // A negative index means no transparency and no extension. The extension applies to the image
    // that follows it, so it is written before the image descriptor.
    if (spec.transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = spec.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    }
    ColorMapObject* local = Map(spec.localMap);
    EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, false, local);
    for (int y = 0; y < spec.height; ++y)
        EGifPutLine(gif, const_cast<GifPixelType*>(spec.indexes.data() + y * spec.width), spec.width);
    // Closing writes the trailer, so the file is complete only from here on. giflib keeps its own
    // copies of the maps, so both of ours are still to be freed, and null is accepted there.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return out;
}

// No conversion is asked of libpng, so any other colour type or depth fails instead of being
// adapted. The sizes are stored before the pixels are decoded, so after a false result the outputs
// may already have changed.
bool ReadPngRgba(const std::vector<uint8_t>& file, int* width, int* height, std::vector<uint8_t>* rgba)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    Reader reader{&file, 0};
    png_set_read_fn(png, &reader, Take);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA || png_get_bit_depth(png, info) != 8)
        png_error(png, "not 8-bit RGBA");
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    rgba->assign(static_cast<size_t>(*width) * *height * 4, 0);
    std::vector<png_bytep> rows(static_cast<size_t>(*height));
    for (int y = 0; y < *height; ++y)
        rows[y] = rgba->data() + static_cast<size_t>(y) * *width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace imagemaker
