#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace brevicue
{

/** Opens a document in the desktop's default application without waiting for it.

    Where the desktop has an opener program (xdg-open), that program is run directly, with the
    document's path as its one argument (no shell reads the path), and watched from the message
    loop: the completion learns whether it could be started and exited with success, and every
    child that ends is collected, so none is left behind as a defunct process. Elsewhere the
    framework asks the system, which answers at once. */
class DocumentOpener : private juce::Timer
{
public:
    /** Called once, on the message thread, with whether the document was opened. */
    using Completion = std::function<void (bool opened)>;

    /** Uses the desktop's own opener. */
    DocumentOpener();

    /** Uses the given opener program, looked up on PATH unless it is a path. */
    explicit DocumentOpener (juce::String openerProgram);

    /** Openers still running are left to finish on their own; their completions are not called. */
    ~DocumentOpener() override;

    void open (const juce::File& document, Completion onDone);

    /** How many openers have been started and not yet collected. */
    int getNumRunning() const noexcept { return static_cast<int> (running.size()); }

    /** The desktop's opener program; empty where the framework asks the system instead. */
    static juce::String getSystemOpener();

private:
    struct RunningOpener
    {
        int processId;
        Completion onDone;
    };

    void timerCallback() override;

    juce::String opener;
    std::vector<RunningOpener> running;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentOpener)
};

} // namespace brevicue
