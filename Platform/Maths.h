// Angles and rounding as the whole engine does them: every degree/radian
// conversion goes through the single-precision π, and every rounding to a
// whole number takes halves to the even neighbour (the default rounding
// mode), so that geometry, motion and the maths built-ins agree bit for bit.
#pragma once

#include <cmath>
#include <cstdint>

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

/// The nearest whole number, a half to the even one.
inline double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

inline float RoundHalfEven(float value)
{
    return std::nearbyint(value);
}

/// RoundHalfEven as a 32-bit integer; values outside the 32-bit range (NaN
/// included) give -2147483648. How scripts' integer arguments are rounded.
inline int32_t RoundToInt32(double value)
{
    double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

/// RoundHalfEven held to low .. high; NaN gives 0.
inline int32_t RoundClamped(double value, int32_t low, int32_t high)
{
    if (std::isnan(value))
        return 0;
    double rounded = std::nearbyint(value);
    if (rounded <= low)
        return low;
    if (rounded >= high)
        return high;
    return static_cast<int32_t>(rounded);
}
