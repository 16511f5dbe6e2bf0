/*
 * Pins the default segment record field by field for both ways of making one: plain construction
 * and makeDefaultSegment. A shared helper checks the fields that must agree, while the tests check
 * id and name themselves, since those follow the number given to the factory. The remaining tests
 * cover copying, the stored numbers of CalcMode and the display text of its modes.
 */
#include "SegmentData.h"

#include <gtest/gtest.h>

#include <type_traits>

using brevicue::CalcMode;
using brevicue::makeDefaultSegment;
using brevicue::modeToDisplayString;
using brevicue::SegmentData;

namespace
{
/** Every field of a fresh record except id and name, which the factory numbers. */
void expectDefaultFieldsExceptNumbering (const SegmentData& segment)
{
    EXPECT_EQ (segment.startTimecode, "00:00:00:00");
    EXPECT_EQ (segment.endTimecode, "00:00:10:00");
    EXPECT_EQ (segment.frameRateLabel, "24");
    EXPECT_EQ (segment.timeSignature.numerator, 4);
    EXPECT_EQ (segment.timeSignature.denominator, 4);
    EXPECT_EQ (segment.tempoBpm, 120.0);
    // The bar count does not set the length here: 8 bars of 4/4 at 120 BPM would last 16 seconds,
    // while the default end lies at 10.
    EXPECT_EQ (segment.bars, 8);
    EXPECT_EQ (segment.mode, CalcMode::barsBeats);
    EXPECT_FALSE (segment.useDuration);
    EXPECT_FALSE (segment.musicalMode);
    EXPECT_TRUE (segment.chained);
    EXPECT_EQ (segment.durationSeconds, 10.0);
    EXPECT_EQ (segment.resolvedStartTimecode, "00:00:00:00");
    EXPECT_EQ (segment.resolvedEndTimecode, "00:00:10:00");
    EXPECT_EQ (segment.resolvedDurationSeconds, 10.0);
}
} // namespace

TEST (SegmentData, DefaultRecordIsTheFirstSegmentFromZeroToTenSecondsAt24)
{
    const SegmentData segment;

    EXPECT_EQ (segment.id, 1);
    EXPECT_EQ (segment.name, "Segment 1");
    expectDefaultFieldsExceptNumbering (segment);
}

TEST (SegmentData, DefaultSegmentIsNumberedAndChained)
{
    // Number 1 must match the plainly constructed record; 3 and 12 show that the number reaches
    // both id and name.
    for (const int number : { 1, 3, 12 })
    {
        SCOPED_TRACE (number);
        const auto segment = makeDefaultSegment (number);

        EXPECT_EQ (segment.id, number);
        EXPECT_EQ (segment.name, "Segment " + juce::String (number));
        expectDefaultFieldsExceptNumbering (segment);
    }
}

TEST (SegmentData, CopiesAreIndependent)
{
    const auto original = makeDefaultSegment (2);
    auto copy = original;
    // A text and a member of a nested struct are changed, so a copy sharing either with the
    // original would fail below.
    copy.name = "Opening titles";
    copy.timeSignature.numerator = 7;

    EXPECT_EQ (original.name, "Segment 2");
    EXPECT_EQ (original.timeSignature.numerator, 4);
}

TEST (SegmentData, ModeHasAFixedUnderlyingTypeSoAnyStoredValueIsDefined)
{
    static_assert (std::is_same_v<std::underlying_type_t<CalcMode>, std::int32_t>);

    // The numbers are pinned too, so reordering the modes fails here.
    EXPECT_EQ (static_cast<int> (CalcMode::barsBeats), 0);
    EXPECT_EQ (static_cast<int> (CalcMode::tempo), 1);
    EXPECT_EQ (static_cast<int> (CalcMode::duration), 2);
    EXPECT_EQ (static_cast<int> (CalcMode::perfectFit), 3);
}

TEST (SegmentData, ModeDisplayTextsAndEmptyTextOutsideTheFourModes)
{
    EXPECT_EQ (modeToDisplayString (CalcMode::barsBeats), "Bars / Beats");
    EXPECT_EQ (modeToDisplayString (CalcMode::tempo), "Tempo");
    EXPECT_EQ (modeToDisplayString (CalcMode::duration), "Duration");
    EXPECT_EQ (modeToDisplayString (CalcMode::perfectFit), "Perfect Fit");
    // 4 and -1 lie just past either end of the modes 0 to 3.
    EXPECT_EQ (modeToDisplayString (static_cast<CalcMode> (4)), "");
    EXPECT_EQ (modeToDisplayString (static_cast<CalcMode> (-1)), "");
}
