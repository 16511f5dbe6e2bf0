/*
 * Builds numbered default segments and turns a calculation mode into its display label, keeping no
 * state between calls.
 */
#include "AppState.h"

namespace brevicue
{

SegmentData makeDefaultSegment (int number)
{
    SegmentData segment;
    segment.id = number;
    segment.name = "Segment " + juce::String (number);
    // A segment starts out chained exactly when its default is not duration-based.
    segment.chained = ! segment.useDuration;
    return segment;
}

juce::String modeToDisplayString (CalcMode mode)
{
    switch (mode)
    {
        case CalcMode::barsBeats:
            return "Bars / Beats";
        case CalcMode::tempo:
            return "Tempo";
        case CalcMode::duration:
            return "Duration";
        case CalcMode::perfectFit:
            return "Perfect Fit";
    }
    return {};
}

} // namespace brevicue
