#pragma once

#include "SegmentData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace brevicue
{

/** The strip that picks the active segment's calculation mode: a caption above one row of four
    buttons. It knows nothing about segments; clicks are reported through the callback and the
    owner tells it which mode to show. */
class ModeSelectorComponent : public juce::Component
{
public:
    static constexpr int numModes = 4;

    explicit ModeSelectorComponent (std::function<void (CalcMode)> onModeChangedCallback);
    ~ModeSelectorComponent() override;

    /** Shows the given mode as selected without reporting it. */
    void setActiveMode (CalcMode mode);
    CalcMode getActiveMode() const noexcept { return activeMode; }

    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const juce::Label& getCaptionLabel() const noexcept { return captionLabel; }
    juce::TextButton& getButton (int index) const;

private:
    void refreshButtons();

    juce::Label captionLabel;
    std::array<std::unique_ptr<juce::TextButton>, numModes> buttons;
    std::function<void (CalcMode)> onModeChanged;
    CalcMode activeMode = CalcMode::barsBeats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSelectorComponent)
};

} // namespace brevicue
