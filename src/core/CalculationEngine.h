/*
 * Declares the result that a calculation hands back and the calculator that fills it from one
 * segment or from plain numbers such as seconds, tempo and bars. The calculator has no data
 * members and its methods are const, so nothing is carried from one call to the next. Times go in
 * and out as double seconds, and results leave as finished text.
 */
#pragma once

#include "FrameRateOption.h"
#include "SegmentData.h"

#include <vector>

namespace brevicue
{

/** The outcome of one calculation, in the standard shape (mainValue + details) or, for Perfect
    Fit, the strategy shape (subtitle + sections). */
struct CalculationResult
{
    struct Section
    {
        juce::String title;
        juce::String headline;
        juce::StringArray lines;
    };

    juce::String mainValue;
    juce::StringArray details;
    // A default-constructed result has the standard shape; a strategy result must set this flag.
    bool isPerfectFit = false;
    juce::String subtitle;
    std::vector<Section> sections;
};

// Comparing two vectors of sections needs an equality for the element type, so Section has its
// own.
bool operator== (const CalculationResult::Section& a, const CalculationResult::Section& b);
bool operator!= (const CalculationResult::Section& a, const CalculationResult::Section& b);
bool operator== (const CalculationResult& a, const CalculationResult& b);
bool operator!= (const CalculationResult& a, const CalculationResult& b);

/** Stateless calculator: one segment in, one result out. */
class CalculationEngine
{
public:
    CalculationResult calculate (const SegmentData& segment) const;
    double calculateDurationSeconds (const SegmentData& segment) const;
    juce::String formatTimeDifference (const SegmentData& segment) const;

    CalculationResult solveBarsBeats (double seconds, double tempoBpm, TimeSignature signature) const;
    CalculationResult solveTempo (double seconds, int bars, TimeSignature signature) const;
    CalculationResult solveDuration (int bars, double tempoBpm, TimeSignature signature,
                                     const FrameRateOption& rate) const;
    CalculationResult solvePerfectFit (double seconds, double tempoBpm, TimeSignature signature) const;

    // Takes the result by value and returns one, so the caller's object stays unchanged unless the
    // return value is assigned to it.
    CalculationResult applyMusicalMode (const SegmentData& segment, double seconds,
                                        CalculationResult result) const;
    juce::String getMusicalNotation (double fractionOfBeat, double tempoBpm,
                                     const FrameRateOption& rate) const;

    juce::String buildClipboardSummary (const std::vector<SegmentData>& segments) const;
};

} // namespace brevicue
