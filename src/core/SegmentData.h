#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace brevicue
{

/** The quantity a segment solves for. The fixed underlying type makes any stored value, also one
    outside the four modes, a defined value (it then yields the empty result). */
enum class CalcMode : std::int32_t
{
    barsBeats = 0,
    tempo = 1,
    duration = 2,
    perfectFit = 3
};

struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;
};

/** One segment (hit point). Fields 1-13 are the user's inputs, 14-16 outputs of the timeline
    rebuild. Defined alongside AppState. */
struct SegmentData
{
    int id = 1;
    juce::String name { "Segment 1" };
    juce::String startTimecode { "00:00:00:00" };
    juce::String endTimecode { "00:00:10:00" };
    juce::String frameRateLabel { "24" };
    TimeSignature timeSignature;
    double tempoBpm = 120.0;
    int bars = 8;
    CalcMode mode = CalcMode::barsBeats;
    bool useDuration = false;
    bool musicalMode = false;
    bool chained = true;
    double durationSeconds = 10.0;
    juce::String resolvedStartTimecode { "00:00:00:00" };
    juce::String resolvedEndTimecode { "00:00:10:00" };
    double resolvedDurationSeconds = 10.0;

    /** Which segment this is, unique for the life of the program (a segment made after another
        never takes its number, not even after Clear All); the visible name follows `id`, which
        starts again at 1. 0 for a record that no list has made. */
    std::int64_t instanceId = 0;
};

/** A default segment numbered `number`, with an instanceId that no other segment has had. */
SegmentData makeDefaultSegment (int number);

/** An instanceId that no segment has had before. */
std::int64_t makeSegmentInstanceId();

/** "Bars / Beats", "Tempo", "Duration", "Perfect Fit"; empty for any other value. */
juce::String modeToDisplayString (CalcMode mode);

} // namespace brevicue
