// Angles and rounding as the whole engine does them: every degree/radian
// conversion goes through the single-precision π, and every rounding to a
// whole number takes halves to the even neighbour (the default rounding
// mode), so that geometry, motion and the maths built-ins agree bit for bit.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// π in single precision: the one value every degree/radian conversion uses.
constexpr double PI_SINGLE = 3.1415927410125732;

/// Degrees to radians with PI_SINGLE, in double precision.
constexpr double Radians(double degrees)
{
    return degrees * PI_SINGLE / 180.0;
}

/// Radians to degrees with PI_SINGLE, in double precision.
constexpr double Degrees(double radians)
{
    return radians * 180.0 / PI_SINGLE;
}

/// Degrees to radians with PI_SINGLE, every operation in single precision.
constexpr float RadiansFloat(float degrees)
{
    return degrees * static_cast<float>(PI_SINGLE) / 180.0f;
}

/// Radians to degrees with PI_SINGLE, every operation in single precision.
constexpr float DegreesFloat(float radians)
{
    return radians * 180.0f / static_cast<float>(PI_SINGLE);
}

/// The nearest whole number, a half to the even one: std::nearbyint in the
/// default rounding mode, without a call. Adding and taking away 2^52 (2^23
/// in single precision) leaves the value rounded to a whole number; values
/// that large are whole already, and the sign is put back so that -0.3
/// gives -0 as nearbyint does.
inline double RoundHalfEven(double value)
{
    constexpr double WHOLE = 4503599627370496.0; // 2^52
    double magnitude = std::fabs(value);
    if (!(magnitude < WHOLE))
        return value;
    return std::copysign((magnitude + WHOLE) - WHOLE, value);
}

inline float RoundHalfEven(float value)
{
    constexpr float WHOLE = 8388608.0f; // 2^23
    float magnitude = std::fabs(value);
    if (!(magnitude < WHOLE))
        return value;
    return std::copysign((magnitude + WHOLE) - WHOLE, value);
}

/// Direction from (x1, y1) to (x2, y2) in degrees, [0, 360), in single
/// precision: 270 straight down the screen, 90 up, 0 for the same point.
/// The angle is taken in double precision and turned into single-precision
/// degrees. The point_direction built-in, the motion commands and the game
/// share it.
inline float PointDirection(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f)
            return 270.0f;
        if (dy < 0.0f)
            return 90.0f;
        return 0.0f;
    }
    auto radians = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    auto angle = static_cast<float>(Degrees(radians));
    return angle > 0.0f ? 360.0f - angle : -angle;
}

/// RoundHalfEven as a 32-bit integer; values outside the 32-bit range (NaN
/// included) give -2147483648. How scripts' integer arguments are rounded.
inline int32_t RoundToInt32(double value)
{
#if defined(__SSE2__)
    // cvtsd2si rounds in the current mode and answers -2147483648 for a
    // result that does not fit (NaN included): the rule itself.
    return _mm_cvtsd_si32(_mm_set_sd(value));
#else
    double rounded = RoundHalfEven(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
#endif
}

/// RoundHalfEven held to low .. high; NaN gives 0.
inline int32_t RoundClamped(double value, int32_t low, int32_t high)
{
    if (std::isnan(value))
        return 0;
    // Rounding keeps the order, so the ends can be tested first.
    if (value <= low)
        return low;
    if (value >= high)
        return high;
    return RoundToInt32(value);
}
