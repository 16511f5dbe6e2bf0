/*
 * Turns a grid description such as `beat+1/8t` into the sorted, distinct offsets of its points
 * within one bar. Each term becomes a spacing, and points are laid from the bar's start at that
 * spacing. Offsets, spacings and the bar length are in beats, while note values and the beat unit
 * are fractions of a whole note, so dividing by the beat unit converts one to the other. All of it
 * is exact rational arithmetic, which lets points from different terms compare equal.
 */
#include "GridSpec.h"

#include <algorithm>

namespace brevicue
{
namespace
{
constexpr int largestDivision = 1000;
constexpr size_t largestOffsetCount = 20000;

std::optional<int> readDivision (const juce::String& text)
{
    // The length is checked before conversion, so the number always fits an int.
    if (text.isEmpty() || text.length() > 4 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    const auto value = text.getIntValue();
    if (value < 1 || value > largestDivision)
        return std::nullopt;
    return value;
}

/** The spacing of one grid term in beats, or nothing if the term is not understood. */
std::optional<Rational> termSpacing (const juce::String& term, const Rational& beatsPerBar,
                                     const Rational& beatUnit)
{
    if (term == "bar" || term == "downbeat")
        return beatsPerBar;
    if (term == "beat")
        return Rational (1);
    if (term == "triplet")
        return Rational (1, 3);
    // With a beat of 1/4 this is 1/2 beat; with a beat of 3/8 it is 1/3.
    if (term == "8th")
        return Rational (1, 8) / beatUnit;
    if (term == "16th")
        return Rational (1, 16) / beatUnit;
    if (term == "32nd")
        return Rational (1, 32) / beatUnit;
    if (term.startsWith ("beat/"))
    {
        if (const auto division = readDivision (term.fromFirstOccurrenceOf ("/", false, false)))
            return Rational (1, *division);
        return std::nullopt;
    }
    // Note terms must start with `1/`, although parseNoteValue itself accepts other numerators.
    if (term.startsWith ("1/"))
    {
        if (const auto note = parseNoteValue (term))
            return *note / beatUnit;
    }
    return std::nullopt;
}
} // namespace

std::optional<Rational> parseNoteValue (const juce::String& text)
{
    auto body = text;
    Rational factor (1);
    // A triplet suffix takes 2/3 of the value and a dot 3/2: `1/8t` is 1/12 and `1/8.` is 3/16.
    if (body.endsWithChar ('t'))
    {
        factor = Rational (2, 3);
        body = body.dropLastCharacters (1);
    }
    else if (body.endsWithChar ('.'))
    {
        factor = Rational (3, 2);
        body = body.dropLastCharacters (1);
    }

    const auto numerator = readDivision (body.upToFirstOccurrenceOf ("/", false, false));
    const auto denominator = readDivision (body.fromFirstOccurrenceOf ("/", false, false));
    if (! body.containsChar ('/') || ! numerator || ! denominator)
        return std::nullopt;
    return Rational (*numerator, *denominator) * factor;
}

Rational beatsPerBar (int meterNumerator, int meterDenominator, const Rational& beatUnit)
{
    return Rational (meterNumerator, meterDenominator) / beatUnit;
}

Rational defaultBeatUnit (int meterNumerator, int meterDenominator)
{
    // 6/8, 9/8 and 12/8 are counted in dotted quarters, so 6/8 has 2 beats per bar; 3/8 keeps the
    // eighth and has 3.
    const bool compound =
        meterDenominator == 8 && (meterNumerator == 6 || meterNumerator == 9 || meterNumerator == 12);
    return compound ? Rational (3, 8) : Rational (1, meterDenominator);
}

GridSpec GridSpec::beats (const Rational& barLength)
{
    juce::String error;
    // The result is dereferenced unchecked, so barLength must be above zero and must not need more
    // than 20000 points.
    return *parse ("beat", barLength, Rational (1, 4), error);
}

std::optional<GridSpec> GridSpec::parse (const juce::String& text, const Rational& barLength,
                                         const Rational& beatUnit, juce::String& error)
{
    if (barLength.sign() <= 0 || beatUnit.sign() <= 0)
    {
        error = "the bar and the beat must be longer than zero";
        return std::nullopt;
    }

    GridSpec grid;
    grid.text = text;
    grid.beatsPerBar = barLength;
    grid.offsets.clear();

    for (const auto& term : juce::StringArray::fromTokens (text, "+", ""))
    {
        const auto spacing = termSpacing (term, barLength, beatUnit);
        if (! spacing)
        {
            error = "unknown grid term " + ("\"" + term + "\"") +
                    " (bar, beat, beat/N, 1/N, 1/Nt, 1/N., downbeat, 8th, 16th, 32nd, triplet)";
            return std::nullopt;
        }
        // The bar's end is excluded because it is the next bar's first point. A 4-beat bar with
        // `beat/2` gives 8 offsets, from 0 to 7/2.
        for (Rational offset; offset < barLength; offset += *spacing)
        {
            grid.offsets.push_back (offset);
            // The limit covers all terms together, before duplicates are removed, and stops a tiny
            // spacing or a huge bar from filling memory.
            if (grid.offsets.size() > largestOffsetCount)
            {
                error = "grid " + ("\"" + text + "\"") + " has too many points per bar";
                return std::nullopt;
            }
        }
    }

    if (grid.offsets.empty())
    {
        error = "empty grid";
        return std::nullopt;
    }
    // Sorting must come first, since unique removes only neighbouring equals. For 4 beats of 1/4,
    // `beat+1/8` collects 4 + 8 offsets and keeps 8.
    std::sort (grid.offsets.begin(), grid.offsets.end());
    grid.offsets.erase (std::unique (grid.offsets.begin(), grid.offsets.end()), grid.offsets.end());
    return grid;
}

} // namespace brevicue
