/*
 * Turns a set of search settings and a list of timed hits into a ranked table of tempos, and sends
 * the chosen tempo to the main window's chain or to a MIDI file. Control runs in a loop: a field's
 * change is copied into the model, restartSearch builds a request from the model and hands it to
 * the runner, and the runner's answer goes back into the model before the tables are redrawn from
 * it. The isRefreshing flag marks writes made by the code itself so that they don't count as
 * edits, and selectedHit decides whether the hit fields edit a stored hit or hold a draft. The
 * tables are created during set-up, so the set-up steps must come before anything that lays out,
 * orders or fills them.
 */
#include "FindTempoComponent.h"

#include "FrameRateOption.h"
#include "MarkerFileReader.h"
#include "MidiExport.h"
#include "TextTableComponent.h"
#include "Theme.h"

namespace brevicue
{

namespace
{
/** A search that takes longer than this shows the busy indication; a quick one never flickers it. */
constexpr int busyDelayMs = 250;

// The order matters: the first entry gets combo id 1 and the second id 2, and settingsEdited and
// refreshSettingsFields both take id 2 to mean the app clock.
const char* const clockChoices[] = { "SMPTE (true rate)", "App (as the main window)" };

void styleCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, theme::textMuted);
    label.setFont (theme::headingFont (12.5f, juce::Font::bold));
}

void styleHeading (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, theme::text);
    label.setFont (theme::headingFont (15.0f, juce::Font::bold));
}

// Selecting all on focus lets the user tab into a field and type a new value straight over the old
// one. The focused outline set here is also the field's focus mark, which is why
// getFocusRingBounds leaves text editors out.
void styleEditor (juce::TextEditor& editor, const juce::String& title)
{
    editor.setTitle (title);
    editor.setColour (juce::TextEditor::backgroundColourId, theme::input);
    editor.setColour (juce::TextEditor::textColourId, theme::text);
    editor.setColour (juce::TextEditor::outlineColourId, theme::border);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, theme::accentGlow);
    editor.setSelectAllWhenFocused (true);
}

// The title is taken from the button's text, so the text must be set first; the constructor does
// that in its initializer list. The outline goes under a combo box colour id because JUCE's stock
// look draws button outlines with that one.
void styleButton (juce::TextButton& button, const juce::String& description)
{
    button.setColour (juce::TextButton::buttonColourId, theme::card);
    button.setColour (juce::ComboBox::outlineColourId, theme::border);
    button.setTitle (button.getButtonText());
    button.setDescription (description);
}

// A field that has the focus keeps its text, so a refresh can't overwrite a half-typed value or
// move the caret. Equal text is skipped too, which leaves the caret and selection of an unchanged
// field alone.
void setEditorText (juce::TextEditor& editor, const juce::String& text)
{
    if (! editor.hasKeyboardFocus (true) && editor.getText() != text)
        editor.setText (text, juce::dontSendNotification);
}

juce::File defaultMidiFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("tempo_map.mid");
}
} // namespace

//==============================================================================
//==============================================================================
FindTempoComponent::Services FindTempoComponent::Services::system()
{
    // Holds the dialogs the window needs as replaceable functions, so a caller can pass others to
    // the constructor.
    Services services;

    // One chooser at a time; a chooser still open when another is asked for is replaced.
    auto chooser = std::make_shared<std::unique_ptr<juce::FileChooser>>();

    // Both file functions capture the same shared pointer, which keeps the current chooser alive
    // after this function has returned. JUCE needs the chooser object to exist until its
    // asynchronous dialog has answered.
    services.chooseMarkerFile = [chooser] (std::function<void (const juce::File&)> done)
    {
        *chooser = std::make_unique<juce::FileChooser> (
            "Import Markers", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
            "*.csv;*.tsv;*.txt;*.edl", true, false, nullptr);
        (*chooser)->launchAsync (juce::FileBrowserComponent::openMode |
                                     juce::FileBrowserComponent::canSelectFiles,
                                 [done] (const juce::FileChooser& fc)
                                 {
                                     // Copied out before the callback runs, because the callback
                                     // may ask for another file and that would destroy this
                                     // chooser. The result is an empty File when the user cancels,
                                     // so receivers have to test for it.
                                     const auto file = fc.getResult();
                                     done (file);
                                 });
    };

    services.chooseMidiFile =
        [chooser] (const juce::File& initial, std::function<void (const juce::File&)> done)
    {
        *chooser =
            std::make_unique<juce::FileChooser> ("Export MIDI", initial, "*.mid", true, false, nullptr);
        (*chooser)->launchAsync (juce::FileBrowserComponent::saveMode |
                                     juce::FileBrowserComponent::canSelectFiles |
                                     juce::FileBrowserComponent::warnAboutOverwriting,
                                 [done] (const juce::FileChooser& fc)
                                 {
                                     // Copied first for the same reason as in the marker chooser,
                                     // since both share one slot.
                                     const auto file = fc.getResult();
                                     done (file);
                                 });
    };

    services.askToReplace =
        [] (const juce::String& title, const juce::String& message, std::function<void (bool)> onAnswer)
    {
        // The box returns at once and answers later. Its result is 0 for Cancel and 1 for the
        // Replace button, so anything but 0 counts as consent.
        juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::WarningIcon, title, message, "Replace", "Cancel", nullptr,
            juce::ModalCallbackFunction::create ([onAnswer] (int result) { onAnswer (result != 0); }));
    };

    services.showWarning = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {},
                                                nullptr, nullptr);
    };

    return services;
}

//==============================================================================
FindTempoComponent::FindTempoComponent (AppState& state, FindTempoSearchRunner::SearchFunction search,
                                        Services servicesToUse)
    : appState (state)
    , runner (std::move (search))
    , services (std::move (servicesToUse))
    , addHitButton ("Add Hit")
    , removeHitButton ("Remove Hit")
    , importButton (juce::String::fromUTF8 ("Import Markers\xe2\x80\xa6"))
    , applyButton ("Apply to Chain")
    , exportMidiButton (juce::String::fromUTF8 ("Export MIDI\xe2\x80\xa6"))
{
    // Tells JUCE not to paint what lies behind; paint must therefore go on covering the whole
    // area.
    setOpaque (true);
    // Connected before seedFromChain below starts the first search, so that search has somewhere
    // to report.
    runner.onFinished = [this] (const TempoSearchRequest& request, const TempoSearchResult& result)
    { searchFinished (request, result); };

    // The hit editor and the buttons create the three tables, and setUpAccessibility uses those
    // pointers, so it has to come last.
    setUpSettings();
    setUpHitEditor();
    setUpButtons();
    setUpAccessibility();

    // The new size triggers resized(), which places the tables through their pointers; calling
    // this before the set-up steps would use null ones.
    setSize (1180, 760);
    seedFromChain();
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FindTempoComponent::~FindTempoComponent()
{
    // The desktop outlives this window and would go on calling a listener that was not removed.
    // The runner's callback captures this object as well, so the search is cancelled while the
    // members it uses still exist.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    runner.cancel();
}

void FindTempoComponent::setUpSettings()
{
    styleHeading (settingsCaption, "Search");
    styleCaption (rateLabel, "Frame rate");
    styleCaption (clockLabel, "Clock");
    styleCaption (startLabel, "Start (first downbeat)");
    styleCaption (rangeLabel, "Tempo from");
    styleCaption (rangeToLabel, "to");
    styleCaption (roundingLabel, "Rounding");
    styleCaption (meterLabel, "Meter");
    styleCaption (beatUnitLabel, "Beat unit");
    styleCaption (gridLabel, "Grid");
    styleCaption (toleranceLabel, "Tolerance (frames)");
    styleCaption (pickupLabel, "Pickup (beats)");

    // Ids start at 1 because JUCE uses 0 for "nothing selected".
    auto id = 0;
    for (const auto& option : getFrameRateOptions())
        rateCombo.addItem (option.label, ++id);
    clockCombo.addItem (clockChoices[0], 1);
    clockCombo.addItem (clockChoices[1], 2);
    id = 0;
    for (const auto& choice : FindTempoModel::roundingChoices())
        roundingCombo.addItem (choice, ++id);
    id = 0;
    // These ids are only positions: 8 is the fourth entry and gets id 4. The value is therefore
    // read back from the item's text, not from its id.
    for (auto denominator : { 1, 2, 4, 8, 16, 32 })
        denominatorCombo.addItem (juce::String (denominator), ++id);

    styleEditor (startEditor, "Start timecode");
    styleEditor (minBpmEditor, "Slowest tempo in BPM");
    styleEditor (maxBpmEditor, "Fastest tempo in BPM");
    styleEditor (numeratorEditor, "Meter: beats per bar");
    styleEditor (beatUnitEditor, "Beat unit as a note value");
    styleEditor (gridEditor, "Grid");
    styleEditor (toleranceEditor, "Tolerance in frames");
    styleEditor (pickupEditor, "Pickup in beats");
    rateCombo.setTitle ("Frame rate");
    clockCombo.setTitle ("Clock");
    roundingCombo.setTitle ("Tempo rounding");
    denominatorCombo.setTitle ("Meter: note value of a beat");

    for (auto* label :
         { &settingsCaption, &rateLabel, &clockLabel, &startLabel, &rangeLabel, &rangeToLabel, &roundingLabel,
           &meterLabel, &beatUnitLabel, &gridLabel, &toleranceLabel, &pickupLabel })
        addAndMakeVisible (label);

    for (auto* combo : { &rateCombo, &clockCombo, &roundingCombo, &denominatorCombo })
    {
        combo->onChange = [this] { settingsEdited(); };
        addAndMakeVisible (combo);
    }

    for (auto* editor : { &startEditor, &minBpmEditor, &maxBpmEditor, &numeratorEditor, &beatUnitEditor,
                          &gridEditor, &toleranceEditor, &pickupEditor })
    {
        // Runs on each keystroke, so the search follows the typing and unfinished text reaches the
        // model too; buildRequest then decides whether it makes a request.
        editor->onTextChange = [this] { settingsEdited(); };
        addAndMakeVisible (editor);
    }
}

void FindTempoComponent::setUpHitEditor()
{
    styleHeading (hitsCaption, "Hits");
    // The columns must stay in the order in which refreshHits builds its rows, because the cells
    // are matched by position.
    hitsTable = std::make_unique<TextTableComponent> (
        "Hits", std::vector<std::pair<juce::String, int>> { { "#", 30 },
                                                            { "Name", 150 },
                                                            { "Timecode", 110 },
                                                            { "Weight", 60 },
                                                            { "Tol", 50 },
                                                            { "Grid", 70 } });
    hitsTable->onSelect = [this] (int row) { hitSelected (row); };
    addAndMakeVisible (*hitsTable);

    styleCaption (hitNameLabel, "Name");
    styleCaption (hitTimecodeLabel, "Timecode");
    styleCaption (hitWeightLabel, "Weight");
    styleCaption (hitToleranceLabel, "Tol");
    styleCaption (hitGridLabel, "Grid");
    styleEditor (hitNameEditor, "Hit name");
    styleEditor (hitTimecodeEditor, "Hit timecode");
    styleEditor (hitWeightEditor, "Hit weight");
    styleEditor (hitToleranceEditor, "Hit tolerance in frames (empty: the search's)");
    styleEditor (hitGridEditor, "Hit grid (empty: the search's)");

    for (auto* label : { &hitsCaption, &hitNameLabel, &hitTimecodeLabel, &hitWeightLabel, &hitToleranceLabel,
                         &hitGridLabel })
        addAndMakeVisible (label);

    for (auto* editor :
         { &hitNameEditor, &hitTimecodeEditor, &hitWeightEditor, &hitToleranceEditor, &hitGridEditor })
    {
        // With a hit selected this edits that hit; with none selected the fields are a draft for
        // Add Hit and nothing is stored.
        editor->onTextChange = [this] { hitFieldEdited(); };
        addAndMakeVisible (editor);
    }
    // Return adds a hit only while none is selected. A selected hit has already taken in every
    // keystroke, so adding here would make a second copy of it.
    hitTimecodeEditor.onReturnKey = [this]
    {
        if (selectedHit < 0)
            addHitFromFields();
    };
}

void FindTempoComponent::setUpButtons()
{
    styleButton (addHitButton, "Adds a hit from the fields above.");
    styleButton (removeHitButton, "Removes the selected hit.");
    styleButton (importButton, "Reads hits from a marker file: CSV, text, EDL or a session's marker list.");
    styleButton (applyButton, "Sets the selected tempo on every chained hit point of the main window.");
    styleButton (exportMidiButton, "Saves the selected tempo with a marker on every hit as a MIDI file.");
    // Comes after styleButton, which would otherwise put the plain card colour back.
    applyButton.setColour (juce::TextButton::buttonColourId, theme::accentStrong);
    applyButton.setColour (juce::TextButton::textColourOffId, theme::text);

    // importMarkerFile compares against id 2 for adding and treats any other id as replacing.
    importModeCombo.addItem ("Replace hits", 1);
    importModeCombo.addItem ("Add to hits", 2);
    importModeCombo.setSelectedId (1, juce::dontSendNotification);
    importModeCombo.setTitle ("What an import does with the hits");

    addHitButton.onClick = [this] { addHitFromFields(); };
    removeHitButton.onClick = [this] { removeSelectedHit(); };
    importButton.onClick = [this] { chooseMarkerFile(); };
    applyButton.onClick = [this] { applyToChain(); };
    exportMidiButton.onClick = [this] { exportMidi(); };

    styleHeading (resultsCaption, "Tempos");
    styleHeading (landingsCaption, "Hits at the selected tempo");
    styleCaption (statusLabel, {});
    styleCaption (busyLabel, juce::String::fromUTF8 ("Searching\xe2\x80\xa6"));
    // Overrides the muted colour styleCaption has just set, so it must follow that call.
    busyLabel.setColour (juce::Label::textColourId, theme::warning);
    busyLabel.setJustificationType (juce::Justification::centredRight);

    // The column order here matches the row built in refreshResults, as the landing table's does
    // below. The landing table gets no selection handler, since it just shows the hits for the
    // chosen tempo.
    resultsTable = std::make_unique<TextTableComponent> (
        "Tempos found",
        std::vector<std::pair<juce::String, int>> {
            { "Tempo", 80 }, { "Click", 60 }, { "Hits", 60 }, { "Mean off", 80 }, { "Max off", 80 } });
    resultsTable->onSelect = [this] (int row) { resultSelected (row); };
    landingsTable = std::make_unique<TextTableComponent> (
        "Hits at the selected tempo", std::vector<std::pair<juce::String, int>> { { "Hit", 110 },
                                                                                  { "Timecode", 100 },
                                                                                  { "Bar|Beat|Tick", 100 },
                                                                                  { "Beat at", 100 },
                                                                                  { "Frames off", 80 },
                                                                                  { "Caught", 60 } });

    messagesBox.setMultiLine (true);
    messagesBox.setReadOnly (true);
    messagesBox.setTitle ("Import messages");
    messagesBox.setColour (juce::TextEditor::backgroundColourId, theme::resultSurface);
    messagesBox.setColour (juce::TextEditor::textColourId, theme::textMuted);
    messagesBox.setColour (juce::TextEditor::outlineColourId, theme::borderSoft);

    for (auto* component : std::initializer_list<juce::Component*> {
             &addHitButton, &removeHitButton, &importButton, &importModeCombo, &resultsCaption, &statusLabel,
             &busyLabel, resultsTable.get(), &landingsCaption, landingsTable.get(), &messagesBox,
             &applyButton, &exportMidiButton })
        addAndMakeVisible (component);

    // Must follow the loop, because addAndMakeVisible has just shown the label; from here on
    // timerCallback decides when it appears.
    busyLabel.setVisible (false);
}

void FindTempoComponent::setUpAccessibility()
{
    // Tab order, row by row through the settings, then the hits, the import controls, the results
    // and the two actions. A new control has to be entered here to get its place.
    juce::Component* const focusOrder[] = {
        &rateCombo,        &clockCombo,         &startEditor,       &minBpmEditor,       &maxBpmEditor,
        &roundingCombo,    &numeratorEditor,    &denominatorCombo,  &beatUnitEditor,     &gridEditor,
        &toleranceEditor,  &pickupEditor,       hitsTable.get(),    &hitNameEditor,      &hitTimecodeEditor,
        &hitWeightEditor,  &hitToleranceEditor, &hitGridEditor,     &addHitButton,       &removeHitButton,
        &importButton,     &importModeCombo,    resultsTable.get(), landingsTable.get(), &applyButton,
        &exportMidiButton, &messagesBox
    };

    // Counted from 1, because JUCE treats an explicit order of 0 as "not set" and sorts such
    // components after the ordered ones.
    auto order = 0;
    for (auto* component : focusOrder)
        component->setExplicitFocusOrder (++order);

    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("Find Tempo");
}

//==============================================================================
void FindTempoComponent::seedFromChain()
{
    // Replaces the model's content, so an old hit index would point at an unrelated hit or at
    // none; the selection is dropped before anything is redrawn from the model.
    model.seedFromChain (appState);
    selectedHit = -1;
    refreshSettingsFields();
    refreshHits();
    refreshMessages();
    restartSearch();
}

void FindTempoComponent::settingsEdited()
{
    if (isRefreshing)
        return;

    // Starts from the model's current settings, so a setting that has no field in this window
    // would keep its value when the whole set is written back.
    auto settings = model.getSettings();
    settings.rateLabel = rateCombo.getText();
    settings.clock = clockCombo.getSelectedId() == 2 ? TimecodeClock::app : TimecodeClock::smpte;
    settings.start = startEditor.getText();
    settings.minBpm = minBpmEditor.getText();
    settings.maxBpm = maxBpmEditor.getText();
    settings.rounding = roundingCombo.getText();
    // Text without leading digits reads as 0 and "7/8" reads as 7, so the numerator passed on can
    // be 0; judging it is left to the model.
    settings.meterNumerator = numeratorEditor.getText().trim().getIntValue();
    settings.meterDenominator = denominatorCombo.getText().getIntValue();
    settings.beatUnit = beatUnitEditor.getText();
    settings.grid = gridEditor.getText();
    settings.tolerance = toleranceEditor.getText();
    settings.pickup = pickupEditor.getText();
    model.setSettings (settings);
    restartSearch();
}

void FindTempoComponent::hitFieldEdited()
{
    // The first test keeps a refresh from being taken for typing; the second leaves the draft
    // fields alone when no hit is selected.
    if (isRefreshing || selectedHit < 0)
        return;

    // The hit is rebuilt from all five fields and replaces the stored one whole, so a field added
    // to FindTempoHit must be copied here and in addHitFromFields or an edit would reset it.
    FindTempoHit hit;
    hit.name = hitNameEditor.getText();
    hit.timecode = hitTimecodeEditor.getText();
    hit.weight = hitWeightEditor.getText();
    hit.tolerance = hitToleranceEditor.getText();
    hit.grid = hitGridEditor.getText();
    model.setHit (selectedHit, hit);
    refreshHits();
    restartSearch();
}

// Adds a new hit even while another is selected, which makes a copy of the selected one. The new
// hit then becomes the selection, so further typing edits it.
void FindTempoComponent::addHitFromFields()
{
    FindTempoHit hit;
    hit.name = hitNameEditor.getText();
    hit.timecode = hitTimecodeEditor.getText();
    // An empty weight becomes "1" when a hit is added. Clearing the weight of an existing hit is
    // not filled in this way, so the user can empty the field and type another number.
    hit.weight = hitWeightEditor.getText().isEmpty() ? juce::String ("1") : hitWeightEditor.getText();
    hit.tolerance = hitToleranceEditor.getText();
    hit.grid = hitGridEditor.getText();
    model.addHit (hit);
    // The new hit is taken to be the last: with three hits before, the list now holds four and the
    // index is 3. The rows are refreshed first because the table can't select a row it doesn't
    // have yet.
    selectedHit = static_cast<int> (model.getHits().size()) - 1;
    refreshHits();
    hitsTable->selectRow (selectedHit);
    restartSearch();
}

void FindTempoComponent::removeSelectedHit()
{
    if (selectedHit < 0)
        return;

    model.removeHit (selectedHit);
    // Cleared at once, because the index would now mean the following hit, which has moved up, or
    // lie past the end. refreshHits also reads it to disable the remove button.
    selectedHit = -1;
    hitsTable->deselectAllRows();
    refreshHits();
    restartSearch();
}

void FindTempoComponent::hitSelected (int row)
{
    // Anything outside the list counts as no selection: with three hits, rows 0 to 2 are kept,
    // while -1 and 3 both become -1.
    selectedHit = juce::isPositiveAndBelow (row, static_cast<int> (model.getHits().size())) ? row : -1;
    // A copy, with a default hit standing in when nothing is selected, so the fields lose the text
    // of the previous hit.
    const auto hit = selectedHit >= 0 ? model.getHits()[static_cast<size_t> (selectedHit)] : FindTempoHit {};

    // While this is in scope hitFieldEdited returns early; without it, filling the first field
    // could store a mix of the new hit's name and the old hit's other values.
    const juce::ScopedValueSetter<bool> guard (isRefreshing, true);
    // Written directly and not through setEditorText, because a field with the focus must change
    // as well: its old text belongs to the hit that was selected before.
    hitNameEditor.setText (hit.name, juce::dontSendNotification);
    hitTimecodeEditor.setText (hit.timecode, juce::dontSendNotification);
    hitWeightEditor.setText (hit.weight, juce::dontSendNotification);
    hitToleranceEditor.setText (hit.tolerance, juce::dontSendNotification);
    hitGridEditor.setText (hit.grid, juce::dontSendNotification);
    removeHitButton.setEnabled (selectedHit >= 0);
}

void FindTempoComponent::resultSelected (int row)
{
    // refreshResults selects a row itself, and without this test that selection could come back
    // here and start another refresh.
    if (isRefreshing)
        return;

    model.setSelectedIndex (row);
    refreshResults();
}

// Called after each change to the settings or the hits. Either the model yields a request and a
// new search starts, or it yields an error and the old results are removed, so the tables don't
// show tempos for input that no longer holds.
void FindTempoComponent::restartSearch()
{
    juce::String error;
    const auto request = model.buildRequest (error);

    if (! request.has_value())
    {
        // The running search is stopped before the results are cleared, so that it doesn't fill
        // the tables again. The direct timerCallback call then updates the busy label without
        // waiting for a tick.
        runner.cancel();
        model.clearSearchResult (error);
        refreshResults();
        timerCallback();
        return;
    }

    runner.start (*request);
    // Every restart moves the starting point, so the delay for the busy label counts from the
    // latest edit, not from the first one in a burst of typing.
    searchStartedAt = juce::Time::getMillisecondCounter();
    startTimer (50);
}

void FindTempoComponent::searchFinished (const TempoSearchRequest& request, const TempoSearchResult& result)
{
    // The request is stored along with its result, so the model knows which input the tempos
    // belong to. The tables read the model and must be refreshed after this.
    model.setSearchResult (request, result);
    refreshResults();
    // Checks the busy state now instead of up to 50 ms later, at the next tick.
    timerCallback();
}

void FindTempoComponent::timerCallback()
{
    const auto busy = runner.isBusy();
    // With ticks 50 ms apart, a search still running after 240 ms shows nothing yet and one at 250
    // ms or more shows the label. The timer stops itself once the runner is idle.
    busyLabel.setVisible (busy && juce::Time::getMillisecondCounter() - searchStartedAt >= busyDelayMs);

    if (! busy)
        stopTimer();
}

//==============================================================================
void FindTempoComponent::refreshSettingsFields()
{
    const juce::ScopedValueSetter<bool> guard (isRefreshing, true);
    const auto& settings = model.getSettings();

    // Selected by text because the model stores the label itself, not a combo id.
    rateCombo.setText (settings.rateLabel, juce::dontSendNotification);
    clockCombo.setSelectedId (settings.clock == TimecodeClock::app ? 2 : 1, juce::dontSendNotification);
    roundingCombo.setText (settings.rounding, juce::dontSendNotification);
    denominatorCombo.setText (juce::String (settings.meterDenominator), juce::dontSendNotification);
    // The editors go through setEditorText, so the one being typed in keeps its text, unlike the
    // combo boxes above, which are set regardless of focus.
    setEditorText (startEditor, settings.start);
    setEditorText (minBpmEditor, settings.minBpm);
    setEditorText (maxBpmEditor, settings.maxBpm);
    setEditorText (numeratorEditor, juce::String (settings.meterNumerator));
    setEditorText (beatUnitEditor, settings.beatUnit);
    setEditorText (gridEditor, settings.grid);
    setEditorText (toleranceEditor, settings.tolerance);
    setEditorText (pickupEditor, settings.pickup);
}

void FindTempoComponent::refreshHits()
{
    std::vector<juce::StringArray> rows;
    auto number = 0;

    // Numbers are shown from 1, so row 0 reads "1". An empty tolerance or grid shows the search's
    // value in its place; the hit itself stays empty and goes on following the search.
    for (const auto& hit : model.getHits())
        rows.push_back ({ juce::String (++number), hit.name, hit.timecode, hit.weight,
                          hit.tolerance.isEmpty() ? model.getSettings().tolerance : hit.tolerance,
                          hit.grid.isEmpty() ? model.getSettings().grid : hit.grid });

    hitsTable->setRows (std::move (rows));
    removeHitButton.setEnabled (selectedHit >= 0);
}

void FindTempoComponent::refreshResults()
{
    // Covers the whole method, because selecting a row below can call resultSelected.
    const juce::ScopedValueSetter<bool> guard (isRefreshing, true);

    std::vector<juce::StringArray> resultRows;
    for (const auto& row : model.resultRows())
        resultRows.push_back ({ row.tempo, row.click, row.hitsCaught, row.meanFramesOff, row.maxFramesOff });
    resultsTable->setRows (std::move (resultRows));

    if (model.getSelectedIndex() >= 0)
        resultsTable->selectRow (model.getSelectedIndex(), true, true);
    else
        resultsTable->deselectAllRows();

    // Built from the model's selected tempo, so a new selection must be stored in the model before
    // this method is called, as resultSelected does.
    std::vector<juce::StringArray> landingRows;
    for (const auto& row : model.selectedLandingRows())
        landingRows.push_back (
            { row.name, row.hitTimecode, row.position, row.beatTimecode, row.framesOff, row.caught });
    landingsTable->setRows (std::move (landingRows));

    statusLabel.setText (model.getStatusText(), juce::dontSendNotification);
    // Exporting needs just a selected tempo; applying also needs at least one chained segment in
    // the main window to receive it. The chain is looked up at each refresh of the results.
    const auto hasTempo = model.getSelectedTempo() != nullptr;
    applyButton.setEnabled (hasTempo && ! FindTempoModel::chainedSegmentIndices (appState).empty());
    exportMidiButton.setEnabled (hasTempo);
}

void FindTempoComponent::refreshMessages()
{
    messagesBox.setText (model.getImportMessages().joinIntoString ("\n"), juce::dontSendNotification);
}

//==============================================================================
void FindTempoComponent::chooseMarkerFile()
{
    // The dialog can outlast this window. The safe pointer turns null when the window is deleted,
    // and an empty file means the user cancelled; both end here without a change.
    services.chooseMarkerFile (
        [safeThis = juce::Component::SafePointer<FindTempoComponent> (this)] (const juce::File& file)
        {
            if (safeThis != nullptr && file != juce::File())
                safeThis->importMarkerFile (file);
        });
}

void FindTempoComponent::importMarkerFile (const juce::File& file)
{
    MarkerReadOptions options;
    // The first read passes default options, so a rate named in the file is found before the
    // window's rate is considered.
    auto list = readMarkerFile (file, options);

    // A file that names no rate is read at the window's.
    if (list.needsRate)
    {
        options.rateLabel = model.getSettings().rateLabel;
        options.clock = model.getSettings().clock;
        list = readMarkerFile (file, options);
    }

    const auto mode =
        importModeCombo.getSelectedId() == 2 ? MarkerImportMode::addHits : MarkerImportMode::replaceHits;

    // When the import is refused, the hits, the selection and the running search stay as they are.
    // When it succeeds the old index may mean another hit, so the selection goes before the fields
    // and rows are rewritten.
    if (model.importMarkers (list, mode))
    {
        selectedHit = -1;
        hitsTable->deselectAllRows();
        refreshSettingsFields();
        refreshHits();
        restartSearch();
    }

    // Outside the condition, so the messages also appear for an import that changed nothing.
    refreshMessages();
}

bool FindTempoComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One file at a time, since a drop can't say how several should be combined. The kind of file
    // is not checked here but left to the reader.
    return files.size() == 1;
}

void FindTempoComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.size() == 1)
        importMarkerFile (juce::File (files[0]));
}

void FindTempoComponent::applyToChain()
{
    model.applySelectedTempo (appState);
}

void FindTempoComponent::exportMidi()
{
    juce::String error;
    // A trial build whose result is dropped: it reports a problem before the user has picked a
    // file name. writeMidi builds again, because the hits or the selection may change while the
    // dialog is open.
    if (! model.buildMidiExport (error).has_value())
    {
        services.showWarning ("Export MIDI", error);
        return;
    }

    services.chooseMidiFile (
        defaultMidiFile(),
        [safeThis = juce::Component::SafePointer<FindTempoComponent> (this)] (const juce::File& chosen)
        {
            if (safeThis == nullptr || chosen == juce::File())
                return;

            // "tempo" becomes "tempo.mid" and "tempo.txt" also becomes "tempo.mid", while
            // "tempo.midi" is kept as chosen.
            const auto file =
                chosen.hasFileExtension (".mid;.midi") ? chosen : chosen.withFileExtension (".mid");

            // The dialog asked about the name as chosen; another file that the extension now points
            // at is only replaced after asking.
            if (file != chosen && file.exists())
            {
                safeThis->services.askToReplace (
                    "Export MIDI",
                    "A file named \"" + file.getFileName() +
                        "\" already exists in this folder. Do you want to replace it?",
                    [safeThis, file] (bool confirmed)
                    {
                        // The answer comes later still, so the window's existence is tested a
                        // second time.
                        if (confirmed && safeThis != nullptr)
                            safeThis->writeMidi (file, true);
                    });
                return;
            }

            // Replacing is allowed here because either the dialog has already asked about this
            // exact name, or no file was found under the name with the added extension.
            safeThis->writeMidi (file, true);
        });
}

// Goes through three stages: building the request, turning it into MIDI bytes and writing them.
// The first one to fail shows its warning and ends the export, so the disk is not touched until
// the bytes are complete.
void FindTempoComponent::writeMidi (const juce::File& file, bool replaceExisting)
{
    juce::String error;
    const auto request = model.buildMidiExport (error);

    if (! request.has_value())
    {
        services.showWarning ("Export MIDI", error);
        return;
    }

    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one.
    const auto exported = brevicue::exportMidi (*request);
    if (exported.error.isNotEmpty())
    {
        services.showWarning ("Export MIDI", exported.error);
        return;
    }

    if (writeFileSafely (file, exported.fileBytes, replaceExisting, error) != FileWriteOutcome::written)
        services.showWarning ("Export MIDI", "The MIDI file could not be saved: " + error);
}

//==============================================================================
void FindTempoComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (
        theme::verticalGradient (getLocalBounds().toFloat(), theme::backgroundMid, theme::background));
    // Fills with the gradient set above and reaches the whole clip, which keeps the promise made
    // by setOpaque.
    g.fillAll();
}

juce::Rectangle<int> FindTempoComponent::getFocusRingBounds() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! isParentOf (focused))
        return {};

    // The ring goes round the whole control, also when the focus sits inside it (a table's rows).
    auto* control = focused;
    // Climbs from the focused component to the direct child of this window that holds it. The
    // isParentOf test above guarantees that the climb meets this window and ends.
    while (control->getParentComponent() != this)
        control = control->getParentComponent();

    // Text editors mark the focus with their own outline colour, so a ring would mark it twice.
    if (dynamic_cast<juce::TextEditor*> (control) != nullptr)
        return {};

    // Two pixels wider on each side, so a control of 100 by 30 gives a ring area of 104 by 34 and
    // the ring lies around the control, not on it.
    return control->getBounds().expanded (2);
}

// Drawn after the children so that a neighbouring control can't cover part of the ring.
void FindTempoComponent::paintOverChildren (juce::Graphics& g)
{
    const auto ring = getFocusRingBounds();
    if (ring.isEmpty())
        return;

    g.setColour (theme::accentGlow);
    // The line is centred 1.5 pixels outside the control and is 2 wide, so it runs from 0.5 to 2.5
    // pixels away and doesn't touch the control's edge.
    g.drawRoundedRectangle (ring.toFloat().reduced (0.5f), 7.0f, 2.0f);
}

void FindTempoComponent::globalFocusChanged (juce::Component*)
{
    // Repaints everything because the ring has to vanish from the old control as well, and its old
    // place is not remembered.
    repaint();
}

void FindTempoComponent::resized()
{
    // The layout cuts strips off this rectangle, so the order of the calls decides where things
    // go. At the initial 1180 by 760 it starts as 1148 by 736.
    auto area = getLocalBounds().reduced (16, 12);

    // Settings: two rows of captioned fields.
    settingsCaption.setBounds (area.removeFromTop (22));
    auto placeRow = [&area] (std::initializer_list<std::pair<juce::Label*, juce::Component*>> fields)
    {
        auto row = area.removeFromTop (52);
        area.removeFromTop (6);
        const auto count = static_cast<int> (fields.size());
        // Gaps are taken off before dividing: six fields in 1148 pixels get (1148 - 60) / 6 = 181
        // each, and five get 220. Pixels lost in the division stay free at the right.
        const auto width = (row.getWidth() - 12 * (count - 1)) / count;

        for (const auto& [label, field] : fields)
        {
            auto column = row.removeFromLeft (width);
            row.removeFromLeft (12);
            label->setBounds (column.removeFromTop (20));
            field->setBounds (column.removeFromTop (30));
        }
    };
    placeRow ({ { &rateLabel, &rateCombo },
                { &clockLabel, &clockCombo },
                { &startLabel, &startEditor },
                { &rangeLabel, &minBpmEditor },
                { &rangeToLabel, &maxBpmEditor },
                { &roundingLabel, &roundingCombo } });
    placeRow ({ { &meterLabel, &numeratorEditor },
                { &beatUnitLabel, &beatUnitEditor },
                { &gridLabel, &gridEditor },
                { &toleranceLabel, &toleranceEditor },
                { &pickupLabel, &pickupEditor } });
    // The meter's note value shares the numerator's column.
    {
        // Reads the bounds placeRow has just given the numerator, so it must come after it. A
        // column of 220 splits into 106 for the numerator, a gap of 8 and 106 for the note value.
        auto meter = numeratorEditor.getBounds();
        auto left = meter.removeFromLeft (meter.getWidth() / 2 - 4);
        numeratorEditor.setBounds (left);
        denominatorCombo.setBounds (meter.withTrimmedLeft (8));
    }

    // The footer and the messages are cut from the bottom first, so the tables take up whatever
    // height the window has left.
    auto footer = area.removeFromBottom (40);
    exportMidiButton.setBounds (footer.removeFromRight (150));
    footer.removeFromRight (12);
    applyButton.setBounds (footer.removeFromRight (150));
    area.removeFromBottom (8);
    messagesBox.setBounds (area.removeFromBottom (70));
    area.removeFromBottom (8);

    // Hits on the left, tempos and landings on the right.
    auto left = area.removeFromLeft (juce::jmax (360, area.getWidth() * 9 / 20));
    // The left part gets 9/20 of the width but at least 360: 1148 gives 516, and the minimum takes
    // over below 800.
    area.removeFromLeft (16);

    // The rows under the table are taken from the bottom upwards, so the import row is lowest. The
    // table gets the rest: 310 of the column's 472 pixels at the initial size.
    hitsCaption.setBounds (left.removeFromTop (24));
    auto importRow = left.removeFromBottom (32);
    importButton.setBounds (importRow.removeFromLeft (150));
    importRow.removeFromLeft (8);
    importModeCombo.setBounds (importRow.removeFromLeft (130));
    left.removeFromBottom (8);
    auto buttonRow = left.removeFromBottom (32);
    addHitButton.setBounds (buttonRow.removeFromLeft (110));
    buttonRow.removeFromLeft (8);
    removeHitButton.setBounds (buttonRow.removeFromLeft (110));
    left.removeFromBottom (8);
    auto fieldRow = left.removeFromBottom (50);
    // Five fields with four gaps of 8: a width of 516 gives (516 - 32) / 5 = 96 each.
    const auto fieldWidth = (fieldRow.getWidth() - 4 * 8) / 5;
    for (auto [label, editor] :
         { std::pair<juce::Label*, juce::TextEditor*> { &hitNameLabel, &hitNameEditor },
           { &hitTimecodeLabel, &hitTimecodeEditor },
           { &hitWeightLabel, &hitWeightEditor },
           { &hitToleranceLabel, &hitToleranceEditor },
           { &hitGridLabel, &hitGridEditor } })
    {
        auto column = fieldRow.removeFromLeft (fieldWidth);
        fieldRow.removeFromLeft (8);
        label->setBounds (column.removeFromTop (20));
        editor->setBounds (column);
    }
    left.removeFromBottom (8);
    hitsTable->setBounds (left);

    auto resultsHeader = area.removeFromTop (24);
    resultsCaption.setBounds (resultsHeader.removeFromLeft (100));
    busyLabel.setBounds (resultsHeader.removeFromRight (120));
    // The status text gets what remains between the caption and the busy label, so the label can
    // appear without covering it.
    statusLabel.setBounds (resultsHeader);
    // The 32 stands for the gap of 8 and the caption of 24 between the two tables; leaving them
    // out first makes both tables equally high, 208 each from 448.
    const auto half = (area.getHeight() - 32) / 2;
    resultsTable->setBounds (area.removeFromTop (half));
    area.removeFromTop (8);
    landingsCaption.setBounds (area.removeFromTop (24));
    landingsTable->setBounds (area);
}

} // namespace brevicue
