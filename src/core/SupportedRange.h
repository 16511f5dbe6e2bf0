#pragma once

#include "SegmentData.h"

namespace brevicue
{

/** The values the application can hold, the same for every field, result, list card, clipboard
    summary and CSV cell. Whatever lies beyond is held at the nearest supported value when it enters
    the model:
    - times (timecodes, durations, the timeline): 0 to 35,791,394 seconds, that is 9942:03:14:00,
      the last whole second whose frame number fits 32 bits at every rate (60 frames a second
      included);
    - tempo: 0 to 3,600 BPM (one beat a frame at 60 frames a second), so that the beats of the
      longest time still count in 32 bits;
    - bars and beats per bar: whole numbers up to 2,147,483,647. */
namespace supportedRange
{
constexpr double maxSeconds = 35791394.0;
constexpr double maxTempoBpm = 3600.0;

/** Seconds held in 0 to maxSeconds; NaN counts as 0. */
double holdSeconds (double seconds) noexcept;

/** A tempo held in 0 to maxTempoBpm; NaN counts as 0. */
double holdTempo (double bpm) noexcept;

/** Holds the typed tempo and duration of a segment in the supported range. */
void holdInputs (SegmentData& segment) noexcept;
} // namespace supportedRange

} // namespace brevicue
