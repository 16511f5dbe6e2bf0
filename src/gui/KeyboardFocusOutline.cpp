/*
 * Follows the keys and clicks of one screen and the focus of the whole desktop to decide which
 * control gets a ring. A Tab press sets a flag before the focus moves, and the focus change that
 * follows draws the ring only while that flag stands; a click clears both. The screen must outlive
 * this object, whose destructor takes its listeners off again.
 */
#include "KeyboardFocusOutline.h"

#include "Theme.h"

#include <memory>

namespace brevicue
{

namespace
{
constexpr int ringOutset = 3;
constexpr float ringThickness = 2.0f;
constexpr float ringCornerRadius = 9.0f;

struct AccentRing final : juce::FocusOutline::OutlineWindowProperties
{
    juce::Rectangle<int> getOutlineBounds (juce::Component& control) override
    {
        // A control of 100 by 30 gets a ring area of 106 by 36, less whatever the parent's edges
        // cut off.
        auto bounds = control.getScreenBounds().expanded (ringOutset);

        // A control that fills its parent (the result in its viewport) keeps the ring inside.
        if (auto* parent = control.getParentComponent())
            bounds = bounds.getIntersection (parent->getScreenBounds());

        return bounds;
    }

    void drawOutline (juce::Graphics& g, int width, int height) override
    {
        KeyboardFocusOutline::drawRing (g, juce::Rectangle<int> (width, height).toFloat());
    }
};
} // namespace

KeyboardFocusOutline::KeyboardFocusOutline (juce::Component& screenToWatch)
    : screen (screenToWatch)
{
    screen.addKeyListener (this);
    screen.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardFocusOutline::~KeyboardFocusOutline()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    screen.removeMouseListener (this);
    screen.removeKeyListener (this);
}

void KeyboardFocusOutline::drawRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A stroke is centred on its path, so the area shrinks by half the thickness, 1 pixel, to keep
    // the 2-pixel line inside it.
    g.setColour (theme::accentGlow);
    g.drawRoundedRectangle (area.reduced (ringThickness / 2.0f), ringCornerRadius, ringThickness);
}

bool KeyboardFocusOutline::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::tabKey)
        keyboardMovedFocus = true;

    return false; // the key still moves the focus as usual
}

void KeyboardFocusOutline::mouseDown (const juce::MouseEvent&)
{
    keyboardMovedFocus = false;
    outline (nullptr);
}

void KeyboardFocusOutline::globalFocusChanged (juce::Component* focused)
{
    const auto insideScreen = focused != nullptr && screen.isParentOf (focused);
    outline (keyboardMovedFocus && insideScreen ? focused : nullptr);
}

void KeyboardFocusOutline::outline (juce::Component* control)
{
    if (control == outlined.get())
        return;

    // A ring lives among its control's siblings, so each control gets a ring of its own.
    ring.reset();
    outlined = control;

    if (control != nullptr)
    {
        ring = std::make_unique<juce::FocusOutline> (std::make_unique<AccentRing>());
        ring->setOwner (control);
    }
}

} // namespace brevicue
