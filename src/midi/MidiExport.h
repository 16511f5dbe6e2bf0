#pragma once

#include "Rational.h"
#include "SafeFileWriter.h"
#include "TimeBase.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brevicue
{

/** A hit to mark in the file. */
struct MidiHit
{
    juce::String name; ///< the marker's text; empty gives the hit's label
    Rational seconds;
};

/** What goes into a cue's MIDI file. */
struct MidiExportRequest
{
    juce::String cueName { "Brevicue cue" };
    juce::String rateLabel { "24" };
    TimecodeClock clock = TimecodeClock::smpte;
    juce::String startLabel { "00:00:00:00" }; ///< the picture's start; tick 0 unless a count-in
    Rational bpm { 120 };                      ///< in beat units per minute
    Rational beatUnit { 1, 4 };
    int meterNumerator = 4, meterDenominator = 4;
    std::vector<MidiHit> hits;
    int countInBars = 0;
    bool clickTrack = false;
};

/** The file and what the written tempo means for the hits. */
struct MidiExportResult
{
    juce::String error; ///< set when nothing could be written
    juce::StringArray warnings;

    juce::MemoryBlock fileBytes;
    int microsecondsPerQuarter = 0;
    Rational writtenBpm;   ///< the tempo the file encodes, in beat units per minute
    Rational driftSeconds; ///< where the last hit's beat lands late (+) or early (-) by the written tempo
    std::vector<std::int64_t> markerTicks;    ///< per hit, in the request's order
    std::vector<Rational> markerErrorSeconds; ///< marker minus hit, per hit (within half a tick)
    std::int64_t startTick = 0;               ///< where the picture's start lies (after any count-in)
    juce::String smpteOffsetLabel;            ///< the SMPTE offset as a label with hundredths of a frame
};

/** Builds a type 1 Standard MIDI File at 960 ticks per quarter: track name, SMPTE offset, time
    signature, tempo and a "Start" marker at tick 0 (or the count-in's first tick), then a marker
    on every hit placed by the tempo as written; optionally a click track on channel 10. */
MidiExportResult exportMidi (const MidiExportRequest& request);

/** Microseconds per quarter for a tempo in beat units: round half even of 60,000,000 / q. */
std::optional<int> microsecondsPerQuarterFor (const Rational& bpm, const Rational& beatUnit);

} // namespace brevicue
