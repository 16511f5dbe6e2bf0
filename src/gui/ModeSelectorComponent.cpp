/*
 * Shows the mode choice as a caption and a row of buttons, with activeMode as the one record of
 * which is selected. A click stores the mode, recolours the buttons and then calls the owner;
 * setActiveMode takes the same path without the call, so the owner can use it while handling a
 * click without starting a loop. The button colours and the checked state given to assistive
 * technology are both derived from activeMode.
 */
#include "ModeSelectorComponent.h"

#include "Theme.h"

namespace brevicue
{

namespace
{
constexpr int captionHeight = 18;
constexpr int captionGap = 8;
constexpr int rowHeight = 36;
constexpr int buttonGap = 12;

// A button's index is cast straight to the enum, so the values 0 to 3 of CalcMode must stay in the
// order of the texts and descriptions below.
CalcMode modeForIndex (int index)
{
    return static_cast<CalcMode> (index);
}

juce::String buttonTextForIndex (int index)
{
    // The index is not checked here or in the descriptions; callers pass 0 to numModes - 1.
    static const char* const texts[] { "Bars / Beats", "Tempo", "Duration", "Perfect Fit" };
    return texts[index];
}

juce::String buttonDescriptionForIndex (int index)
{
    static const char* const texts[] {
        "Calculates how many bars and beats the hit point's duration holds at its tempo.",
        "Calculates the tempo at which the bar count fills the duration.",
        "Calculates how long the bar count lasts at the tempo.",
        "Offers ways to land exactly on the hit: shape the last bar, or change the tempo to fit whole bars."
    };
    return texts[index];
}

/** How assistive technology sees a mode button: one radio button of the group, checked while its
    mode is the active one. On screen the buttons stay plain click buttons whose colours show the
    choice, so the checked state comes from the selector rather than the button's toggle state. */
class ModeButtonAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    // The press action goes through triggerClick, so it ends in the same onClick as a mouse click.
    // The button is held by reference, which works because a component owns its handler and
    // outlives it.
    ModeButtonAccessibilityHandler (juce::Button& buttonToWrap, std::function<bool()> isSelectedFunction)
        : juce::AccessibilityHandler (
              buttonToWrap, juce::AccessibilityRole::radioButton,
              juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                      [&buttonToWrap] { buttonToWrap.triggerClick(); }))
        , button (buttonToWrap)
        , isSelected (std::move (isSelectedFunction))
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // The base state is extended, not replaced, so what JUCE reports about focus and the like
        // is kept.
        const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return isSelected() ? state.withChecked() : state;
    }

    juce::String getTitle() const override
    {
        const auto title = juce::AccessibilityHandler::getTitle();
        return title.isNotEmpty() ? title : button.getButtonText();
    }

private:
    juce::Button& button;
    std::function<bool()> isSelected;
};

class ModeButton : public juce::TextButton
{
public:
    ModeButton (const juce::String& caption, std::function<bool()> isSelectedFunction)
        : juce::TextButton (caption)
        , isSelected (std::move (isSelectedFunction))
    {
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        // The function is copied, not moved, because JUCE may discard a handler and ask for a new
        // one later.
        return std::make_unique<ModeButtonAccessibilityHandler> (*this, isSelected);
    }

private:
    std::function<bool()> isSelected;
};
} // namespace

ModeSelectorComponent::ModeSelectorComponent (std::function<void (CalcMode)> onModeChangedCallback)
    : onModeChanged (std::move (onModeChangedCallback))
{
    setTitle ("Calculation mode");
    setFocusContainerType (FocusContainerType::focusContainer);

    captionLabel.setText ("CALCULATION MODE", juce::dontSendNotification);
    captionLabel.setColour (juce::Label::textColourId, theme::text);
    captionLabel.setFont (theme::headingFont (11.0f, juce::Font::bold));
    addAndMakeVisible (captionLabel);

    for (int index = 0; index < numModes; ++index)
    {
        const auto text = buttonTextForIndex (index);
        // The index is captured by value because the lambda outlives the loop. It reads activeMode
        // at each query, so the answer follows later changes.
        auto button =
            std::make_unique<ModeButton> (text, [this, index] { return modeForIndex (index) == activeMode; });
        button->setButtonText (text);
        button->setTitle (text);
        button->setDescription (buttonDescriptionForIndex (index));
        button->onClick = [this, mode = modeForIndex (index)]
        {
            // The mode and colours are updated before the callback, so an owner that calls
            // getActiveMode inside it gets the new mode. Clicking the selected button reports its
            // mode again.
            activeMode = mode;
            refreshButtons();

            if (onModeChanged)
                onModeChanged (mode);
        };
        addAndMakeVisible (*button);
        // The parent keeps only a plain pointer to its child; ownership moves into the array, and
        // the button itself stays where it is.
        buttons[(size_t) index] = std::move (button);
    }

    // This has to follow the loop, since it dereferences every slot of the array.
    refreshButtons();
}

ModeSelectorComponent::~ModeSelectorComponent() = default;

std::unique_ptr<juce::AccessibilityHandler> ModeSelectorComponent::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void ModeSelectorComponent::setActiveMode (CalcMode mode)
{
    activeMode = mode;
    refreshButtons();
}

juce::TextButton& ModeSelectorComponent::getButton (int index) const
{
    // An index out of range is clamped: -1 gives the first button and 7 the last.
    return *buttons[(size_t) juce::jlimit (0, numModes - 1, index)];
}

void ModeSelectorComponent::refreshButtons()
{
    for (int index = 0; index < numModes; ++index)
    {
        const bool selected = modeForIndex (index) == activeMode;
        auto& button = *buttons[(size_t) index];
        theme::applyToggleColours (button, selected,
                                   { theme::cardElevated, theme::borderSoft, theme::textMuted });
    }
}

void ModeSelectorComponent::resized()
{
    auto area = getLocalBounds();
    captionLabel.setBounds (area.removeFromTop (captionHeight));
    area.removeFromTop (captionGap);

    // The row shrinks when the strip is low: the main screen's layout gives 60 pixels, the caption
    // and gap take 26, and the row gets 34 instead of 36.
    auto row = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
    // Three gaps of 12 are taken off first. A width of 502 gives buttons of 116, and the 2 pixels
    // left over stay free at the right.
    const int buttonWidth = (row.getWidth() - (numModes - 1) * buttonGap) / numModes;

    for (auto& button : buttons)
    {
        button->setBounds (row.removeFromLeft (buttonWidth).reduced (0, 1));
        row.removeFromLeft (buttonGap);
    }
}

} // namespace brevicue
