#pragma once

#include "AppState.h"
#include "FindTempoModel.h"
#include "FindTempoSearchRunner.h"
#include "TextTableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brevicue
{

/** The content of the Find Tempo window: search settings, the hits, the ranked tempos with the
    selected tempo's landings, marker import and the two ways out (Apply to Chain, Export MIDI).
    Every edit goes to the FindTempoModel and restarts the search in the background. */
class FindTempoComponent : public juce::Component,
                           public juce::FileDragAndDropTarget,
                           private juce::Timer,
                           private juce::FocusChangeListener
{
public:
    /** What the window asks of the desktop. The defaults show dialogs; tests answer in their place. */
    struct Services
    {
        std::function<void (std::function<void (const juce::File&)>)> chooseMarkerFile;
        std::function<void (const juce::File& initial, std::function<void (const juce::File&)>)>
            chooseMidiFile;
        std::function<void (const juce::String& title, const juce::String& message,
                            std::function<void (bool)>)>
            askToReplace;
        std::function<void (const juce::String& title, const juce::String& message)> showWarning;

        static Services system();
    };

    FindTempoComponent (AppState& state, FindTempoSearchRunner::SearchFunction search = {},
                        Services services = Services::system());
    ~FindTempoComponent() override;

    /** Takes the hits, start, rate and meter from the chain and searches again. */
    void seedFromChain();

    /** Reads a marker file into the hits (replacing or adding, as the window's import choice
        says); its diagnostics appear in the window, and a file with errors changes nothing. */
    void importMarkerFile (const juce::File& file);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Where the keyboard focus ring is drawn: around the control holding the focus (editors
        show their own); empty when the focus is elsewhere. */
    juce::Rectangle<int> getFocusRingBounds() const;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    FindTempoModel& getModel() noexcept { return model; }
    bool isSearching() const { return runner.isBusy(); }

private:
    friend struct FindTempoComponentTestAccess;

    void setUpSettings();
    void setUpHitEditor();
    void setUpButtons();
    void setUpAccessibility();

    void settingsEdited();
    void hitFieldEdited();
    void addHitFromFields();
    void removeSelectedHit();
    void hitSelected (int row);
    void resultSelected (int row);
    void restartSearch();
    void searchFinished (const TempoSearchRequest& request, const TempoSearchResult& result);
    void refreshSettingsFields();
    void refreshHits();
    void refreshResults();
    void refreshMessages();
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focused) override;

    void chooseMarkerFile();
    void applyToChain();
    void exportMidi();
    void writeMidi (const juce::File& file, bool replaceExisting);

    AppState& appState;
    FindTempoModel model;
    FindTempoSearchRunner runner;
    Services services;
    bool isRefreshing = false;
    int selectedHit = -1;
    juce::uint32 searchStartedAt = 0;

    juce::Label settingsCaption, rateLabel, clockLabel, startLabel, rangeLabel, rangeToLabel, roundingLabel;
    juce::Label meterLabel, beatUnitLabel, gridLabel, toleranceLabel, pickupLabel;
    juce::ComboBox rateCombo, clockCombo, roundingCombo, denominatorCombo;
    juce::TextEditor startEditor, minBpmEditor, maxBpmEditor, numeratorEditor, beatUnitEditor, gridEditor,
        toleranceEditor, pickupEditor;

    juce::Label hitsCaption;
    std::unique_ptr<TextTableComponent> hitsTable;
    juce::Label hitNameLabel, hitTimecodeLabel, hitWeightLabel, hitToleranceLabel, hitGridLabel;
    juce::TextEditor hitNameEditor, hitTimecodeEditor, hitWeightEditor, hitToleranceEditor, hitGridEditor;
    juce::TextButton addHitButton, removeHitButton, importButton;
    juce::ComboBox importModeCombo;

    juce::Label resultsCaption, statusLabel, busyLabel;
    std::unique_ptr<TextTableComponent> resultsTable;
    juce::Label landingsCaption;
    std::unique_ptr<TextTableComponent> landingsTable;
    juce::TextEditor messagesBox;
    juce::TextButton applyButton, exportMidiButton;

    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FindTempoComponent)
};

} // namespace brevicue
