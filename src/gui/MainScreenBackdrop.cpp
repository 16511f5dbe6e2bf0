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
    outside the glow every device row is one colour. Those colours are drawn once into a column one
    device pixel wide with the same gradients and then filled as plain rows; only the glow's
    rectangle is drawn layer by layer. On a high-density display the column has a row per device
    row and the rows are filled in device pixels; that needs a whole-number scale whose inverse is
    exact (1 or 2), other scales draw the layers. */
void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (bounds.isEmpty() || (scale != 1.0f && scale != 2.0f))
    {
        paintBackdropLayers (g, bounds);
        return;
    }

    const auto deviceRows = [scale] (int logical) { return logical * static_cast<int> (scale); };
    const auto toDevicePixels = juce::AffineTransform::scale (1.0f / scale);

    juce::Image background (juce::Image::ARGB, 1, deviceRows (bounds.getHeight()), false);
    {
        juce::Graphics column (background);
        column.addTransform (juce::AffineTransform::scale (scale));
        column.setGradientFill (backgroundGradient (bounds));
        column.fillAll();
    }

    auto withSheen = background.createCopy();
    {
        juce::Graphics column (withSheen);
        column.addTransform (juce::AffineTransform::scale (scale));
        column.setGradientFill (sheenGradient());
        column.fillRect (bounds);
    }

    {
        juce::Graphics::ScopedSaveState inDevicePixels (g);
        g.addTransform (toDevicePixels);
        fillRowsFromColumn (g, withSheen, deviceRows (bounds.getWidth()), 0, deviceRows (bounds.getHeight()));
    }

    const auto glowArea = glowEllipse.getSmallestIntegerContainer().getIntersection (bounds);
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (glowArea);
    {
        juce::Graphics::ScopedSaveState inDevicePixels (g);
        g.addTransform (toDevicePixels);
        fillRowsFromColumn (g, background, deviceRows (glowArea.getRight()), deviceRows (glowArea.getY()),
                            deviceRows (glowArea.getBottom()));
    }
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
