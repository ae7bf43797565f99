// A sprite: an image resource of one or more frames with an origin, a
// bounding box and optional collision masks. The sprite table
// (Sprite_Main.h) owns every CSprite.
//
// A sprite is of one of three kinds. A bitmap sprite's frames are either
// texture-page entries of the game data (read in place; the sprite has no
// pixels of its own) or CBitmap32 frames with a texture each and local
// page entries made from them. Vector and skeleton sprites draw through
// their own data, which this module keeps for the vector and skeleton
// layers.
//
// Frame indices wrap (modulo the frame count, plus the count when
// negative) before any draw or collision use.
#pragma once

#include "Files/Image/Image_Bitmap.h"
#include "Files/Image/Image_Bitmap32.h"
#include "Files/Image/Image_TexturePage.h"
#include "Files/Sprite/Sprite_Services.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSkeletonSprite;
class GameDataView;
struct Matrix;
struct VectorDisplayEntry;
struct VectorModel;

/// Bounding-box modes.
constexpr int32_t BBOX_MODE_AUTOMATIC = 0;
constexpr int32_t BBOX_MODE_FULL_IMAGE = 1;
constexpr int32_t BBOX_MODE_MANUAL = 2;

/// Mask kinds of CSprite::SetCollisionMask and CSprite::BuildMask.
constexpr int32_t MASK_KIND_PRECISE = 0;
constexpr int32_t MASK_KIND_RECTANGLE = 1;
constexpr int32_t MASK_KIND_ELLIPSE = 2;
constexpr int32_t MASK_KIND_DIAMOND = 3;

/// The frame count of a skeleton sprite: every frame index wraps to itself.
constexpr int32_t SKELETON_FRAME_COUNT = 2147483647;

/// Where a special SPRT record's block starts, from the record's start.
constexpr uint32_t SPRITE_SPECIAL_BLOCK = 72;

/// One collision mask: a byte per frame pixel, row-major, 1 where the pixel
/// collides and 0 elsewhere.
using SpriteMask = std::vector<uint8_t>;

class CSprite
{
public:
    /// A cleared sprite with separate masks and no local page entries.
    CSprite();
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    //------------------------------------------------------------------------
    // Lifetime

    /// Frees vector data, frames, textures, page entries and masks and
    /// returns every field to the cleared values (width and height 1,
    /// transparent, preload and precise on). The separate-masks flag and
    /// the bounding radius stay as they are.
    void Clear();
    /// Fills the sprite from the SPRT record at `offset` (the record's
    /// texture-page entries are used in place and must outlive the sprite).
    /// False, with the sprite cleared, when the record does not lie inside
    /// the data (a field, a frame's entry or a mask outside it).
    [[nodiscard]] bool LoadFromChunk(const GameDataView& data, uint32_t offset);
    /// Makes the sprite a copy of a bitmap sprite (nothing for a vector or
    /// skeleton source): sizes, box, flags, origin and frames; game-data
    /// page entries are shared, frame bitmaps copied and given textures and
    /// local page entries; then the default masks. A copy whose frames are
    /// still the game data's keeps the source's masks.
    void Copy(const CSprite& other);

    //------------------------------------------------------------------------
    // Loading and frame editing. Every change of the frames ends with the
    // finishing steps: textures, local page entries, bounding box, masks.
    // A load keeps the sprite's name and index.

    /// Reads the named file whole (save area first, then the game's folder)
    /// and loads it as JPEG or GIF when its first bytes say so, else (or
    /// when that fails) as PNG; see LoadFromPixels. False, with the sprite
    /// as it was, when the file cannot be read or decoded. Sprites loaded
    /// from images always preload, whatever `preload` says.
    bool LoadFromFile(const char* name, int32_t frameCount, bool precise, bool transparent, bool smooth, bool preload,
                      int32_t originX, int32_t originY, bool keepAlpha);
    /// Decode image data and load it as LoadFromPixels does; false, with the
    /// sprite as it was, when the decoder gives nothing.
    bool LoadPNG(const uint8_t* data, uint32_t size, int32_t frameCount, bool precise, bool transparent, bool smooth,
                 int32_t originX, int32_t originY, bool keepAlpha);
    bool LoadJPEG(const uint8_t* data, uint32_t size, int32_t frameCount, bool precise, bool transparent, bool smooth,
                  int32_t originX, int32_t originY, bool keepAlpha);
    bool LoadGIF(const uint8_t* data, uint32_t size, int32_t frameCount, bool precise, bool transparent, bool smooth,
                 int32_t originX, int32_t originY, bool keepAlpha);
    /// Cuts width x height 0xAARRGGBB pixels into a strip of frames
    /// (LoadStrip), then takes the origin, automatic box mode, preload on
    /// and the precise flag, and runs the finishing steps; true.
    bool LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t frameCount, bool precise,
                        bool transparent, bool smooth, int32_t originX, int32_t originY, bool keepAlpha);
    /// Clears the sprite and cuts the loader's first image into `frameCount`
    /// frames of equal width side by side (at least 1, at most one per
    /// column of pixels); pixels right of the last whole frame are dropped.
    /// The image keeps its alpha (keep alpha) or is made opaque with the
    /// bottom-left colour removed (transparent) and the edges smoothed
    /// (smooth). Without an image logs "CSprite::LoadStrip :: Unable to load
    /// sprite data" and leaves the sprite cleared.
    void LoadStrip(const IBitmapLoader& loader, bool transparent, bool smooth, int32_t frameCount, bool keepAlpha);
    /// Makes the sprite one frame of the bitmap's size: alpha kept or
    /// opaque, then the background removed and the edges smoothed as the
    /// flags say; automatic box mode; then the finishing steps, each
    /// announced on the debug console.
    void CreateFromBitmap(IBitmap& bitmap, bool precise, bool transparent, bool smooth, bool preload, int32_t originX,
                          int32_t originY, bool keepAlpha);
    /// Appends a frame made as CreateFromBitmap makes it, resized (nearest
    /// neighbour) to the sprite's size; a sprite without frames takes the
    /// bitmap's size. Frames still on the game data's page are read back
    /// first (clear frames where that fails). False for a sprite that is
    /// not a bitmap sprite or a bitmap that makes no frame.
    bool AddFrame(IBitmap& bitmap, bool transparent, bool smooth, bool keepAlpha);
    /// Appends copies of the other's frames, resized to this sprite's size
    /// (an empty sprite takes the other's size). A side without frame
    /// bitmaps is reported as a non-fatal error; the merge then stops,
    /// except that an empty destination still receives the frames.
    void Merge(const CSprite& other);
    /// Each frame takes its alpha from the other's frame of the same index
    /// (modulo the other's count; see CBitmap32::SetAlphaFromBitmap), then
    /// the textures are remade. Nothing when the other has no frames; a
    /// side whose frames are still the game data's is reported as a
    /// non-fatal error and nothing changes.
    void SetAlphaFromSprite(const CSprite& other);

    //------------------------------------------------------------------------
    // Textures and page entries

    /// Frees the textures and makes one per frame bitmap (preloaded when
    /// the preload flag is set); game-data frames get none.
    void InitTextures();
    /// Frees every texture and marks its slot -1.
    void FreeTextures();
    /// For frame bitmaps: one local 22-byte page entry per frame, naming
    /// the whole frame on the frame's texture. Nothing for game-data frames.
    void InitLocalTPE();
    /// Reads every game-data frame back from its texture page into a frame
    /// bitmap of the entry's bounding size. False, with no frame bitmaps,
    /// when a read-back fails.
    [[nodiscard]] bool LoadFramesFromTextures();
    /// Forgets the page entries (freeing local ones; game-data entries are
    /// left alone).
    void DropPageEntries();

    //------------------------------------------------------------------------
    // Frames

    /// Frame modulo the frame count (negative results count from the end);
    /// 0 for a sprite without frames.
    int32_t WrapFrame(int32_t frame) const;
    /// The texture of a frame as a script holds it: the page entry's handle
    /// for game-data frames, else the frame's texture id; -1 for a sprite
    /// that is not a bitmap sprite with frames (or a frame without one).
    int32_t GetTPE(int32_t frame) const;
    /// The drawn region of frame 0..count-1: from its page entry, else the
    /// opaque pixels of its bitmap; {0, 0, 0, 0} outside the frames.
    BitmapBounds GetFrameBounds(int32_t frame) const;
    /// A new TBitmap of a frame bitmap; null outside the frames, without
    /// bitmaps, and for vector and skeleton sprites.
    std::unique_ptr<TBitmap> GetFrameBitmap(int32_t frame) const;
    /// True while the frames are the game data's page entries.
    bool HasGameDataFrames() const { return !pageEntries.empty() && !localPageEntries; }
    /// The largest distance from the origin to a corner of the frame,
    /// rounded up (single precision).
    void ComputeBoundingRadius();

    //------------------------------------------------------------------------
    // Drawing (angles in degrees, colours script colours, alpha 0..1). A
    // failed draw logs "Error attempting to draw sprite <name>". SpriteDraw,
    // SpriteDrawSimple and DrawGeneral skip what lies wholly outside the
    // current view.

    void SpriteDraw(int32_t frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                    float alpha);
    /// At the frame's size, white, with the draw alpha.
    void SpriteDrawSimple(int32_t frame, float x, float y);
    /// On four points: top-left, top-right, bottom-right, bottom-left (only
    /// sprites with page entries).
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha);
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xScale,
                  float yScale, uint32_t colour, float alpha);
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y, float xScale,
                     float yScale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                     float alpha);
    /// Scaled to width x height from (x, y); the origin is not applied.
    void DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileAcross, bool tileDown,
                   float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha);

    //------------------------------------------------------------------------
    // Bounding box and masks

    /// Takes the box in manual mode only.
    void SetBoundingBox(const BoundingBox& box);
    /// A mode 0-2 that differs from the current one is stored and the box
    /// computed again; other values are ignored.
    void SetBBoxMode(int32_t mode);
    /// The box for the mode: kept (manual), the whole image (full image, or
    /// not transparent), else the union of the frames' opaque pixels.
    /// Game-data frames keep the box of their record.
    void ComputeBoundingBox();
    /// The default masks: one per frame from the pixels' alpha, for a
    /// precise, transparent bitmap sprite whose frames are its own bitmaps;
    /// none otherwise.
    void CreateMask();
    /// Stores the flag; a change remakes the default masks of a bitmap
    /// sprite.
    void SetPrecise(bool value);
    /// Masks of a kind (MASK_KIND_*) for every frame, separate or each one
    /// united with frame 0's; the box from the mode (0, 1 the whole image, 2
    /// the rectangle clamped to the image). Nothing for vector and skeleton
    /// sprites; game-data frames lose their masks.
    void SetCollisionMask(bool separate, int32_t mode, const BoundingBox& rect, int32_t kind, int32_t tolerance);
    /// Fills one mask (width x height bytes) from a frame bitmap by kind
    /// (precise: alpha x 2^24 above the tolerance, unsigned) or from the
    /// bounding box (rectangle, ellipse, diamond), then sets every byte set
    /// in `unite` (when given).
    void BuildMask(const SpriteMask* unite, SpriteMask& mask, const CBitmap32* frame, int32_t kind,
                   int32_t tolerance) const;
    void FreeMasks();

    //------------------------------------------------------------------------
    // Precise collisions (the caller has found the boxes overlapping;
    // positions are whole pixels). A sprite without masks is solid over its
    // frame rectangle.

    /// Mask against mask over the overlap of the two instance boxes.
    bool PreciseCollision(int32_t frame1, const BoundingBox& box1, int32_t x1, int32_t y1, float xScale1, float yScale1,
                          float angle1, const CSprite& sprite2, int32_t frame2, const BoundingBox& box2, int32_t x2,
                          int32_t y2, float xScale2, float yScale2, float angle2) const;
    bool PreciseCollisionPoint(int32_t frame, int32_t x, int32_t y, float xScale, float yScale, float angle, int32_t px,
                               int32_t py) const;
    bool PreciseCollisionRectangle(int32_t frame, const BoundingBox& box, int32_t x, int32_t y, float xScale,
                                   float yScale, float angle, const BoundingBox& rect) const;
    /// The ellipse inscribed in `rect`.
    bool PreciseCollisionEllipse(int32_t frame, const BoundingBox& box, int32_t x, int32_t y, float xScale,
                                 float yScale, float angle, const BoundingBox& rect) const;
    bool PreciseCollisionLine(int32_t frame, const BoundingBox& box, int32_t x, int32_t y, float xScale, float yScale,
                              float angle, int32_t lx1, int32_t ly1, int32_t lx2, int32_t ly2) const;

    /// The mask a frame uses (frame modulo the mask count); null without
    /// masks.
    const SpriteMask* MaskOf(int32_t frame) const;

    //------------------------------------------------------------------------
    // Vector sprites (Sprite_Vector.h)

    /// Builds the vector model from a block of `size` bytes and takes the
    /// size, masks, box and frame count it gives: in file mode always the
    /// block's bounds, automatic box mode and preload; from the game data
    /// the record's box unless the sprite is precise. False for no block;
    /// a malformed block is logged and changes nothing. `used` (when given)
    /// receives the bytes the block took.
    [[nodiscard]] bool ParseVectorData(const uint8_t* block, size_t size, int32_t x, int32_t y, bool fileMode,
                                       size_t* used = nullptr);
    /// Reads a ".qrs" file whole (save area first, then the game's folder)
    /// and parses it in file mode; the sprite becomes a vector sprite. False
    /// when the file cannot be read or its block is malformed.
    bool LoadVectorFile(const char* fileName, int32_t x, int32_t y);
    /// Frees the masks, then (precise sprites only) makes one width x height
    /// mask per run-length coded block: a byte stands for (byte & 0x7F) + 1
    /// pixels of value byte >> 7, runs cut off at the mask's end.
    void DecodeVectorMasks(const std::vector<const uint8_t*>& data, const std::vector<uint32_t>& sizes);
    /// Frees the model with its textures.
    void FreeVectorData();
    /// Draws one frame (wrapped): the origin in pixels, scales, angle in
    /// degrees, script colour and alpha 0..1. Clipping entries mask through
    /// the stencil buffer, which ends as it was, as do the sampler address
    /// modes and the stencil, colour-write and depth-write states.
    void DrawVector(int32_t frame, float ox, float oy, float x, float y, float xScale, float yScale, float angle,
                    uint32_t colour, float alpha);
    /// Draws the frame repeated over the area in both directions; nothing
    /// when a tile would be 0 pixels wide or high.
    void DrawVectorTiled(int32_t frame, float x, float y, float xScale, float yScale, float areaLeft, float areaTop,
                         float areaWidth, float areaHeight, uint32_t colour, float alpha);
    /// Draws one display entry through the frame matrix; `colour` and
    /// `fringe` are blue, green, red, alpha bytes. Answers the triangles
    /// written (two per fringe edge).
    int32_t RenderVectorFrame(const VectorDisplayEntry& entry, const Matrix& frameMatrix, const Matrix& gradientUnit,
                              const uint8_t colour[4], const uint8_t fringe[4], bool antiAlias);

    //------------------------------------------------------------------------
    // Fields

    int32_t bboxMode = BBOX_MODE_AUTOMATIC;
    BoundingBox bbox;       // inclusive, in frame pixels
    int32_t frameCount = 0; // SKELETON_FRAME_COUNT for a skeleton sprite
    int32_t width = 1, height = 1;
    int32_t originX = 0, originY = 0;
    int32_t boundingRadius = 0; // culls drawing
    bool precise = true;
    bool masksPresent = false;
    bool transparent = true; // loaded images lose their background
    bool smooth = false;     // edges smoothed when the background goes
    bool preload = true;     // textures preloaded when made
    bool separateMasks = true;
    bool localPageEntries = false; // the entries below are the sprite's own
    std::vector<SpriteMask> masks;
    std::vector<CBitmap32> frames; // none for game-data frames
    std::vector<int32_t> textures; // a texture-table slot per frame bitmap, -1 when freed
    /// One per frame: into the game data, or into `localEntries`; empty when
    /// the frames have textures but no page entries. Null for a game-data
    /// frame without an entry.
    std::vector<TPE*> pageEntries;
    std::vector<TPE> localEntries;
    std::string name; // the table's name for it
    int32_t index = 0;
    int32_t kind = SPRITE_KIND_BITMAP;
    /// A vector sprite's items and frames; none for other kinds.
    std::unique_ptr<VectorModel> vector;
    /// A skeleton sprite's skeleton (Sprite_Skeleton.h); null otherwise.
    std::unique_ptr<CSkeletonSprite> skeleton;
};

/// a when b <= 0, else a wrapped into 0..b (single precision).
float Sprite_WrapCoordinate(float a, float b);
