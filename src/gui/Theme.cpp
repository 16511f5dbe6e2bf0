/*
 * Gives the interface its shared look: fonts, gradient panels and a LookAndFeel that applies the
 * palette to standard JUCE widgets. Text fields, buttons and combo boxes all get their body from
 * drawPanel and then add their own details, such as a glow ring or an arrow. Text goes through two
 * stages: the font helpers choose a family, height and style, and getTypefaceForFont later maps
 * the family to an embedded face if one was supplied. useEmbeddedFaces therefore has to run before
 * text is expected in those faces; until then the normal font lookup applies.
 */
#include "Theme.h"

#include "JuceCompat.h"

namespace brevicue::theme
{

namespace
{
// getTypefaceForFont compares a font's family with this name, so a font must carry exactly this
// text to be given the embedded numeric face.
const juce::String numericFamilyName { "JetBrains Mono" };

constexpr float controlCornerRadius = 7.0f;
} // namespace

juce::Font headingFont (float height, juce::Font::FontStyleFlags style)
{
    return compat::makeDefaultFont (height, style);
}

juce::Font numericFont (float height, juce::Font::FontStyleFlags style)
{
    return compat::makeTabularFont (numericFamilyName, height, style);
}

juce::ColourGradient verticalGradient (juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    // Both end points share the centre x, so the colour changes only from top to bottom; the final
    // false makes the gradient linear instead of radial.
    return juce::ColourGradient (top, area.getCentreX(), area.getY(), bottom, area.getCentreX(),
                                 area.getBottom(), false);
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom,
                juce::Colour outline, float cornerRadius, float outlineThickness)
{
    // The stored shadow alpha is for reference; panels always cast a 0.4 shadow.
    g.setColour (shadow.withAlpha (0.4f));
    // The panel body is painted over this shape next, so with an opaque fill only the part shifted
    // 4 pixels down stays visible as a shadow.
    g.fillRoundedRectangle (area.translated (0.0f, 4.0f), cornerRadius + 1.0f);

    g.setGradientFill (verticalGradient (area, top, bottom));
    g.fillRoundedRectangle (area, cornerRadius);

    g.setColour (juce::Colours::white.withAlpha (0.025f));
    // A faint inner highlight. Its stroke covers 0.25 to 1.25 pixels inside the edge, and a 1
    // pixel outline drawn afterwards covers the first 0.5, so the highlight shows just within the
    // outline.
    g.drawRoundedRectangle (area.reduced (0.75f), cornerRadius, 1.0f);

    g.setColour (outline);
    g.drawRoundedRectangle (area, cornerRadius, outlineThickness);
}

void drawFieldBackground (juce::Graphics& g, int width, int height, juce::Colour fill, juce::Colour outline)
{
    // Insetting by half a pixel puts a 1 pixel stroke on whole pixels: for a width of 100 the left
    // edge lies at 0.5 and its stroke spans 0 to 1 instead of being cut in half by the component's
    // border.
    const auto bounds = juce::Rectangle<int> (width, height).toFloat().reduced (0.5f);
    drawPanel (g, bounds, fill.brighter (0.03f), fill.darker (0.1f), outline.withAlpha (0.85f),
               controlCornerRadius, 1.0f);
}

juce::Colour inactiveLabelColour()
{
    return accent.darker (0.28f);
}

// The lit state lives in the colours, not in the button's own toggle state. JUCE's TextButton
// takes its fill from buttonColourId only while that toggle state is off, so these colours rely on
// it staying off. The accentStrong fill also makes drawButtonBackground add the glow ring.
void applyToggleColours (juce::Button& button, bool on, const ToggleColours& off)
{
    button.setColour (juce::TextButton::buttonColourId, on ? accentStrong : off.fill);
    // Buttons borrow the combo box outline id, because drawButtonBackground reads their outline
    // from it.
    button.setColour (juce::ComboBox::outlineColourId, on ? accentGlow : off.outline);
    button.setColour (juce::TextButton::textColourOffId, on ? text : off.text);
    button.setColour (juce::TextButton::textColourOnId, text);
}

namespace detail
{
// The match is exact, alpha included, so a brightened or faded accent gets no ring.
bool usesAccentGlowRing (juce::Colour buttonColour)
{
    return buttonColour == accent || buttonColour == accentStrong;
}

// Places the arrow 20 pixels from the right edge, near mid-height. A box of 100 by 30 gives x 80
// to 88 and y 13 to 18, clear of the text label, which positionComboBoxText ends at x 71.
juce::Rectangle<float> comboBoxArrowArea (int width, int height)
{
    return { (float) (width - 20), (float) (height / 2 - 2), 8.0f, 5.0f };
}

juce::LookAndFeel_V4::ColourScheme paletteColourScheme()
{
    // ColourScheme takes its colours by position, so the order here must not change.
    return { card,         // window background
             input,        // widget background
             card,         // menu background
             border,       // outline
             text,         // default text
             accentStrong, // default fill
             text,         // highlighted text
             accent,       // highlighted fill
             text };       // menu text
}

// In boxes at least 100 pixels high the icon starts at y 30, level with the text. In lower ones it
// is centred vertically: a height of 80 gives y 20, so the 40 pixel icon ends at 60. Its right
// edge at x 64 stays short of the text.
juce::Rectangle<float> alertIconArea (juce::Rectangle<int> boxBounds)
{
    // The framework lays the text out 80 pixels from the box's left edge, 30 from its top.
    return juce::Rectangle<float> (20.0f, 30.0f, 44.0f, 40.0f)
        .withY (juce::jmin (30.0f, (float) boxBounds.getHeight() / 2.0f - 20.0f));
}
} // namespace detail

//==============================================================================
AppLookAndFeel::AppLookAndFeel()
    : LookAndFeel_V4 (detail::paletteColourScheme())
{
    // The base class has already filled in colours from the palette scheme, so these calls refine
    // its choices. A component that sets a colour on itself still takes precedence.
    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::TextButton::buttonColourId, card);
    setColour (juce::TextButton::textColourOffId, textDim);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TextEditor::backgroundColourId, input);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, border);
    setColour (juce::TextEditor::focusedOutlineColourId, accentGlow);
    setColour (juce::ComboBox::backgroundColourId, input);
    setColour (juce::ComboBox::textColourId, text);
    // This is also the default outline for buttons, through drawButtonBackground.
    setColour (juce::ComboBox::outlineColourId, border);
    setColour (juce::PopupMenu::backgroundColourId, card);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::Label::textColourId, text);
    // Lists let whatever lies behind them show through unless they set their own background, as
    // TextTableComponent does.
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    // The pieces the screens do not colour themselves.
    setColour (juce::ScrollBar::thumbColourId, textDim);
    setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    setColour (juce::AlertWindow::backgroundColourId, card);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, border);
    setColour (juce::TooltipWindow::backgroundColourId, cardElevated);
    setColour (juce::TooltipWindow::textColourId, text);
    setColour (juce::TooltipWindow::outlineColourId, border);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, accent);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, text);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, input);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, text);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, textDim);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, input);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, text);
    setColour (juce::FileChooserDialogBox::titleTextColourId, text);
}

// The face set here serves both numericUiFont and getTypefaceForFont. Passing null sends
// numericUiFont back to looking the family up by name.
void AppLookAndFeel::setNumericTypeface (juce::Typeface::Ptr typeface)
{
    numericTypeface = std::move (typeface);
}

void AppLookAndFeel::useEmbeddedFaces (const EmbeddedFaces& faces)
{
    // The whole set is replaced, so a null bold face drops an earlier one and bold text falls back
    // to the regular face. A null ui or numeric face, by contrast, leaves the default sans-serif
    // or numeric typeface set earlier in place.
    embeddedFaces = faces;

    if (faces.ui != nullptr)
        setDefaultSansSerifTypeface (faces.ui);
    if (faces.numeric != nullptr)
        setNumericTypeface (faces.numeric);
}

juce::Font AppLookAndFeel::numericUiFont (float height, juce::Font::FontStyleFlags style) const
{
    if (numericTypeface == nullptr)
        return numericFont (height, style);

    // The embedded face is a single upright weight: anything but plain bold asks for Regular.
    const juce::String styleName { style == juce::Font::bold ? "Bold" : "Regular" };
    return compat::makeTabularFont (numericTypeface, height, styleName);
}

void AppLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                           const juce::Colour& backgroundColour,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);

    auto base = backgroundColour;
    // Pressed is tested first because a pressed button is normally under the mouse as well, and
    // the stronger brightening should win.
    if (shouldDrawButtonAsDown)
        base = base.brighter (0.12f);
    else if (shouldDrawButtonAsHighlighted)
        base = base.brighter (0.06f);

    drawPanel (g, bounds, base.brighter (0.08f), base.darker (0.12f),
               button.findColour (juce::ComboBox::outlineColourId), controlCornerRadius, 1.0f);

    // The test uses the colour as passed in, not base: hovering or pressing brightens base, and
    // the exact match would then fail.
    if (detail::usesAccentGlowRing (backgroundColour))
    {
        g.setColour (accentGlow.withAlpha (shouldDrawButtonAsHighlighted ? 0.28f : 0.18f));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 6.5f, 1.3f);
    }
}

juce::Font AppLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The text grows with the button up to a limit: 30 pixels high gives 13.8, and from 37 upwards
    // it stays at 17.
    return headingFont (juce::jmin (17.0f, (float) buttonHeight * 0.46f), juce::Font::plain);
}

void AppLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                               juce::TextEditor& editor)
{
    drawFieldBackground (g, width, height, editor.findColour (juce::TextEditor::backgroundColourId),
                         editor.findColour (juce::TextEditor::outlineColourId));
}

// Strokes over the outline that fillTextEditorBackground has already drawn on the same bounds.
// Keyboard focus shows only here, as a thicker line in the focus colour; passing true counts focus
// held by a child of the editor too.
void AppLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                            juce::TextEditor& editor)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat().reduced (0.5f);

    if (editor.hasKeyboardFocus (true))
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId).withAlpha (0.85f));
        g.drawRoundedRectangle (bounds, controlCornerRadius, 1.4f);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId).withAlpha (0.55f));
        g.drawRoundedRectangle (bounds, controlCornerRadius, 1.0f);
    }
}

juce::Font AppLookAndFeel::getPopupMenuFont()
{
    return numericUiFont (15.5f, juce::Font::plain);
}

void AppLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                   juce::ComboBox& box)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat().reduced (0.5f);
    const auto bg = box.findColour (juce::ComboBox::backgroundColourId);
    drawPanel (g, bounds, bg.brighter (0.04f), bg.darker (0.08f),
               box.findColour (juce::ComboBox::outlineColourId).withAlpha (0.85f), controlCornerRadius, 1.0f);

    const auto arrowArea = detail::comboBoxArrowArea (width, height);
    juce::Path chevron;
    // An open path of three points, down to the middle and up again, so stroking it gives a V
    // without a top edge.
    chevron.startNewSubPath (arrowArea.getTopLeft());
    chevron.lineTo (arrowArea.getCentreX(), arrowArea.getBottom());
    chevron.lineTo (arrowArea.getTopRight());

    g.setColour (textDim.brighter (0.2f));
    g.strokePath (chevron, juce::PathStrokeType (1.5f));
}

juce::Font AppLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return numericUiFont (juce::jmin (19.0f, (float) box.getHeight() * 0.48f), juce::Font::plain);
}

void AppLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends 29 pixels before the right edge, which keeps long text off the arrow that
    // comboBoxArrowArea starts at 20 pixels from it.
    label.setBounds (1, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
}

juce::Font AppLookAndFeel::getLabelFont (juce::Label& label)
{
    // A combo box's text label is its direct child, which is how it is recognised. The size has a
    // floor of 14: a label 28 pixels high would give 13.44 and is raised to 14.
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr)
        return numericUiFont (juce::jmax (14.0f, (float) label.getHeight() * 0.48f), juce::Font::plain);

    // Labels opt out of the shared style by setting this property; when it is absent the lookup
    // yields a void value, which counts as false.
    if (label.getProperties()[keepsOwnFontProperty])
        return label.getFont();

    // All other labels keep only the height of their own font, raised to at least 12.5; family and
    // style are replaced by the bold heading font.
    return headingFont (juce::jmax (12.5f, label.getFont().getHeight()), juce::Font::bold);
}

// Draws the frame, the optional icon and the text. The text area handed in is ignored, and the
// position is worked out again here to stay in step with the icon.
void AppLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                   juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds();
    const auto cornerRadius = 6.0f;

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerRadius);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f), cornerRadius, 1.0f);

    // The framework sizes the box for its text 80 pixels in from the left when there is an icon.
    auto textLeft = bounds.getX() + 1;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const auto icon = detail::alertIconArea (bounds);
        const auto isWarning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;

        // Warnings get a triangle filling the icon area. Other types get a circle as wide as the
        // area is high, 40 pixels, centred in its 44 pixel width.
        juce::Path shape;
        if (isWarning)
            shape.addTriangle (icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                               icon.getBottom());
        else
            shape.addEllipse (icon.withSizeKeepingCentre (icon.getHeight(), icon.getHeight()));

        shape = shape.createPathWithRoundedCorners (4.0f);
        g.setColour (isWarning ? warning : accentGlow);
        g.fillPath (shape);

        const juce::String mark {
            isWarning ? "!" : (alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? "i" : "?")
        };
        g.setColour (background);
        g.setFont (headingFont (icon.getHeight() * 0.62f, juce::Font::bold));
        // Trimming 22% from the top, 8.8 of 40 pixels, moves the centre of the mark down by 4.4,
        // towards the wider part of the warning triangle.
        g.drawText (mark, icon.withTrimmedTop (icon.getHeight() * 0.22f), juce::Justification::centred,
                    false);

        textLeft += 80;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text runs to the right edge of the box: with an icon, a box 400 wide gives x 81 and a
    // width of 319; without one, x 1 and 399.
    const juce::Rectangle<int> textBounds (textLeft, 30, bounds.getWidth() - textLeft,
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

// Turns a font's family and weight into an actual face. Bold text takes the bold face if there is
// one and otherwise the regular face, so a missing bold file does not switch families.
juce::Typeface::Ptr AppLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto pick =
        [bold = font.isBold()] (const juce::Typeface::Ptr& boldFace, const juce::Typeface::Ptr& regularFace)
    { return bold && boldFace != nullptr ? boldFace : regularFace; };

    const auto family = font.getTypefaceName();
    juce::Typeface::Ptr face;

    // Fonts created without a family carry JUCE's placeholder name for the default sans-serif, so
    // this branch catches ordinary interface text.
    if (family == juce::Font::getDefaultSansSerifFontName())
        face = pick (embeddedFaces.uiBold, embeddedFaces.ui);
    else if (family == numericFamilyName)
        face = pick (embeddedFaces.numericBold, numericTypeface);

    // Other families, and known ones whose face was not supplied, are left to JUCE's own lookup.
    return face != nullptr ? face : LookAndFeel_V4::getTypefaceForFont (font);
}

} // namespace brevicue::theme
