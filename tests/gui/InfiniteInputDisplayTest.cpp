// A tempo or a duration pasted with hundreds of digits reads as infinity; the engine counts such a
// value as 0, and so do the other places that write numbers: no export cell or total reads "inf".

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

TEST (InfiniteInput, ExportWritesZeroForEveryNumberThatIsNotFinite)
{
    AppState state;
    makeInfinite (state);
    ASSERT_EQ (state.getTotalTimelineSeconds(), infinity);

    const auto csv = state.buildCsvExport();
    const auto row = cellsOfLine (csv, 1);
    const auto total = cellsOfLine (csv, 2);

    EXPECT_EQ (row[5], "0.000") << "duration_seconds";
    EXPECT_EQ (row[8], "0.000") << "tempo_bpm";
    EXPECT_EQ (total[13], "0.000") << "timeline_total_seconds";
    EXPECT_FALSE (csv.containsIgnoreCase ("inf")) << csv;
}

TEST (InfiniteInput, SegmentListShowsZeroSecondsForAnInfiniteTotal)
{
    AppState state;
    SegmentListComponent list (state);
    list.setSize (250, 748);
    makeInfinite (state);
    list.refresh();

    EXPECT_EQ (list.getTotalSecondsLabel().getText(), "0.000 s");
}
} // namespace
} // namespace brevicue
