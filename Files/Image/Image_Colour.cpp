// Colour conversions.
#include "Files/Image/Image_Colour.h"

#include <cmath>
#include <utility>

namespace {

// A real as a whole number, truncated toward zero and clamped to 0..255
// (NaN gives 0).
uint32_t TruncToByte(double value)
{
    // The negated form also catches NaN, for which any comparison is false; `value <= 0.0` would
    // let it through to the cast, where its result is undefined.
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<uint32_t>(value);
}

// The low 8 bits of a real rounded to the nearest whole number, ties to
// even; a value no integer holds gives 0.
uint32_t RoundLow8(double value)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The bound lies just under 2^63 (about 9.22e18), so the cast below stays within int64_t; NaN
    // and the infinities fail the test too.
    if (!(std::fabs(rounded) < 9.0e18))
        return 0;
    // Wraps where TruncToByte clamps: 256 gives 0 and -1 gives 255.
    return static_cast<uint32_t>(static_cast<int64_t>(rounded)) & 0xFF;
}

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

uint32_t Size(int32_t width, int32_t height)
{
    // A side of zero or less gives 0, so the pixel loops below do nothing.
    return width > 0 && height > 0 ? static_cast<uint32_t>(width) * static_cast<uint32_t>(height) : 0;
}

} // namespace

uint32_t GR_MakeColour(int32_t red, int32_t green, int32_t blue)
{
    return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
           ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}

uint32_t GR_AlphaToByte(float alpha)
{
    float a = alpha;
    // NaN passes this test unchanged and is caught by the negated one below, which turns it into
    // 0. Both limits apply before the product, so it stays within 0..255.
    if (a > 1.0f)
        a = 1.0f;
    if (!(a > 0.0f))
        a = 0.0f;
    return static_cast<uint32_t>(a * 255.0f);
}

uint32_t GR_ToARGB(uint32_t colour, float alpha)
{
    // TruncToByte bounds the product, so the alpha needs no clamp first: 2.0 gives 510 and then
    // 255, while a negative alpha or NaN gives 0.
    return GR_ToARGBByte(colour, TruncToByte(static_cast<double>(alpha) * 255.0));
}

uint32_t GR_ToARGBByte(uint32_t colour, uint32_t alphaByte)
{
    // Red and blue trade places and green stays: 0x0000FF with alpha 0x80 becomes 0x80FF0000. The
    // shift drops alpha bits above the low eight.
    return (alphaByte << 24) | (Channel(colour, 0) << 16) | (colour & 0xFF00) | Channel(colour, 16);
}

uint32_t GR_SetAlphaByte(uint32_t colour, uint32_t alphaByte)
{
    return (alphaByte << 24) | (colour & 0xFFFFFF);
}

uint32_t GR_SwapRedBlue(uint32_t colour)
{
    // Its own inverse: 0x80112233 becomes 0x80332211, and a second call restores it.
    return (colour & 0xFF00FF00) | (Channel(colour, 0) << 16) | Channel(colour, 16);
}

uint32_t GR_MergeColour(uint32_t a, uint32_t b, double t)
{
    const double rest = 1.0 - t;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Channels 0 and 255 at 0.5 give 127.5, which rounds to 128. With t = 2, channels 100 and
        // 200 give 300, kept as 44; without the mask it would spill into the next channel.
        const double mixed = Channel(b, shift) * t + Channel(a, shift) * rest;
        result |= RoundLow8(mixed) << shift;
    }
    return result;
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, double t)
{
    // The single-precision step can change a result: for channels 15 and 0 at t = 0.1 the rest is
    // slightly under 0.9, so the mix falls just short of 13.5 and gives 13, where GR_MergeColour
    // gives 14.
    const auto rest = static_cast<double>(static_cast<float>(1.0 - t));
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double mixed = Channel(a, shift) * rest + Channel(b, shift) * t;
        result |= RoundLow8(mixed) << shift;
    }
    return result;
}

ColourRGB ColourRGB_Set(int32_t red, int32_t green, int32_t blue)
{
    // The initialisers follow the struct's member order, blue first. Each cast keeps the low 8
    // bits.
    return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)};
}

ColourHSV ColourHSV_Set(int32_t hue, int32_t saturation, int32_t value)
{
    // Nothing is clamped: a hue of 300 is stored as 44.
    return {static_cast<uint8_t>(hue), static_cast<uint8_t>(saturation), static_cast<uint8_t>(value)};
}

uint32_t ColourRGB_ToColour(const ColourRGB& rgb)
{
    return static_cast<uint32_t>(rgb.red) | (static_cast<uint32_t>(rgb.green) << 8) |
           (static_cast<uint32_t>(rgb.blue) << 16);
}

ColourHSV ColourRGB_ToHSV(const ColourRGB& rgb)
{
    const auto r = static_cast<float>(rgb.red / 255.0);
    const auto g = static_cast<float>(rgb.green / 255.0);
    const auto b = static_cast<float>(rgb.blue / 255.0);
    // Red wins a tie for the largest, then green.
    float max = r;
    if (g > max)
        max = g;
    if (b > max)
        max = b;
    float min = r;
    if (g < min)
        min = g;
    if (b < min)
        min = b;
    const float v = max;
    const float delta = max - min;
    float s = 0.0f;
    float h = 0.0f;
    // Black would divide by zero here. A grey has delta 0, so its saturation is 0 and the hue
    // division below is skipped; both keep hue 0.
    if (max != 0.0f) {
        s = static_cast<float>(static_cast<double>(delta) / max);
        if (s != 0.0f) {
            double hue = 0.0;
            // The exact comparison holds because max is a copy of one of the three. Magenta (255,
            // 0, 255) takes this branch with -60 degrees, which the wrap below makes 300, stored
            // as 213.
            if (r == max)
                hue = (static_cast<double>(g) - b) * 60.0 / delta;
            else if (g == max)
                hue = (static_cast<double>(b) - r) * 60.0 / delta + 120.0;
            else
                hue = (static_cast<double>(r) - g) * 60.0 / delta + 240.0;
            h = static_cast<float>(hue);
            if (h < 0.0f)
                h = static_cast<float>(h + 360.0);
        }
    }
    ColourHSV hsv;
    // Adding a half makes the truncation round to nearest; a full value gives 255.5, which clamps
    // to 255.
    hsv.value = static_cast<uint8_t>(TruncToByte(v * 255.0 + 0.5));
    hsv.saturation = static_cast<uint8_t>(TruncToByte(s * 255.0 + 0.5));
    hsv.hue = static_cast<uint8_t>(TruncToByte(h * 255.0 / 360.0 + 0.5));
    return hsv;
}

ColourRGB ColourHSV_ToRGB(const ColourHSV& hsv)
{
    // Hue 255 is a full turn, so it becomes red like hue 0. Left at 360 it would reach the default
    // case below with f = 0 and come out magenta.
    auto h = static_cast<float>(hsv.hue * 360.0 / 255.0);
    if (h == 360.0f)
        h = 0.0f;
    const auto s = static_cast<float>(hsv.saturation / 255.0);
    const auto v = static_cast<float>(hsv.value / 255.0);
    float r = v, g = v, b = v;
    if (s != 0.0f) {
        const auto sector = static_cast<float>(h / 60.0);
        // The turn has six sectors of 60 degrees, and f is the position within one. In each, one
        // channel stays at v, one at the low level p, and the third falls (q) or rises (t). Hue 43
        // at full saturation and value has i = 1 and f about 0.012, giving red 252, green 255,
        // blue 0; yellow, which ColourRGB_ToHSV stores as hue 43, therefore does not come back
        // exactly.
        const auto i = static_cast<int32_t>(sector);
        const float f = sector - static_cast<float>(i);
        const auto p = static_cast<float>((1.0 - s) * v);
        const auto q = static_cast<float>((1.0 - static_cast<double>(f) * s) * v);
        const auto t = static_cast<float>((1.0 - (1.0 - f) * static_cast<double>(s)) * v);
        switch (i) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    ColourRGB rgb;
    rgb.red = static_cast<uint8_t>(TruncToByte(r * 255.0 + 0.5));
    rgb.green = static_cast<uint8_t>(TruncToByte(g * 255.0 + 0.5));
    rgb.blue = static_cast<uint8_t>(TruncToByte(b * 255.0 + 0.5));
    return rgb;
}

ColourHSV Colour_ToHSV(uint32_t colour)
{
    return ColourRGB_ToHSV(ColourRGB_Set(static_cast<int32_t>(Channel(colour, 0)),
                                         static_cast<int32_t>(Channel(colour, 8)),
                                         static_cast<int32_t>(Channel(colour, 16))));
}

uint32_t ColourHSV_ToColour(const ColourHSV& hsv)
{
    return ColourRGB_ToColour(ColourHSV_ToRGB(hsv));
}

void GR_Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr)
        return;
    // The index is widened before the multiplication, so with a 64-bit size_t the byte offset does
    // not wrap in 32 bits.
    for (uint32_t i = 0, n = Size(width, height); i < n; ++i)
        pixels[4 * static_cast<size_t>(i) + 3] = 255;
}

void GR_Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr)
        return;
    for (uint32_t i = 0, n = Size(width, height); i < n; ++i)
        std::swap(pixels[4 * static_cast<size_t>(i)], pixels[4 * static_cast<size_t>(i) + 2]);
}
