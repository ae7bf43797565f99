// FreeType fonts: the face set up from a font file, the glyph records made
// from every character the face maps, and the glyph-cache page their
// pixels are rendered into when first drawn or measured. FreeType lengths
// are 26.6 fixed point; "rounded" is (value + 63) >> 6.
#include "Files/Font/Font_Class.h"

#include "Files/Code/Code_Console.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t CACHE_SIDE_START = 512;
constexpr int32_t CACHE_MIN_CELLS = 20;
// Used in two ways: LoadFreeType adds it to the estimated cell size, GlyphCache_Init takes it off
// each page side before counting cells.
constexpr int32_t CACHE_BORDER = 4;

// Adding 63 before the shift rounds up to a whole pixel: 64 gives 1, 65 gives 2.
int32_t Rounded(FT_Pos value)
{
    return static_cast<int32_t>((value + 63) >> 6);
}

// Clears a rectangle of a 32-bit CPU copy to white at alpha 0.
void ClearToWhite(CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (record == nullptr || record->pixels == nullptr)
        return;
    const int32_t pitch = record->Width() * 4;
    // Clipping to the record keeps the writes inside the copy: x 500 and width 20 on a 512-wide
    // record clear columns 500 to 511.
    const int32_t right = std::min(x + width, record->Width()), bottom = std::min(y + height, record->Height());
    for (int32_t row = std::max(y, 0); row < bottom; ++row) {
        uint8_t* pixel = record->pixels + static_cast<size_t>(row) * pitch + static_cast<size_t>(std::max(x, 0)) * 4;
        for (int32_t column = std::max(x, 0); column < right; ++column, pixel += 4) {
            // RenderGlyph later writes nothing but the alpha byte, so a glyph's colour bytes must
            // already be white here.
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = 0;
        }
    }
}

// The alpha of pixel `column` of a bitmap row, by pixel mode; -1 for a
// mode that is not copied.
int32_t PixelAlpha(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t column)
{
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        // Eight pixels share a byte, leftmost in the highest bit: column 10 tests mask 0x20 of
        // byte 1.
        return (row[column >> 3] & (0x80 >> (column & 7))) != 0 ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2:
        return ((row[column >> 2] >> (6 - 2 * (column & 3))) & 3) * 63;
    case FT_PIXEL_MODE_GRAY4:
        return ((row[column >> 1] >> (4 - 4 * (column & 1))) & 15) * 7;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        return row[column];
    default:
        return -1;
    }
}

} // namespace

void GlyphCache::FreeCells()
{
    for (GlyphCacheCell* cell = head; cell != nullptr;) {
        // The link is read before the cell that holds it is deleted. The glyphs the cells point to
        // belong to the font and stay.
        GlyphCacheCell* next = cell->next;
        delete cell;
        cell = next;
    }
    head = tail = nullptr;
}

// GlyphCache has no destructor that frees its cells or its face, so both must go before the reset.
// A font without a cache returns at once, which also makes a second call harmless.
void CFontKV::ReleaseFreeType()
{
    if (glyphCache == nullptr)
        return;
    if (glyphCache->face != nullptr)
        FT_Done_Face(glyphCache->face);
    glyphCache->FreeCells();
    // The page is the font's own texture: FreeTexture lets it go.
    glyphCache.reset();
    // These pointers refer to the cells just deleted.
    cacheCells.clear();
    cacheCells.shrink_to_fit();
}

void CFontKV::LoadFromFile(const char* file, int32_t pointSize, bool isBold, bool isItalic, int32_t firstCharacter,
                           int32_t lastCharacter)
{
    Clear();
    faceName = file != nullptr ? file : "";
    size = pointSize;
    bold = isBold;
    italic = isItalic;
    first = std::max(firstCharacter, 0);
    last = std::min(lastCharacter, 255);
    charset = 0;
    antialias = 3;
    LoadFreeType();
    // The texture is still -1 when LoadFreeType returned early or no page texture could be made.
    if (texture == -1)
        InitTexture();
}

void CFontKV::LoadFreeType()
{
    const std::string path = FindReadPath(faceName.c_str(), PATH_ROOM_SMALL);
    int32_t length = 0;
    uint8_t* block = path.empty() ? nullptr : LoadWholeFile(path, &length);
    if (block == nullptr) {
        DebugConsole->Output("FreeType :: unable to find font file %s\n", faceName.c_str());
        return;
    }
    // FreeType does not copy a memory face's data, so fileData must stay unchanged until
    // FT_Done_Face. The loaded block itself can go once copied.
    fileData.assign(block, block + length);
    FreeMemory(block);

    FT_Face face = nullptr;
    FT_Error error =
        FT_New_Memory_Face(Font_FreeTypeLibrary(), fileData.data(), static_cast<FT_Long>(fileData.size()), 0, &face);
    if (error != 0) {
        DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error,
                             faceName.c_str());
        return;
    }
    // The size is 26.6 fixed point, and a resolution of 0 means 72 dpi, so a point is a pixel:
    // size 12 passes 768 and gives 12 pixels per em.
    error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0);
    if (error != 0) {
        DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
        FT_Done_Face(face);
        return;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error,
                             error);
        FT_Done_Face(face);
        return;
    }

    // Starts at 1 for the space record added below, which exists even when the face maps no space.
    // An index of 0 ends the walk over the character map.
    size_t count = 1;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
        ++count;
    glyphs.clear();
    glyphs.reserve(count);

    // Its x and y stay 0 instead of -1, so this record is not marked as waiting for a cell.
    FontGlyph space;
    space.character = 32;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), 0) == 0)
        space.shift = static_cast<int16_t>(Rounded(face->glyph->advance.x));
    glyphs.push_back(space);

    const FT_Size_Metrics& metrics = face->size->metrics;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        FontGlyph g;
        g.character = static_cast<uint16_t>(code & 0xFFFF);
        g.x = g.y = -1;
        if (FT_Load_Glyph(face, index, 0) == 0) {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            g.width = static_cast<int16_t>(Rounded(m.width));
            // Measured from the top of the line to the bottom of the glyph, so it includes the
            // blank rows above. With ascender 768, bearing 576 and height 640 the sum is 832, or
            // 13 pixels: 3 blank rows and 10 of glyph.
            g.height = static_cast<int16_t>(Rounded(m.height - m.horiBearingY + metrics.ascender));
            g.shift = static_cast<int16_t>(Rounded(face->glyph->advance.x));
            g.offset = static_cast<int16_t>(Rounded(m.horiBearingX));
        }
        glyphs.push_back(g);
    }
    // Lookup needs the records in character order. Being stable, the sort keeps the space added
    // first ahead of a space the face maps itself.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    lineHeight = Rounded(metrics.height);

    // The page holds at least 20 cells of the estimated size.
    // NOTE: it never grows past the device's largest texture, whose record
    // the cells are written into.
    const int64_t area = static_cast<int64_t>(Rounded(metrics.height) + CACHE_BORDER) *
                         static_cast<int64_t>(Rounded(metrics.max_advance) + CACHE_BORDER);
    const int32_t largest = GR_D3D_MaxTextureSize();
    int32_t side = CACHE_SIDE_START;
    // A rounded height and advance of 196 make an area of 40000. A side of 512 holds 6 such cells,
    // so it doubles to 1024, which holds 26 and ends the loop if the device allows that size. The
    // area test also prevents a division by zero.
    while (area > 0 && static_cast<int64_t>(side) * side / area < CACHE_MIN_CELLS && side * 2 <= largest)
        side *= 2;
    // From here the cache owns the face, and ReleaseFreeType closes it; the failure paths above
    // had to do so themselves. The glyphs vector must not reallocate from now on, because cells
    // keep pointers into it.
    GlyphCache_Init(side, side, face);
    cacheCells.assign(glyphs.size(), nullptr);
    texture = glyphCache->textureId;
    margin = 0.0f;
}

void CFontKV::GlyphCache_Init(int32_t width, int32_t height, FT_FaceRec_* face)
{
    glyphCache = std::make_unique<GlyphCache>();
    GlyphCache& cache = *glyphCache;
    cache.face = face;
    cache.pageWidth = width;
    cache.pageHeight = height;
    cache.textureId = GR_Texture_Create(width, height, false);
    cache.record = GR_Texture_GetRecord(cache.textureId);
    (void)GR_D3D_KeepCpuCopy(cache.record); // glyphs are drawn into it, a cell at a time
    ClearToWhite(cache.record, 0, 0, width, height);
    if (cache.record != nullptr)
        (void)GR_D3D_UpdateTextureRect(cache.record, 0, 0, width, height);

    const FT_Size_Metrics& metrics = face->size->metrics;
    cache.cellWidth = std::max(Rounded(metrics.max_advance), 1);
    cache.cellHeight = std::max(Rounded(metrics.height), 1);
    const int32_t across = (width - CACHE_BORDER) / (cache.cellWidth + cache.gapX);
    const int32_t down = (height - CACHE_BORDER) / (cache.cellHeight + cache.gapY);
    // On a 512 page, cells of 20 by 24 give 508 / 22 = 23 across and 508 / 26 = 19 down, 437 in
    // all. A cell too large for the page gives 0, an empty list, and RenderGlyph then returns
    // null.
    cache.cellCount = std::max(across, 0) * std::max(down, 0);
    int32_t x = 2, y = 2;
    for (int32_t i = 0; i < cache.cellCount; ++i) {
        auto* cell = new GlyphCacheCell;
        cell->x = x;
        cell->y = y;
        cell->previous = cache.tail;
        if (cache.tail != nullptr)
            cache.tail->next = cell;
        else
            cache.head = cell;
        cache.tail = cell;
        x += cache.cellWidth + cache.gapX;
        // Wraps before a cell would cross the right edge: with width 20, x 486 still fits on a 512
        // page, while 508 starts a new row.
        if (x > width - cache.cellWidth) {
            x = 2;
            y += cache.cellHeight + cache.gapY;
        }
    }
}

// Takes the tail cell, evicts its glyph if it has one, draws the new glyph into the CPU copy and
// uploads that one cell. The cell's frame is not written here, so it keeps its old stamp until the
// caller sets it. Needs an existing glyphCache.
GlyphCacheCell* CFontKV::RenderGlyph(FontGlyph* glyph, uint64_t frame)
{
    GlyphCache& cache = *glyphCache;
    GlyphCacheCell* cell = cache.tail;
    if (cell == nullptr)
        return nullptr;
    // The tail goes to the head.
    if (cell != cache.head) {
        cache.tail = cell->previous;
        cache.tail->next = nullptr;
        cell->previous = nullptr;
        cell->next = cache.head;
        cache.head->previous = cell;
        cache.head = cell;
    }
    if (cell->glyph != nullptr) {
        // Text queued this frame is drawn before the cell's pixels change.
        if (cell->frame == frame)
            GraphicsFlush();
        // Marks the evicted glyph as out of the cache, so its next use renders it again instead of
        // showing the new owner's pixels.
        cell->glyph->x = -1;
        cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);
    ClearToWhite(cache.record, cell->x, cell->y, cache.cellWidth, cache.cellHeight);

    FT_Face face = cache.face;
    if (cache.record != nullptr && cache.record->pixels != nullptr &&
        FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->character), 0) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // The distance from line top to glyph top, matching the blank rows counted in the record's
        // height: (768 - 576) rounds to 3.
        const int32_t top = cell->y + Rounded(face->size->metrics.ascender - face->glyph->metrics.horiBearingY);
        const int32_t pitch = cache.record->Width() * 4;
        for (uint32_t r = 0; r < bitmap.rows; ++r) {
            const int32_t row = top + static_cast<int32_t>(r);
            // Rows outside the cell are dropped, so a tall glyph cannot overwrite its neighbours.
            if (row < cell->y || row >= cell->y + cache.cellHeight || row >= cache.record->Height())
                continue;
            // The signed cast matters because FreeType's pitch is negative for bitmaps stored
            // bottom-up.
            const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            uint8_t* target = cache.record->pixels + static_cast<size_t>(row) * pitch;
            for (uint32_t column = 0; column < bitmap.width && static_cast<int32_t>(column) < cache.cellWidth;
                 ++column) {
                const int32_t alpha = PixelAlpha(bitmap, source, column);
                if (alpha < 0)
                    break;
                // The bitmap starts at the cell's left edge; the left bearing is kept in the
                // glyph's offset instead.
                target[(static_cast<size_t>(cell->x) + column) * 4 + 3] = static_cast<uint8_t>(alpha);
            }
        }
    }
    // Also runs when the glyph could not be loaded or rendered. The glyph keeps its cell position
    // then, so it counts as cached and shows nothing.
    if (cache.record != nullptr)
        (void)GR_D3D_UpdateTextureRect(cache.record, cell->x, cell->y, cache.cellWidth, cache.cellHeight);
    return cell;
}
