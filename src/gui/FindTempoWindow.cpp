/*
 * Puts the Find Tempo content in a native desktop window that closing merely hides; asking for it
 * while it is open just raises it, so edits in progress survive.
 */
#include "FindTempoWindow.h"

#include "Theme.h"

namespace brevicue
{

FindTempoWindow::FindTempoWindow (AppState& state, juce::LookAndFeel& windowLookAndFeel)
    : juce::DocumentWindow ("Find Tempo", theme::background, juce::DocumentWindow::allButtons)
    , content (state)
{
    setLookAndFeel (&windowLookAndFeel);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (960, 620, 4000, 3000);
    setContentNonOwned (&content, true);
}

FindTempoWindow::~FindTempoWindow()
{
    // The window owns neither its content nor its look-and-feel, so it lets go of both.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void FindTempoWindow::showSeeded()
{
    if (! isVisible())
    {
        content.seedFromChain();
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    toFront (true);
}

void FindTempoWindow::closeButtonPressed()
{
    setVisible (false);
}

} // namespace brevicue
