#pragma once

#include "AppState.h"
#include "ModeSelectorComponent.h"
#include "ResultBoxComponent.h"
#include "SegmentListComponent.h"
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brevicue
{

class FindTempoWindow;

namespace detail
{
/** What the main screen paints behind its children, in component coordinates. */
struct MainScreenPanels
{
    juce::Rectangle<int> header;
    juce::Rectangle<int> leftColumn;
    juce::Rectangle<int> timecodeSection;
    juce::Rectangle<int> modeSection;
    juce::Rectangle<int> musicSection;
    juce::Line<float> footerRule;
    juce::Rectangle<float> headerAccent;
};

MainScreenPanels computeMainScreenPanels (juce::Rectangle<int> bounds);

/** The manual inside an application bundle, or in Resources/ beside the executable's folder;
    an empty File when neither exists as a file. */
juce::File findManualFileFrom (const juce::File& applicationFile, const juce::File& executableFile);

/** The name the export writes to: ".csv" is added, or replaces another extension. */
juce::File withCsvExtension (const juce::File& chosen);

/** A typeface made from the bytes of a font file; null when they are no font that can be read. */
juce::Typeface::Ptr loadEmbeddedTypeface (const void* data, size_t size);

/** An image decoded from the bytes of a PNG file; invalid when they are no PNG that decodes. */
juce::Image loadEmbeddedPng (const void* data, size_t size);
} // namespace detail

/** The application's one screen: owns the state, the look-and-feel, the three panels and every
    field and button, keeps them in step with the state and carries out the actions that leave the
    screen (clipboard, CSV export, manual). */
class MainComponent : public juce::Component,
                      public juce::FileDragAndDropTarget,
                      private juce::ChangeListener,
                      private juce::KeyListener
{
public:
    /** How the screen reaches the desktop beyond its own window. The defaults talk to the system;
        tests put recording stand-ins in their place. */
    struct DesktopServices
    {
        std::function<void (const juce::String& title, const juce::String& message)> showWarning;
        std::function<void (const juce::String& title, const juce::String& message,
                            const juce::String& confirmButtonText, std::function<void (bool confirmed)>)>
            askOkCancel;
        std::function<juce::File()> findManual;
        std::function<bool (const juce::File& document)> openDocument;

        static DesktopServices system();
    };

    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::File findPackagedManualFile();

    /** Shows the one Find Tempo window, seeded from the chain when it was not open. */
    void openFindTempo();

    /** A marker file dropped here opens the Find Tempo window and is read into its hits. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void parentHierarchyChanged() override;

private:
    friend struct MainComponentTestAccess;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    void styleLabel (juce::Label& label, const juce::String& text);
    void initialiseLabels();
    void initialiseInputs();
    void initialiseAccessibility();
    void bindActions();

    void updateTimecodeField (juce::TextEditor& editor,
                              const std::function<void (SegmentData&, const juce::String&)>& setter);
    void updateDoubleField (juce::TextEditor& editor,
                            const std::function<void (SegmentData&, double)>& setter);
    void updateIntegerField (juce::TextEditor& editor, const std::function<void (SegmentData&, int)>& setter);
    void commitTimecodeField (juce::TextEditor& editor,
                              const std::function<void (SegmentData&, const juce::String&)>& setter);
    void commitDecimalField (juce::TextEditor& editor,
                             const std::function<void (SegmentData&, double)>& setter);
    void commitIntegerField (juce::TextEditor& editor, const std::function<void (SegmentData&, int)>& setter);
    void syncEditorText (juce::TextEditor& editor, const juce::String& text);
    int findEditedSegmentIndex (const juce::TextEditor& editor) const;
    void editSegmentShownIn (const juce::TextEditor& editor, const AppState::SegmentEdit& edit);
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
    juce::TextEditor startEditor;
    juce::TextEditor endEditor;
    juce::TextEditor durationEditor;
    juce::ComboBox fpsCombo;
    juce::Label timeSignatureLabel;
    juce::Label tempoLabel;
    juce::Label barsLabel;
    juce::TextEditor numeratorEditor;
    juce::ComboBox denominatorCombo;
    juce::TextEditor tempoEditor;
    juce::TextEditor barsEditor;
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
    juce::TextButton findTempoButton;
    juce::Component::SafePointer<juce::Component> keyListenerHost;
    std::unique_ptr<FindTempoWindow> findTempoWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace brevicue
