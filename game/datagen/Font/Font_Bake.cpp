// The game's fonts, rendered with FreeType onto a page of their own.
//
// Every glyph is a full line-height cell (ascent + descent) with its ink set
// on the baseline, so all glyphs of a font are the same height and a line's
// height never depends on its text. A cell is as wide as the ink; the pen
// moves by the advance (`shift`) and the ink is drawn at the left bearing
// (`offset`, negative for glyphs that reach back over the pen). Glyphs are
// white with their coverage in alpha, as text is drawn in colour by
// blending, and lie in rows with one clear pixel around each, so filtering
// never picks up a neighbour.
#include "game/datagen/Datagen_Assets.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace datagen {

namespace {

constexpr int32_t PADDING = 1;
// Character 127 has no glyph of its own in the face; it shows the house
// sign, as in the engine's debug font.
constexpr uint32_t DELETE_CHARACTER = 127;
constexpr uint32_t HOUSE_SIGN = 0x2302;

[[noreturn]] void Fail(const FontSpec& spec, const char* why)
{
    std::fprintf(stderr, "brimbolt_datagen: font %s: %s\n", spec.name.c_str(), why);
    std::exit(1);
}

// One glyph as FreeType rendered it.
struct Rendered
{
    uint32_t character = 0;
    int32_t width = 0, rows = 0; // of the ink
    int32_t left = 0, top = 0;   // bearing and height of the ink above the baseline
    int32_t advance = 0;
    std::vector<uint8_t> coverage; // width * rows
};

class Face
{
public:
    Face(const FontSpec& spec)
    {
        if (FT_Init_FreeType(&m_library) != 0)
            Fail(spec, "FreeType does not start");
        if (FT_New_Face(m_library, spec.faceFile.c_str(), 0, &m_face) != 0)
            Fail(spec, ("cannot open the face " + spec.faceFile).c_str());
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(spec.pixelSize)) != 0)
            Fail(spec, "the face has no such size");
    }
    ~Face()
    {
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    int32_t Ascender() const { return static_cast<int32_t>((m_face->size->metrics.ascender + 63) >> 6); }
    int32_t Descender() const { return static_cast<int32_t>((-m_face->size->metrics.descender + 63) >> 6); }

    Rendered Render(const FontSpec& spec, uint32_t character)
    {
        const uint32_t code = character == DELETE_CHARACTER ? HOUSE_SIGN : character;
        if (FT_Load_Char(m_face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            Fail(spec, "a character does not render");
        const FT_GlyphSlot slot = m_face->glyph;
        Rendered glyph;
        glyph.character = character;
        glyph.width = static_cast<int32_t>(slot->bitmap.width);
        glyph.rows = static_cast<int32_t>(slot->bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        glyph.coverage.resize(static_cast<size_t>(glyph.width * glyph.rows));
        for (int32_t r = 0; r < glyph.rows; ++r)
            for (int32_t c = 0; c < glyph.width; ++c)
                glyph.coverage[static_cast<size_t>(r * glyph.width + c)] =
                    slot->bitmap.buffer[r * slot->bitmap.pitch + c];
        return glyph;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Cell width of a glyph: the ink's, and one empty column for a glyph without
// ink (the space), so every cell is a real rectangle of the page.
int32_t CellWidth(const Rendered& glyph)
{
    return std::max(glyph.width, 1);
}

// Rows of cells `pageWidth` wide: the page height it takes, and where each
// cell goes.
int32_t Shelve(const std::vector<Rendered>& glyphs, int32_t cellHeight, int32_t pageWidth,
               std::vector<std::pair<int32_t, int32_t>>* places)
{
    int32_t x = PADDING, y = PADDING;
    for (const Rendered& glyph : glyphs) {
        const int32_t width = CellWidth(glyph);
        if (x > PADDING && x + width + PADDING > pageWidth) {
            x = PADDING;
            y += cellHeight + PADDING;
        }
        if (places != nullptr)
            places->emplace_back(x, y);
        x += width + PADDING;
    }
    return y + cellHeight + PADDING;
}

// The checks a page must pass before it ships: each glyph on the page, all
// of one height, none overlapping another, and "#" (a line break in drawn
// text, but still a character of the font) with ink of its own.
void Check(const FontSpec& spec, const BakedFont& font)
{
    if (font.glyphs.size() != static_cast<size_t>(spec.last - spec.first + 1))
        Fail(spec, "the glyph count is not last - first + 1");
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const BakedGlyph& g = font.glyphs[i];
        if (g.x < 0 || g.y < 0 || g.width <= 0 || g.x + g.width > font.page.width || g.y + g.height > font.page.height)
            Fail(spec, "a glyph lies outside its page");
        if (g.height != font.glyphs[0].height)
            Fail(spec, "glyph heights differ");
        if (i > 0 && g.character <= font.glyphs[i - 1].character)
            Fail(spec, "the glyphs are not sorted by character");
        for (size_t j = 0; j < i; ++j) {
            const BakedGlyph& o = font.glyphs[j];
            if (g.x < o.x + o.width && o.x < g.x + g.width && g.y < o.y + o.height && o.y < g.y + g.height)
                Fail(spec, "two glyphs overlap on the page");
        }
    }
    const auto hash =
        std::find_if(font.glyphs.begin(), font.glyphs.end(), [](const BakedGlyph& g) { return g.character == '#'; });
    if (hash == font.glyphs.end())
        Fail(spec, "there is no glyph for \"#\"");
    int32_t ink = 0;
    for (int32_t y = hash->y; y < hash->y + hash->height; ++y)
        for (int32_t x = hash->x; x < hash->x + hash->width; ++x)
            ink += font.page.rgba[static_cast<size_t>((y * font.page.width + x) * 4 + 3)] > 0 ? 1 : 0;
    if (ink == 0)
        Fail(spec, "the glyph of \"#\" is blank");
}

} // namespace

bool Font_Bake(const FontSpec& spec, BakedFont& font)
{
    if (spec.first < 0 || spec.last < spec.first || spec.last > 0xFFFF || spec.pixelSize <= 0)
        Fail(spec, "the character range or size is out of bounds");

    Face face(spec);
    std::vector<Rendered> glyphs;
    // The cell reaches from the face's ascender to its descender, stretched
    // for any glyph whose ink goes beyond them, so no ink is ever cut.
    int32_t ascent = face.Ascender(), descent = face.Descender();
    for (int32_t c = spec.first; c <= spec.last; ++c) {
        glyphs.push_back(face.Render(spec, static_cast<uint32_t>(c)));
        ascent = std::max(ascent, glyphs.back().top);
        descent = std::max(descent, glyphs.back().rows - glyphs.back().top);
    }
    const int32_t cellHeight = ascent + descent;

    // The page width that gives the smallest page, trying widths from the
    // widest cell up to one row of all of them.
    int32_t widest = 0, oneRow = PADDING;
    for (const Rendered& glyph : glyphs) {
        widest = std::max(widest, CellWidth(glyph));
        oneRow += CellWidth(glyph) + PADDING;
    }
    int32_t bestWidth = oneRow;
    int64_t bestArea = std::numeric_limits<int64_t>::max();
    for (int32_t width = widest + 2 * PADDING; width <= oneRow; ++width) {
        const int64_t area = int64_t{width} * Shelve(glyphs, cellHeight, width, nullptr);
        if (area < bestArea) {
            bestArea = area;
            bestWidth = width;
        }
    }
    std::vector<std::pair<int32_t, int32_t>> places;
    const int32_t pageHeight = Shelve(glyphs, cellHeight, bestWidth, &places);
    if (bestWidth > std::numeric_limits<int16_t>::max() || pageHeight > std::numeric_limits<int16_t>::max())
        Fail(spec, "the page is too large for glyph records");

    // Clear pixels are white too, so filtering at the ink's edge never
    // darkens it.
    font.page.width = bestWidth;
    font.page.height = pageHeight;
    font.page.rgba.assign(static_cast<size_t>(bestWidth * pageHeight * 4), 255);
    for (size_t i = 3; i < font.page.rgba.size(); i += 4)
        font.page.rgba[i] = 0;
    font.glyphs.clear();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Rendered& glyph = glyphs[i];
        const auto [x, y] = places[i];
        const int32_t baselineRow = y + ascent - glyph.top;
        for (int32_t r = 0; r < glyph.rows; ++r)
            for (int32_t c = 0; c < glyph.width; ++c)
                font.page.rgba[static_cast<size_t>(((baselineRow + r) * bestWidth + x + c) * 4 + 3)] =
                    glyph.coverage[static_cast<size_t>(r * glyph.width + c)];
        BakedGlyph baked;
        baked.character = static_cast<uint16_t>(glyph.character);
        baked.x = static_cast<int16_t>(x);
        baked.y = static_cast<int16_t>(y);
        baked.width = static_cast<int16_t>(CellWidth(glyph));
        baked.height = static_cast<int16_t>(cellHeight);
        baked.shift = static_cast<int16_t>(glyph.advance);
        baked.offset = static_cast<int16_t>(glyph.width > 0 ? glyph.left : 0);
        font.glyphs.push_back(baked);
    }
    Check(spec, font);
    return true;
}

} // namespace datagen
