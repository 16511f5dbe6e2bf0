/*
 * Drives a complete main screen without a window and checks the two directions in which it talks
 * to its model. One way, a test changes the active segment through the state object, pumps the
 * message loop so that the pending change message arrives, and reads the widgets back. The other
 * way, it clicks a button or sets a combo box and reads the segment that results. The pump matters
 * because widgets are refreshed by message and not inside the call that changes the model; without
 * it a test would still see the old texts. Each test gets a new component from the fixture, so
 * edits do not carry over.
 */
#include "MainComponentTestAccess.h"

#include <gtest/gtest.h>

#include <vector>

using brevicue::CalcMode;
using brevicue::MainComponent;
using brevicue::MainComponentTestAccess;
using brevicue::SegmentData;
using brevicue::test::click;
using brevicue::test::pumpMessageLoop;
namespace theme = brevicue::theme;

namespace
{
class MainScreen : public ::testing::Test
{
protected:
    MainComponent component;
    // Built from the component, so it has to be declared after it: members are constructed in
    // declaration order and destroyed in reverse, which keeps the component alive for as long as
    // the access object.
    MainComponentTestAccess access { component };

    // Changes the active segment the way the model is changed from outside the widgets, then lets
    // the change message through. When it returns, the widgets can be compared with the new
    // values.
    void edit (const std::function<void (SegmentData&)>& change)
    {
        access.state().updateActiveSegment (change);
        pumpMessageLoop();
    }
};

// Reads the items in display order and checks the ids on the way: the item at index i must have id
// i + 1. Ids start at 1 because a JUCE combo box uses 0 for "nothing selected".
juce::StringArray itemTexts (const juce::ComboBox& combo)
{
    juce::StringArray texts;
    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        // An EXPECT and not an ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a list.
        EXPECT_EQ (combo.getItemId (i), i + 1);
        texts.add (combo.getItemText (i));
    }
    return texts;
}
} // namespace

TEST_F (MainScreen, StartsFullyPopulatedFromTheDefaultSegment)
{
    EXPECT_EQ (component.getWidth(), 1280);
    EXPECT_EQ (component.getHeight(), 860);
    EXPECT_TRUE (component.isOpaque());
    // Compares addresses, so the component must use this very look-and-feel object and not merely
    // an equal one.
    EXPECT_EQ (&component.getLookAndFeel(), &access.lookAndFeel());

    EXPECT_EQ (access.startEditor().getText(), "00:00:00:00");
    EXPECT_EQ (access.endEditor().getText(), "00:00:10:00");
    EXPECT_EQ (access.durationEditor().getText(), "10.000");
    EXPECT_EQ (access.numeratorEditor().getText(), "4");
    EXPECT_EQ (access.tempoEditor().getText(), "120.000");
    EXPECT_EQ (access.barsEditor().getText(), "8");
    EXPECT_EQ (access.fpsCombo().getText(), "24");
    // "24" is the second item of the frame rate list, after "23.976", hence id 2.
    EXPECT_EQ (access.fpsCombo().getSelectedId(), 2);
    EXPECT_EQ (access.denominatorCombo().getText(), "4");
    // Compared with the state's own text and result, not with literals: this checks that the
    // widgets are wired to the model and leaves the arithmetic out of it.
    EXPECT_EQ (access.timeDifferenceValue().getText(), access.state().getTimeDifferenceText());
    EXPECT_EQ (access.resultBox().getResult().mainValue, access.state().getActiveResult().mainValue);
    EXPECT_EQ (access.modeSelector().getActiveMode(), CalcMode::barsBeats);

    // The first refresh replaced the construction texts, which stay only as the buttons' names.
    EXPECT_EQ (access.inputModeButton().getButtonText(), "SWITCH TO DURATION");
    EXPECT_EQ (access.inputModeButton().getName(), "Switch to Duration");
    EXPECT_EQ (access.musicalModeButton().getButtonText(), "Musical Mode");
    EXPECT_EQ (access.musicalModeButton().getName(), "Switch to Musical Mode");

    // The start state is bars-and-beats mode with timecode input, where neither the duration nor
    // the bar count is an input, so these fields and the bar arrows are off.
    EXPECT_FALSE (access.durationEditor().isEnabled());
    EXPECT_FALSE (access.barsEditor().isEnabled());
    EXPECT_FALSE (access.barsUpButton().isEnabled());
    EXPECT_FALSE (access.barsDownButton().isEnabled());
}

TEST_F (MainScreen, OffersTheFrameRatesAndDenominatorsInTableOrder)
{
    // The order counts as well as the content, since an item's id follows from its position.
    EXPECT_EQ (itemTexts (access.fpsCombo()),
               juce::StringArray ({ "23.976", "24", "25", "29.97", "29.97 DF", "30", "48", "50", "59.94",
                                    "59.94 DF", "60" }));
    EXPECT_EQ (itemTexts (access.denominatorCombo()), juce::StringArray ({ "1", "2", "4", "8", "16", "32" }));
}

TEST_F (MainScreen, CaptionsAndPlaceholdersReadAsDesigned)
{
    // Holds pointers because components cannot be copied; the labels still belong to the main
    // component.
    const std::vector<std::pair<juce::Label*, const char*>> captions {
        { &access.inputModeLabel(), "INPUT MODE" },
        { &access.startLabel(), "START TIMECODE" },
        { &access.endLabel(), "END TIMECODE" },
        { &access.durationLabel(), "DURATION (SECONDS)" },
        { &access.fpsLabel(), "FPS" },
        { &access.timeSignatureLabel(), "TIME SIGNATURE" },
        { &access.tempoLabel(), "TEMPO (BPM)" },
        { &access.barsLabel(), "BARS" },
        { &access.timeDifferenceCaption(), "TIME DIFFERENCE" },
    };
    for (const auto& [label, text] : captions)
    {
        EXPECT_EQ (label->getText(), text);
        // The text is added to the message because a failure inside the loop would otherwise not
        // tell which caption it was about.
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.5f) << text;
    }
    EXPECT_EQ (access.titleLabel().getText(), "BREVICUE");
    EXPECT_EQ (access.subtitleLabel().getText(), "FILM SCORING TIMECODE & TEMPO CALCULATOR");

    const std::vector<std::pair<juce::TextEditor*, const char*>> placeholders {
        { &access.startEditor(), "00:00:00:00" }, { &access.endEditor(), "00:00:10:00" },
        { &access.durationEditor(), "0.000" },    { &access.numeratorEditor(), "4" },
        { &access.tempoEditor(), "120.000" },     { &access.barsEditor(), "8" },
    };
    for (const auto& [editor, text] : placeholders)
        EXPECT_EQ (editor->getTextToShowWhenEmpty(), text);

    // The tempo and bars editors carry their up and down arrows inside their right edge, so their
    // text has to stop 32 pixels short of it. The start editor has no arrows and needs just 10.
    EXPECT_EQ (access.tempoEditor().getBorder().getRight(), 32);
    EXPECT_EQ (access.barsEditor().getBorder().getRight(), 32);
    EXPECT_EQ (access.startEditor().getBorder().getRight(), 10);
}

TEST_F (MainScreen, EnablesEachInputByCalculationModeAndInputMode)
{
    // The first two values are set on the segment; the other four say which groups of widgets must
    // then be enabled. A group is an editor with its caption and, for tempo and bars, its two
    // arrows.
    struct Case
    {
        CalcMode mode;
        bool useDuration;
        bool startAndEnd;
        bool duration;
        bool tempo;
        bool bars;
    };

    // All four modes with both input modes. The rows follow four rules: duration is on exactly
    // when duration input is on; start and end are on with timecode input except in duration mode;
    // tempo is off just in tempo mode; bars are on in tempo and duration mode. A new mode needs
    // two rows here.
    const Case cases[] = {
        { CalcMode::barsBeats, false, true, false, true, false },
        { CalcMode::barsBeats, true, false, true, true, false },
        { CalcMode::tempo, false, true, false, false, true },
        { CalcMode::tempo, true, false, true, false, true },
        { CalcMode::duration, false, false, false, true, true },
        { CalcMode::duration, true, false, true, true, true },
        { CalcMode::perfectFit, false, true, false, true, false },
        { CalcMode::perfectFit, true, false, true, true, false },
    };

    // A component keeps its alpha in eight bits.
    constexpr auto alphaStep = 1.0f / 255.0f;

    // A faded field is drawn as a layer of its own, background and all; an enabled one leaves its
    // background to the backdrop.
    auto expectEditor = [alphaStep] (brevicue::FieldEditor& editor, bool enabled, const juce::String& context)
    {
        EXPECT_EQ (editor.isEnabled(), enabled) << context;
        // In eight bits 0.45 would be 114.75 of 255, which cannot be stored. Whether it becomes
        // 114 or 115, it lies within one step of the expected value.
        EXPECT_NEAR (editor.getAlpha(), enabled ? 1.0f : 0.45f, alphaStep) << context;
        EXPECT_EQ (editor.isBackgroundDrawnBehind(), enabled) << context;
    };
    auto expectButton = [alphaStep] (juce::Button& button, bool enabled, const juce::String& context)
    {
        EXPECT_EQ (button.isEnabled(), enabled) << context;
        EXPECT_NEAR (button.getAlpha(), enabled ? 0.95f : 0.35f, alphaStep) << context;
    };
    // A caption stays enabled even when its field is off; the inactive state shows in its text
    // colour and a slightly lower alpha.
    auto expectLabel = [alphaStep] (juce::Label& label, bool enabled, const juce::String& context)
    {
        EXPECT_TRUE (label.isEnabled()) << context;
        EXPECT_EQ (label.findColour (juce::Label::textColourId),
                   enabled ? theme::text : theme::inactiveLabelColour())
            << context;
        EXPECT_NEAR (label.getAlpha(), enabled ? 1.0f : 0.92f, alphaStep) << context;
    };

    // The rows run one after another on the same component, so they also check that a widget comes
    // back: the tempo editor goes off in the third row and must be fully restored in the fifth.
    for (const auto& c : cases)
    {
        edit (
            [&c] (SegmentData& s)
            {
                s.mode = c.mode;
                s.useDuration = c.useDuration;
            });
        // Names the row in failure messages, since the expectations sit in shared lambdas and
        // their position alone does not tell the case.
        const auto context = brevicue::modeToDisplayString (c.mode) +
                             (c.useDuration ? ", duration input" : ", timecode input");

        expectEditor (access.startEditor(), c.startAndEnd, context);
        expectEditor (access.endEditor(), c.startAndEnd, context);
        expectEditor (access.durationEditor(), c.duration, context);
        expectEditor (access.tempoEditor(), c.tempo, context);
        expectEditor (access.barsEditor(), c.bars, context);
        expectButton (access.tempoUpButton(), c.tempo, context);
        expectButton (access.tempoDownButton(), c.tempo, context);
        expectButton (access.barsUpButton(), c.bars, context);
        expectButton (access.barsDownButton(), c.bars, context);
        expectLabel (access.startLabel(), c.startAndEnd, context);
        expectLabel (access.endLabel(), c.startAndEnd, context);
        expectLabel (access.durationLabel(), c.duration, context);
        expectLabel (access.tempoLabel(), c.tempo, context);
        expectLabel (access.barsLabel(), c.bars, context);
        // Frame rate and time signature are inputs in every row, so their captions and widgets
        // must never fade.
        expectLabel (access.fpsLabel(), true, context);
        expectLabel (access.timeSignatureLabel(), true, context);

        EXPECT_TRUE (access.fpsCombo().isEnabled()) << context;
        EXPECT_TRUE (access.numeratorEditor().isEnabled()) << context;
        EXPECT_TRUE (access.denominatorCombo().isEnabled()) << context;
        EXPECT_TRUE (access.inputModeButton().isEnabled()) << context;
        EXPECT_TRUE (access.musicalModeButton().isEnabled()) << context;
    }
}

TEST_F (MainScreen, TheToggleButtonsShowTheirStateInCaptionAndColour)
{
    struct Look
    {
        const char* caption;
        juce::Colour fill;
        juce::Colour outline;
        juce::Colour text;
    };

    // The lit look comes from changing the button's "off" colours, not from the JUCE toggle state,
    // which must stay false. That is why the "on" text colour is the same in both looks.
    auto expectLook = [] (juce::TextButton& button, const Look& look)
    {
        EXPECT_EQ (button.getButtonText(), look.caption);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), look.fill) << look.caption;
        EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), look.outline) << look.caption;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), look.text) << look.caption;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), theme::text) << look.caption;
        EXPECT_FALSE (button.getToggleState()) << look.caption;
    };

    expectLook (access.inputModeButton(),
                { "SWITCH TO DURATION", theme::card, theme::border, theme::textDim });
    expectLook (access.musicalModeButton(),
                { "Musical Mode", theme::cardElevated, theme::border, theme::textMuted });

    // No pump follows the clicks, here or in the other tests, so the click helper has to leave the
    // refresh done when it returns.
    click (access.inputModeButton());
    click (access.musicalModeButton());
    EXPECT_TRUE (access.segment().useDuration);
    EXPECT_TRUE (access.segment().musicalMode);
    expectLook (access.inputModeButton(),
                { "DURATION ACTIVE", theme::accentStrong, theme::accentGlow, theme::text });
    expectLook (access.musicalModeButton(),
                { "Musical Mode: ON", theme::accentStrong, theme::accentGlow, theme::text });

    // Turns off one toggle to see that the normal look is restored, not just that the lit one can
    // be applied.
    click (access.musicalModeButton());
    EXPECT_FALSE (access.segment().musicalMode);
    expectLook (access.musicalModeButton(),
                { "Musical Mode", theme::cardElevated, theme::border, theme::textMuted });
}

TEST_F (MainScreen, SwitchingTheInputModeFreezesAChainedSegmentWhereItLies)
{
    // The new segment becomes the active one and is chained: it starts where the first one ends,
    // at the default 00:00:10:00. No pump is needed yet, as the edit that follows does it.
    access.state().addSegment();
    edit ([] (SegmentData& s) { s.endTimecode = "00:00:25:00"; });
    // Fatal checks, because the rest of the test means nothing unless the chain really supplies
    // the start.
    ASSERT_EQ (access.segment().resolvedStartTimecode, "00:00:10:00");
    ASSERT_EQ (access.startEditor().getText(), "00:00:10:00");

    click (access.inputModeButton());
    EXPECT_TRUE (access.segment().useDuration);
    // The start that came from the chain is now stored in the segment's own start text, and the
    // duration follows from the two times: 25 s - 10 s = 15 s.
    EXPECT_EQ (access.segment().startTimecode, "00:00:10:00");
    EXPECT_EQ (access.segment().endTimecode, "00:00:25:00");
    EXPECT_DOUBLE_EQ (access.segment().durationSeconds, 15.0);
    EXPECT_EQ (access.inputModeButton().getButtonText(), "DURATION ACTIVE");
    EXPECT_EQ (access.durationEditor().getText(), "15.000");

    // Switching back must give the same two times again, so a round trip does not move the
    // segment.
    click (access.inputModeButton());
    EXPECT_FALSE (access.segment().useDuration);
    EXPECT_EQ (access.inputModeButton().getButtonText(), "SWITCH TO DURATION");
    EXPECT_EQ (access.segment().resolvedStartTimecode, "00:00:10:00");
    EXPECT_EQ (access.segment().resolvedEndTimecode, "00:00:25:00");
    EXPECT_EQ (access.endEditor().getText(), "00:00:25:00");
}

TEST_F (MainScreen, SwitchingAReverseSegmentToDurationInputGivesAZeroDuration)
{
    edit (
        [] (SegmentData& s)
        {
            s.startTimecode = "00:00:20:00";
            s.endTimecode = "00:00:05:00";
        });

    // The end lies 15 seconds before the start. The duration must come out as 0 and not as -15,
    // while the typed end text is left as it was.
    click (access.inputModeButton());
    EXPECT_DOUBLE_EQ (access.segment().durationSeconds, 0.0);
    EXPECT_EQ (access.segment().endTimecode, "00:00:05:00");
}

TEST_F (MainScreen, ANegativeTimeDifferenceIsShownInTheWarningColour)
{
    // Looks the colour up again at every call, so the same lambda can be used after each edit.
    auto valueColour = [this] { return access.timeDifferenceValue().findColour (juce::Label::textColourId); };
    EXPECT_EQ (valueColour(), theme::text);

    edit ([] (SegmentData& s) { s.endTimecode = "00:00:00:00"; });
    EXPECT_EQ (valueColour(), theme::text) << "equal times are not negative";

    // With the end still at zero, a start of one second makes the difference negative.
    edit ([] (SegmentData& s) { s.startTimecode = "00:00:01:00"; });
    EXPECT_EQ (valueColour(), theme::warning);
    EXPECT_EQ (access.timeDifferenceValue().getText(), access.state().getTimeDifferenceText());

    click (access.inputModeButton());
    EXPECT_EQ (valueColour(), theme::text) << "a duration-input segment is never negative";
}

TEST_F (MainScreen, CombosAndTheModeSelectorChangeTheActiveSegment)
{
    // The synchronous notification runs the combo box's handler inside this call, so the model is
    // changed at once; the pump then delivers the refresh that follows from it.
    access.fpsCombo().setText ("29.97 DF", juce::sendNotificationSync);
    pumpMessageLoop();
    EXPECT_EQ (access.segment().frameRateLabel, "29.97 DF");
    EXPECT_EQ (access.segment().startTimecode, "00:00:00:00") << "typed texts are kept";
    EXPECT_EQ (access.segment().endTimecode, "00:00:10:00") << "typed texts are kept";

    access.denominatorCombo().setText ("16", juce::sendNotificationSync);
    pumpMessageLoop();
    EXPECT_EQ (access.segment().timeSignature.denominator, 16);

    // Button index 3 stands for the perfect-fit mode, and the result box must already show a
    // result of that kind.
    click (access.modeSelector().getButton (3));
    EXPECT_EQ (access.segment().mode, CalcMode::perfectFit);
    EXPECT_TRUE (access.resultBox().getResult().isPerfectFit);
}

TEST_F (MainScreen, ARefreshNeverWritesBackIntoTheModel)
{
    // A model text that is not among the combo box's items must survive its own refresh.
    edit ([] (SegmentData& s) { s.frameRateLabel = "unknown"; });
    EXPECT_EQ (access.segment().frameRateLabel, "unknown");
    // Id 0 means that no item is selected. Had the refresh reported this as a user's choice, the
    // label in the model would have been overwritten.
    EXPECT_EQ (access.fpsCombo().getSelectedId(), 0);

    // The editor shows three decimals. If the refresh wrote its text back, the model would drop
    // from 133.3333 to 133.333.
    edit ([] (SegmentData& s) { s.tempoBpm = 133.3333; });
    EXPECT_DOUBLE_EQ (access.segment().tempoBpm, 133.3333);
    EXPECT_EQ (access.tempoEditor().getText(), "133.333");
}

TEST_F (MainScreen, IgnoresChangeMessagesFromOtherBroadcasters)
{
    // Deliberately not pumped: the model already holds 90 while the screen still shows 120, so a
    // refresh at the wrong moment becomes visible in the tempo field.
    access.state().updateActiveSegment ([] (SegmentData& s) { s.tempoBpm = 90.0; });

    juce::ChangeBroadcaster stranger;
    access.deliverChangeFrom (stranger);
    EXPECT_EQ (access.tempoEditor().getText(), "120.000");

    // Now the state's own pending message arrives, and the same field has to follow it.
    pumpMessageLoop();
    EXPECT_EQ (access.tempoEditor().getText(), "90.000");
}

TEST_F (MainScreen, ClearAllResetsTheListWithoutAsking)
{
    access.state().addSegment();
    access.state().addSegment();
    pumpMessageLoop();

    // The result is checked straight after the click, so nothing may wait for an answer in
    // between.
    click (access.clearAllButton());
    EXPECT_EQ (access.state().getSegments().size(), 1u);
    // The remaining segment is not the one from start-up: it ends at zero instead of ten seconds
    // and has 4 bars instead of 8.
    EXPECT_EQ (access.endEditor().getText(), "00:00:00:00");
    EXPECT_EQ (access.barsEditor().getText(), "4");
}

TEST_F (MainScreen, CopyResultPutsTheSummaryOnTheClipboard)
{
    // Overwrites the clipboard first, so that a summary left there earlier cannot make the test
    // pass.
    juce::SystemClipboard::copyTextToClipboard ("something else");
    click (access.copyResultButton());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), access.state().buildClipboardSummary());
}
