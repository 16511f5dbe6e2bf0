#include "MainScreenBackdrop.h"

#include "Theme.h"

namespace brevicue
{

namespace
{
void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour top, juce::Colour bottom,
                       juce::Colour outline, float cornerRadius)
{
    theme::drawPanel (g, area.toFloat(), top, bottom, outline, cornerRadius, 1.0f);
}

juce::ColourGradient backgroundGradient (juce::Rectangle<int> bounds)
{
    return theme::verticalGradient (bounds.toFloat(), theme::backgroundMid, theme::background);
}

/** A faint green glow from the top-left corner. */
juce::ColourGradient glowGradient()
{
    return juce::ColourGradient (theme::accent.withAlpha (0.16f), 140.0f, 0.0f,
                                 juce::Colours::transparentBlack, 380.0f, 260.0f, true);
}

const juce::Rectangle<float> glowEllipse { -50.0f, -90.0f, 520.0f, 360.0f };

/** A sheen over the upper part. */
juce::ColourGradient sheenGradient()
{
    return juce::ColourGradient (juce::Colours::white.withAlpha (0.035f), 0.0f, 0.0f,
                                 juce::Colours::transparentBlack, 0.0f, 240.0f, false);
}

/** Fills the rows [firstRow, endRow) across `width` pixels, each row in the colour of the same row
    of a one-pixel-wide column, with one rectangle per run of equal rows. */
void fillRowsFromColumn (juce::Graphics& g, const juce::Image& column, int width, int firstRow, int endRow)
{
    const juce::Image::BitmapData pixels (column, juce::Image::BitmapData::readOnly);

    for (int row = firstRow; row < endRow;)
    {
        const auto colour = pixels.getPixelColour (0, row);
        auto runEnd = row + 1;

        while (runEnd < endRow && pixels.getPixelColour (0, runEnd) == colour)
            ++runEnd;

        g.setColour (colour);
        g.fillRect (0, row, width, runEnd - row);
        row = runEnd;
    }
}
} // namespace

void paintBackdropLayers (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setGradientFill (backgroundGradient (bounds));
    g.fillAll();
    g.setGradientFill (glowGradient());
    g.fillEllipse (glowEllipse);
    g.setGradientFill (sheenGradient());
    g.fillRect (bounds);
}

/*  Blending two full-size gradients into every pixel is costly, and both gradients are vertical, so
    outside the glow every row is one colour. Those colours are drawn once into a one-pixel column
    with the same gradients and then filled as plain rows; only the glow's rectangle is drawn layer
    by layer. With a scaled context (high-density displays) one row here covers several device rows
    that the gradients would tell apart, so that case draws the layers. */
void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    if (bounds.isEmpty() || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        paintBackdropLayers (g, bounds);
        return;
    }

    juce::Image background (juce::Image::ARGB, 1, bounds.getHeight(), false);
    {
        juce::Graphics column (background);
        column.setGradientFill (backgroundGradient (bounds));
        column.fillAll();
    }

    auto withSheen = background.createCopy();
    {
        juce::Graphics column (withSheen);
        column.setGradientFill (sheenGradient());
        column.fillRect (bounds);
    }

    fillRowsFromColumn (g, withSheen, bounds.getWidth(), 0, bounds.getHeight());

    const auto glowArea = glowEllipse.getSmallestIntegerContainer().getIntersection (bounds);
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (glowArea);
    fillRowsFromColumn (g, background, glowArea.getRight(), glowArea.getY(), glowArea.getBottom());
    g.setGradientFill (glowGradient());
    g.fillEllipse (glowEllipse);
    g.setGradientFill (sheenGradient());
    g.fillRect (bounds);
}

void paintMainScreenPanels (juce::Graphics& g, const detail::MainScreenPanels& panels)
{
    drawSectionPanel (g, panels.header, theme::backgroundLift.withAlpha (0.96f),
                      theme::card.withAlpha (0.94f), theme::border.withAlpha (0.85f), 13.0f);
    drawSectionPanel (g, panels.leftColumn, theme::card.withAlpha (0.84f),
                      theme::backgroundLift.withAlpha (0.92f), theme::border.withAlpha (0.72f), 13.0f);
    drawSectionPanel (g, panels.timecodeSection, theme::card.withAlpha (0.48f),
                      theme::backgroundLift.withAlpha (0.6f), theme::borderSoft.withAlpha (0.42f), 11.0f);
    drawSectionPanel (g, panels.modeSection, theme::card.withAlpha (0.4f),
                      theme::backgroundLift.withAlpha (0.58f), theme::borderSoft.withAlpha (0.38f), 11.0f);
    drawSectionPanel (g, panels.musicSection, theme::cardElevated.withAlpha (0.66f),
                      theme::backgroundLift.withAlpha (0.78f), theme::border.withAlpha (0.48f), 13.0f);

    g.setColour (theme::borderSoft.withAlpha (0.55f));
    g.drawLine (panels.footerRule, 1.0f);

    g.setGradientFill (theme::verticalGradient (panels.headerAccent, theme::accentGlow.withAlpha (0.55f),
                                                theme::accent.withAlpha (0.08f)));
    g.fillRoundedRectangle (panels.headerAccent, 1.5f);
}

} // namespace brevicue
