#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brevicue
{

/** One entry of the fixed frame-rate table offered by the application. */
struct FrameRateOption
{
    juce::String label;
    double fps = 24.0;
    bool dropFrame = false;
};

/** The eleven frame rates in combo-box order; built once, never modified. */
const std::vector<FrameRateOption>& getFrameRateOptions();

/** The "24" entry, fallback of every lookup. */
const FrameRateOption& getDefaultFrameRate();

/** Exact, case-sensitive lookup by label; anything unknown gives the default entry. */
const FrameRateOption& findFrameRate (const juce::String& label);

} // namespace brevicue
