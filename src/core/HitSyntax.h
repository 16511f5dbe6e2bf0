#pragma once

#include "TempoFinder.h"

#include <optional>

namespace brevicue
{

/** Weight and tolerance of a hit that does not state its own. */
struct HitDefaults
{
    Rational weight { 1 };
    Rational toleranceFrames { 1 };
};

/** Reads one hit written "TC[@key=value,...]" with the keys w (weight >= 0), tol (frames >= 0),
    grid (a grid, see GridSpec) and name: "01:00:08:12@w=2,grid=bar,name=Door". The time is a label
    at the time base or seconds "3604.25s". Weights and tolerances take at most four decimals. On
    failure, error gives the reason without the hit's text. */
std::optional<TempoHit> parseHitText (const juce::String& text, const TimeBase& timeBase,
                                      const HitDefaults& defaults, const Rational& beatsPerBar,
                                      const Rational& beatUnit, juce::String& error);

/** A weight or tolerance: an exact number >= 0 with at most four decimals. */
std::optional<Rational> parseHitAmount (const juce::String& text, juce::String& error);

} // namespace brevicue
