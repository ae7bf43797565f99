// A background: one image without frames, origin or collision mask. It is
// in one of three states:
//   game data  its texture-page entry is set (read in place in the game
//              data), no bitmap, texture -1;
//   own image  a bitmap made or loaded at run time and a texture made
//              from it, no page entry;
//   empty      neither (sizes 0, or as last set).
// Drawing and texture queries use the page entry when there is one and the
// texture otherwise. The background table (Background_Main.h) owns every
// CBackground.
#pragma once

#include "Files/Image/Image_Bitmap.h"
#include "Files/Image/Image_Bitmap32.h"
#include "Files/Image/Image_TexturePage.h"

#include <cstdint>
#include <memory>

class GameDataView;

/// Fields of a BGND record, from the record's start (u32 each).
enum : uint32_t
{
    BACKGROUND_RECORD_NAME = 0,
    BACKGROUND_RECORD_TRANSPARENT = 4,
    BACKGROUND_RECORD_SMOOTH = 8,
    BACKGROUND_RECORD_PRELOAD = 12,
    BACKGROUND_RECORD_PAGE_ENTRY = 16,
    BACKGROUND_RECORD_SIZE = 20,
};

/// The colour of the image that stands in for one larger than the device
/// takes (script form: opaque blue).
constexpr uint32_t BACKGROUND_OVERSIZE_COLOUR = 0xFFFF0000u;

class CBackground
{
public:
    /// An empty background: sizes and flags 0, texture -1, no bitmap and no
    /// page entry.
    CBackground() = default;
    /// Frees the texture (the bitmap goes with the record).
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    /// Fills the record from the BGND record at `offset`: the flags and the
    /// page entry, read in place (it must outlive the background); the size
    /// is the entry's bounding size (0 without an entry). False, with the
    /// background empty, when the record or its entry does not lie inside
    /// the data.
    [[nodiscard]] bool LoadFromChunk(const GameDataView& data, uint32_t offset);

    //------------------------------------------------------------------------
    // Texture

    /// Frees the texture and makes one from the bitmap (-1 without one),
    /// preloaded when the preload flag is set.
    void CreateTexture();
    /// Frees the texture; -1.
    void FreeTexture();
    /// The texture as a script holds it: the page entry's handle when there
    /// is an entry, else the texture id (-1 for none).
    int32_t GetTexture() const;

    //------------------------------------------------------------------------
    // Images

    /// Makes the image the background's bitmap: the record is cleared (page
    /// entry included) and takes the flags and the image's size; the
    /// bitmap keeps the image's alpha (keep alpha) or is opaque, with the
    /// bottom-left colour made transparent (transparent) and the edges
    /// smoothed (smooth). An image wider or taller than the device's
    /// largest texture is logged and stands as a blue image of the clamped
    /// size. Then the texture. The image (not null) is freed once the
    /// bitmap is made, before the texture: each of the three is the whole
    /// picture's size, and they need not be held at once.
    void CreateFromBitmap(std::unique_ptr<TBitmap> image, bool transparent, bool smooth, bool preload, bool keepAlpha);
    /// The same from width x height 0xAARRGGBB pixels; true.
    bool CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height, bool transparent, bool smooth,
                          bool preload, bool keepAlpha);
    /// Decodes PNG, JPEG or GIF data (the decoder its first bytes name) into
    /// the background; false, with the background as it was, when none
    /// takes it.
    bool Decode(const uint8_t* data, uint32_t size, bool transparent, bool smooth, bool preload, bool keepAlpha);
    /// Decode, logging "Failed to decode background data in <name>" when
    /// it fails.
    bool LoadFromData(const char* name, const uint8_t* data, uint32_t size, bool transparent, bool smooth, bool preload,
                      bool keepAlpha);
    /// Reads the named file whole (save area first, then the game's folder)
    /// and decodes it into the background. False when the file cannot be
    /// read or decoded; the background is then left as it was, texture
    /// included.
    bool LoadFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha);
    /// A width x height image of one colour (script colour, made opaque);
    /// transparent and smooth off. The bitmap is at least 1 x 1 while the
    /// record keeps the sizes given.
    void CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload);
    /// The same with a gradient from colour 1 to colour 2 of a kind (see
    /// CBitmap32).
    void CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind, bool preload);
    /// Becomes a copy of the source: sizes, flags and page entry (a
    /// game-data source shares its entry), a copy of its bitmap; then the
    /// texture.
    void Assign(const CBackground& source);
    /// Gives a background that draws from a texture page a bitmap of its
    /// own, read back from the page, and drops the entry. False (nothing
    /// changed) when it has a bitmap already or the page cannot be read.
    bool MakeBitmapFromPage();
    /// Takes the alpha of the source's bitmap (see CBitmap32) and remakes
    /// the texture. Without a bitmap on both sides logs "Both bitmaps need
    /// to be duplicated first" and changes nothing.
    void SetAlphaFrom(const CBackground& source);

    //------------------------------------------------------------------------
    // Drawing: colours are script colours, alpha 0..1, angles degrees. The
    // origin is always the top-left corner.

    void Draw(float x, float y);
    void DrawExt(float x, float y, float xScale, float yScale, float angle, uint32_t colour, float alpha);
    /// Nothing when the width or height asked, or the background's own, is
    /// 0 or less.
    void DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawPart(float left, float top, float width, float height, float x, float y, float xScale, float yScale,
                  uint32_t colour, float alpha);
    /// Corner colours top-left, top-right, bottom-right, bottom-left.
    void DrawGeneral(float left, float top, float width, float height, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
    void DrawTiled(float x, float y, float xScale, float yScale, bool tileAcross, bool tileDown, float areaLeft,
                   float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha);

    //------------------------------------------------------------------------
    // Fields

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    bool GetTransparent() const { return transparent; }
    bool GetSmooth() const { return smooth; }
    bool GetPreload() const { return preload; }

    int32_t width = 0, height = 0;
    bool transparent = false; // the bottom-left colour goes when an image is made
    bool smooth = false;      // edges next to transparent pixels softened
    bool preload = false;     // the texture is preloaded when made
    int32_t texture = -1;     // the own texture's id, -1 for none
    std::unique_ptr<CBitmap32> bitmap;
    TPE* pageEntry = nullptr; // into the game data, not owned

private:
    // Deletes the bitmap, frees the texture and returns every field to the
    // empty values.
    void Reset();
};

/// Bytes per texel of a texture format index: 4 for formats 6, 7, 8 and
/// 10, 2 for 9 and 11, else 1.
int32_t TextureFormat_BytesPerPixel(int32_t format);
