#pragma once

#include <juce_events/juce_events.h>

namespace brevicue::test
{

/** Runs the message loop for a while so that posted (asynchronous) messages are delivered. */
inline void pumpMessageLoop (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Counts change callbacks from one broadcaster for as long as it lives. */
class ChangeCounter : public juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& source)
        : broadcaster (source)
    {
        broadcaster.addChangeListener (this);
    }

    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Delivers whatever is pending and returns the callbacks seen since the last call. */
    int takeCount()
    {
        pumpMessageLoop();
        const auto seen = count;
        count = 0;
        return seen;
    }

    int count = 0;

private:
    juce::ChangeBroadcaster& broadcaster;
};

} // namespace brevicue::test
