/*
 * Does exact fraction arithmetic in 128-bit integers and converts the fractions to and from text.
 * The two-integer constructor brings a pair to lowest terms with the sign on the numerator. The
 * compound operators assign through it, while unary minus and the reciprocal in division set the
 * fields directly because they keep that form. Products and sums use checked helpers, so an
 * oversized result throws; parsing turns that into an empty result. Rounding and fixed-decimal
 * text start from the floor, which leaves a remainder from 0 up to the denominator for negative
 * values too.
 */
#include "Rational.h"

#include "CheckedInt128.h"

#include <numeric>
#include <string>

namespace brevicue
{
namespace
{
__extension__ typedef unsigned __int128 UnsignedInt128;
// Shifted as unsigned, since 2^127 itself does not fit the signed type.
constexpr Int128 largestInt128 = static_cast<Int128> ((static_cast<UnsignedInt128> (1) << 127) - 1);
constexpr Int128 smallestInt128 = -largestInt128 - 1;

Int128 absolute (Int128 value)
{
    if (value == smallestInt128) // the one value without a positive counterpart
        throw RationalOverflow();
    return value < 0 ? -value : value;
}

Int128 greatestCommonDivisor (Int128 a, Int128 b)
{
    return greatestCommonDivisorOfNonNegatives (absolute (a), absolute (b));
}

// Needs at least one digit and accepts no sign. On false, `value` may hold the digits read so far,
// so callers must drop it.
bool readDigits (const std::string& text, Int128& value)
{
    if (text.empty())
        return false;
    value = 0;
    for (const auto character : text)
    {
        if (character < '0' || character > '9')
            return false;
        value = checkedAdd (checkedMultiply (value, 10), character - '0');
    }
    return true;
}

std::optional<Rational> parseUnsigned (const std::string& text)
{
    // The slash is looked for first, so each side of a fraction must be plain digits: "1.5/2"
    // fails on its point.
    const auto slash = text.find ('/');
    if (slash != std::string::npos)
    {
        Int128 numerator = 0, denominator = 0;
        if (! readDigits (text.substr (0, slash), numerator) ||
            ! readDigits (text.substr (slash + 1), denominator) || denominator == 0)
            return std::nullopt;
        return Rational (numerator, denominator);
    }

    const auto point = text.find ('.');
    if (point == std::string::npos)
    {
        Int128 whole = 0;
        if (! readDigits (text, whole))
            return std::nullopt;
        return Rational (whole, 1);
    }

    // The whole part may be missing but the decimals may not: ".5" reads as 1/2, while "5." is
    // refused.
    const auto wholeText = text.substr (0, point);
    const auto fractionText = text.substr (point + 1);
    Int128 whole = 0, fraction = 0;
    if (fractionText.empty() || (! wholeText.empty() && ! readDigits (wholeText, whole)) ||
        ! readDigits (fractionText, fraction))
        return std::nullopt;

    // One factor of ten for each decimal, leading zeros included: "12.05" gives whole 12, fraction
    // 5 and scale 100, so 1205/100, which reduces to 241/20.
    Int128 scale = 1;
    for (size_t i = 0; i < fractionText.size(); ++i)
        scale = checkedMultiply (scale, 10);
    return Rational (checkedAdd (checkedMultiply (whole, scale), fraction), scale);
}
} // namespace

Rational::Rational (std::int64_t whole)
    : num (whole)
{
}

Rational::Rational (Int128 numerator, Int128 denominator)
{
    if (denominator == 0)
        throw std::domain_error ("zero denominator");

    // The denominator is not zero, so neither is the divisor. A zero numerator gives 0/1, and 6/-4
    // becomes 3/-2 and then -3/2. The most negative value has already thrown here, so the
    // negations below cannot overflow.
    const auto divisor = greatestCommonDivisor (numerator, denominator);
    num = numerator / divisor;
    den = denominator / divisor;
    if (den < 0)
    {
        num = -num;
        den = -den;
    }
}

std::optional<Rational> Rational::parse (const juce::String& text)
{
    auto body = text.toStdString();
    bool negative = false;
    // One leading minus is taken off for the whole text; a second one, or one after the slash,
    // fails as a non-digit.
    if (! body.empty() && body[0] == '-')
    {
        negative = true;
        body.erase (0, 1);
    }

    try
    {
        auto value = parseUnsigned (body);
        if (value && negative)
            return -*value;
        return value;
    }
    catch (const RationalOverflow&)
    {
        return std::nullopt;
    }
}

Rational Rational::operator-() const
{
    Rational result;
    result.num = num < 0 ? absolute (num) : -num;
    result.den = den;
    return result;
}

Rational& Rational::operator+= (const Rational& other)
{
    // Dividing by the common factor of the denominators first keeps the products small. For 1/6 +
    // 3/10 the divisor is 2 and the sum 1*5 + 3*3 = 14; what 14 shares with the divisor is 2,
    // which leaves 7 over 3*5, or 7/15. Nothing is assigned until the checked steps are through,
    // so a throw leaves the old value.
    const auto divisor = greatestCommonDivisor (den, other.den);
    const auto sum =
        checkedAdd (checkedMultiply (num, other.den / divisor), checkedMultiply (other.num, den / divisor));
    const auto common = greatestCommonDivisor (sum, divisor);
    const auto denominator = checkedMultiply (den / divisor, other.den / common);
    *this = Rational (sum / common, denominator);
    return *this;
}

Rational& Rational::operator-= (const Rational& other)
{
    return *this += -other;
}

Rational& Rational::operator*= (const Rational& other)
{
    // Cancelling crosswise before multiplying avoids an overflow that the reduced result would not
    // have: 3/4 * 2/9 cancels 3 and 2, leaving 1*1 over 2*3.
    const auto first = greatestCommonDivisor (num, other.den);
    const auto second = greatestCommonDivisor (other.num, den);
    const auto numerator = checkedMultiply (num / first, other.num / second);
    const auto denominator = checkedMultiply (den / second, other.den / first);
    *this = Rational (numerator, denominator);
    return *this;
}

Rational& Rational::operator/= (const Rational& other)
{
    if (other.num == 0)
        throw std::domain_error ("division by zero");

    // The sign moves to the new numerator so that the denominator stays positive: -2/3 turns into
    // -3/2.
    Rational reciprocal;
    reciprocal.num = other.num < 0 ? -other.den : other.den;
    reciprocal.den = absolute (other.num);
    return *this *= reciprocal;
}

int Rational::compare (const Rational& a, const Rational& b) noexcept
{
    return compareFractions (a.num, a.den, b.num, b.den);
}

int Rational::compareFractions (Int128 aNum, Int128 aDen, Int128 bNum, Int128 bDen) noexcept
{
    // Continued-fraction comparison: compare the integer parts, then the reciprocals of the
    // remainders (which reverses the order). No product is ever formed.
    int direction = 1;

    // For 7/5 and 4/3 the integer parts are both 1, with rests 2/5 and 1/3. The next round
    // compares 5/2 with 3/1 in reverse: 2 is below 3, so 7/5 is the larger. Each rest is smaller
    // than its denominator, so the loop ends as Euclid's algorithm does.
    for (;;)
    {
        const auto aWhole = floorDivide (aNum, aDen);
        const auto bWhole = floorDivide (bNum, bDen);
        if (aWhole != bWhole)
            return aWhole < bWhole ? -direction : direction;

        const auto aRest = aNum - aWhole * aDen; // in [0, aDen)
        const auto bRest = bNum - bWhole * bDen;
        // A value without a rest is exactly the shared integer, so it is the smaller of the two in
        // this round unless both are.
        if (aRest == 0 || bRest == 0)
        {
            if (aRest == bRest)
                return 0;
            return aRest == 0 ? -direction : direction;
        }

        // a = w + aRest/aDen: compare aDen/aRest with bDen/bRest, in reverse.
        aNum = aDen;
        aDen = aRest;
        bNum = bDen;
        bDen = bRest;
        direction = -direction;
    }
}

Int128 Rational::floor() const noexcept
{
    return floorDivide (num, den);
}

Int128 Rational::ceil() const noexcept
{
    // The ceiling is the mirrored floor: 7/2 becomes -7/2, whose floor is -4, giving 4.
    return -floorDivide (-num, den);
}

Rational Rational::abs() const
{
    return num < 0 ? -*this : *this;
}

Int128 Rational::roundHalfEven() const noexcept
{
    // The rest is compared with what is missing to the next integer, because doubling it could
    // overflow. For -5/2 the floor is -3 and both distances are 1, so the tie goes from the odd -3
    // to -2.
    const auto whole = floor();
    const auto rest = num - whole * den;
    if (rest < den - rest)
        return whole;
    if (rest > den - rest)
        return whole + 1;
    return (whole % 2 == 0) ? whole : whole + 1;
}

Rational Rational::fractionalPart() const
{
    return Rational (num - floor() * den, den);
}

double Rational::toDouble() const noexcept
{
    const auto whole = floor();
    const auto rest = num - whole * den;
    return static_cast<double> (whole) + static_cast<double> (rest) / static_cast<double> (den);
}

juce::String Rational::integerText (Int128 value)
{
    // The loop below writes no digit for zero.
    if (value == 0)
        return "0";

    const bool negative = value < 0;
    std::string digits;
    // Work with negative remainders so that the most negative value needs no negation.
    while (value != 0)
    {
        const auto digit = static_cast<int> (value % 10);
        digits.insert (digits.begin(), static_cast<char> ('0' + (digit < 0 ? -digit : digit)));
        value /= 10;
    }
    if (negative)
        digits.insert (digits.begin(), '-');
    return juce::String (digits);
}

juce::String Rational::toString() const
{
    if (den == 1)
        return integerText (num);
    return integerText (num) + "/" + integerText (den);
}

juce::String Rational::toDecimalString (int decimals) const
{
    Int128 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale = checkedMultiply (scale, 10);

    // Rounding the magnitude sends halves away from zero for both signs; the sign comes back at
    // the end.
    const auto magnitude = abs() * Rational (scale, 1);
    const auto whole = magnitude.floor();
    const auto rest = magnitude.num - whole * magnitude.den;
    const auto scaled = rest >= magnitude.den - rest ? whole + 1 : whole;

    auto digits = integerText (scaled).toStdString();
    if (decimals > 0)
    {
        // Zeros are put in front until one digit stands before the point: 1/16 with two decimals
        // rounds 6.25 to "6", is padded to "006" and becomes "0.06".
        if (digits.size() <= static_cast<size_t> (decimals))
            digits.insert (0, static_cast<size_t> (decimals) + 1 - digits.size(), '0');
        digits.insert (digits.size() - static_cast<size_t> (decimals), ".");
    }
    // A negative value that rounded to nothing gets no sign.
    if (num < 0 && scaled != 0)
        digits.insert (digits.begin(), '-');
    return juce::String (digits);
}

juce::String Rational::toExactText (int maxDecimals) const
{
    Int128 scale = 1;
    for (int decimals = 0; decimals <= maxDecimals; ++decimals)
    {
        // The first power of ten that the denominator divides leaves nothing to round: 3/8 stops
        // at 1000 and gives "0.375", while 1/3 never stops and stays a fraction.
        if (scale % den == 0)
            return toDecimalString (decimals);
        scale = checkedMultiply (scale, 10);
    }
    return toString();
}

std::int64_t Rational::toInt64() const
{
    // A value with a fraction is floored, not refused: -1/2 gives -1.
    const auto whole = floor();
    if (whole > INT64_MAX || whole < INT64_MIN)
        throw RationalOverflow();
    return static_cast<std::int64_t> (whole);
}

} // namespace brevicue
