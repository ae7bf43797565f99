// What the game-data builder asks of the content makers: sprite frames and
// backgrounds drawn by code, sounds synthesised, fonts rendered. Each maker
// answers false for a name it has no recipe for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

/// An RGBA image, 8 bits a channel, straight (not premultiplied) alpha,
/// rows from the top.
struct Image
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba; // width * height * 4
};

/// A sprite's row of the sprite table, as far as the art needs it.
struct SpriteSpec
{
    int32_t index = 0;
    std::string name;
    int32_t width = 1, height = 1;
    int32_t originX = 0, originY = 0;
    int32_t frames = 1;
};

/// Draws every frame of `spec` at its size: `frames` gets spec.frames
/// images of spec.width x spec.height.
bool Art_DrawSprite(const SpriteSpec& spec, std::vector<Image>& frames);

struct BackgroundSpec
{
    int32_t index = 0;
    std::string name;
    int32_t width = 1, height = 1;
};

/// Draws a background at its size.
bool Art_DrawBackground(const BackgroundSpec& spec, Image& image);

struct SoundSpec
{
    int32_t index = 0;
    std::string name;
};

/// Synthesises a sound: 16-bit mono samples at `frequency` samples a second.
bool Synth_MakeSound(const SoundSpec& spec, std::vector<int16_t>& samples, int32_t& frequency);

struct FontSpec
{
    int32_t index = 0;
    std::string name;     // the name scripts use (fnt_...)
    std::string faceFile; // the TrueType file to render
    std::string faceName; // the face name the font record carries
    int32_t pixelSize = 12;
    bool bold = false;
    int32_t first = 32, last = 127;
};

/// One glyph of a rendered font: where it lies on the font's page and how
/// the pen moves (the FONT chunk's glyph record).
struct BakedGlyph
{
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t shift = 0;  // pen advance
    int16_t offset = 0; // added to the pen where the glyph is drawn
};

struct BakedFont
{
    Image page;                     // the glyphs, white with coverage in alpha
    std::vector<BakedGlyph> glyphs; // first .. last, sorted by character
};

/// Renders `spec`'s characters onto one page of their own.
bool Font_Bake(const FontSpec& spec, BakedFont& font);

} // namespace datagen
