// The font class: loading from the game data, the debug font, sprite fonts,
// glyph lookup, measuring and the four drawing forms. The FreeType side is
// in Font_FreeType.cpp.
#include "Files/Font/Font_Class.h"

#include "Files/Code/Code_Utf8.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float ANGLE_BOUND = 0.001f;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr uint16_t SPACE = 32;

} // namespace

int32_t WideStrLen(const uint16_t* text)
{
    int32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

CFontKV::CFontKV()
{
    Clear();
}

CFontKV::~CFontKV()
{
    Clear();
}

// Brings the font back to an empty state; the loading and making methods below start with it, so
// one object can be filled again. Pointers that FindGlyph gave out are dead afterwards.
void CFontKV::Clear()
{
    faceName.clear();
    size = 12;
    bold = italic = false;
    first = 32;
    last = 128;
    scaleX = scaleY = 1.0f;
    margin = 0.5f;
    sprite = -1;
    // FreeType reads a face opened from memory straight out of the caller's buffer, so its objects
    // must go before fileData is emptied.
    ReleaseFreeType();
    fileData.clear();
    // clear() alone keeps the capacity, and the bytes of a whole font file would stay allocated.
    fileData.shrink_to_fit();
    FreeTexture();
    alphaMap.clear();
    lineHeight = 0;
    // A script may hold the handle of the font's own entry: it dies here.
    TPE_ReleaseHandle(&ownEntry);
    pageEntry = nullptr;
    pageWidth = pageHeight = 0;
    glyphs.clear();
}

//----------------------------------------------------------------------------
// Making

bool CFontKV::LoadFromChunk(const GameDataView& data, uint32_t entry)
{
    // A false answer can leave the font half filled, glyphs included, so the caller must not draw
    // with it. The glyph records are kept in stored order, and FindGlyph depends on that order
    // being ascending.
    Clear();
    GameDataReader record = GameDataReader::Record(data, entry);
    const char* face = record.String(FONT_ENTRY_FACE);
    size = record.I32(FONT_ENTRY_SIZE);
    bold = record.I32(FONT_ENTRY_BOLD) != 0;
    italic = record.I32(FONT_ENTRY_ITALIC) != 0;
    // One word packs three values: the low 16 bits are the first character, the next 8 the
    // charset, the top 8 the antialias level plus one. 0x03010020 gives first 32, charset 1 and
    // antialias 2; a zero byte leaves its field unchanged.
    const uint32_t range = record.U32(FONT_ENTRY_RANGE);
    first = static_cast<int32_t>(range & 0xFFFF);
    if (((range >> 16) & 0xFF) != 0)
        charset = static_cast<int32_t>((range >> 16) & 0xFF);
    if ((range >> 24) != 0)
        antialias = static_cast<int32_t>(range >> 24) - 1;
    last = record.I32(FONT_ENTRY_LAST);
    const uint32_t entryOffset = record.U32(FONT_ENTRY_PAGE_ENTRY);
    scaleX = record.F32(FONT_ENTRY_SCALE_X);
    scaleY = record.F32(FONT_ENTRY_SCALE_Y);
    const uint32_t count = record.List(FONT_ENTRY_GLYPHS);
    if (record.Failed())
        return false;
    if (entryOffset != 0) {
        uint8_t* at = data.At(entryOffset, sizeof(TPE));
        if (at == nullptr)
            return false;
        pageEntry = TPE_At(at);
        pageWidth = pageEntry->Get(TPE::W);
        pageHeight = pageEntry->Get(TPE::H);
    }
    faceName = face != nullptr ? face : "";

    glyphs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The list starts with its 4-byte count and 4-byte offsets follow, so the third glyph (i =
        // 2) has its offset 12 bytes in.
        const uint32_t offset = record.U32(FONT_ENTRY_GLYPHS + 4 + 4 * static_cast<size_t>(i));
        // NOTE: a glyph offset of 0 names no record: it is left out rather
        // than kept as a hole that every lookup would have to step around.
        if (offset == 0)
            continue;
        GameDataReader glyph(data, offset, FONT_GLYPH_SIZE);
        FontGlyph g;
        g.character = static_cast<uint16_t>(glyph.I16(0));
        g.x = glyph.I16(2);
        g.y = glyph.I16(4);
        g.width = glyph.I16(6);
        g.height = glyph.I16(8);
        g.shift = glyph.I16(10);
        g.offset = glyph.I16(12);
        g.kerningCount = static_cast<uint16_t>(glyph.I16(14));
        if (glyph.Failed() || record.Failed())
            return false;
        glyphs.push_back(g);
        lineHeight = std::max<int32_t>(lineHeight, g.height);
    }
    return true;
}

void CFontKV::CreateDebugFont(const uint8_t (*table)[4], int32_t firstCharacter, int32_t lastCharacter,
                              int32_t textureId)
{
    Clear();
    faceName = "debug";
    size = 10;
    charset = 0;
    antialias = 3;
    margin = 0.5f;
    first = firstCharacter;
    last = lastCharacter;
    glyphs.clear();
    // The table needs a row for each character of the range, in order, holding x, y, width and
    // height. Going upwards also gives FindGlyph its sorted list.
    for (int32_t character = firstCharacter; character <= lastCharacter; ++character) {
        const uint8_t* row = table[character - firstCharacter];
        FontGlyph g;
        g.character = static_cast<uint16_t>(character);
        g.x = row[0];
        g.y = row[1];
        g.width = row[2];
        g.height = row[3];
        g.shift = g.width;
        g.offset = 0;
        glyphs.push_back(g);
        lineHeight = std::max<int32_t>(lineHeight, g.height);
    }
    // The values follow the order of TPE::Field. The entry covers the whole 256 by 128 texture, so
    // glyph positions are texture positions; the font's own texture field stays -1, so FreeTexture
    // does not free textureId.
    const int32_t fields[TPE::FIELD_COUNT] = {0, 0, 256, 128, 0, 0, 256, 128, 256, 128, textureId};
    for (int field = 0; field < TPE::FIELD_COUNT; ++field)
        ownEntry.Set(static_cast<TPE::Field>(field), fields[field]);
    // pageEntry now points into this same object, so the font must stay at its address while it is
    // in use.
    pageEntry = &ownEntry;
    pageWidth = 256;
    pageHeight = 128;
}

// Pairs the j-th character with the j-th sprite frame. A glyph's width holds that frame number,
// not a width in pixels, and the drawing code hands it to the sprite. A missing sprite leaves the
// font empty.
void CFontKV::CreateFromSprite(int32_t spriteIndex, const char* characters, bool proportional, int32_t separation)
{
    Clear();
    CSprite* source = Sprite_Get(spriteIndex);
    if (source == nullptr)
        return;
    sprite = spriteIndex;
    std::vector<uint16_t> codes;
    bool hasSpace = false;
    for (const char* cursor = characters != nullptr ? characters : ""; *cursor != 0;) {
        const auto code = static_cast<uint16_t>(Utf8_Decode(&cursor));
        hasSpace = hasSpace || code == SPACE;
        codes.push_back(code);
    }
    // Characters without a frame and frames without a character are dropped: "ABC" with 5 frames
    // gives 3 glyphs, plus one for the space added below.
    int32_t n = std::min<int32_t>(static_cast<int32_t>(codes.size()), source->frameCount);
    const int32_t frames = n;
    if (!hasSpace) {
        codes.resize(static_cast<size_t>(n));
        codes.push_back(SPACE);
        ++n;
    }
    int32_t widest = -999;
    for (int32_t j = 0; j < n; ++j) {
        int32_t left = 0, right = source->width;
        if (proportional && j < frames) {
            const BitmapBounds bounds = source->GetFrameBounds(j);
            left = bounds.left;
            right = bounds.right;
        }
        FontGlyph g;
        g.character = codes[static_cast<size_t>(j)];
        g.width = static_cast<int16_t>(j);
        g.height = static_cast<int16_t>(source->height);
        // Bounds 3 to 11 with a separation of 2 give a shift of 10 and an offset of -3, which
        // pulls the drawn part of the frame to the pen.
        g.shift = static_cast<int16_t>(separation + right - left);
        g.offset = static_cast<int16_t>(-left);
        if (g.character != SPACE)
            widest = std::max<int32_t>(widest, g.shift);
        glyphs.push_back(g);
    }
    // The added space is still the last glyph here and takes the widest shift of the others; after
    // the sort its place would be unknown.
    if (!hasSpace)
        glyphs.back().shift = static_cast<int16_t>(widest);
    lineHeight = source->height;
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    first = glyphs.empty() ? 0 : glyphs.front().character;
    last = first + static_cast<int32_t>(glyphs.size());
}

void CFontKV::FreeTexture()
{
    if (texture >= 0)
        GR_Texture_Free(texture);
    texture = -1;
    // A FreeType font's texture is its glyph-cache page: the cache no
    // longer writes into it.
    if (glyphCache != nullptr) {
        glyphCache->record = nullptr;
        glyphCache->textureId = -1;
    }
}

void CFontKV::InitTexture()
{
    // NOTE: a FreeType font keeps its glyph-cache page; only the fonts that
    // draw from an alpha map get a texture made here.
    if (glyphCache != nullptr)
        return;
    FreeTexture();
    if (sprite < 0 && !faceName.empty())
        texture = GR_Texture_CreateFromAlpha8(pageWidth, pageHeight, alphaMap.empty() ? nullptr : alphaMap.data());
}

int32_t CFontKV::GetTexture(TPE** entry) const
{
    *entry = pageEntry;
    // The caller must look at the entry first: with a page entry the answer is -1, which does not
    // mean that there is nothing to draw.
    return pageEntry != nullptr ? -1 : texture;
}

//----------------------------------------------------------------------------
// Glyphs and measuring

FontGlyph* CFontKV::FindGlyph(uint32_t character)
{
    // Binary search over lo up to but not including hi. The pointer answered goes into glyphs and
    // dies when the list is refilled.
    size_t lo = 0, hi = glyphs.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (glyphs[mid].character < character) {
            lo = mid + 1;
        } else if (glyphs[mid].character > character) {
            hi = mid;
        } else {
            FontGlyph* glyph = &glyphs[mid];
            // cacheCells runs parallel to glyphs. A position of -1, -1 marks a glyph without
            // pixels on the cache page, so it is rendered on first use; measuring passes here too,
            // so it can render as well. The frame stamp records the cell's latest use.
            if (glyphCache != nullptr && mid < cacheCells.size()) {
                const uint64_t frame = GR_Batch_FrameNumber();
                if (glyph->x == -1 && glyph->y == -1)
                    cacheCells[mid] = RenderGlyph(glyph, frame);
                if (cacheCells[mid] != nullptr)
                    cacheCells[mid]->frame = frame;
            }
            return glyph;
        }
    }
    return nullptr;
}

int32_t CFontKV::CharWidth(uint32_t character)
{
    const FontGlyph* glyph = FindGlyph(character);
    // An unknown character has no width, and the drawing loops skip it without moving the pen, so
    // measured and drawn lengths agree at scale 1.
    return glyph != nullptr ? glyph->shift : 0;
}

// Adds unscaled shifts up to the closing 0. Line breaks get no special treatment: the text is
// taken as one line.
int32_t CFontKV::TextWidth(const uint16_t* text)
{
    int32_t width = 0;
    if (text != nullptr)
        for (; *text != 0; ++text)
            width += CharWidth(*text);
    return width;
}

int32_t CFontKV::TextHeight(const uint16_t* /*text*/) const
{
    return lineHeight;
}

//----------------------------------------------------------------------------
// Drawing

void CFontKV::DrawText(float x, float y, const uint16_t* text, uint32_t colour, float alpha)
{
    if (sprite >= 0)
        DrawSpriteLine(x, y, text, scaleX, scaleY, 0.0f, colour, alpha);
    else
        DrawTextureLine(x, y, text, scaleX, scaleY, 0.0f, colour, alpha);
}

// The given scales replace the font's own scaleX and scaleY rather than multiply them.
void CFontKV::DrawTextTransformed(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                                  uint32_t colour, float alpha)
{
    if (sprite >= 0)
        DrawSpriteLine(x, y, text, xScale, yScale, angle, colour, alpha);
    else
        DrawTextureLine(x, y, text, xScale, yScale, angle, colour, alpha);
}

// c1 to c4 are the colours at the top left, top right, bottom right and bottom left of the whole
// line, not of each glyph.
void CFontKV::DrawTextColour(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                             float alpha)
{
    DrawColourLine(x, y, text, scaleX, scaleY, 0.0f, false, c1, c2, c3, c4, alpha);
}

void CFontKV::DrawTextTransformedColour(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    DrawColourLine(x, y, text, xScale, yScale, angle, true, c1, c2, c3, c4, alpha);
}

void CFontKV::DrawTextureLine(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                              uint32_t colour, float alpha)
{
    if (text == nullptr || *text == 0)
        return;
    TextureEntry* slot =
        pageEntry != nullptr ? GR_Texture_InUse(pageEntry->Get(TPE::TEXTURE)) : GR_Texture_InUse(texture);
    if (slot == nullptr)
        return;
    const uint32_t argb = GR_ToARGB(colour, alpha);
    const uint32_t corner[4] = {GR_CornerColour(argb, 0), GR_CornerColour(argb, 1), GR_CornerColour(argb, 2),
                                GR_CornerColour(argb, 3)};
    const bool rotated = std::fabs(angle) >= ANGLE_BOUND;
    const float a = angle * DEGREES_TO_RADIANS;
    const float s = rotated ? std::sin(a) : 0.0f, c = rotated ? std::cos(a) : 1.0f;
    const float p = margin;
    const float entryX = pageEntry != nullptr ? pageEntry->Get(TPE::X) : 0.0f;
    const float entryY = pageEntry != nullptr ? pageEntry->Get(TPE::Y) : 0.0f;
    const float z = Render.Render3DSettings.depth;

    for (; *text != 0; ++text) {
        // The look-up can render the glyph and give it its position, so x and y are read only
        // after it.
        const FontGlyph* g = FindGlyph(*text);
        if (g == nullptr)
            continue;
        // NOTE: a FreeType glyph that no cell could take (a page too small
        // for one cell) has no pixels to draw.
        if (glyphCache != nullptr && g->x == -1 && g->y == -1) {
            // The pen moves on all the same, so the following glyphs keep their places.
            x += c * xScale * g->shift;
            y -= s * xScale * g->shift;
            continue;
        }
        auto* v = static_cast<VertexPosColourUV*>(
            GR_Batch_Reserve(GFX_PT_TRIANGLELIST, slot->record, VERTEX_POS_COLOUR_UV, 6));
        if (v == nullptr)
            return;
        float u0, v0, u1, v1;
        if (pageEntry != nullptr) {
            // Glyph positions count from the entry's corner on the page. With entry x 100, glyph x
            // 10, width 8 and margin 0.5, the columns run from 109.5 to 118.5 before texelWidth
            // turns them into texture coordinates.
            u0 = (entryX + g->x - p) * slot->texelWidth;
            u1 = (entryX + g->x + g->width + p) * slot->texelWidth;
            v0 = (entryY + g->y - p) * slot->texelHeight;
            v1 = (entryY + g->y + g->height + p) * slot->texelHeight;
        } else {
            u0 = g->x * slot->texelWidth;
            u1 = (g->x + g->width) * slot->texelWidth;
            v0 = g->y * slot->texelHeight;
            v1 = (g->y + g->height) * slot->texelHeight;
        }
        float px[4], py[4];
        if (!rotated) {
            // With x 50, offset 1, width 8, scale 2 and margin 0.5 the quad runs from 51.5 to
            // 68.5: the margin is not scaled.
            const float left = x + g->offset * xScale - p, right = x + g->offset * xScale + g->width * xScale + p;
            const float top = y - p, bottom = y + g->height * yScale + p;
            px[0] = left, py[0] = top;
            px[1] = right, py[1] = top;
            px[2] = right, py[2] = bottom;
            px[3] = left, py[3] = bottom;
        } else {
            // Screen y grows downwards, so along the line is (c, -s) and down the glyph is (s, c):
            // a positive angle turns the text anticlockwise.
            const float ox = x + c * xScale * g->offset, oy = y - s * xScale * g->offset;
            const float w = g->width * xScale, h = g->height * yScale;
            px[0] = ox - p, py[0] = oy - p;
            px[1] = ox + c * w - p, py[1] = oy - s * w - p;
            px[2] = ox + c * w + s * h + p, py[2] = oy - s * w + c * h + p;
            px[3] = ox + s * h + p, py[3] = oy + c * h + p;
        }
        const VertexPosColourUV tl{px[0], py[0], z, corner[0], u0, v0};
        const VertexPosColourUV tr{px[1], py[1], z, corner[1], u1, v0};
        const VertexPosColourUV br{px[2], py[2], z, corner[2], u1, v1};
        const VertexPosColourUV bl{px[3], py[3], z, corner[3], u0, v1};
        v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
        // At 90 degrees with shift 10 and scale 1, x stays and y drops by 10, so the line climbs
        // the screen.
        x += c * xScale * g->shift;
        y -= s * xScale * g->shift;
    }
}

void CFontKV::DrawSpriteLine(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                             uint32_t colour, float alpha)
{
    CSprite* source = Sprite_Get(sprite);
    if (text == nullptr || source == nullptr)
        return;
    const bool rotated = std::fabs(angle) >= ANGLE_BOUND;
    const float a = angle * DEGREES_TO_RADIANS;
    const float s = rotated ? std::sin(a) : 0.0f, c = rotated ? std::cos(a) : 1.0f;
    for (; *text != 0; ++text) {
        const FontGlyph* g = FindGlyph(*text);
        if (g == nullptr)
            continue;
        // A space only moves the pen, even when the sprite has a frame for it.
        if (*text != SPACE) {
            const float ox = x + c * xScale * g->offset, oy = y - s * xScale * g->offset;
            source->SpriteDraw(g->width, ox, oy, xScale, yScale, rotated ? angle : 0.0f, colour, alpha);
        }
        x += c * xScale * g->shift;
        y -= s * xScale * g->shift;
    }
}

void CFontKV::DrawColourLine(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                             bool transformed, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    if (text == nullptr || *text == 0)
        return;
    CSprite* source = sprite >= 0 ? Sprite_Get(sprite) : nullptr;
    if (sprite >= 0 && source == nullptr)
        return;
    // Both this sum and the running count use unscaled shifts, so the scale does not affect the
    // colour run.
    const double total = TextWidth(text);
    const float a = angle * DEGREES_TO_RADIANS;
    // The flag decides here, not ANGLE_BOUND, so even a tiny angle turns the line.
    const float s = transformed ? std::sin(a) : 0.0f, c = transformed ? std::cos(a) : 1.0f;
    // The plain form of a font with its own texture draws at scale 1 with
    // unscaled offsets and shifts.
    const bool ownTexture = sprite < 0 && pageEntry == nullptr;
    const float sx = ownTexture && !transformed ? 1.0f : xScale, sy = ownTexture && !transformed ? 1.0f : yScale;
    int32_t before = 0;
    for (; *text != 0; ++text) {
        const FontGlyph* g = FindGlyph(*text);
        if (g == nullptr)
            continue;
        // Shifts of 10 and 30 make a total of 40: the first glyph runs from 0 to 0.25, the second
        // from 0.25 to 1, so neighbours meet in the same colour. A total of 0 would divide by
        // zero, so the fraction is 0 throughout.
        const double from = total != 0.0 ? before / total : 0.0;
        const double to = total != 0.0 ? (before + g->shift) / total : 0.0;
        before += g->shift;
        const uint32_t topLeft = Colour_Merge(c1, c2, from), topRight = Colour_Merge(c1, c2, to);
        const uint32_t bottomRight = Colour_Merge(c4, c3, to), bottomLeft = Colour_Merge(c4, c3, from);
        const float ox = x + c * sx * g->offset, oy = y - s * sx * g->offset;
        if (source != nullptr) {
            // The sprite routine is given the angle in degrees, the texture routines below in
            // radians.
            if (*text != SPACE)
                source->DrawGeneral(g->width, 0.0f, 0.0f, static_cast<float>(source->width),
                                    static_cast<float>(source->height), ox, oy, sx, sy, angle, topLeft, topRight,
                                    bottomRight, bottomLeft, alpha);
        } else if (pageEntry != nullptr) {
            GR_TPE_DrawGeneral(pageEntry, g->x, g->y, g->width, g->height, ox, oy, sx, sy, transformed ? a : 0.0f,
                               topLeft, topRight, bottomRight, bottomLeft, alpha);
        } else if (texture >= 0 && !(glyphCache != nullptr && g->x == -1 && g->y == -1)) {
            GR_Texture_DrawGeneral(texture, g->x, g->y, g->width, g->height, ox, oy, sx, sy, transformed ? a : 0.0f,
                                   topLeft, topRight, bottomRight, bottomLeft, alpha);
        }
        // Reached for glyphs that drew nothing too, so the pen stays in step with the running
        // width.
        x += c * sx * g->shift;
        y -= s * sx * g->shift;
    }
}
