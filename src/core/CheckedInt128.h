#pragma once

#include "Rational.h"

#include <cstdint>
#include <numeric>

namespace brevicue
{

/** 128-bit integer steps that never wrap: an overflow throws RationalOverflow, which the exact
    code reports as inputs outside the exact range. */
inline Int128 checkedMultiply (Int128 a, Int128 b)
{
    Int128 result;
    if (__builtin_mul_overflow (a, b, &result))
        throw RationalOverflow();
    return result;
}

inline Int128 checkedAdd (Int128 a, Int128 b)
{
    Int128 result;
    if (__builtin_add_overflow (a, b, &result))
        throw RationalOverflow();
    return result;
}

/** Rounds the quotient towards minus infinity, for either sign of the divisor (b != 0). */
inline Int128 floorDivide (Int128 a, Int128 b) noexcept
{
    const auto quotient = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? quotient - 1 : quotient;
}

/** Greatest common divisor of two values that are not negative. */
inline Int128 greatestCommonDivisorOfNonNegatives (Int128 a, Int128 b)
{
    // Most values fit in 64 bits, where division is many times cheaper than in 128.
    constexpr auto largest64 = static_cast<Int128> (UINT64_MAX);
    if (a <= largest64 && b <= largest64)
        return static_cast<Int128> (
            std::gcd (static_cast<std::uint64_t> (a), static_cast<std::uint64_t> (b)));
    while (b != 0)
    {
        const auto rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

} // namespace brevicue
