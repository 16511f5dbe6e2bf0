// Brevicue's main window, as the application opens it, holding N chained hit points and the
// keyboard focus in END or TEMPO of the active (last) one: the program the keystroke bench types
// into.
//
//   brevicue_keystroke_host [--segments N] [--field end|tempo] [--scale 1|2]
//
// Once the field has the focus it prints one line on stdout:
//   ready field=end segments=N scale=1 window=WxH type_at=X,Y add=X,Y remove=X,Y
// with the window's size, a point just right of the field's text (a click there puts the caret at
// its end) and the centres of the Add Hit Point and Remove buttons, in the window's pixels from its
// top-left corner.
// It then runs until it is terminated.

#include "BenchTimeline.h"
#include "KeystrokeWindowOptions.h"

#include "BrevicueApplication.h"
#include "DockIcon.h"
#include "HeapSettings.h"
#include "MainComponent.h"
#include "MainComponentTestAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevicue::bench
{
namespace
{
class KeystrokeHostApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Brevicue"; }
    const juce::String getApplicationVersion() override { return BREVICUE_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto parsed = parseKeystrokeWindowOptions (getCommandLineParameterArray(), true);
        if (! parsed)
        {
            std::fprintf (stderr, "usage: brevicue_keystroke_host [--segments N] [--field end|tempo] "
                                  "[--scale 1|2]\n");
            setApplicationReturnValue (2);
            quit();
            return;
        }
        options = *parsed;
        applyHeapSettings();

        if (options.scale != 1.0f)
            juce::Desktop::getInstance().setGlobalScaleFactor (options.scale);

        applyDockIcon();
        window = std::make_unique<MainWindow> (getApplicationName());

        // The window shows itself; it is hidden while the hit points are added so that its first
        // frame, like every later one, shows the whole list.
        window->setVisible (false);
        auto* mainComponent = dynamic_cast<MainComponent*> (window->getContentComponent());
        jassert (mainComponent != nullptr);
        access = std::make_unique<MainComponentTestAccess> (*mainComponent);
        growTimeline (access->state(), options.segments);
        window->setVisible (true);

        // The state's change message refreshes the screen (and the fields' enabled states) first.
        juce::MessageManager::callAsync ([this] { focusField(); });
    }

    void shutdown() override
    {
        focus.reset();
        access.reset();
        window.reset();
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void focusField()
    {
        auto& field = options.field == TypedField::end ? access->endEditor() : access->tempoEditor();
        field.moveCaretToEnd();

        focus = std::make_unique<FocusWhenWindowIsFocused> (
            *window, field,
            [this, &field]
            {
                auto& list = access->segmentList();
                printReadyLine (
                    options, *window, field,
                    " add=" + describePoint (windowPixelOfCentre (*window, list.getAddButton())) +
                        " remove=" + describePoint (windowPixelOfCentre (*window, list.getRemoveButton())));
            });
    }

    KeystrokeWindowOptions options;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainComponentTestAccess> access;
    std::unique_ptr<FocusWhenWindowIsFocused> focus;
};
} // namespace
} // namespace brevicue::bench

START_JUCE_APPLICATION (brevicue::bench::KeystrokeHostApplication)
