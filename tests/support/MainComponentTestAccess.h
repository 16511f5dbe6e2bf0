#pragma once

#include "FindTempoWindow.h"
#include "MainComponent.h"
#include "TestSupport.h"

#include <utility>
#include <vector>

namespace brevicue
{

/** Reaches into a MainComponent the way the user's clicks and keystrokes would, and lets tests
    replace what the screen asks of the desktop (message boxes, the manual, the browser). */
struct MainComponentTestAccess
{
    explicit MainComponentTestAccess (MainComponent& componentToUse)
        : component (componentToUse)
    {
    }

    MainComponent& component;

    AppState& state() { return component.appState; }
    const SegmentData& segment() { return component.appState.getActiveSegment(); }
    theme::AppLookAndFeel& lookAndFeel() { return component.lookAndFeel; }
    juce::Typeface::Ptr uiTypeface() { return component.uiTypeface; }
    juce::Typeface::Ptr numericTypeface() { return component.numericTypeface; }

    juce::ImageComponent& logoComponent() { return component.logoComponent; }
    juce::Label& titleLabel() { return component.titleLabel; }
    juce::Label& subtitleLabel() { return component.subtitleLabel; }
    juce::Label& timeDifferenceValue() { return component.timeDifferenceValue; }
    juce::Label& timeDifferenceCaption() { return component.timeDifferenceCaption; }
    juce::Label& inputModeLabel() { return component.inputModeLabel; }
    juce::Label& startLabel() { return component.startLabel; }
    juce::Label& endLabel() { return component.endLabel; }
    juce::Label& durationLabel() { return component.durationLabel; }
    juce::Label& fpsLabel() { return component.fpsLabel; }
    juce::Label& timeSignatureLabel() { return component.timeSignatureLabel; }
    juce::Label& tempoLabel() { return component.tempoLabel; }
    juce::Label& barsLabel() { return component.barsLabel; }

    FieldEditor& startEditor() { return component.startEditor; }
    FieldEditor& endEditor() { return component.endEditor; }
    FieldEditor& durationEditor() { return component.durationEditor; }
    FieldEditor& numeratorEditor() { return component.numeratorEditor; }
    FieldEditor& tempoEditor() { return component.tempoEditor; }
    FieldEditor& barsEditor() { return component.barsEditor; }
    juce::ComboBox& fpsCombo() { return component.fpsCombo; }
    juce::ComboBox& denominatorCombo() { return component.denominatorCombo; }

    juce::ArrowButton& tempoUpButton() { return component.tempoUpButton; }
    juce::ArrowButton& tempoDownButton() { return component.tempoDownButton; }
    juce::ArrowButton& barsUpButton() { return component.barsUpButton; }
    juce::ArrowButton& barsDownButton() { return component.barsDownButton; }
    juce::TextButton& inputModeButton() { return component.inputModeButton; }
    juce::TextButton& musicalModeButton() { return component.musicalModeButton; }
    juce::TextButton& clearAllButton() { return component.clearAllButton; }
    juce::TextButton& copyResultButton() { return component.copyResultButton; }
    juce::TextButton& exportCsvButton() { return component.exportCsvButton; }
    juce::TextButton& helpButton() { return component.helpButton; }
    juce::TextButton& findTempoButton() { return component.findTempoButton; }
    FindTempoWindow* findTempoWindow() { return component.findTempoWindow.get(); }
    bool pressKey (const juce::KeyPress& key)
    {
        return static_cast<juce::KeyListener&> (component).keyPressed (key, &component);
    }

    ModeSelectorComponent& modeSelector() { return component.modeSelector; }
    SegmentListComponent& segmentList() { return component.segmentList; }
    juce::Viewport& resultViewport() { return component.resultViewport; }
    ResultBoxComponent& resultBox() { return component.resultBox; }
    /** Lets the screen's kept backdrop go, so that the next paint draws it from scratch. */
    void releaseBackdrop() { component.backdropCache.release(); }
    KeyboardFocusOutline& keyboardFocusOutline() { return component.keyboardFocusOutline; }

    /** Every child that the layout places, by its member name. */
    std::vector<std::pair<juce::String, juce::Component*>> placedMembers()
    {
        auto& c = component;
        return { { "logoComponent", &c.logoComponent },
                 { "titleLabel", &c.titleLabel },
                 { "subtitleLabel", &c.subtitleLabel },
                 { "timeDifferenceCaption", &c.timeDifferenceCaption },
                 { "timeDifferenceValue", &c.timeDifferenceValue },
                 { "segmentList", &c.segmentList },
                 { "inputModeLabel", &c.inputModeLabel },
                 { "inputModeButton", &c.inputModeButton },
                 { "startLabel", &c.startLabel },
                 { "startEditor", &c.startEditor },
                 { "endLabel", &c.endLabel },
                 { "endEditor", &c.endEditor },
                 { "durationLabel", &c.durationLabel },
                 { "durationEditor", &c.durationEditor },
                 { "fpsLabel", &c.fpsLabel },
                 { "fpsCombo", &c.fpsCombo },
                 { "modeSelector", &c.modeSelector },
                 { "timeSignatureLabel", &c.timeSignatureLabel },
                 { "numeratorEditor", &c.numeratorEditor },
                 { "denominatorCombo", &c.denominatorCombo },
                 { "tempoLabel", &c.tempoLabel },
                 { "tempoEditor", &c.tempoEditor },
                 { "tempoUpButton", &c.tempoUpButton },
                 { "tempoDownButton", &c.tempoDownButton },
                 { "barsLabel", &c.barsLabel },
                 { "barsEditor", &c.barsEditor },
                 { "barsUpButton", &c.barsUpButton },
                 { "barsDownButton", &c.barsDownButton },
                 { "resultViewport", &c.resultViewport },
                 { "clearAllButton", &c.clearAllButton },
                 { "copyResultButton", &c.copyResultButton },
                 { "exportCsvButton", &c.exportCsvButton },
                 { "helpButton", &c.helpButton },
                 { "musicalModeButton", &c.musicalModeButton } };
    }

    void updateResultViewportLayout() { component.updateResultViewportLayout(); }
    void completeCsvExport (const juce::File& chosen) { component.completeCsvExport (chosen); }
    void openManual() { component.openManual(); }
    bool isExportDialogOpen() const { return component.fileChooser != nullptr; }
    void deliverChangeFrom (juce::ChangeBroadcaster& source) { component.changeListenerCallback (&source); }
    void setDesktopServices (MainComponent::DesktopServices services)
    {
        component.desktopServices = std::move (services);
    }
};

namespace test
{
/** Lets components go on the desktop of a bare X server (no window manager) in this process. */
void allowDesktopWindowsWithoutAWindowManager();

/** Replaces the field's last character, as a user correcting the last digit does; the change
    message is left for the caller to deliver. */
inline void retypeLastCharacter (juce::TextEditor& editor, const juce::String& replacement)
{
    const auto length = editor.getTotalNumChars();
    editor.setHighlightedRegion ({ length - 1, length });
    editor.insertTextAtCaret (replacement);
}

/** Types a whole new text into an editor as the user would: the editor reports the change
    itself, and the model's change message is delivered afterwards. */
inline void typeText (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText (text, true);
    pumpMessageLoop();
}

/** Presses Return in an editor and lets the screen catch up with the model. */
inline void pressReturn (juce::TextEditor& editor)
{
    editor.onReturnKey();
    pumpMessageLoop();
}

/** Clicks a button (also a stepper arrow) and lets the screen catch up. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessageLoop();
}

/** What the screen asked of the desktop, with the answers a test chose in advance. */
struct RecordingDesktop
{
    struct Message
    {
        juce::String title;
        juce::String text;
    };

    std::vector<Message> warnings;
    std::vector<Message> questions;
    std::vector<juce::File> openedDocuments;
    std::function<void (bool)> pendingAnswer;
    juce::File manualToFind;
    bool openingSucceeds = true;
    bool openerAnswersLater = false; // the opener's answer waits in pendingOpening
    std::function<void (bool)> pendingOpening;

    MainComponent::DesktopServices services()
    {
        MainComponent::DesktopServices result;
        result.showWarning = [this] (const juce::String& title, const juce::String& message) {
            warnings.push_back ({ title, message });
        };
        result.askOkCancel = [this] (const juce::String& title, const juce::String& message,
                                     const juce::String&, std::function<void (bool)> onAnswer)
        {
            questions.push_back ({ title, message });
            pendingAnswer = std::move (onAnswer);
        };
        result.findManual = [this] { return manualToFind; };
        result.openDocument = [this] (const juce::File& document, std::function<void (bool)> onDone)
        {
            openedDocuments.push_back (document);
            if (openerAnswersLater)
                pendingOpening = std::move (onDone);
            else
                onDone (openingSucceeds);
        };
        return result;
    }

    void answer (bool confirmed)
    {
        auto callback = std::exchange (pendingAnswer, nullptr);
        callback (confirmed);
    }
};
} // namespace test

} // namespace brevicue
