// Colour forms and their conversions. Scripts hold colours as 0xBBGGRR
// (red in the lowest byte); the device takes 0xAARRGGBB. The rounding and
// clamping here decide the exact colour of every pixel the drawing layers
// produce, so each conversion keeps its own rule. All are pure functions.
#pragma once

#include <cstdint>

/// Three bytes in memory order blue, green, red: read as a big-endian
/// 24-bit number they give the script colour.
struct ColourRGB
{
    uint8_t blue = 0, green = 0, red = 0;
};

/// Three bytes: hue (0..255 over 0..360 degrees), saturation and value
/// (0..255 over 0..1).
struct ColourHSV
{
    uint8_t hue = 0, saturation = 0, value = 0;
};

/// Script colour from its three channels (low 8 bits of each).
uint32_t GR_MakeColour(int32_t red, int32_t green, int32_t blue);
/// Alpha as a byte: clamped to 0..1, times 255, truncated (0.5 gives 127).
uint32_t GR_AlphaToByte(float alpha);
/// Device colour of a script colour (bits 24-31 ignored) with the alpha
/// byte of the real alpha (widened to double, times 255, truncated, then
/// clamped to 0..255).
uint32_t GR_ToARGB(uint32_t colour, float alpha);
/// Device colour of a script colour with an alpha byte.
uint32_t GR_ToARGBByte(uint32_t colour, uint32_t alphaByte);
/// A device colour with its alpha byte replaced.
uint32_t GR_SetAlphaByte(uint32_t colour, uint32_t alphaByte);
/// Swaps bytes 0 and 2 (device colour <-> script colour), keeping the rest.
uint32_t GR_SwapRedBlue(uint32_t colour);
/// Per-channel mix b x t + a x (1 - t) in double precision, rounded to
/// the nearest (ties to even), low 8 bits kept; bits 24-31 clear. The
/// amount is not clamped.
uint32_t GR_MergeColour(uint32_t a, uint32_t b, double t);
/// As GR_MergeColour, with 1 - t first rounded to single precision and the
/// mix written a x (1 - t) + b x t (merge_colour, text, particles).
uint32_t Colour_Merge(uint32_t a, uint32_t b, double t);

ColourRGB ColourRGB_Set(int32_t red, int32_t green, int32_t blue);
ColourHSV ColourHSV_Set(int32_t hue, int32_t saturation, int32_t value);
uint32_t ColourRGB_ToColour(const ColourRGB& rgb);
ColourHSV ColourRGB_ToHSV(const ColourRGB& rgb);
ColourRGB ColourHSV_ToRGB(const ColourHSV& hsv);
/// The script colour's three bytes as HSV.
ColourHSV Colour_ToHSV(uint32_t colour);
uint32_t ColourHSV_ToColour(const ColourHSV& hsv);

/// Pixel rows for saving: every fourth byte set to 255, or the first and
/// third byte of each 4-byte pixel exchanged (rows without gaps).
void GR_Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height);
void GR_Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height);
