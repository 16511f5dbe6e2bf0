// The test framework first: the X headers define names (None) it declares.
#include <gtest/gtest.h>

// The framework's X11 declarations are only visible with this switch; the test leaves an event in
// the X library's queue the way the framework's own calls do.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "EventQueueWake.h"
#include "MainComponentTestAccess.h"
#include "TestSupport.h"

#include <poll.h>

namespace brevicue
{
namespace
{

/** A window that counts its paints: an exposure, the event the test sends, paints it again. */
class PaintCountingWindow : public juce::Component
{
public:
    int paints = 0;

    PaintCountingWindow() { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);
    }
};

/** Tells the window that part of it was uncovered, as the server does, and makes the X library
    read that into its queue with `readIntoQueue`, so that the connection has nothing left to
    read. */
template <typename ReadIntoQueue>
void leaveExposureInQueue (::Display* display, ::Window window, ReadIntoQueue&& readIntoQueue)
{
    auto& x = *juce::X11Symbols::getInstance();
    XEvent exposure {};
    exposure.xexpose.type = Expose;
    exposure.xexpose.window = window;
    exposure.xexpose.width = 20;
    exposure.xexpose.height = 20;
    x.xSendEvent (display, window, False, NoEventMask, &exposure);
    x.xFlush (display);
    readIntoQueue (display);
}

/** Runs the message loop until the window has painted more than `paints` times, or a second has
    passed. */
bool paintedAgainWithinASecond (const PaintCountingWindow& window, int paints)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 1000;
    while (window.paints == paints && juce::Time::getMillisecondCounter() < deadline)
        test::pumpMessageLoop (5);
    return window.paints > paints;
}

// The two ways the framework's calls leave an event behind: a request that waits for the
// server's answer (asking where the pointer is), and reading without a request (finishing a
// paint). Either way the event reaches the window, here an exposure that has it painted.
TEST (EventQueueWake, AnEventLeftInTheXLibrarysQueueStillReachesTheWindow)
{
    const struct
    {
        const char* name;
        void (*readIntoQueue) (::Display*);
    } ways[] {
        { "by a request that waits for the server",
          [] (::Display* display) { juce::X11Symbols::getInstance()->xSync (display, False); } },
        { "by reading without a request",
          [] (::Display* display)
          {
              pollfd connection { juce::X11Symbols::getInstance()->xConnectionNumber (display), POLLIN, 0 };
              poll (&connection, 1, 1000);
              juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAfterReading);
          } },
    };

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    test::allowDesktopWindowsWithoutAWindowManager();

    PaintCountingWindow window;
    window.setSize (200, 100);
    EventQueueWake wake { window };
    window.addToDesktop (0);
    window.setVisible (true);
    test::pumpMessageLoop (200);

    const auto nativeWindow = reinterpret_cast<::Window> (window.getPeer()->getNativeHandle());

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        const auto paintsBefore = window.paints;
        leaveExposureInQueue (display, nativeWindow, way.readIntoQueue);
        ASSERT_GT (QLength (display), 0) << "the exposure was not left in the queue";
        EXPECT_TRUE (paintedAgainWithinASecond (window, paintsBefore));
    }

    window.removeFromDesktop();
}

} // namespace
} // namespace brevicue
