#pragma once

#include "Rational.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brevicue
{

/** The points of a bar that a hit may land on. Every subdivision restarts at each downbeat, so a
    1/4t grid in 3/4 has offsets 0, 2/3, 4/3, 2, 8/3 in every bar. Positions are in beats of the
    beat unit. */
struct GridSpec
{
    juce::String text { "beat" };
    Rational beatsPerBar { 4 };
    std::vector<Rational> offsets { Rational (0), Rational (1), Rational (2),
                                    Rational (3) }; // sorted, in [0, bar)

    /** Terms joined by "+": bar, beat, beat/N, note values 1/N, 1/Nt (triplet, x2/3), 1/N. (dotted,
        x3/2), and the aliases downbeat, 8th, 16th, 32nd, triplet (= beat/3). N is 1 to 1000. On
        failure, error names the term. */
    static std::optional<GridSpec> parse (const juce::String& text, const Rational& beatsPerBar,
                                          const Rational& beatUnit, juce::String& error);

    /** The beat grid of a bar. */
    static GridSpec beats (const Rational& beatsPerBar);
};

/** Beats per bar of a meter N/D counted in beat units: 6/8 in dotted quarters is 2, 7/8 in
    quarters 3.5. */
Rational beatsPerBar (int meterNumerator, int meterDenominator, const Rational& beatUnit);

/** The customary beat of a meter: a dotted quarter in 6/8, 9/8 and 12/8, else one 1/D note. */
Rational defaultBeatUnit (int meterNumerator, int meterDenominator);

/** A note value "1/4", "3/8", "1/4." (dotted) or "1/8t" (triplet) as a fraction of a whole note. */
std::optional<Rational> parseNoteValue (const juce::String& text);

} // namespace brevicue
