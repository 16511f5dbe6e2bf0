/*
 * Checks the mode selector in three ways: where its caption and buttons lie, which texts and fonts
 * it shows, and how selection reacts to clicks and to setActiveMode. Layout and label tests build
 * a fresh selector without a callback and read its child components directly. The behaviour
 * fixture records each reported mode in a vector, so a test can compare what was reported with
 * what is selected. Clicks take effect only once the message loop has run.
 */
#include "ModeSelectorComponent.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"
#include "Theme.h"

#include <gtest/gtest.h>

#include <vector>

namespace brevicue
{
namespace
{

struct SelectorGeometryCase
{
    const char* name;
    int width, height;
    juce::Rectangle<int> caption;
    int buttonWidth;
    int buttonX[4];
    int buttonY;
    int buttonHeight;
};

TEST (ModeSelectorLayout, OneRowOfFourEqualButtonsUnderTheCaption)
{
    // Buttons are 12 apart, so at width 600 each gets (600 - 36) / 4 = 141 and starts 153 after
    // the one before. They begin at y 27 and end one pixel above the bottom: 62 high gives 34, 40
    // high gives 12.
    const SelectorGeometryCase cases[] {
        { "full row", 600, 62, { 0, 0, 600, 18 }, 141, { 0, 153, 306, 459 }, 27, 34 },
        { "main screen size", 942, 60, { 0, 0, 942, 18 }, 226, { 0, 238, 476, 714 }, 27, 32 },
        { "squeezed to 40 high", 600, 40, { 0, 0, 600, 18 }, 141, { 0, 153, 306, 459 }, 27, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ModeSelectorComponent selector ({});
        selector.setSize (c.width, c.height);

        EXPECT_EQ (selector.getCaptionLabel().getBounds(), c.caption);

        for (int index = 0; index < ModeSelectorComponent::numModes; ++index)
        {
            SCOPED_TRACE (index);
            EXPECT_EQ (selector.getButton (index).getBounds(),
                       juce::Rectangle<int> (c.buttonX[index], c.buttonY, c.buttonWidth, c.buttonHeight));
        }
    }
}

// 942 - 36 leaves 906, and a quarter of that, 226.5, is cut to 226. The last button therefore ends
// at 714 + 226 = 940, and the remainder stays at the right edge instead of widening a button.
TEST (ModeSelectorLayout, MainScreenRowLeavesTwoPixelsFreeAtTheRight)
{
    ModeSelectorComponent selector ({});
    selector.setSize (942, 60);
    EXPECT_EQ (selector.getWidth() - selector.getButton (3).getRight(), 2);
}

TEST (ModeSelectorLabels, CaptionAndButtonTextsInModeOrder)
{
    ModeSelectorComponent selector ({});
    EXPECT_EQ (selector.getCaptionLabel().getText(), "CALCULATION MODE");
    EXPECT_EQ (selector.getCaptionLabel().findColour (juce::Label::textColourId), theme::text);
    EXPECT_FLOAT_EQ (selector.getCaptionLabel().getFont().getHeight(), 11.0f);
    EXPECT_TRUE (selector.getCaptionLabel().getFont().isBold());

    const char* const texts[] { "Bars / Beats", "Tempo", "Duration", "Perfect Fit" };
    for (int index = 0; index < ModeSelectorComponent::numModes; ++index)
    {
        EXPECT_EQ (selector.getButton (index).getButtonText(), texts[index]);
        EXPECT_EQ (selector.getButton (index).getName(), texts[index]);
        EXPECT_FALSE (selector.getButton (index).getClickingTogglesState());
    }
}

TEST (ModeSelectorLabels, CaptionIsDrawnNoSmallerThanTheLabelFloor)
{
    test::EmbeddedFacesLookAndFeel lookAndFeel;
    ModeSelectorComponent selector ({});
    // getLabelFont takes a non-const Label, while the selector hands out a const one. The label's
    // own font is 11 high; the look and feel raises it to 12.5 when drawing and keeps it bold.
    auto& caption = const_cast<juce::Label&> (selector.getCaptionLabel());
    const auto drawn = lookAndFeel.getLabelFont (caption);
    EXPECT_FLOAT_EQ (drawn.getHeight(), 12.5f);
    EXPECT_TRUE (drawn.isBold());
}

// Selection shows in the colours alone: the toggle state must stay false even for the selected
// button, so the "off" text colour is the one that tells selected from muted. All buttons are
// checked, so a stale highlight on the previous one fails too.
void expectSelectedMode (ModeSelectorComponent& selector, int selectedIndex)
{
    for (int index = 0; index < ModeSelectorComponent::numModes; ++index)
    {
        SCOPED_TRACE (index);
        const bool selected = index == selectedIndex;
        const auto& button = selector.getButton (index);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId),
                   selected ? theme::accentStrong : theme::cardElevated);
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId),
                   selected ? theme::text : theme::textMuted);
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), theme::text);
        EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId),
                   selected ? theme::accentGlow : theme::borderSoft);
        EXPECT_FALSE (button.getToggleState());
    }
}

class ModeSelectorBehaviour : public ::testing::Test
{
protected:
    std::vector<CalcMode> reported;
    // The callback writes to reported, which is declared first so that it is built before the
    // selector and destroyed after it.
    ModeSelectorComponent selector { [this] (CalcMode mode) { reported.push_back (mode); } };

    void click (int index)
    {
        // triggerClick only posts the click, so the loop has to run before the selector's state or
        // the reports can be checked.
        selector.getButton (index).triggerClick();
        test::pumpMessageLoop();
    }
};

TEST_F (ModeSelectorBehaviour, StartsWithBarsBeatsSelected)
{
    EXPECT_EQ (selector.getActiveMode(), CalcMode::barsBeats);
    expectSelectedMode (selector, 0);
}

TEST_F (ModeSelectorBehaviour, SetActiveModeRecoloursWithoutReporting)
{
    selector.setActiveMode (CalcMode::perfectFit);
    // Lets a report that was merely posted arrive, so that the empty vector below really means
    // none was sent.
    test::pumpMessageLoop();

    expectSelectedMode (selector, 3);
    EXPECT_TRUE (reported.empty());
}

// The second click on button 1 changes no selection but must still report, hence tempo twice
// before duration.
TEST_F (ModeSelectorBehaviour, ClickSelectsAndReportsEveryTimeAlsoForTheActiveMode)
{
    click (1);
    expectSelectedMode (selector, 1);
    click (1);
    click (2);

    EXPECT_EQ (reported, (std::vector<CalcMode> { CalcMode::tempo, CalcMode::tempo, CalcMode::duration }));
    EXPECT_EQ (selector.getActiveMode(), CalcMode::duration);
    expectSelectedMode (selector, 2);
}

// An empty callback must neither be called nor keep the click from selecting.
TEST (ModeSelectorWithoutCallback, ClickStillSelects)
{
    ModeSelectorComponent selector ({});
    selector.getButton (3).triggerClick();
    test::pumpMessageLoop();
    EXPECT_EQ (selector.getActiveMode(), CalcMode::perfectFit);
    expectSelectedMode (selector, 3);
}

} // namespace
} // namespace brevicue
