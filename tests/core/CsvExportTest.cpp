#include "AppState.h"

#include <gtest/gtest.h>

#include <string>

using brevicue::AppState;
using brevicue::CalcMode;
using brevicue::CalculationResult;
using brevicue::SegmentData;

namespace
{
const char* const header = "segment_name,timeline_included,mode,start_timecode,end_timecode,duration_seconds,"
                           "fps,time_signature,tempo_bpm,bars,result_type,marker_note,"
                           "timeline_total_timecode,timeline_total_seconds";

/** The lines of an export whose cells hold no line breaks. */
juce::StringArray linesOf (const juce::String& csv)
{
    return juce::StringArray::fromTokens (csv, "\n", "");
}

/** The cells of a line whose cells need no quoting. */
juce::StringArray cellsOf (const juce::String& line)
{
    juce::StringArray cells;
    cells.addTokens (line, ",", "");
    return cells;
}

juce::String segmentRow (const AppState& state, int index)
{
    return linesOf (state.buildCsvExport())[index + 1];
}

/** Column positions, counted from 0. */
enum Column
{
    name = 0,
    timelineIncluded,
    inputMode,
    start,
    end,
    duration,
    fps,
    timeSignature,
    tempo,
    bars,
    resultType,
    markerNote,
    totalTimecode,
    totalSeconds
};
} // namespace

TEST (CsvExportTest, StartUpStateExportsExactlyThreeLines)
{
    AppState state;

    const auto expected =
        juce::String (header) + "\n" +
        "Segment 1,TRUE,Timecode,00:00:00:00,00:00:10:00,10.000,24,4/4,120.000,8,Bars / Beats,"
        "5 Bars + 0.00 Beats,,\n" +
        "TIMELINE TOTAL,,,,,,,,,,Summary,,00:00:10:00,10.000";

    EXPECT_EQ (state.buildCsvExport(), expected);
}

TEST (CsvExportTest, EveryLineHasFourteenCellsAndTheTextNoFinalLineFeed)
{
    AppState state;
    state.addSegment();
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.mode = CalcMode::perfectFit; });

    const auto csv = state.buildCsvExport();
    const auto lines = linesOf (csv);

    EXPECT_FALSE (csv.endsWithChar ('\n'));
    EXPECT_FALSE (csv.containsChar ('\r'));
    ASSERT_EQ (lines.size(), 5);
    for (const auto& line : lines)
        EXPECT_EQ (cellsOf (line).size(), 14) << line;
}

TEST (CsvExportTest, ReverseAndStandaloneSegmentsAreLeftOutOfTheTimeline)
{
    AppState state;
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.endTimecode = "00:00:05:00"; });
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.chained = false;
            s.startTimecode = "00:01:00:00";
            s.endTimecode = "00:01:03:00";
        });

    const auto lines = linesOf (state.buildCsvExport());
    ASSERT_EQ (lines.size(), 5);

    const auto reverse = cellsOf (lines[2]);
    EXPECT_EQ (reverse[timelineIncluded], "FALSE");
    EXPECT_EQ (reverse[start], "00:00:10:00");
    EXPECT_EQ (reverse[end], "00:00:05:00");
    EXPECT_EQ (reverse[duration], "-5.000");

    const auto standalone = cellsOf (lines[3]);
    EXPECT_EQ (standalone[timelineIncluded], "FALSE");
    EXPECT_EQ (standalone[start], "00:01:00:00");
    EXPECT_EQ (standalone[duration], "3.000");

    const auto summary = cellsOf (lines[4]);
    EXPECT_EQ (summary[totalTimecode], "00:00:10:00");
    EXPECT_EQ (summary[totalSeconds], "10.000");
}

TEST (CsvExportTest, DurationInputRowShowsTheResolvedStartAndEnd)
{
    AppState state;
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.useDuration = true;
            s.durationSeconds = 7.5;
            s.endTimecode = "00:05:00:00";
        });

    const auto row = cellsOf (segmentRow (state, 1));

    EXPECT_EQ (row[inputMode], "Duration");
    EXPECT_EQ (row[timelineIncluded], "TRUE");
    EXPECT_EQ (row[start], "00:00:10:00");
    EXPECT_EQ (row[end], "00:00:17:12");
    EXPECT_EQ (row[duration], "7.500");
}

TEST (CsvExportTest, SegmentFieldsAreWrittenAsStored)
{
    AppState state;
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.frameRateLabel = "29.97 DF";
            s.startTimecode = "00:00:00;00";
            s.endTimecode = "00:01:00;02";
            s.timeSignature = { 12, 8 };
            s.bars = 0;
            s.mode = CalcMode::tempo;
        });

    const auto row = cellsOf (segmentRow (state, 0));

    EXPECT_EQ (row[end], "00:01:00;02");
    EXPECT_EQ (row[duration], "60.060");
    EXPECT_EQ (row[fps], "29.97 DF");
    EXPECT_EQ (row[timeSignature], "12/8");
    EXPECT_EQ (row[bars], "0");
    EXPECT_EQ (row[resultType], "Tempo");
}

TEST (CsvExportTest, NumbersHaveThreeDecimalsAndNeverAnExponent)
{
    struct Case
    {
        double tempo;
        const char* cell;
    };
    // 2.0625 is an exact tie at three decimals and goes to the even digit.
    const Case cases[] { { 120.0, "120.000" }, { 7.5, "7.500" },     { 0.0, "0.000" },
                         { -5.0, "0.000" }, // held in the supported range
                         { 2.0625, "2.062" },  { 1.23456, "1.235" }, { 1.0e20, "3600.000" } };

    for (const auto& c : cases)
    {
        AppState state;
        // The tempo solver does not read the tempo, so any value can be exported.
        state.updateActiveSegment (
            [&c] (SegmentData& s)
            {
                s.mode = CalcMode::tempo;
                s.tempoBpm = c.tempo;
            });
        EXPECT_EQ (cellsOf (segmentRow (state, 0))[tempo], c.cell);
    }
}

TEST (CsvExportTest, AnOversizedTempoIsWrittenAsTheValueTheModelHolds)
{
    AppState state;
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.mode = CalcMode::tempo;
            s.tempoBpm = 1.0e50;
        });

    const auto cell = cellsOf (segmentRow (state, 0))[tempo];

    EXPECT_EQ (cell, "3600.000");
    EXPECT_EQ (state.getActiveSegment().tempoBpm, 3600.0);
}

TEST (CsvExportTest, CellsAreQuotedOnlyForCommasQuotesAndLineBreaks)
{
    struct Case
    {
        const char* value;
        const char* cell;
    };
    const Case cases[] {
        { "Plain", "Plain" },
        { "", "" },
        { "  padded; with\ttab  ", "  padded; with\ttab  " },
        { "Hit, big", "\"Hit, big\"" },
        { "Say \"go\"", "\"Say \"\"go\"\"\"" },
        { "\"", "\"\"\"\"" },
        { "two\nlines", "\"two\nlines\"" },
        { "two\r\nlines", "\"two\nlines\"" },
        { "old\rmac", "\"old\nmac\"" },
        { "a\r\r\nb", "\"a\n\nb\"" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (brevicue::csvCell (c.value), c.cell) << c.value;
}

TEST (CsvExportTest, SegmentNameIsQuotedInItsRow)
{
    AppState state;
    state.updateActiveSegment ([] (SegmentData& s) { s.name = "Car \"crash\", take 2\r\nalt"; });
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.name = "old\rmac"; });

    const auto csv = state.buildCsvExport();

    EXPECT_TRUE (csv.contains ("\n\"Car \"\"crash\"\", take 2\nalt\",TRUE,Timecode,")) << csv;
    EXPECT_TRUE (csv.contains ("\n\"old\nmac\",TRUE,Timecode,")) << csv;
    EXPECT_FALSE (csv.containsChar ('\r'));
}

TEST (CsvExportTest, ResultTypeIsTheCalculationModeAndMarkerNoteItsResult)
{
    AppState state;
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.mode = CalcMode::perfectFit;
            s.endTimecode = "00:00:07:00";
        });
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.mode = CalcMode::tempo;
            s.endTimecode = "00:00:17:00";
            s.bars = 8;
        });
    state.addSegment();
    state.updateActiveSegment ([] (SegmentData& s) { s.mode = static_cast<CalcMode> (4); });

    const auto lines = linesOf (state.buildCsvExport());

    const auto perfectFit = cellsOf (lines[1]);
    EXPECT_EQ (perfectFit[resultType], "Perfect Fit");
    EXPECT_EQ (perfectFit[markerNote], "3 full bars + a shaped ending bar");

    const auto tempoRow = cellsOf (lines[2]);
    EXPECT_EQ (tempoRow[resultType], "Tempo");
    EXPECT_EQ (tempoRow[markerNote], "192.000 BPM");

    const auto unknownMode = cellsOf (lines[3]);
    EXPECT_EQ (unknownMode[resultType], "");
    EXPECT_EQ (unknownMode[markerNote], "");
}

TEST (CsvExportTest, PerfectFitMarkerNoteFallsBackWhenThereIsNoFirstHeadline)
{
    CalculationResult noSections;
    noSections.isPerfectFit = true;
    noSections.mainValue = "Perfect Fit";

    CalculationResult emptyHeadline = noSections;
    emptyHeadline.sections.push_back ({ "Keep Tempo", "", { "line" } });
    emptyHeadline.sections.push_back ({ "Tempo Options", "4 bars at 137.143 BPM", {} });

    CalculationResult withHeadline = noSections;
    withHeadline.sections.push_back ({ "Keep Tempo", "5 full bars at the current tempo", {} });

    CalculationResult standard;
    standard.mainValue = "124.000 BPM";
    standard.sections.push_back ({ "ignored", "ignored", {} });

    EXPECT_EQ (brevicue::exportMarkerNote (noSections), "Perfect Fit options");
    EXPECT_EQ (brevicue::exportMarkerNote (emptyHeadline), "Perfect Fit options");
    EXPECT_EQ (brevicue::exportMarkerNote (withHeadline), "5 full bars at the current tempo");
    EXPECT_EQ (brevicue::exportMarkerNote (standard), "124.000 BPM");
}

TEST (CsvExportTest, SummaryTotalIsShownAtTheActiveSegmentsRate)
{
    AppState state;
    state.updateActiveSegment ([] (SegmentData& s) { s.endTimecode = "00:00:10:12"; });
    state.addSegment();
    state.updateActiveSegment (
        [] (SegmentData& s)
        {
            s.frameRateLabel = "30";
            s.chained = false;
        });

    const auto summary = cellsOf (linesOf (state.buildCsvExport())[3]);
    EXPECT_EQ (summary[name], "TIMELINE TOTAL");
    EXPECT_EQ (summary[resultType], "Summary");
    EXPECT_EQ (summary[totalTimecode], "00:00:10:15");
    EXPECT_EQ (summary[totalSeconds], "10.500");

    state.setActiveIndex (0);
    EXPECT_EQ (cellsOf (linesOf (state.buildCsvExport())[3])[totalTimecode], "00:00:10:12");
}

TEST (CsvExportTest, ExportChangesNothingAndSendsNothing)
{
    AppState state;
    state.addSegment();
    const auto before = state.buildCsvExport();

    EXPECT_EQ (state.buildCsvExport(), before);
    EXPECT_EQ (state.getActiveIndex(), 1);
    EXPECT_EQ (state.getSegments().size(), 2u);
}
