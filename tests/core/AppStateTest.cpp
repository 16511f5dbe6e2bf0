#include "AppState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using brevicue::AppState;
using brevicue::CalcMode;
using brevicue::SegmentData;
using brevicue::test::ChangeCounter;

namespace
{
/** The inputs of one segment of a timeline fixture. */
struct SegmentInput
{
    const char* start = "00:00:00:00";
    const char* end = "00:00:10:00";
    const char* rate = "24";
    bool chained = true;
    bool useDuration = false;
    double durationSeconds = 10.0;
};

SegmentInput timecodes (const char* start, const char* end, const char* rate = "24")
{
    return { start, end, rate, true, false, 10.0 };
}

SegmentInput standalone (SegmentInput input)
{
    input.chained = false;
    return input;
}

SegmentInput lasting (double seconds, const char* start = "00:00:00:00", bool chained = true)
{
    return { start, "00:00:00:00", "24", chained, true, seconds };
}

struct ResolvedSegment
{
    std::string start;
    std::string end;
    double durationSeconds;
};

void fillFrom (AppState& state, const std::vector<SegmentInput>& inputs)
{
    for (size_t i = 1; i < inputs.size(); ++i)
        state.addSegment();

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto& input = inputs[i];
        state.updateSegment (static_cast<int> (i),
                             [&input] (SegmentData& segment)
                             {
                                 segment.startTimecode = input.start;
                                 segment.endTimecode = input.end;
                                 segment.frameRateLabel = input.rate;
                                 segment.chained = input.chained;
                                 segment.useDuration = input.useDuration;
                                 segment.durationSeconds = input.durationSeconds;
                             });
    }
}

struct TimelineCase
{
    const char* description;
    std::vector<SegmentInput> inputs;
    std::vector<ResolvedSegment> expected;
    double totalSeconds;
};

void PrintTo (const TimelineCase& c, std::ostream* os)
{
    *os << c.description;
}

class TimelineTest : public ::testing::TestWithParam<TimelineCase>
{
};

std::string caseName (const ::testing::TestParamInfo<TimelineCase>& info)
{
    return info.param.description;
}
} // namespace

TEST_P (TimelineTest, ResolvesEverySegmentAndTheTotal)
{
    const auto& c = GetParam();
    AppState state;
    fillFrom (state, c.inputs);

    const auto& segments = state.getSegments();
    ASSERT_EQ (segments.size(), c.expected.size());

    for (size_t i = 0; i < segments.size(); ++i)
    {
        SCOPED_TRACE ("segment " + std::to_string (i + 1));
        EXPECT_EQ (segments[i].resolvedStartTimecode.toStdString(), c.expected[i].start);
        EXPECT_EQ (segments[i].resolvedEndTimecode.toStdString(), c.expected[i].end);
        EXPECT_NEAR (segments[i].resolvedDurationSeconds, c.expected[i].durationSeconds, 1.0e-9);
    }

    EXPECT_NEAR (state.getTotalTimelineSeconds(), c.totalSeconds, 1.0e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Chaining, TimelineTest, ::testing::Values (
    TimelineCase { "ChainedSegmentStartsAtThePreviousEnd",
        { timecodes ("00:00:00:00", "00:00:10:00"), timecodes ("00:00:10:00", "00:00:25:00") },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:00:10:00", "00:00:25:00", 15.0 } }, 25.0 },
    TimelineCase { "TypedStartOfAFollowingSegmentIsIgnored",
        { timecodes ("00:00:00:00", "00:00:10:00"), timecodes ("00:00:03:00", "00:00:25:00") },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:00:10:00", "00:00:25:00", 15.0 } }, 25.0 },
    TimelineCase { "ReverseSegmentIsShownButSkipped",
        { timecodes ("00:00:00:00", "00:00:10:00"), timecodes ("00:00:10:00", "00:00:05:00"),
          timecodes ("00:00:00:00", "00:00:20:00") },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:00:10:00", "00:00:05:00", -5.0 },
          { "00:00:10:00", "00:00:20:00", 10.0 } }, 20.0 },
    TimelineCase { "ReverseSegmentBeforeTheChainDoesNotStartIt",
        { timecodes ("00:00:20:00", "00:00:10:00"), timecodes ("00:00:05:00", "00:00:08:00") },
        { { "00:00:20:00", "00:00:10:00", -10.0 }, { "00:00:05:00", "00:00:08:00", 3.0 } }, 3.0 },
    TimelineCase { "StandaloneFirstSegmentLeavesTheAnchorToTheNext",
        { standalone (timecodes ("00:00:00:00", "00:00:10:00")), timecodes ("00:00:30:00", "00:00:40:00") },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:00:30:00", "00:00:40:00", 10.0 } }, 10.0 },
    TimelineCase { "StandaloneSegmentNeitherMovesNorCounts",
        { timecodes ("00:00:00:00", "00:00:10:00"), standalone (timecodes ("00:01:00:00", "00:01:05:00")),
          timecodes ("00:00:00:00", "00:00:15:00") },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:01:00:00", "00:01:05:00", 5.0 },
          { "00:00:10:00", "00:00:15:00", 5.0 } }, 15.0 },
    TimelineCase { "StandaloneReverseSegmentKeepsItsOwnStart",
        { timecodes ("00:00:00:00", "00:00:10:00"), standalone (timecodes ("00:00:30:00", "00:00:20:00")) },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:00:30:00", "00:00:20:00", -10.0 } }, 10.0 },
    TimelineCase { "DurationInputRunsFromTheChainEnd",
        { timecodes ("00:00:00:00", "00:00:10:00"), lasting (7.5) },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:00:10:00", "00:00:17:12", 7.5 } }, 17.5 },
    TimelineCase { "NegativeDurationGivesAZeroLengthSegment",
        { timecodes ("00:00:00:00", "00:00:10:00"), lasting (-3.0), timecodes ("00:00:00:00", "00:00:12:00") },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:00:10:00", "00:00:10:00", 0.0 },
          { "00:00:10:00", "00:00:12:00", 2.0 } }, 12.0 },
    TimelineCase { "DurationInputAnchorsWithItsTypedStart",
        { lasting (4.0, "00:00:02:00"), timecodes ("00:00:00:00", "00:00:09:00") },
        { { "00:00:02:00", "00:00:06:00", 4.0 }, { "00:00:06:00", "00:00:09:00", 3.0 } }, 7.0 },
    TimelineCase { "StandaloneDurationSegmentRunsFromItsOwnStart",
        { timecodes ("00:00:00:00", "00:00:10:00"), lasting (5.0, "00:01:00:00", false) },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:01:00:00", "00:01:05:00", 5.0 } }, 10.0 },
    // 7.3 s ends between two frames at 24 fps: the next segment is measured from 17.3 s, not
    // from the 17.2917 s that its start timecode reads.
    TimelineCase { "ChainCarriesExactSecondsNotFrames",
        { timecodes ("00:00:00:00", "00:00:10:00"), lasting (7.3), timecodes ("00:00:00:00", "00:00:20:00") },
        { { "00:00:00:00", "00:00:10:00", 10.0 }, { "00:00:10:00", "00:00:17:07", 7.3 },
          { "00:00:17:07", "00:00:20:00", 2.7 } }, 20.0 },
    // The chain carries exact seconds: 10.25 s shows as 00:00:10:06 at 25 fps (10.24 s), yet the
    // next segment's length is measured from 10.25 s, and the drop-frame segment picks it up at
    // its nearest frame.
    TimelineCase { "MixedFrameRatesChainInExactSeconds",
        { timecodes ("00:00:00:00", "00:00:10:06", "24"), timecodes ("00:00:00:00", "00:00:20:00", "25"),
          timecodes ("00:00:00;00", "00:01:00;02", "29.97 DF") },
        { { "00:00:00:00", "00:00:10:06", 10.25 }, { "00:00:10:06", "00:00:20:00", 9.75 },
          { "00:00:19;29", "00:01:00;02", 60.06 - 20.0 } }, 60.06 }),
    caseName);
// clang-format on

TEST (AppStateTest, StartsWithOneTenSecondSegment)
{
    AppState state;

    ASSERT_EQ (state.getSegments().size(), 1u);
    EXPECT_EQ (state.getActiveIndex(), 0);

    const auto& segment = state.getActiveSegment();
    EXPECT_EQ (segment.id, 1);
    EXPECT_EQ (segment.name, "Segment 1");
    EXPECT_EQ (segment.frameRateLabel, "24");
    EXPECT_TRUE (segment.chained);
    EXPECT_EQ (segment.resolvedStartTimecode, "00:00:00:00");
    EXPECT_EQ (segment.resolvedEndTimecode, "00:00:10:00");
    EXPECT_DOUBLE_EQ (segment.resolvedDurationSeconds, 10.0);
    EXPECT_DOUBLE_EQ (state.getTotalTimelineSeconds(), 10.0);
    EXPECT_EQ (state.getTotalTimelineText(), "00:00:10:00");
    EXPECT_EQ (state.getTimeDifferenceText(), "10.000 s");
    EXPECT_EQ (state.getActiveResult().mainValue, "5 Bars + 0.00 Beats");
}

TEST (AppStateTest, ConstructionSendsNoChange)
{
    AppState state;
    ChangeCounter changes (state);

    EXPECT_EQ (changes.takeCount(), 0);
}

TEST (AppStateTest, AddedSegmentContinuesFromTheLastTypedEnd)
{
    AppState state;
    state.addSegment();

    ASSERT_EQ (state.getSegments().size(), 2u);
    EXPECT_EQ (state.getActiveIndex(), 1);

    const auto& added = state.getActiveSegment();
    EXPECT_EQ (added.id, 2);
    EXPECT_EQ (added.name, "Segment 2");
    EXPECT_EQ (added.startTimecode, "00:00:10:00");
    EXPECT_EQ (added.endTimecode, "00:00:10:00");
    EXPECT_TRUE (added.chained);
    EXPECT_EQ (added.resolvedStartTimecode, "00:00:10:00");
    EXPECT_EQ (added.resolvedEndTimecode, "00:00:10:00");
    EXPECT_DOUBLE_EQ (added.resolvedDurationSeconds, 0.0);
    EXPECT_DOUBLE_EQ (state.getTotalTimelineSeconds(), 10.0);
}

TEST (AppStateTest, AddedSegmentCopiesTheLastSegmentNotTheActiveOne)
{
    AppState state;
    state.addSegment();
    state.addSegment();
    state.updateSegment (2,
                         [] (SegmentData& s)
                         {
                             s.frameRateLabel = "25";
                             s.tempoBpm = 96.0;
                             s.bars = 12;
                             s.mode = CalcMode::perfectFit;
                             s.musicalMode = true;
                             s.timeSignature = { 7, 8 };
                             s.endTimecode = "00:00:42:00";
                         });
    state.setActiveIndex (0);

    state.addSegment();

    ASSERT_EQ (state.getSegments().size(), 4u);
    EXPECT_EQ (state.getActiveIndex(), 3);
    const auto& added = state.getActiveSegment();
    EXPECT_EQ (added.id, 4);
    EXPECT_EQ (added.frameRateLabel, "25");
    EXPECT_DOUBLE_EQ (added.tempoBpm, 96.0);
    EXPECT_EQ (added.bars, 12);
    EXPECT_EQ (added.mode, CalcMode::perfectFit);
    EXPECT_TRUE (added.musicalMode);
    EXPECT_EQ (added.timeSignature.numerator, 7);
    EXPECT_EQ (added.timeSignature.denominator, 8);
    EXPECT_EQ (added.startTimecode, "00:00:42:00");
}

TEST (AppStateTest, AddedSegmentAfterDurationInputIsStandaloneAndKeepsTheTypedEnd)
{
    AppState state;
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.useDuration = true;
            s.durationSeconds = 3.0;
            s.endTimecode = "00:00:30:00";
        });
    ASSERT_EQ (state.getActiveSegment().resolvedEndTimecode, "00:00:13:00");

    state.addSegment();

    const auto& added = state.getActiveSegment();
    EXPECT_TRUE (added.useDuration);
    EXPECT_FALSE (added.chained);
    EXPECT_DOUBLE_EQ (added.durationSeconds, 3.0);
    EXPECT_EQ (added.startTimecode, "00:00:30:00");
    EXPECT_EQ (added.resolvedStartTimecode, "00:00:30:00");
    EXPECT_EQ (added.resolvedEndTimecode, "00:00:33:00");
    EXPECT_DOUBLE_EQ (state.getTotalTimelineSeconds(), 13.0);
}

TEST (AppStateTest, IdsContinueFromTheLastSegmentAfterRemovals)
{
    AppState state;
    state.addSegment();
    state.addSegment();
    state.setActiveIndex (1);
    state.removeActiveSegment();

    state.addSegment();

    ASSERT_EQ (state.getSegments().size(), 3u);
    EXPECT_EQ (state.getSegments()[0].id, 1);
    EXPECT_EQ (state.getSegments()[1].id, 3);
    EXPECT_EQ (state.getSegments()[2].id, 4);
    EXPECT_EQ (state.getSegments()[2].name, "Segment 4");
}

TEST (AppStateTest, RemovingTheActiveSegmentActivatesTheOneThatFollowed)
{
    AppState state;
    state.addSegment();
    state.addSegment();
    state.setActiveIndex (1);

    state.removeActiveSegment();

    ASSERT_EQ (state.getSegments().size(), 2u);
    EXPECT_EQ (state.getActiveIndex(), 1);
    EXPECT_EQ (state.getActiveSegment().name, "Segment 3");

    state.removeActiveSegment();

    ASSERT_EQ (state.getSegments().size(), 1u);
    EXPECT_EQ (state.getActiveIndex(), 0);
    EXPECT_EQ (state.getActiveSegment().name, "Segment 1");
}

TEST (AppStateTest, RemovingAChainedSegmentRechainsTheRest)
{
    AppState state;
    fillFrom (state, { timecodes ("00:00:00:00", "00:00:10:00"), timecodes ("00:00:10:00", "00:00:25:00"),
                       lasting (5.0) });
    state.setActiveIndex (1);

    state.removeActiveSegment();

    const auto& follower = state.getActiveSegment();
    EXPECT_EQ (follower.resolvedStartTimecode, "00:00:10:00");
    EXPECT_EQ (follower.resolvedEndTimecode, "00:00:15:00");
    EXPECT_DOUBLE_EQ (state.getTotalTimelineSeconds(), 15.0);
}

TEST (AppStateTest, ActiveIndexIsClampedToTheList)
{
    AppState state;
    state.addSegment();
    state.addSegment();

    const std::vector<std::pair<int, int>> requestedAndActive { { 99, 2 }, { -1, 0 }, { 1, 1 }, { 3, 2 } };
    for (const auto& [requested, active] : requestedAndActive)
    {
        state.setActiveIndex (requested);
        EXPECT_EQ (state.getActiveIndex(), active) << "requested " << requested;
        EXPECT_EQ (&state.getActiveSegment(), &state.getSegments()[static_cast<size_t> (active)]);
    }
}

TEST (AppStateTest, TotalTextFollowsTheActiveSegmentsFrameRate)
{
    AppState state;
    fillFrom (state, { timecodes ("00:00:00:00", "00:00:10:12", "24"),
                       standalone (timecodes ("00:00:00:00", "00:00:01:00", "30")) });
    ASSERT_DOUBLE_EQ (state.getTotalTimelineSeconds(), 10.5);

    state.setActiveIndex (0);
    EXPECT_EQ (state.getTotalTimelineText(), "00:00:10:12");

    state.setActiveIndex (1);
    EXPECT_EQ (state.getTotalTimelineText(), "00:00:10:15");
}

TEST (AppStateTest, EditsOfResolvedFieldsAreOverwrittenByTheRebuild)
{
    AppState state;
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.resolvedDurationSeconds = 99.0;
            s.resolvedStartTimecode = "01:00:00:00";
            s.resolvedEndTimecode = "bogus";
        });

    const auto& segment = state.getActiveSegment();
    EXPECT_DOUBLE_EQ (segment.resolvedDurationSeconds, 10.0);
    EXPECT_EQ (segment.resolvedStartTimecode, "00:00:00:00");
    EXPECT_EQ (segment.resolvedEndTimecode, "00:00:10:00");
    EXPECT_DOUBLE_EQ (state.getTotalTimelineSeconds(), 10.0);
}

TEST (AppStateTest, ReverseActiveSegmentShowsANegativeDifference)
{
    AppState state;
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.endTimecode = "00:00:05:00"; });

    EXPECT_EQ (state.getTimeDifferenceText(), "-5.000 s");
    EXPECT_TRUE (brevicue::isReverseTimelineSegment (state.getActiveSegment()));
}

TEST (AppStateTest, UpdateSegmentEditsOnlyTheGivenSegment)
{
    AppState state;
    state.addSegment();
    state.setActiveIndex (0);

    state.updateSegment (1, [] (SegmentData& s) { s.name = "Hit"; });

    EXPECT_EQ (state.getActiveIndex(), 0);
    EXPECT_EQ (state.getSegments()[0].name, "Segment 1");
    EXPECT_EQ (state.getSegments()[1].name, "Hit");
}

TEST (AppStateTest, ClearAllLeavesOneEmptyChainedSegment)
{
    AppState state;
    fillFrom (state, { timecodes ("00:00:00:00", "00:00:10:00", "25"), lasting (4.0), lasting (6.0) });

    state.clearAll();

    ASSERT_EQ (state.getSegments().size(), 1u);
    EXPECT_EQ (state.getActiveIndex(), 0);
    const auto& segment = state.getActiveSegment();
    EXPECT_EQ (segment.id, 1);
    EXPECT_EQ (segment.name, "Segment 1");
    EXPECT_EQ (segment.startTimecode, "00:00:00:00");
    EXPECT_EQ (segment.endTimecode, "00:00:00:00");
    EXPECT_EQ (segment.frameRateLabel, "24");
    EXPECT_EQ (segment.bars, 4);
    EXPECT_DOUBLE_EQ (segment.durationSeconds, 0.0);
    EXPECT_TRUE (segment.chained);
    EXPECT_FALSE (segment.useDuration);
    EXPECT_EQ (segment.resolvedEndTimecode, "00:00:00:00");
    EXPECT_DOUBLE_EQ (segment.resolvedDurationSeconds, 0.0);
    EXPECT_DOUBLE_EQ (state.getTotalTimelineSeconds(), 0.0);
    EXPECT_EQ (state.getTotalTimelineText(), "00:00:00:00");
}

TEST (AppStateTest, ClipboardSummaryCoversEverySegmentInOrder)
{
    AppState state;
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.name = "Door slam"; });

    const auto summary = state.buildClipboardSummary();

    EXPECT_TRUE (summary.startsWith ("--- Segment 1 ---\nResult: 5 Bars + 0.00 Beats\n"));
    EXPECT_GT (summary.indexOf ("--- Door slam ---"), summary.indexOf ("--- Segment 1 ---"));
}

namespace
{
struct NotificationCase
{
    const char* description;
    std::function<void (AppState&)> operation;
    int expectedCallbacks;
};

void PrintTo (const NotificationCase& c, std::ostream* os)
{
    *os << c.description;
}

class NotificationTest : public ::testing::TestWithParam<NotificationCase>
{
};

std::string notificationName (const ::testing::TestParamInfo<NotificationCase>& info)
{
    return info.param.description;
}
} // namespace

// Each state starts with three segments, the second one active.
TEST_P (NotificationTest, SendsOneAsynchronousChangeOnlyWhenSomethingChanged)
{
    const auto& c = GetParam();
    AppState state;
    state.addSegment();
    state.addSegment();
    state.setActiveIndex (1);
    ChangeCounter changes (state);
    changes.takeCount();

    c.operation (state);

    EXPECT_EQ (changes.count, 0) << "the change must arrive through the message loop";
    EXPECT_EQ (changes.takeCount(), c.expectedCallbacks);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Operations, NotificationTest, ::testing::Values (
    NotificationCase { "SetActiveIndexToAnother", [] (AppState& s) { s.setActiveIndex (2); }, 1 },
    NotificationCase { "SetActiveIndexToTheActive", [] (AppState& s) { s.setActiveIndex (1); }, 0 },
    NotificationCase { "UpdateActiveSegmentThatChangesNothing",
        [] (AppState& s) { s.updateActiveSegment ([] (SegmentData&) {}); }, 1 },
    NotificationCase { "UpdateSegmentInRange",
        [] (AppState& s) { s.updateSegment (0, [] (SegmentData& d) { d.bars = 3; }); }, 1 },
    NotificationCase { "UpdateSegmentOutOfRange",
        [] (AppState& s) { s.updateSegment (5, [] (SegmentData& d) { d.bars = 3; }); }, 0 },
    NotificationCase { "UpdateSegmentNegativeIndex",
        [] (AppState& s) { s.updateSegment (-1, [] (SegmentData& d) { d.bars = 3; }); }, 0 },
    NotificationCase { "AddSegment", [] (AppState& s) { s.addSegment(); }, 1 },
    NotificationCase { "RemoveActiveSegment", [] (AppState& s) { s.removeActiveSegment(); }, 1 },
    NotificationCase { "ClearAll", [] (AppState& s) { s.clearAll(); }, 1 },
    NotificationCase { "SeveralChangesInARow",
        [] (AppState& s) { s.addSegment(); s.setActiveIndex (0); s.clearAll(); }, 1 }),
    notificationName);
// clang-format on

TEST (AppStateTest, RemovingTheOnlySegmentChangesNothingAndSendsNothing)
{
    AppState state;
    ChangeCounter changes (state);

    state.removeActiveSegment();

    EXPECT_EQ (state.getSegments().size(), 1u);
    EXPECT_EQ (changes.takeCount(), 0);
}

TEST (AppStateTest, OutOfRangeUpdateLeavesTheSegmentsAsTheyWere)
{
    AppState state;
    state.addSegment();
    state.addSegment();
    bool called = false;

    state.updateSegment (5, [&called] (SegmentData&) { called = true; });
    state.updateSegment (3, [&called] (SegmentData&) { called = true; });

    EXPECT_FALSE (called);
    EXPECT_EQ (state.getSegments().size(), 3u);
}

TEST (ReverseSegmentRuleTest, OnlyTimecodeInputWithANegativeDurationIsReverse)
{
    struct Case
    {
        bool useDuration;
        double resolvedDuration;
        bool reverse;
    };
    const Case cases[] { { false, -5.0, true }, { false, -0.0001, true }, { false, 0.0, false },
                         { false, 3.0, false }, { true, -5.0, false },    { true, 0.0, false } };

    for (const auto& c : cases)
    {
        SegmentData segment;
        segment.useDuration = c.useDuration;
        segment.resolvedDurationSeconds = c.resolvedDuration;
        EXPECT_EQ (brevicue::isReverseTimelineSegment (segment), c.reverse)
            << "useDuration " << c.useDuration << ", duration " << c.resolvedDuration;
    }
}

namespace
{
/** A timeline that exercises every branch of the chain: mixed rates (drop-frame included), a
    duration segment, a standalone one and one that ends before it starts. */
void fillMixedTimeline (AppState& state)
{
    fillFrom (state, { timecodes ("00:00:00:00", "00:00:10:00", "24"),
                       timecodes ("00:00:00:00", "00:00:14:12", "25"), lasting (6.5, "00:00:00:00"),
                       timecodes ("00:00:00:00", "00:00:31:00", "29.97 DF"),
                       standalone (timecodes ("00:01:00:00", "00:01:05:00", "24")),
                       timecodes ("00:00:00:00", "00:00:20:00", "29.97 DF"),
                       timecodes ("00:00:00:00", "00:00:50:00", "23.976"),
                       timecodes ("00:00:00:00", "00:00:58:10", "23.976") });
}

struct RebuildEditCase
{
    const char* description;
    std::function<void (AppState&)> edit;
};

void PrintTo (const RebuildEditCase& c, std::ostream* os)
{
    *os << c.description;
}

class IncrementalRebuildTest : public ::testing::TestWithParam<RebuildEditCase>
{
};

std::string rebuildEditName (const ::testing::TestParamInfo<RebuildEditCase>& info)
{
    return info.param.description;
}

std::function<void (AppState&)> editAt (int index, std::function<void (SegmentData&)> edit)
{
    return [index, edit] (AppState& state) { state.updateSegment (index, edit); };
}

std::function<void (AppState&)> removeAt (int index)
{
    return [index] (AppState& state)
    {
        state.setActiveIndex (index);
        state.removeActiveSegment();
    };
}

const auto lengthen = [] (SegmentData& s) { s.endTimecode = "00:03:00:00"; };
const auto toggleChain = [] (SegmentData& s) { s.chained = ! s.chained; };
const auto changeRate = [] (SegmentData& s) { s.frameRateLabel = "59.94 DF"; };
const auto switchToDuration = [] (SegmentData& s)
{
    s.useDuration = true;
    s.durationSeconds = 3.25;
};
const auto reverse = [] (SegmentData& s) { s.endTimecode = "00:00:00:01"; };
} // namespace

// A rebuild resumes at the first segment an edit touched; the result must be exactly what a
// rebuild from the start gives, total included (added up in the same order).
TEST_P (IncrementalRebuildTest, EqualsARebuildFromTheStart)
{
    AppState state;
    fillMixedTimeline (state);

    GetParam().edit (state);
    const auto afterEdit = state.getSegments();
    const auto totalAfterEdit = state.getTotalTimelineSeconds();

    state.updateSegment (0, nullptr); // rebuilds everything from the first segment
    const auto& full = state.getSegments();

    ASSERT_EQ (afterEdit.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i)
    {
        SCOPED_TRACE ("segment " + std::to_string (i));
        EXPECT_EQ (afterEdit[i].resolvedStartTimecode, full[i].resolvedStartTimecode);
        EXPECT_EQ (afterEdit[i].resolvedEndTimecode, full[i].resolvedEndTimecode);
        EXPECT_EQ (afterEdit[i].resolvedDurationSeconds, full[i].resolvedDurationSeconds);
    }
    EXPECT_EQ (totalAfterEdit, state.getTotalTimelineSeconds());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (EditsAtTheFirstAMiddleAndTheLastSegment, IncrementalRebuildTest, ::testing::Values (
    RebuildEditCase { "LengthenFirst", editAt (0, lengthen) },
    RebuildEditCase { "LengthenMiddle", editAt (3, lengthen) },
    RebuildEditCase { "LengthenLast", editAt (7, lengthen) },
    RebuildEditCase { "UnchainFirst", editAt (0, toggleChain) },
    RebuildEditCase { "ChainTheStandaloneMiddle", editAt (4, toggleChain) },
    RebuildEditCase { "UnchainLast", editAt (7, toggleChain) },
    RebuildEditCase { "RateOfFirst", editAt (0, changeRate) },
    RebuildEditCase { "RateOfMiddle", editAt (3, changeRate) },
    RebuildEditCase { "RateOfLast", editAt (7, changeRate) },
    RebuildEditCase { "FirstToDuration", editAt (0, switchToDuration) },
    RebuildEditCase { "MiddleToDuration", editAt (5, switchToDuration) },
    RebuildEditCase { "ReverseFirst", editAt (0, reverse) },
    RebuildEditCase { "ReverseMiddle", editAt (3, reverse) },
    RebuildEditCase { "ReverseLast", editAt (7, reverse) },
    RebuildEditCase { "RemoveFirst", removeAt (0) },
    RebuildEditCase { "RemoveMiddle", removeAt (3) },
    RebuildEditCase { "RemoveLast", removeAt (7) },
    RebuildEditCase { "Add", [] (AppState& s) { s.addSegment(); } },
    RebuildEditCase { "SeveralAtOnce",
        [] (AppState& s) { s.updateSegments ({ 6, 2 }, lengthen); } }),
    rebuildEditName);
// clang-format on
