#pragma once

#include "Rational.h"
#include "TimeBase.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace brevicue
{

/** What kind of time a cell of a marker file holds. */
enum class MarkerTimeKind
{
    none,
    timecode, ///< HH:MM:SS:FF with ":" or ";" (or "." throughout), optional subframes
    clock,    ///< [H:]MM:SS[.fff]
    seconds,  ///< decimal seconds: 12.5, 12,5 or 12.5s
    integer,  ///< bare digits: samples with a sample rate, otherwise ambiguous
};

/** A time cell taken apart, not yet tied to a rate. */
struct MarkerTime
{
    MarkerTimeKind kind = MarkerTimeKind::none;
    std::int64_t hours = 0;
    int minutes = 0, seconds = 0, frames = 0;
    bool dropSeparator = false; ///< ";" before the frames (or ";" throughout)
    Rational fraction;          ///< subframes (of a frame) or the decimal part of seconds
    Rational wholeSeconds;      ///< for `seconds` and `integer`: the value itself

    /** "HH:MM:SS:FF" or "HH:MM:SS;FF", the form the time base reads. */
    juce::String label() const;
};

/** Takes a cell apart. `decimalComma` allows "12,5" (off when "," delimits the fields). */
MarkerTime parseMarkerTime (const std::string& cell, bool decimalComma);

/** True when the cell reads as a time without further options (integers do not). */
bool looksLikeTime (const std::string& cell, bool decimalComma);

/** How times are turned into seconds for one file. */
struct MarkerTimeContext
{
    const TimeBase* timeBase = nullptr; ///< nothing when the rate is unknown
    std::optional<Rational> sampleRate; ///< integers are samples at this rate
};

/** Seconds of a parsed cell, or nothing with the reason in `error`. */
std::optional<Rational> markerTimeToSeconds (const MarkerTime& time, const MarkerTimeContext& context,
                                             juce::String& error);

} // namespace brevicue
