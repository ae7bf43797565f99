// Image decoding and PNG output. The decoders turn PNG, JPEG and GIF data
// held in memory into width x height 0xAARRGGBB pixels, rows top first
// without padding, whatever the source format, as other image viewers
// show them (a PNG's colour key is transparent, a CMYK JPEG's colours are
// converted); Image_Decode picks one by the data's first bytes. Each image
// is decoded straight into the one array that keeps it. Main thread only
// (Image_DecodePngQuietly aside): the PNG reader holds one image at a time.
#pragma once

#include <cstdint>
#include <vector>

/// The largest width or height a decoder accepts (larger images fail).
constexpr int32_t IMAGE_SIDE_LIMIT = 16384;

// No renderer: the largest texture side is 8192, what a texture record
// holds (and what the renderer answers before it has a device).
int32_t NullImage_MaxTextureSide();

/// What the decoders ask of the renderer.
struct ImageServicesRecord
{
    /// The largest side of a texture the device takes (GR_D3D_MaxTextureSize).
    int32_t (*maxTextureSide)() = NullImage_MaxTextureSide;
};
extern ImageServicesRecord ImageServices;

/// True when a decoder takes an image of `width` x `height`: both sides 1
/// to IMAGE_SIDE_LIMIT, and no more pixels than the largest texture the
/// device takes holds (ImageServices.maxTextureSide() squared). The decoders ask it
/// of the size in the image's header, before they allocate anything; a
/// strip of frames wider than one texture still loads.
bool Image_SizeAccepted(int64_t width, int64_t height);
/// The same with the largest texture's side given: for a thread other than
/// the device's.
bool Image_SizeAccepted(int64_t width, int64_t height, int64_t side);

/// Where a decoder puts an image it accepted: asked once, with the image's
/// size, for a zero-filled array of width x height pixels that stays the
/// caller's (also when the decoding fails afterwards). Null fails the
/// decoding.
class IImagePixels
{
public:
    virtual uint32_t* Make(int32_t width, int32_t height) = 0;

protected:
    ~IImagePixels() = default;
};

/// The decoders themselves, into `out`; false (width and height untouched)
/// when the data cannot be decoded or its size is refused. ReadPNG,
/// ReadJPEG, ReadGIF and Image_Decode are built on them.
bool Image_DecodePng(const uint8_t* data, uint32_t size, IImagePixels& out, int32_t* width, int32_t* height);
bool Image_DecodeJpeg(const uint8_t* data, uint32_t size, IImagePixels& out, int32_t* width, int32_t* height);
bool Image_DecodeGif(const uint8_t* data, uint32_t size, IImagePixels& out, int32_t* width, int32_t* height);

/// Decodes a PNG into the held image and answers its pixels (they belong to
/// the reader until FreePNG). While an image is held it is answered again,
/// whatever the arguments. On failure null, with width and height -1. The
/// half-size flag has no effect.
uint32_t* ReadPNG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool halfSize);
/// Releases the held image (nothing when none is held).
void FreePNG();
/// Decodes a PNG into `pixels` as Image_Decode does, with `side` for the
/// largest texture's side, but says nothing when it cannot: safe on any
/// thread, for decoding ahead of need (GR_D3D_DecodeAhead), where a failure
/// is met again, and said, when the image is needed.
bool Image_DecodePngQuietly(const uint8_t* data, uint32_t size, int64_t side, std::vector<uint32_t>& pixels,
                            int32_t* width, int32_t* height);
/// Decodes a JPEG; the caller frees the pixels with FreeMemory. A JPEG the
/// library cannot read gives null (it never ends the process). Grey and
/// colour JPEGs are opaque; CMYK ones (inverted, as Adobe writes them, when
/// the file carries Adobe's marker) are converted to opaque RGB.
uint32_t* ReadJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
/// Decodes the first image of a GIF over the file's logical screen; the
/// caller frees the pixels with FreeMemory. Reads never pass `size`; the
/// later images are checked but not decoded.
uint32_t* ReadGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);

/// The decoder the data's first bytes name (PNG, JPEG or GIF); false when
/// none of them or the decoder fails.
bool Image_Decode(const uint8_t* data, uint32_t size, std::vector<uint32_t>& pixels, int32_t* width, int32_t* height);

/// Writes width x height pixels of 4 bytes each (red, green, blue, alpha,
/// rows top first) as an 8-bit RGBA PNG under the name, mapped into the
/// save area (missing folders are made). True when the whole file was
/// written; a failure writes nothing and answers false.
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
