#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace brevicue
{

__extension__ typedef __int128 Int128;

/** Thrown when an exact result does not fit in 128 bits: the arithmetic never wraps. */
class RationalOverflow : public std::overflow_error
{
public:
    RationalOverflow()
        : std::overflow_error ("inputs outside the exact range")
    {
    }
};

/** An exact fraction: numerator and a positive denominator in lowest terms, both 128-bit.
    Every operation is checked and throws RationalOverflow rather than lose a digit. */
class Rational
{
public:
    constexpr Rational() = default;
    Rational (std::int64_t whole); // NOLINT: integers convert implicitly, as they do to double
    Rational (Int128 numerator, Int128 denominator);

    /** Reads "12", "-3", "0.001", "1/2" or "-7/8" exactly; anything else (spaces, exponents,
        a zero denominator) gives nothing. */
    static std::optional<Rational> parse (const juce::String& text);

    Int128 numerator() const noexcept { return num; }
    Int128 denominator() const noexcept { return den; }

    bool isZero() const noexcept { return num == 0; }
    bool isInteger() const noexcept { return den == 1; }
    int sign() const noexcept { return num > 0 ? 1 : (num < 0 ? -1 : 0); }

    Rational operator-() const;
    Rational& operator+= (const Rational& other);
    Rational& operator-= (const Rational& other);
    Rational& operator*= (const Rational& other);
    Rational& operator/= (const Rational& other);

    friend Rational operator+ (Rational a, const Rational& b) { return a += b; }
    friend Rational operator- (Rational a, const Rational& b) { return a -= b; }
    friend Rational operator* (Rational a, const Rational& b) { return a *= b; }
    friend Rational operator/ (Rational a, const Rational& b) { return a /= b; }

    /** Three-way comparison without cross products, so it never overflows. */
    static int compare (const Rational& a, const Rational& b) noexcept;

    /** The same for fractions not in lowest terms; both denominators must be positive. */
    static int compareFractions (Int128 aNumerator, Int128 aDenominator, Int128 bNumerator,
                                 Int128 bDenominator) noexcept;

    friend bool operator== (const Rational& a, const Rational& b) noexcept
    {
        return a.num == b.num && a.den == b.den;
    }
    friend bool operator!= (const Rational& a, const Rational& b) noexcept { return ! (a == b); }
    friend bool operator<(const Rational& a, const Rational& b) noexcept { return compare (a, b) < 0; }
    friend bool operator> (const Rational& a, const Rational& b) noexcept { return compare (a, b) > 0; }
    friend bool operator<= (const Rational& a, const Rational& b) noexcept { return compare (a, b) <= 0; }
    friend bool operator>= (const Rational& a, const Rational& b) noexcept { return compare (a, b) >= 0; }

    /** Largest integer not above / smallest not below the value. */
    Int128 floor() const noexcept;
    Int128 ceil() const noexcept;
    Rational abs() const;

    /** The nearest integer; an exact half goes to the even neighbour. */
    Int128 roundHalfEven() const noexcept;

    /** The part after the integer floor, in [0, 1). */
    Rational fractionalPart() const;

    /** For display only: the nearest double. */
    double toDouble() const noexcept;

    /** "n" or "n/d", the exact form used in machine output. */
    juce::String toString() const;

    /** Fixed decimals, rounded half away from zero (so 0.0005 shows as 0.001); "-0.00" never appears. */
    juce::String toDecimalString (int decimals) const;

    /** The shortest exact decimal when the denominator has only factors 2 and 5 (at most
        maxDecimals places), otherwise the fraction. */
    juce::String toExactText (int maxDecimals = 12) const;

    /** Whole number of an integer value, checked against 64 bits. */
    std::int64_t toInt64() const;

    /** Decimal text of a 128-bit integer. */
    static juce::String integerText (Int128 value);

private:
    Int128 num = 0;
    Int128 den = 1;
};

} // namespace brevicue
