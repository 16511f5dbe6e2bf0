/*
 * Converts between numbers and text, and narrows doubles and wide sums to int without overflow.
 * The readers scan by hand, stop at the first character that does not fit and ignore the rest;
 * values too large for the type end at its limit instead of failing. std::to_chars and
 * std::from_chars keep the locale's decimal sign out of the text.
 */
#include "NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace brevicue::numberText
{

juce::String formatFixed (double value, int decimals)
{
    constexpr int maxDecimals = 20;
    // The largest double has 309 integer digits; add the sign, the point and the decimals.
    std::array<char, 312 + maxDecimals> buffer {};

    if (! std::isfinite (value) || value == 0.0)
        value = 0.0; // no "inf"; a negative zero is no negative value (a tiny negative one keeps its "-")

    // The clamp upholds the buffer size: sign, 309 digits, point and 20 decimals make 331
    // characters, within the 332 reserved. to_chars writes no terminating zero, so the length
    // comes from `ptr`.
    const auto written = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value,
                                        std::chars_format::fixed, std::clamp (decimals, 0, maxDecimals));
    return juce::String (buffer.data(), static_cast<size_t> (written.ptr - buffer.data()));
}

juce::String formatWhole (double wholeNumber)
{
    return formatFixed (wholeNumber, 0);
}

int readSaturatedInt (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // One more than the largest int, so "-2147483648" keeps its full magnitude; without the sign,
    // the final clamp brings it down to 2147483647. Capping at each digit keeps the product inside
    // 64 bits however long the run is.
    constexpr auto limit = static_cast<std::int64_t> (std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;

    for (; p.isDigit(); ++p)
        magnitude = std::min (limit, magnitude * 10 + (*p - '0'));

    const auto value = negative ? -magnitude : magnitude;
    return static_cast<int> (
        std::clamp<std::int64_t> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double readDecimal (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    std::string number;

    // from_chars accepts a leading minus but no plus, so a plus is skipped and not copied.
    if (*p == '-' || *p == '+')
    {
        if (*p == '-')
            number += '-';

        ++p;
    }

    auto hasDigits = false;
    auto hasSeparator = false;

    for (;; ++p)
    {
        const auto character = *p;

        if (character >= '0' && character <= '9')
        {
            number += static_cast<char> (character);
            hasDigits = true;
        }
        else if ((character == '.' || character == ',') && ! hasSeparator)
        {
            // A second separator ends the number, so "1,234.5" reads as 1.234.
            number += '.';
            hasSeparator = true;
        }
        else
        {
            break;
        }
    }

    if (! hasDigits)
        return 0.0;

    double value = 0.0;
    const auto result = std::from_chars (number.data(), number.data() + number.size(), value);

    // from_chars leaves `value` untouched here, so the digits tell which way it went: a nonzero
    // digit before the point means too large, otherwise too small. Without a point, find returns
    // npos, which exceeds every digit's index.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large, or too small to be told from zero.
        const auto isLarge = number.find_first_of ("123456789") < number.find ('.');
        const auto magnitude = isLarge ? std::numeric_limits<double>::max() : 0.0;
        return number.front() == '-' ? -magnitude : magnitude;
    }

    return result.ec == std::errc() ? value : 0.0;
}

double roundHalfEven (double value) noexcept
{
    // In the default floating-point environment (round to nearest), which the application never
    // leaves, nearbyint sends an exact half to the even neighbour; std::round would not.
    return std::nearbyint (value);
}

int saturateToInt (double wholeNumber) noexcept
{
    // NaN compares false with both limits and would otherwise reach the cast, which is undefined
    // for it.
    if (std::isnan (wholeNumber))
        return 0;

    if (wholeNumber >= static_cast<double> (std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();

    if (wholeNumber <= static_cast<double> (std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();

    return static_cast<int> (wholeNumber);
}

int addSaturated (int base, int delta) noexcept
{
    // The sum of two ints fits in 64 bits, so 2147483647 + 1 is computed exactly and then clamped
    // back to 2147483647.
    const auto sum = static_cast<std::int64_t> (base) + delta;
    return static_cast<int> (
        std::clamp<std::int64_t> (sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace brevicue::numberText
