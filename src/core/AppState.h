#pragma once

#include "CalculationEngine.h"
#include "SegmentData.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace brevicue
{

/** The single model: the segments, the active one, and the chained timeline built from them.
    Every change rebuilds the timeline from the first segment it touched and posts one asynchronous
    (coalesced) change message. */
class AppState : public juce::ChangeBroadcaster
{
public:
    using SegmentEdit = std::function<void (SegmentData&)>;

    AppState();

    const std::vector<SegmentData>& getSegments() const noexcept { return segments; }
    int getActiveIndex() const noexcept { return activeIndex; }
    const SegmentData& getActiveSegment() const;
    CalculationResult getActiveResult() const;
    juce::String getTimeDifferenceText() const;
    double getTotalTimelineSeconds() const noexcept
    {
        return chainAfter.empty() ? 0.0 : chainAfter.back().totalSeconds;
    }
    juce::String getTotalTimelineText() const;
    juce::String buildClipboardSummary() const;
    juce::String buildCsvExport() const;

    void setActiveIndex (int index);
    void updateActiveSegment (const SegmentEdit& edit);
    void updateSegment (int index, const SegmentEdit& edit);
    /** The same edit on several segments as one change: one rebuild, one change message. */
    void updateSegments (const std::vector<int>& indices, const SegmentEdit& edit);
    void addSegment();
    void removeActiveSegment();
    void clearAll();

private:
    /** Where the chain stands after a segment: what the next segment follows, and the total. */
    struct ChainPoint
    {
        bool started = false;
        double endSeconds = 0.0;
        /** The segment whose end the chain last reached; a follower at its rate shows its end text. */
        size_t endSegment = 0;
        double totalSeconds = 0.0;
    };

    void notifyChanged();
    /** Rebuilds the timeline from segment `first` on: a segment's place depends only on the
        segments before it, so earlier ones keep theirs. */
    void rebuildTimelineModel (size_t first);

    std::vector<SegmentData> segments;
    std::vector<ChainPoint> chainAfter;
    int activeIndex = 0;
    CalculationEngine engine;
};

/** The reverse-segment rule shared by the timeline, the CSV export and the segment list. */
bool isReverseTimelineSegment (const SegmentData& segment);

/** One CSV cell: carriage returns become line feeds, and a text holding a comma, a double quote
    or a line feed is enclosed in double quotes with its quotes doubled. */
juce::String csvCell (juce::String value);

/** The marker-note column of the CSV export for one calculation result. */
juce::String exportMarkerNote (const CalculationResult& result);

} // namespace brevicue
