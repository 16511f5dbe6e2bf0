#pragma once

#include "AppState.h"
#include "Timecode.h"

#include <array>

namespace brevicue::bench
{

/** Grows a state to `count` chained hit points the way a user would: Add Segment, then type the
    new segment's end, rate, mode and tempo. The segments vary in length (4 to 12 s), frame rate
    (drop-frame included), calculation mode and musical mode, so every solver and both timecode
    paths take part in the measurements.

    Only public operations are used, so every step rebuilds the whole timeline: growing to n
    segments costs n rebuilds. Callers build each size once and keep it. */
inline void growTimeline (AppState& state, int count)
{
    static constexpr std::array<const char*, 4> rates { "24", "25", "29.97 DF", "23.976" };
    static constexpr std::array<CalcMode, 4> modes { CalcMode::barsBeats, CalcMode::tempo, CalcMode::duration,
                                                     CalcMode::perfectFit };

    auto segmentNumber = static_cast<int> (state.getSegments().size());

    while (segmentNumber < count)
    {
        state.addSegment();

        const auto index = static_cast<size_t> (segmentNumber);
        const auto lengthSeconds = 4.0 + static_cast<double> (index % 9);

        state.updateActiveSegment (
            [&] (SegmentData& segment)
            {
                const auto& rate = findFrameRate (rates[index % rates.size()]);
                const auto start = Timecode::toSeconds (segment.resolvedStartTimecode,
                                                        findFrameRate (segment.frameRateLabel));
                segment.frameRateLabel = rate.label;
                segment.endTimecode = Timecode::fromSeconds (start + lengthSeconds, rate);
                segment.mode = modes[index % modes.size()];
                segment.musicalMode = (index % 3) == 0;
                segment.tempoBpm = 90.0 + static_cast<double> (index % 60);
                segment.bars = 2 + static_cast<int> (index % 14);
            });
        ++segmentNumber;
    }
}

} // namespace brevicue::bench
