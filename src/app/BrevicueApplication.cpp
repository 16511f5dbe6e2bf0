#include "BrevicueApplication.h"

#include "BinaryData.h"
#include "DockIcon.h"
#include "MainComponent.h"
#include "MainWindowSizing.h"

#if JUCE_LINUX && defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace brevicue
{

namespace
{
constexpr int iconDelayMilliseconds = 250;

/** Gives the native window the application icon, where the desktop's task bar and window switcher
    show it. The window draws no title bar of its own, so nothing keeps the decoded image: the
    native window holds its own copy of the pixels. */
void showApplicationIcon (juce::DocumentWindow& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return;

    const auto icon = detail::loadEmbeddedPng (BinaryData::brevicue_icon_png,
                                               static_cast<size_t> (BinaryData::brevicue_icon_pngSize));
    if (icon.isValid())
        peer->setIcon (icon);
}

/** Building the window checks the embedded fonts and images by decoding them once on the side and
    lets the font system scan the installed fonts; all of that is freed again, but the allocator
    keeps the pages. They go back to the system before the first frame, which needs its own
    full-window buffer. */
void returnStartUpScratchMemory()
{
#if JUCE_LINUX && defined(__GLIBC__)
    malloc_trim (0);
#endif
}
} // namespace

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
    applyDockIcon();
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
    returnStartUpScratchMemory();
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

    // After the last change that rebuilds the native window (title bar and resizing above), and
    // after the first frame: the icon is for the task bar and the window switcher, and handing it
    // to the window system costs milliseconds the first frame need not wait for.
    juce::Timer::callAfterDelay (iconDelayMilliseconds,
                                 [window = juce::Component::SafePointer<MainWindow> (this)]
                                 {
                                     if (window != nullptr)
                                         showApplicationIcon (*window);
                                 });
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
