/*
 * Checks what exportMidi produces in three ways: against literal bytes, through the external
 * midicsv program and through JUCE's own MIDI reader. A typical test fills a MidiExportRequest,
 * often by changing a few fields of exampleRequest, exports it, then compares the result's fields
 * or the decoded events. readBack and metaEvents turn the bytes into (tick, type, payload)
 * records, while midicsvLines writes them to disk and returns the tool's text. The last test turns
 * to writeFileSafely and checks that a target survives a refused or failed write. The midicsv
 * tests need that program installed and a writable test output folder.
 */
#include "MidiExport.h"
#include "FileSizeLimit.h"
#include "MarkerTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

using namespace brevicue;
using namespace brevicue::test;

namespace
{
/** Tempo example: 111.957 BPM, 4/4 from 01:00:00:00 at 24 fps, four hits. */
MidiExportRequest exampleRequest()
{
    MidiExportRequest request;
    request.rateLabel = "24";
    request.startLabel = "01:00:00:00";
    // Kept as an exact fraction, so the expected tempo and ticks come from 111.957 itself and not
    // from the nearest binary double.
    request.bpm = Rational (111957, 1000);

    // Hits are absolute positions on the same clock as startLabel, not offsets from it:
    // 01:00:04:07 at 24 fps lies 4 + 7/24 s after the start. The name is built before the hit is
    // added, so size() + 1 gives H1 to H4.
    for (const auto* label : { "01:00:04:07", "01:00:09:15", "01:00:15:13", "01:00:19:20" })
        request.hits.push_back ({ "H" + juce::String (request.hits.size() + 1), labelSeconds (label, "24") });

    return request;
}

// loadFromHexString skips characters that are not hex digits, so callers may group the bytes with
// spaces.
juce::MemoryBlock hex (const char* text)
{
    juce::MemoryBlock block;
    block.loadFromHexString (text);
    return block;
}

juce::MidiFile readBack (const juce::MemoryBlock& bytes)
{
    juce::MidiFile file;
    // The stream reads the caller's memory without copying it, so the block has to outlive this
    // call; the returned MidiFile holds its own events.
    juce::MemoryInputStream in (bytes, false);
    EXPECT_TRUE (file.readFrom (in, true));
    return file;
}

/** The meta events of a track as (tick, type, payload bytes). */
struct Meta
{
    // Counted from the start of the track, since JUCE's reader adds up the delta times stored in
    // the file. It holds ticks until convertTimestampTicksToSeconds is called on the file.
    double tick;
    int type;
    juce::MemoryBlock data;
};

// Copies each payload out of the track, so the result stays valid when the MidiFile was a
// temporary, as in the SMPTE offset test. Channel messages such as notes are dropped.
std::vector<Meta> metaEvents (const juce::MidiMessageSequence& track)
{
    std::vector<Meta> events;

    for (const auto* holder : track)
    {
        const auto& m = holder->message;

        if (m.isMetaEvent())
            events.push_back (
                { m.getTimeStamp(), m.getMetaEventType(),
                  juce::MemoryBlock (m.getMetaEventData(), static_cast<size_t> (m.getMetaEventLength())) });
    }

    return events;
}

/** midicsv's decoding of a file, or an empty string when the tool is missing. */
juce::String midicsv (const juce::MemoryBlock& bytes, const juce::String& name)
{
    const auto folder = juce::File (BREVICUE_TEST_OUTPUT_DIR).getChildFile ("midi");
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());

    juce::ChildProcess process;

    // The path is passed as its own argument, so spaces in it need no quoting.
    if (! process.start (juce::StringArray { "midicsv", file.getFullPathName() }))
        return {};

    // Reading runs until the tool closes its output, so the exit code is asked for afterwards.
    // Error text is captured along with normal output by default, which is why the exit code and
    // not the text decides success.
    const auto output = process.readAllProcessOutput();
    return process.getExitCode() == 0 ? output : juce::String();
}

juce::StringArray midicsvLines (const juce::MemoryBlock& bytes, const juce::String& name)
{
    const auto text = midicsv (bytes, name);
    EXPECT_TRUE (text.isNotEmpty()) << "midicsv is missing or failed (scripts/install-deps.sh installs it)";
    // Without the trim, the newline at the end would add an empty last line and break comparisons
    // with a full list of lines.
    return juce::StringArray::fromLines (text.trim());
}
} // namespace

TEST (MidiExport, ExampleCueMatchesTheGoldenFileByteForByte)
{
    const auto result = exportMidi (exampleRequest());
    ASSERT_TRUE (result.error.isEmpty()) << result.error;

    // Header, track: name, SMPTE offset, 4/4 (24 clocks per click), 535920 us, markers.
    const auto golden = hex ("4D546864 00000006 0001 0001 03C0 4D54726B 0000005D"
                             "00 FF030C 42726576696375652063756500"
                             "FF5405 0100000000"
                             "00 FF5804 04021808"
                             "00 FF5103 082D70"
                             "00 FF0611 5374617274 2030313A30303A30303A3030"
                             "BC08 FF0602 4831"
                             "CA51 FF0602 4832"
                             "D267 FF0602 4833"
                             "BC08 FF0602 4834"
                             "00 FF2F00");
    // Guards the literal itself: 14 bytes of header chunk, 8 bytes of track chunk header and the
    // declared 0x5D = 93 bytes of events make 115. An edit to the events has to change that length
    // field too.
    ASSERT_EQ (golden.getSize(), 115u);
    EXPECT_EQ (result.fileBytes, golden) << juce::String::toHexString (
        result.fileBytes.getData(), static_cast<int> (result.fileBytes.getSize()));
    EXPECT_EQ (result.microsecondsPerQuarter, 535920);
    // These ticks are absolute, while the file stores the distance from the previous event in
    // groups of seven bits. H1 is BC 08 = 60 * 128 + 8 = 7688, and H2 is CA 51 = 74 * 128 + 81 =
    // 9553, which added to 7688 gives 17241.
    EXPECT_EQ (result.markerTicks, (std::vector<std::int64_t> { 7688, 17241, 27840, 35528 }));
}

TEST (MidiExport, IndependentDecoderReadsTempoMeterOffsetAndMarkerTicks)
{
    const auto lines = midicsvLines (exportMidi (exampleRequest()).fileBytes, "example.mid");

    // Columns are track, tick, event and its values. The 2 in Time_signature is the power of two
    // of the denominator, so 4, 2 means 4/4.
    const juce::StringArray expected { "0, 0, Header, 1, 1, 960",
                                       "1, 0, Start_track",
                                       "1, 0, Title_t, \"Brevicue cue\"",
                                       "1, 0, SMPTE_offset, 1, 0, 0, 0, 0",
                                       "1, 0, Time_signature, 4, 2, 24, 8",
                                       "1, 0, Tempo, 535920",
                                       "1, 0, Marker_t, \"Start 01:00:00:00\"",
                                       "1, 7688, Marker_t, \"H1\"",
                                       "1, 17241, Marker_t, \"H2\"",
                                       "1, 27840, Marker_t, \"H3\"",
                                       "1, 35528, Marker_t, \"H4\"",
                                       "1, 35528, End_track",
                                       "0, 0, End_of_file" };
    EXPECT_EQ (lines, expected);
}

TEST (MidiExport, TempoIsRoundedHalfEvenToWholeMicrosecondsAndDriftReported)
{
    struct Case
    {
        // The beat unit is a fraction of a whole note, 1/4 for a quarter and 3/8 for a dotted
        // quarter. At 80 dotted quarters a minute a beat lasts 0.75 s and spans 1.5 quarters,
        // hence 500000 us per quarter.
        Rational bpm, beatUnit;
        int micros;
    };

    for (const auto& c : { Case { Rational (117551020, 1000000), Rational (1, 4), 510417 },
                           Case { Rational (108), Rational (1, 4), 555556 },
                           Case { Rational (98765, 1000), Rational (1, 4), 607503 },
                           Case { Rational (80), Rational (3, 8), 500000 } })
        EXPECT_EQ (microsecondsPerQuarterFor (c.bpm, c.beatUnit), c.micros) << c.bpm.toString();

    // 108 BPM for ten minutes: the written tempo is slower, so the last beat lands 480 us late.
    MidiExportRequest request;
    request.bpm = Rational (108);
    request.hits.push_back ({ "end", Rational (600) });
    const auto result = exportMidi (request);
    // Compared as exact fractions: the written quarter is 0.555556 s against an ideal 60/108 s, a
    // ratio of 1.0000008, and 600 s times the excess is 0.00048 s.
    EXPECT_EQ (result.driftSeconds,
               Rational (600) * (Rational (555556, 1000000) / (Rational (60) / Rational (108)) - 1));
    EXPECT_EQ (result.driftSeconds.toDecimalString (6), "0.000480");

    // 3 BPM needs 20000000 us per quarter, but the tempo event's three bytes end at 16777215, so
    // no value comes back.
    EXPECT_FALSE (microsecondsPerQuarterFor (Rational (3), Rational (1, 4)).has_value()); // over 3 bytes
}

TEST (MidiExport, CompoundMeterWritesClocksPerDottedQuarter)
{
    auto request = exampleRequest();
    request.meterNumerator = 6;
    request.meterDenominator = 8;
    request.beatUnit = Rational (3, 8);
    request.bpm = Rational (80);

    const auto file = readBack (exportMidi (request).fileBytes);
    const auto events = metaEvents (*file.getTrack (0));
    const auto signature =
        std::find_if (events.begin(), events.end(), [] (const Meta& m) { return m.type == 0x58; });
    ASSERT_NE (signature, events.end());
    // 06 03 is 6/8, the denominator stored as a power of two. 0x24 = 36 MIDI clocks per click is
    // 24 per quarter times 1.5, and 08 is the number of 32nd notes in a quarter.
    EXPECT_EQ (signature->data, hex ("06032408"));

    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents (tempos);
    ASSERT_EQ (tempos.getNumEvents(), 1);
    EXPECT_DOUBLE_EQ (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5);
}

TEST (MidiExport, SmpteOffsetCarriesTheRateInTheHourByte)
{
    struct Case
    {
        const char* start;
        const char* rate;
        const char* bytes;
    };

    // The hour byte holds the rate above its five hour bits: 0x00 for 24, 0x20 for 25, 0x40 for
    // 29.97 DF and 0x60 for 30. So hour 10 at 29.97 is 0x60 + 0x0A = 0x6A. 60 fps is stored as 30:
    // frame 33 becomes 16.5, written as frame 0x10 and 0x32 = 50 hundredths.
    for (const auto& c :
         { Case { "01:00:00:00", "24", "0100000000" }, Case { "01:00:00:00", "25", "2100000000" },
           Case { "00:59:58;00", "29.97 DF", "403B3A0000" }, Case { "10:00:00:00", "29.97", "6A00000000" },
           Case { "01:00:00:33", "60", "6100001032" }, Case { "01:00:00:00", "23.976", "0100000000" } })
    {
        MidiExportRequest request;
        request.rateLabel = c.rate;
        request.startLabel = c.start;
        const auto result = exportMidi (request);
        ASSERT_TRUE (result.error.isEmpty()) << result.error;

        const auto events = metaEvents (*readBack (result.fileBytes).getTrack (0));
        const auto offset =
            std::find_if (events.begin(), events.end(), [] (const Meta& m) { return m.type == 0x54; });
        ASSERT_NE (offset, events.end());
        EXPECT_EQ (offset->data, hex (c.bytes)) << c.start << " at " << c.rate;
    }
}

TEST (MidiExport, CountInMovesTheOffsetEarlierAndTheMarkersLater)
{
    auto request = exampleRequest();
    request.bpm = Rational (120);
    request.countInBars = 1;
    const auto result = exportMidi (request);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;

    // One 4/4 bar at 120 is two seconds: 00:59:58:00, and the picture starts at tick 3840.
    EXPECT_EQ (result.smpteOffsetLabel, "00:59:58:00.00");
    EXPECT_EQ (result.startTick, 3840);

    const auto lines = midicsvLines (result.fileBytes, "count-in.mid");
    EXPECT_TRUE (lines.contains ("1, 0, SMPTE_offset, 0, 59, 58, 0, 0")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("1, 3840, Marker_t, \"Start 01:00:00:00\"")) << lines.joinIntoString ("\n");
    // 01:00:04:07 = 4 7/24 s after the start: 3840 + 4.291666 s * 1920 ticks/s = 12080.
    EXPECT_TRUE (lines.contains ("1, 12080, Marker_t, \"H1\"")) << lines.joinIntoString ("\n");

    // Two seconds of count-in before a start at one second would give a negative offset, so the
    // export is refused.
    request.startLabel = "00:00:01:00";
    EXPECT_EQ (exportMidi (request).error, "the count-in would start before 00:00:00:00");
}

TEST (MidiExport, ClickTrackAccentsEachDownbeat)
{
    auto request = exampleRequest();
    request.bpm = Rational (120);
    request.meterNumerator = 3;
    // At 120 BPM three seconds are six beats, so the hit falls on tick 5760, exactly where the
    // third bar starts. The expected list shows that this bar is still clicked in full, up to tick
    // 7680.
    request.hits = { { "end", labelSeconds ("01:00:03:00", "24") } }; // six beats: two bars of 3/4
    request.clickTrack = true;

    const auto file = readBack (exportMidi (request).fileBytes);
    ASSERT_EQ (file.getNumTracks(), 2);

    std::vector<std::pair<double, int>> notes;

    for (const auto* holder : *file.getTrack (1))
        if (holder->message.isNoteOn())
        {
            EXPECT_EQ (holder->message.getChannel(), 10);
            notes.emplace_back (holder->message.getTimeStamp(), holder->message.getNoteNumber());
        }

    const std::vector<std::pair<double, int>> expected { { 0, 76 },    { 960, 77 },  { 1920, 77 },
                                                         { 2880, 76 }, { 3840, 77 }, { 4800, 77 },
                                                         { 5760, 76 }, { 6720, 77 }, { 7680, 77 } };
    EXPECT_EQ (notes, expected);
}

TEST (MidiExport, MarkersFromAFileLandWithinHalfATickOfTheirHits)
{
    const auto list = readFixture ("premiere-markers.csv", atRate ("29.97 DF"));
    ASSERT_EQ (list.markers.size(), 3u);

    MidiExportRequest request;
    request.rateLabel = "29.97 DF";
    request.startLabel = "00:00:52;00";
    request.bpm = Rational (5475000, 61061) * Rational (3, 2) / Rational (3, 2);
    request.meterNumerator = 6;
    request.meterDenominator = 8;
    request.beatUnit = Rational (3, 8);

    for (const auto& marker : list.markers)
        request.hits.push_back ({ marker.name, marker.seconds });

    const auto result = exportMidi (request);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;

    // Read back through the framework: ticks to seconds by the file's own tempo map.
    auto file = readBack (result.fileBytes);
    file.convertTimestampTicksToSeconds();
    const auto start = labelSeconds ("00:00:52;00", "29.97 DF").toDouble();
    // Seconds per quarter divided by 960 ticks, then halved: about 0.23 ms at this tempo. It is
    // the largest error that rounding to the nearest tick can cause.
    const auto halfTick = 0.5 * result.microsecondsPerQuarter / 1e6 / 960.0;
    size_t hit = 0;

    for (const auto* holder : *file.getTrack (0))
    {
        const auto& m = holder->message;

        // Type 6 is a marker. The picture start marker is skipped by its text, so a fixture marker
        // whose name begins with "Start" would be skipped too and upset the matching below.
        if (! m.isTextMetaEvent() || m.getMetaEventType() != 6 ||
            m.getTextFromTextMetaEvent().startsWith ("Start"))
            continue;

        ASSERT_LT (hit, list.markers.size());
        EXPECT_EQ (m.getTextFromTextMetaEvent(), list.markers[hit].name);
        // Timestamps count from the file's first tick, while the list holds absolute positions, so
        // the start is added back. The extra 1e-9 absorbs floating-point error.
        EXPECT_NEAR (start + m.getTimeStamp(), list.markers[hit].seconds.toDouble(), halfTick + 1e-9) << hit;
        ++hit;
    }

    // Catches markers missing from the end of the track, which the loop alone would not notice.
    EXPECT_EQ (hit, list.markers.size());
}

TEST (MidiExport, BadRequestsAreRefusedWithAReason)
{
    auto request = exampleRequest();
    request.rateLabel = "29.7";
    EXPECT_EQ (exportMidi (request).error, "unknown frame rate \"29.7\"");

    // Starting again from the example leaves one bad field per request, so the reported error can
    // only concern that field.
    request = exampleRequest();
    request.meterDenominator = 6;
    EXPECT_TRUE (exportMidi (request).error.startsWith ("meter 4/6"));

    request = exampleRequest();
    request.hits.push_back ({ "early", Rational (10) });
    EXPECT_EQ (exportMidi (request).error, "hit \"early\" lies before the file's first tick");
}

TEST (MidiExport, AnExistingFileIsNeverReplacedWithoutPermissionNorDamagedByAFailedWrite)
{
    const auto folder = juce::File (BREVICUE_TEST_OUTPUT_DIR).getChildFile ("midi-write");
    // Clears what an earlier run left, because the final check counts the entries in this folder.
    folder.deleteRecursively();
    folder.createDirectory();
    const auto target = folder.getChildFile ("cue.mid");
    target.replaceWithText ("precious");

    const auto bytes = exportMidi (exampleRequest()).fileBytes;
    juce::String error;

    EXPECT_EQ (writeFileSafely (target, bytes, false, error), FileWriteOutcome::exists);
    EXPECT_EQ (error, "cue.mid exists: pass --force to replace it");
    EXPECT_EQ (target.loadFileAsString(), "precious");

    // A disk that fills up halfway (a file-size limit works even for root): the write fails and
    // the target keeps its content.
    {
        // The size limit applies to the whole process, so it is confined to this lambda and lifted
        // on return, before the checks run. The 115 bytes to be written exceed its 16, which
        // forces the failure.
        const auto outcome = [&]
        {
            const FileSizeLimit sixteenBytes (16);
            return writeFileSafely (target, bytes, true, error);
        }();

        EXPECT_EQ (outcome, FileWriteOutcome::failed);
        EXPECT_TRUE (error.startsWith ("cannot write ")) << error;
        EXPECT_EQ (target.loadFileAsString(), "precious");
    }

    EXPECT_EQ (writeFileSafely (target, bytes, true, error), FileWriteOutcome::written);
    juce::MemoryBlock written;
    target.loadFileAsData (written);
    EXPECT_EQ (written, bytes);
    // No temporary file is left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
