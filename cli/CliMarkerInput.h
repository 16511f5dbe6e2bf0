#pragma once

#include "CliArguments.h"
#include "HitSyntax.h"
#include "MarkerList.h"

#include <vector>

namespace brevicue::cli
{

/** The options that say how to read a marker file: --format-in, --encoding, --samples, --edl
    (with --fps and --clock, which every command that reads times shares). */
std::vector<AcceptedOption> markerInputOptions();

/** Help lines for those options. */
juce::String markerInputHelp();

/** Reads a marker file ("-" is standard input) as the options say. Bad option values fail with
    usage (2); the file's own problems are left in the list's diagnostics. */
MarkerList loadMarkerInput (const CliArguments& arguments, const juce::String& path);

/** Writes the list's warnings and errors to stderr. A missing rate fails with usage (2), other
    errors with input (3), unless `keepGoing`, which only reports them and returns the status. */
int reportMarkerDiagnostics (const MarkerList& list, bool keepGoing = false);

/** Reads a marker file for a command that goes on with the hits: any error stops it. */
MarkerList readHitsFile (const CliArguments& arguments, const juce::String& path);

/** The markers as hits for the tempo finder: name and time from the file, weight, tolerance and
    grid from the file's columns when it has them, else the defaults. A bad grid fails with input (3). */
std::vector<TempoHit> tempoHitsFromMarkers (const MarkerList& list, const TimeBase& timeBase,
                                            const HitDefaults& defaults, const Rational& beatsPerBar,
                                            const Rational& beatUnit);

} // namespace brevicue::cli
