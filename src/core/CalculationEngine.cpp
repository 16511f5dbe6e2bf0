#include "CalculationEngine.h"

#include "NumberText.h"
#include "SupportedRange.h"
#include "Timecode.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace brevicue
{

bool operator== (const CalculationResult::Section& a, const CalculationResult::Section& b)
{
    return a.title == b.title && a.headline == b.headline && a.lines == b.lines;
}

bool operator!= (const CalculationResult::Section& a, const CalculationResult::Section& b)
{
    return ! (a == b);
}

bool operator== (const CalculationResult& a, const CalculationResult& b)
{
    return a.isPerfectFit == b.isPerfectFit && a.mainValue == b.mainValue && a.details == b.details &&
           a.subtitle == b.subtitle && a.sections == b.sections;
}

bool operator!= (const CalculationResult& a, const CalculationResult& b)
{
    return ! (a == b);
}

namespace
{
//==============================================================================
// Arithmetic that stays defined for every input.
//
// The model holds its inputs in the supported range (SupportedRange.h), but the solvers are also
// called with any segment, so they follow one rule throughout:
//  - a double that is not finite, whether an input or an intermediate that overflowed, counts
//    as 0;
//  - bar counts are ints because they enter integer products; floor, ceiling and rounding of a
//    double to a bar count saturate at the 32-bit range;
//  - integer products (bars x beats per bar) and the +1 steps between bar counts are carried in
//    64 bits: they cannot overflow, and wherever the 32-bit result fits it is the same;
//  - whole numbers that are only shown (rounded tempo, frames, whole beats) are rounded as
//    doubles and written in full, never converted to an int.
// Hence no conversion or integer step is undefined, and no text ever reads "nan" or "inf".

double finiteOrZero (double value) noexcept
{
    return std::isfinite (value) ? value : 0.0;
}

using numberText::saturateToInt;

int floorToInt (double value) noexcept
{
    return saturateToInt (std::floor (value));
}

int ceilToInt (double value) noexcept
{
    return saturateToInt (std::ceil (value));
}

/** Nearest integer, an exact half going away from zero (2.5 -> 3). */
int roundHalfAwayToInt (double value) noexcept
{
    return saturateToInt (std::round (value));
}

/** A beat is one count of the numerator; a numerator of 0 or less still makes a one-beat bar. */
int beatsPerBarOf (TimeSignature signature) noexcept
{
    return std::max (1, signature.numerator);
}

std::int64_t beatsInBars (std::int64_t bars, int beatsPerBar) noexcept
{
    // |bars| <= 2^31 and |beatsPerBar| < 2^31, so the product stays below 2^62.
    return bars * beatsPerBar;
}

//==============================================================================
// The a * b / c formulas below are evaluated left to right on purpose: 40.8 s at 100 BPM must give
// 67.99999999999999 beats, which is what separates the bars/beats and Perfect Fit readings.

double secondsToBeats (double seconds, double bpm) noexcept
{
    return finiteOrZero (seconds * bpm / 60.0);
}

/*  Whole beats. A length that is a whole number of beats must read as whole bars and beats in
    every mode, but its seconds come from frames over a rate that binary doubles cannot hold, so
    the beat total can land a hair either side of the whole number. A total within a millionth of a
    beat of a whole number is that whole number: far below anything a frame can show (a frame is
    at least 1/60 s, a millionth of a beat at most 1/60,000 s at the fastest supported tempo) and far
    above the rounding error of a double over the supported range (below 2^31 beats, where one
    unit in the last place is under 5e-7). Every reading of bars and beats takes its total from
    here, so the bars/beats result, Perfect Fit and musical mode agree. */
constexpr double wholeBeatTolerance = 1.0e-6;

double countedBeats (double seconds, double bpm) noexcept
{
    const auto beats = secondsToBeats (seconds, bpm);
    const auto wholeBeats = numberText::roundHalfEven (beats);
    return std::abs (beats - wholeBeats) <= wholeBeatTolerance ? wholeBeats : beats;
}

double beatsToSeconds (double beats, double bpm) noexcept
{
    if (bpm == 0.0)
        return 0.0;

    return finiteOrZero (beats * 60.0 / bpm);
}

juce::String withDecimals (double value, int decimals)
{
    return numberText::formatFixed (value, decimals);
}

using numberText::formatWhole;
using numberText::roundHalfEven;

const char* pluralOf (double count, const char* singular, const char* plural) noexcept
{
    return count == 1.0 ? singular : plural;
}

juce::String formatSeconds (double seconds, int decimals)
{
    return withDecimals (seconds, decimals) + " s";
}

juce::String timeSignatureText (TimeSignature signature)
{
    return juce::String (signature.numerator) + "/" + juce::String (signature.denominator);
}

/** The length of a shaped ending bar: whole beats when it is within a thousandth of one. */
juce::String formatAdjustedBarLength (double beats)
{
    const auto length = std::max (0.0, beats);
    const auto wholeBeats = std::round (length); // an exact half goes away from zero

    if (std::abs (length - wholeBeats) < 0.001)
        return formatWhole (wholeBeats) + pluralOf (wholeBeats, " beat", " beats");

    return withDecimals (length, 3) + " beats";
}

//==============================================================================
struct NoteValue
{
    double fraction;
    const char* label;
};

// Searched in this order; a beat counts as a quarter note whatever the denominator.
constexpr std::array<NoteValue, 4> noteValues { {
    { 0.75, "dotted 8th" },
    { 0.5, "8th" },
    { 0.25, "16th" },
    { 0.125, "32nd" },
} };

NoteValue largestNoteValueWithin (double fraction) noexcept
{
    for (const auto& note : noteValues)
        if (note.fraction <= fraction)
            return note;

    return { 0.0, "" };
}

/** How a bar count sits against the duration: whole bars and the beats left in the next one. */
struct BarSplit
{
    int bars = 0;
    double leftoverBeats = 0.0;
};

/** totalBeats comes from countedBeats, so a whole number of beats splits into whole bars. */
BarSplit splitIntoBars (double totalBeats, int beatsPerBar) noexcept
{
    const auto bars = floorToInt (totalBeats / beatsPerBar);
    return { bars, totalBeats - static_cast<double> (beatsInBars (bars, beatsPerBar)) };
}

//==============================================================================
// The summary is collected in a std::string: juce::String grows by exactly what is appended, which
// makes appending block by block quadratic for a long list of segments.
void appendText (std::string& out, const juce::String& text)
{
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void appendLines (std::string& out, const juce::StringArray& lines)
{
    for (int index = 0; index < lines.size(); ++index)
    {
        if (index > 0)
            out += '\n';

        appendText (out, lines[index]);
    }
}

void appendStandardBlock (std::string& out, const CalculationResult& result)
{
    out += "Result: ";
    appendText (out, result.mainValue);
    out += '\n';
    appendLines (out, result.details);
}

/** Ends with a line break, so a block after it is set off by two empty lines. */
void appendStrategyBlock (std::string& out, const CalculationResult& result)
{
    out += "Result: Perfect Fit\n";
    appendText (out, result.subtitle);
    out += '\n';

    for (const auto& section : result.sections)
    {
        appendText (out, section.title);
        out += ":\n";

        if (section.headline.isNotEmpty())
        {
            appendText (out, section.headline);
            out += '\n';
        }

        appendLines (out, section.lines);
        out += '\n';
    }
}
} // namespace

//==============================================================================
double CalculationEngine::calculateDurationSeconds (const SegmentData& segment) const
{
    const auto seconds = finiteOrZero (segment.resolvedDurationSeconds);
    return seconds > 0.0 ? seconds : 0.0;
}

juce::String CalculationEngine::formatTimeDifference (const SegmentData& segment) const
{
    return formatSeconds (segment.resolvedDurationSeconds, 3);
}

CalculationResult CalculationEngine::calculate (const SegmentData& segment) const
{
    const auto seconds = calculateDurationSeconds (segment);
    CalculationResult result;

    switch (segment.mode)
    {
        case CalcMode::barsBeats:
            result = solveBarsBeats (seconds, segment.tempoBpm, segment.timeSignature);
            break;
        case CalcMode::tempo:
            result = solveTempo (seconds, segment.bars, segment.timeSignature);
            break;
        case CalcMode::duration:
            result = solveDuration (segment.bars, segment.tempoBpm, segment.timeSignature,
                                    findFrameRate (segment.frameRateLabel));
            break;
        case CalcMode::perfectFit:
            result = solvePerfectFit (seconds, segment.tempoBpm, segment.timeSignature);
            break;
        default:
            break; // a stored value outside the four modes yields the empty result
    }

    if (segment.musicalMode)
        result = applyMusicalMode (segment, seconds, std::move (result));

    return result;
}

//==============================================================================
CalculationResult CalculationEngine::solveBarsBeats (double seconds, double tempoBpm,
                                                     TimeSignature signature) const
{
    seconds = finiteOrZero (seconds);
    const auto totalBeats = countedBeats (seconds, tempoBpm);
    const auto split = splitIntoBars (totalBeats, beatsPerBarOf (signature));

    CalculationResult result;
    result.mainValue << split.bars << " Bars + " << withDecimals (split.leftoverBeats, 2) << " Beats";
    result.details.add ("Total Beats: " + withDecimals (totalBeats, 2));
    result.details.add ("Duration: " + formatSeconds (seconds, 3));
    result.details.add ("Time Signature: " + timeSignatureText (signature));
    return result;
}

CalculationResult CalculationEngine::solveTempo (double seconds, int bars, TimeSignature signature) const
{
    CalculationResult result;

    if (! (finiteOrZero (seconds) > 0.0))
    {
        result.mainValue = "0 BPM";
        result.details.add ("Duration is zero");
        return result;
    }

    const auto totalBeats = beatsInBars (bars, beatsPerBarOf (signature));
    const auto bpm = finiteOrZero (static_cast<double> (totalBeats) * 60.0 / seconds);

    result.mainValue = withDecimals (bpm, 3) + " BPM";
    result.details.add ("Exact BPM: " + withDecimals (bpm, 4));
    result.details.add ("Rounded: " + formatWhole (roundHalfEven (bpm)) + " BPM");
    return result;
}

CalculationResult CalculationEngine::solveDuration (int bars, double tempoBpm, TimeSignature signature,
                                                    const FrameRateOption& rate) const
{
    const auto totalBeats = beatsInBars (bars, beatsPerBarOf (signature));
    // Many bars at a slow tempo outlast the supported time: the length is held at its end, as
    // its timecode is.
    const auto seconds =
        std::min (supportedRange::maxSeconds,
                  beatsToSeconds (static_cast<double> (totalBeats), finiteOrZero (tempoBpm)));

    CalculationResult result;
    result.mainValue = Timecode::fromSeconds (seconds, rate);
    result.details.add ("Seconds: " + formatSeconds (seconds, 3));
    result.details.add ("Total Beats: " + juce::String (totalBeats));
    result.details.add ("At " + rate.label + " FPS");
    return result;
}

//==============================================================================
CalculationResult CalculationEngine::solvePerfectFit (double seconds, double tempoBpm,
                                                      TimeSignature signature) const
{
    seconds = finiteOrZero (seconds);
    tempoBpm = finiteOrZero (tempoBpm);

    const auto totalBeats = countedBeats (seconds, tempoBpm);
    const auto beatsPerBar = beatsPerBarOf (signature);
    const auto exactBars = totalBeats / beatsPerBar;

    // Keep the tempo: the same split as the bars/beats result.
    const auto fullBars = std::max (0, splitIntoBars (totalBeats, beatsPerBar).bars);
    const auto leftover =
        std::max (0.0, totalBeats - static_cast<double> (beatsInBars (fullBars, beatsPerBar)));

    // Change the tempo: three distinct bar counts of at least one bar. 64 bits leave room for the
    // +1 steps above a saturated count.
    const std::int64_t nearest = std::max (1, roundHalfAwayToInt (exactBars));
    std::int64_t slower = std::max (1, floorToInt (exactBars));
    std::int64_t faster = std::max (1, ceilToInt (exactBars));

    if (slower == nearest)
        slower = std::max<std::int64_t> (1, nearest - 1);

    if (faster == nearest)
        faster = nearest + 1;

    if (slower == faster)
        faster = slower + 1;

    const auto tempoFor = [seconds, beatsPerBar] (std::int64_t bars)
    {
        if (! (seconds > 0.0))
            return 0.0;

        return finiteOrZero (static_cast<double> (beatsInBars (bars, beatsPerBar)) * 60.0 / seconds);
    };

    const auto barsAtTempo = [&tempoFor] (std::int64_t bars)
    { return juce::String (bars) + " bars at " + withDecimals (tempoFor (bars), 3) + " BPM"; };

    CalculationResult result;
    result.mainValue = "Perfect Fit";
    result.isPerfectFit = true;
    result.subtitle << "Target " << formatSeconds (seconds, 3) << "  |  Current Tempo "
                    << withDecimals (tempoBpm, 3) << " BPM  |  " << timeSignatureText (signature);

    CalculationResult::Section keepTempo;
    keepTempo.title = "Keep Tempo";

    if (leftover < 0.001)
    {
        keepTempo.headline << fullBars << " full bars at the current tempo";
        keepTempo.lines.add ("No ending bar adjustment needed");
    }
    else
    {
        keepTempo.headline << fullBars << " full bars + a shaped ending bar";
        keepTempo.lines.add ("Ending bar: " + formatAdjustedBarLength (leftover));
    }

    CalculationResult::Section tempoOptions;
    tempoOptions.title = "Tempo Options";
    tempoOptions.headline = barsAtTempo (nearest);
    tempoOptions.lines.add ("Slower: " + barsAtTempo (slower));
    tempoOptions.lines.add ("Faster: " + barsAtTempo (faster));

    result.sections.reserve (2);
    result.sections.push_back (std::move (keepTempo));
    result.sections.push_back (std::move (tempoOptions));
    return result;
}

//==============================================================================
CalculationResult CalculationEngine::applyMusicalMode (const SegmentData& segment, double seconds,
                                                       CalculationResult result) const
{
    const auto rewritesBarsBeats = segment.mode == CalcMode::barsBeats;
    const auto rewritesEndingBar =
        segment.mode == CalcMode::perfectFit && result.isPerfectFit && ! result.sections.empty();

    if (! rewritesBarsBeats && ! rewritesEndingBar)
        return result;

    const auto tempoBpm = finiteOrZero (segment.tempoBpm);
    const auto totalBeats = countedBeats (finiteOrZero (seconds), tempoBpm);
    const auto split = splitIntoBars (totalBeats, beatsPerBarOf (segment.timeSignature));
    const auto wholeBeats = std::floor (split.leftoverBeats);
    const auto fraction = split.leftoverBeats - wholeBeats;
    const auto notation = getMusicalNotation (fraction, tempoBpm, findFrameRate (segment.frameRateLabel));

    if (rewritesBarsBeats)
    {
        juce::String headline;
        headline << split.bars << " Bars + " << formatWhole (wholeBeats)
                 << pluralOf (wholeBeats, " Beat", " Beats");

        if (notation.isNotEmpty())
            headline << " " << notation;

        result.mainValue = std::move (headline);
        return result;
    }

    auto& firstCardLines = result.sections.front().lines;

    if (! firstCardLines.isEmpty() && firstCardLines[0].startsWith ("Ending bar:"))
    {
        juce::String endingBar;
        endingBar << "Ending bar: " << formatWhole (wholeBeats) << pluralOf (wholeBeats, " beat", " beats");

        if (notation.isNotEmpty())
            endingBar << " " << notation;

        firstCardLines.set (0, endingBar);
    }

    return result;
}

juce::String CalculationEngine::getMusicalNotation (double fractionOfBeat, double tempoBpm,
                                                    const FrameRateOption& rate) const
{
    fractionOfBeat = finiteOrZero (fractionOfBeat);

    if (fractionOfBeat < 0.001)
        return {};

    const auto note = largestNoteValueWithin (fractionOfBeat);
    const auto restSeconds = beatsToSeconds (fractionOfBeat - note.fraction, finiteOrZero (tempoBpm));

    juce::String text;

    if (note.fraction > 0.0)
        text << "+ " << note.label;

    if (restSeconds > 0.001)
    {
        const auto frames = roundHalfEven (finiteOrZero (restSeconds * rate.fps));

        if (text.isNotEmpty())
            text << " ";

        text << "+ " << withDecimals (restSeconds, 3) << "s (approx " << formatWhole (frames)
             << pluralOf (frames, " frame)", " frames)");
    }

    return text;
}

//==============================================================================
juce::String CalculationEngine::buildClipboardSummary (const std::vector<SegmentData>& segments) const
{
    std::string text;

    for (size_t index = 0; index < segments.size(); ++index)
    {
        const auto& segment = segments[index];
        const auto result = calculate (segment);

        if (index > 0)
            text += "\n\n";

        text += "--- ";
        appendText (text, segment.name);
        text += " ---\n";

        if (result.isPerfectFit)
            appendStrategyBlock (text, result);
        else
            appendStandardBlock (text, result);
    }

    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

} // namespace brevicue
