// The debug font's image and glyph table, made at build time from DejaVu
// Sans (Files/Font/Maker): a 256x128 alpha image and one row {x, y, width,
// height} per character 32..136, heights 13 to 15.
#pragma once

#include <cstdint>

constexpr int32_t DEBUG_FONT_IMAGE_WIDTH = 256;
constexpr int32_t DEBUG_FONT_IMAGE_HEIGHT = 128;
constexpr int32_t DEBUG_FONT_FIRST = 32;
constexpr int32_t DEBUG_FONT_LAST = 136;

/// Alpha of each pixel, rows top first (the pixels are white).
extern const uint8_t DebugFontAlpha[DEBUG_FONT_IMAGE_WIDTH * DEBUG_FONT_IMAGE_HEIGHT];
/// {x, y, width, height} of characters 32..136 in order.
extern const uint8_t DebugFontGlyphs[DEBUG_FONT_LAST - DEBUG_FONT_FIRST + 1][4];
