// Colour conversions: the exact values of the conversion tables.
#include "Files/Image/Image_Colour.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Colour, ScriptToDeviceWithTheAlphaRules)
{
    struct Case
    {
        uint32_t colour;
        float alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x0000FF, 0.5f, 0x7FFF0000},                                  // 127.5 truncated
        {0x0000FF, 2.0f, 0xFFFF0000},                                  // clamped high
        {0x0000FF, -1.0f, 0x00FF0000},                                 // clamped low
        {0x0000FF, 1.0f, 0xFFFF0000},  {0xFF123456, 1.0f, 0xFF563412}, // bits 24-31 of the input ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(GR_ToARGB(c.colour, c.alpha), c.expected) << std::hex << c.colour << " " << c.alpha;
    EXPECT_EQ(GR_MakeColour(255, 128, 0), 0x0080FFu);
    EXPECT_EQ(GR_MakeColour(0x1FF, -1, 0x100), 0x00FFFFu) << "low 8 bits of each";
    EXPECT_EQ(GR_ToARGBByte(0x0080FF, 255), 0xFFFF8000u);
    EXPECT_EQ(GR_SetAlphaByte(0xFF102030, 0x40), 0x40102030u);
    EXPECT_EQ(GR_AlphaToByte(0.5f), 127u);
    EXPECT_EQ(GR_AlphaToByte(7.0f), 255u);
    EXPECT_EQ(GR_AlphaToByte(-0.1f), 0u);
}

TEST(Colour, MergesRoundTiesToEvenAndKeepLowBits)
{
    // 127.5 rounds to the even 128; the top byte stays clear.
    EXPECT_EQ(Colour_Merge(0x000000, 0x0000FF, 0.5), 0x000080u);
    EXPECT_EQ(GR_MergeColour(0xFF000000, 0xFF0000FF, 0.5), 0x000080u);
    // 0.5 x 1 + 0.5 x 2 = 1.5 rounds to 2; 0.5 x 3 = 1.5 too.
    EXPECT_EQ(GR_MergeColour(0x000001, 0x000002, 0.5) & 0xFF, 2u);
    EXPECT_EQ(GR_MergeColour(0x000000, 0x000003, 0.5) & 0xFF, 2u);
    EXPECT_EQ(GR_MergeColour(0x000000, 0x000005, 0.5) & 0xFF, 2u) << "2.5 rounds to the even 2";
    // An amount outside 0..1: 0 and 200 with amount 2 give 400, kept as 144.
    EXPECT_EQ(GR_MergeColour(0x000000, 0x0000C8, 2.0), 144u);
    EXPECT_EQ(Colour_Merge(0x000000, 0x0000C8, 2.0), 144u);
    EXPECT_EQ(Colour_Merge(0x102030, 0x102030, 0.3), 0x102030u);
}

TEST(Colour, HsvOfTheEdgeColours)
{
    struct Case
    {
        uint32_t colour;
        int hue, saturation, value;
    };
    const Case cases[] = {
        {0xFFFFFF, 0, 0, 255},     {0x000000, 0, 0, 0},       {0x00FF00, 85, 255, 255}, // 120 degrees: 85.5 truncated
        {0xFF0000, 170, 255, 255},                                                      // pure blue
        {0x0000FF, 0, 255, 255},                                                        // pure red
        {0x808080, 0, 0, 128},     {0xFF00FF, 213, 255, 255},                           // magenta: 300 degrees
    };
    for (const Case& c : cases) {
        const ColourHSV hsv = Colour_ToHSV(c.colour);
        EXPECT_EQ(hsv.hue, c.hue) << std::hex << c.colour;
        EXPECT_EQ(hsv.saturation, c.saturation) << std::hex << c.colour;
        EXPECT_EQ(hsv.value, c.value) << std::hex << c.colour;
    }
}

TEST(Colour, HsvBackToColour)
{
    // 360 degrees wraps to 0: pure red.
    EXPECT_EQ(ColourHSV_ToColour(ColourHSV_Set(255, 255, 255)), 0x0000FFu);
    // Saturation 0 is grey whatever the hue.
    for (int hue : {0, 37, 200, 255})
        EXPECT_EQ(ColourHSV_ToColour(ColourHSV_Set(hue, 0, 0x5A)), 0x5A5A5Au);
    EXPECT_EQ(ColourHSV_ToColour(ColourHSV_Set(85, 255, 255)), 0x00FF00u);
    EXPECT_EQ(ColourHSV_ToColour(ColourHSV_Set(170, 255, 255)), 0xFF0000u);
    // ColourRGB holds blue, green, red in memory order.
    const ColourRGB rgb = ColourRGB_Set(0x11, 0x22, 0x33);
    EXPECT_EQ(rgb.blue, 0x33);
    EXPECT_EQ(ColourRGB_ToColour(rgb), 0x332211u);
}

TEST(Colour, PixelRowsForSaving)
{
    uint8_t pixels[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    GR_Pixels_SwapRedBlue(pixels, 2, 1);
    GR_Pixels_SetOpaque(pixels, 2, 1);
    const uint8_t expected[8] = {3, 2, 1, 255, 7, 6, 5, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pixels[i], expected[i]) << i;
}

} // namespace
