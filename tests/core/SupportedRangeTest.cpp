// The supported range is applied where values enter the model, so that every place that shows a
// value shows the same one.

#include "SupportedRange.h"
#include "AppState.h"
#include "FrameRateOption.h"
#include "Timecode.h"

#include <gtest/gtest.h>

#include <limits>

using brevicue::AppState;
using brevicue::SegmentData;
namespace supportedRange = brevicue::supportedRange;

// Each value is written to tempo and duration at once and read back after updateActiveSegment,
// which must already have applied the limits.
TEST (SupportedRangeTest, TempoAndDurationAreHeldWhenTheyEnterTheModel)
{
    struct Case
    {
        double typed;
        double tempoHeld;
        double durationHeld;
    };

    // The two limits differ: 5000 is cut to 3600 as a tempo but kept as a duration. NaN has a row
    // of its own because ordered comparisons with it are false, so an ordinary clamp could pass it
    // on.
    const Case cases[] = {
        { 97.5, 97.5, 97.5 },
        { 0.0, 0.0, 0.0 },
        { 5000.0, 3600.0, 5000.0 },
        { 1.0e48, 3600.0, supportedRange::maxSeconds },
        { std::numeric_limits<double>::max(), 3600.0, supportedRange::maxSeconds },
        { std::numeric_limits<double>::infinity(), 3600.0, supportedRange::maxSeconds },
        { std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0 },
        { -3.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        // A new state for each row keeps one row's held value from passing for the next row's.
        AppState state;
        state.updateActiveSegment (
            [&c] (SegmentData& s)
            {
                s.tempoBpm = c.typed;
                s.durationSeconds = c.typed;
            });

        EXPECT_EQ (state.getActiveSegment().tempoBpm, c.tempoHeld) << c.typed;
        EXPECT_EQ (state.getActiveSegment().durationSeconds, c.durationHeld) << c.typed;
    }
}

TEST (SupportedRangeTest, AnEndBeyondTheRangeReadsAsTheLastSupportedTimecodeEverywhere)
{
    for (const auto& rate : brevicue::getFrameRateOptions())
    {
        AppState state;
        state.updateActiveSegment (
            [&rate] (SegmentData& s)
            {
                s.frameRateLabel = rate.label;
                // About 3.6e11 seconds, far past the limit of 35791394.
                s.endTimecode = "99999999:00:00:00";
            });

        const auto& segment = state.getActiveSegment();
        const auto lastTimecode = brevicue::Timecode::fromSeconds (supportedRange::maxSeconds, rate);

        EXPECT_EQ (segment.resolvedEndTimecode, lastTimecode) << rate.label;
        // 35791394 seconds are 9942 hours, 3 minutes and 14 seconds. Drop-frame labels gain about
        // 0.108 frames an hour on real time, roughly 35 seconds over 9942 hours, hence 03:49.
        EXPECT_TRUE (lastTimecode.startsWith (rate.dropFrame ? "9942:03:49;" : "9942:03:14:00"))
            << lastTimecode;
        // A timecode names whole frames, so converting back may miss the limit by up to a frame.
        EXPECT_NEAR (brevicue::Timecode::toSeconds (lastTimecode, rate), supportedRange::maxSeconds,
                     1.0 / rate.fps);
        EXPECT_EQ (segment.resolvedDurationSeconds, supportedRange::maxSeconds) << rate.label;
        EXPECT_EQ (state.getTimeDifferenceText(), "35791394.000 s") << rate.label;
        EXPECT_TRUE (state.buildCsvExport().contains (",35791394.000,")) << rate.label;
        EXPECT_EQ (brevicue::Timecode::normalizeInput ("99999999:00:00:00", rate), lastTimecode)
            << rate.label;
    }
}

TEST (SupportedRangeTest, AChainRunningPastTheRangeEndsThereWithAMatchingLength)
{
    AppState state;
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.startTimecode = "9000:00:00:00";
            s.endTimecode = "9900:00:00:00";
        });
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            // The follower starts where the first segment ends, at 9900 hours. Its length is held
            // to 35791394 seconds, but start plus length still passes the limit, so the end is cut
            // as well.
            s.useDuration = true;
            s.chained = true;
            s.durationSeconds = 1.0e9;
        });

    const auto& follower = state.getSegments()[1];
    EXPECT_EQ (follower.durationSeconds, supportedRange::maxSeconds);
    EXPECT_EQ (follower.resolvedEndTimecode, "9942:03:14:00");
    // The resolved length follows the cut end, not the held duration: 35791394 - 35640000 = 151394
    // seconds, or 42:03:14. Counted from the first start at 9000 hours, the timeline totals
    // 942:03:14.
    EXPECT_DOUBLE_EQ (follower.resolvedDurationSeconds, supportedRange::maxSeconds - 9900.0 * 3600.0);
    EXPECT_EQ (state.getTimeDifferenceText(), "151394.000 s");
    EXPECT_EQ (state.getTotalTimelineText(), "942:03:14:00");
}

TEST (SupportedRangeTest, TheLongestTimeAtTheFastestTempoStillCountsWholeBars)
{
    AppState state;
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.frameRateLabel = "60";
            s.endTimecode = "9942:03:14:00";
            s.tempoBpm = supportedRange::maxTempoBpm;
            s.timeSignature = { 1, 4 };
        });

    // At 3600 BPM there are 60 beats a second, so 35791394 seconds give 2147483640 beats, and in
    // 1/4 time each beat is a bar. That is 7 below the largest signed 32-bit integer.
    EXPECT_EQ (state.getActiveResult().mainValue, "2147483640 Bars + 0.00 Beats");
}
