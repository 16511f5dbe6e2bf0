/*
 * Ties the application's run to one main window, which initialise creates last, after the heap
 * settings, embedded assets and dock icon. Closing the window only requests a quit; shutdown or
 * the destructor then releases it.
 */
#pragma once

#include "EventQueueWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevicue
{

class BrevicueApplication : public juce::JUCEApplication
{
public:
    ~BrevicueApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<juce::DocumentWindow> mainWindow;
};

/** The one top-level window, sized to the display it opens on. */
class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (juce::String name);

    void closeButtonPressed() override;

private:
    // Reads the size the window took from its content, so the constructor calls it after setting
    // the content.
    void sizeToDisplay();

    EventQueueWake eventQueueWake { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace brevicue
