// Writing the FONT chunk: fonts with their glyph records and the texture-page
// entry their glyphs lie on, then FontCharMap, the 256 characters that
// font_add_sprite gives to a sprite's frames, as the chunk's last 512 bytes.
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace writer {

/// One glyph (16 bytes in the data): where it lies on the font's page entry
/// and how the pen moves.
struct FontGlyphRecord
{
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t shift = 0;  // pen advance
    int16_t offset = 0; // added to the pen where the glyph is drawn
};

struct FontRecord
{
    std::string name; // the name scripts use
    std::string face; // empty: no face name
    int32_t size = 12;
    bool bold = false, italic = false;
    uint16_t first = 32;
    uint8_t charset = 0;   // 0: not given
    int32_t antialias = 0; // -1: not given; else stored as antialias + 1
    int32_t last = 127;
    /// The index of its entry in the game's texture-page entries (-1: none).
    int32_t pageEntry = -1;
    float scaleX = 1.0f, scaleY = 1.0f;
    /// In the order written; the reader expects them sorted by character.
    std::vector<FontGlyphRecord> glyphs;
};

/// The game's map: characters 0..127 are their own index, 128..255 '?'.
std::array<uint16_t, 256> DefaultFontCharMap();

/// Writes the FONT chunk (an empty slot for each absent font), ending with
/// the character map; `pageEntries` are the labels of the texture-page
/// entries (WriteTexturePageEntries).
void WriteFonts(Container& container, const std::vector<std::optional<FontRecord>>& fonts,
                const std::vector<Label>& pageEntries, const std::array<uint16_t, 256>& charMap = DefaultFontCharMap());

} // namespace writer
