// The 32-bit bitmap that sprite frames and backgrounds keep for textures,
// masks and editing: width x height 0xAARRGGBB pixels, rows top first. An
// invalid bitmap has no pixels and size 0 x 0; every edit does nothing on
// it. A transparent pixel has alpha 0; any other alpha is opaque.
#pragma once

#include "Files/Image/Image_Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

struct BitmapBounds
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CBitmap32
{
public:
    CBitmap32() = default;
    virtual ~CBitmap32() = default;
    CBitmap32(const CBitmap32& other) = default;
    CBitmap32& operator=(const CBitmap32& other) = default;
    /// The w x h region at (x, y); valid only when the source is valid and
    /// the region lies inside it.
    CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
    /// Every pixel the script colour, opaque; sizes below 1 become 1.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    /// A gradient from colour 1 to colour 2 (kind 0 horizontal, 1 vertical,
    /// 2 rectangle, 3 ellipse, 4 double horizontal, 5 double vertical; any
    /// other all black), opaque.
    CBitmap32(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind);
    /// From a 24- or 32-bit bitmap: opaque (the source's alpha dropped), or
    /// with the source's alpha kept (32-bit sources only); then the
    /// background removed and the edges smoothed when asked.
    CBitmap32(IBitmap& source, bool removeBackground, bool smoothEdges, bool keepAlpha = false);

    bool IsValid() const { return m_valid; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    /// Bytes of pixels (width x height x 4).
    int32_t GetByteSize() const { return m_width * m_height * 4; }
    const uint32_t* GetPixels() const { return m_pixels.data(); }
    uint32_t* GetPixels() { return m_pixels.data(); }

    void Assign(const CBitmap32& other) { *this = other; }
    /// Pixels whose colour equals the bottom-left pixel's become transparent
    /// (then FillTransparentColours).
    void RemoveBackground();
    /// Each transparent pixel takes the colour of an opaque neighbour: left,
    /// right, above, below (alpha stays 0).
    void FillTransparentColours();
    /// Around each transparent pixel, pixels of alpha 32 or more lose 32.
    void SmoothEdges();
    /// Each pixel's alpha becomes at most the other's brightness there.
    void SetAlphaFromBitmap(const CBitmap32& other);
    /// Nearest-neighbour resize.
    void Resize(int32_t width, int32_t height);
    /// The box of the opaque pixels; {width - 1, height - 1, 0, 0} without
    /// any; {0, 0, 0, 0} for an invalid or empty bitmap.
    BitmapBounds GetOpaqueBounds() const;
    /// A 32-bit TBitmap whose bytes are red, green, blue, alpha (for PNG
    /// output); null for an invalid bitmap.
    std::unique_ptr<TBitmap> ToTBitmap() const;

private:
    void Reset(int32_t width, int32_t height);

    bool m_valid = false;
    int32_t m_width = 0, m_height = 0;
    std::vector<uint32_t> m_pixels;
};
