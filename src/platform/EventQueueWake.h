#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevicue
{

/** Keeps input from waiting unseen in the X library's own queue.

    The framework reads X events when the display's connection has data to read. Any other call
    into the X library on the message thread that waits for the server (asking where the pointer
    is, finishing a paint) also reads whatever events have arrived meanwhile into the library's
    queue, where they sit, the connection drained, until the server sends something else: a
    button's release read that way is a click that does nothing until the mouse moves.

    This looks at that queue after every request the library sends and at every frame of the
    window it is attached to (finishing a paint reads without a request); when events wait there
    it sends the window a message of its own, whose arrival makes the framework read them. One,
    made by the main window, serves the whole display.

    Elsewhere than on X11 it does nothing. */
class EventQueueWake
{
public:
    explicit EventQueueWake (juce::Component& window);
    ~EventQueueWake();

    /** Looks at the queue now and wakes the framework if events wait there. */
    static void wakeIfEventsWait (juce::Component& window);

private:
    void atFrame();

    juce::Component& window;
    std::unique_ptr<juce::VBlankAttachment> frames;
    bool hooked = false;

    JUCE_DECLARE_NON_COPYABLE (EventQueueWake)
};

} // namespace brevicue
