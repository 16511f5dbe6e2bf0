#pragma once

#include "Rational.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace brevicue
{

/** Frame clicks and feet+frames, the film scoring notations of tempo and length. A click "a-b" is
    a + b/8 frames per beat (b in eighths of a frame, 0-7) at a click rate c frames per second:
    BPM = 60 c / (a + b/8). */
struct FrameClick
{
    int frames = 0;         // a
    int eighths = 0;        // b
    Rational framesPerBeat; // the exact frames per beat of the tempo it was made from

    juce::String text() const { return juce::String (frames) + "-" + juce::String (eighths); }
    Rational clickFramesPerBeat() const { return Rational (frames) + Rational (eighths, 8); }
};

namespace FilmNotation
{
/** Reads "12-2" or "12/2"; eighths above 7 are an error. Gives frames per beat. */
std::optional<Rational> parseClick (const juce::String& text, juce::String& error);

Rational clickToBpm (const Rational& framesPerBeat, const Rational& clickFps);

/** The nearest click of a tempo: eighths = round-half-even (480 c / BPM). */
FrameClick bpmToClick (const Rational& bpm, const Rational& clickFps);

constexpr int framesPerFoot35mm = 16;
constexpr int framesPerFoot16mm = 40;

/** Film frames as "F+FF" or "F+FF.hh" (hundredths, cut not rounded, only when not whole). */
juce::String formatFeet (const Rational& filmFrames, int framesPerFoot);

/** Reads "F+FF" or "F+FF.hh"; frames must stay below a foot. Gives film frames. */
std::optional<Rational> parseFeet (const juce::String& text, int framesPerFoot, juce::String& error);
} // namespace FilmNotation

} // namespace brevicue
