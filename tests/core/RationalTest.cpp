/*
 * Checks the exact fraction type that times and grid steps are built on, stored as a reduced pair
 * of 128-bit integers. Values are constructed or parsed, combined, and compared either directly or
 * through their text. Results that do not fit must be reported, by an exception from arithmetic
 * and an empty result from parsing, and never wrap. power builds the large operands that push the
 * calculations to that edge.
 */
#include "Rational.h"

#include <gtest/gtest.h>

using brevicue::Int128;
using brevicue::Rational;
using brevicue::RationalOverflow;

namespace
{
Rational parsed (const char* text)
{
    const auto value = Rational::parse (text);
    EXPECT_TRUE (value.has_value()) << text;
    // EXPECT_TRUE records the failure but carries on, so a zero is returned to keep the calling
    // test running without reading an empty optional.
    return value.value_or (Rational());
}

// Multiplication here is unchecked, so results must stay below 2^127, about 1.7e38. 10^38 fits and
// 10^39 would not. An exponent of 0 gives 1.
Int128 power (Int128 base, int exponent)
{
    Int128 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}
} // namespace

TEST (Rational, ReducesAndKeepsTheSignOnTheNumerator)
{
    const Rational value (6, -4);
    // The denominator is kept positive, so 6/-4 is stored as -3/2. Zero has a single form too,
    // which lets equality compare the parts directly.
    EXPECT_EQ (value.numerator(), -3);
    EXPECT_EQ (value.denominator(), 2);
    EXPECT_EQ (Rational (0, -7), Rational (0));
    EXPECT_THROW (Rational (1, 0), std::domain_error);
}

TEST (Rational, ParsesIntegersDecimalsAndFractionsExactly)
{
    struct Case
    {
        const char* text;
        const char* exact;
    };
    // A decimal becomes digits over a power of ten and is then reduced: 89.664 = 89664/1000 =
    // 11208/125.
    const Case cases[] = {
        { "12", "12" },     { "-3", "-3" },           { "0.001", "1/1000" }, { "1/2", "1/2" },
        { "-7/8", "-7/8" }, { "6/4", "3/2" },         { ".5", "1/2" },       { "89.664", "11208/125" },
        { "0.1", "1/10" },  { "3604.25", "14417/4" },
    };
    for (const auto& entry : cases)
        EXPECT_EQ (parsed (entry.text).toString(), entry.exact) << entry.text;

    // The whole text has to be a number: spaces, a plus sign, exponents and a decimal comma are
    // refused. ".5" is accepted above, but "1." is not.
    for (const auto* bad :
         { "", "-", "1.", "1/0", "1e3", " 1", "1 ", "1/2/3", "0x10", "1.5/2", "+1", "--1", "1,5" })
        EXPECT_FALSE (Rational::parse (bad).has_value()) << bad;

    // Forty digits do not fit in 128 bits: rejected, not wrapped.
    EXPECT_FALSE (Rational::parse ("1234567890123456789012345678901234567890").has_value());
}

TEST (Rational, ArithmeticIsExact)
{
    EXPECT_EQ (Rational (1, 3) + Rational (1, 6), Rational (1, 2));
    EXPECT_EQ (Rational (1, 3) - Rational (1, 2), Rational (-1, 6));
    EXPECT_EQ (Rational (4, 9) * Rational (3, 8), Rational (1, 6));
    // Dividing by a negative fraction must move the sign to the numerator: 4/9 * 3/-2 = 12/-18 =
    // -2/3.
    EXPECT_EQ (Rational (4, 9) / Rational (-2, 3), Rational (-2, 3));
    EXPECT_EQ (-Rational (5, 7), Rational (-5, 7));
    // 0.1 + 0.2 is exactly 0.3 here, unlike in binary floating point.
    EXPECT_EQ (parsed ("0.1") + parsed ("0.2"), parsed ("0.3"));
    EXPECT_THROW (Rational (1) / Rational (0), std::domain_error);
}

TEST (Rational, OverflowIsReportedNeverWrapped)
{
    const Rational huge (power (10, 37), 1);
    EXPECT_THROW (huge * huge, RationalOverflow);
    EXPECT_THROW (huge * Rational (100) + huge * Rational (100), RationalOverflow);
    // Denominators that share no factor multiply up past 2^127 when added.
    const Rational a (1, power (2, 100));
    const Rational b (1, power (3, 63));
    // The common denominator would be 2^100 * 3^63, roughly 2^200, and no shared factor can shrink
    // it.
    EXPECT_THROW (a + b, RationalOverflow);
    // Cross-cancellation keeps a product in range when the result is small.
    EXPECT_EQ (Rational (power (10, 30), power (7, 40)) * Rational (power (7, 40), power (10, 30)),
               Rational (1));
}

TEST (Rational, ComparesWithoutOverflowNearTheTopOfTheRange)
{
    // Cross products of these are about 2^250; the continued-fraction comparison never forms them.
    const auto big = power (2, 120);
    const Rational a (big + 1, big);
    const Rational b (big + 3, big + 2);
    // a is 1 + 1/2^120 and b is 1 + 1/(2^120 + 2), so b is smaller by a hair. As doubles both
    // would be 1, which is why the comparison may not go through floating point.
    EXPECT_LT (b, a);
    EXPECT_GT (a, b);
    EXPECT_EQ (Rational::compare (a, a), 0);
    EXPECT_LT (Rational (-big, 3), Rational (-big, 5));
    EXPECT_LT (Rational (-1, 2), Rational (0));
    EXPECT_LT (Rational (1, 3), Rational (1, 2));
    EXPECT_LT (Rational (2, 3), Rational (3, 4));
}

TEST (Rational, FloorCeilRoundAndDecimals)
{
    struct Case
    {
        Rational value;
        long long floor, ceil, roundEven;
        const char* twoDecimals;
    };
    // Floor goes towards minus infinity, so -7/2 gives -4. roundHalfEven sends the ties 5/2 and
    // -5/2 to 2 and -2. Decimal text rounds ties away from zero instead: 1/200 is 0.005 and prints
    // "0.01". A value that rounds to nothing, such as -1/1000, loses its minus sign.
    const Case cases[] = {
        { Rational (7, 2), 3, 4, 4, "3.50" },      { Rational (5, 2), 2, 3, 2, "2.50" },
        { Rational (-7, 2), -4, -3, -4, "-3.50" }, { Rational (-5, 2), -3, -2, -2, "-2.50" },
        { Rational (1, 3), 0, 1, 0, "0.33" },      { Rational (-1, 1000), -1, 0, 0, "0.00" },
        { Rational (1, 200), 0, 1, 0, "0.01" },    { Rational (-1, 200), -1, 0, 0, "-0.01" },
        { Rational (12), 12, 12, 12, "12.00" },
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ (static_cast<long long> (entry.value.floor()), entry.floor) << entry.value.toString();
        EXPECT_EQ (static_cast<long long> (entry.value.ceil()), entry.ceil) << entry.value.toString();
        EXPECT_EQ (static_cast<long long> (entry.value.roundHalfEven()), entry.roundEven)
            << entry.value.toString();
        EXPECT_EQ (entry.value.toDecimalString (2), entry.twoDecimals) << entry.value.toString();
    }
    EXPECT_EQ (Rational (41760, 373).toDecimalString (3), "111.957");
    EXPECT_EQ (Rational (2, 3).toDecimalString (0), "1");
    // The fractional part is measured from the floor, so it is not negative: -3/4 - (-1) = 1/4.
    EXPECT_EQ (Rational (-3, 4).fractionalPart(), Rational (1, 4));
}

TEST (Rational, ExactTextIsDecimalWhenTheDecimalIsExact)
{
    // A reduced fraction has a finite decimal when its denominator has no prime factors besides 2
    // and 5. 3/8 qualifies, while 1/3 and 120000/1001, with 1001 = 7 * 11 * 13, stay fractions so
    // that no digits are lost.
    EXPECT_EQ (Rational (111957, 1000).toExactText(), "111.957");
    EXPECT_EQ (Rational (3, 8).toExactText(), "0.375");
    EXPECT_EQ (Rational (-5).toExactText(), "-5");
    EXPECT_EQ (Rational (1, 3).toExactText(), "1/3");
    EXPECT_EQ (Rational (120000, 1001).toExactText(), "120000/1001");
}

TEST (Rational, IntegerTextCoversTheWholeRange)
{
    // 10^38 has 39 digits, well past what a 64-bit integer can print, and is close to the largest
    // value the type holds.
    EXPECT_EQ (Rational::integerText (power (10, 38)), "100000000000000000000000000000000000000");
    EXPECT_EQ (Rational::integerText (-power (10, 20) - 7), "-100000000000000000007");
    EXPECT_NEAR (Rational (1, 3).toDouble(), 1.0 / 3.0, 1e-15);
    // The tolerance is 0 because -3.5 is exact in binary, unlike 1/3 above.
    EXPECT_NEAR (Rational (-7, 2).toDouble(), -3.5, 0.0);
}
