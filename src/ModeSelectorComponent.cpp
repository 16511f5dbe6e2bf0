/*
 * Lays out a caption above a row of buttons, one per calculation mode, and reports the mode a
 * click picks. A button's index doubles as the numeric value of its mode, which creation, labels
 * and highlighting all rely on. Clicks and setActiveMode both store the mode and recolour the row,
 * but only a click runs the callback.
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

// Holds only while CalcMode counts up from zero in the order of the button texts.
CalcMode modeForIndex (int index)
{
    return static_cast<CalcMode> (index);
}

juce::String buttonTextForIndex (int index)
{
    static const char* const texts[]{ "Bars / Beats", "Tempo", "Duration", "Perfect Fit" };
    return texts[index];
}
} // namespace

ModeSelectorComponent::ModeSelectorComponent (std::function<void (CalcMode)> onModeChangedCallback)
    : onModeChanged (std::move (onModeChangedCallback))
{
    captionLabel.setText ("CALCULATION MODE", juce::dontSendNotification);
    captionLabel.setColour (juce::Label::textColourId, theme::text);
    captionLabel.setFont (theme::headingFont (11.0f, juce::Font::bold));
    addAndMakeVisible (captionLabel);

    for (int index = 0; index < numModes; ++index)
    {
        const auto text = buttonTextForIndex (index);
        auto button = std::make_unique<juce::TextButton> (text);
        button->setButtonText (text);
        // The mode is captured by value, so each handler keeps its own after the loop ends. The
        // colours are updated before the callback runs, so the callback already finds the new
        // selection in place.
        button->onClick = [this, mode = modeForIndex (index)]
        {
            activeMode = mode;
            refreshButtons();

            if (onModeChanged)
                onModeChanged (mode);
        };
        addAndMakeVisible (*button);
        buttons[(size_t) index] = std::move (button);
    }

    // Must follow the loop, because it dereferences every button.
    refreshButtons();
}

ModeSelectorComponent::~ModeSelectorComponent() = default;

void ModeSelectorComponent::setActiveMode (CalcMode mode)
{
    activeMode = mode;
    refreshButtons();
}

// An index outside the row is clamped, so -1 gives the first button.
juce::TextButton& ModeSelectorComponent::getButton (int index) const
{
    return *buttons[(size_t) juce::jlimit (0, numModes - 1, index)];
}

void ModeSelectorComponent::refreshButtons()
{
    for (int index = 0; index < numModes; ++index)
    {
        const bool selected = modeForIndex (index) == activeMode;
        auto& button = *buttons[(size_t) index];
        button.setColour (juce::TextButton::buttonColourId,
                          selected ? theme::accentStrong : theme::cardElevated);
        button.setColour (juce::TextButton::textColourOffId, selected ? theme::text : theme::textMuted);
        button.setColour (juce::TextButton::textColourOnId, theme::text);
        button.setColour (juce::ComboBox::outlineColourId, selected ? theme::accentGlow : theme::borderSoft);
    }
}

void ModeSelectorComponent::resized()
{
    auto area = getLocalBounds();
    captionLabel.setBounds (area.removeFromTop (captionHeight));
    area.removeFromTop (captionGap);

    auto row = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
    // The gaps come off before the division: with four modes, a width of 436 loses 36 and leaves
    // 100 per button. Any remainder stays empty at the right.
    const int buttonWidth = (row.getWidth() - (numModes - 1) * buttonGap) / numModes;

    for (auto& button : buttons)
    {
        button->setBounds (row.removeFromLeft (buttonWidth).reduced (0, 1));
        row.removeFromLeft (buttonGap);
    }
}

} // namespace brevicue
