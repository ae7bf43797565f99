// The PNG reader on libpng, the choice of decoder, and PNG output.
#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_Image.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/IO/IO_LoadSave.h"
#include "Platform/MemoryManager.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

namespace {

// The reader's one held image.
struct PngImage
{
    // Borrowed from the caller: the bytes must stay alive while Decode runs. The pixels are the
    // record's own, so nothing reads the source once decoding has ended.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t read = 0; // bytes served
    int32_t width = 0, height = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    std::vector<uint32_t> pixels;
    std::vector<png_bytep> rows;

    // Copes with a half-built record, since Decode simply returns false wherever it fails and
    // leaves the release of the libpng structs to this destructor.
    ~PngImage()
    {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, endInfo != nullptr ? &endInfo : nullptr);
    }
};

// Shared by ReadPNG, FreePNG and Image_Decode. While it is set, ReadPNG answers from it; only a
// successful decode is stored here.
std::unique_ptr<PngImage> g_held;

constexpr size_t PNG_SIGNATURE = 8;

void PngError(png_structp png, png_const_charp)
{
    // libpng requires that an error handler does not return, so control jumps to the latest
    // setjmp: the one in Decode when reading, the one in RunStage when writing.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Serves the bytes in order; reading past the data is an error.
void ReadData(png_structp png, png_bytep out, png_size_t length)
{
    auto* image = static_cast<PngImage*>(png_get_io_ptr(png));
    // Subtracting keeps the test free of overflow, because read never exceeds size: it starts at 8
    // and ReadPNG demands at least 8 bytes. With size 100 and read 90, a request for 12 bytes
    // fails against the 10 left.
    if (image == nullptr || length > image->size - image->read) {
        png_error(png, "read past the data");
        return;
    }
    std::memcpy(out, image->data + image->read, length);
    image->read += static_cast<uint32_t>(length);
}

// Decodes into the record; false on any failure.
bool Decode(PngImage& image)
{
    image.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (image.png == nullptr)
        return false;
    image.info = png_create_info_struct(image.png);
    image.endInfo = png_create_info_struct(image.png);
    if (image.info == nullptr || image.endInfo == nullptr)
        return false;
    // Every libpng error below lands here. The buffers belong to the record and the locals are
    // plain values, so the jump skips no destructor.
    if (setjmp(png_jmpbuf(image.png)) != 0)
        return false;
    // Must precede png_read_info: a header with a larger side then fails there, before any pixel
    // memory is requested.
    png_set_user_limits(image.png, IMAGE_SIDE_LIMIT, IMAGE_SIDE_LIMIT);
    png_set_read_fn(image.png, &image, ReadData);
    // ReadPNG has already compared the 8 signature bytes, so reading starts behind them, and
    // libpng must be told that they are consumed.
    image.read = PNG_SIGNATURE;
    png_set_sig_bytes(image.png, PNG_SIGNATURE);
    png_read_info(image.png, image.info);

    const int depth = png_get_bit_depth(image.png, image.info);
    const int type = png_get_color_type(image.png, image.info);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    // Decides where a palette image gets its fourth byte: from its own alpha entries when it has
    // some, otherwise from the filler below.
    const bool paletteAlpha = type == PNG_COLOR_TYPE_PALETTE &&
                              png_get_tRNS(image.png, image.info, &alphas, &alphaCount, &transparent) != 0 &&
                              alphaCount > 0;
    // NOTE: 16-bit channels and grey of fewer than 8 bits are brought to 8
    // bits, so that every image arrives as 32-bit pixels.
    if (depth == 16)
        png_set_strip_16(image.png);
    if ((type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8)
        png_set_expand_gray_1_2_4_to_8(image.png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(image.png);
    if ((type == PNG_COLOR_TYPE_PALETTE && !paletteAlpha) || type == PNG_COLOR_TYPE_GRAY ||
        type == PNG_COLOR_TYPE_RGB) {
        // Images without an alpha channel get an opaque one, which also brings them to four bytes
        // per pixel.
        png_set_filler(image.png, 0xFF, PNG_FILLER_AFTER);
    }
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(image.png);
        if (paletteAlpha)
            png_set_tRNS_to_alpha(image.png);
    }
    // Bytes in the order B, G, R, A read as 0xAARRGGBB on a little-endian machine: opaque red is
    // 00 00 FF FF in memory and 0xFFFF0000 as a number.
    png_set_bgr(image.png);
    png_set_interlace_handling(image.png);
    // Brings info up to date with the conversions requested above; without it the row size below
    // would still describe the stored format.
    png_read_update_info(image.png, image.info);

    image.width = static_cast<int32_t>(png_get_image_width(image.png, image.info));
    image.height = static_cast<int32_t>(png_get_image_height(image.png, image.info));
    const size_t rowBytes = png_get_rowbytes(image.png, image.info);
    // The rows are decoded straight into 32-bit pixels, so a row must be exactly width * 4 bytes
    // (12 for width 3); a longer one would run into the next row or past the buffer.
    if (image.width < 1 || image.height < 1 || rowBytes != static_cast<size_t>(image.width) * 4)
        return false;
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    image.rows.resize(static_cast<size_t>(image.height));
    for (int32_t y = 0; y < image.height; ++y)
        image.rows[y] = reinterpret_cast<png_bytep>(image.pixels.data() + static_cast<size_t>(y) * image.width);
    png_read_image(image.png, image.rows.data());
    // Errors behind the pixel data count too: a file cut off before its end chunk is refused
    // although its rows were read.
    png_read_end(image.png, image.endInfo);
    return true;
}

bool Starts(const uint8_t* data, uint32_t size, std::initializer_list<uint8_t> bytes)
{
    // The length is tested first, so the loop below cannot read past short data.
    if (data == nullptr || size < bytes.size())
        return false;
    size_t i = 0;
    for (uint8_t b : bytes) {
        if (data[i++] != b)
            return false;
    }
    return true;
}

bool TextureDecoder(const uint8_t* data, uint32_t size, std::vector<uint32_t>& pixels, TextureImageInfo& info)
{
    int32_t width = 0, height = 0;
    if (!Image_Decode(data, size, pixels, &width, &height))
        return false;
    info.width = width;
    info.height = height;
    info.depth = 32;
    info.mipLevels = 1;
    // Matches the pixel layout that Decode produces for a PNG, 0xAARRGGBB.
    info.format = TEXTURE_FORMAT_A8R8G8B8;
    return true;
}

//----------------------------------------------------------------------------
// Output

struct PngOutput
{
    std::vector<uint8_t> bytes;
};

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (out != nullptr)
        out->bytes.insert(out->bytes.end(), data, data + length);
}

// Memory needs no flushing, but libpng would put its own stdio flush in place of a null pointer,
// and that one expects a FILE.
void FlushData(png_structp) {}

// One stage of the writer under libpng's error jump; false (after the
// stage's message) when libpng failed in it.
template <typename Stage> bool RunStage(png_structp png, const char* message, Stage stage)
{
    // The jump target is valid only while this call is active, so the stage runs inside it. A new
    // libpng call that can raise an error belongs in a stage of its own or in an existing one.
    if (setjmp(png_jmpbuf(png)) != 0) {
        DebugConsole->Output("%s", message);
        return false;
    }
    stage();
    return true;
}

} // namespace

uint32_t* ReadPNG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool)
{
    // A held image is returned whatever data is passed, so FreePNG must come before reading a
    // different one.
    if (g_held == nullptr) {
        auto image = std::make_unique<PngImage>();
        image->data = data;
        image->size = size;
        bool decoded = false;
        if (data == nullptr || size < PNG_SIGNATURE || png_sig_cmp(data, 0, PNG_SIGNATURE) != 0)
            DebugConsole->Output("Not a PNG\n");
        else
            decoded = Decode(*image);
        if (!decoded) {
            DebugConsole->Output("ReadPNG :: a PNG error occured\n");
            if (width != nullptr)
                *width = -1;
            if (height != nullptr)
                *height = -1;
            return nullptr;
        }
        g_held = std::move(image);
    }
    if (width != nullptr)
        *width = g_held->width;
    if (height != nullptr)
        *height = g_held->height;
    // The pointer leads into the held record: it is valid until FreePNG and must not be given to
    // FreeMemory.
    return g_held->pixels.data();
}

void FreePNG()
{
    g_held.reset();
}

// Picks the reader by the leading bytes and copies its result into the caller's vector. width and
// height must not be null; on failure they and pixels are left as they were.
bool Image_Decode(const uint8_t* data, uint32_t size, std::vector<uint32_t>& pixels, int32_t* width, int32_t* height)
{
    int32_t w = 0, h = 0;
    uint32_t* decoded = nullptr;
    bool fromPng = false;
    if (Starts(data, size, {0x89, 'P', 'N', 'G'})) {
        // Pixels that an earlier ReadPNG call handed out become invalid here.
        FreePNG(); // never an image held by someone else
        decoded = ReadPNG(data, size, &w, &h, false);
        fromPng = true;
    } else if (Starts(data, size, {0xFF, 0xD8, 0xFF})) {
        decoded = ReadJPEG(data, size, &w, &h);
    } else if (Starts(data, size, {'G', 'I', 'F', '8'})) {
        decoded = ReadGIF(data, size, &w, &h);
    }
    if (decoded == nullptr)
        return false;
    pixels.assign(decoded, decoded + static_cast<size_t>(w) * static_cast<size_t>(h));
    // The release must match the reader: PNG pixels belong to the held record, while JPEG and GIF
    // pixels are blocks for FreeMemory.
    if (fromPng)
        FreePNG();
    else
        FreeMemory(decoded);
    *width = w;
    *height = h;
    return true;
}

void Image_InstallDecoder()
{
    GR_D3D_SetImageDecoder(TextureDecoder);
}

// Expects rows without padding, four bytes per pixel in the order R, G, B, A. No swap is requested
// from libpng here, so pixels from the reader above, in B, G, R, A order, would come out with red
// and blue exchanged.
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (name == nullptr || pixels == nullptr || width < 1 || height < 1)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) {
        DebugConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        DebugConsole->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng keeps the address of this buffer and WriteData appends to it, so it has to outlive
    // all stages.
    PngOutput out;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    // The && chain stops at the first failing stage, so one message at most is printed.
    const bool written =
        RunStage(png, "[write_png_file] Error during init_io\n",
                 [&] { png_set_write_fn(png, &out, WriteData, FlushData); }) &&
        RunStage(png, "[write_png_file] Error during writing header\n",
                 [&] {
                     png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                                  PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                                  PNG_FILTER_TYPE_DEFAULT);
                     png_write_info(png, info);
                 }) &&
        RunStage(png, "[write_png_file] Error during writing bytes", [&] { png_write_image(png, rows.data()); }) &&
        RunStage(png, "[write_png_file] Error during end of write", [&] { png_write_end(png, nullptr); });
    // Reached after success and failure alike, so the structs are released on both paths.
    png_destroy_write_struct(&png, &info);
    // NOTE: the file is written whole or not at all: a failed encoding
    // leaves no partial file behind.
    if (!written)
        return false;
    return SaveWholeFile(name, out.bytes.data(), static_cast<int32_t>(out.bytes.size()));
}
