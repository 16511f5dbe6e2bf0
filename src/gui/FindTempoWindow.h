#pragma once

#include "FindTempoComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevicue
{

/** The Find Tempo window: a top-level, resizable window around the FindTempoComponent. Closing
    it only hides it; the main screen shows it again, seeded afresh from the chain. */
class FindTempoWindow : public juce::DocumentWindow
{
public:
    FindTempoWindow (AppState& state, juce::LookAndFeel& windowLookAndFeel);
    ~FindTempoWindow() override;

    FindTempoComponent& getContent() noexcept { return content; }

    /** Seeds the content from the chain when hidden, then shows the window in front. */
    void showSeeded();

    void closeButtonPressed() override;

private:
    FindTempoComponent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FindTempoWindow)
};

} // namespace brevicue
