/*
 * Writes each font as fixed fields, a glyph offset table and the glyphs, then the character map
 * after the last font.
 */
#include "Files/Runner/Writer/Writer_Font.h"

#include "Files/Runner/Writer/Writer_Texture.h"

namespace writer {

std::array<uint16_t, 256> DefaultFontCharMap()
{
    std::array<uint16_t, 256> map{};
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<uint16_t>(i < 128 ? i : '?');
    return map;
}

void WriteFonts(Container& container, const std::vector<std::optional<FontRecord>>& fonts,
                const std::vector<Label>& pageEntries, const std::array<uint16_t, 256>& charMap)
{
    ChunkBody& body = container.Chunk("FONT");
    WriteTable(container, body, fonts, [&](const FontRecord& font) {
        body.String(font.name);
        body.StringOrNull(font.face);
        body.I32(font.size);
        body.U32(font.bold ? 1 : 0);
        body.U32(font.italic ? 1 : 0);
        // Shifted up by one so that 0 can mean "not given": -1 gives 0, 0 gives 1. The mask makes
        // 255 wrap to 0.
        const uint32_t antialias = font.antialias < 0 ? 0u : static_cast<uint32_t>(font.antialias + 1) & 0xFF;
        // First character 32, charset 0 and antialias 0 pack to 0x01000020.
        body.U32(font.first | (static_cast<uint32_t>(font.charset) << 16) | (antialias << 24));
        body.I32(font.last);
        WritePageEntryRef(body, pageEntries, font.pageEntry);
        body.F32(font.scaleX);
        body.F32(font.scaleY);
        // Glyphs have no empty slots, so labels are made directly instead of through WriteTable.
        std::vector<Label> glyphs;
        for (size_t i = 0; i < font.glyphs.size(); ++i)
            glyphs.push_back(container.NewLabel());
        body.RefList(glyphs);
        for (size_t i = 0; i < font.glyphs.size(); ++i) {
            const FontGlyphRecord& glyph = font.glyphs[i];
            body.Bind(glyphs[i]);
            body.I16(static_cast<int16_t>(glyph.character));
            body.I16(glyph.x);
            body.I16(glyph.y);
            body.I16(glyph.width);
            body.I16(glyph.height);
            body.I16(glyph.shift);
            body.I16(glyph.offset);
            body.I16(0); // no kerning pairs
        }
    });
    // Written even without fonts. All earlier fields add multiples of 4 bytes, so Finish pads
    // nothing after the map.
    for (uint16_t character : charMap)
        body.I16(static_cast<int16_t>(character));
}

} // namespace writer
