#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevicue
{

/** Shows which control of a screen has the keyboard focus, with a ring in the theme's accent
    around it, while the keyboard moved the focus there: Tab or Shift+Tab inside the screen turns
    the ring on, a mouse click anywhere in the screen turns it off. Focus taken by the mouse, or no
    focus at all, draws nothing, so the screen looks exactly as it does without the ring. The ring
    is a transparent child laid over the control's parent; it takes no clicks. */
class KeyboardFocusOutline : private juce::KeyListener,
                             private juce::MouseListener,
                             private juce::FocusChangeListener
{
public:
    explicit KeyboardFocusOutline (juce::Component& screen);
    ~KeyboardFocusOutline() override;

    /** The control the ring is drawn around, or null while none is. */
    juce::Component* getOutlinedComponent() const noexcept { return outlined.get(); }

    /** Draws the ring into its area: the control's bounds grown by three pixels on every side,
        kept inside the control's parent. */
    static void drawRing (juce::Graphics& g, juce::Rectangle<float> area);

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void globalFocusChanged (juce::Component* focused) override;

    void outline (juce::Component* control);

    juce::Component& screen;
    bool keyboardMovedFocus = false;
    std::unique_ptr<juce::FocusOutline> ring;
    juce::WeakReference<juce::Component> outlined;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardFocusOutline)
};

} // namespace brevicue
