#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brevicue
{

/** How the screen reaches the desktop beyond its own window. The defaults talk to the system;
    tests put recording stand-ins in their place. None of them waits: answers come back through
    the callbacks, on the message thread. */
struct DesktopServices
{
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;
    std::function<void (const juce::String& title, const juce::String& message,
                        const juce::String& confirmButtonText, std::function<void (bool confirmed)>)>
        askOkCancel;
    std::function<juce::File()> findManual;
    std::function<void (const juce::File& document, std::function<void (bool opened)> onDone)> openDocument;

    static DesktopServices system();
};

} // namespace brevicue
