/*
 * Pins down conversion between numbers and text at the edges: ties, negative zero, infinities,
 * NaN, huge magnitudes and malformed input. Formatting writes full decimal digits without an
 * exponent. Reading takes the longest usable start of a text and gives 0 if there is none. Values
 * outside the target range stop at its limit instead of wrapping or turning infinite.
 */
#include "NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

using namespace brevicue::numberText;

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST (NumberTextTest, FormatsFixedDecimalsExactlyAtEveryMagnitude)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };

    // 0.0625 is exact in binary and lies halfway between 0.062 and 0.063, so the even last digit
    // wins. The digits for 1.0e48 are those of the nearest double, not a one followed by zeros.
    // Infinities and NaN print as zero, without a sign.
    const Case cases[] = {
        { 120.0, 3, "120.000" },
        { 0.5, 3, "0.500" },
        { 7.2499, 3, "7.250" },
        { 0.0625, 3, "0.062" }, // an exact tie goes to the even digit
        { -5.0, 3, "-5.000" },
        { -0.0001, 3, "-0.000" }, // still negative
        { -0.0, 2, "0.00" },
        { 1.0e20, 3, "100000000000000000000.000" },
        { 1.0e48, 0, "1000000000000000043845843045076197354634047651840" },
        { infinity, 3, "0.000" },
        { -infinity, 3, "0.000" },
        { std::numeric_limits<double>::quiet_NaN(), 2, "0.00" },
        { 67.99999999999999, 2, "68.00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatFixed (c.value, c.decimals), c.text) << c.value;

    const auto largest = formatFixed (std::numeric_limits<double>::max(), 3);
    // The largest double, about 1.8e308, has 309 digits before the point; the other 4 characters
    // are the point and three decimals.
    EXPECT_EQ (largest.length(), 309 + 4);
    EXPECT_FALSE (largest.containsAnyOf ("eE"));
    // 2.5e9 is above INT_MAX, so this would fail if the value passed through a 32-bit int.
    EXPECT_EQ (formatWhole (2.5e9), "2500000000");
}

TEST (NumberTextTest, ReadsDecimalsWithPointOrCommaAndNeverInfinity)
{
    struct Case
    {
        const char* text;
        double value;
    };

    // The first point or comma is the decimal sign and a second one ends the number: "1,5,3" reads
    // as 1.5.
    const Case cases[] = {
        { "97.5", 97.5 }, { "97,5", 97.5 },     { " 120 ", 120.0 }, { ",5", 0.5 },  { "12.5.3", 12.5 },
        { "1,5,3", 1.5 }, { "", 0.0 },          { ".", 0.0 },       { "abc", 0.0 }, { "-3,25", -3.25 },
        { "7.", 7.0 },    { "0.0001", 0.0001 }, { "1e309", 1.0 }, // no exponent: the number stops at the
                                                                  // letter
    };

    for (const auto& c : cases)
        EXPECT_EQ (readDecimal (c.text), c.value) << c.text;

    const auto hugeDigits = juce::String::repeatedString ("9", 320);
    // 320 nines exceed the largest double, and the result is that double, not infinity. In the
    // next check 1e-401 is smaller than the smallest positive double and becomes 0.
    EXPECT_EQ (readDecimal (hugeDigits), std::numeric_limits<double>::max());
    EXPECT_EQ (readDecimal ("0." + juce::String::repeatedString ("0", 400) + "1"), 0.0);
}

TEST (NumberTextTest, ReadsLeadingIntegersSaturatedAtTheIntRange)
{
    struct Case
    {
        const char* text;
        int value;
    };

    // Leading spaces and a sign are accepted, and reading stops at the first other character.
    // 2147483648 is one past INT_MAX. The 26-digit rows would overflow even a 64-bit total, so the
    // limit has to apply while digits are being gathered.
    const Case cases[] = {
        { "8", 8 },
        { "  -12x", -12 },
        { "+7", 7 },
        { "", 0 },
        { "abc", 0 },
        { "2147483647", INT_MAX },
        { "2147483648", INT_MAX },
        { "99999999999999999999999999", INT_MAX },
        { "-99999999999999999999999999", INT_MIN },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readSaturatedInt (c.text), c.value) << c.text;
}

TEST (NumberTextTest, RoundsHalfToEvenAndSaturatesIntegers)
{
    // 52.5 and 53.5 are both ties, and each goes to its even neighbour, one down and one up.
    EXPECT_EQ (roundHalfEven (52.5), 52.0);
    EXPECT_EQ (roundHalfEven (53.5), 54.0);
    EXPECT_EQ (roundHalfEven (-2.5), -2.0);
    EXPECT_EQ (roundHalfEven (2.4999), 2.0);

    EXPECT_EQ (saturateToInt (1.0e12), INT_MAX);
    EXPECT_EQ (saturateToInt (-1.0e12), INT_MIN);
    // Casting NaN or an out-of-range double to int is undefined in C++, as is signed overflow in
    // the sums below, so the limits must be tested before converting or adding.
    EXPECT_EQ (saturateToInt (std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ (addSaturated (INT_MAX, 1), INT_MAX);
    EXPECT_EQ (addSaturated (INT_MIN, -1), INT_MIN);
    EXPECT_EQ (addSaturated (5, -1), 4);
}
