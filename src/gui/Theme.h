#pragma once

#include "EmbeddedAssets.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevicue::theme
{

// Palette: every screen colours with these names only, combined at the point of use with
// withAlpha, brighter and darker.
inline const juce::Colour background { 11, 15, 17 };
inline const juce::Colour backgroundMid { 17, 22, 24 };
inline const juce::Colour backgroundLift { 22, 29, 31 };
inline const juce::Colour card { 20, 27, 29 };
inline const juce::Colour cardElevated { 25, 33, 35 };
inline const juce::Colour input { 15, 21, 22 };
inline const juce::Colour accent { 27, 90, 67 };
inline const juce::Colour accentStrong { 36, 115, 85 };
inline const juce::Colour accentGlow { 58, 140, 108 };
inline const juce::Colour standalone { 79, 66, 99 };
inline const juce::Colour standaloneStrong { 104, 89, 129 };
inline const juce::Colour standaloneGlow { 134, 116, 161 };
inline const juce::Colour warning { 210, 150, 47 };
inline const juce::Colour text { 229, 235, 230 };
inline const juce::Colour textMuted { 179, 191, 183 };
inline const juce::Colour textDim { 126, 141, 134 };
inline const juce::Colour border { 42, 53, 51 };
inline const juce::Colour borderSoft { 31, 40, 39 };
inline const juce::Colour resultSurface { 18, 24, 25 };
inline const juce::Colour resultSurfaceHigh { 26, 35, 36 };
inline const juce::Colour shadow { (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 85 };

/** UI face (the default sans-serif, which the main screen sets to the embedded Inter). */
juce::Font headingFont (float height, juce::Font::FontStyleFlags style);

/** Numeric face: "JetBrains Mono" by family name, tabular figures. */
juce::Font numericFont (float height, juce::Font::FontStyleFlags style);

/** Linear gradient from the top colour at the area's top centre to the bottom colour at its
    bottom centre. */
juce::ColourGradient verticalGradient (juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom);

/** A raised rounded card: shadow, gradient body, inner highlight, outline. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom,
                juce::Colour outline, float cornerRadius, float outlineThickness);

/** A text field's raised background, for a field of the given size drawn at the origin. */
void drawFieldBackground (juce::Graphics& g, int width, int height, juce::Colour fill, juce::Colour outline);

/** Text colour of a label whose control is disabled. */
juce::Colour inactiveLabelColour();

/** The resting colours of a button that shows an on/off choice. */
struct ToggleColours
{
    juce::Colour fill;
    juce::Colour outline;
    juce::Colour text;
};

/** Colours a button that shows an on/off choice. Every toggle looks the same when on (the strong
    accent fill, which also brings the glow ring, with the glow as outline and full-strength text);
    off, it keeps its own resting colours. */
void applyToggleColours (juce::Button& button, bool on, const ToggleColours& off);

/** Label property (bool): a label that carries it is drawn in its own font, not the label rule's. */
inline constexpr const char* keepsOwnFontProperty = "brevicueKeepsOwnFont";

namespace detail
{
/** Only buttons filled with exactly accent or accentStrong carry the glow ring. */
bool usesAccentGlowRing (juce::Colour buttonColour);

/** The 8 x 5 box of a combo box's downward chevron. */
juce::Rectangle<float> comboBoxArrowArea (int width, int height);

/** The framework's colour scheme in the palette: the pieces no screen colours itself (scroll bars,
    message boxes, the framework's own file browser, tool tips) look like the rest. */
juce::LookAndFeel_V4::ColourScheme paletteColourScheme();

/** Where a message box draws its icon: inside the box, in the strip left of its text. */
juce::Rectangle<float> alertIconArea (juce::Rectangle<int> boxBounds);
} // namespace detail

class AppLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AppLookAndFeel();

    void setNumericTypeface (juce::Typeface::Ptr typeface);

    /** Installs the embedded faces: the regular UI face as the default sans-serif, the regular
        numeric face as setNumericTypeface does, and the two bold faces for bold text of their
        families. A null face is left out. */
    void useEmbeddedFaces (const EmbeddedFaces& faces);
    const EmbeddedFaces& getEmbeddedFaces() const noexcept { return embeddedFaces; }
    juce::Font numericUiFont (float height, juce::Font::FontStyleFlags style) const;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    /** Resolves each family and weight that the screens ask for to its embedded face, for the case
        where this look-and-feel resolves fonts for the application: the default sans-serif to
        Inter, "JetBrains Mono" to the numeric face, bold text to the bold face of its family. A
        bold face that is missing falls back to the family's regular face. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    juce::Typeface::Ptr numericTypeface;
    EmbeddedFaces embeddedFaces;
};

} // namespace brevicue::theme
