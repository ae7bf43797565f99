/*
 * Checks the engine's rounding and angle helpers against std::nearbyint, a table of edge values
 * and exact constants. The rounding test feeds one list of hand-picked and seeded random values
 * through both the double and the float overload and compares bit patterns. The integer test then
 * covers what happens when a rounded value does not fit its target range.
 */
#include "Platform/Maths.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Comparing bits tells 0.0 from -0.0, which == treats as equal; memcpy reads them without breaking
// the aliasing rules.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The rounding of the engine is nearbyint in the default mode, without the
// call: every value, sign of zero and not-a-number included.
TEST(Maths, RoundHalfEvenIsNearbyint)
{
    // nearbyint follows the current rounding mode, so in another mode the expected values
    // themselves would be wrong.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const double inf = std::numeric_limits<double>::infinity();
    // 0.49999999999999994 catches adding 0.5 and flooring, since that sum rounds up to 1.0.
    // 4503599627370495.5 is a tie just below 2^52, where doubles stop having fractions.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -0.5,
                                  -1.5,
                                  -2.5,
                                  0.3,
                                  -0.3,
                                  0.49999999999999994,
                                  4503599627370495.5,
                                  4503599627370496.0,
                                  9007199254740993.0,
                                  1e300,
                                  -1e300,
                                  inf,
                                  -inf,
                                  std::numeric_limits<double>::denorm_min(),
                                  2147483647.5,
                                  -2147483648.5,
                                  1e9 + 0.5};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; i++) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        // Random bit patterns are mostly huge or tiny, so this adds small fractions with many
        // exact ties: -3 shifted by 1 is -1.5, which rounds to -2.
        values.push_back(
            std::ldexp(static_cast<double>(random() % 1000000) - 500000.0, -static_cast<int>(random() % 8)));
    }
    for (double value : values) {
        double expected = std::nearbyint(value);
        double rounded = RoundHalfEven(value);
        // A not-a-number can have many bit patterns, so only its kind is compared.
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(rounded));
        else
            EXPECT_EQ(Bits(rounded), Bits(expected)) << value;
        auto single = static_cast<float>(value);
        float roundedSingle = RoundHalfEven(single);
        if (std::isnan(single))
            EXPECT_TRUE(std::isnan(roundedSingle));
        else
            EXPECT_EQ(Bits(roundedSingle), Bits(std::nearbyint(single))) << single;
    }
}

TEST(Maths, RoundingToIntegers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double value;
        // INT32_MIN also stands for not-a-number and for values out of range on either side, so
        // 1e20 gives it too.
        int32_t toInt32;
        int32_t clamped; // to -2147483647 .. 2147483646
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 2},
        {-2.5, -2, -2},
        {-0.7, -1, -1},
        {2147483646.6, 2147483647, 2147483646},
        {2147483647.4, 2147483647, 2147483646},
        {2147483647.5, INT32_MIN, 2147483646}, // rounds to 2^31, which does not fit
        {-2147483648.5, INT32_MIN, -2147483647},
        {-2147483648.6, INT32_MIN, -2147483647},
        {-2147483647.4, -2147483647, -2147483647},
        {1e20, INT32_MIN, 2147483646},
        {-1e20, INT32_MIN, -2147483647},
        {nan, INT32_MIN, 0},
        {std::numeric_limits<double>::infinity(), INT32_MIN, 2147483646},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundToInt32(c.value), c.toInt32) << c.value;
        // Clamping acts on the rounded value: 2147483646.6 rounds to 2147483647 and is then cut to
        // 2147483646. Not-a-number gives 0.
        EXPECT_EQ(RoundClamped(c.value, -2147483647, 2147483646), c.clamped) << c.value;
    }
    EXPECT_EQ(RoundClamped(7.5, 0, 100), 8);
    EXPECT_EQ(RoundClamped(-3.0, 0, 100), 0);
    EXPECT_EQ(RoundClamped(100.4, 0, 100), 100);
}

TEST(Maths, DegreesAndRadiansUseTheSinglePrecisionPi)
{
    EXPECT_EQ(PI_SINGLE, static_cast<double>(static_cast<float>(3.14159265358979323846)));
    EXPECT_EQ(Radians(180.0), PI_SINGLE);
    EXPECT_EQ(Degrees(PI_SINGLE), 180.0);
    // The comparison is exact, so a formula that rounds differently in its last bit may fail here.
    EXPECT_EQ(Radians(90.0), 90.0 * PI_SINGLE / 180.0);
}

} // namespace
