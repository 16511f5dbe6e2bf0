/*
 * Reads delimited and plain-text marker lists, then compares names, exact times, line numbers and
 * diagnostics. Inputs come from fixture files through readFixture or from inline text through
 * readText, with a frame rate supplied where the labels need one. expectMarkers does the common
 * comparison by turning an expected timecode label into seconds at the same rate, so times are
 * compared as fractions without a tolerance. Other tests pin down the exact wording and line of
 * each complaint.
 */
#include "MarkerTestSupport.h"

using namespace brevicue;
using namespace brevicue::test;

namespace
{
struct Expected
{
    const char* name;
    const char* label;
    int line;
};

// The return type has to stay void, because ASSERT_EQ leaves the function with a plain return.
// Checking the size first keeps the loop from indexing past the markers that were read.
void expectMarkers (const MarkerList& list, const char* rate, const std::vector<Expected>& expected)
{
    ASSERT_EQ (list.markers.size(), expected.size()) << allDiagnostics (list);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (list.markers[i].name, juce::String::fromUTF8 (expected[i].name)) << i;
        EXPECT_EQ (list.markers[i].seconds, labelSeconds (expected[i].label, rate)) << expected[i].label;
        EXPECT_EQ (list.markers[i].line, expected[i].line) << expected[i].label;
    }
}
} // namespace

TEST (MarkerCsvReader, ReadsTheEditorsTabSeparatedExportCalledCsv)
{
    // Expected labels are written in one normal form, while sourceText keeps the file's own
    // spelling with semicolons throughout. At this drop rate 00:01:00;02 directly follows
    // 00:00:59;29, since frame numbers 00 and 01 are skipped there.
    const auto list = readFixture ("premiere-markers.csv", atRate ("29.97 DF"));

    EXPECT_EQ (list.format, MarkerFormat::csv);
    EXPECT_FALSE (list.hasErrors()) << allDiagnostics (list);
    expectMarkers (
        list, "29.97 DF",
        { { "Door", "00:00:56;14", 2 }, { "Cut", "00:01:00;02", 3 }, { "Look", "00:01:03;20", 4 } });
    EXPECT_EQ (list.markers[0].comment, "slams shut");
    EXPECT_EQ (list.markers[0].sourceText, "00;00;56;14");
}

TEST (MarkerCsvReader, SemicolonDelimiterKeepsDropFrameLabels)
{
    // The semicolon both separates fields and appears inside the labels and one name, so "Cut;
    // wide" and 00:01:00;02 must each come through as a single field.
    const auto list = readFixture ("semicolon-drop-frame.csv", atRate ("29.97 DF"));

    EXPECT_FALSE (list.hasErrors()) << allDiagnostics (list);
    expectMarkers (
        list, "29.97 DF",
        { { "Door", "00:00:56;14", 2 }, { "Cut; wide", "00:01:00;02", 3 }, { "Slam", "00:01:08;10", 4 } });
}

TEST (MarkerCsvReader, DropFrameLabelsAtANonDropRateAreErrorsWithTheirLine)
{
    const auto list = readFixture ("semicolon-drop-frame.csv", atRate ("29.97"));

    ASSERT_TRUE (list.hasErrors());
    EXPECT_EQ (
        list.diagnosticLines()[0],
        "semicolon-drop-frame.csv:2: \"00:00:56;14\": file uses drop-frame labels: pass --fps '29.97 DF'");
    EXPECT_TRUE (list.markers.empty());
}

TEST (MarkerCsvReader, FindsTimeAndNameColumnsWithoutAHeader)
{
    const auto list = readFixture ("no-header.csv", atRate ("24"));

    EXPECT_FALSE (list.hasErrors()) << allDiagnostics (list);
    // Line numbers begin at 1 because the first row is data. It must not be swallowed as a header.
    expectMarkers (list, "24",
                   { { "Door", "01:00:04:07", 1 },
                     { "Car horn", "01:00:09:15", 2 },
                     { "Kiss", "01:00:15:13", 3 },
                     { "Slam", "01:00:19:20", 4 } });
}

TEST (MarkerCsvReader, PlainTextTakesTheFirstTokenAsTime)
{
    const auto list = readFixture ("plain-text.txt", atRate ("24"));

    EXPECT_FALSE (list.hasErrors()) << allDiagnostics (list);
    expectMarkers (list, "24",
                   { { "Door slam", "01:00:04:07", 2 },
                     { "Car horn", "01:00:09:15", 3 },
                     { "Kiss, long", "01:00:15:13", 4 } });
}

TEST (MarkerCsvReader, QuotedFieldsContinueOverLinesAndCarryWeightAndTolerance)
{
    const auto list = readFixture ("quoted-multiline.csv", atRate ("24"));

    EXPECT_FALSE (list.hasErrors()) << allDiagnostics (list);
    expectMarkers (list, "24", { { "Door \"A\"", "01:00:04:07", 2 }, { "Horn", "01:00:09:15", 4 } });
    EXPECT_EQ (list.markers[0].comment, "slam,\nthen silence");
    EXPECT_EQ (list.markers[0].weight, Rational (2));
    EXPECT_EQ (list.markers[0].toleranceFrames, Rational (1, 2));
    // An unset weight stays empty instead of becoming a default number, so callers can tell "not
    // given" from a given value.
    EXPECT_FALSE (list.markers[1].weight.has_value());
}

TEST (MarkerCsvReader, ReportsEveryBadLineWithItsNumber)
{
    const auto list = readFixture ("errors.csv", atRate ("29.97 DF"));
    const auto lines = list.diagnosticLines();

    ASSERT_EQ (lines.size(), 4) << allDiagnostics (list);
    EXPECT_TRUE (lines[0].startsWith ("errors.csv:3: \"01:00:04:30\": frames 30")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("errors.csv:4: \"00:01:00;01\": ")) << lines[1];
    EXPECT_TRUE (lines[1].contains ("does not exist")) << lines[1];
    EXPECT_TRUE (lines[2].startsWith ("errors.csv:5: \"3604\": a bare number is ambiguous")) << lines[2];
    EXPECT_EQ (lines[3], "errors.csv:6: no time in column 1");

    // The good line is still read (":" before the frames is accepted at a drop rate).
    ASSERT_EQ (list.markers.size(), 1u);
    EXPECT_EQ (list.markers[0].seconds, labelSeconds ("01:00:04;07", "29.97 DF"));
}

TEST (MarkerCsvReader, ReadsSecondsClockTimeAndSamples)
{
    const auto commas = readFixture ("seconds.csv");
    // 14417/4 is 3604.25 seconds and 7213/2 is 3606.5. Fractions keep both values exact.
    ASSERT_EQ (commas.markers.size(), 2u) << allDiagnostics (commas);
    EXPECT_EQ (commas.markers[0].seconds, Rational (14417, 4));
    EXPECT_EQ (commas.markers[1].seconds, Rational (7213, 2));
    // "3605,5" is two fields when "," delimits: the bare 3605 is ambiguous.
    EXPECT_TRUE (allDiagnostics (commas).contains ("seconds.csv:3: \"3605\": a bare number is ambiguous"));

    const auto semicolons = readFixture ("decimal-comma.csv");
    EXPECT_FALSE (semicolons.hasErrors()) << allDiagnostics (semicolons);
    ASSERT_EQ (semicolons.markers.size(), 2u);
    // With semicolons between fields a comma can serve as the decimal sign, so this gives the same
    // 14417/4 as the comma-delimited file.
    EXPECT_EQ (semicolons.markers[0].seconds, Rational (14417, 4));

    MarkerReadOptions samples;
    // Giving a sample rate settles what a bare number means: 96000 is a sample count, and 96000 /
    // 48000 is 2 seconds. Without it the same kind of number is reported as ambiguous.
    samples.sampleRate = Rational (48000);
    const auto counted = readText ("Time,Name\n96000,two seconds\n", samples);
    ASSERT_EQ (counted.markers.size(), 1u) << allDiagnostics (counted);
    EXPECT_EQ (counted.markers[0].seconds, Rational (2));
}

TEST (MarkerCsvReader, TimecodesWithoutARateAskForOneOnce)
{
    const auto list = readFixture ("no-header.csv");

    // needsRate lets a caller react without searching the message text. The fixture has four
    // timecodes, but the missing rate is reported once, at the first of them.
    EXPECT_TRUE (list.needsRate);
    ASSERT_EQ (list.diagnostics.size(), 1u);
    EXPECT_EQ (list.diagnosticLines()[0],
               "no-header.csv:1: \"01:00:04:07\": the file states no frame rate: pass --fps");
}

TEST (MarkerCsvReader, SortsByTimeKeepingAndWarningAboutDuplicates)
{
    const auto list = readText ("Time,Name\n01:00:02:00,b\n01:00:01:00,a\n01:00:02:00,c\n", atRate ("24"));

    ASSERT_EQ (list.markers.size(), 3u);
    EXPECT_EQ (list.markers[0].name, "a");
    EXPECT_EQ (list.markers[1].name, "b");
    EXPECT_EQ (list.markers[2].name, "c");
    EXPECT_FALSE (list.hasErrors());
    EXPECT_EQ (allDiagnostics (list), "test.txt:4: \"01:00:02:00\" has the same time as line 2 (both kept)");
}

TEST (MarkerCsvReader, HeaderWithoutATimeColumnIsAnError)
{
    const auto list = readText ("Name,Colour\nDoor,red\n", atRate ("24"));
    EXPECT_EQ (allDiagnostics (list),
               "test.txt:1: the header names no time column (one of: record in, start, in, "
               "timecode, tc, time, location, position, timestamp)");
}

TEST (MarkerCsvReader, AppClockReadsFractionalRatesAsTheMainWindowDoes)
{
    auto options = atRate ("23.976");
    options.clock = TimecodeClock::app;
    const auto list = readText ("01:00:14:00 cut\n", options);

    ASSERT_EQ (list.markers.size(), 1u);
    // On the app clock the label reads as plain clock time: 3600 + 14 = 3614 seconds. By default
    // the label counts frames, 3614 * 24 of them lasting 1001/24000 seconds each, which comes to
    // 3617.614 seconds.
    EXPECT_EQ (list.markers[0].seconds, Rational (3614));
    EXPECT_EQ (readText ("01:00:14:00 cut\n", atRate ("23.976")).markers[0].seconds,
               Rational (3614 * 24, 1) * Rational (1001, 24000));
}
