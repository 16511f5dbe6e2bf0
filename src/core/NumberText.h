#pragma once

#include <juce_core/juce_core.h>

namespace brevicue
{

/** Numbers as the application reads and writes them: one fixed-decimal formatter, one saturating
    integer reader, one decimal reader and one rounding rule, so that every field, result, list
    card, clipboard summary and CSV cell shows a value the same way. */
namespace numberText
{
/** Fixed-point text with exactly `decimals` digits after a '.', trailing zeros kept: the decimal
    nearest to the exact binary value at every magnitude (an exact tie to the even digit), never an
    exponent, "inf" or "nan" (a value that is not finite is written as 0). A negative value keeps its
    "-" even when it rounds to zero (a reverse segment a hair long reads -0.000 s); -0 is 0. */
juce::String formatFixed (double value, int decimals);

/** A whole number held in a double, written in full. */
juce::String formatWhole (double wholeNumber);

/** The leading whole number of a text (blanks and one sign before it allowed), saturated at the
    32-bit range instead of overflowing; a text without one reads as 0. */
int readSaturatedInt (const juce::String& text);

/** The leading decimal number of a text: digits with one decimal separator, "." or "," (a comma is
    the decimal separator in much of the world). Never infinite: a number beyond the double range
    reads as the largest double; a text without digits reads as 0. */
double readDecimal (const juce::String& text);

/** Nearest whole number, an exact half going to the even neighbour (52.5 -> 52, 53.5 -> 54). */
double roundHalfEven (double value) noexcept;

/** A whole number held in a double as an int: saturated at the 32-bit range, NaN as 0. */
int saturateToInt (double wholeNumber) noexcept;

/** base + delta, saturated at the 32-bit range. */
int addSaturated (int base, int delta) noexcept;
} // namespace numberText

} // namespace brevicue
