// The X library's declarations and the framework's window-system class, which this file alone
// needs: nothing else in the program talks to X directly.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "EventQueueWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace brevicue
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* frameworksDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

/** Shared by the hook the library calls after each request and the looks at the queue: the
    window to wake, the function the library called before, whether a look is on its way, and a
    connection of its own to send the wake on. The wake goes on that second connection because
    sending on the framework's own would flush it, and flushing reads, which is how events get
    left in the queue in the first place. */
struct WakeState
{
    juce::Component::SafePointer<juce::Component> window;
    int (*previous) (::Display*) = nullptr;
    std::atomic<bool> lookPosted { false };
    ::Display* wakeConnection = nullptr;
    bool wakeConnectionTried = false;
    Atom wakeMessageType = None;
};

WakeState& wakeState()
{
    static WakeState state;
    return state;
}

/** Opens the connection the wake is sent on, to the same server, the first time it is needed;
    a server that refuses it once is not asked again. */
::Display* wakeConnectionFor (::Display* display)
{
    auto& state = wakeState();
    if (! state.wakeConnectionTried)
    {
        state.wakeConnectionTried = true;
        state.wakeConnection = XOpenDisplay (XDisplayString (display));
        if (state.wakeConnection != nullptr)
            state.wakeMessageType = XInternAtom (state.wakeConnection, "BREVICUE_WAKE", False);
    }
    return state.wakeConnection;
}

void closeWakeConnection()
{
    auto& state = wakeState();
    if (state.wakeConnection != nullptr)
        XCloseDisplay (state.wakeConnection);
    state.wakeConnection = nullptr;
    state.wakeConnectionTried = false;
}

/** Runs inside the library, right after the request, so it only posts a look at the queue: by the
    time the look runs, the framework has read what it was reading anyway. */
int afterRequest (::Display* display)
{
    auto& state = wakeState();
    if (QLength (display) > 0 && ! state.lookPosted.exchange (true))
        juce::MessageManager::callAsync (
            []
            {
                auto& posted = wakeState();
                posted.lookPosted = false;
                if (auto* window = posted.window.getComponent())
                    EventQueueWake::wakeIfEventsWait (*window);
            });

    return state.previous != nullptr ? state.previous (display) : 0;
}
} // namespace

void EventQueueWake::wakeIfEventsWait (juce::Component& window)
{
    auto* display = frameworksDisplay();
    auto* peer = window.getPeer();
    if (display == nullptr || peer == nullptr)
        return;

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        if (QLength (display) == 0)
            return;
    }

    auto* connection = wakeConnectionFor (display);
    if (connection == nullptr)
        return;

    // The framework drops a message it does not know, once it has read it with the rest.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = reinterpret_cast<::Window> (peer->getNativeHandle());
    wake.xclient.message_type = wakeState().wakeMessageType;
    wake.xclient.format = 32;
    XSendEvent (connection, wake.xclient.window, False, NoEventMask, &wake);
    XFlush (connection);
}

void EventQueueWake::atFrame()
{
    wakeIfEventsWait (window);
}

EventQueueWake::EventQueueWake (juce::Component& windowToWatch)
    : window (windowToWatch)
    , frames (
          std::make_unique<juce::VBlankAttachment> (&window, std::function<void()> ([this] { atFrame(); })))
{
    juce::XWindowSystem::getInstance(); // the display is opened with it
    auto* display = frameworksDisplay();
    auto& state = wakeState();
    if (display == nullptr || state.window != nullptr)
        return;

    state.window = &window;
    state.previous = XSetAfterFunction (display, afterRequest);
    hooked = true;
}

EventQueueWake::~EventQueueWake()
{
    if (! hooked)
        return;

    auto& state = wakeState();
    if (auto* display = frameworksDisplay())
    {
        // Hands the library back what it called before, unless someone has replaced this since.
        const auto current = XSetAfterFunction (display, state.previous);
        if (current != afterRequest)
            XSetAfterFunction (display, current);
    }
    state.window = nullptr;
    state.previous = nullptr;
    closeWakeConnection();
}
#else
void EventQueueWake::wakeIfEventsWait (juce::Component&) {}

void EventQueueWake::atFrame()
{
    wakeIfEventsWait (window);
}

EventQueueWake::EventQueueWake (juce::Component& windowToWatch)
    : window (windowToWatch)
{
}

EventQueueWake::~EventQueueWake() = default;
#endif

} // namespace brevicue
