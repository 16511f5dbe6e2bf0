#pragma once

#include "FrameRateOption.h"

namespace brevicue
{

/** Hours, minutes, seconds and frames as typed or as carried; the type itself enforces nothing. */
struct TimecodeValue
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
};

/** Timecode text HH:MM:SS:FF (";" before the frames at drop-frame rates) and its conversions. */
struct Timecode
{
    /** Keeps digits, ':' and ';'; a bare eight-digit entry gets its colons. */
    static juce::String sanitizeInput (const juce::String& text);

    /** Reads the four fields of any text, without carrying. */
    static TimecodeValue parse (const juce::String& text);

    /** The committed form of a typed text: parse, carry at the rate's nominal base, format. */
    static juce::String normalizeInput (const juce::String& text, const FrameRateOption& rate);

    /** Writes a value without carrying. */
    static juce::String format (const TimecodeValue& value, bool dropFrame);

    /** Seconds from 00:00:00:00 that the (parsed, not normalised) text stands for. */
    static double toSeconds (const juce::String& text, const FrameRateOption& rate);

    /** The timecode of the frame nearest to a number of seconds. */
    static juce::String fromSeconds (double seconds, const FrameRateOption& rate);
};

namespace detail
{
/** The conversions of Timecode without the text: toSeconds and fromSeconds are thin wrappers
    around these. For code that converts many values, where building strings would dominate. */
double valueToSeconds (const TimecodeValue& value, const FrameRateOption& rate);

/** The carried value of the frame nearest to a number of seconds (what fromSeconds writes). */
TimecodeValue valueFromSeconds (double seconds, const FrameRateOption& rate);
} // namespace detail

} // namespace brevicue
