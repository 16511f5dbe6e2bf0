/*
 * Loads marker files for the commands and turns their markers into tempo hits. readHitsFile chains
 * the loading and the reporting of diagnostics; tempoHitsFromMarkers is a separate, later step
 * because it needs the time base, defaults and bar length that the caller may derive from the
 * loaded list. Bad options end the command at once, while faults in the file are collected in the
 * MarkerList until reportMarkerDiagnostics prints them.
 */
#include "CliMarkerInput.h"

#include "CliOutput.h"
#include "MarkerFileReader.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace brevicue::cli
{

std::vector<AcceptedOption> markerInputOptions()
{
    return { { "--fps" }, { "--clock" }, { "--format-in" }, { "--encoding" }, { "--samples" }, { "--edl" } };
}

// The tempo command cuts the first two lines off this text, so --fps and --clock must stay first
// and take one line each.
juce::String markerInputHelp()
{
    return "  --fps RATE          frame rate of the labels (a session export states its own)\n"
           "  --clock smpte|app   how fractional-rate labels count (default smpte; app for Brevicue CSV)\n"
           "  --format-in FORMAT  auto (default), csv, protools, edl, brevicue\n"
           "  --encoding NAME     auto (default: UTF-16 by BOM, UTF-8, else windows-1252), utf-8,\n"
           "                      utf-16le, utf-16be, windows-1252\n"
           "  --samples RATE      bare integers in a CSV are sample counts at RATE\n"
           "  --edl cuts|locators  hits of an edit decision list (default: locators if any, else cuts)\n";
}

// Checks all reading options before touching the input, so a mistyped option is reported without
// waiting on standard input. The list may come back with errors in it; the caller has to look at
// its diagnostics.
MarkerList loadMarkerInput (const CliArguments& arguments, const juce::String& path)
{
    MarkerReadOptions options;
    // An empty label means that no rate was given, which is why only a non-empty one is checked.
    options.rateLabel = arguments.valueOr ("--fps", {});

    if (options.rateLabel.isNotEmpty() && ! TimeBase::forRate (options.rateLabel).has_value())
        failUsage ("--fps: unknown frame rate " + quoted (options.rateLabel) +
                   " (one of: " + TimeBase::rateLabelList() + ")");

    if (const auto clockText = arguments.value ("--clock"))
    {
        options.clock = TimeBase::parseClock (*clockText);

        if (! options.clock)
            failUsage ("--clock: unknown clock " + quoted (*clockText) + " (one of: smpte, app)");
    }

    if (const auto format = arguments.value ("--format-in"))
    {
        const auto parsed = parseMarkerFormat (*format);

        if (! parsed)
            failUsage ("--format-in: unknown format " + quoted (*format) +
                       " (one of: auto, csv, protools, edl, brevicue)");

        options.format = *parsed;
    }

    if (const auto encoding = arguments.value ("--encoding"))
    {
        const auto parsed = parseTextEncoding (*encoding);

        if (! parsed)
            failUsage ("--encoding: unknown encoding " + quoted (*encoding) +
                       " (one of: auto, utf-8, utf-16le, utf-16be, windows-1252)");

        options.encoding = *parsed;
    }

    if (const auto samples = arguments.value ("--samples"))
    {
        const auto rate = readNumber ("--samples", *samples);

        if (rate.sign() <= 0)
            failUsage ("--samples: the sample rate must be above 0");

        options.sampleRate = rate;
    }

    if (const auto edl = arguments.value ("--edl"))
    {
        const auto parsed = parseEdlHits (*edl);

        if (! parsed)
            failUsage ("--edl: unknown choice " + quoted (*edl) + " (one of: auto, cuts, locators)");

        options.edlHits = *parsed;
    }

    if (path == "-")
    {
        std::string bytes;
        std::vector<char> chunk (1 << 16);

        // The last read usually falls short and fails, yet still delivers bytes, so gcount keeps
        // the loop going for them. With 70000 bytes the first pass takes 65536 and the second
        // 4464; the third gets none and ends it.
        while (std::cin.read (chunk.data(), static_cast<std::streamsize> (chunk.size())) ||
               std::cin.gcount() > 0)
        {
            bytes.append (chunk.data(), static_cast<size_t> (std::cin.gcount()));

            // Tested after each chunk, so endless input is stopped at most one chunk past the
            // limit. The failure is returned as a diagnostic, like other faults of the input.
            if (static_cast<juce::int64> (bytes.size()) > maxMarkerFileBytes)
            {
                MarkerList list;
                list.sourceName = "-";
                list.fail (0, "too large for a marker file (the limit is " +
                                  juce::String (maxMarkerFileBytes / (1024 * 1024)) + " MB)");
                return list;
            }
        }

        return readMarkers (bytes.data(), bytes.size(), "-", options);
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    auto list = readMarkerFile (file, options);
    // Messages then name the file as the user typed it.
    list.sourceName = path;
    return list;
}

// Prints the diagnostics and turns them into an exit code. With keepGoing the code is returned, so
// a caller can go on to other files; without it errors end the command. The fail calls must not
// return, as no return value follows the last one.
int reportMarkerDiagnostics (const MarkerList& list, bool keepGoing)
{
    for (const auto& diagnostic : list.diagnostics)
    {
        if (diagnostic.severity == MarkerDiagnostic::Severity::warning)
            warn (diagnostic.toString (list.sourceName));
        else if (! list.needsRate)
            writeError ("brevicue-cli: error: " + diagnostic.toString (list.sourceName));
    }

    if (! list.hasErrors())
        return exitSuccess;

    // A missing rate gets one message that names the remedy, which is why the loop above holds
    // back the single errors in that case.
    if (list.needsRate)
    {
        if (keepGoing)
            return exitUsage;

        failUsage (list.sourceName + ": the file states no frame rate: pass --fps");
    }

    if (keepGoing)
        return exitInput;

    failInput (list.sourceName + ": " +
               juce::String (static_cast<int> (std::count_if (
                   list.diagnostics.begin(), list.diagnostics.end(),
                   [] (const auto& d) { return d.severity == MarkerDiagnostic::Severity::error; }))) +
               " error(s) in the file");
}

MarkerList readHitsFile (const CliArguments& arguments, const juce::String& path)
{
    auto list = loadMarkerInput (arguments, path);
    // Comes before the test for an empty list, so a file that is empty because of errors is
    // reported with those errors.
    reportMarkerDiagnostics (list);

    if (list.markers.empty())
        fail (list.sourceName + ": no markers in the file", exitNothingToReport);

    return list;
}

// Values stated by a marker win over the defaults. The order of the markers is kept, so the hit
// numbers in the output follow the list.
std::vector<TempoHit> tempoHitsFromMarkers (const MarkerList& list, const TimeBase& timeBase,
                                            const HitDefaults& defaults, const Rational& beatsPerBar,
                                            const Rational& beatUnit)
{
    std::vector<TempoHit> hits;

    for (const auto& marker : list.markers)
    {
        TempoHit hit;
        // A line break inside a name would split its row in the output.
        hit.name = marker.name.replace ("\n", " ");
        hit.seconds = marker.seconds;
        // Made anew from the seconds, so the label follows the time base in use even when options
        // override the file's rate or clock.
        hit.label = timeBase.secondsToLabel (marker.seconds);
        hit.weight = marker.weight.value_or (defaults.weight);
        hit.toleranceFrames = marker.toleranceFrames.value_or (defaults.toleranceFrames);

        // A marker without a grid leaves hit.grid unset. One that can't be parsed ends the command
        // and names the line in the file.
        if (marker.grid.isNotEmpty())
        {
            juce::String error;
            hit.grid = GridSpec::parse (marker.grid, beatsPerBar, beatUnit, error);

            if (! hit.grid)
                failInput (list.sourceName + ":" + juce::String (marker.line) + ": grid " +
                           quoted (marker.grid) + ": " + error);
        }

        hits.push_back (std::move (hit));
    }

    return hits;
}

} // namespace brevicue::cli
