#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brevicue
{

/** The bounds of the part of `area` a paint's clip reaches; empty where it reaches none.

    Once the context is scaled, the framework answers "does the clip reach this rectangle" from the
    clip's bounds alone, so a clip of a few small regions far apart seems to reach everything
    between them; it does cut the clip to a rectangle exactly, at any scale, and that is what this
    asks. */
juce::Rectangle<int> findClipReach (juce::Graphics& g, juce::Rectangle<int> area);

/** Whether a paint's clip reaches any part of `area`, exactly at any scale. */
bool clipReaches (juce::Graphics& g, juce::Rectangle<int> area);

/** The arrangement's glyphs that may leave ink where the paint's clip reaches; the others are
    ones the clip would remove entirely. */
juce::GlyphArrangement keepGlyphsWhereClipReaches (juce::Graphics& g, juce::GlyphArrangement glyphs);

/** Draws the arrangement's glyphs that may leave ink where the paint's clip reaches, and no others.

    The framework copies and clips every glyph it is given, however far from the clip it lies, so a
    line drawn again for a few changed characters costs as much as the whole line. The pixels are
    the same. */
void drawGlyphsWhereClipReaches (juce::Graphics& g, juce::GlyphArrangement glyphs);

/** `juce::Graphics::drawText`, drawing only the glyphs the clip reaches. */
void drawTextWhereClipReaches (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                               juce::Justification justification, bool useEllipsesIfTooBig);

/** `juce::Graphics::drawFittedText`, drawing only the glyphs the clip reaches. */
void drawFittedTextWhereClipReaches (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                     juce::Justification justification, int maximumNumberOfLines);

} // namespace brevicue
