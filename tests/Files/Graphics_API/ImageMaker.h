// Images made in the tests by the libraries themselves (libpng, libjpeg,
// giflib), for the decoders to read.
#pragma once

#include <cstdint>
#include <vector>

namespace imagemaker {

struct PngSpec
{
    int width = 1, height = 1;
    int colourType = 6; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<uint8_t> rows;    // packed rows as libpng takes them
    std::vector<uint8_t> palette; // r, g, b triples
    std::vector<uint8_t> alphas;  // tRNS entries of a palette image
    bool interlaced = false;
};
PngSpec Spec(int width, int height, int colourType, int bitDepth, std::vector<uint8_t> rows,
             std::vector<uint8_t> palette = {}, std::vector<uint8_t> alphas = {});
std::vector<uint8_t> Png(const PngSpec& spec);
/// An 8-bit RGBA PNG of 0xAARRGGBB pixels.
std::vector<uint8_t> PngRgba(int width, int height, const std::vector<uint32_t>& pixels);

/// A baseline JPEG of 1 (grey) or 3 (RGB) components at best quality.
std::vector<uint8_t> Jpeg(int width, int height, int components, const std::vector<uint8_t>& samples);

struct GifSpec
{
    int screenWidth = 1, screenHeight = 1;
    int left = 0, top = 0, width = 1, height = 1; // the first image
    std::vector<uint8_t> globalMap;               // r, g, b triples (a power of two of them)
    std::vector<uint8_t> localMap;
    std::vector<uint8_t> indexes;
    int transparent = -1;
};
std::vector<uint8_t> Gif(const GifSpec& spec);

/// Decodes a PNG with libpng into 8-bit RGBA rows (false when it cannot).
bool ReadPngRgba(const std::vector<uint8_t>& file, int* width, int* height, std::vector<uint8_t>* rgba);

} // namespace imagemaker
