#include "CalculationEngine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <limits>
#include <string>
#include <vector>

using brevicue::CalcMode;
using brevicue::CalculationEngine;
using brevicue::CalculationResult;
using brevicue::findFrameRate;
using brevicue::SegmentData;
using brevicue::TimeSignature;

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double smallestDenormal = std::numeric_limits<double>::denorm_min();
constexpr double largestDouble = std::numeric_limits<double>::max();

// 1e300 written out in full: the nearest double to it, digit by digit.
const std::string digitsOf1e300 =
    "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080"
    "4478640437044438328838781769425232353604305756447921847867069828483872009265758037378302337947"
    "8809005936895323497079994508111903896764088007465274278014249457925878882005684283811566947219"
    "6386865459400540160";

struct SegmentInputs
{
    CalcMode mode = CalcMode::barsBeats;
    double seconds = 10.0;
    double tempoBpm = 120.0;
    int bars = 8;
    TimeSignature signature { 4, 4 };
    const char* rateLabel = "24";
    bool musicalMode = false;
};

SegmentData makeSegment (const SegmentInputs& inputs)
{
    SegmentData segment;
    segment.mode = inputs.mode;
    segment.resolvedDurationSeconds = inputs.seconds;
    segment.tempoBpm = inputs.tempoBpm;
    segment.bars = inputs.bars;
    segment.timeSignature = inputs.signature;
    segment.frameRateLabel = inputs.rateLabel;
    segment.musicalMode = inputs.musicalMode;
    return segment;
}

std::vector<std::string> toStrings (const juce::StringArray& lines)
{
    std::vector<std::string> result;

    for (const auto& line : lines)
        result.push_back (line.toStdString());

    return result;
}

void expectEmpty (const CalculationResult& result)
{
    EXPECT_TRUE (result.mainValue.isEmpty());
    EXPECT_TRUE (result.details.isEmpty());
    EXPECT_FALSE (result.isPerfectFit);
    EXPECT_TRUE (result.subtitle.isEmpty());
    EXPECT_TRUE (result.sections.empty());
}

//==============================================================================
// Standard-shape results of the bars/beats, tempo and duration solvers, through `calculate`.
struct StandardCase
{
    const char* description;
    SegmentInputs inputs;
    std::string mainValue;
    std::vector<std::string> details;
};

void PrintTo (const StandardCase& c, std::ostream* os)
{
    *os << c.description;
}

SegmentInputs barsBeats (double seconds, double tempo, TimeSignature signature = { 4, 4 })
{
    return { CalcMode::barsBeats, seconds, tempo, 8, signature };
}

SegmentInputs tempoFor (double seconds, int bars, TimeSignature signature = { 4, 4 })
{
    return { CalcMode::tempo, seconds, 120.0, bars, signature };
}

SegmentInputs durationOf (int bars, double tempo, TimeSignature signature, const char* rate)
{
    // The segment's own duration plays no part in this mode.
    return { CalcMode::duration, 99.0, tempo, bars, signature, rate };
}

class StandardSolverTest : public ::testing::TestWithParam<StandardCase>
{
};

TEST_P (StandardSolverTest, WritesHeadlineAndDetails)
{
    const auto& c = GetParam();
    const auto result = CalculationEngine().calculate (makeSegment (c.inputs));

    EXPECT_EQ (result.mainValue.toStdString(), c.mainValue);
    EXPECT_EQ (toStrings (result.details), c.details);
    EXPECT_FALSE (result.isPerfectFit);
    EXPECT_TRUE (result.subtitle.isEmpty());
    EXPECT_TRUE (result.sections.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (BarsBeats, StandardSolverTest, ::testing::Values (
    StandardCase { "10 s at 120", barsBeats (10, 120), "5 Bars + 0.00 Beats",
                   { "Total Beats: 20.00", "Duration: 10.000 s", "Time Signature: 4/4" } },
    StandardCase { "7 s at 120", barsBeats (7, 120), "3 Bars + 2.00 Beats",
                   { "Total Beats: 14.00", "Duration: 7.000 s", "Time Signature: 4/4" } },
    StandardCase { "6/8 counts six beats a bar", barsBeats (10, 120, { 6, 8 }), "3 Bars + 2.00 Beats",
                   { "Total Beats: 20.00", "Duration: 10.000 s", "Time Signature: 6/8" } },
    StandardCase { "0/4 counts one beat a bar but is written as given", barsBeats (10, 120, { 0, 4 }),
                   "20 Bars + 0.00 Beats",
                   { "Total Beats: 20.00", "Duration: 10.000 s", "Time Signature: 0/4" } },
    // 67.99999999999999 beats in doubles, 68 in truth: whole bars, as Perfect Fit says.
    StandardCase { "40.8 s at 100 is seventeen whole bars", barsBeats (40.8, 100), "17 Bars + 0.00 Beats",
                   { "Total Beats: 68.00", "Duration: 40.800 s", "Time Signature: 4/4" } },
    StandardCase { "zero duration", barsBeats (0, 120), "0 Bars + 0.00 Beats",
                   { "Total Beats: 0.00", "Duration: 0.000 s", "Time Signature: 4/4" } },
    StandardCase { "zero tempo", barsBeats (10, 0), "0 Bars + 0.00 Beats",
                   { "Total Beats: 0.00", "Duration: 10.000 s", "Time Signature: 4/4" } },
    StandardCase { "negative duration counts as zero", barsBeats (-3, 120), "0 Bars + 0.00 Beats",
                   { "Total Beats: 0.00", "Duration: 0.000 s", "Time Signature: 4/4" } },
    StandardCase { "exact tie 2.125 goes to the even digit", barsBeats (2.125, 60), "0 Bars + 2.12 Beats",
                   { "Total Beats: 2.12", "Duration: 2.125 s", "Time Signature: 4/4" } },
    StandardCase { "32 s", barsBeats (32, 120), "16 Bars + 0.00 Beats",
                   { "Total Beats: 64.00", "Duration: 32.000 s", "Time Signature: 4/4" } }));

INSTANTIATE_TEST_SUITE_P (Tempo, StandardSolverTest, ::testing::Values (
    StandardCase { "8 bars in 16 s", tempoFor (16, 8), "120.000 BPM", { "Exact BPM: 120.0000", "Rounded: 120 BPM" } },
    StandardCase { "8 bars in 10 s", tempoFor (10, 8), "192.000 BPM", { "Exact BPM: 192.0000", "Rounded: 192 BPM" } },
    StandardCase { "52.5 rounds to even 52", tempoFor (8, 1, { 7, 4 }), "52.500 BPM",
                   { "Exact BPM: 52.5000", "Rounded: 52 BPM" } },
    StandardCase { "53.5 rounds to even 54", tempoFor (120, 1, { 107, 4 }), "53.500 BPM",
                   { "Exact BPM: 53.5000", "Rounded: 54 BPM" } },
    StandardCase { "7 s gives a repeating tempo", tempoFor (7, 4), "137.143 BPM",
                   { "Exact BPM: 137.1429", "Rounded: 137 BPM" } },
    StandardCase { "zero duration", tempoFor (0, 8), "0 BPM", { "Duration is zero" } },
    StandardCase { "negative duration", tempoFor (-3, 8), "0 BPM", { "Duration is zero" } },
    StandardCase { "zero bars", tempoFor (10, 0), "0.000 BPM", { "Exact BPM: 0.0000", "Rounded: 0 BPM" } }));

INSTANTIATE_TEST_SUITE_P (Duration, StandardSolverTest, ::testing::Values (
    StandardCase { "8 bars at 120 at 24", durationOf (8, 120, { 4, 4 }, "24"), "00:00:16:00",
                   { "Seconds: 16.000 s", "Total Beats: 32", "At 24 FPS" } },
    StandardCase { "drop-frame separator and label", durationOf (8, 120, { 4, 4 }, "29.97 DF"), "00:00:16;00",
                   { "Seconds: 16.000 s", "Total Beats: 32", "At 29.97 DF FPS" } },
    StandardCase { "8 bars of 3/4 at 100 at 25", durationOf (8, 100, { 3, 4 }, "25"), "00:00:14:10",
                   { "Seconds: 14.400 s", "Total Beats: 24", "At 25 FPS" } },
    StandardCase { "zero tempo gives a zero length", durationOf (8, 0, { 4, 4 }, "24"), "00:00:00:00",
                   { "Seconds: 0.000 s", "Total Beats: 32", "At 24 FPS" } },
    StandardCase { "unknown label means 24", durationOf (8, 120, { 4, 4 }, "24.0"), "00:00:16:00",
                   { "Seconds: 16.000 s", "Total Beats: 32", "At 24 FPS" } }));
// clang-format on

//==============================================================================
// Strategy-shape results of the Perfect Fit solver.
struct PerfectFitCase
{
    double seconds;
    double tempoBpm;
    TimeSignature signature;
    std::string subtitle;
    std::string keepTempoHeadline;
    std::string keepTempoLine;
    std::string optionsHeadline;
    std::string slowerLine;
    std::string fasterLine;
};

void PrintTo (const PerfectFitCase& c, std::ostream* os)
{
    *os << c.seconds << " s at " << c.tempoBpm << " BPM";
}

class PerfectFitTest : public ::testing::TestWithParam<PerfectFitCase>
{
};

TEST_P (PerfectFitTest, OffersKeepTempoAndTempoOptionCards)
{
    const auto& c = GetParam();
    const auto result = CalculationEngine().calculate (
        makeSegment ({ CalcMode::perfectFit, c.seconds, c.tempoBpm, 8, c.signature }));

    EXPECT_TRUE (result.isPerfectFit);
    EXPECT_EQ (result.mainValue, "Perfect Fit");
    EXPECT_TRUE (result.details.isEmpty());
    EXPECT_EQ (result.subtitle.toStdString(), c.subtitle);
    ASSERT_EQ (result.sections.size(), 2u);

    const auto& keepTempo = result.sections[0];
    EXPECT_EQ (keepTempo.title, "Keep Tempo");
    EXPECT_EQ (keepTempo.headline.toStdString(), c.keepTempoHeadline);
    EXPECT_EQ (toStrings (keepTempo.lines), std::vector<std::string> { c.keepTempoLine });

    const auto& options = result.sections[1];
    EXPECT_EQ (options.title, "Tempo Options");
    EXPECT_EQ (options.headline.toStdString(), c.optionsHeadline);
    EXPECT_EQ (toStrings (options.lines), (std::vector<std::string> { c.slowerLine, c.fasterLine }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (WorkedExamples, PerfectFitTest, ::testing::Values (
    PerfectFitCase { 10, 120, { 4, 4 }, "Target 10.000 s  |  Current Tempo 120.000 BPM  |  4/4",
                     "5 full bars at the current tempo", "No ending bar adjustment needed",
                     "5 bars at 120.000 BPM", "Slower: 4 bars at 96.000 BPM", "Faster: 6 bars at 144.000 BPM" },
    PerfectFitCase { 7, 120, { 4, 4 }, "Target 7.000 s  |  Current Tempo 120.000 BPM  |  4/4",
                     "3 full bars + a shaped ending bar", "Ending bar: 2 beats",
                     "4 bars at 137.143 BPM", "Slower: 3 bars at 102.857 BPM", "Faster: 5 bars at 171.429 BPM" },
    PerfectFitCase { 5, 120, { 4, 4 }, "Target 5.000 s  |  Current Tempo 120.000 BPM  |  4/4",
                     "2 full bars + a shaped ending bar", "Ending bar: 2 beats",
                     "3 bars at 144.000 BPM", "Slower: 2 bars at 96.000 BPM", "Faster: 4 bars at 192.000 BPM" },
    PerfectFitCase { 6.5, 120, { 4, 4 }, "Target 6.500 s  |  Current Tempo 120.000 BPM  |  4/4",
                     "3 full bars + a shaped ending bar", "Ending bar: 1 beat",
                     "3 bars at 110.769 BPM", "Slower: 2 bars at 73.846 BPM", "Faster: 4 bars at 147.692 BPM" },
    PerfectFitCase { 7.3, 120, { 4, 4 }, "Target 7.300 s  |  Current Tempo 120.000 BPM  |  4/4",
                     "3 full bars + a shaped ending bar", "Ending bar: 2.600 beats",
                     "4 bars at 131.507 BPM", "Slower: 3 bars at 98.630 BPM", "Faster: 5 bars at 164.384 BPM" },
    PerfectFitCase { 1, 120, { 4, 4 }, "Target 1.000 s  |  Current Tempo 120.000 BPM  |  4/4",
                     "0 full bars + a shaped ending bar", "Ending bar: 2 beats",
                     "1 bars at 240.000 BPM", "Slower: 1 bars at 240.000 BPM", "Faster: 2 bars at 480.000 BPM" },
    PerfectFitCase { 0, 120, { 4, 4 }, "Target 0.000 s  |  Current Tempo 120.000 BPM  |  4/4",
                     "0 full bars at the current tempo", "No ending bar adjustment needed",
                     "1 bars at 0.000 BPM", "Slower: 1 bars at 0.000 BPM", "Faster: 2 bars at 0.000 BPM" },
    PerfectFitCase { 40.8, 100, { 4, 4 }, "Target 40.800 s  |  Current Tempo 100.000 BPM  |  4/4",
                     "17 full bars at the current tempo", "No ending bar adjustment needed",
                     "17 bars at 100.000 BPM", "Slower: 16 bars at 94.118 BPM", "Faster: 18 bars at 105.882 BPM" },
    PerfectFitCase { 30, 93, { 3, 4 }, "Target 30.000 s  |  Current Tempo 93.000 BPM  |  3/4",
                     "15 full bars + a shaped ending bar", "Ending bar: 1.500 beats",
                     "16 bars at 96.000 BPM", "Slower: 15 bars at 90.000 BPM", "Faster: 17 bars at 102.000 BPM" },
    PerfectFitCase { 10, 0, { 4, 4 }, "Target 10.000 s  |  Current Tempo 0.000 BPM  |  4/4",
                     "0 full bars at the current tempo", "No ending bar adjustment needed",
                     "1 bars at 24.000 BPM", "Slower: 1 bars at 24.000 BPM", "Faster: 2 bars at 48.000 BPM" }));
// clang-format on

//==============================================================================
// Musical mode: the bars/beats headline and the Perfect Fit ending-bar line.
struct MusicalCase
{
    double seconds;
    double tempoBpm;
    const char* rateLabel;
    std::string expected;
};

void PrintTo (const MusicalCase& c, std::ostream* os)
{
    *os << c.seconds << " s at " << c.tempoBpm << " BPM, " << c.rateLabel;
}

class MusicalBarsBeatsTest : public ::testing::TestWithParam<MusicalCase>
{
};

TEST_P (MusicalBarsBeatsTest, RewritesTheHeadlineOnly)
{
    const auto& c = GetParam();
    SegmentInputs inputs { CalcMode::barsBeats, c.seconds, c.tempoBpm, 8, { 4, 4 }, c.rateLabel };
    const CalculationEngine engine;
    const auto plain = engine.calculate (makeSegment (inputs));
    inputs.musicalMode = true;
    const auto musical = engine.calculate (makeSegment (inputs));

    EXPECT_EQ (musical.mainValue.toStdString(), c.expected);
    EXPECT_EQ (musical.details, plain.details);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (In44At120, MusicalBarsBeatsTest, ::testing::Values (
    MusicalCase { 7.3, 120, "24", "3 Bars + 2 Beats + 8th + 0.050s (approx 1 frame)" },
    MusicalCase { 7.25, 120, "24", "3 Bars + 2 Beats + 8th" },
    MusicalCase { 7.375, 120, "24", "3 Bars + 2 Beats + dotted 8th" },
    MusicalCase { 7.0625, 120, "24", "3 Bars + 2 Beats + 32nd" },
    MusicalCase { 7.15, 120, "24", "3 Bars + 2 Beats + 16th + 0.025s (approx 1 frame)" },
    MusicalCase { 7.05, 120, "24", "3 Bars + 2 Beats + 0.050s (approx 1 frame)" },
    MusicalCase { 7.01, 120, "24", "3 Bars + 2 Beats + 0.010s (approx 0 frames)" },
    MusicalCase { 7.5, 120, "24", "3 Bars + 3 Beats" },
    MusicalCase { 6.5, 120, "24", "3 Bars + 1 Beat" },
    MusicalCase { 10, 120, "24", "5 Bars + 0 Beats" },
    MusicalCase { 40.8, 100, "24", "17 Bars + 0 Beats" },
    MusicalCase { 7.02, 120, "60", "3 Bars + 2 Beats + 0.020s (approx 1 frame)" },
    MusicalCase { 0, 120, "24", "0 Bars + 0 Beats" }));
// clang-format on

class MusicalPerfectFitTest : public ::testing::TestWithParam<MusicalCase>
{
};

TEST_P (MusicalPerfectFitTest, RewritesOnlyTheEndingBarLine)
{
    const auto& c = GetParam();
    SegmentInputs inputs { CalcMode::perfectFit, c.seconds, c.tempoBpm, 8, { 4, 4 }, c.rateLabel };
    const CalculationEngine engine;
    const auto plain = engine.calculate (makeSegment (inputs));
    inputs.musicalMode = true;
    const auto musical = engine.calculate (makeSegment (inputs));

    ASSERT_EQ (musical.sections.size(), 2u);
    EXPECT_EQ (toStrings (musical.sections[0].lines), std::vector<std::string> { c.expected });

    EXPECT_EQ (musical.mainValue, plain.mainValue);
    EXPECT_EQ (musical.subtitle, plain.subtitle);
    EXPECT_EQ (musical.sections[0].headline, plain.sections[0].headline);
    EXPECT_EQ (musical.sections[1].headline, plain.sections[1].headline);
    EXPECT_EQ (musical.sections[1].lines, plain.sections[1].lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (In44, MusicalPerfectFitTest, ::testing::Values (
    MusicalCase { 7.3, 120, "24", "Ending bar: 2 beats + 8th + 0.050s (approx 1 frame)" },
    MusicalCase { 7, 120, "24", "Ending bar: 2 beats" },
    MusicalCase { 6.5, 120, "24", "Ending bar: 1 beat" },
    MusicalCase { 10, 120, "24", "No ending bar adjustment needed" },
    // The solver's tolerance sees 17 full bars; the musical split (16 bars and 3.99 beats) is not asked.
    MusicalCase { 40.8, 100, "24", "No ending bar adjustment needed" }));
// clang-format on

TEST (MusicalMode, LeavesTempoAndDurationResultsUnchanged)
{
    const CalculationEngine engine;

    for (const auto mode : { CalcMode::tempo, CalcMode::duration })
    {
        SegmentInputs inputs { mode, 7.3, 120.0, 8, { 4, 4 }, "24" };
        const auto plain = engine.calculate (makeSegment (inputs));
        inputs.musicalMode = true;
        const auto musical = engine.calculate (makeSegment (inputs));

        EXPECT_EQ (musical.mainValue, plain.mainValue);
        EXPECT_EQ (musical.details, plain.details);
    }
}

TEST (MusicalMode, LeavesAPerfectFitSegmentWithoutStrategyCardsAlone)
{
    const CalculationEngine engine;
    const auto segment = makeSegment ({ CalcMode::perfectFit, 7.3, 120.0, 8, { 4, 4 }, "24", true });

    CalculationResult standard;
    standard.mainValue = "3 Bars + 2.60 Beats";
    const auto unchanged = engine.applyMusicalMode (segment, 7.3, standard);
    EXPECT_EQ (unchanged.mainValue, standard.mainValue);
    EXPECT_TRUE (unchanged.sections.empty());

    CalculationResult noCards;
    noCards.isPerfectFit = true;
    noCards.mainValue = "Perfect Fit";
    EXPECT_TRUE (engine.applyMusicalMode (segment, 7.3, noCards).sections.empty());

    CalculationResult emptyFirstCard;
    emptyFirstCard.isPerfectFit = true;
    emptyFirstCard.sections.resize (1);
    EXPECT_TRUE (engine.applyMusicalMode (segment, 7.3, emptyFirstCard).sections[0].lines.isEmpty());
}

struct NotationCase
{
    double fraction;
    double tempoBpm;
    const char* rateLabel;
    std::string expected;
};

void PrintTo (const NotationCase& c, std::ostream* os)
{
    *os << c.fraction << " of a beat at " << c.tempoBpm << " BPM, " << c.rateLabel;
}

class MusicalNotationTest : public ::testing::TestWithParam<NotationCase>
{
};

TEST_P (MusicalNotationTest, NamesTheNoteValueAndTheRest)
{
    const auto& c = GetParam();
    EXPECT_EQ (CalculationEngine()
                   .getMusicalNotation (c.fraction, c.tempoBpm, findFrameRate (c.rateLabel))
                   .toStdString(),
               c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Fractions, MusicalNotationTest, ::testing::Values (
    NotationCase { 0.0005, 120, "24", "" },
    NotationCase { 0.5, 120, "24", "+ 8th" },
    NotationCase { 0.51, 120, "24", "+ 8th + 0.005s (approx 0 frames)" },
    NotationCase { 0.9, 120, "24", "+ dotted 8th + 0.075s (approx 2 frames)" },
    NotationCase { 0.6, 0, "24", "+ 8th" },
    NotationCase { 0.02, 120, "60", "+ 0.010s (approx 1 frame)" },
    // 0.1 s at 25 fps is exactly 2.5 frames: the tie goes to the even count.
    NotationCase { 0.1, 60, "25", "+ 0.100s (approx 2 frames)" },
    // Both 29.97 rates count frames at 29.97 per second.
    NotationCase { 0.1, 60, "29.97 DF", "+ 0.100s (approx 3 frames)" },
    NotationCase { notANumber, 120, "24", "" },
    NotationCase { infinity, 120, "24", "" }));
// clang-format on

//==============================================================================
// Dispatch, duration and time difference.

TEST (CalculationDispatch, DurationIsTheResolvedDurationClampedAtZero)
{
    const CalculationEngine engine;
    const struct
    {
        double resolved;
        double expected;
    } cases[] = { { 10.0, 10.0 },     { 0.25, 0.25 },    { 0.0, 0.0 },       { -3.0, 0.0 },
                  { -infinity, 0.0 }, { infinity, 0.0 }, { notANumber, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.resolved);
        EXPECT_EQ (engine.calculateDurationSeconds (makeSegment ({ CalcMode::barsBeats, c.resolved })),
                   c.expected);
    }
}

TEST (CalculationDispatch, NegativeDifferenceIsCalculatedAsZeroButShownSigned)
{
    const CalculationEngine engine;
    const auto segment = makeSegment ({ CalcMode::barsBeats, -3.0 });

    EXPECT_EQ (engine.calculate (segment).mainValue, "0 Bars + 0.00 Beats");
    EXPECT_EQ (engine.formatTimeDifference (segment), "-3.000 s");
}

TEST (CalculationDispatch, TimeDifferenceIsFixedPointWithThreeDecimals)
{
    const CalculationEngine engine;
    const struct
    {
        double seconds;
        std::string expected;
    } cases[] = {
        { 10.0, "10.000 s" },
        { -2.5, "-2.500 s" },
        { 32.0, "32.000 s" },
        { -0.0001, "-0.000 s" }, // a negative value that rounds to zero keeps its sign
        { -0.0, "0.000 s" },     // negative zero is not a negative value
        { 0.0625, "0.062 s" },   // exact ties go to the even digit
        { 0.1875, "0.188 s" },
        { 2.0005, "2.001 s" }, // the nearest double lies above the half
        { 1e20, "100000000000000000000.000 s" },
        { 1e300, digitsOf1e300 + ".000 s" }, // written in full, never with an exponent
        { infinity, "0.000 s" },
        { -infinity, "0.000 s" },
        { notANumber, "0.000 s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        const auto segment = makeSegment ({ CalcMode::barsBeats, c.seconds });
        EXPECT_EQ (engine.formatTimeDifference (segment).toStdString(), c.expected);
    }
}

TEST (CalculationDispatch, ModeOutsideTheFourGivesTheEmptyResult)
{
    const CalculationEngine engine;

    for (const bool musical : { false, true })
    {
        SCOPED_TRACE (musical);
        auto segment = makeSegment ({ CalcMode::barsBeats, 7.3 });
        segment.musicalMode = musical;
        segment.mode = static_cast<CalcMode> (4);
        expectEmpty (engine.calculate (segment));

        segment.mode = static_cast<CalcMode> (-1);
        expectEmpty (engine.calculate (segment));
    }
}

TEST (CalculationDispatch, EachModeReadsItsOwnFields)
{
    const CalculationEngine engine;
    auto segment = makeSegment ({ CalcMode::tempo, 8.0, 60.0, 4, { 4, 4 }, "29.97 DF" });

    // The tempo mode ignores the segment's tempo.
    EXPECT_EQ (engine.calculate (segment).mainValue, "120.000 BPM");

    // The duration mode ignores the segment's duration and uses its frame rate.
    segment.mode = CalcMode::duration;
    EXPECT_EQ (engine.calculate (segment).mainValue, "00:00:16;00");

    // The bars/beats mode ignores the bar count.
    segment.mode = CalcMode::barsBeats;
    segment.bars = 1;
    EXPECT_EQ (engine.calculate (segment).mainValue, "2 Bars + 0.00 Beats");
}

//==============================================================================
// Inputs at the edge of their types: every solver is total.

TEST (ExtremeInputs, NonFiniteTempoOrDurationCountsAsZero)
{
    const CalculationEngine engine;

    const auto infiniteTempo = engine.calculate (makeSegment ({ CalcMode::barsBeats, 10.0, infinity }));
    EXPECT_EQ (infiniteTempo.mainValue, "0 Bars + 0.00 Beats");
    EXPECT_EQ (infiniteTempo.details[1], "Duration: 10.000 s");

    const auto infiniteDuration = engine.calculate (makeSegment ({ CalcMode::barsBeats, infinity, 120.0 }));
    EXPECT_EQ (infiniteDuration.mainValue, "0 Bars + 0.00 Beats");
    EXPECT_EQ (infiniteDuration.details[1], "Duration: 0.000 s");

    EXPECT_EQ (engine.calculate (makeSegment ({ CalcMode::tempo, infinity })).mainValue, "0 BPM");

    const auto durationAtInfiniteTempo =
        engine.calculate (makeSegment ({ CalcMode::duration, 10.0, infinity }));
    EXPECT_EQ (durationAtInfiniteTempo.mainValue, "00:00:00:00");
    EXPECT_EQ (durationAtInfiniteTempo.details[0], "Seconds: 0.000 s");

    const auto perfectFit = engine.calculate (makeSegment ({ CalcMode::perfectFit, 10.0, notANumber }));
    EXPECT_EQ (perfectFit.subtitle, "Target 10.000 s  |  Current Tempo 0.000 BPM  |  4/4");
    EXPECT_EQ (perfectFit.sections[0].headline, "0 full bars at the current tempo");
    EXPECT_EQ (perfectFit.sections[1].headline, "1 bars at 24.000 BPM");
}

TEST (ExtremeInputs, OverflowingIntermediatesCountAsZero)
{
    const CalculationEngine engine;

    // 10 s x 1e308 BPM overflows the beat total.
    EXPECT_EQ (engine.calculate (makeSegment ({ CalcMode::barsBeats, 10.0, 1e308 })).details[0],
               "Total Beats: 0.00");

    // 32 beats in the smallest positive duration overflow the tempo.
    const auto tempo = engine.calculate (makeSegment ({ CalcMode::tempo, smallestDenormal }));
    EXPECT_EQ (tempo.mainValue, "0.000 BPM");
    EXPECT_EQ (tempo.details[1], "Rounded: 0 BPM");

    // 32 beats at the smallest positive tempo overflow the length.
    const auto duration = engine.calculate (makeSegment ({ CalcMode::duration, 10.0, smallestDenormal }));
    EXPECT_EQ (duration.mainValue, "00:00:00:00");
    EXPECT_EQ (duration.details[0], "Seconds: 0.000 s");
}

TEST (ExtremeInputs, BeatTotalsOfLargestBarCountsAreExact)
{
    const CalculationEngine engine;
    const TimeSignature largest { INT_MAX, 4 };

    // (2^31 - 1)^2 beats, which no 32-bit product could hold.
    const auto duration =
        engine.calculate (makeSegment ({ CalcMode::duration, 10.0, 0.0, INT_MAX, largest }));
    EXPECT_EQ (duration.details[1], "Total Beats: 4611686014132420609");

    const auto tempo = engine.calculate (makeSegment ({ CalcMode::tempo, 60.0, 120.0, INT_MAX, largest }));
    EXPECT_EQ (tempo.mainValue, "4611686014132420608.000 BPM");
    EXPECT_EQ (tempo.details, (juce::StringArray { "Exact BPM: 4611686014132420608.0000",
                                                   "Rounded: 4611686014132420608 BPM" }));

    const auto negative = engine.solveTempo (10.0, INT_MIN, { 4, 4 });
    EXPECT_EQ (negative.mainValue, "-51539607552.000 BPM");
    EXPECT_EQ (negative.details[1], "Rounded: -51539607552 BPM");
}

TEST (ExtremeInputs, BarCountsSaturateAndStayDistinct)
{
    const CalculationEngine engine;

    // 5e299 bars: the counts stop at the 32-bit maximum, the faster option one above it.
    const auto huge = engine.calculate (makeSegment ({ CalcMode::perfectFit, 1e300, 120.0 }));
    EXPECT_EQ (huge.sections[0].headline, "2147483647 full bars + a shaped ending bar");
    EXPECT_EQ (huge.sections[1].headline, "2147483647 bars at 0.000 BPM");
    EXPECT_EQ (huge.sections[1].lines, (juce::StringArray { "Slower: 2147483646 bars at 0.000 BPM",
                                                            "Faster: 2147483648 bars at 0.000 BPM" }));
    EXPECT_EQ (huge.subtitle.toStdString(),
               "Target " + digitsOf1e300 + ".000 s  |  Current Tempo 120.000 BPM  |  4/4");

    const auto bars = engine.calculate (makeSegment ({ CalcMode::barsBeats, 1e300, 120.0 }));
    // The bar count saturates; the leftover keeps the rest of the total (8.6e9 beats are far below
    // the spacing of doubles near 2e300).
    const auto totalText = bars.details[0].fromFirstOccurrenceOf ("Total Beats: ", false, false);
    EXPECT_EQ (totalText.length(), 301 + 3);
    EXPECT_EQ (bars.mainValue, "2147483647 Bars + " + totalText + " Beats");

    // A one-beat total in bars of INT_MAX beats: options at the smallest counts.
    const auto wide = engine.solvePerfectFit (1.0, 60.0, { INT_MAX, INT_MIN });
    EXPECT_EQ (wide.subtitle, "Target 1.000 s  |  Current Tempo 60.000 BPM  |  2147483647/-2147483648");
    EXPECT_EQ (wide.sections[0].lines[0], "Ending bar: 1 beat");
    EXPECT_EQ (wide.sections[1].headline, "1 bars at 128849018820.000 BPM");
    EXPECT_EQ (wide.sections[1].lines[1], "Faster: 2 bars at 257698037640.000 BPM");
}

bool readsAsANumberWord (const juce::String& text)
{
    return text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf");
}

bool hasAnExponent (const juce::String& text)
{
    const auto characters = text.toStdString();

    for (size_t i = 1; i < characters.size(); ++i)
    {
        const auto isExponentMark = characters[i] == 'e' || characters[i] == 'E';

        if (isExponentMark && std::isdigit (static_cast<unsigned char> (characters[i - 1])))
            return true;
    }

    return false;
}

juce::StringArray allTexts (const CalculationResult& result)
{
    juce::StringArray texts { result.mainValue, result.subtitle };
    texts.addArray (result.details);

    for (const auto& section : result.sections)
    {
        texts.add (section.title);
        texts.add (section.headline);
        texts.addArray (section.lines);
    }

    return texts;
}

void expectPlainNumbers (const CalculationResult& result)
{
    for (const auto& text : allTexts (result))
    {
        EXPECT_FALSE (readsAsANumberWord (text)) << text;
        EXPECT_FALSE (hasAnExponent (text)) << text;
    }
}

TEST (ExtremeInputs, NoTextEverShowsNanInfOrAnExponent)
{
    const double tempos[] = { 120.0, 0.0,           -120.0,   1e-300,    smallestDenormal,
                              1e308, largestDouble, infinity, -infinity, notANumber };
    const double durations[] = { 10.0,  0.0,           -3.0,     smallestDenormal, 1e-300,
                                 1e300, largestDouble, infinity, -infinity,        notANumber };
    const struct
    {
        int bars;
        TimeSignature signature;
    } counts[] = {
        { 8, { 4, 4 } }, { 0, { 0, 0 } }, { INT_MAX, { INT_MAX, INT_MAX } }, { INT_MIN, { INT_MIN, INT_MIN } }
    };
    const char* rates[] = { "24", "29.97 DF", "59.94 DF", "23.976" };

    const CalculationEngine engine;
    std::vector<SegmentData> segments;
    int rateIndex = 0;

    for (const auto tempo : tempos)
        for (const auto seconds : durations)
            for (const auto& count : counts)
            {
                const auto* rateLabel = rates[rateIndex++ % 4];
                const auto& rate = findFrameRate (rateLabel);
                SCOPED_TRACE (juce::String (tempo) + " BPM, " + juce::String (seconds) + " s, " +
                              juce::String (count.bars) + " bars, " + rateLabel);

                for (const int mode : { 0, 1, 2, 3, 4 })
                    for (const bool musical : { false, true })
                    {
                        const SegmentInputs inputs { static_cast<CalcMode> (mode),
                                                     seconds,
                                                     tempo,
                                                     count.bars,
                                                     count.signature,
                                                     rateLabel,
                                                     musical };
                        const auto segment = makeSegment (inputs);
                        expectPlainNumbers (engine.calculate (segment));
                        EXPECT_FALSE (readsAsANumberWord (engine.formatTimeDifference (segment)));

                        if (musical)
                            segments.push_back (segment);
                    }

                // The solvers called directly see the raw, unclamped duration.
                expectPlainNumbers (engine.solveBarsBeats (seconds, tempo, count.signature));
                expectPlainNumbers (engine.solveTempo (seconds, count.bars, count.signature));
                expectPlainNumbers (engine.solveDuration (count.bars, tempo, count.signature, rate));
                expectPlainNumbers (engine.solvePerfectFit (seconds, tempo, count.signature));
                EXPECT_FALSE (readsAsANumberWord (engine.getMusicalNotation (seconds, tempo, rate)));
            }

    const auto summary = engine.buildClipboardSummary (segments);
    EXPECT_FALSE (readsAsANumberWord (summary));
    EXPECT_FALSE (hasAnExponent (summary));
}
} // namespace
