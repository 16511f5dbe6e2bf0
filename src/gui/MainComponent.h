/*
 * Joins one AppState to the panels, editors and buttons that show and edit it. Edits reach the
 * state through setter callbacks that work on a SegmentData, and refreshFromState is the way back
 * from state to widgets; the FieldBinder is wired to both directions. Helper members take
 * callbacks or references into the component, so declaration order matters: members are built top
 * to bottom and destroyed bottom to top.
 */
#pragma once

#include "AppState.h"
#include "BackdropCache.h"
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

// Declared without its definition, which is enough for the unique_ptr member below but not for
// deleting the window.
class FindTempoWindow;

namespace detail
{
/** The name the export writes to: ".csv" is added, or replaces another extension. */
juce::File withCsvExtension (const juce::File& chosen);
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
    using DesktopServices = brevicue::DesktopServices;

    MainComponent();
    // Defined out of line because destroying findTempoWindow needs the complete FindTempoWindow
    // type; a defaulted destructor here would not compile for users of this header.
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::File findPackagedManualFile();

    /** Shows the one Find Tempo window, seeded from the chain when it was not open. */
    void openFindTempo();

    /** A marker file dropped here opens the Find Tempo window and is read into its hits. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    // JUCE calls this only after isInterestedInFileDrag has returned true for the same files; x
    // and y are relative to this component.
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void parentHierarchyChanged() override;

private:
    friend struct MainComponentTestAccess;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    // This two-argument KeyListener overload would hide Component's one-argument keyPressed, so
    // the using declaration after it brings that name back into scope.
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    void styleLabel (juce::Label& label, const juce::String& text);
    void initialiseLabels();
    void initialiseInputs();
    void initialiseAccessibility();
    void bindActions();

    void updateTimecodeField (FieldEditor& editor,
                              const std::function<void (SegmentData&, const juce::String&)>& setter);
    // The decimal helpers take a getter as well as a setter, so they can read the segment's
    // present value as a double; the timecode and integer helpers can only write.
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
    // The name picked and the name written can differ: choosing "take.txt" leads to "take.csv", so
    // an overwrite prompt answered for the first says nothing about the second.
    void completeCsvExport (const juce::File& chosen);
    void writeCsvExport (const juce::File& file);
    void openManual();
    void refreshFromState();
    void showChangesNow();
    void refreshToggleButtons (const SegmentData& segment);

    void fitHeaderFonts();
    void updateResultViewportLayout();
    BackdropCache::Layout getBackdropLayout() const;
    BackdropCache::Layout getResultSurfaceLayout() const;
    // The paint helpers are static and get their geometry as arguments, so they can draw into any
    // Graphics context without reading component state.
    static void paintFieldBackgrounds (juce::Graphics& g, const BackdropCache::Layout& fields);
    static void paintResultSurface (juce::Graphics& g, const BackdropCache::Layout& layout);
    static void paintScreenSurfaces (juce::Graphics& g, juce::Rectangle<int> bounds,
                                     const BackdropCache::Layout& layout);
    void prepareBackdrop();

    // Must stay above fieldBinder, like appState, because both are passed to its constructor and
    // members initialise in declaration order.
    bool isRefreshing = false;
    AppState appState;
    BackdropCache backdropCache;
    // The callback captures this and reaches widgets declared further down, so it must not run
    // until those are constructed.
    FieldBinder fieldBinder { appState, isRefreshing, [this] { refreshFromState(); } };
    // Declared before the widgets so that it is destroyed after them; a JUCE component must not
    // outlive a look-and-feel it uses.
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
    // Owned here as a plain member, so the viewport showing it must not be told to delete it.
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
    // Held as a member because an asynchronous JUCE chooser has to stay alive until its callback
    // has run.
    std::unique_ptr<juce::FileChooser> fileChooser;
    DesktopServices desktopServices;
    KeyboardFocusOutline keyboardFocusOutline { *this };
    juce::TextButton findTempoButton;
    // Becomes null by itself if the component it points to is deleted, so check it before removing
    // a key listener from it.
    juce::Component::SafePointer<juce::Component> keyListenerHost;
    // Declared last, so the window is destroyed first, while the state and look-and-feel above
    // still exist.
    std::unique_ptr<FindTempoWindow> findTempoWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace brevicue
