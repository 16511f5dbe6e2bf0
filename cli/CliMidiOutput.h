#pragma once

#include "MidiExport.h"

#include <juce_core/juce_core.h>

namespace brevicue::cli
{

/** Builds the MIDI file and writes it to `path` (never over an existing file without `force`;
    a failed write leaves it untouched), then reports what was written: tempo as written and its
    drift, markers and where to spot the file. Failures exit 2 (the request) or 4 (the file). */
void writeMidiOutput (const MidiExportRequest& request, const juce::String& path, bool force);

/** "4/4", "6/8": numerator 1-255, denominator a power of two up to 64. */
void readMeter (const juce::String& text, int& numerator, int& denominator);

/** "1/4", "3/8", "1/2", dotted "1/4." (= 3/8). */
Rational readBeatUnit (const juce::String& text);

} // namespace brevicue::cli
