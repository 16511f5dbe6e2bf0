#include "MainComponent.h"

#include "FindTempoWindow.h"

#include "BinaryData.h"
#include "CsvFileWriter.h"
#include "FrameRateOption.h"
#include "Timecode.h"

#if JUCE_LINUX || JUCE_BSD
    #include <ft2build.h>
    #include FT_FREETYPE_H
#endif

#if JUCE_LINUX
    #include <sys/mman.h>
    #include <unistd.h>
#endif

// The framework decodes PNG with the system's libpng when it is built without its own copy.
#if ! JUCE_INCLUDE_PNGLIB_CODE && __has_include(<png.h>)
    #include <png.h>
    #define BREVICUE_FRAMEWORK_USES_SYSTEM_LIBPNG 1
#else
    #define BREVICUE_FRAMEWORK_USES_SYSTEM_LIBPNG 0
#endif

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace brevicue
{

namespace
{
/** Editor property: the id of the segment whose value the editor shows. */
const juce::Identifier editedSegmentIdProperty { "brevicueEditedSegmentId" };

/** The fixed pixel amounts of the screen; layout and painting both read them, so they agree. */
struct LayoutMetrics
{
    int headerHeight = 104;
    int inputModeRowHeight = 34;
    int rowGap = 8;
    int timecodeSectionHeight = 96;
    int modeSectionHeight = 92;
    int musicSectionHeight = 96;
    int footerHeight = 64;
    int resultInset = 12;
    int sectionInset = 8;
    int fieldLabelHeight = 20;
    int fieldHeight = 44;
};

LayoutMetrics getLayoutMetrics()
{
    return {};
}

/** The strips carved out of the component's bounds, shared by resized() and paint(). */
struct ScreenRegions
{
    juce::Rectangle<int> headerBand;
    juce::Rectangle<int> leftColumn;
    juce::Rectangle<int> inputModeRow;
    juce::Rectangle<int> timecodeSection;
    juce::Rectangle<int> modeSection;
    juce::Rectangle<int> musicSection;
    juce::Rectangle<int> footer;
    juce::Rectangle<int> resultArea;
};

ScreenRegions computeScreenRegions (juce::Rectangle<int> bounds)
{
    const auto metrics = getLayoutMetrics();
    ScreenRegions regions;

    regions.headerBand = bounds.removeFromTop (metrics.headerHeight);

    auto body = bounds.reduced (14, 4);
    regions.leftColumn = body.removeFromLeft (250);

    auto right = body.reduced (18, 16);
    regions.inputModeRow = right.removeFromTop (metrics.inputModeRowHeight);
    right.removeFromTop (metrics.rowGap);
    regions.timecodeSection =
        right.removeFromTop (metrics.timecodeSectionHeight).reduced (0, metrics.sectionInset);
    regions.modeSection = right.removeFromTop (metrics.modeSectionHeight).reduced (0, metrics.sectionInset);
    regions.musicSection = right.removeFromTop (metrics.musicSectionHeight).reduced (0, metrics.sectionInset);
    regions.footer = right.removeFromBottom (metrics.footerHeight);
    regions.resultArea = right.reduced (0, metrics.resultInset);
    return regions;
}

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

void paintBackdropLayers (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setGradientFill (backgroundGradient (bounds));
    g.fillAll();
    g.setGradientFill (glowGradient());
    g.fillEllipse (glowEllipse);
    g.setGradientFill (sheenGradient());
    g.fillRect (bounds);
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

/*  Background, glow and sheen, pixel for pixel as paintBackdropLayers draws them, at a third of the
    cost: blending two full-size gradients into every pixel was most of a frame. Both gradients
    are vertical, so outside the glow every row is one colour. Those colours are drawn once into a
    one-pixel column with the same gradients and then filled as plain rows; only the glow's
    rectangle is drawn layer by layer. With a scaled context (high-density displays) one row here
    covers several device rows that the gradients would tell apart, so that case draws the layers. */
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

float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

/** The leading whole number of a text, like String::getIntValue, but saturated at the int range
    instead of overflowing on long digit runs. */
int parseSaturatedInt (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const auto negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto limit = static_cast<std::int64_t> (std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;

    while (p.isDigit() && magnitude <= limit)
    {
        magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }

    const auto value = negative ? -magnitude : magnitude;
    return static_cast<int> (
        std::clamp<std::int64_t> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int readIntegerText (const juce::String& trimmed)
{
    return trimmed.isEmpty() ? 0 : parseSaturatedInt (trimmed);
}

double readDecimalText (const juce::String& trimmed)
{
    return trimmed.isEmpty() ? 0.0 : trimmed.getDoubleValue();
}

int addSaturated (int base, int delta)
{
    const auto sum = static_cast<std::int64_t> (base) + delta;
    return static_cast<int> (
        std::clamp<std::int64_t> (sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

juce::String formatThreeDecimals (double value)
{
    return juce::String (value, 3, false);
}

bool hasNegativeTimeDifference (const SegmentData& segment)
{
    if (segment.useDuration)
        return false;

    const auto& rate = findFrameRate (segment.frameRateLabel);
    return Timecode::toSeconds (segment.resolvedStartTimecode, rate) >
           Timecode::toSeconds (segment.resolvedEndTimecode, rate);
}

void setEditorEnabled (juce::TextEditor& editor, bool enabled)
{
    editor.setEnabled (enabled);
    editor.setAlpha (enabled ? 1.0f : 0.45f);
}

void setComboEnabled (juce::ComboBox& combo, bool enabled)
{
    combo.setEnabled (enabled);
    combo.setAlpha (enabled ? 1.0f : 0.45f);
}

void setButtonEnabled (juce::Button& button, bool enabled)
{
    button.setEnabled (enabled);
    button.setAlpha (enabled ? 0.95f : 0.35f);
}

void setLabelEnabledState (juce::Label& label, bool enabled)
{
    label.setColour (juce::Label::textColourId, enabled ? theme::text : theme::inactiveLabelColour());
    label.setAlpha (enabled ? 1.0f : 0.92f);
}

void configureEditor (juce::TextEditor& editor, const juce::String& allowedCharacters)
{
    editor.setColour (juce::TextEditor::backgroundColourId, theme::input);
    editor.setColour (juce::TextEditor::outlineColourId, theme::border);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, theme::accentGlow);
    editor.setColour (juce::TextEditor::textColourId, theme::text);
    editor.setColour (juce::TextEditor::highlightColourId, theme::accent.withAlpha (0.42f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, theme::text);
    editor.setJustification (juce::Justification::centred);
    editor.setInputRestrictions (0, allowedCharacters);
    editor.setSelectAllWhenFocused (false);
}

void configureStepperButton (juce::ArrowButton& button)
{
    button.setTriggeredOnMouseDown (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.setWantsKeyboardFocus (false);
}

juce::Colour stepperArrowColour()
{
    return theme::textMuted.brighter (0.18f);
}

juce::File firstExistingFile (std::initializer_list<juce::File> candidates)
{
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;

    return {};
}

/** The file of the running program. On Linux the framework derives it from argv[0], which is a bare
    name when the program was started through PATH, as a desktop entry starts it; the kernel's link
    to the running image names the real file however the program was called. */
juce::File getRunningExecutableFile()
{
#if JUCE_LINUX
    const auto image = juce::File ("/proc/self/exe").getLinkedTarget();
    if (image.existsAsFile())
        return image;
#endif
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

/** Hands the resident pages of read-only embedded data back to the system once the framework has
    made its own copy: the embedded fonts are read once, when their typefaces are made, and would
    otherwise stay resident (786 KiB) for the life of the program. Page-out never discards data:
    the pages come back from the executable file should anything read them again. */
void releaseResidentPages ([[maybe_unused]] const void* data, [[maybe_unused]] size_t size)
{
#if JUCE_LINUX && defined(MADV_PAGEOUT)
    const auto pageSize = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t> (data);
    const auto firstWholePage = (begin + pageSize - 1) / pageSize * pageSize;
    const auto endOfLastWholePage = (begin + size) / pageSize * pageSize;

    if (endOfLastWholePage > firstWholePage)
        madvise (reinterpret_cast<void*> (firstWholePage), endOfLastWholePage - firstWholePage, MADV_PAGEOUT);
#endif
}

/** Whether FreeType can open the bytes as a font face. The framework's FreeType typeface (JUCE 7
    on Linux) dereferences a null face when FreeType rejects the bytes, so they are tried here
    first, the same way. */
bool freeTypeReadsFont ([[maybe_unused]] const void* data, [[maybe_unused]] size_t size)
{
#if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const auto opened = size <= static_cast<size_t> (std::numeric_limits<FT_Long>::max()) &&
                        FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data),
                                            static_cast<FT_Long> (size), 0, &face) == 0;
    if (face != nullptr)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return opened;
#else
    return true;
#endif
}

#if BREVICUE_FRAMEWORK_USES_SYSTEM_LIBPNG
/** Decodes an 8-bit PNG with alpha straight into an ARGB image with libpng's simplified reader,
    whose error handling is self-contained: built against the system's libpng, the framework's
    decoder returns from libpng's error handler instead of leaving it, which crashes on a damaged
    image. One decode both checks and reads the bytes. The pixels are those of the framework's
    decoder: premultiplied, no gamma conversion (a file without a gamma chunk of its own is read
    as sRGB). Anything else (no alpha, 16 bits) is checked here and then read by the framework.
    Returns the image, or nullopt for bytes that are not a whole PNG. */
std::optional<juce::Image> decodePngWithLibpng (const void* data, size_t size)
{
    constexpr png_uint_32 largestSide = 16384;
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&png, data, size) == 0)
        return std::nullopt;

    if (png.width == 0 || png.height == 0 || png.width > largestSide || png.height > largestSide)
    {
        png_image_free (&png);
        return std::nullopt;
    }

    const auto eightBitWithAlpha =
        (png.format & PNG_FORMAT_FLAG_ALPHA) != 0 && (png.format & PNG_FORMAT_FLAG_LINEAR) == 0;

    if (! eightBitWithAlpha)
    {
        // Checked in a buffer of its own; the caller lets the framework read it.
        png.format = PNG_FORMAT_RGBA;
        std::vector<png_byte> pixels (PNG_IMAGE_SIZE (png));
        const auto decoded = png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) != 0;
        png_image_free (&png);
        return decoded ? std::optional<juce::Image> (juce::Image()) : std::nullopt;
    }

    #if JUCE_BIG_ENDIAN
    png.format = PNG_FORMAT_ARGB;
    #else
    png.format = PNG_FORMAT_BGRA; // the byte order of PixelARGB in memory
    #endif

    juce::Image image (juce::Image::ARGB, static_cast<int> (png.width), static_cast<int> (png.height), false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    if (bitmap.pixelStride != 4 ||
        png_image_finish_read (&png, nullptr, bitmap.data, static_cast<png_int_32> (bitmap.lineStride),
                               nullptr) == 0)
    {
        png_image_free (&png);
        return std::nullopt;
    }

    for (int y = 0; y < bitmap.height; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer (y));
        for (int x = 0; x < bitmap.width; ++x)
            pixel[x].premultiply();
    }

    return image;
}
#endif

/** The header title and the time difference draw in their own numeric face; the look-and-feel's
    label rule would otherwise turn them into bold heading text. */
void keepOwnFont (juce::Label& label)
{
    label.getProperties().set (theme::keepsOwnFontProperty, true);
}
} // namespace

namespace detail
{
MainScreenPanels computeMainScreenPanels (juce::Rectangle<int> bounds)
{
    const auto regions = computeScreenRegions (bounds);
    MainScreenPanels panels;

    panels.header = regions.headerBand.reduced (14, 12);
    panels.leftColumn = regions.leftColumn;
    panels.timecodeSection = regions.timecodeSection;
    panels.modeSection = regions.modeSection;
    panels.musicSection = regions.musicSection;

    const auto footer = regions.footer.toFloat();
    panels.footerRule = { footer.getX() + 4.0f, footer.getY() + 2.0f, footer.getRight() - 4.0f,
                          footer.getY() + 2.0f };

    auto accentStrip = panels.header.toFloat();
    panels.headerAccent = accentStrip.removeFromBottom (2.0f).reduced (22.0f, 0.0f).removeFromLeft (220.0f);
    return panels;
}

juce::File findManualFileFrom (const juce::File& applicationFile, const juce::File& executableFile)
{
    const auto manualName = "brevicue_manual.html";
    return firstExistingFile (
        { applicationFile.getChildFile ("Contents").getChildFile ("Resources").getChildFile (manualName),
          executableFile.getParentDirectory()
              .getParentDirectory()
              .getChildFile ("Resources")
              .getChildFile (manualName) });
}

juce::File withCsvExtension (const juce::File& chosen)
{
    return chosen.hasFileExtension ("csv") ? chosen : chosen.withFileExtension (".csv");
}

juce::Typeface::Ptr loadEmbeddedTypeface (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || ! freeTypeReadsFont (data, size))
        return {};

    return juce::Typeface::createSystemTypefaceFor (data, size);
}

juce::Image loadEmbeddedPng (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    juce::MemoryInputStream stream (data, size, false);
    juce::PNGImageFormat png;

    if (! png.canUnderstand (stream))
        return {};

#if BREVICUE_FRAMEWORK_USES_SYSTEM_LIBPNG
    const auto decoded = decodePngWithLibpng (data, size);
    if (! decoded.has_value())
        return {};
    if (decoded->isValid())
        return *decoded;
#endif

    stream.setPosition (0);
    return png.decodeImage (stream);
}
} // namespace detail

//==============================================================================
MainComponent::DesktopServices MainComponent::DesktopServices::system()
{
    DesktopServices services;

    services.showWarning = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {},
                                                nullptr, nullptr);
    };

    services.askOkCancel = [] (const juce::String& title, const juce::String& message,
                               const juce::String& confirmButtonText, std::function<void (bool)> onAnswer)
    {
        juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::WarningIcon, title, message, confirmButtonText, "Cancel", nullptr,
            juce::ModalCallbackFunction::create ([onAnswer] (int result) { onAnswer (result != 0); }));
    };

    services.findManual = [] { return MainComponent::findPackagedManualFile(); };

    services.openDocument = [] (const juce::File& document)
    { return juce::Process::openDocument (document.getFullPathName(), {}); };

    return services;
}

//==============================================================================
MainComponent::MainComponent()
    : tooltipWindow (this, 700)
    , segmentList (appState)
    , modeSelector ([this] (CalcMode mode) { chooseMode (mode); })
    , inputModeButton ("Switch to Duration")
    , tempoUpButton ("Tempo Up", 0.75f, stepperArrowColour())
    , tempoDownButton ("Tempo Down", 0.25f, stepperArrowColour())
    , barsUpButton ("Bars Up", 0.75f, stepperArrowColour())
    , barsDownButton ("Bars Down", 0.25f, stepperArrowColour())
    , clearAllButton ("Clear All")
    , copyResultButton ("Copy Result")
    , exportCsvButton ("Export CSV")
    , helpButton ("Help")
    , musicalModeButton ("Switch to Musical Mode")
    , desktopServices (DesktopServices::system())
    , findTempoButton (juce::String::fromUTF8 ("Find Tempo"))
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);

    uiTypeface = detail::loadEmbeddedTypeface (BinaryData::InterVariable_ttf,
                                               static_cast<size_t> (BinaryData::InterVariable_ttfSize));
    numericTypeface = detail::loadEmbeddedTypeface (BinaryData::JetBrainsMono_ttf,
                                                    static_cast<size_t> (BinaryData::JetBrainsMono_ttfSize));

    releaseResidentPages (BinaryData::InterVariable_ttf,
                          static_cast<size_t> (BinaryData::InterVariable_ttfSize));
    releaseResidentPages (BinaryData::JetBrainsMono_ttf,
                          static_cast<size_t> (BinaryData::JetBrainsMono_ttfSize));

    if (uiTypeface != nullptr)
        lookAndFeel.setDefaultSansSerifTypeface (uiTypeface);
    if (numericTypeface != nullptr)
        lookAndFeel.setNumericTypeface (numericTypeface);

    // The framework resolves a font that names no typeface object (the UI face, and the numeric
    // face asked for by family name) through the default look-and-feel only, so the embedded faces
    // reach the labels, buttons and editors only while this one is the default.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();

    logoImage = detail::loadEmbeddedPng (BinaryData::quorlend_logo_png,
                                         static_cast<size_t> (BinaryData::quorlend_logo_pngSize));
    logoComponent.setImage (logoImage, juce::RectanglePlacement (juce::RectanglePlacement::xLeft |
                                                                 juce::RectanglePlacement::yMid |
                                                                 juce::RectanglePlacement::onlyReduceInSize));
    addAndMakeVisible (logoComponent);

    titleLabel.setText ("BREVICUE", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, theme::text);
    titleLabel.setJustificationType (juce::Justification::centred);
    keepOwnFont (titleLabel);
    addAndMakeVisible (titleLabel);

    subtitleLabel.setText ("FILM SCORING TIMECODE & TEMPO CALCULATOR", juce::dontSendNotification);
    subtitleLabel.setColour (juce::Label::textColourId, theme::text);
    subtitleLabel.setFont (theme::headingFont (14.0f, juce::Font::bold));
    subtitleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (subtitleLabel);

    styleLabel (timeDifferenceCaption, "TIME DIFFERENCE");
    timeDifferenceCaption.setJustificationType (juce::Justification::centred);

    timeDifferenceValue.setColour (juce::Label::textColourId, theme::text);
    timeDifferenceValue.setFont (theme::numericFont (26.0f, juce::Font::bold));
    timeDifferenceValue.setJustificationType (juce::Justification::centred);
    keepOwnFont (timeDifferenceValue);
    addAndMakeVisible (timeDifferenceCaption);
    addAndMakeVisible (timeDifferenceValue);

    initialiseLabels();
    initialiseInputs();
    initialiseAccessibility();
    bindActions();

    addAndMakeVisible (segmentList);
    addAndMakeVisible (modeSelector);

    resultViewport.setViewedComponent (&resultBox, false);
    resultViewport.setScrollBarsShown (true, false, true, false);
    resultViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    resultViewport.getVerticalScrollBar().setSingleStepSize (22.0);
    addAndMakeVisible (resultViewport);

    for (auto* button :
         { &clearAllButton, &copyResultButton, &exportCsvButton, &helpButton, &findTempoButton })
    {
        button->setColour (juce::TextButton::buttonColourId, theme::card);
        button->setColour (juce::ComboBox::outlineColourId, theme::border);
    }
    musicalModeButton.setColour (juce::TextButton::buttonColourId, theme::cardElevated);
    musicalModeButton.setColour (juce::ComboBox::outlineColourId, theme::border);

    for (auto* button : { &clearAllButton, &copyResultButton, &exportCsvButton, &helpButton, &findTempoButton,
                          &musicalModeButton })
        addAndMakeVisible (button);

    appState.addChangeListener (this);
    setSize (1280, 860);
    refreshFromState();
}

MainComponent::~MainComponent()
{
    findTempoWindow.reset();
    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (this);
    appState.removeChangeListener (this);
    setLookAndFeel (nullptr);

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
}

void MainComponent::styleLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, theme::text);
    label.setFont (theme::headingFont (12.5f, juce::Font::bold));
}

void MainComponent::initialiseLabels()
{
    const std::pair<juce::Label*, const char*> captions[] = {
        { &inputModeLabel, "INPUT MODE" },
        { &startLabel, "START TIMECODE" },
        { &endLabel, "END TIMECODE" },
        { &durationLabel, "DURATION (SECONDS)" },
        { &fpsLabel, "FPS" },
        { &timeSignatureLabel, "TIME SIGNATURE" },
        { &tempoLabel, "TEMPO (BPM)" },
        { &barsLabel, "BARS" },
    };

    for (const auto& caption : captions)
        addAndMakeVisible (caption.first);

    for (const auto& caption : captions)
        styleLabel (*caption.first, caption.second);
}

void MainComponent::initialiseInputs()
{
    struct EditorSetup
    {
        juce::TextEditor* editor;
        const char* allowedCharacters;
        const char* placeholder;
        float fontHeight;
        int rightBorder;
    };

    const EditorSetup setups[] = {
        { &startEditor, "0123456789:;", "00:00:00:00", 22.0f, 10 },
        { &endEditor, "0123456789:;", "00:00:10:00", 22.0f, 10 },
        { &durationEditor, "0123456789.", "0.000", 21.0f, 10 },
        { &numeratorEditor, "0123456789", "4", 19.0f, 10 },
        { &tempoEditor, "0123456789.", "120.000", 21.0f, 32 },
        { &barsEditor, "0123456789", "8", 19.0f, 32 },
    };

    for (const auto& setup : setups)
    {
        auto& editor = *setup.editor;
        configureEditor (editor, setup.allowedCharacters);
        editor.setTextToShowWhenEmpty (setup.placeholder, theme::textDim);

        const auto font = theme::numericFont (setup.fontHeight, juce::Font::plain);
        editor.setFont (font);
        editor.applyFontToAllText (font, true);
        editor.setBorder (juce::BorderSize<int> (1, 10, 1, setup.rightBorder));
    }

    for (const auto& setup : setups)
        addAndMakeVisible (setup.editor);

    for (auto* stepper : { &tempoUpButton, &tempoDownButton, &barsUpButton, &barsDownButton })
        configureStepperButton (*stepper);

    for (auto* stepper : { &tempoUpButton, &tempoDownButton, &barsUpButton, &barsDownButton })
        addAndMakeVisible (stepper);

    for (auto* combo : { &fpsCombo, &denominatorCombo })
    {
        combo->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (combo);
    }

    addAndMakeVisible (inputModeButton);
    inputModeButton.setColour (juce::TextButton::buttonColourId, theme::card);
    inputModeButton.setColour (juce::ComboBox::outlineColourId, theme::border);

    for (const auto& option : getFrameRateOptions())
        fpsCombo.addItem (option.label, fpsCombo.getNumItems() + 1);

    for (const auto denominator : { 1, 2, 4, 8, 16, 32 })
        denominatorCombo.addItem (juce::String (denominator), denominatorCombo.getNumItems() + 1);
}

/** What screen readers announce for each control, and the order in which Tab visits them: the
    segment list column first (the list, its rows' chain toggles, Add Hit Point, Remove), then the
    right-hand side top to bottom and left to right: input mode, start, end, duration, frame rate,
    the four calculation modes, beats per bar, beat unit, tempo, bars, the result, and the footer
    buttons Clear All, Copy Result, Export CSV, Help and Musical Mode. The stepper arrows stay out
    of the Tab order (typing the value does the same); screen readers can still press them. */
void MainComponent::initialiseAccessibility()
{
    struct Naming
    {
        juce::Component* component;
        const char* title;
        const char* description;
    };

    // The two toggle buttons take their caption as title on every refresh. A combo box announces
    // its selected item as its name, so its description starts with what it is.
    const Naming namings[] = {
        { &logoComponent, "Quorlend", "" },
        { &timeDifferenceValue, "", "Time difference of the active hit point, from its start to its end." },
        { &inputModeButton, "",
          "Switches the active hit point between typing its end timecode and typing its duration." },
        { &startEditor, "Start timecode", "Where the hit point starts, as hours:minutes:seconds:frames." },
        { &endEditor, "End timecode", "Where the hit point ends, as hours:minutes:seconds:frames." },
        { &durationEditor, "Duration in seconds",
          "The hit point's length, typed when duration input is on." },
        { &fpsCombo, "Frame rate", "Frame rate: frames per second of the timecodes; DF marks drop-frame." },
        { &numeratorEditor, "Time signature, beats per bar", "The upper number of the time signature." },
        { &denominatorCombo, "Time signature, beat unit",
          "Time signature, beat unit: the lower number, the note value of one beat." },
        { &tempoEditor, "Tempo in BPM", "Beats per minute." },
        { &barsEditor, "Bars", "How many bars the hit point holds." },
        { &tempoUpButton, "Tempo up", "Raises the tempo by 1 BPM." },
        { &tempoDownButton, "Tempo down", "Lowers the tempo by 1 BPM." },
        { &barsUpButton, "Bars up", "Adds one bar." },
        { &barsDownButton, "Bars down", "Takes away one bar." },
        { &clearAllButton, "Clear All", "Replaces every hit point with one new hit point." },
        { &copyResultButton, "Copy Result", "Copies a text summary of every hit point to the clipboard." },
        { &exportCsvButton, "Export CSV", "Saves every hit point to a CSV file." },
        { &helpButton, "Help", "Opens the user manual in the web browser." },
        { &findTempoButton, "Find Tempo", "Finds the tempos that land the chained hit points on the beat." },
        { &musicalModeButton, "", "Restates the part of a bar left over as beats, note values and frames." },
    };

    for (const auto& naming : namings)
    {
        if (*naming.title != 0)
            naming.component->setTitle (naming.title);

        naming.component->setDescription (naming.description);
    }

    // The result takes the keyboard focus itself, so that a screen reader reads it when it is
    // reached; the arrow and page keys it does not use scroll the viewport around it.
    resultViewport.setWantsKeyboardFocus (false);
    resultBox.setWantsKeyboardFocus (true);

    juce::Component* const focusOrder[] = { &segmentList,    &inputModeButton,  &startEditor,
                                            &endEditor,      &durationEditor,   &fpsCombo,
                                            &modeSelector,   &numeratorEditor,  &denominatorCombo,
                                            &tempoEditor,    &barsEditor,       &resultViewport,
                                            &clearAllButton, &copyResultButton, &exportCsvButton,
                                            &helpButton,     &findTempoButton,  &musicalModeButton };

    auto order = 0;
    for (auto* component : focusOrder)
        component->setExplicitFocusOrder (++order);

    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

//==============================================================================
void MainComponent::bindActions()
{
    inputModeButton.onClick = [this] { toggleInputMode(); };

    updateTimecodeField (startEditor,
                         [] (SegmentData& s, const juce::String& text) { s.startTimecode = text; });
    updateTimecodeField (endEditor, [] (SegmentData& s, const juce::String& text) { s.endTimecode = text; });
    updateDoubleField (durationEditor, [] (SegmentData& s, double value) { s.durationSeconds = value; });
    updateDoubleField (tempoEditor, [] (SegmentData& s, double value) { s.tempoBpm = value; });
    updateIntegerField (numeratorEditor,
                        [] (SegmentData& s, int value) { s.timeSignature.numerator = std::max (1, value); });
    updateIntegerField (barsEditor, [] (SegmentData& s, int value) { s.bars = std::max (0, value); });

    tempoUpButton.onClick = [this] { nudgeTempoField (1.0); };
    tempoDownButton.onClick = [this] { nudgeTempoField (-1.0); };
    barsUpButton.onClick = [this] { nudgeBarsField (1); };
    barsDownButton.onClick = [this] { nudgeBarsField (-1); };

    musicalModeButton.onClick = [this] { toggleMusicalMode(); };
    fpsCombo.onChange = [this] { chooseFrameRate(); };
    denominatorCombo.onChange = [this] { chooseDenominator(); };

    clearAllButton.onClick = [this] { appState.clearAll(); };
    copyResultButton.onClick = [this] { copyResult(); };
    exportCsvButton.onClick = [this] { exportCsv(); };
    helpButton.onClick = [this] { openManual(); };
    findTempoButton.onClick = [this] { openFindTempo(); };
}

//==============================================================================
// Field bindings: every keystroke reaches the model leniently; Return or leaving the field commits
// and rewrites the field in its canonical form.

void MainComponent::updateTimecodeField (
    juce::TextEditor& editor, const std::function<void (SegmentData&, const juce::String&)>& setter)
{
    editor.onTextChange = [this, &editor, setter]
    {
        if (isRefreshing)
            return;

        const auto text = Timecode::sanitizeInput (editor.getText());
        editSegmentShownIn (editor, [&] (SegmentData& s) { setter (s, text); });
    };

    editor.onReturnKey = [this, &editor, setter] { commitTimecodeField (editor, setter); };
    editor.onFocusLost = [this, &editor, setter] { commitTimecodeField (editor, setter); };
}

void MainComponent::updateDoubleField (juce::TextEditor& editor,
                                       const std::function<void (SegmentData&, double)>& setter)
{
    editor.onTextChange = [this, &editor, setter]
    {
        if (isRefreshing)
            return;

        const auto trimmed = editor.getText().trim();

        // A lone point is the start of a number still being typed, not a zero.
        if (trimmed == ".")
            return;

        const auto value = readDecimalText (trimmed);
        editSegmentShownIn (editor, [&] (SegmentData& s) { setter (s, value); });
    };

    editor.onReturnKey = [this, &editor, setter] { commitDecimalField (editor, setter); };
    editor.onFocusLost = [this, &editor, setter] { commitDecimalField (editor, setter); };
}

void MainComponent::updateIntegerField (juce::TextEditor& editor,
                                        const std::function<void (SegmentData&, int)>& setter)
{
    editor.onTextChange = [this, &editor, setter]
    {
        if (isRefreshing)
            return;

        const auto value = readIntegerText (editor.getText().trim());
        editSegmentShownIn (editor, [&] (SegmentData& s) { setter (s, value); });
    };

    editor.onReturnKey = [this, &editor, setter] { commitIntegerField (editor, setter); };
    editor.onFocusLost = [this, &editor, setter] { commitIntegerField (editor, setter); };
}

void MainComponent::commitTimecodeField (
    juce::TextEditor& editor, const std::function<void (SegmentData&, const juce::String&)>& setter)
{
    if (isRefreshing)
        return;

    const auto index = findEditedSegmentIndex (editor);
    if (index < 0)
    {
        // The segment the text was typed for is gone, and with it the commit; the field must not
        // keep that text but show the active segment again (no change message will come).
        refreshFromState();
        return;
    }

    const auto rate = findFrameRate (appState.getSegments()[(size_t) index].frameRateLabel);
    const auto committed = Timecode::normalizeInput (editor.getText(), rate);
    editSegmentShownIn (editor, [&] (SegmentData& s) { setter (s, committed); });
    editor.setText (committed, false);
}

void MainComponent::commitDecimalField (juce::TextEditor& editor,
                                        const std::function<void (SegmentData&, double)>& setter)
{
    if (isRefreshing)
        return;

    if (findEditedSegmentIndex (editor) < 0)
    {
        // The segment the text was typed for is gone, and with it the commit; the field must not
        // keep that text but show the active segment again (no change message will come).
        refreshFromState();
        return;
    }

    const auto value = readDecimalText (editor.getText().trim());
    const auto shown = formatThreeDecimals (value);
    editSegmentShownIn (editor, [&] (SegmentData& s) { setter (s, value); });
    editor.setText (shown, false);
}

void MainComponent::commitIntegerField (juce::TextEditor& editor,
                                        const std::function<void (SegmentData&, int)>& setter)
{
    if (isRefreshing)
        return;

    if (findEditedSegmentIndex (editor) < 0)
    {
        // The segment the text was typed for is gone, and with it the commit; the field must not
        // keep that text but show the active segment again (no change message will come).
        refreshFromState();
        return;
    }

    const auto value = readIntegerText (editor.getText().trim());
    editSegmentShownIn (editor, [&] (SegmentData& s) { setter (s, value); });
    editor.setText (juce::String (value), false);
}

void MainComponent::syncEditorText (juce::TextEditor& editor, const juce::String& text)
{
    // The field being typed in keeps what the user typed until it loses the focus.
    if (editor.hasKeyboardFocus (true))
        return;

    editor.setText (text, false);
    editor.getProperties().set (editedSegmentIdProperty, appState.getActiveSegment().id);
}

// A field's text belongs to the segment that was active when the field was last filled. The
// framework delivers "focus lost" asynchronously, after the click that took the focus away has
// been handled; when that click made another segment active (a row of the segment list), the
// commit must still land in the segment the user was typing into, not in the newly active one.
// Segment ids are unique within the list (each new one continues from the last), so the id finds
// the segment again even after others were added or removed; a segment that is gone takes no
// commit.
int MainComponent::findEditedSegmentIndex (const juce::TextEditor& editor) const
{
    const auto* storedId = editor.getProperties().getVarPointer (editedSegmentIdProperty);
    if (storedId == nullptr)
        return appState.getActiveIndex();

    const int id = static_cast<int> (*storedId);
    const auto& segments = appState.getSegments();
    const auto found = std::find_if (segments.begin(), segments.end(),
                                     [id] (const SegmentData& segment) { return segment.id == id; });
    return found == segments.end() ? -1 : static_cast<int> (std::distance (segments.begin(), found));
}

void MainComponent::editSegmentShownIn (const juce::TextEditor& editor, const AppState::SegmentEdit& edit)
{
    const auto index = findEditedSegmentIndex (editor);
    if (index == appState.getActiveIndex())
        appState.updateActiveSegment (edit);
    else if (index >= 0)
        appState.updateSegment (index, edit);
}

void MainComponent::nudgeTempoField (double delta)
{
    if (isRefreshing)
        return;

    const auto trimmed = tempoEditor.getText().trim();
    const auto base = trimmed.isEmpty() ? appState.getActiveSegment().tempoBpm : trimmed.getDoubleValue();
    const auto tempo = std::max (1.0, base + delta);
    appState.updateActiveSegment ([tempo] (SegmentData& s) { s.tempoBpm = tempo; });
}

void MainComponent::nudgeBarsField (int delta)
{
    if (isRefreshing)
        return;

    const auto trimmed = barsEditor.getText().trim();
    const auto base = trimmed.isEmpty() ? appState.getActiveSegment().bars : parseSaturatedInt (trimmed);
    const auto bars = std::max (0, addSaturated (base, delta));
    appState.updateActiveSegment ([bars] (SegmentData& s) { s.bars = bars; });
}

void MainComponent::refreshEnabledStates()
{
    const auto& segment = appState.getActiveSegment();
    const auto endComputed = segment.useDuration || segment.mode == CalcMode::duration;
    const auto tempoEditable = segment.mode != CalcMode::tempo;
    const auto barsEditable = segment.mode == CalcMode::tempo || segment.mode == CalcMode::duration;

    setEditorEnabled (startEditor, ! endComputed);
    setEditorEnabled (endEditor, ! endComputed);
    setEditorEnabled (durationEditor, segment.useDuration);
    setComboEnabled (fpsCombo, true);
    setEditorEnabled (tempoEditor, tempoEditable);
    setButtonEnabled (tempoUpButton, tempoEditable);
    setButtonEnabled (tempoDownButton, tempoEditable);
    setEditorEnabled (barsEditor, barsEditable);
    setButtonEnabled (barsUpButton, barsEditable);
    setButtonEnabled (barsDownButton, barsEditable);

    setLabelEnabledState (startLabel, ! endComputed);
    setLabelEnabledState (endLabel, ! endComputed);
    setLabelEnabledState (durationLabel, segment.useDuration);
    setLabelEnabledState (fpsLabel, true);
    setLabelEnabledState (timeSignatureLabel, true);
    setLabelEnabledState (tempoLabel, tempoEditable);
    setLabelEnabledState (barsLabel, barsEditable);
}

//==============================================================================
// Actions

void MainComponent::toggleInputMode()
{
    appState.updateActiveSegment (
        [] (SegmentData& s)
        {
            // Freeze the segment where it lies on the timeline, so switching keeps its span.
            const auto rate = findFrameRate (s.frameRateLabel);
            const auto startSeconds = Timecode::toSeconds (s.resolvedStartTimecode, rate);
            const auto endSeconds = Timecode::toSeconds (s.resolvedEndTimecode, rate);

            s.useDuration = ! s.useDuration;
            s.startTimecode = Timecode::fromSeconds (startSeconds, rate);
            s.endTimecode = Timecode::fromSeconds (endSeconds, rate);
            s.durationSeconds = std::max (0.0, endSeconds - startSeconds);
        });
}

void MainComponent::toggleMusicalMode()
{
    appState.updateActiveSegment ([] (SegmentData& s) { s.musicalMode = ! s.musicalMode; });
}

void MainComponent::chooseMode (CalcMode mode)
{
    appState.updateActiveSegment ([mode] (SegmentData& s) { s.mode = mode; });
}

void MainComponent::chooseFrameRate()
{
    if (isRefreshing)
        return;

    const auto label = fpsCombo.getText();
    appState.updateActiveSegment ([&label] (SegmentData& s) { s.frameRateLabel = label; });
}

void MainComponent::chooseDenominator()
{
    if (isRefreshing)
        return;

    const auto denominator = std::max (1, parseSaturatedInt (denominatorCombo.getText()));
    appState.updateActiveSegment ([denominator] (SegmentData& s)
                                  { s.timeSignature.denominator = denominator; });
}

void MainComponent::copyResult()
{
    juce::SystemClipboard::copyTextToClipboard (appState.buildClipboardSummary());
}

void MainComponent::exportCsv()
{
    const auto initial = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("brevicue_export.csv");

    fileChooser = std::make_unique<juce::FileChooser> ("Export CSV", initial, "*.csv", true, false, nullptr);

    const auto dialogFlags = juce::FileBrowserComponent::saveMode |
                             juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting;

    fileChooser->launchAsync (
        dialogFlags,
        [safeThis = juce::Component::SafePointer<MainComponent> (this)] (const juce::FileChooser& chooser)
        {
            if (safeThis == nullptr)
                return;

            const auto chosen = chooser.getResult();
            safeThis->fileChooser.reset();
            safeThis->completeCsvExport (chosen);
        });
}

void MainComponent::completeCsvExport (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto file = detail::withCsvExtension (chosen);

    // The dialog only asked about the name as chosen; a different file that the added extension
    // now points at must not be replaced without asking.
    if (file != chosen && file.existsAsFile())
    {
        const auto message = "A file named \"" + file.getFileName() +
                             "\" already exists in this folder. Do you want to replace it?";

        desktopServices.askOkCancel (
            "Export CSV", message, "Replace",
            [safeThis = juce::Component::SafePointer<MainComponent> (this), file] (bool confirmed)
            {
                if (confirmed && safeThis != nullptr)
                    safeThis->writeCsvExport (file);
            });
        return;
    }

    writeCsvExport (file);
}

void MainComponent::writeCsvExport (const juce::File& file)
{
    if (! writeCsvFile (file, appState.buildCsvExport()))
        desktopServices.showWarning ("Export CSV",
                                     "The CSV file could not be saved to the selected location.");
}

juce::File MainComponent::findPackagedManualFile()
{
    return detail::findManualFileFrom (juce::File::getSpecialLocation (juce::File::currentApplicationFile),
                                       getRunningExecutableFile());
}

void MainComponent::openManual()
{
    const auto manual = desktopServices.findManual();

    if (! manual.existsAsFile())
    {
        desktopServices.showWarning ("Help", "The user manual could not be found.");
        return;
    }

    if (! desktopServices.openDocument (manual))
        desktopServices.showWarning ("Help", "The user manual could not be opened in the default browser.");
}

//==============================================================================
// Refresh from the model

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &appState)
        refreshFromState();
}

void MainComponent::refreshFromState()
{
    const auto& segment = appState.getActiveSegment();

    isRefreshing = true;

    syncEditorText (startEditor, segment.resolvedStartTimecode);
    syncEditorText (endEditor, segment.resolvedEndTimecode);
    syncEditorText (durationEditor, formatThreeDecimals (segment.durationSeconds));
    syncEditorText (numeratorEditor, juce::String (segment.timeSignature.numerator));
    syncEditorText (tempoEditor, formatThreeDecimals (segment.tempoBpm));
    syncEditorText (barsEditor, juce::String (segment.bars));

    fpsCombo.setText (segment.frameRateLabel, juce::dontSendNotification);
    denominatorCombo.setText (juce::String (segment.timeSignature.denominator), juce::dontSendNotification);

    refreshToggleButtons (segment);

    timeDifferenceValue.setText (appState.getTimeDifferenceText(), juce::dontSendNotification);
    timeDifferenceValue.setColour (juce::Label::textColourId,
                                   hasNegativeTimeDifference (segment) ? theme::warning : theme::text);

    modeSelector.setActiveMode (segment.mode);
    resultBox.setResult (appState.getActiveResult());

    if (! getLocalBounds().isEmpty())
        resized();

    updateResultViewportLayout();
    segmentList.refresh();
    refreshEnabledStates();

    isRefreshing = false;
    repaint();
}

void MainComponent::refreshToggleButtons (const SegmentData& segment)
{
    const auto inputModeOn = segment.useDuration;
    inputModeButton.setButtonText (inputModeOn ? "DURATION ACTIVE" : "SWITCH TO DURATION");
    inputModeButton.setTitle (inputModeButton.getButtonText());
    inputModeButton.setColour (juce::TextButton::buttonColourId,
                               inputModeOn ? theme::accentStrong : theme::card);
    inputModeButton.setColour (juce::ComboBox::outlineColourId,
                               inputModeOn ? theme::accentGlow : theme::border);
    inputModeButton.setColour (juce::TextButton::textColourOffId, inputModeOn ? theme::text : theme::textDim);
    inputModeButton.setColour (juce::TextButton::textColourOnId, theme::text);

    const auto musicalOn = segment.musicalMode;
    musicalModeButton.setButtonText (musicalOn ? "Musical Mode: ON" : "Musical Mode");
    musicalModeButton.setTitle (musicalModeButton.getButtonText());
    musicalModeButton.setColour (juce::TextButton::buttonColourId,
                                 musicalOn ? theme::accentStrong : theme::cardElevated);
    musicalModeButton.setColour (juce::ComboBox::outlineColourId,
                                 musicalOn ? theme::accentGlow : theme::border);
    musicalModeButton.setColour (juce::TextButton::textColourOffId,
                                 musicalOn ? theme::text : theme::textMuted);
    musicalModeButton.setColour (juce::TextButton::textColourOnId, theme::text);
}

//==============================================================================
// Layout and painting

void MainComponent::resized()
{
    const auto metrics = getLayoutMetrics();
    const auto regions = computeScreenRegions (getLocalBounds());

    auto headerRow = regions.headerBand.reduced (28, 20);
    logoComponent.setBounds (
        headerRow.removeFromLeft (236).withTrimmedTop (2).withTrimmedBottom (8).withTrimmedRight (8));
    auto timeDifferenceBlock = headerRow.removeFromRight (210).reduced (0, 2);
    auto titleColumn = headerRow.withTrimmedLeft (18);

    fitHeaderFonts();
    titleLabel.setBounds (titleColumn.removeFromTop (34));
    subtitleLabel.setBounds (titleColumn.removeFromTop (22));

    // Caption, gap and value are centred as one 54-pixel group.
    const auto groupTop =
        timeDifferenceBlock.getY() + std::max (0, (timeDifferenceBlock.getHeight() - 54) / 2);
    timeDifferenceCaption.setBounds (timeDifferenceBlock.getX(), groupTop, timeDifferenceBlock.getWidth(),
                                     16);
    timeDifferenceValue.setBounds (timeDifferenceBlock.getX(), groupTop + 16 + 4,
                                   timeDifferenceBlock.getWidth(), 34);

    segmentList.setBounds (regions.leftColumn);
    modeSelector.setBounds (regions.modeSection.reduced (12, 8));
    resultViewport.setBounds (regions.resultArea);

    auto inputModeRow = regions.inputModeRow.reduced (10, 2);
    inputModeLabel.setBounds (inputModeRow.removeFromLeft (110));
    inputModeButton.setBounds (inputModeRow.removeFromLeft (156));

    auto placeCaptioned = [&metrics] (juce::Rectangle<int> column, juce::Label& caption)
    {
        caption.setBounds (column.removeFromTop (metrics.fieldLabelHeight));
        return column.removeFromTop (metrics.fieldHeight);
    };

    auto timecodeRow = regions.timecodeSection.reduced (10, 8);
    const auto timecodeColumnWidth = (timecodeRow.getWidth() - 54) / 4;
    auto nextTimecodeColumn = [&]
    {
        auto column = timecodeRow.removeFromLeft (timecodeColumnWidth);
        timecodeRow.removeFromLeft (18);
        return column;
    };
    startEditor.setBounds (placeCaptioned (nextTimecodeColumn(), startLabel));
    endEditor.setBounds (placeCaptioned (nextTimecodeColumn(), endLabel));
    durationEditor.setBounds (placeCaptioned (nextTimecodeColumn(), durationLabel));
    fpsCombo.setBounds (placeCaptioned (timecodeRow, fpsLabel));

    auto musicRow = regions.musicSection;
    const auto musicColumnWidth = (musicRow.getWidth() - 36) / 3;
    auto nextMusicColumn = [&]
    {
        auto column = musicRow.removeFromLeft (musicColumnWidth);
        musicRow.removeFromLeft (18);
        return column.reduced (16, 8);
    };

    auto signatureRow = placeCaptioned (nextMusicColumn(), timeSignatureLabel);
    numeratorEditor.setBounds (signatureRow.removeFromLeft ((signatureRow.getWidth() - 16) / 2));
    signatureRow.removeFromLeft (16);
    denominatorCombo.setBounds (signatureRow);

    // The arrows sit over the editor's right end, where its wide right border keeps text clear.
    auto placeStepperField = [] (juce::Rectangle<int> row, juce::TextEditor& editor, juce::ArrowButton& up,
                                 juce::ArrowButton& down)
    {
        editor.setBounds (row);
        auto arrows = row.removeFromRight (20).reduced (2, 4);
        up.setBounds (arrows.removeFromTop (arrows.getHeight() / 2));
        down.setBounds (arrows);
    };
    placeStepperField (placeCaptioned (nextMusicColumn(), tempoLabel), tempoEditor, tempoUpButton,
                       tempoDownButton);
    placeStepperField (placeCaptioned (musicRow.reduced (16, 8), barsLabel), barsEditor, barsUpButton,
                       barsDownButton);

    auto footer = regions.footer.reduced (0, 10);
    auto buttonRow = footer.removeFromLeft (520);
    for (auto* button : { &clearAllButton, &copyResultButton, &exportCsvButton, &helpButton })
    {
        button->setBounds (buttonRow.removeFromLeft (118));
        buttonRow.removeFromLeft (16);
    }
    musicalModeButton.setBounds (footer.removeFromRight (144));
    // In the free stretch between Help and the musical-mode switch, at the same pitch.
    findTempoButton.setBounds (helpButton.getRight() + 16, helpButton.getY(), 118, helpButton.getHeight());

    updateResultViewportLayout();
}

void MainComponent::fitHeaderFonts()
{
    auto titleFont = theme::numericFont (25.0f, juce::Font::bold);
    titleFont.setExtraKerningFactor (0.16f);
    const auto subtitleFont = theme::headingFont (14.0f, juce::Font::bold);

    // Stretch the title towards the subtitle's width, by at most 45 %, never squeezing it.
    const auto subtitleWidth = std::max (1.0f, measureTextWidth (subtitleFont, subtitleLabel.getText()));
    const auto titleWidth = std::max (1.0f, measureTextWidth (titleFont, titleLabel.getText()));
    titleFont.setHorizontalScale (juce::jlimit (1.0f, 1.45f, subtitleWidth / titleWidth));

    titleLabel.setFont (titleFont);
    subtitleLabel.setFont (subtitleFont);
}

void MainComponent::updateResultViewportLayout()
{
    auto width = std::max (1, resultViewport.getWidth());
    const auto height = std::max (1, resultViewport.getHeight());

    // Two pixels of tolerance keep a box that barely overflows from getting a scroll bar.
    auto preferred = resultBox.getPreferredHeightForWidth (width);
    if (preferred > height + 2)
    {
        width = std::max (1, width - resultViewport.getScrollBarThickness());
        preferred = resultBox.getPreferredHeightForWidth (width);
    }

    const auto scrolling = preferred > height + 2;
    resultViewport.setScrollBarsShown (scrolling, false, scrolling, false);
    resultBox.setSize (width, scrolling ? preferred : height);

    if (! scrolling)
        resultViewport.setViewPosition (0, 0);
}

void MainComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    paintBackdrop (g, bounds);

    const auto panels = detail::computeMainScreenPanels (bounds);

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

namespace brevicue
{

//==============================================================================
// Find Tempo: the button, Ctrl+T (Cmd+T on macOS) and marker files dropped on the screen.

void MainComponent::openFindTempo()
{
    if (findTempoWindow == nullptr)
        findTempoWindow = std::make_unique<FindTempoWindow> (appState, lookAndFeel);

    findTempoWindow->showSeeded();
}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0))
    {
        openFindTempo();
        return true;
    }

    return false;
}

void MainComponent::parentHierarchyChanged()
{
    // Listening at the top of the window also hears the shortcut when no field has the focus.
    auto* top = getTopLevelComponent();
    if (top == keyListenerHost.getComponent())
        return;

    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (this);

    keyListenerHost = top;
    top->addKeyListener (this);
}

bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1;
}

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.size() != 1)
        return;

    openFindTempo();
    findTempoWindow->getContent().importMarkerFile (juce::File (files[0]));
}

} // namespace brevicue
