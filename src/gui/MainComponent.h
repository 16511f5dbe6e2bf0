#pragma once

#include "AppState.h"
#include "DesktopServices.h"
#include "FieldBinding.h"
#include "KeyboardFocusOutline.h"
#include "ModeSelectorComponent.h"
#include "ResultBoxComponent.h"
#include "SegmentListComponent.h"
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brevicue
{

namespace detail
{
/** The name the export writes to: ".csv" is added, or replaces another extension. */
juce::File withCsvExtension (const juce::File& chosen);
} // namespace detail

/** The application's one screen: owns the state, the look-and-feel, the three panels and every
    field and button, keeps them in step with the state and carries out the actions that leave the
    screen (clipboard, CSV export, manual). */
class MainComponent : public juce::Component, private juce::ChangeListener
{
public:
    using DesktopServices = brevicue::DesktopServices;

    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::File findPackagedManualFile();

private:
    friend struct MainComponentTestAccess;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void styleLabel (juce::Label& label, const juce::String& text);
    void initialiseLabels();
    void initialiseInputs();
    void initialiseAccessibility();
    void bindActions();

    void updateTimecodeField (FieldEditor& editor,
                              const std::function<void (SegmentData&, const juce::String&)>& setter);
    void updateDoubleField (FieldEditor& editor, const std::function<void (SegmentData&, double)>& setter,
                            const std::function<double (const SegmentData&)>& getter);
    void updateIntegerField (FieldEditor& editor, const std::function<void (SegmentData&, int)>& setter);
    void commitTimecodeField (FieldEditor& editor,
                              const std::function<void (SegmentData&, const juce::String&)>& setter);
    void commitDecimalField (FieldEditor& editor, const std::function<void (SegmentData&, double)>& setter,
                             const std::function<double (const SegmentData&)>& getter);
    void commitIntegerField (FieldEditor& editor, const std::function<void (SegmentData&, int)>& setter);
    void syncEditorText (juce::TextEditor& editor, const juce::String& text);
    void nudgeTempoField (double delta);
    void nudgeBarsField (int delta);
    void refreshEnabledStates();

    void toggleInputMode();
    void toggleMusicalMode();
    void chooseMode (CalcMode mode);
    void chooseFrameRate();
    void chooseDenominator();
    void copyResult();
    void exportCsv();
    void completeCsvExport (const juce::File& chosen);
    void writeCsvExport (const juce::File& file);
    void openManual();
    void refreshFromState();
    void refreshToggleButtons (const SegmentData& segment);

    void fitHeaderFonts();
    void updateResultViewportLayout();

    bool isRefreshing = false;
    AppState appState;
    FieldBinder fieldBinder { appState, isRefreshing, [this] { refreshFromState(); } };
    theme::AppLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow;
    juce::Typeface::Ptr uiTypeface;
    juce::Typeface::Ptr numericTypeface;
    juce::Image logoImage;
    juce::ImageComponent logoComponent;
    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::Label timeDifferenceCaption;
    juce::Label timeDifferenceValue;
    SegmentListComponent segmentList;
    ModeSelectorComponent modeSelector;
    juce::Viewport resultViewport;
    ResultBoxComponent resultBox;
    juce::Label inputModeLabel;
    juce::TextButton inputModeButton;
    juce::Label startLabel;
    juce::Label endLabel;
    juce::Label durationLabel;
    juce::Label fpsLabel;
    FieldEditor startEditor;
    FieldEditor endEditor;
    FieldEditor durationEditor;
    juce::ComboBox fpsCombo;
    juce::Label timeSignatureLabel;
    juce::Label tempoLabel;
    juce::Label barsLabel;
    FieldEditor numeratorEditor;
    juce::ComboBox denominatorCombo;
    FieldEditor tempoEditor;
    FieldEditor barsEditor;
    juce::ArrowButton tempoUpButton;
    juce::ArrowButton tempoDownButton;
    juce::ArrowButton barsUpButton;
    juce::ArrowButton barsDownButton;
    juce::TextButton clearAllButton;
    juce::TextButton copyResultButton;
    juce::TextButton exportCsvButton;
    juce::TextButton helpButton;
    juce::TextButton musicalModeButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    DesktopServices desktopServices;
    KeyboardFocusOutline keyboardFocusOutline { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace brevicue
