#pragma once

#include "MarkerList.h"
#include "MarkerText.h"
#include "Rational.h"
#include "TimeBase.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace brevicue
{

/** What the user told an import; everything else comes from the file. */
struct MarkerReadOptions
{
    MarkerFormat format = MarkerFormat::automatic;
    TextEncoding encoding = TextEncoding::automatic;
    juce::String rateLabel;             ///< empty: the rate the file states, if any
    std::optional<TimecodeClock> clock; ///< empty: the format's own (smpte; app for the project's CSV)
    std::optional<Rational> sampleRate; ///< bare integers in a CSV are samples at this rate
    EdlHits edlHits = EdlHits::automatic;
};

} // namespace brevicue
