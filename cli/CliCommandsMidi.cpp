/*
 * Collects everything a MIDI file needs into a MidiExportRequest and hands it to writeMidiOutput.
 * For rate, clock, start, tempo and meter an option outranks what the hits file states. Start and
 * tempo have no further default, so lacking both sources is a usage failure. The time base is
 * settled first, because the start label and the hit operands are read with it. Hits come from a
 * file or from operands, never from both.
 */
#include "CliCommands.h"

#include "CliArguments.h"
#include "CliMarkerInput.h"
#include "CliMidiOutput.h"
#include "CliOutput.h"
#include "GridSpec.h"

namespace brevicue::cli
{
namespace
{
/** "TC" or "TC@name=Door,w=2": only the name matters to a MIDI file; the tempo keys are accepted. */
MidiHit readHitOperand (const TimeBase& timeBase, const juce::String& text, int number)
{
    // Used in the failure messages, so the user can tell which of several hits is wrong.
    const auto where = "hit " + juce::String (number);
    MidiHit hit;
    hit.seconds = readTime (timeBase, where, text.upToFirstOccurrenceOf ("@", false, false));

    // "01:00:10:00@name=Door,w=2" gives the time "01:00:10:00" and the pairs "name=Door" and
    // "w=2". Without "@" there are no pairs and the name stays as it was. Pairs split at every
    // comma, with no quoting, so a name cannot contain one.
    for (const auto& pair :
         juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("@", false, false), ",", ""))
    {
        const auto key = pair.upToFirstOccurrenceOf ("=", false, false);

        // The name is everything after the first "=", so "name=A=B" yields "A=B".
        if (key == "name")
            hit.name = pair.fromFirstOccurrenceOf ("=", false, false);
        else if (key != "w" && key != "tol" && key != "grid")
            failUsage (where + " " + quoted (text) + ": unknown key " + quoted (key) +
                       " (one of: w, tol, grid, name)");
    }

    return hit;
}

int runMidi (const std::vector<juce::String>& raw)
{
    auto accepted = markerInputOptions();

    // A name pushed alone takes a value, which is the default of AcceptedOption; the two flags
    // below have to say otherwise.
    for (const char* name :
         { "--tempo", "--start", "--meter", "--beat", "--hits", "-o", "--output", "--count-in", "--name" })
        accepted.push_back ({ name });

    accepted.push_back ({ "--click", false });
    accepted.push_back ({ "--force", false });
    const auto arguments = parseCommandArguments (raw, accepted);

    // The two spellings are stored as separate options, so both are looked up; -o wins when both
    // are given.
    const auto output =
        arguments.value ("-o").has_value() ? arguments.value ("-o") : arguments.value ("--output");

    // Tested before the hits are loaded, so a call without an output file does not first read a
    // file or standard input.
    if (! output)
        failUsage ("-o FILE: missing (the MIDI file to write)");

    std::optional<MarkerList> list;

    if (const auto hitsPath = arguments.value ("--hits"))
    {
        if (! arguments.operands().isEmpty())
            failUsage ("give hits either with --hits FILE or as arguments, not both");

        list = readHitsFile (arguments, *hitsPath);
    }

    MidiExportRequest request;
    // The file's rate only serves as the fallback for --fps. When it is empty, readTimeBase
    // insists on the option.
    const auto fileRate = list && list->rateLabel ? *list->rateLabel : juce::String();
    auto timeBase = readTimeBase (arguments, fileRate);

    // readTimeBase knows nothing of the file's clock, so the base is rebuilt with it unless
    // --clock was typed. The lookup cannot come back empty, as the label was taken from an
    // existing time base.
    if (list && list->clock && ! arguments.has ("--clock"))
        timeBase = *TimeBase::forRate (timeBase.rateLabel(), *list->clock);

    request.rateLabel = timeBase.rateLabel();
    request.clock = timeBase.clock();

    if (const auto start = arguments.value ("--start"))
    {
        juce::String error;

        // The request stores the label as typed, so the conversion serves only as a check here.
        if (! timeBase.labelToSeconds (*start, error))
            failUsage ("--start " + quoted (*start) + ": " + error);

        request.startLabel = *start;
    }
    else if (list && list->startSeconds)
    {
        // The file's start is kept in seconds and labelled anew, because --fps or --clock may have
        // chosen a base other than the file's.
        request.startLabel = timeBase.secondsToLabel (*list->startSeconds);
    }
    else
    {
        failUsage ("--start: missing (the picture's start timecode)");
    }

    if (const auto tempo = arguments.value ("--tempo"))
        request.bpm = readNumber ("--tempo", *tempo);
    else if (list && list->tempoBpm)
        request.bpm = *list->tempoBpm;
    else
        failUsage ("--tempo: missing (beats per minute)");

    // Placed after both sources, so a tempo taken from the file is held to the same rule as a
    // typed one.
    if (request.bpm.sign() <= 0)
        failUsage ("--tempo: must be above 0");

    // readMeter fills both fields of the request. The file's meter is used only as a complete
    // pair; otherwise the request keeps its initial values.
    if (const auto meter = arguments.value ("--meter"))
        readMeter (*meter, request.meterNumerator, request.meterDenominator);
    else if (list && list->meterNumerator && list->meterDenominator)
    {
        request.meterNumerator = *list->meterNumerator;
        request.meterDenominator = *list->meterDenominator;
    }

    // Has to follow the meter, since the default beat depends on it: 6/8 counts in 3/8, as the
    // help text says.
    request.beatUnit = arguments.value ("--beat")
                           ? readBeatUnit (*arguments.value ("--beat"))
                           : defaultBeatUnit (request.meterNumerator, request.meterDenominator);

    if (const auto countIn = arguments.value ("--count-in"))
        request.countInBars = readInteger ("--count-in", *countIn);

    if (const auto name = arguments.value ("--name"))
        request.cueName = *name;

    request.clickTrack = arguments.has ("--click");

    if (list)
    {
        for (const auto& marker : list->markers)
            request.hits.push_back ({ marker.name, marker.seconds });
    }
    else
    {
        int number = 0;

        // Raised before use, so the first operand is reported as "hit 1".
        for (const auto& operand : arguments.operands())
            request.hits.push_back (readHitOperand (timeBase, operand, ++number));
    }

    juce::String startError;
    // Reads the final label back, so hits are compared with the instant the label names, whichever
    // source it came from.
    const auto startSeconds = timeBase.labelToSeconds (request.startLabel, startError).value_or (Rational {});

    // An early hit only draws a warning and stays in the request; one exactly at the start draws
    // none. A hit without a name is called by its time.
    for (const auto& hit : request.hits)
        if (hit.seconds < startSeconds)
            warn ("hit " + quoted (hit.name.isNotEmpty() ? hit.name : timeBase.secondsToLabel (hit.seconds)) +
                  " " + timeBase.secondsToLabel (hit.seconds) + " is before the start " + request.startLabel);

    // Whether an existing file may be replaced is passed along, so the decision is taken where the
    // file is written.
    writeMidiOutput (request, *output, arguments.has ("--force"));
    return exitSuccess;
}
} // namespace

std::vector<CliCommand> midiCommands()
{
    return { { "midi", "midi --tempo BPM --start TC --fps RATE [--hits FILE | HIT...] -o FILE [options]",
               "write a Standard MIDI File with tempo, meter, SMPTE offset and a marker on every hit",
               "  --tempo BPM         tempo in beats per minute (default: a Brevicue CSV's first tempo)\n"
               "  --start TC          the picture's start, tick 0 (default: the file's start)\n"
               "  --meter N/D         time signature (default 4/4 or the file's)\n"
               "  --beat NOTE         the beat the tempo counts: 1/4, 3/8, 1/4. ... (default 3/8 in 6/8, "
               "9/8, 12/8)\n"
               "  --hits FILE         hits from a marker file (\"-\" = standard input), or HIT arguments\n"
               "                      as TC[@name=TEXT]\n"
               "  -o, --output FILE   the MIDI file to write\n"
               "  --force             replace an existing file\n"
               "  --count-in BARS     bars before the start (the SMPTE offset moves earlier)\n"
               "  --name TEXT         track name (default \"Brevicue cue\")\n"
               "  --click             a click track: channel 10, notes 76 (downbeat) and 77\n" +
                   markerInputHelp() + "  -q                  no warnings\n",
               runMidi } };
}

} // namespace brevicue::cli
