// The start-up yardstick: the smallest application the framework can show, with a window of the
// same size, kind and title bar as Brevicue's and one plain colour painted in it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
class PlainContent : public juce::Component
{
public:
    PlainContent()
    {
        setOpaque (true);
        setSize (1280, 860);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff11161c)); }
};

class BareWindow : public juce::DocumentWindow
{
public:
    BareWindow()
        : juce::DocumentWindow ("Bare Window", juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        setContentOwned (new PlainContent(), true);
        centreWithSize (1280, 920);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "BareWindow"; }
    const juce::String getApplicationVersion() override { return BREVICUE_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override { window = std::make_unique<BareWindow>(); }
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<BareWindow> window;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
