// The PNG reader on libpng, the choice of decoder, and PNG output.
#include "Files/Code/Code_Console.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/System/System.h"
#include "Platform/MemoryManager.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

namespace {

// The reader's one held image.
struct PngImage
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Filled by ReadPNG only after a complete decoding, so a non-null pointer means a usable image;
// FreePNG empties it.
std::unique_ptr<PngImage> g_held;

// Callers of Decode must have compared this many leading bytes already, as Decode starts reading
// after them.
constexpr size_t PNG_SIGNATURE = 8;

// A decoding's libpng structures and its read position.
struct PngDecoder
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // Never exceeds size; ReadData relies on this for its subtraction.
    uint32_t read = 0; // bytes served
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    // Kept here and not in Decode, because libpng's jump would pass over the destructor of a local
    // vector there.
    std::vector<png_bytep> rows;

    ~PngDecoder()
    {
        // Decode can stop after any of the three create calls, so either info may still be null.
        // This runs in the caller's frame once Decode has returned, also after an error jump.
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, endInfo != nullptr ? &endInfo : nullptr);
    }
};

void PngError(png_structp png, png_const_charp)
{
    // libpng requires that an error handler does not return. The jump goes to the latest setjmp on
    // this structure, in Decode or RunStage; the message is dropped, so reporting is left to the
    // callers.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Serves the bytes in order; reading past the data is an error.
void ReadData(png_structp png, png_bytep out, png_size_t length)
{
    auto* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    // Comparing with what remains avoids a sum that could wrap: with size 100 and 90 bytes served,
    // a request for 20 exceeds the 10 left and fails.
    if (decoder == nullptr || length > decoder->size - decoder->read) {
        png_error(png, "read past the data");
        return;
    }
    std::memcpy(out, decoder->data + decoder->read, length);
    decoder->read += static_cast<uint32_t>(length);
}

// Decodes into `out`; false on any failure, an image of more than
// `side` x `side` pixels among them. Nothing in this frame needs a
// destructor run past libpng's error jump: what it holds is the decoder's.
bool Decode(PngDecoder& decoder, IImagePixels& out, int64_t side, int32_t* width, int32_t* height)
{
    // Each structure is stored in the decoder as soon as it is made, so the early returns need no
    // cleanup of their own.
    decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (decoder.png == nullptr)
        return false;
    decoder.info = png_create_info_struct(decoder.png);
    decoder.endInfo = png_create_info_struct(decoder.png);
    if (decoder.info == nullptr || decoder.endInfo == nullptr)
        return false;
    png_structp png = decoder.png;
    png_infop info = decoder.info;
    // A libpng error from here on comes back to this point and returns false. It has to precede
    // the calls below, which can all raise one; png and info are not changed after it, so they
    // keep their values across the jump.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_user_limits(png, IMAGE_SIDE_LIMIT, IMAGE_SIDE_LIMIT);
    png_set_read_fn(png, &decoder, ReadData);
    // Every chunk's CRC is still checked, which covers the compressed image
    // data; zlib's own sum over the inflated bytes adds nothing to that and
    // costs a tenth of a large image's decoding.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    // The signature was compared by the caller. The read position and the count given to libpng
    // must agree, or it would look for the first chunk in the wrong place.
    decoder.read = PNG_SIGNATURE;
    png_set_sig_bytes(png, PNG_SIGNATURE);
    png_read_info(png, info);
    // Tested on the header alone, before `out` is asked for memory, so an oversized image costs no
    // pixel array.
    if (!Image_SizeAccepted(png_get_image_width(png, info), png_get_image_height(png, info), side))
        return false;

    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    const bool keyed = png_get_tRNS(png, info, &alphas, &alphaCount, &transparent) != 0;
    // A palette's transparency entries become its alpha; an RGB or grey
    // image's colour key makes its pixels of that colour transparent.
    const bool paletteAlpha = type == PNG_COLOR_TYPE_PALETTE && keyed && alphaCount > 0;
    const bool colourKey = (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB) && keyed;
    // NOTE: 16-bit channels and grey of fewer than 8 bits are brought to 8
    // bits, so that every image arrives as 32-bit pixels.
    if (depth == 16)
        png_set_strip_16(png);
    if ((type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Each pixel gets its alpha from one source: the colour key, the palette's entries, a constant
    // 0xFF, or the file's own channel for the two types with alpha, which take neither branch. All
    // end at four bytes a pixel.
    if (colourKey)
        png_set_tRNS_to_alpha(png);
    else if ((type == PNG_COLOR_TYPE_PALETTE && !paletteAlpha) || type == PNG_COLOR_TYPE_GRAY ||
             type == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        if (paletteAlpha)
            png_set_tRNS_to_alpha(png);
    }
    // Bytes in the order blue, green, red, alpha read as 0xAARRGGBB on a little-endian machine.
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // Applies the transformations requested above, so they must all come before it; the row size
    // asked for below is the size after conversion.
    png_read_update_info(png, info);

    const auto w = static_cast<int32_t>(png_get_image_width(png, info));
    const auto h = static_cast<int32_t>(png_get_image_height(png, info));
    // The rows are laid out w x 4 bytes apart in the caller's array, so a longer row would run
    // into the next one and, at the end, past the array.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        return false;
    uint32_t* pixels = out.Make(w, h);
    if (pixels == nullptr)
        return false;
    // The row pointers lead straight into the caller's array, so libpng writes the pixels in place
    // without a copy.
    decoder.rows.resize(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        decoder.rows[y] = reinterpret_cast<png_bytep>(pixels + static_cast<size_t>(y) * w);
    png_read_image(png, decoder.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels fails too. Width and height
    // are set only after this, which leaves them untouched on failure.
    png_read_end(png, decoder.endInfo);
    *width = w;
    *height = h;
    return true;
}

// A vector's array (the held image's, or a caller's).
class VectorPixels final : public IImagePixels
{
public:
    explicit VectorPixels(std::vector<uint32_t>& pixels) : m_pixels(pixels) {}
    uint32_t* Make(int32_t width, int32_t height) override
    {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        // A new vector is used instead of growing the old one, which would copy pixels about to be
        // overwritten. The page request comes between reserve and assign, while the new block has
        // not been written yet. A 4096 x 4096 image takes 64 MiB.
        if (m_pixels.capacity() < count) {
            // A texture page takes tens of megabytes, filled once.
            std::vector<uint32_t> fresh;
            fresh.reserve(count);
            System_PreferLargePages(fresh.data(), count * sizeof(uint32_t));
            m_pixels.swap(fresh);
        }
        // Clears what an earlier decoding left, as IImagePixels promises zeros. The capacity
        // already suffices, so the block is not moved.
        m_pixels.assign(count, 0);
        return m_pixels.data();
    }

private:
    // Only a reference: the vector must outlive this object and stay unresized while a decoder
    // writes through the pointer from Make.
    std::vector<uint32_t>& m_pixels;
};

bool Starts(const uint8_t* data, uint32_t size, std::initializer_list<uint8_t> bytes)
{
    // The length is tested first, so the loop never reads past short data.
    if (data == nullptr || size < bytes.size())
        return false;
    size_t i = 0;
    for (uint8_t b : bytes) {
        if (data[i++] != b)
            return false;
    }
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
    // The encoded PNG gathers in memory; write_png_file stores it only once every stage has
    // succeeded.
    if (out != nullptr)
        out->bytes.insert(out->bytes.end(), data, data + length);
}

// Memory needs no flushing, but the function must exist: given null, libpng would use its default,
// which treats the io pointer as a FILE.
void FlushData(png_structp) {}

// One stage of the writer under libpng's error jump; false (after the
// stage's message) when libpng failed in it.
template <typename Stage> bool RunStage(png_structp png, const char* message, Stage stage)
{
    // Set anew for every stage, because a jump target is valid only while the function that called
    // setjmp is still running.
    if (setjmp(png_jmpbuf(png)) != 0) {
        DebugConsole->Output("%s", message);
        return false;
    }
    stage();
    return true;
}

} // namespace

ImageServicesRecord ImageServices;

int32_t NullImage_MaxTextureSide()
{
    return 8192;
}

bool Image_SizeAccepted(int64_t width, int64_t height)
{
    return Image_SizeAccepted(width, height, ImageServices.maxTextureSide());
}

bool Image_SizeAccepted(int64_t width, int64_t height, int64_t side)
{
    // Limiting the sides first keeps the product below at 2^28 or less for any input.
    if (width < 1 || height < 1 || width > IMAGE_SIDE_LIMIT || height > IMAGE_SIDE_LIMIT)
        return false;
    // Area counts, not each side: with a side of 8192, 16384 x 4096 is just accepted and 16384 x
    // 4097 is refused.
    return width * height <= side * side;
}

bool Image_DecodePng(const uint8_t* data, uint32_t size, IImagePixels& out, int32_t* width, int32_t* height)
{
    bool decoded = false;
    // The size test comes first, so png_sig_cmp has its 8 bytes to read. A failure here prints
    // both this message and the general one below.
    if (data == nullptr || size < PNG_SIGNATURE || png_sig_cmp(data, 0, PNG_SIGNATURE) != 0) {
        DebugConsole->Output("Not a PNG\n");
    } else {
        PngDecoder decoder;
        decoder.data = data;
        decoder.size = size;
        decoded = Decode(decoder, out, ImageServices.maxTextureSide(), width, height);
    }
    if (!decoded)
        DebugConsole->Output("ReadPNG :: a PNG error occured\n");
    return decoded;
}

uint32_t* ReadPNG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool)
{
    if (g_held == nullptr) {
        // Decoded into a local image that is moved to g_held only on success, so a failure leaves
        // nothing held and the next call tries again.
        auto image = std::make_unique<PngImage>();
        VectorPixels out(image->pixels);
        if (!Image_DecodePng(data, size, out, &image->width, &image->height)) {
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
    return g_held->pixels.data();
}

bool Image_DecodePngQuietly(const uint8_t* data, uint32_t size, int64_t side, std::vector<uint32_t>& pixels,
                            int32_t* width, int32_t* height)
{
    // Makes the signature check that Decode relies on, as Image_DecodePng does, but without a
    // message.
    if (data == nullptr || size < PNG_SIGNATURE || png_sig_cmp(data, 0, PNG_SIGNATURE) != 0)
        return false;
    VectorPixels out(pixels);
    PngDecoder decoder;
    decoder.data = data;
    decoder.size = size;
    if (Decode(decoder, out, side, width, height))
        return true;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint32_t>().swap(pixels);
    return false;
}

void FreePNG()
{
    // Pointers answered by ReadPNG are invalid after this.
    g_held.reset();
}

bool Image_Decode(const uint8_t* data, uint32_t size, std::vector<uint32_t>& pixels, int32_t* width, int32_t* height)
{
    VectorPixels out(pixels);
    bool decoded = false;
    // Four bytes choose the decoder; Image_DecodePng then compares all eight. A file that fails in
    // its chosen decoder is not offered to the others.
    if (Starts(data, size, {0x89, 'P', 'N', 'G'}))
        decoded = Image_DecodePng(data, size, out, width, height);
    else if (Starts(data, size, {0xFF, 0xD8, 0xFF}))
        decoded = Image_DecodeJpeg(data, size, out, width, height);
    else if (Starts(data, size, {'G', 'I', 'F', '8'}))
        decoded = Image_DecodeGif(data, size, out, width, height);
    if (!decoded)
        std::vector<uint32_t>().swap(pixels);
    return decoded;
}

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
    // The buffer and row list live outside the stages, so an error jump inside RunStage passes
    // over neither destructor.
    PngOutput out;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // libpng's row type is not const, hence the cast; the caller's pixels are only read.
    for (int32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    // The stages run in order and the first failure skips the rest.
    const bool written =
        RunStage(png, "[write_png_file] Error during init_io\n",
                 [&] { png_set_write_fn(png, &out, WriteData, FlushData); }) &&
        RunStage(png, "[write_png_file] Error during writing header\n",
                 [&] {
                     // The input is already red, green, blue, alpha, so no channel swap is
                     // requested, unlike in Decode.
                     png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                                  PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                                  PNG_FILTER_TYPE_DEFAULT);
                     png_write_info(png, info);
                 }) &&
        RunStage(png, "[write_png_file] Error during writing bytes", [&] { png_write_image(png, rows.data()); }) &&
        RunStage(png, "[write_png_file] Error during end of write", [&] { png_write_end(png, nullptr); });
    // Reached after success and failure alike, so both paths release the structures.
    png_destroy_write_struct(&png, &info);
    // NOTE: the file is written whole or not at all: a failed encoding
    // leaves no partial file behind.
    if (!written)
        return false;
    return SaveWholeFile(name, out.bytes.data(), static_cast<int32_t>(out.bytes.size()));
}
