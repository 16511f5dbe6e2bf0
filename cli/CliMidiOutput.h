#pragma once

#include "CliArguments.h"
#include "MidiExport.h"
#include "TempoFinder.h"

#include <juce_core/juce_core.h>

namespace brevicue::cli
{

/** Builds the MIDI file and writes it to `path` (never over an existing file without `force`;
    a failed write leaves it untouched), then reports what was written: tempo as written and its
    drift, markers and where to spot the file. Failures exit 2 (the request) or 4 (the file). */
void writeMidiOutput (const MidiExportRequest& request, const juce::String& path, bool force,
                      bool reportOnStderr = false);

/** "4/4", "6/8": numerator 1-255, denominator a power of two up to 64. */
void readMeter (const juce::String& text, int& numerator, int& denominator);

/** A note value for --beat ("1/4", "3/8", dotted "1/4."); a usage failure otherwise. */
Rational readBeatUnit (const juce::String& text);

/** The MIDI options the tempo command shares with midi: --write-midi FILE, --pick N, --force,
    --name, --count-in, --click. */
std::vector<AcceptedOption> tempoMidiOptions();

/** When --write-midi is given: the tempo ranked --pick (default 1) written as a MIDI file with a
    marker on every hit, the start as tick 0. Reports on stderr when stdout carries JSON or CSV. */
void writeTempoMidiIfAsked (const CliArguments& arguments, const TempoSearchRequest& request,
                            const TempoSearchResult& result, const TimeBase& timeBase, bool reportOnStderr);

} // namespace brevicue::cli
