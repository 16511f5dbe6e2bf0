// The main screen draws its background, glow and sheen by a faster road than layering the three
// gradients; these tests hold it to the same pixels as the layers, panels and all.

#include "MainScreenBackdrop.h"
#include "MainComponent.h"
#include "MainComponentTestAccess.h"
#include "MainScreenLayout.h"
#include "Theme.h"

#include <gtest/gtest.h>

namespace theme = brevicue::theme;

namespace
{
// Converts the integer layout rectangle and fixes the last argument at 1.0f, which is the same for
// all the panels below.
void drawPanel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour top, juce::Colour bottom,
                juce::Colour outline, float radius)
{
    theme::drawPanel (g, area.toFloat(), top, bottom, outline, radius, 1.0f);
}

/** The main component's own drawing, step by step as the screen is specified. */
void paintReference (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    // The order of the steps is part of the specification: the later layers are translucent and
    // blend with what is beneath them, so swapping two of them changes the pixels.
    g.setGradientFill (theme::verticalGradient (bounds.toFloat(), theme::backgroundMid, theme::background));
    g.fillAll();
    // A radial gradient centred at (140, 0) that has faded out at the distance of (380, 260),
    // about 354 pixels. The ellipse it fills reaches to x = -50 + 520 = 470 and y = -90 + 360 =
    // 270.
    g.setGradientFill (juce::ColourGradient (theme::accent.withAlpha (0.16f), 140.0f, 0.0f,
                                             juce::Colours::transparentBlack, 380.0f, 260.0f, true));
    g.fillEllipse (-50.0f, -90.0f, 520.0f, 360.0f);
    // Fades from 3.5 % white at the top to nothing at y = 240. Below that the gradient stays
    // transparent, so filling the whole bounds adds nothing there.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.035f), 0.0f, 0.0f,
                                             juce::Colours::transparentBlack, 0.0f, 240.0f, false));
    g.fillRect (bounds);

    // Takes the rectangles from the same layout code that the screen uses, so the comparison is
    // about how the panels are drawn and not about where they lie.
    const auto panels = brevicue::detail::computeMainScreenPanels (bounds);
    drawPanel (g, panels.header, theme::backgroundLift.withAlpha (0.96f), theme::card.withAlpha (0.94f),
               theme::border.withAlpha (0.85f), 13.0f);
    drawPanel (g, panels.leftColumn, theme::card.withAlpha (0.84f), theme::backgroundLift.withAlpha (0.92f),
               theme::border.withAlpha (0.72f), 13.0f);
    drawPanel (g, panels.timecodeSection, theme::card.withAlpha (0.48f),
               theme::backgroundLift.withAlpha (0.6f), theme::borderSoft.withAlpha (0.42f), 11.0f);
    drawPanel (g, panels.modeSection, theme::card.withAlpha (0.4f), theme::backgroundLift.withAlpha (0.58f),
               theme::borderSoft.withAlpha (0.38f), 11.0f);
    drawPanel (g, panels.musicSection, theme::cardElevated.withAlpha (0.66f),
               theme::backgroundLift.withAlpha (0.78f), theme::border.withAlpha (0.48f), 13.0f);
    g.setColour (theme::borderSoft.withAlpha (0.55f));
    g.drawLine (panels.footerRule, 1.0f);
    // Drawn after the header panel, because it lies on top of it.
    g.setGradientFill (theme::verticalGradient (panels.headerAccent, theme::accentGlow.withAlpha (0.55f),
                                                theme::accent.withAlpha (0.08f)));
    g.fillRoundedRectangle (panels.headerAccent, 1.5f);
}

/** Number of pixels that differ between two images of the same size. */
int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    // Both images are indexed with the first one's width and height, so the caller must pass
    // images of equal size.
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    int different = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                ++different;

    return different;
}

// Width and height are the component's size; the image is larger by the scale factor. At 1.5, a
// 1280 x 860 screen is painted into 1920 x 1290 pixels.
struct BackdropCase
{
    int width;
    int height;
    juce::Image::PixelFormat format;
    float scale;
};
} // namespace

class MainScreenBackdrop : public ::testing::TestWithParam<BackdropCase>
{
};

TEST_P (MainScreenBackdrop, PaintsTheSamePixelsAsTheLayeredGradients)
{
    const auto param = GetParam();
    brevicue::MainComponent component;
    component.setSize (param.width, param.height);
    // The result box's surface and the enabled fields' backgrounds are kept with the backdrop too;
    // the whole-screen pixel tests hold them to the widgets' own drawing. Here: the backdrop and
    // the panels alone.
    brevicue::MainComponentTestAccess access (component);
    // The reference draws none of these surfaces, so any left switched on would be counted as
    // differing pixels.
    access.resultBox().setSurfaceDrawnBehind (false);
    for (auto* field : { &access.startEditor(), &access.endEditor(), &access.durationEditor(),
                         &access.numeratorEditor(), &access.tempoEditor(), &access.barsEditor() })
        field->setBackgroundDrawnBehind (false);

    const auto imageWidth = juce::roundToInt (static_cast<float> (param.width) * param.scale);
    const auto imageHeight = juce::roundToInt (static_cast<float> (param.height) * param.scale);
    // Both images start out cleared, so a pixel that neither road touches compares equal.
    juce::Image painted (param.format, imageWidth, imageHeight, true);
    juce::Image reference (param.format, imageWidth, imageHeight, true);
    {
        // The inner scope ends the graphics context before the pixels are read.
        juce::Graphics g (painted);
        g.addTransform (juce::AffineTransform::scale (param.scale));
        // Calls the component's own paint directly, which leaves out its child components; the
        // reference does not draw them either.
        component.paint (g);
    }
    {
        juce::Graphics g (reference);
        g.addTransform (juce::AffineTransform::scale (param.scale));
        paintReference (g, component.getLocalBounds());
    }

    // No tolerance: a single pixel off by one colour step fails.
    EXPECT_EQ (countDifferentPixels (painted, reference), 0);
}

INSTANTIATE_TEST_SUITE_P (SizesFormatsAndScales, MainScreenBackdrop,
                          ::testing::Values (BackdropCase { 1280, 860, juce::Image::ARGB, 1.0f },
                                             BackdropCase { 1280, 860, juce::Image::RGB, 1.0f },
                                             BackdropCase { 1100, 500, juce::Image::ARGB, 1.0f },
                                             BackdropCase { 1800, 1600, juce::Image::ARGB, 1.0f },
                                             BackdropCase { 1280, 860, juce::Image::ARGB, 2.0f },
                                             BackdropCase { 1100, 860, juce::Image::RGB, 2.0f },
                                             BackdropCase { 1280, 860, juce::Image::ARGB, 1.5f }));

// Compares the two backdrop functions directly, without a component or panels. The glow ends at x
// = 470 and y = 270, so 470 x 270 just holds its visible part and 471 x 271 adds one row and one
// column beyond it. The parameterised cases are reported under their instantiation's prefix, so
// this plain test can share the suite name.
TEST (MainScreenBackdrop, TheRowByRowRoadMatchesTheLayersAtSizesAroundTheGlow)
{
    // Smaller than the glow's rectangle, cutting through it, just past it, and one pixel.
    for (const auto size :
         { juce::Point<int> (1, 1), juce::Point<int> (200, 100), juce::Point<int> (470, 270),
           juce::Point<int> (471, 271), juce::Point<int> (640, 300) })
    {
        const juce::Rectangle<int> bounds (size.x, size.y);
        juce::Image painted (juce::Image::ARGB, size.x, size.y, true);
        juce::Image reference (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (painted);
            brevicue::paintBackdrop (g, bounds);
        }
        {
            juce::Graphics g (reference);
            brevicue::paintBackdropLayers (g, bounds);
        }

        EXPECT_EQ (countDifferentPixels (painted, reference), 0) << size.x << " x " << size.y;
    }
}
