/*
 * Clamps seconds and tempos to the range from zero to their supported maximum.
 */
#include "SupportedRange.h"

#include <cmath>

namespace brevicue::supportedRange
{
namespace
{
double holdBetween (double value, double largest) noexcept
{
    // NaN needs its own test: it fails both comparisons and would otherwise come out as `largest`.
    // Infinity does end there.
    if (std::isnan (value) || value <= 0.0)
        return 0.0;

    return value < largest ? value : largest;
}
} // namespace

double holdSeconds (double seconds) noexcept
{
    return holdBetween (seconds, maxSeconds);
}

double holdTempo (double bpm) noexcept
{
    return holdBetween (bpm, maxTempoBpm);
}

void holdInputs (SegmentData& segment) noexcept
{
    segment.tempoBpm = holdTempo (segment.tempoBpm);
    segment.durationSeconds = holdSeconds (segment.durationSeconds);
}

} // namespace brevicue::supportedRange
