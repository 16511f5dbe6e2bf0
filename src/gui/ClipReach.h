#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brevicue
{

/** The bounds of the part of `area` a paint's clip reaches; empty where it reaches none.

    Once the context is scaled, the framework answers "does the clip reach this rectangle" from the
    clip's bounds alone, so a clip of a few small regions far apart seems to reach everything
    between them; it does cut the clip to a rectangle exactly, at any scale, and that is what this
    asks. */
juce::Rectangle<int> findClipReach (juce::Graphics& g, juce::Rectangle<int> area);

/** Whether a paint's clip reaches any part of `area`, exactly at any scale. */
bool clipReaches (juce::Graphics& g, juce::Rectangle<int> area);

} // namespace brevicue
