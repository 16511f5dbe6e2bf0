#include "FrameRateOption.h"

namespace brevicue
{

const std::vector<FrameRateOption>& getFrameRateOptions()
{
    // The decimal rates are the decimals as written, not the n * 1000 / 1001 ratios: non-drop
    // arithmetic uses them as they stand. A function-local static gives thread-safe one-time
    // construction.
    static const std::vector<FrameRateOption> options {
        { "23.976", 23.976, false }, { "24", 24.0, false },       { "25", 25.0, false },
        { "29.97", 29.97, false },   { "29.97 DF", 29.97, true }, { "30", 30.0, false },
        { "48", 48.0, false },       { "50", 50.0, false },       { "59.94", 59.94, false },
        { "59.94 DF", 59.94, true }, { "60", 60.0, false },
    };
    return options;
}

const FrameRateOption& getDefaultFrameRate()
{
    return getFrameRateOptions()[1];
}

const FrameRateOption& findFrameRate (const juce::String& label)
{
    for (const auto& option : getFrameRateOptions())
        if (option.label == label)
            return option;

    return getDefaultFrameRate();
}

} // namespace brevicue
