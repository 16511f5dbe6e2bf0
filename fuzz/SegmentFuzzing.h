#pragma once

// Segment fields as a user, a paste or a corrupted record could set them.

#include "FuzzSupport.h"

#include "FrameRateOption.h"
#include "SegmentData.h"

namespace brevicue::fuzz
{

// Characters for names and labels: the ones that matter to CSV quoting and to the timecode
// reader, and no letter of "nan" or "inf", so that any such word found in an output came from a
// number.
inline constexpr char nameAlphabet[] = "SgmtHR 0123456789,\"\r\n;:.\t-_'";

inline juce::String anyName (FuzzedDataProvider& data)
{
    juce::String name;
    const auto length = data.ConsumeIntegralInRange (0, 12);

    for (int i = 0; i < length; ++i)
        name += juce::String::charToString (static_cast<juce::juce_wchar> (
            nameAlphabet[data.ConsumeIntegralInRange<size_t> (0, sizeof (nameAlphabet) - 2)]));

    return name;
}

inline juce::String anyFrameRateLabel (FuzzedDataProvider& data)
{
    const auto& rates = getFrameRateOptions();
    const auto pick = data.ConsumeIntegralInRange<size_t> (0, rates.size());
    return pick < rates.size() ? rates[pick].label : anyName (data);
}

inline juce::String anyTimecodeText (FuzzedDataProvider& data)
{
    if (data.ConsumeBool())
        return anyName (data);

    // Mostly digit strings, long ones included, as pasted into a field.
    juce::String digits;
    const auto length = data.ConsumeIntegralInRange (0, 24);

    for (int i = 0; i < length; ++i)
        digits += juce::String::charToString (
            static_cast<juce::juce_wchar> ('0' + data.ConsumeIntegralInRange (0, 9)));

    return digits;
}

inline CalcMode anyMode (FuzzedDataProvider& data)
{
    if (data.ConsumeIntegralInRange (0, 3) != 0)
        return static_cast<CalcMode> (data.ConsumeIntegralInRange (0, 4));

    return static_cast<CalcMode> (data.ConsumeIntegral<std::int32_t>());
}

inline SegmentData anySegment (FuzzedDataProvider& data)
{
    SegmentData segment;
    segment.id = anyInt (data);
    segment.name = anyName (data);
    segment.startTimecode = anyTimecodeText (data);
    segment.endTimecode = anyTimecodeText (data);
    segment.frameRateLabel = anyFrameRateLabel (data);
    segment.timeSignature = { anyInt (data), anyInt (data) };
    segment.tempoBpm = anyDouble (data);
    segment.bars = anyInt (data);
    segment.mode = anyMode (data);
    segment.useDuration = data.ConsumeBool();
    segment.musicalMode = data.ConsumeBool();
    segment.chained = data.ConsumeBool();
    segment.durationSeconds = anyDouble (data);
    segment.resolvedStartTimecode = anyTimecodeText (data);
    segment.resolvedEndTimecode = anyTimecodeText (data);
    segment.resolvedDurationSeconds = anyDouble (data);
    return segment;
}

} // namespace brevicue::fuzz
