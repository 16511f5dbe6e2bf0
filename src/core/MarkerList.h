#pragma once

#include "MarkerText.h"
#include "Rational.h"
#include "TimeBase.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brevicue
{

/** One hit point read from a file. */
struct Marker
{
    juce::String name, comment;
    Rational seconds;        ///< exact, from 00:00:00:00
    juce::String sourceText; ///< the time as the file wrote it
    int line = 0;            ///< where the marker starts in the file (1-based)
    std::optional<Rational> weight, toleranceFrames;
    juce::String grid;
};

/** The formats a marker file can have. */
enum class MarkerFormat
{
    automatic,
    csv,      ///< delimited or plain text
    protools, ///< a sequencer's session information exported as text
    edl,      ///< CMX3600 edit decision list
    brevicue  ///< this program's own CSV export
};

std::optional<MarkerFormat> parseMarkerFormat (const juce::String& name);
juce::String describeMarkerFormat (MarkerFormat format);

/** Which hits an edit decision list gives. */
enum class EdlHits
{
    automatic, ///< locator comments when there are any, else cuts
    cuts,
    locators
};

std::optional<EdlHits> parseEdlHits (const juce::String& name);

struct MarkerDiagnostic
{
    enum class Severity
    {
        warning,
        error
    };

    Severity severity = Severity::error;
    int line = 0; ///< 0 when the message is about the whole file
    juce::String message;

    /** "file:line: message", or "file: message" without a line. */
    juce::String toString (const juce::String& sourceName) const;
};

/** What an import read: the markers sorted by time, what the file states about rate, start and
    meter, and everything worth telling the user. */
struct MarkerList
{
    juce::String sourceName; ///< the file name used in diagnostics ("-" for standard input)
    MarkerFormat format = MarkerFormat::csv;
    TextEncoding encoding = TextEncoding::utf8;

    std::optional<juce::String> rateLabel; ///< stated by the file, or given
    std::optional<TimecodeClock> clock;    ///< the clock the file's labels were read with
    std::optional<Rational> startSeconds;  ///< stated by the file (session start, chain start, first cut)
    juce::String startLabel;               ///< the start as a label, when there is one
    std::optional<int> meterNumerator, meterDenominator;
    std::optional<Rational> tempoBpm;

    std::vector<Marker> markers;
    std::vector<MarkerDiagnostic> diagnostics;
    bool needsRate = false; ///< labels were found but no rate is known: the caller must pass one

    void warn (int line, const juce::String& message);
    void fail (int line, const juce::String& message);

    bool hasErrors() const;
    juce::StringArray diagnosticLines() const;

    /** Stable sort by time; equal times are kept, with a warning each. */
    void sortByTime();
};

} // namespace brevicue
