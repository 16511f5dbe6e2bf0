/*
 * Pins the exact text that buildClipboardSummary produces for lists of segments. Each test builds
 * segments from the defaults, overrides the mode, duration or name it needs, and compares the
 * resulting text whole or line by line. Wording, decimal places and line feeds are therefore all
 * part of the contract.
 */
#include "CalculationEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using brevicue::CalcMode;
using brevicue::CalculationEngine;
using brevicue::makeDefaultSegment;
using brevicue::SegmentData;

namespace
{
// Everything not set here comes from makeDefaultSegment, and the expected texts rely on those
// defaults, such as 120 BPM and 4/4; changing them breaks these tests.
SegmentData segmentOf (int number, CalcMode mode, double seconds)
{
    auto segment = makeDefaultSegment (number);
    segment.mode = mode;
    segment.resolvedDurationSeconds = seconds;
    return segment;
}

/** Splits at every line feed, keeping empty lines (also a last one after a final line feed). */
std::vector<std::string> linesOf (const juce::String& text)
{
    // Starting with one empty line keeps back() valid from the first character, so empty text
    // yields one empty line and "a\n" yields "a" and "".
    std::vector<std::string> lines { "" };

    for (const auto character : text.toStdString())
    {
        if (character == '\n')
            lines.emplace_back();
        else
            lines.back() += character;
    }

    return lines;
}

std::string summaryOf (const std::vector<SegmentData>& segments)
{
    return CalculationEngine().buildClipboardSummary (segments).toStdString();
}
} // namespace

TEST (ClipboardSummary, WritesOneBlockPerSegmentSeparatedByEmptyLines)
{
    const std::vector<SegmentData> segments { segmentOf (1, CalcMode::barsBeats, 10.0),
                                              segmentOf (2, CalcMode::perfectFit, 7.0),
                                              segmentOf (3, CalcMode::tempo, 0.0) };

    // At 120 BPM, 10 s is 20 beats, or 5 bars of 4/4. For 7 s it is 14 beats, or 3 bars plus 2
    // beats; fitting 4 bars instead needs 16 * 60 / 7 = 137.143 BPM. Two empty lines follow the
    // second block because its text already ends with a line feed before the separator is added.
    const std::vector<std::string> expected {
        "--- Segment 1 ---",
        "Result: 5 Bars + 0.00 Beats",
        "Total Beats: 20.00",
        "Duration: 10.000 s",
        "Time Signature: 4/4",
        "",
        "--- Segment 2 ---",
        "Result: Perfect Fit",
        "Target 7.000 s  |  Current Tempo 120.000 BPM  |  4/4",
        "Keep Tempo:",
        "3 full bars + a shaped ending bar",
        "Ending bar: 2 beats",
        "Tempo Options:",
        "4 bars at 137.143 BPM",
        "Slower: 3 bars at 102.857 BPM",
        "Faster: 5 bars at 171.429 BPM",
        "",
        "",
        "--- Segment 3 ---",
        "Result: 0 BPM",
        "Duration is zero",
    };

    const auto text = CalculationEngine().buildClipboardSummary (segments);
    EXPECT_EQ (linesOf (text), expected);
    EXPECT_FALSE (text.containsChar ('\r'));
}

TEST (ClipboardSummary, EmptyListGivesEmptyText)
{
    EXPECT_EQ (summaryOf ({}), "");
}

TEST (ClipboardSummary, StandardBlockEndsWithItsLastDetail)
{
    // The 120 BPM result means 32 beats spread over 16 s, so the default bar count matters here
    // too.
    EXPECT_EQ (summaryOf ({ segmentOf (1, CalcMode::tempo, 16.0) }),
               "--- Segment 1 ---\nResult: 120.000 BPM\nExact BPM: 120.0000\nRounded: 120 BPM");
}

TEST (ClipboardSummary, StrategyBlockEndsWithALineFeed)
{
    EXPECT_EQ (summaryOf ({ segmentOf (1, CalcMode::perfectFit, 10.0) }),
               "--- Segment 1 ---\n"
               "Result: Perfect Fit\n"
               "Target 10.000 s  |  Current Tempo 120.000 BPM  |  4/4\n"
               "Keep Tempo:\n"
               "5 full bars at the current tempo\n"
               "No ending bar adjustment needed\n"
               "Tempo Options:\n"
               "5 bars at 120.000 BPM\n"
               "Slower: 4 bars at 96.000 BPM\n"
               "Faster: 6 bars at 144.000 BPM\n");
}

TEST (ClipboardSummary, UnknownModeWritesAnEmptyResultLine)
{
    auto segment = segmentOf (4, CalcMode::barsBeats, 10.0);
    // The cast yields a mode for which the summary has no result text or details, leaving just the
    // header and a bare result line.
    segment.mode = static_cast<CalcMode> (4);
    segment.name = "Cue 4M2";

    EXPECT_EQ (summaryOf ({ segment }), "--- Cue 4M2 ---\nResult: \n");
}

TEST (ClipboardSummary, ShowsTheMusicalRewritesOfTheResultBox)
{
    // 7.3 s is 14.6 beats: 3 bars, 2 beats, an 8th (0.5) and 0.1 beat left over, which lasts 0.050
    // s.
    auto barsBeats = segmentOf (1, CalcMode::barsBeats, 7.3);
    auto perfectFit = segmentOf (2, CalcMode::perfectFit, 7.3);
    barsBeats.musicalMode = true;
    perfectFit.musicalMode = true;

    const auto lines = linesOf (CalculationEngine().buildClipboardSummary ({ barsBeats, perfectFit }));

    // Stops the test before the indexing below can run past the end; the highest index used is 11.
    ASSERT_GE (lines.size(), 12u);
    EXPECT_EQ (lines[1], "Result: 3 Bars + 2 Beats + 8th + 0.050s (approx 1 frame)");
    EXPECT_EQ (lines[2], "Total Beats: 14.60");
    EXPECT_EQ (lines[6], "--- Segment 2 ---");
    EXPECT_EQ (lines[11], "Ending bar: 2 beats + 8th + 0.050s (approx 1 frame)");
}

TEST (ClipboardSummary, KeepsNamesAsTyped)
{
    auto segment = segmentOf (1, CalcMode::tempo, 0.0);
    segment.name = juce::String::fromUTF8 ("Générique — fin");

    // Compares as juce::String, with fromUTF8 on both literals so that the accented letter and the
    // dash are decoded as UTF-8.
    EXPECT_EQ (CalculationEngine().buildClipboardSummary ({ segment }),
               juce::String::fromUTF8 ("--- Générique — fin ---\nResult: 0 BPM\nDuration is zero"));
}
