/*
 * Tests the look of the application: the palette, the drawing helpers, the fonts, the
 * look-and-feel that ties them together, and JUCE's own widgets once themed. Values such as
 * colours, font heights and rectangles are compared directly, while drawing is checked by painting
 * into an image and reading its pixels. Most look-and-feel tests share a fixture whose
 * look-and-feel carries the embedded typefaces; two build a plain one to see what happens when
 * faces are absent. The tests that draw text or whole widgets first create a PanelSnapshotWriter,
 * because it installs the faces that fonts then resolve to.
 */
#include "Theme.h"
#include "MainComponentTestAccess.h"
#include "PanelTestSupport.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace brevicue
{
namespace
{

// Sets a theme colour beside the channel values it must have, written out as plain numbers so that
// the expectation does not depend on the theme's own constants.
struct PaletteEntry
{
    const char* name;
    juce::Colour colour;
    juce::uint8 red, green, blue, alpha;
};

TEST (ThemePalette, EveryColourHasItsComponentsAndOnlyTheShadowIsTranslucent)
{
    const PaletteEntry palette[] {
        { "background", theme::background, 11, 15, 17, 255 },
        { "backgroundMid", theme::backgroundMid, 17, 22, 24, 255 },
        { "backgroundLift", theme::backgroundLift, 22, 29, 31, 255 },
        { "card", theme::card, 20, 27, 29, 255 },
        { "cardElevated", theme::cardElevated, 25, 33, 35, 255 },
        { "input", theme::input, 15, 21, 22, 255 },
        { "accent", theme::accent, 27, 90, 67, 255 },
        { "accentStrong", theme::accentStrong, 36, 115, 85, 255 },
        { "accentGlow", theme::accentGlow, 58, 140, 108, 255 },
        { "standalone", theme::standalone, 79, 66, 99, 255 },
        { "standaloneStrong", theme::standaloneStrong, 104, 89, 129, 255 },
        { "standaloneGlow", theme::standaloneGlow, 134, 116, 161, 255 },
        { "warning", theme::warning, 210, 150, 47, 255 },
        { "text", theme::text, 229, 235, 230, 255 },
        { "textMuted", theme::textMuted, 179, 191, 183, 255 },
        { "textDim", theme::textDim, 126, 141, 134, 255 },
        { "border", theme::border, 42, 53, 51, 255 },
        { "borderSoft", theme::borderSoft, 31, 40, 39, 255 },
        { "resultSurface", theme::resultSurface, 18, 24, 25, 255 },
        { "resultSurfaceHigh", theme::resultSurfaceHigh, 26, 35, 36, 255 },
        { "shadow", theme::shadow, 0, 0, 0, 85 },
    };

    for (const auto& entry : palette)
    {
        SCOPED_TRACE (entry.name);
        EXPECT_EQ (entry.colour.getRed(), entry.red);
        EXPECT_EQ (entry.colour.getGreen(), entry.green);
        EXPECT_EQ (entry.colour.getBlue(), entry.blue);
        EXPECT_EQ (entry.colour.getAlpha(), entry.alpha);
    }
}

// The second check keeps the first from being met by a darkening too small to change the colour.
TEST (ThemePalette, InactiveLabelsUseDarkenedAccent)
{
    EXPECT_EQ (theme::inactiveLabelColour(), theme::accent.darker (0.28f));
    EXPECT_NE (theme::inactiveLabelColour(), theme::accent);
}

// Both ends lie on the area's centre line, x = 10 + 100 / 2 = 60, from the top at 20 to the bottom
// at 20 + 40 = 60. The gradient follows the area it is given, so shapes of different heights need
// one each.
TEST (ThemeDrawing, VerticalGradientRunsFromTopCentreToBottomCentre)
{
    const juce::Rectangle<float> area { 10.0f, 20.0f, 100.0f, 40.0f };
    const auto gradient = theme::verticalGradient (area, theme::accent, theme::card);

    EXPECT_FALSE (gradient.isRadial);
    EXPECT_EQ (gradient.point1, juce::Point<float> (60.0f, 20.0f));
    EXPECT_EQ (gradient.point2, juce::Point<float> (60.0f, 60.0f));
    // Stops the test here if the count is wrong, since the next two lines read the colours by
    // index.
    ASSERT_EQ (gradient.getNumColours(), 2);
    EXPECT_EQ (gradient.getColour (0), theme::accent);
    EXPECT_EQ (gradient.getColour (1), theme::card);
}

TEST (ThemeDrawing, PanelShadowIsDrawnAtFortyPercentAlphaBelowTheCard)
{
    // Starts fully transparent, so any alpha found later was put there by drawPanel.
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        // The inner block ends the Graphics object before the pixels are read.
        juce::Graphics g (image);
        theme::drawPanel (g, { 10.0f, 10.0f, 80.0f, 30.0f }, theme::card, theme::card, theme::border, 4.0f,
                          1.0f);
    }

    // Two pixels under the card's bottom edge only the shadow (moved down by 4) covers the image.
    const auto shadowPixel = image.getPixelAt (50, 42);
    // The card covers y 10 to 40 and the shadow y 14 to 44. The expected alpha is 0.4 * 255 = 102,
    // so the 40 percent takes the place of the shadow colour's own alpha of 85; multiplying the
    // two would give 34.
    EXPECT_EQ (shadowPixel.getRed(), 0);
    EXPECT_NEAR (shadowPixel.getAlpha(), 102, 1);

    const auto bodyPixel = image.getPixelAt (50, 25);
    EXPECT_EQ (bodyPixel.getAlpha(), 255);
    // Beyond the shadow's lower edge at 44 nothing may be painted.
    EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0);
}

// The ring depends on the fill being equal to one of two colours, alpha included. A fill faded to
// 0.9 therefore loses its ring, as does any other accent shade.
TEST (ThemeDrawing, OnlyExactAccentFillsGetTheGlowRing)
{
    const struct
    {
        const char* name;
        juce::Colour colour;
        bool expected;
    } cases[] {
        { "accent", theme::accent, true },
        { "accentStrong", theme::accentStrong, true },
        { "accentStrong at alpha 0.9", theme::accentStrong.withAlpha (0.9f), false },
        { "accentGlow", theme::accentGlow, false },
        { "cardElevated", theme::cardElevated, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (theme::detail::usesAccentGlowRing (c.colour), c.expected);
    }
}

TEST (ThemeDrawing, EveryToggleLooksTheSameWhenOnAndKeepsItsOwnColoursWhenOff)
{
    // The order is fill, outline, text. The three differ from the colours of the on state, so a
    // value left over from it would show.
    const theme::ToggleColours resting { theme::card, theme::borderSoft, theme::textDim };
    juce::TextButton button;

    theme::applyToggleColours (button, true, resting);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), theme::accentStrong);
    EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), theme::accentGlow);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), theme::text);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), theme::text);
    EXPECT_TRUE (theme::detail::usesAccentGlowRing (button.findColour (juce::TextButton::buttonColourId)));

    // Reuses the button that was just switched on, so this call has to overwrite each colour the
    // first one set.
    theme::applyToggleColours (button, false, resting);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), resting.fill);
    EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), resting.outline);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), resting.text);
    // The on-state text colour does not come from the resting colours: it is the same in both
    // states.
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), theme::text);
    EXPECT_FALSE (theme::detail::usesAccentGlowRing (button.findColour (juce::TextButton::buttonColourId)));
}

// The arrow's left edge is 20 pixels from the right: 120 - 20 = 100. Its top is two pixels above
// half the height, which is halved as a whole number: 31 / 2 = 15 gives 13, and 44 / 2 = 22 gives
// 20.
TEST (ThemeDrawing, ComboBoxArrowSitsTwentyFromTheRightAndAboveTheMiddle)
{
    EXPECT_EQ (theme::detail::comboBoxArrowArea (120, 31),
               juce::Rectangle<float> (100.0f, 13.0f, 8.0f, 5.0f));
    EXPECT_EQ (theme::detail::comboBoxArrowArea (80, 44), juce::Rectangle<float> (60.0f, 20.0f, 8.0f, 5.0f));
}

TEST (ThemeFonts, FactoriesNameTheirFacesAndKeepHeightAndStyle)
{
    // Headings ask for JUCE's generic sans-serif name and not for a real family, which leaves the
    // choice of face to the look-and-feel.
    const auto heading = theme::headingFont (13.0f, juce::Font::bold);
    EXPECT_EQ (heading.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (heading.getHeight(), 13.0f);
    EXPECT_TRUE (heading.isBold());

    const auto numeric = theme::numericFont (14.5f, juce::Font::plain);
    EXPECT_EQ (numeric.getTypefaceName(), "JetBrains Mono");
    EXPECT_FLOAT_EQ (numeric.getHeight(), 14.5f);
    EXPECT_FALSE (numeric.isBold());
}

//==============================================================================
class AppLookAndFeelTest : public ::testing::Test
{
protected:
    // Built afresh for each test, and as a member of the fixture it outlives the components a test
    // body creates.
    test::EmbeddedFacesLookAndFeel lookAndFeel;
};

// The main screen keeps an enabled field's background with its backdrop: the field must then draw
// none of it, and the backdrop must draw what the field would have.
TEST_F (AppLookAndFeelTest, AFieldLeavesItsBackgroundToWhatIsBehindItOnlyWhenTold)
{
    FieldEditor field;
    field.setLookAndFeel (&lookAndFeel);
    field.setColour (juce::TextEditor::backgroundColourId, theme::input);
    field.setColour (juce::TextEditor::outlineColourId, theme::border);
    field.setSize (140, 38);

    // Paints into a transparent image of the field's size. Callers use field.paint(), which leaves
    // out child components, so the pictures compare backgrounds without any text.
    const auto paintBackground = [&field] (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, field.getWidth(), field.getHeight(), true);
        juce::Graphics g (image);
        paint (g);
        return image;
    };
    // Counts pixels with any alpha at all, so even a faint or black fill would be noticed.
    const auto countPaintedPixels = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
        return count;
    };

    const auto own = paintBackground ([&field] (juce::Graphics& g) { field.paint (g); });
    // Makes sure the field does paint a background by default. Without this, the comparison with
    // the picture from behind could succeed on two empty images.
    EXPECT_EQ (own.getPixelAt (70, 19).getAlpha(), 255);

    field.setBackgroundDrawnBehind (true);
    EXPECT_EQ (countPaintedPixels (paintBackground ([&field] (juce::Graphics& g) { field.paint (g); })), 0);

    const auto behind = paintBackground (
        [&field] (juce::Graphics& g) {
            theme::drawFieldBackground (g, field.getWidth(), field.getHeight(), theme::input, theme::border);
        });
    // A tolerance of 0 asks for identical pixels: moving the background behind the field must not
    // change its look at all.
    EXPECT_EQ (test::countPixelsApart (own, behind, 0).count, 0);

    // Switching the flag back must restore the field's own painting, so nothing may be lost while
    // it is on.
    field.setBackgroundDrawnBehind (false);
    EXPECT_EQ (
        test::countPixelsApart (paintBackground ([&field] (juce::Graphics& g) { field.paint (g); }), own, 0)
            .count,
        0);
    field.setLookAndFeel (nullptr);
}

TEST_F (AppLookAndFeelTest, OverridesTheSixteenSchemeColours)
{
    const struct
    {
        int colourId;
        juce::Colour expected;
    } cases[] {
        { juce::ResizableWindow::backgroundColourId, theme::background },
        { juce::TextButton::buttonColourId, theme::card },
        { juce::TextButton::textColourOffId, theme::textDim },
        { juce::TextButton::textColourOnId, theme::text },
        { juce::TextEditor::backgroundColourId, theme::input },
        { juce::TextEditor::textColourId, theme::text },
        { juce::TextEditor::outlineColourId, theme::border },
        { juce::TextEditor::focusedOutlineColourId, theme::accentGlow },
        { juce::ComboBox::backgroundColourId, theme::input },
        { juce::ComboBox::textColourId, theme::text },
        { juce::ComboBox::outlineColourId, theme::border },
        { juce::PopupMenu::backgroundColourId, theme::card },
        { juce::PopupMenu::highlightedBackgroundColourId, theme::accent },
        { juce::PopupMenu::highlightedTextColourId, theme::text },
        { juce::Label::textColourId, theme::text },
        { juce::ListBox::backgroundColourId, juce::Colours::transparentBlack },
    };

    for (const auto& c : cases)
    {
        // Colour ids are bare numbers, so a failure is labelled with the id in hexadecimal.
        SCOPED_TRACE (juce::String::toHexString (c.colourId).toStdString());
        EXPECT_EQ (lookAndFeel.findColour (c.colourId), c.expected);
    }
}

// Inside a combo box the font depends on the label's height alone: 40 * 0.48 = 19.2, while 20 *
// 0.48 = 9.6 is raised to 14. A free label keeps its own font height but not less than 12.5, so 10
// becomes 12.5 and 16 stays.
TEST_F (AppLookAndFeelTest, LabelFontsFollowTheirParentAndHeight)
{
    const struct
    {
        const char* name;
        bool insideComboBox;
        int labelHeight;
        float ownFontHeight;
        float expectedHeight;
        bool expectBold;
        const char* expectedFamily;
    } cases[] {
        { "combo label 20 high", true, 20, 15.0f, 14.0f, false, "JetBrains Mono" },
        { "combo label 40 high", true, 40, 15.0f, 19.2f, false, "JetBrains Mono" },
        { "free label with a 10 font", false, 30, 10.0f, 12.5f, true, nullptr },
        { "free label with a 16 font", false, 30, 16.0f, 16.0f, true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box;
        juce::Component plainParent;
        juce::Label label;
        // The label's own font is plain, so the bold expected of free labels has to come from the
        // look-and-feel.
        label.setFont (theme::headingFont (c.ownFontHeight, juce::Font::plain));
        (c.insideComboBox ? static_cast<juce::Component&> (box) : plainParent).addChildComponent (label);
        label.setSize (100, c.labelHeight);

        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_NEAR (font.getHeight(), c.expectedHeight, 1.0e-4f);
        EXPECT_EQ (font.isBold(), c.expectBold);

        // A null family in the table stands for the generic sans-serif name, which is only known
        // at run time.
        if (c.expectedFamily != nullptr)
            EXPECT_EQ (font.getTypefaceName(), c.expectedFamily);
        else
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST_F (AppLookAndFeelTest, ButtonAndComboFontsScaleWithHeightUpToACap)
{
    const struct
    {
        int height;
        float expectedButton;
        float expectedCombo;
    } cases[] {
        { 30, 13.8f, 14.4f },
        { 32, 14.72f, 15.36f },
        { 40, 17.0f, 19.0f },
        { 44, 17.0f, 19.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        juce::TextButton button;
        button.setSize (100, c.height);
        const auto buttonFont = lookAndFeel.getTextButtonFont (button, c.height);
        EXPECT_NEAR (buttonFont.getHeight(), c.expectedButton, 1.0e-4f);
        EXPECT_FALSE (buttonFont.isBold());
        EXPECT_EQ (buttonFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

        juce::ComboBox box;
        box.setSize (120, c.height);
        const auto comboFont = lookAndFeel.getComboBoxFont (box);
        EXPECT_NEAR (comboFont.getHeight(), c.expectedCombo, 1.0e-4f);
        EXPECT_EQ (comboFont.getTypefaceName(), "JetBrains Mono");
    }

    // The popup menu font has a fixed height, with no component to scale by.
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 15.5f);
}

// The style has to equal bold exactly. Bold combined with italic is treated like any other style
// and gets the regular face.
TEST_F (AppLookAndFeelTest, NumericUiFontAsksForBoldOnlyForPlainBold)
{
    // Without an embedded typeface, numericUiFont() takes another path, which the test after this
    // one covers.
    ASSERT_NE (lookAndFeel.numericTypeface, nullptr);

    const struct
    {
        int style;
        const char* expectedStyle;
    } cases[] {
        { juce::Font::plain, "Regular" },
        { juce::Font::bold, "Bold" },
        { juce::Font::italic, "Regular" },
        { juce::Font::bold | juce::Font::italic, "Regular" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        const auto font =
            lookAndFeel.numericUiFont (16.0f, static_cast<juce::Font::FontStyleFlags> (c.style));
        EXPECT_EQ (font.getTypefaceName(), "JetBrains Mono");
        EXPECT_EQ (font.getTypefaceStyle(), c.expectedStyle);
        EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
    }
}

// With no typeface set, the font is built from the family name and the style flag, so it still
// asks for the right face and weight wherever it is resolved later.
TEST (AppLookAndFeelWithoutTypeface, NumericUiFontFallsBackToTheFamilyName)
{
    theme::AppLookAndFeel lookAndFeel;
    const auto font = lookAndFeel.numericUiFont (15.0f, juce::Font::bold);
    EXPECT_EQ (font.getTypefaceName(), "JetBrains Mono");
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
}

TEST_F (AppLookAndFeelTest, ResolvesTheNumericFamilyToTheEmbeddedTypeface)
{
    // Compares pointers: the font must resolve to the very typeface object that was loaded and not
    // to an equal-looking one found by name.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (lookAndFeel.numericUiFont (14.0f, juce::Font::plain)).get(),
               lookAndFeel.numericTypeface.get());
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (theme::headingFont (14.0f, juce::Font::plain)).get(),
               lookAndFeel.uiTypeface.get());
}

// The text area leaves 30 pixels of the width to the arrow and one pixel at the top and bottom:
// 160 - 30 = 130 and 31 - 2 = 29. It ends at x 131, clear of the arrow, which starts at 160 - 20 =
// 140.
TEST_F (AppLookAndFeelTest, ComboBoxTextIsCentredInsideTheArrowlessArea)
{
    juce::ComboBox box;
    box.setSize (160, 31);
    // A colour that differs from the theme's default combo text shows that the label takes its
    // colour from this box.
    box.setColour (juce::ComboBox::textColourId, theme::warning);
    juce::Label label;

    lookAndFeel.positionComboBoxText (box, label);

    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 130, 29));
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), theme::warning);
    // This is 0.48 of the box height: 31 * 0.48 = 14.88.
    EXPECT_NEAR (label.getFont().getHeight(), 14.88f, 1.0e-4f);
}

} // namespace
} // namespace brevicue

//==============================================================================
namespace brevicue
{
namespace
{
/** How much of an image the text colour covers: the sum of its alpha over all pixels. */
double inkOf (const juce::String& text, const juce::Font& font)
{
    // On a transparent image with white text, the alpha comes from the glyphs alone, so heavier
    // strokes give a larger sum. The same text must be used on both sides of a comparison, since
    // longer text also adds ink.
    juce::Image image (juce::Image::ARGB, 420, 60, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    }

    double ink = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha();

    return ink;
}

TEST (EmbeddedBoldFaces, BoldTextIsDrawnHeavierThanPlainTextInBothFamilies)
{
    test::PanelSnapshotWriter writer; // makes the embedded faces the ones fonts resolve to

    // Plain and bold use the same words at the same size, so the weight is the only thing that
    // differs within a pair.
    const auto headingPlain = inkOf ("TIME DIFFERENCE", theme::headingFont (20.0f, juce::Font::plain));
    const auto headingBold = inkOf ("TIME DIFFERENCE", theme::headingFont (20.0f, juce::Font::bold));
    const auto numberPlain = inkOf ("00:01:23:12", theme::numericFont (24.0f, juce::Font::plain));
    const auto numberBold = inkOf ("00:01:23:12", theme::numericFont (24.0f, juce::Font::bold));

    // If nothing was drawn for the plain face, the ratio below would compare against zero and say
    // little.
    EXPECT_GT (headingPlain, 0.0);
    EXPECT_GT (numberPlain, 0.0);
    // The margin of a fifth demands a real bold face: a bold request answered with the regular
    // face would give about the same ink and fail.
    EXPECT_GT (headingBold, headingPlain * 1.2);
    EXPECT_GT (numberBold, numberPlain * 1.2);
}

TEST (EmbeddedBoldFaces, AMissingBoldFaceFallsBackToTheRegularFaceOfItsFamily)
{
    auto faces = loadEmbeddedFaces();
    // The regular faces are what the bold ones fall back to, so the test has no meaning unless
    // both were loaded.
    ASSERT_NE (faces.ui, nullptr);
    ASSERT_NE (faces.numeric, nullptr);
    faces.uiBold = nullptr; // as loadEmbeddedFaces leaves a face whose bytes are damaged
    faces.numericBold = nullptr;

    // A separate look-and-feel is used here because the fixture's already carries the full set of
    // faces.
    theme::AppLookAndFeel lookAndFeel;
    lookAndFeel.useEmbeddedFaces (faces);

    // The fallback stays within the family: a bold heading gets the regular heading face, and bold
    // numbers the regular numeric one, whether the font comes from numericFont() or
    // numericUiFont().
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (theme::headingFont (14.0f, juce::Font::bold)), faces.ui);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (theme::numericFont (14.0f, juce::Font::bold)), faces.numeric);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (lookAndFeel.numericUiFont (14.0f, juce::Font::bold)),
               faces.numeric);
}

//==============================================================================
/** The colours of the framework's own dark scheme that the themed pieces must not show. */
bool isFrameworkSchemeColour (juce::Colour colour)
{
    // Read from JUCE at run time, so the comparison follows whatever scheme the linked framework
    // defines.
    const auto scheme = juce::LookAndFeel_V4::getDarkColourScheme();

    // Only these three roles are looked for. The match is exact, so a pixel blended with another
    // colour does not count as one of them.
    for (const auto ui : { juce::LookAndFeel_V4::ColourScheme::windowBackground,
                           juce::LookAndFeel_V4::ColourScheme::widgetBackground,
                           juce::LookAndFeel_V4::ColourScheme::defaultFill })
        if (colour == scheme.getUIColour (ui))
            return true;

    return false;
}

// Returns a count instead of a yes or no, so a failed check shows how much of the widget is
// affected.
int countFrameworkSchemePixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isFrameworkSchemeColour (image.getPixelAt (x, y)))
                ++count;
    return count;
}

class NumberedRows final : public juce::ListBoxModel
{
public:
    // Forty rows at JUCE's default height of 22 need 880 pixels, far more than the 200 of the list
    // below, which forces a vertical scroll bar.
    int getNumRows() override { return 40; }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
    {
        g.setColour (theme::text);
        g.drawText (juce::String (row), 0, 0, width, height, juce::Justification::centredLeft);
    }
};

TEST (ThemedFrameworkPieces, ScrollBarsFileBrowserAndMessageBoxesShowNoDefaultSchemeColour)
{
    // A message box is a window of its own: the display is opened first, so that its errors can be
    // caught.
    juce::Desktop::getInstance().getDisplays();
    test::allowDesktopWindowsWithoutAWindowManager();
    test::PanelSnapshotWriter writer;

    // Declared before the list, which keeps a pointer to its model and must be destroyed first.
    NumberedRows rows;
    juce::ListBox list ({}, &rows);
    list.setSize (220, 200);
    // Has the list ask the model for its row count now, so the scroll bar is in place before the
    // picture is taken.
    list.updateContent();
    // Without a visible scroll bar the picture would hold no themed part of interest, and finding
    // no scheme colours in it would mean nothing.
    ASSERT_TRUE (list.getVerticalScrollBar().isVisible());
    const auto listImage = writer.render (list);
    // Each picture is written before its pixels are checked, so it can be looked at when the check
    // fails.
    test::PanelSnapshotWriter::writePng (listImage, "themed-scroll-bar");
    EXPECT_EQ (countFrameworkSchemePixels (listImage), 0);

    // Save mode with file selection brings in the file name field along with the list and the path
    // box. The source directory gives the browser a folder that exists when the test runs.
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode |
                                            juce::FileBrowserComponent::canSelectFiles,
                                        juce::File (BREVICUE_SOURCE_DIR), nullptr, nullptr);
    browser.setSize (600, 400);
    const auto browserImage = writer.render (browser);
    test::PanelSnapshotWriter::writePng (browserImage, "themed-file-browser");
    EXPECT_EQ (countFrameworkSchemePixels (browserImage), 0);

    juce::AlertWindow box ("Help", "The user manual could not be opened in the default browser.",
                           juce::MessageBoxIconType::WarningIcon);
    // A button makes the picture cover the box's button drawing as well as its icon, text and
    // background.
    box.addButton ("OK", 1);
    const auto boxImage = writer.render (box, 0);
    test::PanelSnapshotWriter::writePng (boxImage, "themed-message-box");
    EXPECT_EQ (countFrameworkSchemePixels (boxImage), 0);
}

// For a box of 420 by 150 the icon has to stay within 8 to 412 across and 8 to 142 down. Its right
// edge may reach 80 at most, so it can be no wider than 72 pixels.
TEST (ThemedFrameworkPieces, TheMessageBoxIconLiesInsideTheBoxLeftOfTheText)
{
    const juce::Rectangle<int> box (0, 0, 420, 150);
    const auto icon = theme::detail::alertIconArea (box);

    EXPECT_TRUE (box.toFloat().reduced (8.0f).contains (icon)) << icon.toString();
    EXPECT_LE (icon.getRight(), 80.0f) << "the text starts 80 pixels in";
}
} // namespace
} // namespace brevicue
