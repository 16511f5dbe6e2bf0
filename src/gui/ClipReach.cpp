#include "ClipReach.h"

namespace brevicue
{

namespace
{
/** Where a glyph may leave ink: its box from ascent to descent, widened by the font's height
    across and half of it up and down for strokes that reach past their advance or their line
    (slanted faces, tails, accents). */
juce::Rectangle<float> findInkReach (const juce::PositionedGlyph& glyph)
{
    const auto box = glyph.getBounds();
    return box.expanded (box.getHeight(), box.getHeight() * 0.5f);
}
} // namespace

juce::Rectangle<int> findClipReach (juce::Graphics& g, juce::Rectangle<int> area)
{
    const juce::Graphics::ScopedSaveState probe (g);
    return ! area.isEmpty() && g.reduceClipRegion (area) ? g.getClipBounds() : juce::Rectangle<int>();
}

bool clipReaches (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The bounds answer "no" exactly; only their "yes" needs the closer look.
    return g.clipRegionIntersects (area) && ! findClipReach (g, area).isEmpty();
}

juce::GlyphArrangement keepGlyphsWhereClipReaches (juce::Graphics& g, juce::GlyphArrangement glyphs)
{
    juce::Rectangle<float> ink;
    for (int index = 0; index < glyphs.getNumGlyphs(); ++index)
        ink = ink.getUnion (findInkReach (glyphs.getGlyph (index)));

    const auto reach = findClipReach (g, ink.getSmallestIntegerContainer()).toFloat();
    if (reach.isEmpty())
        return {};

    for (int index = glyphs.getNumGlyphs(); --index >= 0;)
        if (! findInkReach (glyphs.getGlyph (index)).intersects (reach))
            glyphs.removeRangeOfGlyphs (index, 1);

    return glyphs;
}

void drawGlyphsWhereClipReaches (juce::Graphics& g, juce::GlyphArrangement glyphs)
{
    keepGlyphsWhereClipReaches (g, std::move (glyphs)).draw (g);
}

void drawTextWhereClipReaches (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                               juce::Justification justification, bool useEllipsesIfTooBig)
{
    if (text.isEmpty())
        return;

    // Laid out as the framework lays out its own drawText.
    const auto box = area.toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f, box.getWidth(), useEllipsesIfTooBig);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                          justification);
    drawGlyphsWhereClipReaches (g, std::move (glyphs));
}

void drawFittedTextWhereClipReaches (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                     juce::Justification justification, int maximumNumberOfLines)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    // Laid out as the framework lays out its own drawFittedText, with its default narrowest scale.
    const auto box = area.toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                          justification, maximumNumberOfLines, 0.0f);
    drawGlyphsWhereClipReaches (g, std::move (glyphs));
}

} // namespace brevicue
