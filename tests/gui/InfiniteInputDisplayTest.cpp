// An infinite tempo or duration (a number too large for a double) is held at the largest supported
// value when it enters the model, and every place that writes numbers shows that same value: no
// export cell or total reads "inf", and none reads 0 while the model uses something else.

#include "AppState.h"
#include "SegmentListComponent.h"

#include <gtest/gtest.h>

#include <limits>

namespace brevicue
{
namespace
{
constexpr auto infinity = std::numeric_limits<double>::infinity();

juce::StringArray cellsOfLine (const juce::String& csv, int line)
{
    juce::StringArray cells;
    cells.addTokens (juce::StringArray::fromLines (csv)[line], ",", "");
    return cells;
}

/** One chained segment running an infinite duration at an infinite tempo. */
void makeInfinite (AppState& state)
{
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.useDuration = true;
            s.durationSeconds = infinity;
            s.tempoBpm = infinity;
        });
}

TEST (InfiniteInput, ExportWritesTheHeldValues)
{
    AppState state;
    makeInfinite (state);
    ASSERT_EQ (state.getTotalTimelineSeconds(), 35791394.0);
    ASSERT_EQ (state.getActiveSegment().tempoBpm, 3600.0);

    const auto csv = state.buildCsvExport();
    const auto row = cellsOfLine (csv, 1);
    const auto total = cellsOfLine (csv, 2);

    EXPECT_EQ (row[5], "35791394.000") << "duration_seconds";
    EXPECT_EQ (row[8], "3600.000") << "tempo_bpm";
    EXPECT_EQ (total[12], "9942:03:14:00") << "timeline_total_timecode";
    EXPECT_EQ (total[13], "35791394.000") << "timeline_total_seconds";
    EXPECT_FALSE (csv.containsIgnoreCase ("inf")) << csv;
}

TEST (InfiniteInput, SegmentListShowsTheHeldTotal)
{
    AppState state;
    SegmentListComponent list (state);
    list.setSize (250, 748);
    makeInfinite (state);
    list.refresh();

    EXPECT_EQ (list.getTotalSecondsLabel().getText(), "35791394.000 s");
    EXPECT_EQ (list.getTotalTimecodeLabel().getText(), "9942:03:14:00");
}
} // namespace
} // namespace brevicue
