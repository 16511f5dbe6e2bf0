// Keyboard users see where the focus is: a ring in the theme's accent around the control that Tab
// moved the focus to, and nothing at all while the focus came from the mouse or is nowhere.

#include "MainScreenOnDesktop.h"
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using brevicue::test::pumpMessageLoop;

namespace
{
// Drives the screen through its desktop peer, so keys and clicks travel through JUCE's own event
// handling. The helpers that move the focus pump the message loop before they return, so a test
// can read outlined() or take a snapshot straight afterwards.
class KeyboardFocusRing : public brevicue::test::MainScreenOnDesktop
{
protected:
    juce::Component* outlined() { return access.keyboardFocusOutline().getOutlinedComponent(); }

    void pressTab (bool backwards = false)
    {
        // The peer offers the key to the focused component and moves the focus itself only if
        // nobody uses Tab, so something must hold the focus before this call.
        component.getPeer()->handleKeyPress (
            juce::KeyPress (juce::KeyPress::tabKey, backwards ? juce::ModifierKeys::shiftModifier : 0, 0));
        pumpMessageLoop();
    }

    void clickAt (juce::Point<int> position)
    {
        // Positions are in the peer's coordinates. Callers pass getBounds() of controls placed
        // straight on the screen; a control nested in a panel would need converting first, as
        // pixelAbove() does.
        auto* peer = component.getPeer();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        // Empty modifiers mean that no button is down any more, which makes this event the
        // release; the later time keeps the pair in order.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time + 1);
        pumpMessageLoop();
    }

    void focusDirectly (juce::Component& control)
    {
        // Takes the focus with neither a key nor the mouse, which gives Tab a known starting
        // point.
        control.grabKeyboardFocus();
        pumpMessageLoop();
    }

    juce::Image snapshot()
    {
        // At scale 1.0 one image pixel is one component unit, so pixelAbove() can index the image
        // with component coordinates.
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    /** The pixel just above a control's top edge, half-way across, in screen coordinates. */
    juce::Colour pixelAbove (const juce::Image& image, juce::Component& control)
    {
        const auto bounds = component.getLocalArea (control.getParentComponent(), control.getBounds());
        return image.getPixelAt (bounds.getCentreX(), bounds.getY() - 2);
    }

    static bool isAccent (juce::Colour colour)
    {
        const auto accent = brevicue::theme::accentGlow;
        // The channels are promoted to int before subtracting, so a negative difference is handled
        // by abs. With an accent channel of 100, values from 77 to 123 pass.
        return std::abs (colour.getRed() - accent.getRed()) < 24 &&
               std::abs (colour.getGreen() - accent.getGreen()) < 24 &&
               std::abs (colour.getBlue() - accent.getBlue()) < 24;
    }

    static int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        int different = 0;
        // Only the extent of the first image is scanned, so both must have the same size for the
        // count to mean anything.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++different;
        return different;
    }
};

TEST_F (KeyboardFocusRing, TabDrawsTheRingInTheAccentAroundEachStopItReaches)
{
    focusDirectly (access.endEditor());
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &access.endEditor())
        << "no keyboard focus on this display";
    EXPECT_EQ (outlined(), nullptr) << "focus that the keyboard did not move shows no ring";
    EXPECT_FALSE (isAccent (pixelAbove (snapshot(), access.fpsCombo())));

    pressTab();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &access.fpsCombo());
    EXPECT_EQ (outlined(), &access.fpsCombo());
    EXPECT_TRUE (isAccent (pixelAbove (snapshot(), access.fpsCombo())))
        << pixelAbove (snapshot(), access.fpsCombo()).toDisplayString (true);

    // The ring follows the focus to the mode buttons, which sit in a panel of their own, and back.
    pressTab();
    // Which button gets the focus is left open; the test only needs it to be inside the mode
    // selector.
    auto* modeButton = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (modeButton, nullptr);
    EXPECT_TRUE (access.modeSelector().isParentOf (modeButton));
    EXPECT_EQ (outlined(), modeButton);
    EXPECT_TRUE (isAccent (pixelAbove (snapshot(), *modeButton)));
    brevicue::test::PanelSnapshotWriter::writePng (snapshot(), "keyboard-focus-on-a-mode-button");

    pressTab (true);
    EXPECT_EQ (outlined(), &access.fpsCombo());
}

TEST_F (KeyboardFocusRing, AClickTakesTheRingAwayAndLeavesTheScreenAsItWas)
{
    // Taken before any control is focused. The focus is dropped again before the final comparison,
    // so a caret or focus colour cannot count as a difference.
    const auto unfocused = snapshot();

    focusDirectly (access.endEditor());
    pressTab();
    ASSERT_EQ (outlined(), &access.fpsCombo());

    // A click on the header, which takes no focus itself.
    clickAt (access.subtitleLabel().getBounds().getCentre());
    EXPECT_EQ (outlined(), nullptr);

    juce::Component::unfocusAllComponents();
    pumpMessageLoop();
    EXPECT_EQ (countDifferentPixels (snapshot(), unfocused), 0);
}

TEST_F (KeyboardFocusRing, FocusTakenWithTheMouseShowsNoRing)
{
    focusDirectly (access.endEditor());
    pressTab();
    // Without a ring here, the null check after the click would pass without proving anything.
    ASSERT_NE (outlined(), nullptr);

    clickAt (access.startEditor().getBounds().getCentre());
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &access.startEditor());
    EXPECT_EQ (outlined(), nullptr);
    EXPECT_FALSE (isAccent (pixelAbove (snapshot(), access.startEditor())));
}
} // namespace
