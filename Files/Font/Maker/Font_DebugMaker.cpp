// Makes the debug font at build time: renders the characters 32..136 of a
// free font (DejaVu Sans) into a 256x128 alpha image and writes the image
// and the glyph table ({x, y, width, height} per character) as a C++
// source file.
//
//     font_debug_maker FONT.ttf OUTPUT.cpp
//
// Four rows of the table are fixed (the space, "!", "#" and character 136);
// the other glyphs flow around them, row after row. Characters 127..136 are
// drawn as their Windows-1252 counterparts (127 as a house sign). A table
// that does not fit the image fails the build.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int IMAGE_WIDTH = 256;
constexpr int IMAGE_HEIGHT = 128;
constexpr int FIRST = 32;
constexpr int LAST = 136;
constexpr int PIXEL_SIZE = 11;
constexpr int BASELINE = 12;   // from a glyph's top
constexpr int MIN_HEIGHT = 13; // glyph heights are 13..15
constexpr int MAX_HEIGHT = 15;
constexpr int GAP = 1;
constexpr int FLOW_ROWS[] = {2, 19, 36, 53, 70, 87};

struct Box
{
    int x, y, width, height;
};

// The rows every debug font keeps.
const std::map<int, Box> FIXED = {
    {32, {255, 2, 7, 13}},
    {33, {7, 2, 7, 13}},
    {35, {24, 2, 12, 13}},
    {136, {134, 103, 13, 13}},
};

uint32_t CodePoint(int character)
{
    static constexpr uint32_t HIGH[] = {0x2302, 0x20AC, 0x2022, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6};
    return character >= 127 ? HIGH[character - 127] : static_cast<uint32_t>(character);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_debug_maker FONT.ttf OUTPUT.cpp\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, PIXEL_SIZE) != 0) {
        std::fprintf(stderr, "font_debug_maker: cannot open %s\n", argv[1]);
        return 1;
    }

    std::vector<uint8_t> image(IMAGE_WIDTH * IMAGE_HEIGHT, 0);
    std::vector<std::array<int, 4>> table;
    size_t row = 0;
    int flowX = 7;
    for (int character = FIRST; character <= LAST; ++character) {
        if (FT_Load_Char(face, CodePoint(character), FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "font_debug_maker: no glyph for character %d\n", character);
            return 1;
        }
        const FT_GlyphSlot slot = face->glyph;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        Box box{};
        const auto fixed = FIXED.find(character);
        if (fixed != FIXED.end()) {
            box = fixed->second;
            if (box.y == FLOW_ROWS[row]) {
                if (flowX > box.x) {
                    std::fprintf(stderr, "font_debug_maker: glyphs overrun the fixed one of %d\n", character);
                    return 1;
                }
                if (box.x + box.width <= IMAGE_WIDTH)
                    flowX = box.x + box.width + GAP;
            }
        } else {
            const int inkBottom = BASELINE - slot->bitmap_top + static_cast<int>(slot->bitmap.rows);
            box.width = advance + 1;
            box.height = inkBottom > MIN_HEIGHT ? (inkBottom < MAX_HEIGHT ? inkBottom : MAX_HEIGHT) : MIN_HEIGHT;
            if (flowX + box.width > IMAGE_WIDTH) {
                ++row;
                flowX = 1;
                if (row == std::size(FLOW_ROWS)) {
                    std::fprintf(stderr, "font_debug_maker: the glyphs do not fit the image\n");
                    return 1;
                }
            }
            box.x = flowX;
            box.y = FLOW_ROWS[row];
            flowX += box.width + GAP;
        }
        table.push_back({box.x, box.y, box.width, box.height});

        // The ink, centred across a box wider than the advance, clipped to
        // the box and the image.
        const int left = box.x + (box.width > advance ? (box.width - advance) / 2 : 0) + slot->bitmap_left;
        const int top = box.y + BASELINE - slot->bitmap_top;
        for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
            for (unsigned c = 0; c < slot->bitmap.width; ++c) {
                const int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
                if (x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height || x >= IMAGE_WIDTH ||
                    y >= IMAGE_HEIGHT)
                    continue;
                image[static_cast<size_t>(y * IMAGE_WIDTH + x)] = slot->bitmap.buffer[r * slot->bitmap.pitch + c];
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "font_debug_maker: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Made by font_debug_maker from the DejaVu Sans font; not edited by hand.\n");
    std::fprintf(out, "#include \"Files/Font/Maker/Font_DebugData.h\"\n\n");
    std::fprintf(out, "const uint8_t DebugFontAlpha[DEBUG_FONT_IMAGE_WIDTH * DEBUG_FONT_IMAGE_HEIGHT] = {\n");
    for (size_t i = 0; i < image.size(); ++i)
        std::fprintf(out, "%u,%s", image[i], i % 32 == 31 ? "\n" : "");
    std::fprintf(out, "};\n\nconst uint8_t DebugFontGlyphs[DEBUG_FONT_LAST - DEBUG_FONT_FIRST + 1][4] = {\n");
    for (const auto& entry : table)
        std::fprintf(out, "{%d, %d, %d, %d},\n", entry[0], entry[1], entry[2], entry[3]);
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
