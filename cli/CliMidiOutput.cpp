#include "CliMidiOutput.h"

#include "CliArguments.h"
#include "CliOutput.h"

namespace brevicue::cli
{

void readMeter (const juce::String& text, int& numerator, int& denominator)
{
    const auto top = text.upToFirstOccurrenceOf ("/", false, false);
    const auto bottom = text.fromFirstOccurrenceOf ("/", false, false);
    const auto isWhole = [] (const juce::String& s)
    { return s.isNotEmpty() && s.length() <= 3 && s.containsOnly ("0123456789"); };

    if (! text.containsChar ('/') || ! isWhole (top) || ! isWhole (bottom))
        failUsage ("--meter: not a meter " + quoted (text) + " (write 4/4, 6/8, 7/8 ...)");

    numerator = top.getIntValue();
    denominator = bottom.getIntValue();

    if (numerator < 1 || numerator > 255 || denominator < 1 || denominator > 64 ||
        (denominator & (denominator - 1)) != 0)
        failUsage ("--meter: " + quoted (text) +
                   ": the numerator must be 1-255 and the denominator 1, 2, 4 ... 64");
}

Rational readBeatUnit (const juce::String& text)
{
    const auto dotted = text.endsWithChar ('.');
    const auto body = dotted ? text.dropLastCharacters (1) : text;
    const auto value = Rational::parse (body);

    if (! value || value->sign() <= 0 || ! body.containsChar ('/'))
        failUsage ("--beat: not a note value " + quoted (text) +
                   " (write 1/4, 3/8 or 1/4. for a dotted quarter)");

    return dotted ? *value * Rational (3, 2) : *value;
}

void writeMidiOutput (const MidiExportRequest& request, const juce::String& path, bool force)
{
    const auto result = exportMidi (request);

    if (result.error.isNotEmpty())
        failUsage (result.error);

    for (const auto& warning : result.warnings)
        warn (warning);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::String error;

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

    for (const auto& markerError : result.markerErrorSeconds)
        worst = markerError.abs() > worst ? markerError.abs() : worst;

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

    writeOut (text + "\n");
}

} // namespace brevicue::cli
