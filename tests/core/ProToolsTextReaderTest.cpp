/*
 * Reads session text exports, where the header supplies the frame rate, sample rate and start time
 * that the marker rows depend on. A row counted in samples is timed as the session start plus
 * samples divided by the sample rate, while other rows fall back on their timecode location. The
 * tests also cover what happens when the header and the given options disagree, when a row cannot
 * be timed and when the marker section is absent.
 */
#include "MarkerTestSupport.h"

using namespace brevicue;
using namespace brevicue::test;

TEST (ProToolsTextReader, SamplesAreTheExactTimeSourceAndTheRateComesFromTheFile)
{
    // No rate is passed in, so the 23.976 found below can come from nowhere but the file.
    const auto list = readFixture ("session.txt");

    EXPECT_EQ (list.format, MarkerFormat::protools);
    EXPECT_EQ (list.rateLabel, juce::String ("23.976"));
    // 144144 / 48000 is 3.003 seconds, which is 72 frames of 1001/24000 seconds. At 24 frames to a
    // labelled second that moves the label on by exactly 3.
    EXPECT_EQ (list.startSeconds, labelSeconds ("00:59:55:00", "23.976"));
    ASSERT_EQ (list.markers.size(), 3u) << allDiagnostics (list);

    // 144,144 samples at 48 kHz after 00:59:55:00 land exactly on 00:59:58:00.
    EXPECT_EQ (list.markers[0].seconds, labelSeconds ("00:59:58:00", "23.976"));
    EXPECT_EQ (list.markers[0].name, "Marker 1");
    EXPECT_EQ (list.markers[0].line, 19);

    // Tempo-locked, but its location is a timecode.
    EXPECT_EQ (list.markers[1].seconds, labelSeconds ("01:00:00:00", "23.976"));
    EXPECT_EQ (list.markers[1].comment, "This marker has comments.");

    // A name over two lines, timed by its samples, not its rounded location.
    EXPECT_EQ (list.markers[2].name, "Two line\nname");
    // 2695168 / 48000 seconds is about 1346.24 frames, so a time taken from the location label
    // would be off by part of a frame.
    EXPECT_EQ (list.markers[2].seconds, labelSeconds ("00:59:55:00", "23.976") + Rational (2695168, 48000));
    EXPECT_EQ (list.markers[2].line, 21);
}

TEST (ProToolsTextReader, SkipsBarsAndBeatsLocationsWithAWarning)
{
    const auto list = readFixture ("session.txt");

    EXPECT_FALSE (list.hasErrors());
    EXPECT_EQ (
        allDiagnostics (list),
        "session.txt:23: \"58|4| 735\" is not a timecode: export with Time Format: Timecode (skipped)");
}

TEST (ProToolsTextReader, RatesOutsideTheElevenAreErrors)
{
    const auto list = readFixture ("session-30-drop.txt");
    EXPECT_EQ (
        allDiagnostics (list),
        "session-30-drop.txt:4: timecode format \"30 Drop Frame\" is not one of the supported frame rates");
    EXPECT_TRUE (list.markers.empty());
}

TEST (ProToolsTextReader, ExtraTabsInANameGoToTheCommentAndAGivenRateIsOverruled)
{
    const std::string text = "SESSION NAME:\tX\nSAMPLE RATE:\t48000\nSESSION START TIMECODE:\t01:00:00:00\n"
                             "TIMECODE FORMAT:\t25 Frame\n\nM A R K E R S  L I S T I N G\n"
                             "#\tLOCATION\tTIME REFERENCE\tUNITS\tNAME\tCOMMENTS\n"
                             "1\t01:00:01:00\t48000\tSamples\tA\tnote\tstray\n";
    const auto list = readText (text, atRate ("24"));

    ASSERT_EQ (list.markers.size(), 1u);
    // 48000 samples at 48000 per second is 1 second after 01:00:00:00, hence 3601. The file's rate
    // of 25 wins over the 24 passed in, and the user is told so.
    EXPECT_EQ (list.markers[0].seconds, Rational (3601));
    EXPECT_EQ (list.markers[0].comment, "note stray");
    EXPECT_EQ (list.rateLabel, juce::String ("25"));
    EXPECT_TRUE (allDiagnostics (list).contains ("the session runs at 25: --fps 24 ignored"));
    EXPECT_TRUE (allDiagnostics (list).contains ("test.txt:8: more fields than columns"));
}

TEST (ProToolsTextReader, ASessionWithoutMarkersSaysHowToExportThem)
{
    // The format is forced here, so the outcome does not rest on detecting it from a text that has
    // no marker section.
    const auto list =
        readText ("SESSION NAME:\tX\nTIMECODE FORMAT:\t25 Frame\n", atRate ("24", MarkerFormat::protools));
    EXPECT_TRUE (allDiagnostics (list).contains ("Include Markers"));
}

TEST (ProToolsTextReader, ASampleRateTooPreciseToTimeASampleByIsAnErrorOnThatMarker)
{
    // 144,144 samples at a rate written to 36 decimals: exactly, that time needs more digits than
    // a fraction holds.
    const std::string text = "SESSION NAME:\tX\nSAMPLE RATE:\t4.800000000000000000000000000000000001\n"
                             "SESSION START TIMECODE:\t01:00:00:00\nTIMECODE FORMAT:\t25 Frame\n\n"
                             "M A R K E R S  L I S T I N G\n"
                             "#\tLOCATION\tTIME REFERENCE\tUNITS\tNAME\tCOMMENTS\n"
                             "1\t01:00:03:00\t144144\tSamples\tA\t\n"
                             "2\t01:00:04:00\t0\tSamples\tB\t\n";
    const auto list = readText (text, atRate ("25", MarkerFormat::protools));

    EXPECT_EQ (allDiagnostics (list), "test.txt:8: sample count \"144144\" at SAMPLE RATE "
                                      "\"4.800000000000000000000000000000000001\" out of range");
    ASSERT_EQ (list.markers.size(), 1u);
    // Zero samples can be timed at the same rate, so the second marker survives at the session
    // start, 01:00:00:00.
    EXPECT_EQ (list.markers[0].seconds, Rational (3600));
}
