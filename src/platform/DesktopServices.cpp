/*
 * Fills the table of desktop callbacks with versions that use JUCE message boxes, the packaged
 * manual and a DocumentOpener. Copies of the table share that one opener through its shared
 * pointer; once the last copy is gone, completions still pending are not called.
 */
#include "DesktopServices.h"

#include "DocumentOpener.h"
#include "ManualLocation.h"

#include <memory>

namespace brevicue
{

DesktopServices DesktopServices::system()
{
    DesktopServices services;

    services.showWarning = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {},
                                                nullptr, nullptr);
    };

    services.askOkCancel = [] (const juce::String& title, const juce::String& message,
                               const juce::String& confirmButtonText, std::function<void (bool)> onAnswer)
    {
        // With a callback given, this returns at once and the answer arrives later: 0 for Cancel,
        // 1 for OK. onAnswer is called without a check, so it must not be empty.
        juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::WarningIcon, title, message, confirmButtonText, "Cancel", nullptr,
            juce::ModalCallbackFunction::create ([onAnswer] (int result) { onAnswer (result != 0); }));
    };

    services.findManual = [] { return findPackagedManual(); };

    // One opener for the services' lifetime, so that it can watch every opener it starts.
    services.openDocument = [opener = std::make_shared<DocumentOpener>()] (const juce::File& document,
                                                                           std::function<void (bool)> onDone)
    { opener->open (document, std::move (onDone)); };

    return services;
}

} // namespace brevicue
