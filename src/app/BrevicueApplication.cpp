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
    : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (MainWindowLimits::minimumWidth, MainWindowLimits::minimumHeight,
                     MainWindowLimits::maximumWidth, MainWindowLimits::maximumHeight);
    setContentOwned (new MainComponent(), true);
    sizeToDisplay();
    setVisible (true);

    // For the task bar and the window switcher, handed to the native window once the changes above
    // that rebuild it (title bar, resizing) are done; the native window keeps its own copy.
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
