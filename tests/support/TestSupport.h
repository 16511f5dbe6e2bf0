#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace brevicue::test
{

/** Runs the message loop for a while so that posted (asynchronous) messages are delivered. */
inline void pumpMessageLoop (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Delivers every message posted so far: the message queue is first in, first out, so once a
    marker posted now has run, everything posted before it has run too. Returns false only if
    the marker did not arrive within the timeout. */
inline bool deliverPendingMessages (int timeoutMilliseconds = 5000)
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });

    const auto deadline =
        juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (! *delivered && juce::Time::getMillisecondCounter() < deadline)
        pumpMessageLoop (1);

    return *delivered;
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
        deliverPendingMessages();
        const auto seen = count;
        count = 0;
        return seen;
    }

    int count = 0;

private:
    juce::ChangeBroadcaster& broadcaster;
};

} // namespace brevicue::test
