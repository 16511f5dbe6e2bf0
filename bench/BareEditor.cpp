// The keystroke yardstick: a framework window of the same size and kind as Brevicue's, holding
// one text editor with the keyboard focus and the text of the field the bench types into.
//
//   brevicue_bare_editor [--field end|tempo] [--scale 1|2]
//
// Prints the same ready line as brevicue_keystroke_host (without the button positions) once the
// editor has the focus, then runs until it is terminated.

#include "JuceCompat.h"
#include "KeystrokeWindowOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevicue::bench
{
namespace
{
class EditorContent : public juce::Component
{
public:
    explicit EditorContent (TypedField field)
    {
        setOpaque (true);
        editor.setFont (compat::makeDefaultFont (22.0f, juce::Font::plain));
        editor.setJustification (juce::Justification::centred);
        editor.setText (field == TypedField::end ? "00:00:10:00" : "120.000", false);
        addAndMakeVisible (editor);
        setSize (1280, 860);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff11161c)); }
    void resized() override { editor.setBounds (getLocalBounds().withSizeKeepingCentre (220, 40)); }

    juce::TextEditor editor;
};

class BareEditorWindow : public juce::DocumentWindow
{
public:
    explicit BareEditorWindow (TypedField field)
        : juce::DocumentWindow ("Bare Editor", juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        content = new EditorContent (field);
        setContentOwned (content, true);
        centreWithSize (1280, 920);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

    juce::TextEditor& getEditor() { return content->editor; }

private:
    EditorContent* content = nullptr;
};

class BareEditorApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "BareEditor"; }
    const juce::String getApplicationVersion() override { return BREVICUE_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto parsed = parseKeystrokeWindowOptions (getCommandLineParameterArray(), false);
        if (! parsed)
        {
            std::fprintf (stderr, "usage: brevicue_bare_editor [--field end|tempo] [--scale 1|2]\n");
            setApplicationReturnValue (2);
            quit();
            return;
        }
        options = *parsed;

        if (options.scale != 1.0f)
            juce::Desktop::getInstance().setGlobalScaleFactor (options.scale);

        window = std::make_unique<BareEditorWindow> (options.field);
        auto& editor = window->getEditor();
        editor.moveCaretToEnd();
        focus = std::make_unique<FocusWhenWindowIsFocused> (
            *window, editor, [this, &editor] { printReadyLine (options, *window, editor, {}); });
    }

    void shutdown() override
    {
        focus.reset();
        window.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    KeystrokeWindowOptions options;
    std::unique_ptr<BareEditorWindow> window;
    std::unique_ptr<FocusWhenWindowIsFocused> focus;
};
} // namespace
} // namespace brevicue::bench

START_JUCE_APPLICATION (brevicue::bench::BareEditorApplication)
