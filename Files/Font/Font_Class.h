// One font: a set of glyph records, each a rectangle of a texture (a
// texture-page entry of the game data, the built-in debug image, or the
// glyph-cache page of a FreeType font) or a frame of a sprite. A font finds
// the glyph of a character, measures a line of 16-bit text and draws one
// line in four forms (plain; scaled and rotated; with four corner colours;
// both). It knows nothing of line breaks or alignment: the text layer
// (Files/Graphics/Graphics_Text.h) splits text into lines and calls it once
// per line.
//
// Four kinds share the class: game-data fonts (from the FONT chunk, glyphs
// on a texture-page entry), the debug font (glyphs on the 256x128 debug
// image), sprite fonts (glyphs are a sprite's frames) and FreeType fonts
// made from a font file at run time (glyphs rendered on demand into a
// glyph-cache page; Font_FreeType.cpp).
//
// Texts are NUL-terminated 16-bit characters; coordinates, scales and alpha
// are floats, angles degrees, colours script colours (0xBBGGRR), alpha 0..1.
// Main thread only.
#pragma once

#include "Files/Image/Image_TexturePage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameDataView;
struct CTexture;
struct FT_FaceRec_;

/// One glyph: 16 bytes in the game data, little-endian.
struct FontGlyph
{
    uint16_t character = 0;
    int16_t x = 0;      // on the page; FreeType: -1 while not in the cache
    int16_t y = 0;      //
    int16_t width = 0;  // sprite fonts: the frame index
    int16_t height = 0; //
    int16_t shift = 0;  // how far the pen moves after the glyph
    int16_t offset = 0; // added to the pen where the glyph is drawn
    uint16_t kerningCount = 0;
};
static_assert(sizeof(FontGlyph) == 16, "a glyph record is 16 bytes");

/// Byte layout of a FONT entry and of a glyph record in the game data.
enum : uint32_t
{
    FONT_ENTRY_NAME = 0,
    FONT_ENTRY_FACE = 4,
    FONT_ENTRY_SIZE = 8,
    FONT_ENTRY_BOLD = 12,
    FONT_ENTRY_ITALIC = 16,
    FONT_ENTRY_RANGE = 20,
    FONT_ENTRY_LAST = 24,
    FONT_ENTRY_PAGE_ENTRY = 28,
    FONT_ENTRY_SCALE_X = 32,
    FONT_ENTRY_SCALE_Y = 36,
    FONT_ENTRY_GLYPHS = 40, // the count, then an offset per glyph
    FONT_GLYPH_SIZE = 16,
};

/// One cell of a glyph-cache page.
struct GlyphCacheCell
{
    GlyphCacheCell* next = nullptr;
    GlyphCacheCell* previous = nullptr;
    FontGlyph* glyph = nullptr; // null: free
    int32_t x = 0, y = 0;       // top-left on the page
    uint64_t frame = 0;         // the frame it was last used in
};

/// The page a FreeType font renders its glyphs into: equal cells reused in
/// the order they were filled.
struct GlyphCache
{
    GlyphCacheCell* head = nullptr; // filled most recently
    GlyphCacheCell* tail = nullptr; // reused next
    CTexture* record = nullptr;
    int32_t textureId = -1;
    int32_t cellCount = 0;
    FT_FaceRec_* face = nullptr; // owned
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t pageWidth = 0, pageHeight = 0;
    int32_t gapX = 2, gapY = 2;

    /// Deletes every cell of the list.
    void FreeCells();
};

/// Number of 16-bit characters before the terminating zero.
int32_t WideStrLen(const uint16_t* text);

class CFontKV
{
public:
    CFontKV();
    virtual ~CFontKV();
    CFontKV(const CFontKV&) = delete;
    CFontKV& operator=(const CFontKV&) = delete;

    /// Back to the defaults (size 12, first 32, last 128, scale 1, margin
    /// 0.5, no glyphs, textures and FreeType face released); charset and
    /// antialias keep their values.
    void Clear();

    //------------------------------------------------------------------------
    // Making

    /// Fills the font from the FONT entry at `entry` of the game data. The
    /// page entry is read in place; the glyph records are copied (a glyph
    /// offset of 0 is left out). False when the entry, its texts, its page
    /// entry or a glyph does not lie inside the data.
    [[nodiscard]] bool LoadFromChunk(const GameDataView& data, uint32_t entry);
    /// The debug font: rows {x, y, width, height} of `table` for the
    /// characters first..last, on the texture `texture` (256x128).
    void CreateDebugFont(const uint8_t (*table)[4], int32_t first, int32_t last, int32_t texture);
    /// A font of a sprite's frames: frame i is the i-th character of the
    /// UTF-8 text; a space is added when none is given. No glyphs when the
    /// sprite does not exist.
    void CreateFromSprite(int32_t sprite, const char* characters, bool proportional, int32_t separation);
    /// A FreeType font from a font file (save folder first, then the game's
    /// folder), as font_add makes it. A font whose face cannot
    /// be set up has no glyphs.
    void LoadFromFile(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last);

    /// Releases the own texture (when 0 or more); -1 afterwards.
    void FreeTexture();
    /// FreeTexture, then, for a font that is neither a sprite font nor
    /// nameless, a texture made from the alpha map (graphics start). A
    /// FreeType font keeps its glyph-cache page.
    void InitTexture();

    //------------------------------------------------------------------------
    // Glyphs and measuring

    /// The glyph of a character, null when none. A FreeType glyph not in
    /// the cache is rendered first; its cell is stamped with the frame.
    FontGlyph* FindGlyph(uint32_t character);
    /// The glyph's shift, 0 without a glyph.
    int32_t CharWidth(uint32_t character);
    /// Sum of the shifts of the characters that have a glyph (unscaled).
    int32_t TextWidth(const uint16_t* text);
    /// The line height, whatever the text.
    int32_t TextHeight(const uint16_t* text) const;

    //------------------------------------------------------------------------
    // Drawing one line

    void DrawText(float x, float y, const uint16_t* text, uint32_t colour, float alpha);
    void DrawTextTransformed(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                             uint32_t colour, float alpha);
    /// c1..c4: top-left, top-right, bottom-right, bottom-left, running
    /// across the whole line.
    void DrawTextColour(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
    void DrawTextTransformedColour(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                                   uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    //------------------------------------------------------------------------
    // Accessors for the font built-ins

    const char* GetName() const { return faceName.c_str(); }
    int32_t GetSize() const { return size; }
    bool GetBold() const { return bold; }
    bool GetItalic() const { return italic; }
    int32_t GetFirst() const { return first; }
    int32_t GetLast() const { return last; }
    /// The page entry when the font has one (texture: -1), else the own
    /// texture id.
    int32_t GetTexture(TPE** entry) const;
    int32_t GetGlyphCount() const { return static_cast<int32_t>(glyphs.size()); }
    const FontGlyph* GetGlyphs() const { return glyphs.data(); }
    int32_t GetLineHeight() const { return lineHeight; }
    int32_t GetSprite() const { return sprite; }
    float GetScaleX() const { return scaleX; }
    float GetScaleY() const { return scaleY; }
    float GetMargin() const { return margin; }
    int32_t GetCharset() const { return charset; }
    int32_t GetAntialias() const { return antialias; }
    const TPE* GetPageEntry() const { return pageEntry; }
    const GlyphCache* GetGlyphCache() const { return glyphCache.get(); }

private:
    // FreeType side (Font_FreeType.cpp).
    void LoadFreeType();
    void GlyphCache_Init(int32_t width, int32_t height, FT_FaceRec_* face);
    GlyphCacheCell* RenderGlyph(FontGlyph* glyph, uint64_t frame);
    void ReleaseFreeType();

    // Drawing helpers.
    void DrawTextureLine(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                         uint32_t colour, float alpha);
    void DrawSpriteLine(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                        uint32_t colour, float alpha);
    void DrawColourLine(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                        bool transformed, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    std::string faceName;
    int32_t size = 12;
    bool bold = false, italic = false;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32, last = 128;
    int32_t sprite = -1;
    int32_t pageWidth = 0, pageHeight = 0;
    int32_t lineHeight = 0;
    std::vector<uint8_t> alphaMap;
    int32_t texture = -1;
    TPE* pageEntry = nullptr; // game data: not owned; debug font: ownEntry
    TPE ownEntry{};
    std::vector<FontGlyph> glyphs; // sorted by character
    float scaleX = 1.0f, scaleY = 1.0f;
    float margin = 0.5f;
    std::vector<uint8_t> fileData;
    std::unique_ptr<GlyphCache> glyphCache;
    std::vector<GlyphCacheCell*> cacheCells; // parallel to glyphs
};
