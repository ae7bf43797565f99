#include "game/datagen/Datagen_Placeholder.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr int32_t SOUND_FREQUENCY = 22050;

struct Colour
{
    uint8_t r, g, b, a;
};

Image Blank(int32_t width, int32_t height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return image;
}

// Replaces the pixel, alpha included, instead of blending.
void Put(Image& image, int32_t x, int32_t y, Colour colour)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    uint8_t* pixel =
        image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
    pixel[3] = colour.a;
}

// A width or height of zero or less draws nothing, which callers with tiny images rely on.
void Fill(Image& image, int32_t left, int32_t top, int32_t width, int32_t height, Colour colour)
{
    for (int32_t y = top; y < top + height; y++)
        for (int32_t x = left; x < left + width; x++)
            Put(image, x, y, colour);
}

void Outline(Image& image, int32_t left, int32_t top, int32_t width, int32_t height, Colour colour)
{
    Fill(image, left, top, width, 1, colour);
    Fill(image, left, top + height - 1, width, 1, colour);
    Fill(image, left, top, 1, height, colour);
    Fill(image, left + width - 1, top, 1, height, colour);
}

/// A colour of its own for each index, spread around the hue circle.
Colour IndexColour(int32_t index)
{
    // Stepping by the golden ratio's fraction keeps neighbouring indexes far apart in hue. Index 0
    // gives (255, 80, 80); index 1 gives hue 3.708 and so (80, 131, 255).
    double hue = std::fmod(index * 0.618033988749895, 1.0) * 6.0;
    double f = hue - std::floor(hue);
    auto level = [](double v) { return static_cast<uint8_t>(80 + v * 175); };
    switch (static_cast<int32_t>(hue)) {
    case 0:
        return {level(1), level(f), level(0), 255};
    case 1:
        return {level(1 - f), level(1), level(0), 255};
    case 2:
        return {level(0), level(1), level(f), 255};
    case 3:
        return {level(0), level(1 - f), level(1), 255};
    case 4:
        return {level(f), level(0), level(1), 255};
    default:
        return {level(1), level(0), level(1 - f), 255};
    }
}

} // namespace

// The faint fill goes first, so that the opaque outline, the white cross at the origin and the
// progress bar stay visible over it.
void Placeholder_Sprite(const SpriteSpec& spec, std::vector<Image>& frames)
{
    Colour colour = IndexColour(spec.index);
    Colour fill{colour.r, colour.g, colour.b, 64};
    frames.clear();
    for (int32_t frame = 0; frame < spec.frames; frame++) {
        Image image = Blank(spec.width, spec.height);
        Fill(image, 0, 0, spec.width, spec.height, fill);
        Outline(image, 0, 0, spec.width, spec.height, colour);
        int32_t arm = std::max(2, std::min(spec.width, spec.height) / 8);
        Fill(image, spec.originX - arm, spec.originY, 2 * arm + 1, 1, Colour{255, 255, 255, 255});
        Fill(image, spec.originX, spec.originY - arm, 1, 2 * arm + 1, Colour{255, 255, 255, 255});
        // The bar grows with the frame number: at width 64 with 4 frames it is 15, 30, 45 and 60
        // pixels long, and the last one ends 2 pixels short of the right edge.
        int32_t bar = (spec.width - 4) * (frame + 1) / spec.frames;
        Fill(image, 2, spec.height - std::min(4, spec.height), bar, std::min(2, spec.height), colour);
        frames.push_back(std::move(image));
    }
}

// Keeps the frame count and size of the spec, with each frame fully transparent.
void Placeholder_Empty(const SpriteSpec& spec, std::vector<Image>& frames)
{
    frames.assign(static_cast<size_t>(spec.frames), Blank(spec.width, spec.height));
}

void Placeholder_Background(const BackgroundSpec& spec, Image& image)
{
    image = Blank(spec.width, spec.height);
    Fill(image, 0, 0, spec.width, spec.height, Colour{36, 36, 44, 255});
    for (int32_t y = 0; y < spec.height; y += 32)
        Fill(image, 0, y, spec.width, 1, Colour{60, 60, 72, 255});
    for (int32_t x = 0; x < spec.width; x += 32)
        Fill(image, x, 0, 1, spec.height, Colour{60, 60, 72, 255});
}

// Lays the characters first to last, both included, in rows of 16. At pixel size 20 a glyph is 12
// x 25 in a 14 x 27 cell, so glyph 17 lands at (15, 28).
void Placeholder_Font(const FontSpec& spec, BakedFont& font)
{
    int32_t cellWidth = std::max(3, spec.pixelSize * 3 / 5);
    int32_t cellHeight = std::max(4, spec.pixelSize * 5 / 4);
    int32_t count = spec.last - spec.first + 1;
    int32_t perRow = 16;
    // Rounds up, so a part-filled last row still gets its space: 95 characters take 6 rows.
    int32_t rows = (count + perRow - 1) / perRow;
    font.page = Blank(perRow * (cellWidth + 2), rows * (cellHeight + 2));
    font.glyphs.clear();
    for (int32_t i = 0; i < count; i++) {
        BakedGlyph glyph;
        glyph.character = static_cast<uint16_t>(spec.first + i);
        glyph.x = static_cast<int16_t>((i % perRow) * (cellWidth + 2) + 1);
        glyph.y = static_cast<int16_t>((i / perRow) * (cellHeight + 2) + 1);
        glyph.width = static_cast<int16_t>(cellWidth);
        glyph.height = static_cast<int16_t>(cellHeight);
        glyph.shift = static_cast<int16_t>(cellWidth + 1);
        glyph.offset = 0;
        // A space keeps its glyph and its advance but gets no box.
        if (glyph.character != ' ')
            Outline(font.page, glyph.x + 1, glyph.y + cellHeight / 5, cellWidth - 2, cellHeight * 3 / 5,
                    Colour{255, 255, 255, 255});
        font.glyphs.push_back(glyph);
    }
}

// A tenth of a second, 2205 samples, of a quiet 440 Hz tone. The linear fade brings it close to
// zero at the end, so it does not stop with a click.
void Placeholder_Sound(std::vector<int16_t>& samples, int32_t& frequency)
{
    frequency = SOUND_FREQUENCY;
    samples.resize(SOUND_FREQUENCY / 10);
    for (size_t i = 0; i < samples.size(); i++) {
        double fade = 1.0 - static_cast<double>(i) / static_cast<double>(samples.size());
        samples[i] = static_cast<int16_t>(
            std::lround(2000.0 * fade * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / SOUND_FREQUENCY)));
    }
}

void Silence(int32_t milliseconds, std::vector<int16_t>& samples, int32_t& frequency)
{
    frequency = SOUND_FREQUENCY;
    // Multiplies before dividing, so lengths below a second do not round to nothing: 250 ms gives
    // 5512 samples. The length must not be negative.
    samples.assign(static_cast<size_t>(SOUND_FREQUENCY) * static_cast<size_t>(milliseconds) / 1000, 0);
}

} // namespace datagen
