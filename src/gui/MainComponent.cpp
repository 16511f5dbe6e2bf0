/*
 * Builds and runs the main calculator screen. Input changes the active segment in appState, whose
 * change message leads back to refreshFromState, and that one pass rewrites the fields, buttons
 * and result from the model. isRefreshing is set during the pass so that the combo handlers don't
 * take it for user input. The surfaces behind the widgets are painted through a backdrop cache
 * that is given the screen's bounds and a list of rectangles. A Find Tempo window, made on first
 * use, works on the same state.
 */
#include "MainComponent.h"

#include "FindTempoWindow.h"
#include "MainScreenBackdrop.h"
#include "MainScreenLayout.h"

#include "CsvFileWriter.h"
#include "EmbeddedAssets.h"
#include "FrameRateOption.h"
#include "ManualLocation.h"
#include "NumberText.h"
#include "Timecode.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <utility>

namespace brevicue
{

namespace
{

// Lays the text out as a single line and takes the width of the box around its glyphs, spaces
// included; the count of -1 means the whole line. Kerning set on the font is part of the width, so
// it has to be set before measuring.
float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// Compares the resolved timecodes as seconds at the segment's own rate. At 24 frames per second a
// start of 00:00:10:00 and an end of 00:00:08:12 compare as 10.0 > 8.5, so the result is true.
// Equal times are not negative, and neither is a segment that is entered as a duration.
bool hasNegativeTimeDifference (const SegmentData& segment)
{
    if (segment.useDuration)
        return false;

    const auto& rate = findFrameRate (segment.frameRateLabel);
    return Timecode::toSeconds (segment.resolvedStartTimecode, rate) >
           Timecode::toSeconds (segment.resolvedEndTimecode, rate);
}

/*  An enabled field is drawn straight over the screen, so the screen's kept backdrop can hold its
    background; a disabled one is drawn faded as a layer of its own, background and all. */
void setEditorEnabled (FieldEditor& editor, bool enabled)
{
    editor.setEnabled (enabled);
    editor.setAlpha (enabled ? 1.0f : 0.45f);
    editor.setBackgroundDrawnBehind (enabled);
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

// The label switches to a separate inactive colour, so its alpha drops only a little, unlike that
// of the faded fields and buttons.
void setLabelEnabledState (juce::Label& label, bool enabled)
{
    label.setColour (juce::Label::textColourId, enabled ? theme::text : theme::inactiveLabelColour());
    label.setAlpha (enabled ? 1.0f : 0.92f);
}

// Every field's background and outline, whether the field or the backdrop behind it draws them.
juce::Colour fieldBackgroundColour()
{
    return theme::input;
}

juce::Colour fieldOutlineColour()
{
    return theme::border;
}

// The background and outline come from the same two functions that paintFieldBackgrounds uses, so
// a field looks alike whoever draws them. The 0 in the input restrictions sets no length limit.
// Only single characters are filtered, so text such as "1.2,3" can still be typed and reaches the
// bindings.
void configureEditor (juce::TextEditor& editor, const juce::String& allowedCharacters)
{
    editor.setColour (juce::TextEditor::backgroundColourId, fieldBackgroundColour());
    editor.setColour (juce::TextEditor::outlineColourId, fieldOutlineColour());
    editor.setColour (juce::TextEditor::focusedOutlineColourId, theme::accentGlow);
    editor.setColour (juce::TextEditor::textColourId, theme::text);
    editor.setColour (juce::TextEditor::highlightColourId, theme::accent.withAlpha (0.42f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, theme::text);
    editor.setJustification (juce::Justification::centred);
    editor.setInputRestrictions (0, allowedCharacters);
    editor.setSelectAllWhenFocused (false);
}

// The arrows act as soon as the mouse goes down, and they don't take the keyboard focus themselves
// when clicked.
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

/** The header title and the time difference draw in their own numeric face; the look-and-feel's
    label rule would otherwise turn them into bold heading text. */
void keepOwnFont (juce::Label& label)
{
    label.getProperties().set (theme::keepsOwnFontProperty, true);
}
} // namespace

namespace detail
{
// The extension test ignores case, so "cue.CSV" comes back unchanged. Otherwise whatever follows
// the last dot is replaced: "cue" and "cue.txt" both become "cue.csv", which may name a file other
// than the chosen one. completeCsvExport checks for that.
juce::File withCsvExtension (const juce::File& chosen)
{
    return chosen.hasFileExtension ("csv") ? chosen : chosen.withFileExtension (".csv");
}

} // namespace detail

//==============================================================================
MainComponent::MainComponent()
    : backdropCache (paintScreenSurfaces)
    , tooltipWindow (this, 700)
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
    // Being opaque promises that paint covers the whole area, so the framework doesn't draw what
    // lies behind. The backdrop drawn in paint has to keep that promise.
    setOpaque (true);

    const auto faces = loadEmbeddedFaces();
    uiTypeface = faces.ui;
    numericTypeface = faces.numeric;
    lookAndFeel.useEmbeddedFaces (faces);

    // The framework resolves a font that names no typeface object (the UI face, and the numeric
    // face asked for by family name) through the default look-and-feel only, so the embedded faces
    // reach the labels, buttons and editors only while this one is the default.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // Typefaces looked up under the previous default would still be served from the cache, so it
    // is emptied after the switch.
    juce::Typeface::clearTypefaceCache();

    logoImage = loadEmbeddedWordmark();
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

    // The false leaves ownership of the box with this class, where it is a member; a viewport that
    // owned it would delete it a second time.
    resultViewport.setViewedComponent (&resultBox, false);
    resultViewport.setScrollBarsShown (true, false, true, false);
    resultViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    resultViewport.getVerticalScrollBar().setSingleStepSize (22.0);
    addAndMakeVisible (resultViewport);

    // A text button has no outline colour id of its own, so the outline is stored under the combo
    // box's id, as the framework's stock look-and-feel expects.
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

    // These steps come last because they need the finished widgets: setSize runs resized, which
    // places them, and the refresh fills them from the model without waiting for a first change
    // message.
    appState.addChangeListener (this);
    setSize (1280, 860);
    refreshFromState();
}

MainComponent::~MainComponent()
{
    // The window was built on appState and lookAndFeel, which are members here, so it has to go
    // before they do.
    findTempoWindow.reset();
    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (this);
    appState.removeChangeListener (this);
    setLookAndFeel (nullptr);

    // The default is given back only while it is still this screen's own, so that one installed
    // later by other code stays in place. Without the reset the framework would keep a pointer to
    // a destroyed member, and cached typefaces would stay in use.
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

    // The right border is 32 pixels for tempo and bars, the two fields with stepper arrows, and 10
    // for the rest, so that their text keeps clear of that side.
    const EditorSetup setups[] = {
        { &startEditor, "0123456789:;", "00:00:00:00", 22.0f, 10 },
        { &endEditor, "0123456789:;", "00:00:10:00", 22.0f, 10 },
        { &durationEditor, "0123456789.,", "0.000", 21.0f, 10 },
        { &numeratorEditor, "0123456789", "4", 19.0f, 10 },
        { &tempoEditor, "0123456789.,", "120.000", 21.0f, 32 },
        { &barsEditor, "0123456789", "8", 19.0f, 32 },
    };

    for (const auto& setup : setups)
    {
        auto& editor = *setup.editor;
        configureEditor (editor, setup.allowedCharacters);
        editor.setTextToShowWhenEmpty (setup.placeholder, theme::textDim);

        const auto font = theme::numericFont (setup.fontHeight, juce::Font::plain);
        // setFont covers text inserted from now on, and applyFontToAllText covers what the editor
        // already holds, so both are needed for one consistent look.
        editor.setFont (font);
        editor.applyFontToAllText (font, true);
        editor.setBorder (juce::BorderSize<int> (1, 10, 1, setup.rightBorder));
    }

    for (const auto& setup : setups)
        addAndMakeVisible (setup.editor);

    for (auto* stepper : { &tempoUpButton, &tempoDownButton, &barsUpButton, &barsDownButton })
        configureStepperButton (*stepper);

    // The arrows are added after the editors because later children lie in front: where the two
    // overlap, the arrow is seen and gets the click.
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

    // Item ids start at 1, since a combo box keeps 0 for no selection. chooseFrameRate reads the
    // item's text, so the label has to be one that findFrameRate can look up.
    for (const auto& option : getFrameRateOptions())
        fpsCombo.addItem (option.label, fpsCombo.getNumItems() + 1);

    // The id is the item's position, not its value: 8 is the fourth item and gets id 4. That is
    // why chooseDenominator parses the text instead of using the id.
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

    // An empty title in the table means that the title is left alone here, either because
    // refreshToggleButtons sets it or because the control announces its own text. The description
    // is set in each case, even when it is empty.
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

    // An explicit order of 0 means none to the framework, so counting starts at 1: segmentList
    // gets 1 and musicalModeButton, the last of the array, gets 18. To change the Tab order, move
    // the entry in the array.
    auto order = 0;
    for (auto* component : focusOrder)
        component->setExplicitFocusOrder (++order);

    // Focus orders are compared within one focus container, so the screen declares itself to be
    // one for the numbers above to take effect together.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

//==============================================================================
void MainComponent::bindActions()
{
    inputModeButton.onClick = [this] { toggleInputMode(); };

    updateTimecodeField (startEditor,
                         [] (SegmentData& s, const juce::String& text) { s.startTimecode = text; });
    updateTimecodeField (endEditor, [] (SegmentData& s, const juce::String& text) { s.endTimecode = text; });
    updateDoubleField (
        durationEditor, [] (SegmentData& s, double value) { s.durationSeconds = value; },
        [] (const SegmentData& s) { return s.durationSeconds; });
    updateDoubleField (
        tempoEditor, [] (SegmentData& s, double value) { s.tempoBpm = value; },
        [] (const SegmentData& s) { return s.tempoBpm; });
    // The setters hold the limits for typed values. A typed 0 for beats per bar is stored as 1,
    // since a bar without beats has no length, while 0 is allowed for bars.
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
// Field bindings (FieldBinding.h): every keystroke reaches the model leniently; Return or leaving
// the field commits and rewrites the field in its canonical form.

void MainComponent::updateTimecodeField (
    FieldEditor& editor, const std::function<void (SegmentData&, const juce::String&)>& setter)
{
    fieldBinder.bindTimecode (editor, setter);
}

void MainComponent::updateDoubleField (FieldEditor& editor,
                                       const std::function<void (SegmentData&, double)>& setter,
                                       const std::function<double (const SegmentData&)>& getter)
{
    fieldBinder.bindDecimal (editor, setter, getter);
}

void MainComponent::updateIntegerField (FieldEditor& editor,
                                        const std::function<void (SegmentData&, int)>& setter)
{
    fieldBinder.bindInteger (editor, setter);
}

void MainComponent::commitTimecodeField (
    FieldEditor& editor, const std::function<void (SegmentData&, const juce::String&)>& setter)
{
    fieldBinder.commitTimecode (editor, setter);
}

void MainComponent::commitDecimalField (FieldEditor& editor,
                                        const std::function<void (SegmentData&, double)>& setter,
                                        const std::function<double (const SegmentData&)>& getter)
{
    fieldBinder.commitDecimal (editor, setter, getter);
}

void MainComponent::commitIntegerField (FieldEditor& editor,
                                        const std::function<void (SegmentData&, int)>& setter)
{
    fieldBinder.commitInteger (editor, setter);
}

void MainComponent::syncEditorText (juce::TextEditor& editor, const juce::String& text)
{
    fieldBinder.syncText (editor, text);
}

void MainComponent::nudgeTempoField (double delta)
{
    fieldBinder.nudgeDecimal (
        tempoEditor, delta, 1.0, [] (SegmentData& s, double tempo) { s.tempoBpm = tempo; },
        [] (const SegmentData& s) { return s.tempoBpm; });
}

void MainComponent::nudgeBarsField (int delta)
{
    fieldBinder.nudgeInteger (
        barsEditor, delta, 0, [] (SegmentData& s, int bars) { s.bars = bars; },
        [] (const SegmentData& s) { return s.bars; });
}

// Derives what can be edited from the mode and the duration switch. Tempo mode locks the tempo and
// opens the bars; duration mode opens both but locks start and end; the remaining modes open the
// tempo and lock the bars. Duration input locks start and end in any mode and is the one thing
// that opens the duration field. Each label takes the same condition as its field, so the two must
// be changed together.
void MainComponent::refreshEnabledStates()
{
    const auto& segment = appState.getActiveSegment();
    const auto endComputed = segment.useDuration || segment.mode == CalcMode::duration;
    const auto tempoEditable = segment.mode != CalcMode::tempo;
    const auto barsEditable = segment.mode == CalcMode::tempo || segment.mode == CalcMode::duration;

    // Enabling or disabling a field also moves its background into or out of the backdrop, because
    // getBackdropLayout lists only fields whose background is drawn behind them.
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

            // Start, end and duration are all rewritten whichever way the switch goes, so both
            // kinds of input describe the same span. At 24 frames per second, 00:00:10:00 to
            // 00:00:12:12 is read as 10.0 and 12.5 seconds and gives a duration of 2.5.
            s.useDuration = ! s.useDuration;
            s.startTimecode = Timecode::fromSeconds (startSeconds, rate);
            s.endTimecode = Timecode::fromSeconds (endSeconds, rate);
            // An end that lies before the start becomes a duration of 0, not a negative one.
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
    // refreshFromState writes the combo's text without a notification; this guard also keeps out
    // any change reported while the refresh is under way, which would write the model from inside
    // its own update.
    if (isRefreshing)
        return;

    const auto label = fpsCombo.getText();
    // The label is captured by reference, which is valid as long as the function runs before
    // updateActiveSegment returns.
    appState.updateActiveSegment ([&label] (SegmentData& s) { s.frameRateLabel = label; });
}

void MainComponent::chooseDenominator()
{
    if (isRefreshing)
        return;

    // The lower limit keeps 0 and negative numbers out of the time signature, where the
    // denominator is a divisor.
    const auto denominator = std::max (1, numberText::readSaturatedInt (denominatorCombo.getText()));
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

    // The chooser is a member because launchAsync returns at once: a local one would be destroyed,
    // and its dialog with it, before the user could answer.
    fileChooser = std::make_unique<juce::FileChooser> ("Export CSV", initial, "*.csv", true, false, nullptr);

    const auto dialogFlags = juce::FileBrowserComponent::saveMode |
                             juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting;

    fileChooser->launchAsync (
        dialogFlags,
        [safeThis = juce::Component::SafePointer<MainComponent> (this)] (const juce::FileChooser& chooser)
        {
            // The dialog can still be open when the screen is destroyed; the guarded pointer is
            // then null and nothing more may be touched.
            if (safeThis == nullptr)
                return;

            // The file is copied out first, because the reset destroys the very object that
            // chooser refers to. After that line chooser must not be used again.
            const auto chosen = chooser.getResult();
            safeThis->fileChooser.reset();
            safeThis->completeCsvExport (chosen);
        });
}

// Takes the dialog's choice to the write, with at most one more question. An empty file means that
// the dialog was cancelled. A chosen "cue.csv" is written directly, since the dialog already
// warned about overwriting it. A chosen "cue" turns into "cue.csv", and if that file exists the
// user is asked first.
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

        // The file is captured by value because this function's own variables may be gone when the
        // answer arrives. Nothing is written if the user declines or the screen no longer exists.
        desktopServices.askOkCancel (
            "Export CSV", message, "Replace",
            [safeThis = juce::Component::SafePointer<MainComponent> (this), file] (bool confirmed)
            {
                if (confirmed && safeThis != nullptr)
                    safeThis->writeCsvExport (file);
            });
        // From here the write belongs to the answer's callback; falling through would replace the
        // file regardless of it.
        return;
    }

    writeCsvExport (file);
}

// The CSV text is built at this moment, not when the dialog opened, so it holds the state as it is
// when the file is written. A failed write ends in a warning and leaves the model as it was.
void MainComponent::writeCsvExport (const juce::File& file)
{
    if (! writeCsvFile (file, appState.buildCsvExport()))
        desktopServices.showWarning ("Export CSV",
                                     "The CSV file could not be saved to the selected location.");
}

juce::File MainComponent::findPackagedManualFile()
{
    return findPackagedManual();
}

void MainComponent::openManual()
{
    const auto manual = desktopServices.findManual();

    // existsAsFile is false for an empty path and for a folder too, so both count as a missing
    // manual.
    if (! manual.existsAsFile())
    {
        desktopServices.showWarning ("Help", "The user manual could not be found.");
        return;
    }

    desktopServices.openDocument (
        manual,
        [safeThis = juce::Component::SafePointer<MainComponent> (this)] (bool opened)
        {
            if (! opened && safeThis != nullptr)
                safeThis->desktopServices.showWarning (
                    "Help", "The user manual could not be opened in the default browser.");
        });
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

    // Set until just before the final paint. Nothing in between may return early, or the flag
    // would stay set and the frame rate and denominator boxes would ignore the user from then on.
    isRefreshing = true;

    // The two timecode fields show the resolved times, that is, where the segment lies on the
    // timeline, and not the text stored in startTimecode and endTimecode.
    syncEditorText (startEditor, segment.resolvedStartTimecode);
    syncEditorText (endEditor, segment.resolvedEndTimecode);
    syncEditorText (durationEditor, numberText::formatFixed (segment.durationSeconds, 3));
    syncEditorText (numeratorEditor, juce::String (segment.timeSignature.numerator));
    syncEditorText (tempoEditor, numberText::formatFixed (segment.tempoBpm, 3));
    syncEditorText (barsEditor, juce::String (segment.bars));

    fpsCombo.setText (segment.frameRateLabel, juce::dontSendNotification);
    denominatorCombo.setText (juce::String (segment.timeSignature.denominator), juce::dontSendNotification);

    refreshToggleButtons (segment);

    timeDifferenceValue.setText (appState.getTimeDifferenceText(), juce::dontSendNotification);
    timeDifferenceValue.setColour (juce::Label::textColourId,
                                   hasNegativeTimeDifference (segment) ? theme::warning : theme::text);

    modeSelector.setActiveMode (segment.mode);
    // The result has to be in the box before updateResultViewportLayout runs, since that asks the
    // box how tall its content is and decides from the answer whether it scrolls.
    resultBox.setResult (appState.getActiveResult());

    updateResultViewportLayout();
    segmentList.refresh();
    refreshEnabledStates();

    // Nothing here repaints the screen as a whole: every widget repaints itself when what it shows
    // changes, and the backdrop and panels behind them depend only on the size and the layout.
    isRefreshing = false;
    showChangesNow();
}

/*  The framework paints what was invalidated on its next frame tick, up to a frame after the
    change. Here the model and every widget are up to date, so the change the user just made (a
    key, a click) is painted at once, in one paint. The window does not paint again while the X
    server is still taking its last picture, so quick changes are not painted faster than shown. */
void MainComponent::showChangesNow()
{
    // There is no peer until the screen sits in a window on the desktop. The constructor already
    // refreshes before that, and then there is nothing to paint.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

// Gives both toggle buttons their caption, accessible title and colours from the segment. The
// title is read back from the button, so the caption has to be set first; that way a screen reader
// announces the state that is shown.
void MainComponent::refreshToggleButtons (const SegmentData& segment)
{
    const auto inputModeOn = segment.useDuration;
    inputModeButton.setButtonText (inputModeOn ? "DURATION ACTIVE" : "SWITCH TO DURATION");
    inputModeButton.setTitle (inputModeButton.getButtonText());
    theme::applyToggleColours (inputModeButton, inputModeOn, { theme::card, theme::border, theme::textDim });

    const auto musicalOn = segment.musicalMode;
    musicalModeButton.setButtonText (musicalOn ? "Musical Mode: ON" : "Musical Mode");
    musicalModeButton.setTitle (musicalModeButton.getButtonText());
    theme::applyToggleColours (musicalModeButton, musicalOn,
                               { theme::cardElevated, theme::border, theme::textMuted });
}

//==============================================================================
// Layout and painting

void MainComponent::resized()
{
    const auto placement = computeMainScreenPlacement (getLocalBounds());

    logoComponent.setBounds (placement.logo);
    fitHeaderFonts();
    titleLabel.setBounds (placement.title);
    subtitleLabel.setBounds (placement.subtitle);
    timeDifferenceCaption.setBounds (placement.timeDifferenceCaption);
    timeDifferenceValue.setBounds (placement.timeDifferenceValue);

    segmentList.setBounds (placement.segmentList);
    modeSelector.setBounds (placement.modeSelector);
    resultViewport.setBounds (placement.resultViewport);

    inputModeLabel.setBounds (placement.inputModeLabel);
    inputModeButton.setBounds (placement.inputModeButton);

    startLabel.setBounds (placement.startLabel);
    startEditor.setBounds (placement.startEditor);
    endLabel.setBounds (placement.endLabel);
    endEditor.setBounds (placement.endEditor);
    durationLabel.setBounds (placement.durationLabel);
    durationEditor.setBounds (placement.durationEditor);
    fpsLabel.setBounds (placement.fpsLabel);
    fpsCombo.setBounds (placement.fpsCombo);

    timeSignatureLabel.setBounds (placement.timeSignatureLabel);
    numeratorEditor.setBounds (placement.numeratorEditor);
    denominatorCombo.setBounds (placement.denominatorCombo);
    tempoLabel.setBounds (placement.tempoLabel);
    tempoEditor.setBounds (placement.tempoEditor);
    tempoUpButton.setBounds (placement.tempoUpButton);
    tempoDownButton.setBounds (placement.tempoDownButton);
    barsLabel.setBounds (placement.barsLabel);
    barsEditor.setBounds (placement.barsEditor);
    barsUpButton.setBounds (placement.barsUpButton);
    barsDownButton.setBounds (placement.barsDownButton);

    clearAllButton.setBounds (placement.clearAllButton);
    copyResultButton.setBounds (placement.copyResultButton);
    exportCsvButton.setBounds (placement.exportCsvButton);
    helpButton.setBounds (placement.helpButton);
    findTempoButton.setBounds (placement.findTempoButton);
    musicalModeButton.setBounds (placement.musicalModeButton);

    // These two go last because they build on the bounds set above: the result layout measures the
    // viewport, and the backdrop collects the rectangles of the fields and of the result box once
    // its size is settled.
    updateResultViewportLayout();
    prepareBackdrop();
}

// Narrows or widens the title according to its own width and the subtitle's. The kerning is set
// before measuring so that the letter spacing counts. The title font is made anew on each call, so
// the scale of an earlier call doesn't build up, and both labels need their text before the first
// call.
void MainComponent::fitHeaderFonts()
{
    auto titleFont = theme::numericFont (25.0f, juce::Font::bold);
    titleFont.setExtraKerningFactor (0.16f);
    const auto subtitleFont = theme::headingFont (14.0f, juce::Font::bold);

    titleFont.setHorizontalScale (
        headerTitleHorizontalScale (measureTextWidth (titleFont, titleLabel.getText()),
                                    measureTextWidth (subtitleFont, subtitleLabel.getText())));

    titleLabel.setFont (titleFont);
    subtitleLabel.setFont (subtitleFont);
}

// Runs after a new result and after a resize, as either can change the height the content needs.
// The height is passed as a function because it depends on the width, and the layout can ask for
// it at the width it settles on.
void MainComponent::updateResultViewportLayout()
{
    const auto layout = computeResultViewportLayout (
        resultViewport.getWidth(), resultViewport.getHeight(), resultViewport.getScrollBarThickness(),
        [this] (int width) { return resultBox.getPreferredHeightForWidth (width); });

    // The first and third arguments concern the vertical direction, the bar and scrolling without
    // it, and both follow the layout. The horizontal ones stay off.
    resultViewport.setScrollBarsShown (layout.scrolling, false, layout.scrolling, false);
    resultBox.setSize (layout.contentWidth, layout.contentHeight);

    // A box that was scrolled down and now fits would otherwise keep its old offset and hide its
    // top lines.
    if (! layout.scrolling)
        resultViewport.setViewPosition (0, 0);

    // A box that scrolls moves over the backdrop, so it draws its own surface.
    resultBox.setSurfaceDrawnBehind (! layout.scrolling);
}

/*  The backdrop's layout: the fields whose backgrounds it draws, an empty rectangle, then the
    result box's surface (see paintResultSurface). */
BackdropCache::Layout MainComponent::getBackdropLayout() const
{
    BackdropCache::Layout layout;
    // Hidden and faded fields are left out, since the backdrop must not show a background for
    // them. Fields without a size are left out for another reason as well: an empty rectangle is
    // the mark that ends this part of the list.
    for (const auto* field :
         { &startEditor, &endEditor, &durationEditor, &numeratorEditor, &tempoEditor, &barsEditor })
        if (field->isVisible() && field->isBackgroundDrawnBehind() && ! field->getBounds().isEmpty())
            layout.push_back (field->getBounds());

    // The mark is added even when no result surface follows. With two enabled fields and a box of
    // one surface area the list is: field, field, empty, viewport, box, area.
    layout.emplace_back();

    const auto surface = getResultSurfaceLayout();
    layout.insert (layout.end(), surface.begin(), surface.end());
    return layout;
}

/*  The viewport, the box's place in the screen, then the box's surface areas; nothing when the box
    draws its own surface. */
BackdropCache::Layout MainComponent::getResultSurfaceLayout() const
{
    if (! resultBox.isSurfaceDrawnBehind())
        return {};

    // The box is a child of the viewport, so its bounds are converted to this component's
    // coordinates, the ones the backdrop is painted in. The viewport goes along because it limits
    // what can be seen of the box.
    BackdropCache::Layout layout { resultViewport.getBounds(),
                                   getLocalArea (&resultBox, resultBox.getLocalBounds()) };
    const auto surface = resultBox.getSurfaceAreas();
    layout.insert (layout.end(), surface.begin(), surface.end());
    return layout;
}

/*  Each background is drawn as the framework draws the field itself, with the field's clip and
    origin, so that it lands on the same pixels. */
void MainComponent::paintFieldBackgrounds (juce::Graphics& g, const BackdropCache::Layout& fields)
{
    for (const auto& field : fields)
    {
        // The saved state is restored at the end of each turn, so the clip and origin of one field
        // don't carry over to the next. A field wholly outside the clip is skipped.
        juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (field))
        {
            g.setOrigin (field.getPosition());
            theme::drawFieldBackground (g, field.getWidth(), field.getHeight(), fieldBackgroundColour(),
                                        fieldOutlineColour());
        }
    }
}

/*  The result box's surface is drawn as the framework draws the box itself, inside the viewport,
    with the same clip and origin, so that the box's text lands on the same pixels as when the box
    drew its whole self. */
void MainComponent::paintResultSurface (juce::Graphics& g, const BackdropCache::Layout& layout)
{
    // Drawing needs the viewport, the box and at least one area. The list arrives empty when the
    // box draws its own surface.
    if (layout.size() < 3)
        return;

    const auto viewport = layout[0];
    const auto box = layout[1];
    juce::Graphics::ScopedSaveState saved (g);
    // Both rectangles are in screen coordinates, so both clips must come before the origin moves
    // to the box. The second narrows the first, which leaves the part of the box that lies inside
    // the viewport.
    if (g.reduceClipRegion (viewport) && g.reduceClipRegion (box))
    {
        g.setOrigin (box.getPosition());
        // The entries from the third on are the surface areas, drawn relative to the box now that
        // the origin is there.
        ResultBoxComponent::paintSurface (g, { layout.begin() + 2, layout.end() });
    }
}

// Paints the picture that the backdrop cache keeps, from back to front: backdrop, panels, field
// backgrounds, result surface. It works from its arguments alone and must not read the widgets,
// because the picture can be made on a worker thread while they change.
void MainComponent::paintScreenSurfaces (juce::Graphics& g, juce::Rectangle<int> bounds,
                                         const BackdropCache::Layout& layout)
{
    paintBackdrop (g, bounds);
    paintMainScreenPanels (g, detail::computeMainScreenPanels (bounds));

    // Splits the list at its first empty rectangle. From A, B, empty, V, X, S the fields are A and
    // B and the result surface gets V, X, S. Without the mark the whole list is taken as fields.
    const auto fieldsEnd = std::find (layout.begin(), layout.end(), juce::Rectangle<int>());
    paintFieldBackgrounds (g, { layout.begin(), fieldsEnd });
    if (fieldsEnd != layout.end())
        paintResultSurface (g, { std::next (fieldsEnd), layout.end() });
}

/*  The first frame waits for the window to be mapped; the backdrop is made meanwhile, on a worker
    thread, for the scale the window paints at. */
void MainComponent::prepareBackdrop()
{
    // Without a window there is no scale to prepare for. parentHierarchyChanged calls this again
    // when the screen is put into one.
    if (auto* peer = getPeer())
    {
        // The two factors multiply: a platform scale of 2.0 and a desktop scale of 1.5 make 3
        // pixels to a unit, and the picture has to be made at that size to match the window's
        // pixels.
        const auto scale = peer->getPlatformScaleFactor() * peer->getComponent().getDesktopScaleFactor();
        backdropCache.prepare (getLocalBounds(), static_cast<float> (scale), getBackdropLayout());
    }
}

void MainComponent::paint (juce::Graphics& g)
{
    // The layout is collected anew for each paint, so a field that has been switched on or off
    // since the last one is taken into account without any extra call.
    backdropCache.draw (g, getLocalBounds(), getBackdropLayout());
}

} // namespace brevicue

namespace brevicue
{

//==============================================================================
// Find Tempo: the button, Ctrl+T (Cmd+T on macOS) and marker files dropped on the screen.

void MainComponent::openFindTempo()
{
    // The window is made once and then kept, since closing it just hides it. It refers to this
    // screen's state and look-and-feel.
    if (findTempoWindow == nullptr)
        findTempoWindow = std::make_unique<FindTempoWindow> (appState, lookAndFeel);

    findTempoWindow->showSeeded();
}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The comparison includes the modifiers, so the same key with Shift added does not match, and
    // the character of 0 leaves the typed character out of it. Returning true ends the key's
    // journey; false passes it on to others.
    if (key == juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0))
    {
        openFindTempo();
        return true;
    }

    return false;
}

void MainComponent::parentHierarchyChanged()
{
    // Joining a window is the first time a peer can be there, and resized may have run before it,
    // so the backdrop is prepared here too.
    prepareBackdrop();

    // Listening at the top of the window also hears the shortcut when no field has the focus.
    auto* top = getTopLevelComponent();
    // The hierarchy can change below the same top component; returning here avoids moving the
    // listener for nothing.
    if (top == keyListenerHost.getComponent())
        return;

    // The listener leaves the old top component before it joins the new one, so that a key press
    // in a former window doesn't open Find Tempo here.
    if (keyListenerHost != nullptr)
        keyListenerHost->removeKeyListener (this);

    keyListenerHost = top;
    top->addKeyListener (this);
}

// Just the number of files counts at this point: a single file of any type is accepted, and
// several at once are refused.
bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1;
}

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.size() != 1)
        return;

    // Opening comes first because it creates the window if there is none yet, and because a hidden
    // window is seeded from the chain as it is shown. The import then works on the seeded content.
    openFindTempo();
    findTempoWindow->getContent().importMarkerFile (juce::File (files[0]));
}

} // namespace brevicue
