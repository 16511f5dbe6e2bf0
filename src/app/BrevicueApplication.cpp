#include "BrevicueApplication.h"

#include "DockIcon.h"
#include "EmbeddedAssets.h"
#include "HeapSettings.h"
#include "MainComponent.h"
#include "MainWindowSizing.h"

namespace brevicue
{

BrevicueApplication::~BrevicueApplication()
{
    mainWindow.reset();
}

const juce::String BrevicueApplication::getApplicationName()
{
    return "Brevicue";
}

const juce::String BrevicueApplication::getApplicationVersion()
{
    return BREVICUE_VERSION_STRING;
}

bool BrevicueApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void BrevicueApplication::initialise (const juce::String&)
{
    applyHeapSettings();
    preloadEmbeddedAssets();
    applyDockIcon();
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void BrevicueApplication::shutdown()
{
    mainWindow.reset();
}

void BrevicueApplication::anotherInstanceStarted (const juce::String&) {}

void BrevicueApplication::systemRequestedQuit()
{
    juce::JUCEApplicationBase::quit();
}

MainWindow::MainWindow (juce::String name)
    : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::allButtons, false)
{
    // The native window is made once, complete: put on the desktop at once, the window would have
    // the framework make it again for the native title bar and again for the resizing, and show
    // each one at the screen's corner before the window has its content or its size.
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (MainWindowLimits::minimumWidth, MainWindowLimits::minimumHeight,
                     MainWindowLimits::maximumWidth, MainWindowLimits::maximumHeight);
    setContentOwned (new MainComponent(), true);
    sizeToDisplay();
    addToDesktop();
    setVisible (true);

    // For the task bar and the window switcher; the native window keeps its own copy.
    const auto icon = loadEmbeddedWindowIcon();
    if (auto* peer = getPeer(); peer != nullptr && icon.isValid())
        peer->setIcon (icon);
}

void MainWindow::sizeToDisplay()
{
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds(), false);

    std::unique_ptr<WindowRect> userArea;
    if (display != nullptr)
    {
        const auto area = display->userArea;
        userArea = std::make_unique<WindowRect> (
            WindowRect { area.getX(), area.getY(), area.getWidth(), area.getHeight() });
    }

    const auto sizing = computeMainWindowSizing (userArea.get(), getWidth(), getHeight());
    setResizeLimits (sizing.minWidth, sizing.minHeight, sizing.maxWidth, sizing.maxHeight);
    centreWithSize (sizing.width, sizing.height);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

} // namespace brevicue
