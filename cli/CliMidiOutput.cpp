/*
 * Turns option text into a MIDI export request, and a request into a saved file with a short
 * report. writeTempoMidiIfAsked picks one ranked tempo, copies the search settings and hits into
 * the request and hands it to writeMidiOutput, which exports, saves and reports. readMeter and
 * readBeatUnit check their own option text. A refused value leaves through failUsage, which
 * throws, so the file is written only once the export has succeeded.
 */
#include "CliMidiOutput.h"

#include "CliArguments.h"
#include "CliOutput.h"
#include "GridSpec.h"

namespace brevicue::cli
{

// Splits at the first slash, so in 4/4/4 the second slash lands in the lower half and fails the
// digit test.
void readMeter (const juce::String& text, int& numerator, int& denominator)
{
    const auto top = text.upToFirstOccurrenceOf ("/", false, false);
    const auto bottom = text.fromFirstOccurrenceOf ("/", false, false);
    // Three digits at most keep getIntValue far from overflow. Signs, spaces and an empty half, as
    // in "4/", are refused too.
    const auto isWhole = [] (const juce::String& s)
    { return s.isNotEmpty() && s.length() <= 3 && s.containsOnly ("0123456789"); };

    if (! text.containsChar ('/') || ! isWhole (top) || ! isWhole (bottom))
        failUsage ("--meter: not a meter " + quoted (text) + " (write 4/4, 6/8, 7/8 ...)");

    numerator = top.getIntValue();
    denominator = bottom.getIntValue();

    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4, so 6 is
    // refused. Zero would pass that bit test, hence the separate lower bound.
    if (numerator < 1 || numerator > 255 || denominator < 1 || denominator > 64 ||
        (denominator & (denominator - 1)) != 0)
        failUsage ("--meter: " + quoted (text) +
                   ": the numerator must be 1-255 and the denominator 1, 2, 4 ... 64");
}

Rational readBeatUnit (const juce::String& text)
{
    const auto unit = parseNoteValue (text);

    if (! unit)
        failUsage ("--beat " + quoted (text) + ": a note value such as 1/4, 3/8, 1/4. or 1/8t");

    return *unit;
}

std::vector<AcceptedOption> tempoMidiOptions()
{
    // --force and --click carry false and are used below only for their presence; the other four
    // are read for their value.
    return { { "--write-midi" }, { "--pick" },     { "--force", false },
             { "--name" },       { "--count-in" }, { "--click", false } };
}

void writeTempoMidiIfAsked (const CliArguments& arguments, const TempoSearchRequest& request,
                            const TempoSearchResult& result, const TimeBase& timeBase, bool reportOnStderr)
{
    const auto path = arguments.value ("--write-midi");

    if (! path)
    {
        // The companion options have no effect without a file to write, so giving one alone is
        // reported instead of silently ignored.
        for (const auto* option : { "--pick", "--force", "--name", "--count-in", "--click" })
            if (arguments.has (option))
                failUsage (juce::String (option) + ": only with --write-midi FILE");

        return;
    }

    const auto pick = arguments.value ("--pick") ? readInteger ("--pick", *arguments.value ("--pick")) : 1;

    // Also stops an empty result, where even the default rank 1 is too high. The index pick - 1
    // further down relies on this check.
    if (pick < 1 || pick > static_cast<int> (result.tempos.size()))
        failUsage ("--pick " + juce::String (pick) + ": choose a rank from 1 to " +
                   juce::String (static_cast<int> (result.tempos.size())));

    MidiExportRequest midi;
    midi.rateLabel = timeBase.rateLabel();
    midi.clock = timeBase.clock();
    midi.startLabel = timeBase.secondsToLabel (request.startSeconds);
    juce::String error;

    // The label is converted back and compared with the exact start. A start between two frames
    // has no label of its own, so the round trip gives a different time.
    if (timeBase.labelToSeconds (midi.startLabel, error) != request.startSeconds)
        failUsage ("--write-midi: the start must lie on a frame");

    midi.bpm = result.tempos[static_cast<size_t> (pick - 1)].bpm;
    midi.beatUnit = request.beatUnit;
    midi.meterNumerator = request.meterNumerator;
    midi.meterDenominator = request.meterDenominator;
    midi.clickTrack = arguments.has ("--click");

    if (const auto name = arguments.value ("--name"))
        midi.cueName = *name;

    if (const auto countIn = arguments.value ("--count-in"))
        midi.countInBars = readInteger ("--count-in", *countIn);

    for (size_t i = 0; i < request.hits.size(); ++i)
    {
        const auto& hit = request.hits[i];

        // Hits before the start are left out, since the start is tick 0. Unnamed hits are numbered
        // by their place in the full list: if the first of three is dropped, the others are still
        // H2 and H3.
        if (hit.seconds >= request.startSeconds)
            midi.hits.push_back (
                { hit.name.isNotEmpty() ? hit.name : "H" + juce::String (static_cast<int> (i) + 1),
                  hit.seconds });
    }

    writeMidiOutput (midi, *path, arguments.has ("--force"), reportOnStderr);
}

void writeMidiOutput (const MidiExportRequest& request, const juce::String& path, bool force,
                      bool reportOnStderr)
{
    const auto result = exportMidi (request);

    // An export error is blamed on the request and exits 2, before the output path is touched.
    if (result.error.isNotEmpty())
        failUsage (result.error);

    for (const auto& warning : result.warnings)
        warn (warning);

    // A relative path is resolved against the working directory; an absolute one is taken as it
    // is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::String error;

    // The two failure cases need no break because failOutput never returns.
    switch (writeFileSafely (file, result.fileBytes, force, error))
    {
        case FileWriteOutcome::written:
            break;
        case FileWriteOutcome::exists:
            failOutput (path + " exists: pass --force to replace it");
        case FileWriteOutcome::failed:
            failOutput (error);
    }

    Rational worst;

    // Keeps the largest error whatever its sign: errors of -1/500 s and 1/1000 s are reported as 2
    // ms.
    for (const auto& markerError : result.markerErrorSeconds)
        worst = markerError.abs() > worst ? markerError.abs() : worst;

    // The sign is written apart from the absolute value so that a positive or zero drift shows an
    // explicit plus.
    const auto sign = result.driftSeconds.sign() < 0 ? "-" : "+";
    juce::String text;
    text << "wrote " << path << ": " << static_cast<int> (result.fileBytes.getSize()) << " bytes, "
         << static_cast<int> (request.hits.size()) << " markers, " << request.meterNumerator << "/"
         << request.meterDenominator << ", beat " << request.beatUnit.toString() << "\n";
    text << "tempo written as " << result.microsecondsPerQuarter
         << " us/quarter = " << result.writtenBpm.toDecimalString (6) << " BPM; drift " << sign
         << (result.driftSeconds.abs() * Rational (1000)).toDecimalString (3) << " ms over the cue\n";
    text << "markers within " << (worst * Rational (1000)).toDecimalString (3) << " ms of their hits\n";
    text << "spot at " << result.smpteOffsetLabel.upToFirstOccurrenceOf (".", false, false) << " ("
         << request.rateLabel << ")";

    if (request.countInBars > 0)
        text << ", picture start " << request.startLabel << " after " << request.countInBars
             << " bar(s) of count-in";

    // writeError ends the line itself while writeOut writes exactly what it gets, so only the
    // second call adds the line break.
    if (reportOnStderr)
        writeError (text);
    else
        writeOut (text + "\n");
}

} // namespace brevicue::cli
