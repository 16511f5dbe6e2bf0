/*
 * Converts between film scoring text and exact rationals: clicks to frames per beat and tempo, and
 * feet+frames to film frames and back. Parsers check the form before reading any number, and
 * return nothing with a message in error on bad input. Rounding happens only when a click or a
 * text is made.
 */
#include "FilmNotation.h"

namespace brevicue::FilmNotation
{
namespace
{
bool isWholeNumberText (const juce::String& text, int maxLength)
{
    return text.isNotEmpty() && text.length() <= maxLength && text.containsOnly ("0123456789");
}
} // namespace

std::optional<Rational> parseClick (const juce::String& text, juce::String& error)
{
    // A missing separator gives -1 and a leading one gives 0; both fail the test below. `12-2`
    // splits into 12 and 2, which is 49/4 frames per beat.
    const auto separator = text.indexOfAnyOf ("-/");
    const auto whole = text.substring (0, separator);
    const auto eighths = text.substring (separator + 1);
    if (separator <= 0 || ! isWholeNumberText (whole, 4) || ! isWholeNumberText (eighths, 2))
    {
        error = "not a frame click (write 12-2 or 12/2)";
        return std::nullopt;
    }
    if (eighths.getIntValue() > 7)
    {
        error = "eighths " + eighths + " > 7";
        return std::nullopt;
    }
    const auto framesPerBeat = Rational (whole.getIntValue()) + Rational (eighths.getIntValue(), 8);
    if (framesPerBeat.isZero())
    {
        error = "a click of zero frames";
        return std::nullopt;
    }
    return framesPerBeat;
}

Rational clickToBpm (const Rational& framesPerBeat, const Rational& clickFps)
{
    // The divisor must not be zero, which parseClick ensures for its results. At 24 frames per
    // second, 49/4 gives 5760/49, about 117.55 BPM.
    return Rational (60) * clickFps / framesPerBeat;
}

FrameClick bpmToClick (const Rational& bpm, const Rational& clickFps)
{
    FrameClick click;
    click.framesPerBeat = Rational (60) * clickFps / bpm;
    // Rounding the total in eighths before splitting lets a carry reach the frames: 11.95 frames
    // is 95.6 eighths, rounded to 96, giving 12-0 and not 11-8.
    const auto eighths = (click.framesPerBeat * Rational (8)).roundHalfEven();
    click.frames = static_cast<int> (eighths / 8);
    click.eighths = static_cast<int> (eighths % 8);
    return click;
}

juce::String formatFeet (const Rational& filmFrames, int framesPerFoot)
{
    const auto whole = filmFrames.floor();
    // With 16 frames per foot, 252.25 frames gives 15 feet and 12 frames, written `15+12.25`.
    const auto feet = whole / framesPerFoot;
    const auto frames = whole % framesPerFoot;
    auto text = Rational::integerText (feet) + "+" + Rational::integerText (frames).paddedLeft ('0', 2);
    if (! filmFrames.isInteger())
    {
        const auto hundredths = (filmFrames.fractionalPart() * Rational (100)).floor();
        text << "." << Rational::integerText (hundredths).paddedLeft ('0', 2);
    }
    return text;
}

std::optional<Rational> parseFeet (const juce::String& text, int framesPerFoot, juce::String& error)
{
    const auto feet = text.upToFirstOccurrenceOf ("+", false, false);
    auto frames = text.fromFirstOccurrenceOf ("+", false, false);
    juce::String hundredths;
    if (frames.containsChar ('.'))
    {
        hundredths = frames.fromFirstOccurrenceOf (".", false, false);
        frames = frames.upToFirstOccurrenceOf (".", false, false);
    }
    // Frames and hundredths need exactly two digits, so `15+3` and `15+12.5` are rejected rather
    // than read ambiguously.
    if (! text.containsChar ('+') || ! isWholeNumberText (feet, 9) || frames.length() != 2 ||
        ! isWholeNumberText (frames, 2) ||
        (text.containsChar ('.') && (hundredths.length() != 2 || ! isWholeNumberText (hundredths, 2))))
    {
        error = "not feet+frames (write 15+12 or 15+12.25)";
        return std::nullopt;
    }
    if (frames.getIntValue() >= framesPerFoot)
    {
        error = "frames " + frames + " >= " + juce::String (framesPerFoot) + " per foot";
        return std::nullopt;
    }
    // Without a decimal part hundredths is an empty string, which reads as 0 and adds nothing.
    return Rational (feet.getLargeIntValue()) * Rational (framesPerFoot) + Rational (frames.getIntValue()) +
           Rational (hundredths.getIntValue(), 100);
}

} // namespace brevicue::FilmNotation
