/*
 * Reads one marker file and lists its contents as a table, CSV or JSON. runMarkers loads a
 * MarkerList, reports its diagnostics, and passes the list to one of three formatters, which
 * return text and write nothing themselves. The status from the diagnostics is held until the list
 * has been written, and it outranks the status for an empty list.
 */
#include "CliCommands.h"

#include "CliArguments.h"
#include "CliMarkerInput.h"
#include "CliOutput.h"

namespace brevicue::cli
{
namespace
{
// Shared by the three output forms, so they show the same six decimals. CSV and JSON also carry
// the exact value beside it.
juce::String secondsText (const Rational& seconds)
{
    return seconds.toDecimalString (6);
}

// A missing value becomes an empty cell, which keeps the CSV columns after it in place.
juce::String optionalText (const std::optional<Rational>& value)
{
    return value ? value->toExactText() : juce::String();
}

juce::String tableOutput (const MarkerList& list)
{
    juce::String text;
    text << "format   " << describeMarkerFormat (list.format) << " (" << describeTextEncoding (list.encoding)
         << ")\n";

    // Without a clock in the list the table names smpte, whereas the JSON output writes null for
    // it.
    if (list.rateLabel)
        text << "rate     " << *list.rateLabel << ", clock "
             << TimeBase::clockName (list.clock.value_or (TimecodeClock::smpte)) << "\n";

    if (list.startSeconds)
        text << "start    " << list.startLabel << " (" << secondsText (*list.startSeconds) << " s)\n";

    // A meter is shown only when both of its halves are known.
    if (list.meterNumerator && list.meterDenominator)
        text << "meter    " << *list.meterNumerator << "/" << *list.meterDenominator << "\n";

    if (list.tempoBpm)
        text << "tempo    " << list.tempoBpm->toDecimalString (3) << " BPM\n";

    text << "markers  " << static_cast<int> (list.markers.size()) << "\n\n";

    std::vector<juce::StringArray> rows { { "line", "time", "seconds", "name", "comment" } };

    // A row has to stay on one line, so a line break inside a name or comment is shown as " / ":
    // "Door", a break and "slam" become "Door / slam". The CSV and JSON forms pass the text on
    // unchanged.
    for (const auto& marker : list.markers)
        rows.push_back ({ juce::String (marker.line), marker.sourceText, secondsText (marker.seconds),
                          marker.name.replace ("\n", " / "), marker.comment.replace ("\n", " / ") });

    return text + formatTable (rows);
}

juce::String csvOutput (const MarkerList& list)
{
    juce::String text = csvRow (
        { "line", "time", "seconds", "seconds_exact", "name", "comment", "weight", "tolerance", "grid" });

    // The cells follow the order of the header row above; a new column has to be added to both at
    // the same position.
    for (const auto& marker : list.markers)
        text << csvRow ({ juce::String (marker.line), marker.sourceText, secondsText (marker.seconds),
                          marker.seconds.toString(), marker.name, marker.comment,
                          optionalText (marker.weight), optionalText (marker.toleranceFrames), marker.grid });

    return text;
}

juce::String jsonOutput (const MarkerList& list)
{
    JsonWriter json;
    json.beginObject().key ("schema").string ("brevicue.markers/1");
    json.key ("file").string (list.sourceName);
    json.key ("format").string (describeMarkerFormat (list.format));
    json.key ("encoding").string (describeTextEncoding (list.encoding));
    json.key ("fps");
    // The key is already written, so one of the two branches must supply a value. Writing null
    // keeps the same set of keys in the output whether or not the file states a rate.
    list.rateLabel ? json.string (*list.rateLabel) : json.null();
    json.key ("clock");
    list.clock ? json.string (TimeBase::clockName (*list.clock)) : json.null();
    json.key ("start");
    list.startSeconds ? json.string (list.startLabel) : json.null();
    json.key ("start_exact");
    list.startSeconds ? json.string (list.startSeconds->toString()) : json.null();
    json.key ("markers").beginArray();

    for (const auto& marker : list.markers)
    {
        json.beginObject();
        json.key ("line").integer (marker.line);
        json.key ("name").string (marker.name);
        json.key ("comment").string (marker.comment);
        json.key ("time").string (marker.sourceText);
        // The rounded value is a JSON number. The exact one is a string, because JSON numbers
        // cannot express a fraction such as 1/3.
        json.key ("seconds").number (secondsText (marker.seconds));
        json.key ("seconds_exact").string (marker.seconds.toString());
        json.endObject();
    }

    json.endArray().key ("diagnostics").beginArray();

    // Diagnostics are part of the document as well, so a program reading the JSON gets them
    // without parsing the messages.
    for (const auto& diagnostic : list.diagnostics)
        json.string (diagnostic.toString (list.sourceName));

    json.endArray().endObject();
    return json.toString();
}

int runMarkers (const std::vector<juce::String>& raw)
{
    // Starts from the options shared by commands that read marker files and adds the output forms,
    // which are flags without a value.
    auto accepted = markerInputOptions();
    accepted.push_back ({ "--table", false });
    accepted.push_back ({ "--json", false });
    accepted.push_back ({ "--csv", false });
    const auto arguments = parseCommandArguments (raw, accepted);

    if (arguments.operands().size() != 1)
        failUsage ("markers takes one FILE (\"-\" for standard input)");

    const auto list = loadMarkerInput (arguments, arguments.operands()[0]);
    // The status is kept rather than returned at once, so the list is still written when it is not
    // a success.
    const auto status = reportMarkerDiagnostics (list, true);

    // Tested after the diagnostics, so those are reported even when the command stops here for
    // lack of a rate.
    if (list.needsRate)
        failUsage (list.sourceName + ": the file states no frame rate: pass --fps");

    // --json is tested first and wins over --csv; with neither of them the table is written.
    if (arguments.has ("--json"))
        writeOut (jsonOutput (list));
    else if (arguments.has ("--csv"))
        writeOut (csvOutput (list));
    else
        writeOut (tableOutput (list));

    if (status != exitSuccess)
        return status;

    // A file that was read without trouble but holds no markers gets its own status, so a script
    // can tell it from a list with entries.
    return list.markers.empty() ? exitNothingToReport : exitSuccess;
}
} // namespace

std::vector<CliCommand> markerCommands()
{
    return { { "markers", "markers FILE [options]",
               "list the hit points a marker file gives, with its diagnostics",
               "Reads a CSV/TSV/text marker list, a session exported as text, a CMX3600 EDL or\n"
               "Brevicue's own CSV export (\"-\" reads standard input).\n\n" +
                   markerInputHelp() +
                   "  --table|--json|--csv output form (default table)\n"
                   "  -q                  no warnings\n",
               runMarkers } };
}

} // namespace brevicue::cli
